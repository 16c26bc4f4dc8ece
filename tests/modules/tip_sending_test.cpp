// Sending a tip: the photo's upload chain in order, the tip itself, and every failing step.
#include <gtest/gtest.h>

#include <set>

#include "tests/modules/tip_rig.h"

namespace {

using namespace tip_testing;

using Fields = std::vector<std::pair<std::string, std::string>>;

// A tip with a photo, a name and an address, up to the send step.
void fillTip(TipRig& t, bool withPhoto) {
    // The photo step is reached by filling and passing step 1, so the title and text given here
    // are the ones the tests later look for in the saved tip.
    t.toPhotoStep("Boom op de Zeeweg", "Ligt over het fietspad.");
    if (withPhoto) t.pick(photo(600, 800));
    t.next();
    // mention() presses the next button itself, so no separate next() follows. It ticks both
    // boxes, which is why tips made here carry tipnaam and tipemail.
    t.mention("Marieke de Wit", "marieke@vevuzu.nl");
    // A failing ASSERT returns from this helper but not from the test that called it, so the test
    // still runs on after the failure is recorded.
    ASSERT_EQ(t.scherm(), Scherm::tipVersturen);
}

// Walks a complete send against the simulated server twice over: first the state while busy, then
// the recorded requests compared one by one with the expected list, and last the thanks and the
// way out.
TEST(TipSending, WithAPhotoTheChainRunsInOrderThenTheTipIsSavedWithItsNumber) {
    TipRig t;
    fillTip(t, true);
    // The request log runs from the start of the rig, so its length is noted here to cut off
    // whatever was asked before the send.
    const auto before = t.rig.device->net().requests().size();
    // tap() moves the clock on by 20 ms, too little for the chain to finish, so the checks below
    // see the wizard in the middle of sending.
    t.tap("opsturen.opsturen_btn");
    EXPECT_EQ(t.scherm(), Scherm::tipBezig);
    EXPECT_EQ(t.text("opsturen.tekst"), "Bezig met verwerken...");
    EXPECT_TRUE(t.rig.app->lader().ladernu);
    EXPECT_FALSE(t.shown("widgetbalk.terug_btn"));
    EXPECT_FALSE(t.shown("opsturen.opsturen_btn"));
    t.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(t.scherm(), Scherm::tipBezig) << "a tip being sent cannot be interrupted";
    // Lets the replies come in; from here the log holds the whole chain.
    t.rig.device->advance(500);

    const auto& all = t.rig.device->net().requests();
    std::vector<sim::RecordedRequest> chain(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The loop below indexes expected[] by the chain's length. Stopping here on another count
    // keeps it from reading past the seven entries.
    ASSERT_EQ(chain.size(), 7U);
    // The code is drawn at random, so it can't be written into the expected list. It is read from
    // the first request and then required again in the second, which ties the two steps together.
    const std::string tcode = formValue(chain[0].body, "tcode");
    // std::stod throws when there is no number to read, so an absent tcode ends the test here as a
    // failure.
    const double drawn = std::stod(tcode);
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, 1);
    const struct {
        std::string url;
        Fields fields;  // empty for the pictures
    } expected[] = {
        {url("content_save.php"),
         {{"sendRequest", "illu_basis"},
          {"tcode", tcode},
          {"beschrijving", "Tip de redactie"},
          {"b_url", ""},
          {"gebruiker", "0"},
          {"partner", "6"},
          {"uitgave", "13"}}},
        {url("content_save.php"), {{"sendRequest", "illu_id"}, {"tcode", tcode}, {"gebruiker", "0"}}},
        {url("content_save.php"),
         {{"sendRequest", "illu_url"},
          {"illu_id", "57"},
          {"smallpic", url("cnt/ill/img_57k_.jpg")},
          {"largepic", url("cnt/ill/img_57g_.jpg")},
          {"upload_key", kUploadKey}}},
        {url("saveImage.php?r=57k&upload_key=") + kUploadKey, {}},
        {url("saveImage.php?r=57g&upload_key=") + kUploadKey, {}},
        {url("content_control_file.php"),
         {{"sendRequest", "tip_artikel"},
          {"titel", "Boom op de Zeeweg"},
          {"artikel", "Ligt over het fietspad."},
          {"AppGUID", *t.rig.app->opgeslagen().AppGUID},
          {"uitgave", "13"},
          {"illu", "57"},
          {"tipnaam", "Marieke de Wit"},
          {"tipemail", "marieke@vevuzu.nl"}}},
        {url("tipderedactie.php"), {{"titel", "Boom op de Zeeweg"}, {"uitgave", "13"}}},
    };
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chain[i].method, "POST");
        EXPECT_EQ(chain[i].url, expected[i].url);
        // Entries without fields are the two pictures. Their bodies are raw image bytes, so just
        // the method, address and content type are compared here.
        if (expected[i].fields.empty()) {
            EXPECT_EQ(chain[i].contentType, "application/octet-stream");
        } else {
            EXPECT_EQ(chain[i].contentType, "application/x-www-form-urlencoded");
            // Both sides are lists of pairs, so the order of the fields counts as well as their
            // names and values. Reordering them in the wizard breaks this check.
            EXPECT_EQ(platform::decodeForm(chain[i].body), expected[i].fields);
        }
    }
    // Each step waits for the reply before it; the two pictures go up together.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GT(chain[i].atMs, chain[i - 1].atMs) << i;
    // Equal times show that the large picture does not wait for the small one's reply, while the
    // tip in entry 5 must come later than both were sent.
    EXPECT_EQ(chain[4].atMs, chain[3].atMs);
    EXPECT_GT(chain[5].atMs, chain[4].atMs);

    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
    EXPECT_TRUE(t.shown("opsturen.ok_btn"));
    EXPECT_FALSE(t.rig.app->lader().ladernu);
    // The wizard has already returned to its first step behind the thanks, so Back leaves for the
    // front page instead of walking back through the steps.
    EXPECT_EQ(t.scherm(), Scherm::tipArtikel);
    t.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(t.scherm(), Scherm::voorpagina) << "after the thanks the back key closes it";
}

