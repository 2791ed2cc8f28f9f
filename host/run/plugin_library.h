// Loads a plug-in DLL and checks that it speaks the filter interface before
// anything of it is used: the three entry points, a plug-in header, one
// well-formed descriptor per filter, and kelGetFilter giving each
// descriptor's own procedure.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "win32/plugin_loader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One line for a plug-in that LoadPluginModule could not load, naming it as
// the user gave it.
std::string DescribeLoadFailure(const PluginModule &plugin, const std::string &path);

class PluginLibrary {
public:
    // Null, with a one-line reason in `error`, when the file cannot be loaded
    // or is not a plug-in of this interface.
    static std::unique_ptr<PluginLibrary> Open(const std::string &path, std::string &error);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    HMODULE module() const { return module_; }
    const kelPluginHeader &header() const { return *header_; }
    uint32_t filterCount() const { return header_->filterCount; }
    const kelFilterHeader &filterHeader(uint32_t index) const { return *getFilterHeader_(index); }
    kelFilterProc filterProc(uint32_t index) const { return getFilter_(index); }

    // A filter named by its id in any case, or by its index written as a
    // decimal number.
    std::optional<uint32_t> FindFilter(const std::string &idOrIndex) const;
    // One line for a filter that FindFilter did not find: the nearest id, if
    // one is close, and the list of ids.
    std::string DescribeUnknownFilter(const std::string &idOrIndex) const;

private:
    explicit PluginLibrary(HMODULE module) : module_(module) {}
    bool Validate(std::string &error);

    HMODULE module_;
    kelGetPluginHeaderProc getPluginHeader_ = nullptr;
    kelGetFilterHeaderProc getFilterHeader_ = nullptr;
    kelGetFilterProc getFilter_ = nullptr;
    const kelPluginHeader *header_ = nullptr;
};
