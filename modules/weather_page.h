#pragma once

#include <string>

#include "modules/radar_feed.h"

namespace modules {

// The weather screen's page: today's forecast, then the radar map and its attribution. The
// forecast's parts are harmless HTML; whatever paragraphs they hold keep the page's font.
[[nodiscard]] std::string buildWeatherPage(const std::string& title, const RadarForecast& forecast,
                                           const std::string& radar, const std::string& attribution,
                                           bool ios);

}  // namespace modules
