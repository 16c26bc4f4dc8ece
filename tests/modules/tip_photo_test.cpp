// The tip's photo: the picker, the two frames, rotating, and the pictures that are uploaded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "modules/photo_framing.h"
#include "ports/common/qt_codec.h"
#include "stage/picture.h"
#include "tests/modules/tip_rig.h"

namespace {

using namespace tip_testing;

struct FramingCase {
    int w, h, degrees;
    double frameW, frameH;
    double scale, holderX, holderY;
};
class PhotoFraming : public ::testing::TestWithParam<FramingCase> {};
TEST_P(PhotoFraming, CoversTheFrameCentredAlongItsLongSide) {
    const auto c = GetParam();
    const auto f = modules::frameFor(c.w, c.h, c.degrees, c.frameW, c.frameH);
    EXPECT_NEAR(f.scale, c.scale, 1e-9);
    EXPECT_NEAR(f.holderX, c.holderX, 1e-6);
    EXPECT_NEAR(f.holderY, c.holderY, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoFraming,
    ::testing::Values(FramingCase{600, 800, 0, 100, 100, 1.0 / 6, 0, -50.0 / 3},
                      FramingCase{600, 800, 0, 480, 270, 0.8, 0, -185},
                      FramingCase{600, 800, 90, 100, 100, 1.0 / 6, -50.0 / 3, 0},
                      FramingCase{600, 800, 90, 480, 270, 0.6, 0, -45},
                      FramingCase{480, 270, 0, 480, 270, 1, 0, 0},
                      FramingCase{480, 270, 180, 100, 100, 100.0 / 270, -(480 * 100.0 / 270 - 100) / 2, 0},
                      FramingCase{20, 10, 270, 480, 270, 48, 0, -(20 * 48.0 - 270) / 2}));

// The turned photo's box starts at the holder's origin whatever the turn.
TEST(PhotoFraming, ATurnedPhotoStartsAtTheHoldersOrigin) {
    for (const int degrees : {0, 90, 180, 270}) {
        const auto f = modules::frameFor(600, 800, degrees, 100, 100);
        auto holder = stage::Node::make();
        modules::placePhoto(*holder, stage::Image{600, 800, std::make_shared<std::vector<std::uint32_t>>()},
                            f);
        const auto box = holder->child("pic")->boundsInParent();
        EXPECT_NEAR(box.x, 0, 1e-9) << degrees;
        EXPECT_NEAR(box.y, 0, 1e-9) << degrees;
        EXPECT_NEAR(box.width, degrees % 180 ? 800 : 600, 1e-9) << degrees;
    }
    int d = 0;
    for (int i = 0; i < 4; ++i) d = modules::nextQuarterTurn(d);
    EXPECT_EQ(d, 0) << "four turns bring it back";
}

// Where the photo lies in its frame, in the frame's units.
void expectShownAt(const stage::Node& holder, const stage::Rect& r) {
    const stage::Rect b = holder.boundsInParent();
    EXPECT_NEAR(b.x, r.x, 1e-6);
    EXPECT_NEAR(b.y, r.y, 1e-6);
    EXPECT_NEAR(b.width, r.width, 1e-6);
    EXPECT_NEAR(b.height, r.height, 1e-6);
}

TEST(TipPhoto, APickedPhotoFillsBothFramesAndTheRotateButtonShows) {
    TipRig t;
    t.toPhotoStep();
    ASSERT_EQ(t.scherm(), Scherm::tipIllustratie);
    EXPECT_FALSE(t.shown("illu.grootpic"));
    t.pick(photo(600, 800));
    EXPECT_TRUE(t.wizard().illuB());
    EXPECT_TRUE(t.shown("illu.kleinpic"));
    EXPECT_TRUE(t.shown("illu.grootpic"));
    EXPECT_TRUE(t.shown("illu.draai_btn"));
    EXPECT_EQ(t.text("illu.tekst"), "");
    auto small = t.node("illu.kleinpic.mcImg");
    auto large = t.node("illu.grootpic.mcImg");
    expectShownAt(*small, {0, -50.0 / 3, 100, 400.0 / 3});
    expectShownAt(*large, {0, -185, 480, 640});
    // Both frames show the same decoded pixels.
    auto a = small->childAs<stage::Picture>("pic");
    auto b = large->childAs<stage::Picture>("pic");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->image().pixels, b->image().pixels);
    // On screen the large frame lies inside the canvas.
    EXPECT_LE(t.node("illu.grootpic")->boundsInParent().right(), 320);
    // A reader finds the photo and the button that turns it by their names.
    EXPECT_EQ(t.node("illu.grootpic")->access().role, stage::Role::Image);
    EXPECT_EQ(stage::accessibleName(*t.node("illu.grootpic")), "Je foto, breed");
    EXPECT_EQ(t.node("illu.draai_btn")->access().role, stage::Role::Button);
    EXPECT_EQ(stage::accessibleName(*t.node("illu.draai_btn")), "Draaien");
}

TEST(TipPhoto, RotatingReframesAndANewPhotoStartsUnturned) {
    TipRig t;
    t.toPhotoStep();
    t.pick(photo(600, 800));
    const int picks = t.rig.device->photos().picks();
    t.tap("illu.draai_btn");
    EXPECT_EQ(t.wizard().graden(), 90);
    expectShownAt(*t.node("illu.grootpic.mcImg"), {0, -45, 480, 360});
    expectShownAt(*t.node("illu.kleinpic.mcImg"), {-50.0 / 3, 0, 400.0 / 3, 100});
    EXPECT_EQ(t.rig.device->photos().picks(), picks) << "not loaded again";
    t.tap("illu.foto_cb");  // untick
    EXPECT_FALSE(t.shown("illu.grootpic"));
    t.pick(photo(400, 300));
    EXPECT_EQ(t.wizard().graden(), 0);
    EXPECT_EQ(t.node("illu.grootpic.mcImg.pic")->rotation(), 0);
}

// A JPEG stored sideways, with the tag that tells a viewer to turn it a quarter clockwise.
std::string sidewaysJpeg(int storedW, int storedH) {
    QImage img(storedW, storedH, QImage::Format_RGB32);
    img.fill(QColor(14, 77, 122));
    QPainter p(&img);
    p.fillRect(0, 0, storedW / 2, storedH, QColor(214, 40, 40));  // the left half, the top once turned
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setTransformation(QImageIOHandler::TransformationRotate90);
    w.write(img);
    return out.toStdString();
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    int width, height;  // of the picture the frames show
};
class TipPhotoDecode : public ::testing::TestWithParam<DecodeCase> {};
// The photo is decoded just large enough for the large frame (480 units) however it is turned, never
// enlarged, and upright.
TEST_P(TipPhotoDecode, ThePhotoIsDecodedAtTheSizeTheFramesNeed) {
    const auto& c = GetParam();
    TipRig t;
    t.toPhotoStep();
    t.pick(c.bytes);
    ASSERT_TRUE(t.wizard().illuB()) << c.what;
    const auto pic = t.node("illu.grootpic.mcImg.pic");
    const auto& img = std::dynamic_pointer_cast<stage::Picture>(pic)->image();
    EXPECT_EQ(img.width, c.width) << c.what;
    EXPECT_EQ(img.height, c.height) << c.what;
    expectShownAt(*t.node("illu.grootpic.mcImg"),
                  {0, -(480.0 * c.height / c.width - 270) / 2, 480, 480.0 * c.height / c.width});
}
INSTANTIATE_TEST_SUITE_P(
    Sizes, TipPhotoDecode,
    ::testing::Values(DecodeCase{"a large camera photo", photo(2000, 1500, Qt::red, Qt::blue, "JPEG"), 640,
                                 480},
                      DecodeCase{"just larger than the frame", photo(600, 800), 480, 640},
                      DecodeCase{"exactly the frame's side", photo(480, 960), 480, 960},
                      DecodeCase{"smaller than the frame", photo(300, 200), 300, 200},
                      DecodeCase{"stored sideways", sidewaysJpeg(1600, 1200), 480, 640}));

// Turned upright by its tag: the left half as stored is the top half as shown.
TEST(TipPhoto, APhotoStoredSidewaysIsSentUpright) {
    TipRig t;
    t.toPhotoStep();
    t.pick(sidewaysJpeg(1600, 1200));
    t.sendFromPhotoStep();
    t.rig.device->advance(500);
    ports::QtImageCodec codec;
    const auto large = ports::toQImage(*codec.decode(t.sent("saveImage.php?r=57g").at(0).body));
    ASSERT_EQ(large.size(), QSize(480, 270));
    EXPECT_GT(large.pixelColor(240, 20).red(), 150);
    EXPECT_LT(large.pixelColor(240, 250).red(), 100);
}

struct Probe {
    int x, y;
    bool red;
};
struct TurnCase {
    int turns;
    std::vector<Probe> probes;
};
class TipPhotoUpload : public ::testing::TestWithParam<TurnCase> {};
// The uploaded pictures are exactly the frames' sizes and show the photo as turned: the red top
// of the photo is on the right after one turn clockwise, at the bottom after two.
TEST_P(TipPhotoUpload, SendsBothFramesAtTheirSizesTurnedAsShown) {
    const auto c = GetParam();
    TipRig t;
    t.toPhotoStep();
    t.pick(photo(400, 400));
    for (int i = 0; i < c.turns; ++i) t.tap("illu.draai_btn");
    t.sendFromPhotoStep();
    t.rig.device->advance(500);
    const auto small = t.sent("saveImage.php?r=57k");
    const auto large = t.sent("saveImage.php?r=57g");
    ASSERT_EQ(small.size(), 1U);
    ASSERT_EQ(large.size(), 1U);
    ports::QtImageCodec codec;
    const auto smallImg = ports::toQImage(*codec.decode(small[0].body));
    const auto largeImg = ports::toQImage(*codec.decode(large[0].body));
    EXPECT_EQ(smallImg.size(), QSize(100, 100));
    EXPECT_EQ(largeImg.size(), QSize(480, 270));
    EXPECT_EQ(large[0].body.substr(0, 3), "\xFF\xD8\xFF");
    for (const auto& p : c.probes) {
        const QColor px = largeImg.pixelColor(p.x, p.y);
        EXPECT_EQ(px.red() > px.blue(), p.red) << c.turns << " turns at " << p.x << "," << p.y;
    }
}
INSTANTIATE_TEST_SUITE_P(Turns, TipPhotoUpload,
                         ::testing::Values(TurnCase{0, {{240, 20, true}, {240, 250, false}}},
                                           TurnCase{1, {{20, 135, false}, {460, 135, true}}},
                                           TurnCase{2, {{240, 20, false}, {240, 250, true}}},
                                           TurnCase{3, {{20, 135, true}, {460, 135, false}}},
                                           TurnCase{4, {{240, 20, true}, {240, 250, false}}}));

TEST(TipPhoto, PicturesOfAnySizeAreUploadedAtTheFrameSizes) {
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{30, 20}, {480, 270}, {1600, 900}, {270, 1200}}) {
        TipRig t;
        t.toPhotoStep();
        t.pick(photo(w, h, QColor(214, 40, 40), QColor(14, 77, 122), "JPEG"));
        t.sendFromPhotoStep();
        t.rig.device->advance(500);
        ports::QtImageCodec codec;
        const auto small = codec.decode(t.sent("saveImage.php?r=57k").at(0).body);
        const auto large = codec.decode(t.sent("saveImage.php?r=57g").at(0).body);
        ASSERT_TRUE(small && large) << w << "x" << h;
        EXPECT_EQ(small->width, 100);
        EXPECT_EQ(small->height, 100);
        EXPECT_EQ(large->width, 480);
        EXPECT_EQ(large->height, 270);
    }
}

