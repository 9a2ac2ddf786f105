#include "korval_shared/utils/json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace korval {

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<Json> parseJson(const std::string& text, std::size_t maxBytes)
{
    if (text.size() > maxBytes) return std::nullopt;
    bool tooDeep = false;
    // The callback sees each container open with its depth; anything deeper is
    // dropped while parsing, so the deep part is never built, and the whole text
    // is refused afterwards.
    const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kJsonMaxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json j = Json::parse(text, limit, false);
    if (tooDeep || j.is_discarded()) return std::nullopt;
    return j;
}

std::string numberText(const Json& number) { return dumpJson(number); }

QStringList splitJoined(const QString& text)
{
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char(','));
}

}  // namespace korval
