/*
 * Loads a plug-in DLL, checks what it exports and describes, and finds its filters by id or index.
 * Open hands out an object only after Validate has passed, so the lookups can use the filter ids
 * without checking them again. The object owns the module and frees it on destruction, after which
 * no header or procedure address taken from it may be used.
 */
#include "run/plugin_library.h"

#include "run/crash_report.h"
#include "run/plugin_search.h"
#include "win32/nearest_word.h"
#include "win32/wide_text.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// More filters than this is taken as a corrupt header, not a real plug-in.
constexpr uint32_t kMaxFilterCount = 4096;

// A missing export gives null, which the casts keep and Validate tests for.
template <typename Proc>
Proc LookUp(HMODULE module, const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

std::string Address(kelFilterProc proc)
{
    // "0x", eight digits and the null take 11 characters, as unsigned long has 32 bits on Windows.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(proc)));
    return text;
}

bool SameIgnoringCase(const std::string &a, const char *b)
{
    return lstrcmpiA(a.c_str(), b) == 0;
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string &path, std::string &error)
{
    const PluginCall call; // its library entry runs now
    const PluginModule plugin = LoadPluginModule(WideText(path));
    if (plugin.module == nullptr) {
        error = DescribeLoadFailure(plugin, path);
        return nullptr;
    }
    // Takes over the module before the checks, so that a refused plug-in is unloaded by the
    // destructor.
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(plugin.module));
    if (!library->Validate(error)) {
        error = "'" + path + "' is not a KELPO filter plug-in: " + error;
        return nullptr;
    }
    return library;
}

std::string DescribeLoadFailure(const PluginModule &plugin, const std::string &path)
{
    switch (plugin.failure) {
    case PluginLoadFailure::NotFound:
        // The places searched are named only for a bare file name: "a.dll" gets them, "sub\a.dll"
        // and "C:a.dll" do not.
        return "cannot find plug-in '" + path + "'" +
               (path.find_first_of("\\/:") == std::string::npos ? " in " + DescribePluginSearch() : "");
    case PluginLoadFailure::NamesakeLoaded:
        return "cannot load '" + path + "': a different file of that name, '" + Utf8Text(plugin.loadedPath) +
               "', is already loaded";
    case PluginLoadFailure::NotLoadable:
    case PluginLoadFailure::None:
        break;
    }
    return "cannot load '" + path + "' as a DLL (Windows error " + std::to_string(plugin.windowsError) + ")";
}

PluginLibrary::~PluginLibrary()
{
    FreeLibrary(module_);
}

bool PluginLibrary::Validate(std::string &error)
{
    getPluginHeader_ = LookUp<kelGetPluginHeaderProc>(module_, "kelGetPluginHeader");
    getFilterHeader_ = LookUp<kelGetFilterHeaderProc>(module_, "kelGetFilterHeader");
    getFilter_ = LookUp<kelGetFilterProc>(module_, "kelGetFilter");
    if (getPluginHeader_ == nullptr || getFilterHeader_ == nullptr || getFilter_ == nullptr) {
        error = "it lacks the entry points kelGetPluginHeader, kelGetFilterHeader and kelGetFilter";
        return false;
    }
    header_ = getPluginHeader_();
    // The order matters: the pointer is tested before the size, and the size before the name is
    // read. A larger size is accepted, so a structure with more fields at its end still passes.
    if (header_ == nullptr || header_->size < sizeof(kelPluginHeader) || header_->name == nullptr) {
        error = "its plug-in header is missing or malformed";
        return false;
    }
    // Must come before the loop, which calls into the plug-in once or more for each filter
    // claimed.
    if (header_->filterCount > kMaxFilterCount) {
        error = "its plug-in header claims " + std::to_string(header_->filterCount) + " filters";
        return false;
    }
    for (uint32_t i = 0; i < header_->filterCount; ++i) {
        const kelFilterHeader *filter = getFilterHeader_(i);
        if (filter == nullptr || filter->size < sizeof(kelFilterHeader) || filter->id == nullptr ||
            filter->name == nullptr || filter->filterProc == nullptr) {
            error = "the descriptor of filter " + std::to_string(i) + " is missing or malformed";
            return false;
        }
        // The host calls what kelGetFilter gives; a plug-in that describes
        // one procedure and hands out another (or none) cannot be trusted.
        if (getFilter_(i) != filter->filterProc) {
            error = "kelGetFilter(" + std::to_string(i) + ") gives " + Address(getFilter_(i)) +
                    " while the descriptor of " + filter->id + " names " + Address(filter->filterProc);
            return false;
        }
    }
    return true;
}

std::optional<uint32_t> PluginLibrary::FindFilter(const std::string &idOrIndex) const
{
    // Ids are tried before indexes, so a filter whose id is "2" wins over the one at index 2.
    for (uint32_t i = 0; i < filterCount(); ++i) {
        if (SameIgnoringCase(idOrIndex, filterHeader(i).id))
            return i;
    }
    // strtoul would also take blanks and a sign, so anything but digits is turned away first.
    if (idOrIndex.empty() || idOrIndex.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    unsigned long index = std::strtoul(idOrIndex.c_str(), nullptr, 10);
    // Nine digits reach at most 999999999, which fits 32 bits; longer text is refused whatever its
    // value, leading zeros included.
    if (idOrIndex.size() > 9 || index >= filterCount())
        return std::nullopt;
    return static_cast<uint32_t>(index);
}

std::string PluginLibrary::DescribeUnknownFilter(const std::string &idOrIndex) const
{
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < filterCount(); ++i)
        ids.push_back(filterHeader(i).id);
    std::string all;
    for (const std::string &id : ids)
        all += (all.empty() ? "" : ", ") + id;
    std::string text = "the plug-in has no filter '" + idOrIndex + "'";
    const std::string nearest = NearestWord(idOrIndex, ids);
    // An empty answer from NearestWord leaves the suggestion out; the list of filters follows in
    // either case.
    if (!nearest.empty())
        text += "; did you mean " + nearest + "?";
    return text + " Its filters: " + (all.empty() ? "none" : all) + " (or an index from 0)";
}
