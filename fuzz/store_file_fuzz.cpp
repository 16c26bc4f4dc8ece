#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ports/qt/secret_store.h"

namespace {

// One folder for the whole run, with a fixed key so that seed values can be opened.
const std::filesystem::path& storeDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("zdv-store-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::string key;
        for (int i = 1; i <= 32; ++i) key += static_cast<char>(i);
        std::ofstream(d / "store.key", std::ios::binary) << key;
        std::filesystem::permissions(
            d / "store.key", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return d;
    }();
    return dir;
}

// The names the app keeps and two the seeds use.
constexpr const char* kNames[] = {"edition", "uitgave", "AppGUID", "eersteKeer", "a", "sleutel"};

}  // namespace

// The device's sealed store file as found on disk. Whatever it holds, a value written reads back,
// and writing it loses none of the values that could be read before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = storeDir();
    std::ofstream(dir / "store.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::optional<std::string> before[std::size(kNames)];
    {
        qtport::SecretStore store(dir.string());
        for (std::size_t i = 0; i < std::size(kNames); ++i) before[i] = store.get(kNames[i]);
        store.set("nieuw", std::string("waarde\0\n ", 9));
    }
    qtport::SecretStore again(dir.string());
    if (again.get("nieuw") != std::string("waarde\0\n ", 9)) std::abort();
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (kNames[i] != std::string("nieuw") && again.get(kNames[i]) != before[i]) std::abort();
    }
    return 0;
}
