/*
 * Loads a plug-in DLL, checks what it exports and finds its filters by id or number. Open hands
 * out a library only after Validate has accepted the entry points, the plug-in header and every
 * filter descriptor, so FindFilter can rely on them. The object owns the module handle, and its
 * destruction unloads the DLL.
 */
#include "plugin_library.h"

#include <cstdlib>

namespace {

// More filters than this is taken as a corrupt header, not a real plug-in.
constexpr uint32_t kMaxFilterCount = 4096;

template <typename Proc>
Proc LookUp(HMODULE module, const char *name)
{
    // GetProcAddress returns a generic function pointer; the step through void * avoids warnings
    // about casting between unlike function types.
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string &path, std::string &error)
{
    // Asked first so that a wrong path gets its own message, apart from a file that exists but
    // does not load.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot find plug-in '" + path + "'";
        return nullptr;
    }
    // No "insert disk" or "missing DLL" dialogs from the system: errors are ours to report.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    // The error mode belongs to the whole process, so the earlier one is put back whether or not
    // the load worked.
    SetErrorMode(oldMode);
    if (module == nullptr) {
        error = "cannot load '" + path + "' as a DLL (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // From here the object owns the module: when Validate fails, returning destroys it and unloads
    // the DLL.
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(module));
    if (!library->Validate(error)) {
        error = "'" + path + "' is not a KELPO filter plug-in: " + error;
        return nullptr;
    }
    return library;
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
    // All three must be present before any of them is called.
    if (getPluginHeader_ == nullptr || getFilterHeader_ == nullptr || getFilter_ == nullptr) {
        error = "it lacks the entry points kelGetPluginHeader, kelGetFilterHeader and kelGetFilter";
        return false;
    }
    header_ = getPluginHeader_();
    // The size is tested before the name, because a smaller structure could end before that field.
    // A larger one is accepted, which leaves room for fields added at its end.
    if (header_ == nullptr || header_->size < sizeof(kelPluginHeader) || header_->name == nullptr) {
        error = "its plug-in header is missing or malformed";
        return false;
    }
    // Checked before the loop below, which would otherwise make as many calls into the plug-in as
    // the header claims.
    if (header_->filterCount > kMaxFilterCount) {
        error = "its plug-in header claims " + std::to_string(header_->filterCount) + " filters";
        return false;
    }
    for (uint32_t i = 0; i < header_->filterCount; ++i) {
        const kelFilterHeader *filter = getFilterHeader_(i);
        // FindFilter compares ids without testing for null and depends on this check.
        if (filter == nullptr || filter->size < sizeof(kelFilterHeader) || filter->id == nullptr ||
            filter->name == nullptr || filter->filterProc == nullptr) {
            error = "the descriptor of filter " + std::to_string(i) + " is missing or malformed";
            return false;
        }
    }
    return true;
}

std::optional<uint32_t> PluginLibrary::FindFilter(const std::string &idOrIndex) const
{
    // Ids are tried before numbers, so a filter whose id is "2" is chosen over the filter at index
    // 2.
    for (uint32_t i = 0; i < filterCount(); ++i) {
        if (idOrIndex == filterHeader(i).id)
            return i;
    }
    // strtoul would also take leading spaces and signs, as in " 1" or "+1"; only plain digits pass
    // here.
    if (idOrIndex.empty() || idOrIndex.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    unsigned long index = std::strtoul(idOrIndex.c_str(), nullptr, 10);
    // Nine digits reach at most 999,999,999, which fits in 32 bits. Longer text is refused even
    // when its value is small, as in "0000000001".
    if (idOrIndex.size() > 9 || index >= filterCount())
        return std::nullopt;
    return static_cast<uint32_t>(index);
}