// Leaves the photo and both mention boxes unticked, then checks that what was left out is absent
// from the tip, not sent as an empty field.
TEST(TipSending, WithoutAPhotoOnlyTheTipIsSentWithoutIllustrationOrUntickedDetails) {
    TipRig t;
    t.toPhotoStep();
    t.next();
    t.next();
    // Taken after the two next() calls, so the difference further down counts the requests of the
    // send alone.
    const auto before = t.rig.device->net().requests().size();
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(200);
    const auto& all = t.rig.device->net().requests();
    // Two requests: the tip and the editors' alert. The assertion also guards the reads at before
    // and before + 1.
    ASSERT_EQ(all.size() - before, 2U);
    EXPECT_EQ(all[before].url, url("content_control_file.php"));
    const Fields fields = platform::decodeForm(all[before].body);
    for (const auto& [name, value] : fields) {
        EXPECT_NE(name, "illu");
        EXPECT_NE(name, "tipnaam");
        EXPECT_NE(name, "tipemail");
    }
    // The full tip has eight fields. Without illu, tipnaam and tipemail five remain: sendRequest,
    // titel, artikel, AppGUID and uitgave.
    EXPECT_EQ(fields.size(), 5U);
    EXPECT_EQ(all[before + 1].url, url("tipderedactie.php"));
    // tapCentre is used directly, without the 20 ms that tap() adds, so the front page must be
    // back as soon as the button is pressed.
    tapCentre(*t.rig.device, *t.node("opsturen.ok_btn"));
    EXPECT_EQ(t.scherm(), Scherm::voorpagina);
}

using FailCase = StepCase;

