#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modules {

// The forecast's day names, Monday first.
inline constexpr const char* kWeekdagen[7] = {"MA", "DI", "WO", "DO", "VR", "ZA", "ZO"};

// The Beaufort force of a wind speed in km/h.
[[nodiscard]] int berwk(double kmh);

// One day of the forecast.
struct WeatherDay {
    std::string temperatuur;
    std::string windkracht;
    double windrichting = 0;
    std::string code;
    std::string dagnaam;
};

// The service's reply: the error message, or today and the following days (at most `dagen` in all).
struct WeatherReply {
    std::string error;
    std::vector<WeatherDay> days;
};
[[nodiscard]] WeatherReply readWeather(std::string_view xml, int dagen, int dagvanweek,
                                       std::string_view contentType = {});

}  // namespace modules
