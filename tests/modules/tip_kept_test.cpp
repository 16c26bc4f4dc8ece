// A tip with a photo that got no reply: kept on the device with its photo, offered at the next
// start with it, and sent from where it stopped, once, with the same pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "tests/modules/tip_rig.h"

namespace {

using namespace tip_testing;

const std::string kPhoto = photo(600, 800);

// A tip with the photo, sent from step 2 with the boxes as they are.
void sendWithPhoto(TipRig& t, const std::string& picked = kPhoto, double waitMs = 500) {
    t.toPhotoStep("Boom op de Zeeweg", "Ligt over het fietspad.");
    t.pick(picked);
    t.sendFromPhotoStep();
    t.rig.device->advance(waitMs);
}

// A later start on the same phone, its clock `laterMs` on from where the last one stopped, and
// the wizard opened from the menu with the server answering again.
void startLater(TipRig& t, double laterMs = 60'000) {
    const double was = t.rig.device->epochMs();
    t.rig.restartProcess();
    t.rig.device->moveClock(was - t.rig.device->epochMs() + laterMs);
    routeEdition(t.rig, EditionFixture{});
    routeServer(t.rig.device->net());
    t.rig.startOnFrontPage();
    t.rig.openFromMenu("wlijst1.tip", 600);
}

std::vector<std::string> keptOfTheTip(TipRig& t) {
    return t.rig.device->kept().keys("tip/");
}

std::vector<std::string> registrationCodes(TipRig& t) {
    std::vector<std::string> codes;
    for (const auto& r : t.sent("content_save.php")) {
        if (formValue(r.body, "sendRequest") == "illu_basis") codes.push_back(formValue(r.body, "tcode"));
    }
    return codes;
}

// The large picture as the server got it: the photo's centre, red above and blue below.
void expectTheLargePicture(const std::string& bytes) {
    const QImage large = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                          static_cast<int>(bytes.size()), "JPEG");
    ASSERT_EQ(large.size(), QSize(480, 270));
    EXPECT_GT(large.pixelColor(240, 40).red(), 180);
    EXPECT_LT(large.pixelColor(240, 40).blue(), 80);
    EXPECT_GT(large.pixelColor(240, 230).blue(), 90);
    EXPECT_LT(large.pixelColor(240, 230).red(), 60);
}

class KeptTipWithPhoto : public ::testing::TestWithParam<StepCase> {};

// Wherever the connection went, the next start has the tip back with its photo; sending it goes
// on with the same registration (a resent one gets the same key and number), the same picture
// bytes, and the tip reaches the server once with the photo's number. Then nothing is left.
TEST_P(KeptTipWithPhoto, ComesBackWithItsPhotoAndGoesOnWhereItStoppedOnce) {
    const auto& c = GetParam();
    TipRig t;
    t.rig.device->net().routeSequence(url(c.path), c.replies);
    sendWithPhoto(t, kPhoto, c.waitMs);
    ASSERT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
    const auto firstCodes = registrationCodes(t);
    ASSERT_EQ(firstCodes.size(), 1U);
    const auto firstLarge = t.sent("saveImage.php?r=57g");
    EXPECT_EQ(keptOfTheTip(t),
              (std::vector<std::string>{tipwidget::kBewaardeTip, tipwidget::kBewaardeFoto,
                                        tipwidget::kBewaardGroot, tipwidget::kBewaardKlein}));

    startLater(t);
    t.rig.device->net().routeSequence(url("content_save.php"), c.secondTry);
    EXPECT_EQ(t.field(tipwidget::titelTXT).text(), "Boom op de Zeeweg");
    EXPECT_NE(t.text("uitleg").find("is nog niet verstuurd"), std::string::npos) << t.text("uitleg");
    t.next();
    ASSERT_EQ(t.scherm(), Scherm::tipIllustratie);
    EXPECT_TRUE(t.shown("illu.foto_cb.vinkje")) << "the photo is ticked";
    EXPECT_TRUE(t.shown("illu.grootpic"));
    EXPECT_GT(t.node("illu.grootpic.mcImg")->children().size(), 0U) << "and shown in its frame";
    EXPECT_TRUE(t.shown("illu.draai_btn"));
    const std::string tip = t.sentOnce();
    EXPECT_EQ(formValue(tip, "illu"), "57") << tip;
    EXPECT_EQ(formValue(tip, "titel"), "Boom op de Zeeweg");
    const auto codes = registrationCodes(t);
    if (std::string(c.name) == "registration") {
        EXPECT_EQ(codes, firstCodes) << "the registration sent again is known by its code";
    } else {
        EXPECT_TRUE(codes.empty()) << "a registration the server took is not sent again";
    }
    const auto large = t.sent("saveImage.php?r=57g");
    if (std::string(c.path) != "content_control_file.php") {
        ASSERT_EQ(large.size(), 1U);
        EXPECT_EQ(large[0].url, url("saveImage.php?r=57g&upload_key=") + kUploadKey);
        expectTheLargePicture(large[0].body);
        if (!firstLarge.empty()) {
            EXPECT_EQ(large[0].body, firstLarge[0].body) << "byte for byte as before";
        }
        EXPECT_EQ(t.sent("saveImage.php?r=57k").size(), 1U);
    } else {
        EXPECT_TRUE(large.empty()) << "the server had the pictures";
        EXPECT_TRUE(t.sent("saveImage.php?r=57k").empty());
    }
    EXPECT_TRUE(keptOfTheTip(t).empty()) << "nothing of the tip is left on the device";

    startLater(t);
    EXPECT_EQ(t.field(tipwidget::titelTXT).text(), "") << "not offered again";
    EXPECT_FALSE(t.shown("illu.foto_cb.vinkje"));
}
INSTANTIATE_TEST_SUITE_P(
    Lost, KeptTipWithPhoto,
    ::testing::Values(StepCase{"registration", "content_save.php", {sim::Reply::ioError()}, kAllSteps},
                      StepCase{"number",
                               "content_save.php",
                               {sim::Reply::ok(kRegistered), sim::Reply::ioError()},
                               {sim::Reply::ok("illu_id=57&status=ok"), sim::Reply::ok("status=ok")}},
                      StepCase{"largePicture", "saveImage.php?r=57g*", {sim::Reply::ioError()}, kNoStep},
                      StepCase{"largePictureHangs",
                               "saveImage.php?r=57g*",
                               {sim::Reply::never()},
                               kNoStep,
                               tipwidget::kRequestLimitMs + 100},
                      StepCase{"tip", "content_control_file.php", {sim::Reply::ioError()}, kNoStep}),
    [](const auto& info) { return std::string(info.param.name); });

