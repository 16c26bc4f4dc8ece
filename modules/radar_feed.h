#pragma once

#include <string>

namespace modules {

// Today's forecast text of the rain-radar feed, each part escaped so that nothing in it becomes
// markup; empty parts when the feed has none or is not XML.
struct RadarForecast {
    std::string tijd;
    std::string titel;
    std::string tekst;
};

[[nodiscard]] RadarForecast readRadarFeed(const std::string& body, const std::string& contentType);

}  // namespace modules
