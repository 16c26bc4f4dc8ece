// A picked photo is decoded only when the size its file declares is one the app can show.
#include <gtest/gtest.h>

#include "ports/common/qt_codec.h"
#include "tests/modules/tip_rig.h"

namespace {

TEST(PhotoDecode, APictureLargerThanTheAppShowsIsRefused) {
    const ports::QtImageCodec codec;
    const struct {
        int width, height;
        const char* format;
        bool decoded;
    } cases[] = {
        {ports::maxDecodedSide, 2, "PNG", true},
        {2, ports::maxDecodedSide, "JPEG", true},
        {ports::maxDecodedSide + 1, 2, "PNG", false},
        {2, ports::maxDecodedSide + 1, "JPEG", false},
    };
    for (const auto& c : cases) {
        const auto bytes = tip_testing::photo(c.width, c.height, Qt::red, Qt::blue, c.format);
        const auto image = codec.decode(bytes);
        EXPECT_EQ(image.has_value(), c.decoded) << c.width << "x" << c.height << " " << c.format;
        if (image) {
            EXPECT_EQ(image->width, c.width);
        }
        // Decoded at the size of a frame, as the tip's photo is: refused the same.
        EXPECT_EQ(codec.decodeToCover(bytes, 480, 480).has_value(), c.decoded) << c.width << "x" << c.height;
    }
}

}  // namespace
