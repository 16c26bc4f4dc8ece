/*
 * Feeds arbitrary bytes to readWeather and aborts when the result breaks a rule: no more days than
 * asked, no days beside an error, weekday names running on from today, wind force 0 to 12.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modules/weather_reply.h"

// The weather service's reply; the first byte picks today's weekday and the number of days asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int dagvanweek = data[0] % 7;
    // Gives 3 to 5 days: byte 38 makes weekday 3 and, since 38 / 7 is 5 and 5 % 3 is 2, 5 days.
    const int dagen = 3 + (data[0] / 7) % 3;
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto reply = modules::readWeather(xml, dagen, dagvanweek);
    if (reply.days.size() > static_cast<std::size_t>(dagen)) std::abort();
    if (!reply.error.empty() && !reply.days.empty()) std::abort();
    for (std::size_t i = 0; i < reply.days.size(); ++i) {
        if (reply.days[i].dagnaam != modules::kWeekdagen[(static_cast<std::size_t>(dagvanweek) + i) % 7])
            std::abort();
        const int force = std::atoi(reply.days[i].windkracht.c_str());
        if (force < 0 || force > 12) std::abort();
    }
    return 0;
}
