#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "modules/radar_feed.h"

namespace {

// Only the harmless tags, bare, may be markup; every other < > " comes out as an entity.
bool onlyHarmlessTags(std::string_view s) {
    constexpr std::array<std::string_view, 13> kTags{"<b>",   "</b>",     "<i>",       "</i>", "<em>",
                                                     "</em>", "<strong>", "</strong>", "<br>", "<p>",
                                                     "</p>",  "<span>",   "</span>"};
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '"' || s[i] == '>') return false;
        if (s[i] != '<') {
            ++i;
            continue;
        }
        bool known = false;
        for (const auto t : kTags) {
            if (s.substr(i, t.size()) == t) {
                i += t.size();
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

}  // namespace

// The rain-radar feed, whose texts go into the weather screen's page: nothing of them but its
// harmless formatting may become markup there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* type : {"text/xml", "text/xml; charset=ISO-8859-1"}) {
        const auto forecast = modules::readRadarFeed(body, type);
        for (const auto* part : {&forecast.tijd, &forecast.titel, &forecast.tekst})
            if (!onlyHarmlessTags(*part)) std::abort();
    }
    return 0;
}
