/*
 * Locates artwork and settings on disk. Picture loading and the default settings path both start
 * from assetDir(), which is worked out afresh on each call and keeps no state.
 */
#include "ports/common/app_assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ports {

std::string assetDir() {
    // A variable set to nothing counts as unset.
    if (const char* env = std::getenv("ZDV_ASSETS"); env && *env) return env;
    // PREFIX/bin/zandvoeter reads PREFIX/share/zandvoeter; the build tree has the same layout, its
    // share folder linking to the source's assets.
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/zandvoeter";
    return (program.parent_path().parent_path() / "share" / "zandvoeter").string();
}

stage::Library::ImageLoader assetImages(const platform::ImageCodec& codec) {
    // The codec is captured by reference, so it must outlive the returned loader.
    return [&codec](const std::string& relative) -> std::optional<stage::Image> {
        // Refuses a name with two dots in a row anywhere, so a..b.png is turned away as well as
        // ../b.png.
        if (relative.find("..") != std::string::npos) return std::nullopt;
        std::ifstream in(assetDir() + "/" + relative, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream ss;
        ss << in.rdbuf();
        return codec.decode(ss.str());
    };
}

std::optional<platform::SettingsFile> editionSettings(const std::string& path) {
    std::string file = path;
    if (file.empty()) {
        if (const char* env = std::getenv("ZDV_SETTINGS"); env && *env) file = env;
    }
    if (file.empty()) file = assetDir() + "/zandvoeter.ini";
    return platform::SettingsFile::load(file);
}

}  // namespace ports
