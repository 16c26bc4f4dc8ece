/*
 * Drives the app with keys and touches on a simulated device and checks what lies over the front
 * page: the exit dialog, modules sliding into a slot, and messages such as the update notice. The
 * tests act through the device or the app's host interfaces and then read the navigation state and
 * the nodes held in run(), where a null pointer means that the dialog or message is gone. The
 * clock moves only when a test advances it, so time limits can be checked to the last unit. What
 * the network should answer has to be routed before the step that sends the request.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/form_codec.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The app on its front page, the network as the test routes it.
struct FrontRig {
    FrontRig() {
        routeEdition(rig, EditionFixture{});
        rig.startOnFrontPage(3000);
    }
    void tapUnits(double x, double y) {
        const double v = rig.app->canvas().verhouding;
        rig.device->press(x * v, y * v);
        rig.device->release(x * v, y * v);
    }
    // Looks in the exit dialog only, so that has to be open. The centre is converted to global
    // coordinates, which the device takes as they are, without further scaling.
    void tapCentreOf(const char* name) {
        auto n = rig.app->run().sluiten->child(name);
        const auto p = n->localToGlobal({n->localBounds().width / 2, n->localBounds().height / 2});
        rig.device->press(p.x, p.y);
        rig.device->release(p.x, p.y);
    }
    AppRig rig;
};

TEST(ExitDialog, BackOpensItAndBackAgainClosesIt) {
    FrontRig f;
    auto& app = *f.rig.app;
    ASSERT_TRUE(app.lader().gestart);
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Back));
    EXPECT_EQ(app.nav().scherm, state::Scherm::sluiten);
    ASSERT_TRUE(app.run().sluiten);
    EXPECT_EQ(app.run().sluiten->parent(), &app.root());
    const auto b = app.run().sluiten->boundsInParent();
    // The stage is 320 units wide, so its middle is 160. Two extra units on one side move the
    // centre of the bounds by 2 / 2 = 1, which gives 161.
    EXPECT_NEAR(b.x + b.width / 2, 160 + 1, 1.5);  // centred (its shadow reaches 2 units further)
    f.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
    EXPECT_EQ(app.run().sluiten, nullptr);
    // Taking back the question with the key must not count as leaving the app.
    EXPECT_EQ(f.rig.device->exitedAt(), std::nullopt);
}

TEST(ExitDialog, NoClosesItAndKeepsTheScreen) {
    FrontRig f;
    f.rig.device->key(platform::SystemKey::Back);
    f.tapCentreOf("nee_btn");
    EXPECT_EQ(f.rig.app->nav().scherm, state::Scherm::voorpagina);
    EXPECT_EQ(f.rig.app->run().sluiten, nullptr);
}

TEST(ExitDialog, YesEndsTheAppWithinTwoSecondsWithoutANetwork) {
    FrontRig f;
    auto& net = f.rig.device->net();
    // With no answer ever coming, only the time limit can end the app in this test.
    net.route(std::string(kBase) + "app_bi.php", sim::Reply::never());
    // Together with the 3000 that passed at the start this makes 64'000, the 64 seconds expected
    // in the field tijd.
    f.rig.device->advance(61'000);  // a minute in the app
    f.rig.device->key(platform::SystemKey::Back);
    // Read before the tap, which itself takes no simulated time, so the difference further down is
    // the full wait after the answer yes.
    const double at = f.rig.device->stage().now();
    f.tapCentreOf("ja_btn");
    const auto reports = net.requestsTo(std::string(kBase) + "app_bi.php");
    ASSERT_EQ(reports.size(), 1U);
    const auto fields = platform::decodeForm(reports[0].body);
    // Compared as an ordered list, so a field that is added, dropped or moved in the report makes
    // the test fail.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sendRequest", "sluiten2"},
        {"uitgave", "13"},
        {"platform", "and"},
        {"medium", "SP"},
        {"AppGUID", *f.rig.app->opgeslagen().AppGUID},
        {"tijd", "64"}};
    EXPECT_EQ(fields, expected);
    EXPECT_TRUE(f.rig.app->lader().ladernu);
    // One unit short of the limit and then exactly on it, which pins the end to 2000 and not
    // merely to somewhere near it.
    f.rig.device->advance(1999);
    EXPECT_EQ(f.rig.device->exitedAt(), std::nullopt);
    f.rig.device->advance(1);
    ASSERT_TRUE(f.rig.device->exitedAt());
    EXPECT_DOUBLE_EQ(*f.rig.device->exitedAt() - at, 2000);
}

TEST(ExitDialog, YesEndsTheAppOnTheAnswerWhenItComesFirst) {
    FrontRig f;
    // The answer takes 120, well inside the limit of 2000 that applies without one.
    f.rig.device->net().route(std::string(kBase) + "app_bi.php", sim::Reply::ok("ok=1", 120));
    f.rig.device->key(platform::SystemKey::Back);
    const double at = f.rig.device->stage().now();
    f.tapCentreOf("ja_btn");
    // Stays below 2000, so an exit seen after this wait can only have come from the answer.
    f.rig.device->advance(500);
    ASSERT_TRUE(f.rig.device->exitedAt());
    EXPECT_DOUBLE_EQ(*f.rig.device->exitedAt() - at, 120);
}

TEST(BackKey, ClearsTheTapLockAndIsTakenEvenWhileAnArticleOpens) {
    FrontRig f;
    auto& app = *f.rig.app;
    // Takes the tap lock by hand. The back key has to release it, which Alklik shows below.
    ASSERT_TRUE(as<state::NavigatieOps>(app).beginTap());
    as<state::NavigatieOps>(app).setBerichtbezig(true);
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Back));
    EXPECT_FALSE(app.nav().Alklik);
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);  // nothing else while the article opens
    // Menu and search are reported as taken too, although the article is still opening.
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Menu));
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Search));
}

// A module the shell has never heard of, in the tip wizard's slot with its screens.
struct StepModule final : modules::Module {
    explicit StepModule(stage::Node::Ptr n) : display(std::move(n)) {}
    [[nodiscard]] stage::Node::Ptr node() const override { return display; }
    // Claims two screens, so that the test can move from one to the other inside the same module
    // and see the back key still arrive here.
    [[nodiscard]] bool owns(state::Scherm s) const override {
        return s == state::Scherm::tipArtikel || s == state::Scherm::tipIllustratie;
    }
    // Only records the screen and closes nothing, so the module stays open and a second press can
    // be tested.
    void terug(state::Scherm s) override { backs.push_back(s); }
    // Counts the calls, so that a start that is missing and one that comes twice both show up.
    void geopend() override { ++openings; }
    [[nodiscard]] const stage::Lifetime& leven() const override { return leven_; }
    stage::Node::Ptr display;
    std::vector<state::Scherm> backs;
    int openings = 0;
    stage::Lifetime leven_;
};

TEST(Modules, AnOpenedModuleSlidesInAndTakesTheBackKeyOnItsOwnScreens) {
    FrontRig f;
    auto& app = *f.rig.app;
    auto made = std::make_unique<StepModule>(stage::Node::make("stap"));
    // Taken before the move, after which made is empty. The pointer stays usable to the end of the
    // test because the slot keeps the module, even once it is closed.
    auto* module = made.get();
    as<modules::ModuleHost>(app).openModule(modules::ModuleSlot::tip, std::move(made),
                                            state::Scherm::tipArtikel);
    // The screen changes at once, while the node still stands at 320, just past the right edge. It
    // needs the next 400 to reach 0, and by then geopend has been called once.
    EXPECT_EQ(app.nav().scherm, state::Scherm::tipArtikel);
    EXPECT_EQ(module->node()->parent(), &app.root());
    EXPECT_EQ(module->node()->x(), 320);
    f.rig.device->advance(400);
    EXPECT_EQ(module->node()->x(), 0);
    EXPECT_EQ(module->openings, 1);
    // Goes to the module with tipArtikel. As terug here leaves the screen alone, the test sets the
    // next screen itself before pressing again.
    f.rig.device->key(platform::SystemKey::Back);
    as<state::NavigatieOps>(app).setScherm(state::Scherm::tipIllustratie);  // as its own next step would
    f.rig.device->key(platform::SystemKey::Back);
    const std::vector<state::Scherm> expected = {state::Scherm::tipArtikel, state::Scherm::tipIllustratie};
    EXPECT_EQ(module->backs, expected);
    EXPECT_EQ(app.run().sluiten, nullptr);  // the front page's back never ran
    as<modules::ModuleHost>(app).closeModule(modules::ModuleSlot::tip, state::Scherm::catKeus);
    EXPECT_EQ(app.nav().scherm, state::Scherm::catKeus) << "closing says where to return";
    // Closing sets the screen immediately, but the node leaves the root only after it has slid
    // away.
    f.rig.device->advance(400);
    EXPECT_EQ(module->node()->parent(), nullptr);
    EXPECT_EQ(app.run().modules[modules::ModuleSlot::tip], module);  // the slot keeps the last one
}

TEST(Modules, AModuleReplacedWhileItSlidesInNeverStarts) {
    FrontRig f;
    auto& app = *f.rig.app;
    auto first = std::make_unique<StepModule>(stage::Node::make("eerste"));
    auto firstNode = first->node();
    as<modules::ModuleHost>(app).openModule(modules::ModuleSlot::tip, std::move(first),
                                            state::Scherm::tipArtikel);
    // Stops partway through the slide, which the test above shows finished after 400.
    f.rig.device->advance(100);
    auto second = std::make_unique<StepModule>(stage::Node::make("tweede"));
    auto* kept = second.get();
    as<modules::ModuleHost>(app).openModule(modules::ModuleSlot::tip, std::move(second),
                                            state::Scherm::tipArtikel);
    // Now 500 has passed since the first module was opened, so the end of its slide lies behind us
    // as well. The second module must have been started exactly once and stand in its place.
    f.rig.device->advance(400);
    EXPECT_EQ(kept->openings, 1);
    EXPECT_EQ(kept->node()->x(), 0);
}

}  // namespace

namespace {

// A message over the front page, and what shows it.
struct MessageCase {
    const char* name;
    // May do nothing, as in the update case, where the start has already put the message up.
    std::function<void(AppRig&)> show;
    // Returns the node of the message, or null when it is not there. It is asked again after the
    // back key, so it has to read the current state.
    std::function<stage::Node::Ptr(shell::appbasis&)> shown;
};

class BackOnAMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BackOnAMessage, ClosesItAndTheExitQuestionComesOnlyAfter) {
    const auto& k = GetParam();
    AppRig rig;
    EditionFixture ed;
    ed.andVersion = "V1.3";  // the update notice shows at the start
    routeEdition(rig, ed);
    rig.startOnFrontPage(3000);
    k.show(rig);
    auto& app = *rig.app;
    ASSERT_TRUE(k.shown(app));
    // Exactly one message on the root: the notice of the start went when this one came.
    std::size_t dialogs = 0;
    // A comparison adds 1 when true. Only direct children of the root are counted, which is where
    // messages are placed.
    for (const auto& c : app.root().children()) dialogs += c->access().role == stage::Role::Dialog;
    EXPECT_EQ(dialogs, 1U);
    // One press may close the message and nothing more. If it also reached the front page, the
    // exit dialog would be open in the checks below.
    EXPECT_TRUE(rig.device->key(platform::SystemKey::Back));
    EXPECT_FALSE(k.shown(app));
    EXPECT_EQ(app.run().sluiten, nullptr);
    EXPECT_NE(app.nav().scherm, state::Scherm::sluiten);
    // Leaves time for whatever closing the message sets going, such as a restart that brings up a
    // message of its own.
    rig.device->advance(3000);
    // A message that has come up meanwhile would take the next press itself, so the exit question
    // is expected only when neither of these two is showing.
    if (app.run().errorbericht == nullptr && app.run().versieT == nullptr) {
        rig.device->key(platform::SystemKey::Back);
        EXPECT_NE(app.run().sluiten, nullptr);
    }
}

// The last function names the instances after the case, as in
// ClosesItAndTheExitQuestionComesOnlyAfter/mail. GoogleTest accepts only letters, digits and
// underscores there, and the names have to differ.
INSTANTIATE_TEST_SUITE_P(
    Messages, BackOnAMessage,
    ::testing::Values(
        MessageCase{"update", [](AppRig&) {}, [](shell::appbasis& a) { return a.run().versieT; }},
        MessageCase{"connection", [](AppRig& r) { as<news::FrontPageHost>(*r.app).errorBericht(1); },
                    [](shell::appbasis& a) { return a.run().errorbericht; }},
        MessageCase{"mail",
                    [](AppRig& r) {
                        r.device->setNoHandlerFor("mailto:");
                        as<modules::ModuleHost>(*r.app).meningMail2();
                    },
                    [](shell::appbasis& a) { return a.run().melding; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeedbackMail, WithoutAMailProgramANoticeNamesTheAddressAndOkClosesIt) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.startOnFrontPage(3000);
    auto& app = *rig.app;
    // The same call is made twice, first with a mail program and then without one, so the notice
    // can be put down to the missing program alone.
    as<modules::ModuleHost>(app).meningMail2();
    EXPECT_EQ(app.run().melding, nullptr);  // a mail program took it
    rig.device->setNoHandlerFor("mailto:");
    as<modules::ModuleHost>(app).meningMail2();
    ASSERT_NE(app.run().melding, nullptr);
    const auto text = app.run().melding->childAs<stage::TextField>("tekst_txt")->text();
    // Compared with the address in the edition that was loaded, not with a fixed text, so the
    // fixture may change it.
    EXPECT_NE(text.find(app.editie().partneremail), std::string::npos) << text;
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
    tapCentre(*rig.device, *app.run().melding->child("ok_btn"));
    EXPECT_EQ(app.run().melding, nullptr);
}

}  // namespace

namespace {

// The edition asks for an update but the news cannot be loaded: the update notice waits under the
// connection message and shows when that goes; the restart its tap asks for follows the answer.
TEST(UpdateNotice, ShownOnceTheConnectionMessageHasGone) {
    // A plain enum turns into a number when printed, so a failure shows the answer as 0, 1 or 2.
    enum Answer { kJa, kNee, kBack };
    for (const Answer answer : {kJa, kNee, kBack}) {
        AppRig rig;
        EditionFixture ed;
        ed.andVersion = "V1.3";
        routeEdition(rig, ed);
        // Comes after routeEdition, which lays the working feeds, so that this one fails while the
        // edition file itself still loads.
        rig.device->net().route(feedUrl("Algemeen"), sim::Reply::ioError());
        rig.start();
        rig.device->advance(5000);
        auto& app = *rig.app;
        ASSERT_NE(app.run().errorbericht, nullptr) << answer;
        EXPECT_EQ(app.run().versieT, nullptr);  // one message at a time
        // Counts the requests for edition files so far. A restart asks for the file again, so one
        // more request means one restart.
        const auto editions = [&] {
            return rig.device->net().requestsTo(std::string(kBase) + "testXML/").size();
        };
        // Taken once the start has failed, so that only restarts after the tap count.
        const auto before = editions();
        // A tap on the connection message closes it and brings up the update notice at once,
        // without time having to pass.
        rig.device->press(100, 100);
        rig.device->release(100, 100);
        EXPECT_EQ(app.run().errorbericht, nullptr);
        ASSERT_NE(app.run().versieT, nullptr) << answer;
        EXPECT_EQ(editions(), before);  // not restarted under the notice
        rig.device->advance(5000);
        ASSERT_NE(app.run().versieT, nullptr) << "the notice stays until answered";
        if (answer == kBack) {
            rig.device->key(platform::SystemKey::Back);
        } else {
            tapCentre(*rig.device, *app.run().versieT->child(answer == kJa ? "ja_btn" : "nee_btn"));
        }
        // All three answers lead to exactly one restart. They differ only in the update address,
        // which is opened for yes alone.
        EXPECT_EQ(editions(), before + 1) << answer;
        EXPECT_EQ(rig.device->openedUrls().size(), answer == kJa ? 1U : 0U) << answer;
        // The list of opened addresses is empty for the other two answers, so its first element
        // may be read only here.
        if (answer == kJa) {
            EXPECT_EQ(rig.device->openedUrls()[0], ed.andUrl);
        }
    }
}

}  // namespace
