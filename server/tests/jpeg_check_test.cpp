// The upload check's bounds: scans counted before decoding, a decode-time budget, a few at once.
#include <gtest/gtest.h>

#include "jpeg_check.h"
#include "server_process.h"
#include "slots.h"

namespace zdv::server::testing {
namespace {

// The message carries the cap in its text, so this one fits only limits whose first value is 12.
const std::string tooManyScans = "JPEG-bestand met meer dan 12 scans";

TEST(JpegCheck, ScansAreCountedFromTheMarkers) {
    const std::string progressive = encodedJpeg(64, 48, true);
    // The progressive picture has 10 scans of its own and the helper adds to them: 5000 more make
    // 5010. The last rows end at or just after a scan marker, which does not yet count as a scan.
    const struct {
        std::string bytes;
        std::size_t scans;
    } cases[] = {
        {encodedJpeg(64, 48), 1},
        {progressive, 10},
        {withScansRepeated(progressive, 5000), 5010},
        {progressive.substr(0, progressive.size() / 2), 2},
        // A marker's bytes inside another segment (a thumbnail in the metadata) are no scan.
        {std::string("\xFF\xD8\xFF\xE1\x00\x06\xFF\xDA\x00\x00", 10) + progressive.substr(2), 10},
        {"\xFF\xD8", 0},
        {"\xFF\xD8\xFF\xDA", 0},
        {"\xFF\xD8\xFF\xDA\x00", 0},
    };
    // The cap lies far above each expected count, so that it cuts none of them short.
    for (const auto& c : cases) EXPECT_EQ(countScans(c.bytes, 100000), c.scans) << c.bytes.size();
    // Counting stops just past the cap, however many follow.
    EXPECT_EQ(countScans(withScansRepeated(progressive, 5000), 100), 101u);
}

TEST(JpegCheck, APictureWithMoreScansThanTheCapIsRefusedBeforeItIsDecoded) {
    const std::string progressive = encodedJpeg(64, 48, true);
    // Ten seconds is ample for so small a picture, which leaves the scan count to decide: 10 + 2 =
    // 12 is within the cap, 10 + 3 = 13 is past it.
    const JpegLimits limits{12, std::chrono::milliseconds(10000)};
    EXPECT_EQ(jpegProblem(progressive, limits), std::nullopt);
    EXPECT_NE(jpegProblem(withScansRepeated(progressive, 2), limits), tooManyScans) << "exactly the cap";
    EXPECT_EQ(jpegProblem(withScansRepeated(progressive, 3), limits), tooManyScans);
    EXPECT_EQ(jpegProblem(withScansRepeated(progressive, 5000), JpegLimits{}),
              "JPEG-bestand met meer dan 100 scans");
}

TEST(JpegCheck, ADecodePastItsBudgetIsGivenUp) {
    const std::string picture = encodedJpeg(1024, 768, true);
    // With no time at all the decode is given up; the same picture with a minute passes, so only
    // the budget makes the difference.
    EXPECT_EQ(jpegProblem(picture, {100, std::chrono::milliseconds(0)}),
              "JPEG-bestand kost te veel tijd om te lezen");
    EXPECT_EQ(jpegProblem(picture, {100, std::chrono::milliseconds(60000)}), std::nullopt);
}

TEST(Slots, GivesAtMostItsLimitAtOnce) {
    Slots slots(2);
    auto first = slots.take();
    auto second = slots.take();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(slots.take());
    EXPECT_FALSE(slots.take()) << "a refused ask takes nothing";
    // Giving up the first slot makes room for exactly one more.
    first.reset();
    auto third = slots.take();
    EXPECT_TRUE(third);
    EXPECT_FALSE(slots.take());
}

}  // namespace
}  // namespace zdv::server::testing
