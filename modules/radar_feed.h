#pragma once

#include <string>

namespace modules {

// Today's forecast text of the rain-radar feed. Each part is HTML: its harmless formatting stays,
// anything else shows as text. Empty parts when the feed has none or is not XML.
struct RadarForecast {
    std::string tijd;
    std::string titel;
    std::string tekst;
};

[[nodiscard]] RadarForecast readRadarFeed(const std::string& body, const std::string& contentType);

}  // namespace modules
