#include "korval_shared/utils/json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace korval {

std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<Json> parseJson(const std::string& text)
{
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::string numberText(const Json& number) { return dumpJson(number); }

QStringList splitJoined(const QString& text)
{
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char(','));
}

}  // namespace korval
