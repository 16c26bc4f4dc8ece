#pragma once

#include <string_view>

namespace ports {

// False for a JPEG or PNG file whose structure stops short: a JPEG whose segments do not run to
// its end-of-image marker, a PNG whose chunks do not run to IEND. A decoder fills what is
// missing with grey, so a cut-off file would otherwise pass for a picture. Other bytes: true.
[[nodiscard]] bool looksWhole(std::string_view bytes);

}  // namespace ports
