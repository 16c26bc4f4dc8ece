#pragma once

#include <string>
#include <string_view>

#include "modules/weather_reply.h"

namespace modules {

// The weather service's code in Dutch words ("regen"), or empty for a code it does not know.
[[nodiscard]] std::string_view weerWoorden(std::string_view code);
// Where the wind comes from, in eight points: 225 degrees is "het zuidwesten".
[[nodiscard]] std::string_view windUit(double degrees);
// A day of the forecast as a reader hears it: "vrijdag, 11 graden, regen, windkracht 6 uit het
// zuidwesten".
[[nodiscard]] std::string daySentence(const WeatherDay& day);

}  // namespace modules