// The server takes a registration's pictures for 30 minutes: a kept tip whose pictures are still to
// go is registered anew from 25 minutes on, with a new code, and goes with the new number.
TEST(KeptTip, ARegistrationTooOldForItsPicturesIsMadeAnew) {
    for (const double past : {tipwidget::kAanmeldingGeldigMs - 1, tipwidget::kAanmeldingGeldigMs}) {
        SCOPED_TRACE(past);
        TipRig t;
        t.rig.device->net().routeSequence(
            url("content_save.php"),
            {sim::Reply::ok(kRegistered), sim::Reply::ok("illu_id=57&status=ok"), sim::Reply::ioError()});
        sendWithPhoto(t);
        ASSERT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
        const auto first = t.sent("content_save.php").at(0);
        const double registeredAt = t.rig.device->epochMs() - (t.rig.device->stage().now() - first.atMs);
        const std::string firstCode = formValue(first.body, "tcode");

        startLater(t);
        t.rig.device->net().routeSequence(
            url("content_save.php"), {sim::Reply::ok("status=ok&upload_key=ab12"),
                                      sim::Reply::ok("illu_id=58&status=ok"), sim::Reply::ok("status=ok")});
        t.next();
        t.next();
        t.next();
        t.rig.device->moveClock(registeredAt + past - t.rig.device->epochMs());
        t.rig.device->queueDraws({0.25});
        t.tap("opsturen.opsturen_btn");
        t.rig.device->advance(500);
        EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
        const bool anew = past >= tipwidget::kAanmeldingGeldigMs;
        EXPECT_EQ(registrationCodes(t), anew ? std::vector<std::string>{"0.25"} : std::vector<std::string>{});
        EXPECT_NE(firstCode, "0.25");
        const char* number = anew ? "58" : "57";
        EXPECT_EQ(formValue(t.sent("content_control_file.php").at(0).body, "illu"), number);
        const auto large = t.sent(anew ? "saveImage.php?r=58g" : "saveImage.php?r=57g");
        ASSERT_EQ(large.size(), 1U);
        EXPECT_NE(large[0].url.find(anew ? "upload_key=ab12" : kUploadKey), std::string::npos)
            << large[0].url;
        expectTheLargePicture(large[0].body);
    }
}

