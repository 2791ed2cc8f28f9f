// The records by which a plug-in describes its filters, built with named
// fields as constant data. Each filter's file ends with its own:
//
//   extern const kelFilterHeader g_invertFilter = FilterDescriptor()
//       .Id("MYPLG_INVERT")
//       .Name("Invert colours")
//       .Procedure(FilterEntry<Invert>)
//       .Build();
//
// and the plug-in's list of filters names it once. Every builder call is a
// constant expression, so the record is laid down at build time, at a fixed
// address, and never written. Fields left out keep the values below.
//
// Needs nothing but the interface header, so plug-ins outside this tree use
// it as it stands.
#pragma once

#include "kelpo/kelpo_plugin.h"

// The plug-in's About hook, which every descriptor names. Each plug-in
// defines it once, beside its list of filters.
int32_t KEL_API AboutPlugin(int32_t unused1, int32_t unused2);

// What the builders below share: each call gives a copy with one field
// set, so a whole chain stays a constant expression.
template <typename Builder, typename Record>
class RecordBuilder {
public:
    constexpr Record Build() const { return record_; }

protected:
    constexpr explicit RecordBuilder(const Record &record) : record_(record) {}

    template <typename Field, typename Value>
    constexpr Builder With(Field Record::*field, Value value) const
    {
        Builder copy = static_cast<const Builder &>(*this);
        copy.record_.*field = value;
        return copy;
    }

private:
    Record record_;
};

// kelFilterHeader: no tag, no parameter block, the plug-in's About hook.
class FilterDescriptor : public RecordBuilder<FilterDescriptor, kelFilterHeader> {
public:
    constexpr FilterDescriptor()
        : RecordBuilder({sizeof(kelFilterHeader), nullptr, nullptr, nullptr, 0, nullptr, AboutPlugin})
    {
    }
    constexpr FilterDescriptor Id(const char *id) const { return With(&kelFilterHeader::id, id); }
    constexpr FilterDescriptor Name(const char *name) const { return With(&kelFilterHeader::name, name); }
    constexpr FilterDescriptor Procedure(kelFilterProc procedure) const
    {
        return With(&kelFilterHeader::filterProc, procedure);
    }
    constexpr FilterDescriptor Tag(int32_t tag) const { return With(&kelFilterHeader::tag, tag); }
    constexpr FilterDescriptor Params(const kelParamBlock *block) const
    {
        return With(&kelFilterHeader::paramBlock, block);
    }
};

// kelParam: one 32-bit integer value, count 1, no label, range 0 to 0.
class IntParamDescriptor : public RecordBuilder<IntParamDescriptor, kelParam> {
public:
    constexpr IntParamDescriptor() : RecordBuilder({0, KEL_PARAM_TYPE_INT32, 1, nullptr, 0, 0, 0}) {}
    constexpr IntParamDescriptor Id(int32_t id) const { return With(&kelParam::id, id); }
    constexpr IntParamDescriptor Label(const char *label) const { return With(&kelParam::label, label); }
    // In the plug-in's own block the value is the default; the block a host
    // passes in the context carries the value chosen for the run instead.
    constexpr IntParamDescriptor Default(int32_t value) const { return With(&kelParam::value, value); }
    constexpr IntParamDescriptor Range(int32_t minimum, int32_t maximum) const
    {
        return With(&kelParam::minimum, minimum).With(&kelParam::maximum, maximum);
    }
};

// kelParamBlock: everything 0 or null.
class ParamBlockDescriptor : public RecordBuilder<ParamBlockDescriptor, kelParamBlock> {
public:
    constexpr ParamBlockDescriptor() : RecordBuilder({0, 0, nullptr, nullptr, nullptr, 0}) {}
    constexpr ParamBlockDescriptor Info(int32_t info) const { return With(&kelParamBlock::info, info); }
    // The descriptors and how many there are.
    template <uint32_t Count>
    constexpr ParamBlockDescriptor Params(const kelParam (&params)[Count]) const
    {
        return With(&kelParamBlock::params, &params[0]).With(&kelParamBlock::count, Count);
    }
    // A count on its own, for a block whose hosts expect one without descriptors.
    constexpr ParamBlockDescriptor Count(uint32_t count) const { return With(&kelParamBlock::count, count); }
    constexpr ParamBlockDescriptor DialogHooks(kelDialogOpenProc open, kelDialogCloseProc close) const
    {
        return With(&kelParamBlock::dialogOpenProc, open).With(&kelParamBlock::dialogCloseProc, close);
    }
};
