#include "cli/request_json.h"

#include "cli/field_count.h"

#include <nlohmann/json.hpp>

// A value that may be absent: null when it is. (nlohmann-json 3.11 has no
// serializer of its own for std::optional.)
namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json &out, const std::optional<T> &value)
    {
        if (value)
            out = *value;
        else
            out = nullptr;
    }
    static void from_json(const json &in, std::optional<T> &value)
    {
        if (in.is_null())
            value.reset();
        else
            value = in.get<T>();
    }
};
} // namespace nlohmann

namespace {

// How many names a macro's stringised list of them holds.
constexpr std::size_t NamesIn(const char *list)
{
    std::size_t names = 1;
    for (; *list != '\0'; ++list)
        names += *list == ',';
    return names;
}

} // namespace

// TYPE to JSON and back, each field under its own name; the build fails when
// TYPE has a field the list leaves out. Enumerations travel as their numbers,
// which is all the two ends need: both are this same program.
#define KELHOST_EVERY_FIELD(Type, ...)                                                                           \
    NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Type, __VA_ARGS__)                                                        \
    static_assert(FieldCount<Type>() == NamesIn(#__VA_ARGS__),                                                   \
                  "every field of " #Type " is named here, or a batch's workers would run without it");

// The same for a TYPE made of BASE and fields of its own: the base's fields
// first, under their own names, then TYPE's.
#define KELHOST_EVERY_FIELD_OVER(Type, Base, ...)                                                                \
    void to_json(nlohmann::json &nlohmann_json_j, const Type &nlohmann_json_t)                                   \
    {                                                                                                            \
        nlohmann_json_j = static_cast<const Base &>(nlohmann_json_t);                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                 \
    }                                                                                                            \
    void from_json(const nlohmann::json &nlohmann_json_j, Type &nlohmann_json_t)                                 \
    {                                                                                                            \
        nlohmann_json_j.get_to(static_cast<Base &>(nlohmann_json_t));                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                               \
    }                                                                                                            \
    static_assert(FieldCount<Type>() == 1 + NamesIn(#__VA_ARGS__),                                               \
                  "every field of " #Type " is named here, or a batch's workers would run without it");

KELHOST_EVERY_FIELD(ParamValue, index, value)
KELHOST_EVERY_FIELD(SelectionRequest, kind, x, y, width, height, path)
KELHOST_EVERY_FIELD(CheckRequest, plugin, jsonPath, junitPath, seed, runs, timeoutSeconds, filter, strict, listCodes)
KELHOST_EVERY_FIELD(RunRequest, pluginPath, timeoutSeconds, interactive, filter, inputs, outputPath, outputFormat,
                    quality, lossless, keepPartial, strip, autoOrient, dialog, chooseWord, cancelAfter, params, selection)
KELHOST_EVERY_FIELD_OVER(HostRequest, RunRequest, action, json, outputDir, jobs, recursive, quiet, dryRun, shardIndex,
                         shardCount, check)

std::string RequestToJson(const HostRequest &request)
{
    return nlohmann::json(request).dump(-1, ' ', true);
}

bool RequestFromJson(const std::string &text, HostRequest &request, std::string &error)
{
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "the request is not JSON";
        return false;
    }
    try {
        json.get_to(request);
    } catch (const nlohmann::json::exception &failure) {
        error = std::string("the request is not kelhost's: ") + failure.what();
        return false;
    }
    return true;
}
