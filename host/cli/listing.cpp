/*
 * Prints what one plug-in declares, as JSON or as tab-separated text, and passes a folder on to
 * ListFolder before opening any plug-in. ListFilters opens the library and gives it to one of two
 * printers, which walk the filters by index and share the helpers for parameters and dialog hooks.
 * The text printer writes the plug-in's strings as the bytes they are, while the JSON printer
 * converts them first.
 */
#include "cli/listing.h"

#include "cli/folder_listing.h"
#include "cli/folders.h"
#include "run/host_core.h"
#include "win32/wide_text.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace {

// The described parameters: a block may count some and describe none.
std::vector<kelParam> ParametersOf(const kelFilterHeader &filter)
{
    const kelParamBlock *block = filter.paramBlock;
    if (block == nullptr || block->params == nullptr)
        return {};
    // The count is trusted as the array's length: 3 copies params[0] to params[2], and 0 gives an
    // empty list.
    return std::vector<kelParam>(block->params, block->params + block->count);
}

// Either procedure alone is enough for a yes; a filter with no parameter block has neither.
bool HasDialogHooks(const kelFilterHeader &filter)
{
    return filter.paramBlock != nullptr &&
           (filter.paramBlock->dialogOpenProc != nullptr || filter.paramBlock->dialogCloseProc != nullptr);
}

// Plug-in texts are single-byte in the system's code page; JSON is UTF-8.
std::string Utf8(const char *text)
{
    return Utf8FromCodePage(text);
}

// A missing label stays distinct from an empty one: null in JSON, where the text listing prints
// "(no label)".
nlohmann::ordered_json TextOrNull(const char *text)
{
    return text != nullptr ? nlohmann::ordered_json(Utf8(text)) : nlohmann::ordered_json(nullptr);
}

void PrintJson(const PluginLibrary &library)
{
    // Made an array from the start, so that a plug-in with no filters prints [] and not null.
    nlohmann::ordered_json filters = nlohmann::ordered_json::array();
    for (uint32_t i = 0; i < library.filterCount(); ++i) {
        const kelFilterHeader &filter = library.filterHeader(i);
        nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
        for (const kelParam &param : ParametersOf(filter))
            parameters.push_back({{"label", TextOrNull(param.label)},
                                  {"default", param.value},
                                  {"min", param.minimum},
                                  {"max", param.maximum}});
        filters.push_back({{"index", i},
                           {"id", Utf8(filter.id)},
                           {"name", Utf8(filter.name)},
                           {"parameters", parameters},
                           {"dialogHooks", HasDialogHooks(filter)}});
    }
    // The doubled braces round "name" make an object of one pair; a single pair of braces would
    // make a two-element array.
    const nlohmann::ordered_json listing = {{"plugin", {{"name", Utf8(library.header().name)}}}, {"filters", filters}};
    std::cout << listing.dump(2) << "\n";
}

void PrintText(const PluginLibrary &library)
{
    std::cout << library.header().name << "\n";
    for (uint32_t i = 0; i < library.filterCount(); ++i) {
        const kelFilterHeader &filter = library.filterHeader(i);
        std::cout << i << "\t" << filter.id << "\t" << filter.name << "\tdialog hooks: "
                  << (HasDialogHooks(filter) ? "yes" : "no") << "\n";
        const std::vector<kelParam> parameters = ParametersOf(filter);
        for (size_t p = 0; p < parameters.size(); ++p) {
            const kelParam &param = parameters[p];
            std::cout << "\tparameter " << p << ": " << (param.label != nullptr ? param.label : "(no label)")
                      << " default " << param.value;
            // Bounds of 0 and 255 print "range 0 to 255", equal bounds still print, and a minimum
            // above the maximum prints no range. JSON gives both numbers in every case.
            if (param.minimum <= param.maximum)
                std::cout << ", range " << param.minimum << " to " << param.maximum;
            std::cout << "\n";
        }
    }
}

} // namespace

ExitStatus ListFilters(const HostRequest &request)
{
    if (IsFolder(request.pluginPath))
        return ListFolder(request);
    ExitStatus status = ExitStatus::Done;
    const std::unique_ptr<PluginLibrary> library = OpenRequestedPlugin(request, status);
    // With no library, the status as OpenRequestedPlugin left it is the result.
    if (!library)
        return status;
    if (request.json)
        PrintJson(*library);
    else
        PrintText(*library);
    std::cout.flush();
    return ExitStatus::Done;
}
