#pragma once

#include <optional>
#include <string>

#include "edition/edition_file.h"

namespace edition {

// What a reader who cannot see the banner hears: "Advertentie: " and who advertises (the edition
// file's title, else the host its link goes to), or only "Advertentie".
[[nodiscard]] std::string advertName(const std::optional<Advert>& ad);

}  // namespace edition
