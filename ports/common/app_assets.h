#pragma once

#include <optional>
#include <string>

#include "platform/image_codec.h"
#include "platform/settings_file.h"
#include "stage/library.h"

namespace ports {

// The folder with the artwork and the edition settings: $ZDV_ASSETS, else share/zandvoeter beside
// the program's bin folder.
[[nodiscard]] std::string assetDir();
// A loader for pictures named by the artwork, relative to the asset folder.
[[nodiscard]] stage::Library::ImageLoader assetImages(const platform::ImageCodec& codec);
// The edition settings: the given file, else $ZDV_SETTINGS, else the build's own file.
[[nodiscard]] std::optional<platform::SettingsFile> editionSettings(const std::string& path);

}  // namespace ports
