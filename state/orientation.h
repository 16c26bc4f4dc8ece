#pragma once

#include <optional>
#include <string>

#include "platform/device.h"

namespace state {

// How the phone is held, with the codes the gallery speaks: 1 upright, 2 on its left side,
// 3 on its right side.
enum class Houding : int { portret = 1, links = 2, rechts = 3 };

[[nodiscard]] constexpr int code(Houding h) {
    return static_cast<int>(h);
}
// "portret", "links" or "rechts".
[[nodiscard]] std::string naam(Houding h);

// The way a reading says the phone is held, or nothing when it is in between (the phone lying
// flat or half turned): the state then stays as it was.
[[nodiscard]] std::optional<Houding> houdingUit(const platform::Acceleration& a);

// The orientation state: `huidigpos` follows every decisive reading, `vorigpos` the last change
// that was acted on.
struct Orientation {
    Houding huidigpos = Houding::portret;
    Houding vorigpos = Houding::portret;

    // Takes a reading; gives the new way it is held when that differs from `vorigpos`.
    std::optional<Houding> lees(const platform::Acceleration& a);
};

}  // namespace state
