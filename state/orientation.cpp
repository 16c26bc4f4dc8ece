/*
 * Reads from the accelerometer how the phone is held and reports a turn once, when it differs from
 * the last one reported.
 */
#include "state/orientation.h"

namespace state {

std::string naam(Houding h) {
    switch (h) {
        case Houding::links:
            return "links";
        case Houding::rechts:
            return "rechts";
        case Houding::portret:
            break;
    }
    return "portret";
}

std::optional<Houding> houdingUit(const platform::Acceleration& a) {
    // The thresholds leave gaps: x 0.6 with y 0.7 matches none of the three, so a half turn
    // changes nothing.
    if (a.z < 0.6 && a.x > 0.8 && a.y < 0.5) return Houding::links;
    if (a.z < 0.6 && a.x < -0.8 && a.y < 0.5) return Houding::rechts;
    if (a.z < 0.7 && a.x < 0.5 && a.y > 0.8) return Houding::portret;
    return std::nullopt;
}

std::optional<Houding> Orientation::lees(const platform::Acceleration& a) {
    if (const auto h = houdingUit(a)) huidigpos = *h;
    if (huidigpos == vorigpos) return std::nullopt;
    vorigpos = huidigpos;
    return huidigpos;
}

}  // namespace state
