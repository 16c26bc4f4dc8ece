#pragma once

namespace news {

// A horizontal strip of pictures, one `width` wide each, that follows a finger and settles on one
// picture when it lifts.

// The strip's x for a finger that moved `d` since the press at strip x `pressX`: the strip follows
// the finger within its pictures, and only by `beyond` of the move past the first or the last.
[[nodiscard]] double stripFollow(double pressX, double d, double width, int pictures, double beyond);

enum class StripMove { Next, Previous, Back, Stay };

struct StripRelease {
    double pressMs = 0;  // how long the finger was down
    double moved = 0;    // the strip's travel since the press, negative to the left
    double x = 0;        // where the strip is now
    double rest = 0;     // its x at rest for the picture in view
    double width = 0;
    int inView = 1;  // the picture in view, from 1
    int pictures = 1;
};

struct StripRule {
    double quickMs;  // a shorter press may be a flick
    double flick;    // the travel that makes a flick
};

// Where the strip goes when the finger lifts: a quick flick moves one picture on or back, a slow
// drag past half a picture too; otherwise it springs back to its rest, or stays there.
[[nodiscard]] StripMove stripRelease(const StripRule& rule, const StripRelease& r);

}  // namespace news