struct PickerCase {
    const char* name;
    bool available;
    std::optional<std::string> bytes;
    const char* message;
    bool boxStaysUsable;
};
class TipPicker : public ::testing::TestWithParam<PickerCase> {};
// Without a photo the tip goes on: the box is unticked, the navigation works, the tip has no photo.
TEST_P(TipPicker, WithoutAPhotoTheWizardStaysUsable) {
    const auto c = GetParam();
    TipRig t;
    t.rig.device->photos().setAvailable(c.available);
    t.toPhotoStep();
    t.pick(c.bytes);
    EXPECT_EQ(t.text("illu.tekst"), c.message);
    EXPECT_FALSE(t.shown("illu.foto_cb.vinkje"));
    EXPECT_FALSE(t.shown("illu.grootpic"));
    EXPECT_FALSE(t.wizard().illuB());
    const int picks = t.rig.device->photos().picks();
    t.rig.device->photos().queue(photo(60, 40));
    t.tap("illu.foto_cb");
    t.rig.device->advance(100);
    EXPECT_EQ(t.rig.device->photos().picks() > picks, c.boxStaysUsable);
    if (t.shown("illu.foto_cb.vinkje")) t.tap("illu.foto_cb");  // leave the photo out again
    t.sendFromPhotoStep();
    t.rig.device->advance(200);
    EXPECT_TRUE(t.sent("content_save.php").empty());
    EXPECT_TRUE(t.sent("saveImage.php").empty());
    ASSERT_EQ(t.sent("content_control_file.php").size(), 1U);
    EXPECT_EQ(formValue(t.sent("content_control_file.php")[0].body, "illu"), "<absent>");
    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TipPicker,
    ::testing::Values(
        PickerCase{"cancel", true, std::nullopt, "", true},
        PickerCase{"unreadable", true, std::string("geen foto"), "De foto kon niet worden geselecteerd.",
                   true},
        PickerCase{"noPicker", false, std::nullopt,
                   "Het bijvoegen van een foto is met dit toestel momenteel helaas niet mogelijk.", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TipPhoto, WhileThePickerIsOpenTheWizardWaits) {
    TipRig t;
    t.toPhotoStep();
    t.rig.device->photos().queue(photo(60, 40));
    // Taps without time passing: the picker answers 50 ms later.
    auto tapNow = [&](const char* path) { tapCentre(*t.rig.device, *t.node(path)); };
    tapNow("illu.foto_cb");
    EXPECT_EQ(t.text("illu.tekst"), "Foto laden...");
    EXPECT_TRUE(t.shown("illu.foto_cb.vinkje"));
    tapNow("volgende_btn");
    tapNow("widgetbalk.terug_btn");
    t.rig.device->key(platform::SystemKey::Back);
    tapNow("illu.foto_cb");
    EXPECT_EQ(t.scherm(), Scherm::tipIllustratie);
    EXPECT_EQ(t.rig.device->photos().picks(), 1);
    t.rig.device->advance(100);
    EXPECT_TRUE(t.wizard().illuB());
    t.next();
    EXPECT_EQ(t.scherm(), Scherm::tipVermelding);
}

// Going back to the photo step and on again keeps the photo; unticking it keeps it out of the tip.
TEST(TipPhoto, APhotoWhoseBoxIsUntickedIsNeitherUploadedNorNamed) {
    TipRig t;
    t.toPhotoStep();
    t.pick(photo(300, 200));
    t.next();
    t.rig.device->key(platform::SystemKey::Back);
    EXPECT_TRUE(t.shown("illu.grootpic"));
    EXPECT_TRUE(t.shown("illu.draai_btn"));
    t.tap("illu.foto_cb");
    EXPECT_TRUE(t.wizard().illuB()) << "still loaded";
    t.sendFromPhotoStep();
    t.rig.device->advance(200);
    EXPECT_TRUE(t.sent("content_save.php").empty());
    EXPECT_EQ(formValue(t.sent("content_control_file.php").at(0).body, "illu"), "<absent>");
}

}  // namespace

namespace {

// A photo whose left half is see-through and right half red.
std::string halfClearPhoto(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(214, 40, 40));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out.toStdString();
}

// Where the photo is see-through, the preview and the upload both show white, not the frame's
// grey or its camera; the upload is a JPEG of quality 80.
TEST(TipPhoto, ASeeThroughPhotoShowsOnWhiteAsItIsUploaded) {
    TipRig t;
    t.toPhotoStep();
    t.pick(halfClearPhoto(480, 270));
    ports::QtImageCodec codec;
    const auto preview = ports::toQImage(codec.draw(*t.wizard().grootpic(), 480, 270));
    EXPECT_EQ(preview.pixelColor(60, 135), QColor(Qt::white));     // clear: white
    EXPECT_EQ(preview.pixelColor(215, 103), QColor(Qt::white));    // where the camera is drawn
    EXPECT_EQ(preview.pixelColor(420, 135), QColor(214, 40, 40));  // the photo itself
    const auto smallPreview = ports::toQImage(codec.draw(*t.wizard().kleinpic(), 100, 100));
    EXPECT_EQ(smallPreview.pixelColor(10, 50), QColor(Qt::white));
    t.sendFromPhotoStep();
    t.rig.device->advance(500);
    const auto large = t.sent("saveImage.php?r=57g").at(0).body;
    const auto uploaded = ports::toQImage(*codec.decode(large));
    const QColor clear = uploaded.pixelColor(60, 135);
    EXPECT_GT(clear.red(), 245);
    EXPECT_GT(clear.green(), 245);
    EXPECT_GT(clear.blue(), 245);
    // The encoder is deterministic: the upload is the frame's picture at 80, not at 79 or 81.
    const auto framing = modules::frameFor(480, 270, 0, 480, 270);
    const auto source = codec.decode(halfClearPhoto(480, 270));
    ASSERT_TRUE(source);
    EXPECT_EQ(large, modules::frameJpeg(codec, *source, framing, 480, 270, 80));
    EXPECT_NE(large, modules::frameJpeg(codec, *source, framing, 480, 270, 79));
    EXPECT_NE(large, modules::frameJpeg(codec, *source, framing, 480, 270, 81));
}

}  // namespace

namespace {

// A photo cut off on its way to the camera roll is not taken as grey: the reader is told.
TEST(TipPhoto, ACutOffPhotoCannotBeSelected) {
    TipRig t;
    t.toPhotoStep();
    const std::string whole = tip_testing::photo(600, 800, QColor(214, 40, 40), QColor(14, 77, 122), "JPEG");
    t.pick(whole.substr(0, whole.size() * 2 / 3));
    EXPECT_EQ(t.text("illu.tekst"), "De foto kon niet worden geselecteerd.");
    EXPECT_FALSE(t.wizard().illuB());
    EXPECT_FALSE(t.shown("illu.grootpic"));
}

}  // namespace