// One run per step that can go wrong. Each case names the route to break, its replies, how long to
// wait, and what content_save.php may be asked on the second try.
class TipSendingFails : public ::testing::TestWithParam<FailCase> {};
// Whatever step fails, the reader sees why, no tip is reported as sent, and the tip is kept so
// that sending it again works.
TEST_P(TipSendingFails, EndsInTheMessageKeepsTheTipAndCanBeSentAgain) {
    const auto& c = GetParam();
    TipRig t;
    fillTip(t, true);
    // Set after fillTip, on top of the working routes the rig installed in its constructor, so
    // that just the step under test goes wrong.
    t.rig.device->net().routeSequence(url(c.path), c.replies);
    t.tap("opsturen.opsturen_btn");
    // 500 ms is enough where a reply comes. The hanging case waits 100 ms longer than the wizard's
    // own limit, because it fails by running out of time.
    t.rig.device->advance(c.waitMs);
    EXPECT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
    EXPECT_EQ(t.scherm(), Scherm::tipVersturen);
    EXPECT_TRUE(t.shown("opsturen.opsturen_btn"));
    EXPECT_TRUE(t.shown("widgetbalk.terug_btn"));
    EXPECT_FALSE(t.shown("opsturen.ok_btn"));
    EXPECT_FALSE(t.rig.app->lader().ladernu);
    EXPECT_TRUE(t.sent("tipderedactie.php").empty());
    // When a step before the tip fails, the tip must not have been sent at all. In the two cases
    // that fail on the tip itself the request is in the log, so they are left out of this check.
    if (std::string(c.path) != "content_control_file.php") {
        EXPECT_TRUE(t.sent("content_control_file.php").empty());
    }
    EXPECT_EQ(t.rig.device->net().pendingCount(), 0U) << "nothing left waiting";

    // The order matters: routeServer gives content_save.php the full three-step sequence, and the
    // next line must then replace it with the shorter one for this case.
    routeServer(t.rig.device->net());
    t.rig.device->net().routeSequence(url("content_save.php"), c.secondTry);
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
    const auto saved = t.sent("content_control_file.php");
    // The log still holds the first try. Where the tip itself failed there are two requests by
    // now, so the checks below read the last one.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(formValue(saved.back().body, "titel"), "Boom op de Zeeweg");
    EXPECT_EQ(formValue(saved.back().body, "illu"), "57");
    // One illustration: every ask carries the same tcode, and a registration the server took is
    // not sent again.
    std::set<std::string> tcodes, steps;
    std::size_t registrations = 0;
    for (const auto& r : t.sent("content_save.php")) {
        const std::string step = formValue(r.body, "sendRequest");
        // The illu_url request has no tcode. Counting it would add "<absent>" to the set and make
        // it look like a second code.
        if (step != "illu_url") tcodes.insert(formValue(r.body, "tcode"));
        // The comparison adds 1 for a match and 0 otherwise.
        registrations += step == "illu_basis";
    }
    EXPECT_EQ(tcodes.size(), 1U);
    // Matches "register" and "registerRefused", the two cases where the server did not take the
    // registration, so it has to be sent a second time: two in total. For "number", the first try
    // registers and the second begins at illu_id, which leaves one.
    const bool registrationFailed = std::string(c.name).starts_with("register");
    EXPECT_EQ(registrations, registrationFailed ? 2U : 1U);
}
// secondTry begins at the step that failed. "names" has its number already, so it gets one reply,
// for illu_url. Cases that fail after that use kNoStep, where a repeated ask gets a 500 and spoils
// the second try. The names become part of the test names, so keep them to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Steps, TipSendingFails,
    ::testing::Values(
        FailCase{"register", "content_save.php", {sim::Reply::status(500)}, kAllSteps},
        FailCase{
            "registerRefused", "content_save.php", {sim::Reply::ok("status=error&message=nee")}, kAllSteps},
        FailCase{"number",
                 "content_save.php",
                 {sim::Reply::ok(kRegistered), sim::Reply::ioError()},
                 {sim::Reply::ok("illu_id=57&status=ok"), sim::Reply::ok("status=ok")}},
        FailCase{"names",
                 "content_save.php",
                 {sim::Reply::ok(kRegistered), sim::Reply::ok("illu_id=57"), sim::Reply::status(404)},
                 {sim::Reply::ok("status=ok")}},
        FailCase{"largePicture", "saveImage.php?r=57g*", {sim::Reply::ioError()}, kNoStep},
        FailCase{"tip", "content_control_file.php", {sim::Reply::status(500)}, kNoStep},
        FailCase{"tipRefused", "content_control_file.php", {sim::Reply::ok("status=error")}, kNoStep},
        FailCase{"hangs",
                 "saveImage.php?r=57g*",
                 {sim::Reply::never()},
                 kNoStep,
                 tipwidget::kRequestLimitMs + 100}),
    [](const auto& info) { return std::string(info.param.name); });

