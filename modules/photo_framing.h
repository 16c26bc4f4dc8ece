#pragma once

#include <string>

#include "platform/image_codec.h"
#include "stage/image.h"
#include "stage/node.h"

namespace modules {

// Where a photo sits in one frame: the picture `pic`, turned clockwise about its top left corner
// and shifted so that the turned photo starts at (0, 0) of its holder `mcImg`; the holder scaled
// uniformly and moved so that the photo covers the whole frame, centred along its long side.
struct Framing {
    double rotation = 0;  // degrees clockwise: 0, 90, 180 or 270
    double picX = 0;
    double picY = 0;
    double scale = 1;
    double holderX = 0;
    double holderY = 0;
};

// The framing of a photo of width x height pixels, turned by `degrees`, in a frame of the given size.
[[nodiscard]] Framing frameFor(int width, int height, int degrees, double frameWidth, double frameHeight);

// Puts the photo into `holder` (a frame's `mcImg`) as its only child `pic`, placed as `f` says.
// A white ground over `area` of a frame, just below its photo's holder `mcImg` (on top when it has
// none yet): the photo shows on white, as it is uploaded, whatever the frame draws under it.
void backWithWhite(stage::Node& frame, const stage::Rect& area);
void placePhoto(stage::Node& holder, const stage::Image& photo, const Framing& f);

// The frame as uploaded: exactly frameWidth x frameHeight pixels of the framed photo over opaque
// white, as a JPEG of the given quality.
[[nodiscard]] std::string frameJpeg(const platform::ImageCodec& codec, const stage::Image& photo,
                                    const Framing& f, int frameWidth, int frameHeight, int quality);

// The next quarter turn clockwise: 0, 90, 180, 270, then 0 again.
[[nodiscard]] constexpr int nextQuarterTurn(int degrees) {
    return degrees >= 270 ? 0 : degrees + 90;
}

}  // namespace modules
