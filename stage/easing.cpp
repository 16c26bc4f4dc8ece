/*
 * Turns elapsed time into a fraction of the duration and puts it through the chosen curve. The
 * fraction is not clamped, so a t outside 0 to d extrapolates.
 */
#include "stage/easing.h"

namespace stage {

double ease(Ease e, double t, double b, double c, double d) {
    // Avoids dividing by zero.
    if (d <= 0) return b + c;
    double p = t / d;
    switch (e) {
        case Ease::Linear:
            return c * p + b;
        case Ease::QuadOut:
            return -c * p * (p - 2) + b;
        case Ease::RegularIn:
            return c * p * p + b;
        case Ease::RegularInOut:
            p *= 2;
            if (p < 1) return c / 2 * p * p + b;
            p -= 1;
            // With b 0, c 100, d 10 and t 7.5, p becomes 1.5, then 0.5, giving 87.5.
            return -c / 2 * (p * (p - 2) - 1) + b;
        case Ease::StrongIn:
            return c * p * p * p * p * p + b;
        case Ease::StrongOut:
            p -= 1;
            return c * (p * p * p * p * p + 1) + b;
        case Ease::StrongInOut:
            p *= 2;
            if (p < 1) return c / 2 * p * p * p * p * p + b;
            p -= 2;
            return c / 2 * (p * p * p * p * p + 2) + b;
    }
    return b + c;
}

}  // namespace stage