// The small picture's reply is not waited for: failing or hanging, the tip is saved with its number
// once the large one's reply is in.
TEST(TipSending, TheSmallPicturesFailureOrSilenceDoesNotHoldTheTip) {
    // One reply that refuses the picture and one that leaves the request open, each in a fresh
    // rig.
    for (const auto& reply : {sim::Reply::status(415), sim::Reply::never()}) {
        TipRig t;
        fillTip(t, true);
        t.rig.device->net().route(url("saveImage.php?r=57k*"), reply);
        t.tap("opsturen.opsturen_btn");
        t.rig.device->advance(500);
        EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
        const auto saved = t.sent("content_control_file.php");
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(formValue(saved[0].body, "illu"), "57");
        // One request: a small picture that failed is not tried again.
        EXPECT_EQ(t.sent("saveImage.php?r=57k").size(), 1U);
        // Runs past the time limit of the small picture's open request. Its expiry must not
        // replace the thanks with a failure message.
        t.rig.device->advance(tipwidget::kRequestLimitMs + 100);
        EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
    }
}

// The large picture's reply is lost after the server kept it: the second try sends both pictures
// byte for byte as before, under the same registration, and the server's "stored" lets the tip go.
TEST(TipSending, AfterALostReplyThePicturesGoAgainAsTheyWereAndTheTipIsSaved) {
    TipRig t;
    fillTip(t, true);
    // The first large picture gets a connection error, the second is accepted. The small one
    // succeeds both times, yet is expected to be sent again along with it.
    t.rig.device->net().routeSequence(url("saveImage.php?r=57g*"),
                                      {sim::Reply::ioError(), sim::Reply::ok("status=ok")});
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    ASSERT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
    for (const char* size : {"saveImage.php?r=57k", "saveImage.php?r=57g"}) {
        const auto sent = t.sent(size);
        ASSERT_EQ(sent.size(), 2U) << size;
        EXPECT_FALSE(sent[0].body.empty());
        EXPECT_EQ(sent[1].body, sent[0].body) << size;
        // The address holds both the illustration number and the upload key, so an equal address
        // means the second try used the same registration.
        EXPECT_EQ(sent[1].url, sent[0].url);
    }
    // Counted over both tries: three steps the first time, none the second.
    EXPECT_EQ(t.sent("content_save.php").size(), 3U) << "registered, numbered and named once";
    EXPECT_EQ(formValue(t.sent("content_control_file.php").at(0).body, "illu"), "57");
}

// A photo turned after a failed try is another picture: it goes under a registration of its own,
// where the server takes it, instead of being refused against the first one's pictures.
TEST(TipSending, APhotoTurnedAfterAFailedTryIsRegisteredAnew) {
    TipRig t;
    fillTip(t, true);
    // The registration and its names have gone through by the time this fails, so the first
    // registration is complete when the photo is turned.
    t.rig.device->net().routeSequence(url("saveImage.php?r=57g*"), {sim::Reply::ioError()});
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    ASSERT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
    // The first Back goes from the send step to the mention step, the second to the photo step,
    // where the rotate button is.
    t.rig.device->key(platform::SystemKey::Back);
    t.rig.device->key(platform::SystemKey::Back);
    t.rig.device->advance(100);
    t.tap("illu.draai_btn");
    // Restores the large picture's reply and starts the three registration replies from the
    // beginning, since the turned photo has to go through all of them again.
    routeServer(t.rig.device->net());
    t.next();
    t.next();
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
    std::set<std::string> tcodes;
    std::size_t registrations = 0;
    for (const auto& r : t.sent("content_save.php")) {
        // The number request repeats its registration's tcode, so only the registrations are
        // looked at.
        if (formValue(r.body, "sendRequest") != "illu_basis") continue;
        ++registrations;
        tcodes.insert(formValue(r.body, "tcode"));
    }
    EXPECT_EQ(registrations, 2U);
    // This server hands out number 57 and the same key both times, so the tcode is what tells the
    // two registrations apart.
    EXPECT_EQ(tcodes.size(), 2U);
    const auto large = t.sent("saveImage.php?r=57g");
    ASSERT_EQ(large.size(), 2U);
    // The photo's top and bottom differ in colour. A quarter turn puts them side by side, so the
    // encoded bytes can't be equal if the turn was applied.
    EXPECT_NE(large[0].body, large[1].body);
}

