#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings_file.h"

// An edition build's settings file. Whatever comes before, a later setting line wins.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)platform::SettingsFile::parse(text).get("weatherapi");
    const auto more = platform::SettingsFile::parse(text + "\n  laatste_sleutel = waarde \n");
    if (more.get("laatste_sleutel") != "waarde") std::abort();
    return 0;
}