// A picked file up to the bound is kept with the tip; one byte more and the tip is kept without
// it, which the reader is told while still in the wizard, where the photo still goes along.
TEST(KeptTip, APhotoUpToTheBoundIsKeptALargerOneIsSaidAtOnce) {
    for (const std::size_t size : {tipwidget::kMaxBewaardeFoto, tipwidget::kMaxBewaardeFoto + 1}) {
        SCOPED_TRACE(size);
        const bool fits = size <= tipwidget::kMaxBewaardeFoto;
        std::string picked = kPhoto;
        picked.resize(size, '\0');  // after the picture's end, as a camera's trailing data
        TipRig t;
        t.rig.device->net().routeSequence(url("content_save.php"), {sim::Reply::ioError()});
        sendWithPhoto(t, picked);
        EXPECT_EQ(t.text("opsturen.tekst"), fits ? tipwidget::kNotSent : tipwidget::kBewaardZonderFoto);
        EXPECT_TRUE(t.rig.device->kept().find(tipwidget::kBewaardeTip));
        const auto keptPhoto = t.rig.device->kept().find(tipwidget::kBewaardeFoto);
        EXPECT_EQ(keptPhoto.has_value(), fits);
        if (keptPhoto) {
            EXPECT_EQ(keptPhoto->bytes, picked);
        }
        if (!fits) {
            // Sent again before leaving, the photo goes along.
            routeServer(t.rig.device->net());
            t.tap("opsturen.opsturen_btn");
            t.rig.device->advance(500);
            EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
            EXPECT_EQ(formValue(t.sent("content_control_file.php").at(0).body, "illu"), "57");
            continue;
        }
        startLater(t);
        t.next();
        EXPECT_TRUE(t.shown("illu.foto_cb.vinkje"));
    }
}

// A store without room for the photo keeps the tip's text and says so; one without room for
// anything says that nothing was kept.
TEST(KeptTip, AFullStoreKeepsWhatFitsAndSaysWhatNot) {
    for (const bool roomForText : {true, false}) {
        SCOPED_TRACE(roomForText);
        TipRig t;
        auto& kept = t.rig.device->kept();
        // Held copies until not a byte more goes in.
        int n = 0;
        for (const std::size_t chunk : {std::size_t{64 * 1024}, std::size_t{1024}, std::size_t{16}}) {
            while (kept.keep({{"vol/" + std::to_string(n++), std::string(chunk, 'v'), "x", 0, true}})) {
            }
        }
        // A megabyte free: room for the text, not for a photo of 4 MiB.
        if (roomForText) {
            for (int i = 0; i < 16; ++i) kept.drop("vol/" + std::to_string(i));
        }
        std::string picked = kPhoto;
        picked.resize(tipwidget::kMaxBewaardeFoto, '\0');
        t.rig.device->net().routeSequence(url("content_save.php"), {sim::Reply::ioError()});
        sendWithPhoto(t, picked);
        EXPECT_EQ(t.text("opsturen.tekst"),
                  roomForText ? tipwidget::kBewaardZonderRuimte : tipwidget::kNietBewaard);
        EXPECT_EQ(kept.find(tipwidget::kBewaardeTip).has_value(), roomForText);
        EXPECT_FALSE(kept.find(tipwidget::kBewaardeFoto));
        EXPECT_TRUE(t.shown("opsturen.opsturen_btn")) << "it can still be sent from here";
    }
}

// A kept tip whose photo is gone or unreadable comes back with its text; step 1 says the photo
// did not, and the tip goes without a picture unless one is added.
TEST(KeptTip, APhotoThatDoesNotComeBackIsSaidAndNothingHalfIsSent) {
    const struct {
        const char* name;
        std::vector<platform::KeptCopy> photo;
    } cases[] = {
        {"missing", {}},
        {"unreadable",
         {{tipwidget::kBewaardeFoto, "geen foto", "application/octet-stream", 0, true},
          {tipwidget::kBewaardKlein, "x", "image/jpeg", 0, true},
          {tipwidget::kBewaardGroot, "x", "image/jpeg", 0, true}}},
        {"pictures missing", {{tipwidget::kBewaardeFoto, kPhoto, "application/octet-stream", 0, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipRig t;
        auto copies = c.photo;
        copies.push_back(
            {tipwidget::kBewaardeTip,
             "titel=Boom&artikel=Op+de+weg+bij+de+rotonde&foto=1&graden=90&tcode=0.5&aangemeld=0",
             "application/x-www-form-urlencoded", t.rig.device->epochMs(), true});
        t.rig.device->kept().keep(copies);
        startLater(t);
        EXPECT_EQ(t.field(tipwidget::titelTXT).text(), "Boom");
        EXPECT_NE(t.text("uitleg").find(tipwidget::kFotoNietTerug), std::string::npos) << t.text("uitleg");
        EXPECT_FALSE(t.rig.device->kept().find(tipwidget::kBewaardeFoto));
        t.next();
        EXPECT_FALSE(t.shown("illu.foto_cb.vinkje"));
        const std::string tip = t.sentOnce();
        EXPECT_EQ(formValue(tip, "titel"), "Boom") << tip;
        EXPECT_EQ(formValue(tip, "illu"), "<absent>");
        EXPECT_TRUE(t.sent("content_save.php").empty());
    }
}

}  // namespace