// A missing or unreadable number does not send the pictures to illustration 0, nor are they sent
// without the registration's key: the sending stops and offers the tip without its photo.
TEST(TipSending, WithoutANumberOrKeyTheTipCanGoWithoutItsPhoto) {
    // Each pair holds the reply to the registration and the reply to the number request. The first
    // five give a key but no usable number; "5x" must be refused whole, not read as 5. The last
    // two give a good number but no usable key.
    const std::pair<std::string, std::string> replies[] = {
        {kRegistered, "status=ok"},
        {kRegistered, "illu_id=abc"},
        {kRegistered, "illu_id=0"},
        {kRegistered, "illu_id=-3"},
        {kRegistered, "illu_id=5x"},
        {"status=ok", "illu_id=57&status=ok"},
        {"status=ok&upload_key=", "illu_id=57&status=ok"},
    };
    for (const auto& [registered, reply] : replies) {
        SCOPED_TRACE(registered + " " + reply);
        TipRig t;
        fillTip(t, true);
        t.rig.device->net().routeSequence(url("content_save.php"),
                                          {sim::Reply::ok(registered), sim::Reply::ok(reply)});
        t.tap("opsturen.opsturen_btn");
        t.rig.device->advance(500);
        // A different message from the one for a failed step, and a button with a new label:
        // pressing it now sends the tip without the photo instead of trying the same thing again.
        EXPECT_EQ(t.text("opsturen.tekst"), tipwidget::kZonderFoto);
        EXPECT_EQ(t.text("opsturen.opsturen_btn.label"), "Zonder foto");
        EXPECT_EQ(t.scherm(), Scherm::tipVersturen);
        EXPECT_TRUE(t.sent("saveImage.php").empty());
        EXPECT_TRUE(t.sent("content_control_file.php").empty());
        EXPECT_FALSE(t.rig.app->lader().ladernu);
        t.tap("opsturen.opsturen_btn");
        t.rig.device->advance(500);
        EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
        const auto saved = t.sent("content_control_file.php");
        ASSERT_EQ(saved.size(), 1U);
        EXPECT_EQ(formValue(saved[0].body, "illu"), "<absent>");
        // Checked again after the second send, because leaving out illu would not by itself prove
        // that the pictures stayed behind.
        EXPECT_TRUE(t.sent("saveImage.php").empty());
    }
}

// Stepping back withdraws the offer to send without a photo. The next send includes the photo
// again and picks up the registration where it stopped, at the number.
TEST(TipSending, BackFromTheOfferSendsThePhotoAgainUnderTheSameRegistration) {
    TipRig t;
    fillTip(t, true);
    // The registration is taken, but the second reply carries no number, which brings up the
    // offer.
    t.rig.device->net().routeSequence(url("content_save.php"),
                                      {sim::Reply::ok(kRegistered), sim::Reply::ok("status=ok")});
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    t.rig.device->key(platform::SystemKey::Back);  // 203 -> 202
    t.next();
    EXPECT_EQ(t.text("opsturen.opsturen_btn.label"), "Versturen");
    // Two replies, for the number and the names. A repeated registration would take the first one
    // and shift the rest.
    t.rig.device->net().routeSequence(url("content_save.php"),
                                      {sim::Reply::ok("illu_id=57&status=ok"), sim::Reply::ok("status=ok")});
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(500);
    const auto saved = t.sent("content_control_file.php");
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(formValue(saved[0].body, "illu"), "57");
    std::size_t registrations = 0;
    for (const auto& r : t.sent("content_save.php"))
        registrations += formValue(r.body, "sendRequest") == "illu_basis";
    // The log covers both tries, so one means that the second did not register again.
    EXPECT_EQ(registrations, 1U);
}

// A draw of the random number below 0.0001 is still written with plain decimals.
TEST(TipSending, TcodeIsAlwaysPlainDecimals) {
    // Default stream formatting switches to an exponent below 0.0001 and would write the first
    // value as 1.234e-05, while std::to_string stops at six decimals and would give 0.000012.
    // 0.0001 is the smallest power of ten that stays plain by default, and 0 must not gain
    // decimals.
    for (const auto& [draw, text] : std::vector<std::pair<double, std::string>>{{0.00001234, "0.00001234"},
                                                                                {0.0001, "0.0001"},
                                                                                {0.5, "0.5"},
                                                                                {0, "0"},
                                                                                {0.999999, "0.999999"}}) {
        TipRig t;
        fillTip(t, true);
        // Queued after fillTip and right before the send, so that the draw goes to the tcode and
        // not to something earlier.
        t.rig.device->queueDraws({draw});
        t.tap("opsturen.opsturen_btn");
        t.rig.device->advance(500);
        const auto asks = t.sent("content_save.php");
        // Guards the two reads below: the registration and the number request, which must carry
        // the same text.
        ASSERT_GE(asks.size(), 2U);
        EXPECT_EQ(formValue(asks[0].body, "tcode"), text);
        EXPECT_EQ(formValue(asks[1].body, "tcode"), text);
    }
}

