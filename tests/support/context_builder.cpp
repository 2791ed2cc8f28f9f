/*
 * Fills one kelFilterContext field by field through calls that each return the builder, so that
 * they can be chained in any order. The array and list selections have separate storage, so a
 * context can carry both at once.
 */
#include "tests/support/context_builder.h"

#include <algorithm>

namespace {

// Stands in for the class's method table, which no plug-in may use.
const int kListMethodTable = 0;

} // namespace

// What is not set here starts as zero or null, so a builder with no further calls gives a context
// without image, selection or callbacks.
ContextBuilder::ContextBuilder() : context_()
{
    context_.size = sizeof(kelFilterContext);
    context_.host20 = kHostFieldMarker;
    context_.host64 = kHostFieldMarker;
    std::fill(std::begin(context_.host28), std::end(context_.host28), kHostFieldMarker);
    std::fill(std::begin(context_.host72), std::end(context_.host72), kHostFieldMarker);
}

ContextBuilder &ContextBuilder::Size(uint32_t size)
{
    context_.size = size;
    return *this;
}

ContextBuilder &ContextBuilder::Image(HBITMAP image)
{
    context_.image = image;
    return *this;
}

ContextBuilder &ContextBuilder::Palette(HPALETTE palette)
{
    context_.palette = palette;
    return *this;
}

ContextBuilder &ContextBuilder::FileName(const char *name)
{
    context_.fileName = name;
    return *this;
}

ContextBuilder &ContextBuilder::Callbacks()
{
    context_.progressProc = CallbackRecorder::Progress;
    context_.cancelProc = CallbackRecorder::Cancel;
    return *this;
}

ContextBuilder &ContextBuilder::Params(const kelParamBlock *block)
{
    context_.paramBlock = block;
    return *this;
}

ContextBuilder &ContextBuilder::Points(std::vector<kelPoint> points)
{
    points_ = std::move(points);
    context_.pointCount = static_cast<uint32_t>(points_.size());
    context_.points = points_.empty() ? nullptr : points_.data();
    return *this;
}

ContextBuilder &ContextBuilder::List(std::vector<kelPoint> points)
{
    listPoints_ = std::move(points);
    // Items point into listPoints_, so they are rebuilt after each move: three points give three
    // items and a count and capacity of 3. No points still give a list object, with null items and
    // a count of 0.
    listItems_.clear();
    for (kelPoint &point : listPoints_)
        listItems_.push_back(&point);
    list_.methodTable = &kListMethodTable;
    list_.items = listItems_.empty() ? nullptr : listItems_.data();
    list_.count = static_cast<int32_t>(listItems_.size());
    list_.capacity = list_.count;
    context_.pointList = &list_;
    return *this;
}
