#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config.h"
#include "settings.h"

// The demo server's settings file and the options read from it: a setting is taken or refused with
// a message, and a later line wins over what came before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto settings = zdv::server::Settings::parse(text);
    const auto config = zdv::server::configFromSettings(settings);
    if (!config.config && config.error.empty()) std::abort();
    const auto more = zdv::server::Settings::parse(text + "\n  role = fallback \n");
    if (more.get("role") != "fallback") std::abort();
    return 0;
}
