// A picked photo is decoded only when the size its file declares is one the app can show, or,
// decoded at a frame's size, when that decode fits the app's memory; a cut-off file is no photo.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ports/common/image_whole.h"
#include "ports/common/qt_codec.h"
#include "tests/modules/tip_rig.h"

namespace {

// A JPEG of a size no QImage here could hold, written a row at a time: red above, blue below.
std::string streamedJpeg(unsigned width, unsigned height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < height) {
        const bool top = info.next_scanline < height / 2;
        for (unsigned x = 0; x < width; ++x) {
            row[x * 3] = top ? 214 : 14;
            row[x * 3 + 1] = top ? 40 : 77;
            row[x * 3 + 2] = top ? 40 : 122;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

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
        // Decoded at the size of a frame, as the tip's photo is: too thin to be scaled down, refused the
        // same.
        EXPECT_EQ(codec.decodeToCover(bytes, 480, 480).has_value(), c.decoded) << c.width << "x" << c.height;
    }
}

// Decoded at a frame's size, a JPEG is scaled in its DCT by up to an eighth a side: the cap is on
// what that decode takes, so a phone's 200 MP photo attaches; a PNG is decoded whole first.
TEST(PhotoDecode, AScaledDecodeIsCappedByTheMemoryItTakes) {
    const ports::QtImageCodec codec;
    const struct {
        std::string bytes;
        const char* name;
        bool decoded;
    } cases[] = {
        {streamedJpeg(16384, 12288), "200 MP JPEG", true},
        {streamedJpeg(8000, 12000), "96 MP JPEG", true},
        {tip_testing::photo(ports::maxDecodedSide, 100, Qt::red, Qt::blue, "JPEG"), "JPEG at the side cap",
         true},
        {tip_testing::photo(ports::maxDecodedSide + 1, 100, Qt::red, Qt::blue, "JPEG"),
         "JPEG past the side cap, not to be scaled", false},
        {tip_testing::photo(ports::maxDecodedSide + 1, 800, Qt::red, Qt::blue, "PNG"),
         "PNG past the side cap", false},
    };
    for (const auto& c : cases) {
        const auto image = codec.decodeToCover(c.bytes, 100, 100);
        ASSERT_EQ(image.has_value(), c.decoded) << c.name;
        if (!image) continue;
        EXPECT_GE(std::min(image->width, image->height), 100) << c.name;
        EXPECT_LE(std::min(image->width, image->height), 200) << c.name;
    }
    EXPECT_FALSE(codec.decode(streamedJpeg(16384, 12288))) << "decoded whole it would not fit";
    // Upright and right: the red top is on top.
    const auto large = codec.decodeToCover(streamedJpeg(8000, 12000), 100, 100);
    ASSERT_TRUE(large);
    const auto q = ports::toQImage(*large);
    EXPECT_GT(q.pixelColor(q.width() / 2, 2).red(), 150);
    EXPECT_GT(q.pixelColor(q.width() / 2, q.height() - 3).blue(), 100);
}

// Decoded for a frame that is not square, the photo's shorter side reaches the frame's longer
// one, so that it still covers the frame after a quarter turn; a photo no larger stays whole.
TEST(PhotoDecode, ThePhotosShorterSideReachesTheFramesLongerSide) {
    const ports::QtImageCodec codec;
    const struct {
        int width, height;            // of the photo
        int frameWidth, frameHeight;  // asked for
        int decodedWidth, decodedHeight;
    } cases[] = {
        {1920, 1080, 480, 270, 854, 480}, {1920, 1080, 270, 480, 854, 480}, {1080, 1920, 480, 270, 480, 854},
        {481, 600, 480, 100, 480, 599},   {480, 600, 100, 480, 480, 600},   {300, 200, 480, 270, 300, 200},
    };
    for (const auto& c : cases) {
        const auto image = codec.decodeToCover(
            tip_testing::photo(c.width, c.height, Qt::red, Qt::blue, "JPEG"), c.frameWidth, c.frameHeight);
        ASSERT_TRUE(image) << c.width << "x" << c.height;
        EXPECT_EQ(image->width, c.decodedWidth)
            << c.width << "x" << c.height << " for " << c.frameWidth << "x" << c.frameHeight;
        EXPECT_EQ(image->height, c.decodedHeight)
            << c.width << "x" << c.height << " for " << c.frameWidth << "x" << c.frameHeight;
    }
}

// A photo cut off on its way to the camera roll would decode as grey or noise: it is no photo.
TEST(PhotoDecode, ACutOffPhotoIsRefused) {
    const ports::QtImageCodec codec;
    for (const char* format : {"JPEG", "PNG"}) {
        const std::string whole =
            tip_testing::photo(600, 800, QColor(214, 40, 40), QColor(14, 77, 122), format);
        EXPECT_TRUE(ports::looksWhole(whole)) << format;
        EXPECT_TRUE(codec.decode(whole)) << format;
        EXPECT_TRUE(codec.decodeToCover(whole, 480, 480)) << format;
        for (const std::size_t kept : {whole.size() - 1, whole.size() / 2, std::size_t{100}}) {
            const std::string cut = whole.substr(0, kept);
            EXPECT_FALSE(ports::looksWhole(cut)) << format << " " << kept;
            EXPECT_FALSE(codec.decode(cut)) << format << " " << kept;
            EXPECT_FALSE(codec.decodeToCover(cut, 480, 480)) << format << " " << kept;
        }
    }
    EXPECT_TRUE(ports::looksWhole("GIF89a")) << "other formats are for their decoder to judge";
}

}  // namespace
