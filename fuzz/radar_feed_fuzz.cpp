#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modules/radar_feed.h"

// The rain-radar feed, whose texts go into the weather screen's page: nothing of them may
// become markup there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* type : {"text/xml", "text/xml; charset=ISO-8859-1"}) {
        const auto forecast = modules::readRadarFeed(body, type);
        for (const auto* part : {&forecast.tijd, &forecast.titel, &forecast.tekst})
            if (part->find_first_of("<>\"") != std::string::npos) std::abort();
    }
    return 0;
}
