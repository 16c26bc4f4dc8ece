#pragma once

namespace stage {

enum class Ease {
    QuadOut,  // the default where no easing is named
    Linear,
    StrongIn,  // fifth-power curves
    StrongOut,
    StrongInOut,
    RegularIn,  // quadratic curves
    RegularInOut,
};

// Value at time t of a change from b by c over duration d.
[[nodiscard]] double ease(Ease e, double t, double b, double c, double d);

}  // namespace stage