// The alert goes out after the tip has been saved, so its failure changes nothing for the reader,
// who still gets the thanks.
TEST(TipSending, TheEditorsAlertMayFailUnnoticed) {
    TipRig t;
    fillTip(t, false);
    t.rig.device->net().route(url("tipderedactie.php"), sim::Reply::status(500));
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(200);
    EXPECT_EQ(t.text("opsturen.tekst"), "Bedankt! We hebben je tip ontvangen.");
}

TEST(TipSending, ClosingTheAppWhileSendingLeavesNoRequestBehind) {
    TipRig t;
    fillTip(t, true);
    // Keeps one request open for as long as the test runs, so that there is something to cancel
    // when the app goes.
    t.rig.device->net().route(url("saveImage.php?r=57g*"), sim::Reply::never());
    t.tap("opsturen.opsturen_btn");
    t.rig.device->advance(200);
    // Without an open request at this point the check after the reset would prove nothing.
    ASSERT_GT(t.rig.device->net().pendingCount(), 0U);
    // From here on only the device may be used: the rig's helpers for nodes, texts and steps go
    // through the app that has just been destroyed.
    t.rig.app.reset();
    EXPECT_EQ(t.rig.device->net().pendingCount(), 0U);
    t.rig.device->advance(tipwidget::kRequestLimitMs + 100);  // no time limit of a gone wizard fires
}

// A tip that got no reply stays on the device: the next start's wizard has it back, says so, and
// once it went it is gone. A refusal from the server is no reason to keep it.
TEST(TipSending, ATipWithoutAReplyIsKeptOfferedAtTheNextStartAndGoneOnceSent) {
    struct Case {
        const char* name;
        sim::Reply reply;
        // Whether the tip should be back in the wizard after a restart.
        bool kept;
    };
    const Case cases[] = {{"no connection", sim::Reply::ioError(), true},
                          {"no reply in time", sim::Reply::never(), true},
                          {"refused", sim::Reply::status(500), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipRig t;
        t.rig.device->net().route(url("content_control_file.php"), c.reply);
        t.toPhotoStep();
        t.sendFromPhotoStep();
        // Long enough for the open request to reach its limit. The other two cases have failed
        // well before that, and waiting longer does them no harm.
        t.rig.device->advance(tipwidget::kRequestLimitMs + 500);
        ASSERT_EQ(t.text("opsturen.tekst"), tipwidget::kNotSent);
        // Stands for the reader closing and reopening the app. The steps after it repeat those of
        // TipRig's constructor, with the routes set before the start because the front page needs
        // them. routeServer also replaces the failing reply for the tip.
        t.rig.restartProcess();
        routeEdition(t.rig, EditionFixture{});
        routeServer(t.rig.device->net());
        t.rig.startOnFrontPage();
        t.rig.openFromMenu("wlijst1.tip", 600);
        EXPECT_EQ(t.field(tipwidget::titelTXT).text(), c.kept ? "Boom op de Zeeweg" : "");
        EXPECT_EQ(t.field(tipwidget::berichtTXT).text(), c.kept ? "Ligt over het fietspad." : "");
        // The notice must appear exactly when a tip was kept, so the search result is compared
        // with the flag in both directions.
        EXPECT_EQ(t.text("uitleg").find("is nog niet verstuurd") != std::string::npos, c.kept)
            << t.text("uitleg");
        // After a refusal there is nothing left to send, so the rest applies to the two kept
        // cases.
        if (!c.kept) continue;
        // The restored title and text are passed on as they are, without typing. sentOnce expects
        // to start from step 2.
        t.next();
        // When no thanks appears, or the number of tips is not one, this holds a description in
        // angle brackets. Printing it with the check below then shows what went wrong.
        const std::string tip = t.sentOnce();
        EXPECT_EQ(formValue(tip, "titel"), "Boom op de Zeeweg") << tip;
        EXPECT_FALSE(t.rig.device->kept().find(tipwidget::kBewaardeTip)) << "not offered again";
    }
}

}  // namespace
