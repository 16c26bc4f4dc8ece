/*
 * Drives the app's loading screens through feeds that fail, hang or answer late. The expected
 * course is a ring while a request runs, then a message with a button in the screen's own area,
 * then new tries after growing pauses until the server answers or the reader leaves. Category,
 * offers and front page block are tested one by one, while the menu's screens share their tests
 * through a table of ModuleCase entries. Everything runs on the simulated clock, so a test changes
 * a route first and then advances the time to let the next try meet it.
 */
#include <gtest/gtest.h>

#include "modules/statement.h"
#include "modules/top_bar.h"
#include "modules/weather_screen.h"
#include "news/category_window.h"
#include "news/load_state.h"
#include "stage/access.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Gives an empty string for a missing message or one without a text field, so a comparison fails
// with a readable difference instead of a crash.
std::string shownText(const stage::Node::Ptr& message) {
    auto t = message ? message->childAs<stage::TextField>("tekst_txt") : nullptr;
    return t ? t->text() : "";
}

// The ring of the indicator lies wholly inside the canvas.
void expectRingInside(shell::appbasis& app) {
    // The bounds are in the parent's coordinates and are held against the canvas directly, which
    // is 320 units wide at every screen size and schermhoog high.
    auto ring = app.run().laadding;
    ASSERT_TRUE(ring && ring->parent());
    const auto b = ring->boundsInParent();
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.right(), 320);
    EXPECT_LE(b.bottom(), app.canvas().schermhoog);
}

// The moments at which `url` was asked for.
std::vector<double> askedAt(sim::SimDevice& device, const std::string& url) {
    std::vector<double> at;
    for (const auto& r : device.net().requestsTo(url)) at.push_back(r.atMs);
    return at;
}

// Opens the Sport category from the choice list while its feed gives the chosen reply, by default
// a failure. When the constructor returns, the tap has been made and the window has begun to load.
struct CategoryRig {
    explicit CategoryRig(sim::SimOptions screen = {}, sim::Reply sport = sim::Reply::ioError())
        : rig(screen) {
        routeEdition(rig, EditionFixture{}, 5);
        rig.startOnFrontPage();
        // Nothing of Sport kept from the front page: the window has only the server.
        rig.device->advance(2000);
        // Dropped only after the wait, when the front page's copies have been written; otherwise
        // the window could fill from a kept copy and never show a failure.
        rig.device->keptCopies().drop(feedUrl("Sport"));
        rig.device->net().route(feedUrl("Sport"), std::move(sport));
        // Taken before the window opens, so that asks() can cut off the front page's own requests
        // for the same feed.
        before = rig.device->net().requestsTo(feedUrl("Sport")).size();
        app().naarCat();
        tapCentre(*rig.device, *app().run().categorie.keuzeRijen()[1].node);
    }
    shell::appbasis& app() { return *rig.app; }
    [[nodiscard]] const news::LoadState& state() { return app().run().categorie.laadstaat(); }
    // The window's own asks, without the front page's.
    [[nodiscard]] std::vector<double> asks() {
        auto at = askedAt(*rig.device, feedUrl("Sport"));
        // Requests are in the order they were made, so the first ones are the front page's.
        at.erase(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(before));
        return at;
    }
    AppRig rig;
    std::size_t before = 0;
};

TEST(LoadFailure, PausesGrowFromTwoSecondsToAMinute) {
    // The pause is 2000 ms doubled for each further failure: the fifth gives 32,000, the sixth
    // would give 64,000 and is held at 60,000. Forty failures check that the cap still holds where
    // plain doubling would long have overflowed a 32-bit integer.
    const std::pair<int, double> cases[] = {{1, 2000},  {2, 4000},  {3, 8000},  {4, 16000},
                                            {5, 32000}, {6, 60000}, {7, 60000}, {40, 60000}};
    for (auto [n, ms] : cases) EXPECT_EQ(news::LoadState::pauseMs(n), ms) << n;
}

class CategoryFailure : public ::testing::TestWithParam<sim::SimOptions> {};

TEST_P(CategoryFailure, RingInsideThenMessageWithOpnieuwInTheWindowsOwnArea) {
    CategoryRig c(GetParam());
    EXPECT_TRUE(c.app().lader().ladernu);
    expectRingInside(c.app());
    // The failure comes after 10 ms and the next try about 2 s later, so at 1 s the message is up
    // and no request is running.
    c.rig.device->advance(1000);
    ASSERT_TRUE(c.state().hasFailed());
    // Waiting for the next try does not count as loading; otherwise the rest of the app would stay
    // blocked during the pauses.
    EXPECT_FALSE(c.app().lader().ladernu);
    const auto message = c.state().bericht();
    EXPECT_EQ(shownText(message), "Deze categorie kan nu niet worden geladen.");
    EXPECT_EQ(message->parent(), c.app().run().display.scrolllijst->child("categorie_mc").get());
    // Below the top bar and the window's header, inside the screen.
    const auto button = message->child("opnieuw_btn");
    ASSERT_TRUE(button);
    // The message sits deep inside the scrolling list, so its button is brought to root
    // coordinates before it is held against the canvas height.
    const auto top = c.app().root().globalToLocal(button->localToGlobal({0, 0}));
    EXPECT_GT(top.y, 66.67 + 20);
    EXPECT_LT(top.y + 40, c.app().canvas().schermhoog);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::categorie);
}

// What a screen reader is told: the ring and the message are read out as they show, and the
// message has its button.
TEST(CategoryFailureTries, TheRingAndTheMessageAreNamedToAScreenReader) {
    // A reply that never comes keeps the ring up for as long as the test needs it.
    CategoryRig c({}, sim::Reply::never());
    auto ring = c.app().run().laadding;
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->access().role, stage::Role::Alert);
    EXPECT_EQ(stage::accessibleName(*ring), "Bezig met laden");
    CategoryRig failed;
    failed.rig.device->advance(1000);
    const auto message = failed.state().bericht();
    ASSERT_TRUE(message);
    const auto text = message->child("tekst_txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->access().role, stage::Role::Alert);
    EXPECT_EQ(stage::accessibleName(*text), "Deze categorie kan nu niet worden geladen.");
    EXPECT_EQ(message->child("opnieuw_btn")->access().role, stage::Role::Button);
    EXPECT_EQ(stage::accessibleName(*message->child("opnieuw_btn")), "Opnieuw");
}

// The second screen is taller in proportion than the first; the third has the first one's shape at
// twice the pixels.
INSTANTIATE_TEST_SUITE_P(Screens, CategoryFailure,
                         ::testing::Values(sim::SimOptions{320, 480}, sim::SimOptions{480, 800},
                                           sim::SimOptions{640, 960}));

TEST(CategoryFailureTries, AgainAfterTwoFourAndEightSecondsThenFillsWhenTheServerAnswers) {
    CategoryRig c;
    const std::string url = feedUrl("Sport");
    // Counted from the first ask, the tries fall at 0, 2010, 6020 and 14,030 ms, so 15 s holds
    // exactly four.
    c.rig.device->advance(15'000);
    const auto at = c.asks();
    ASSERT_EQ(at.size(), 4U);
    // Each failing reply comes 10 ms after its request.
    EXPECT_DOUBLE_EQ(at[1] - at[0], 2010);
    EXPECT_DOUBLE_EQ(at[2] - at[1], 4010);
    EXPECT_DOUBLE_EQ(at[3] - at[2], 8010);
    c.rig.device->net().route(url, sim::Reply::ok(rssXml(rssItems(4, "Sport"))));
    // The fourth failure came at 14,040 ms and its pause is 16 s, so the fifth try falls at 30,040
    // ms, inside the 31,100 ms reached here.
    c.rig.device->advance(16'100);
    EXPECT_FALSE(c.state().hasFailed());
    EXPECT_EQ(c.app().run().categorie.rijen().size(), 4U);
    EXPECT_FALSE(c.app().lader().ladernu);
    // Filled: no more tries.
    c.rig.device->advance(120'000);
    // Four failed tries and the one that filled the window; two minutes is twice the longest
    // pause, so a leftover timer would have shown itself.
    EXPECT_EQ(c.asks().size(), 5U);
}

TEST(CategoryFailureTries, OpnieuwAsksAtOnceAndTheViewIsReportedOnce) {
    CategoryRig c;
    c.rig.device->advance(1000);
    const std::string url = feedUrl("Sport");
    c.rig.device->net().route(url, sim::Reply::ok(rssXml(rssItems(3, "Sport"))));
    // The button is pressed well before the automatic try at 2 s, so the second ask counted below
    // can only come from the tap.
    tapCentre(*c.rig.device, *c.state().bericht()->child("opnieuw_btn"));
    c.rig.device->advance(100);
    EXPECT_EQ(c.asks().size(), 2U);
    EXPECT_EQ(c.app().run().categorie.rijen().size(), 3U);
    std::size_t reports = 0;
    // The window loaded twice but was opened once, and only its opening may be reported.
    for (const auto& r : c.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php"))
        reports += r.body.find("sendRequest=categorie") != std::string::npos;
    EXPECT_EQ(reports, 1U);
}

TEST(CategoryFailureTries, BackKeyAndTopBarWorkWhileLoadingAndAfterFailing) {
    {
        CategoryRig loading({}, sim::Reply::never());
        loading.rig.device->advance(1000);
        EXPECT_TRUE(loading.app().lader().ladernu);
        // True means the app took the key itself, so the system does not act on it as well.
        EXPECT_TRUE(loading.rig.device->key(platform::SystemKey::Back));
        EXPECT_EQ(loading.app().nav().scherm, state::Scherm::catKeus);
        EXPECT_FALSE(loading.app().lader().ladernu);
    }
    CategoryRig c;
    c.rig.device->advance(1000);
    EXPECT_TRUE(c.rig.device->key(platform::SystemKey::Back));
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::catKeus);
    // Away from the window, nothing is asked again.
    const auto asked = c.asks().size();
    // Longer than twice the largest pause, so a try still planned for the closed window would have
    // gone out by now.
    c.rig.device->advance(130'000);
    EXPECT_EQ(c.asks().size(), asked);
    tapCentre(*c.rig.device, *c.app().run().categorie.keuzeRijen()[1].node);
    c.rig.device->advance(1000);
    // The window has failed again by this time, and the top bar must still lead away from it.
    tapCentre(*c.rig.device, *c.app().run().display.bovenbalk->child("voorpagina_btn"));
    c.rig.device->advance(1000);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_FALSE(c.app().lader().ladernu);
}

TEST(OffersFailure, NoPictureOfAnyOfferSaysSoAndTheListFillsWhenTheyCome) {
    AppRig rig;
    routeEdition(rig, EditionFixture{}, 5);
    rig.startOnFrontPage();
    auto& net = rig.device->net();
    // The pictures can come from two places, and both must fail before the list has nothing to
    // show.
    net.route(std::string(kBase) + "img/ban*", sim::Reply::ioError());
    net.route(std::string(kBase) + "xml_proxy.php*", sim::Reply::ioError());
    rig.app->naarAddF();
    rig.device->advance(1000);
    // Held by reference, so the check after the next try sees the same state change.
    const auto& state = rig.app->run().categorie.laadstaat();
    ASSERT_TRUE(state.hasFailed());
    EXPECT_EQ(shownText(state.bericht()), "De aanbiedingen kunnen nu niet worden geladen.");
    EXPECT_TRUE(rig.app->run().categorie.aanbiedingen().empty());
    EXPECT_FALSE(rig.app->lader().ladernu);
    // Only the direct pictures are repaired, which is enough to fill the list while the proxy
    // still fails.
    net.route(std::string(kBase) + "img/ban*", sim::Reply::ok(pictureBytes(320, 180)));
    rig.device->advance(2500);
    EXPECT_FALSE(state.hasFailed());
    EXPECT_FALSE(rig.app->run().categorie.aanbiedingen().empty());
}

TEST(FrontPageBlockFailure, ABlockWithNothingSaysSoInItsOwnAreaAndFillsWhenTheServerAnswers) {
    AppRig rig;
    routeEdition(rig, EditionFixture{}, 5);
    const std::string url = feedUrl("Sport");  // block 2
    // Set before the start, so this block never gets a list it could show instead of the message.
    rig.device->net().route(url, sim::Reply::ioError());
    rig.start();
    rig.device->advance(12'000);
    // catURL counts from 0 while blokfout, kop and lijsten use the block number, so index 1 here
    // is block 2 below.
    ASSERT_EQ(rig.app->herstart().catURL[1], url);
    auto& page = rig.app->run().voorpagina;
    ASSERT_TRUE(page.ladenklaar());  // the fill went on past the failing block
    const auto* fout = page.blokfout(2);
    ASSERT_TRUE(fout && fout->hasFailed());
    EXPECT_EQ(shownText(fout->bericht()), "Deze categorie kan nu niet worden geladen.");
    // In the block's three rows under its header, not over the next block.
    const auto area = fout->bericht()->child("vlak")->boundsInParent();
    // The area is measured inside the message, so the message's own position is added to compare
    // it with the headers.
    const double top = fout->bericht()->y() + area.y;
    EXPECT_NEAR(top, page.kop(2)->y() + page.kop(2)->height() - 3, 0.01);
    EXPECT_NEAR(area.height, 204, 0.01);
    EXPECT_LE(top + area.height, page.kop(3)->y() + 0.01);
    // A block that loaded has no failure object at all, not one in a cleared state.
    EXPECT_EQ(page.blokfout(1), nullptr);
    rig.device->net().route(url, sim::Reply::ok(rssXml(rssItems(5, "Sport"))));
    rig.device->advance(2100);
    EXPECT_FALSE(fout->hasFailed());
    std::size_t blockRows = 0;
    for (const auto& r : page.rows()) blockRows += r.cat == 2;
    // The block shows three rows although its list holds all five items of the feed.
    EXPECT_EQ(blockRows, 3U);
    EXPECT_EQ(rig.app->lijsten()[2].size(), 5U);
}

// A screen of the menu whose feed cannot be loaded, then can.
struct ModuleCase {
    const char* name;
    // A trailing star makes an entry match every address that begins with the text before it. All
    // entries of a case fail together and later answer together.
    std::vector<std::string> feeds;  // what fails, then answers
    // One body answers all feeds of the case, so the weather's holds the elements of both its
    // documents side by side.
    std::string okBody;
    std::function<void(AppRig&)> open;
    // Asked for through the rig each time, since the screen exists only once the app runs and has
    // to be looked up again after a restart.
    std::function<const news::LoadState&(AppRig&)> state;
    std::function<platform::WebView*(AppRig&)> view;
    const char* message;
    // The screen after the back key.
    state::Scherm afterBack;
};

// One tweet is enough; the name Lezer is what WallOffline later looks for in the drawn page.
std::string tweetsXml() {
    return "<r><statuses><item><id>1</id><text>Hallo</text><user><name>Lezer</name></user>"
           "<created_at>Wed Aug 27 13:08:45 +0000 2008</created_at></item></statuses></r>";
}

std::vector<ModuleCase> moduleCases() {
    const std::string base = kBase;
    return {
        {"weather",
         {base + "buienradar/", base + "free/v1/weather.ashx*"},
         "<r><current_condition><temp_C>9</temp_C></current_condition><weergegevens><verwachting_vandaag>"
         "<titel>Droog</titel></verwachting_vandaag></weergegevens></r>",
         [](AppRig& r) { r.openFromMenu("wlijst2.weer", 400); },
         [](AppRig& r) -> const news::LoadState& {
             // The lambda names its return type because it would otherwise return a copy, and the
             // reference handed out by the std::function would dangle.
             return r.module<modules::hetweer>(modules::ModuleSlot::weer).laadstaat();
         },
         [](AppRig& r) -> platform::WebView* {
             return &r.module<modules::hetweer>(modules::ModuleSlot::weer).view();
         },
         "Het weer kan nu niet worden geladen.",
         state::Scherm::voorpagina},
        {"statement",
         {base + "twitterC2.php*"},
         tweetsXml(),
         [](AppRig& r) { r.openFromMenu("wlijst1.stelling", 400); },
         [](AppRig& r) -> const news::LoadState& {
             return r.module<modules::SVDD>(modules::ModuleSlot::stelling).laadstaat();
         },
         [](AppRig& r) -> platform::WebView* {
             return &r.module<modules::SVDD>(modules::ModuleSlot::stelling).wallView();
         },
         "De tweets kunnen nu niet worden geladen.",
         state::Scherm::voorpagina},
        {"wall",
         {base + "tweets/*"},
         tweetsXml(),
         [](AppRig& r) {
             // The wall opens out of the menu itself, so the menu is brought down and given time
             // to settle before its button is tapped.
             tapCentre(*r.device, *r.app->run().display.bovenbalk->child("menu_btn"));
             r.device->advance(2700);
             tapCentre(*r.device, *r.app->run().display.bovenbalk->find("wlijst2.social"));
             r.device->advance(600);
         },
         [](AppRig& r) -> const news::LoadState& {
             // The cast to a reference throws if the menu is of another type, which ends the test
             // at once.
             return dynamic_cast<modules::bovenbalk&>(*r.app->run().menu).laadstaat();
         },
         [](AppRig& r) -> platform::WebView* {
             return dynamic_cast<modules::bovenbalk&>(*r.app->run().menu).wallView();
         },
         "De tweets kunnen nu niet worden geladen.",
         state::Scherm::voorpagina},
    };
}

class ModuleFailure : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleFailure, MessageWithOpnieuwThenFillsByItselfWhenTheServerAnswers) {
    const auto& k = GetParam();
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    // The failure is made to come late enough that the ring is still there when open returns; the
    // 300 ms below then carry the test past it.
    for (const auto& f : k.feeds) rig.device->net().route(f, sim::Reply::ioError(200));
    rig.startOnFrontPage();
    k.open(rig);
    EXPECT_TRUE(rig.app->lader().ladernu);
    expectRingInside(*rig.app);
    rig.device->advance(300);
    ASSERT_TRUE(k.state(rig).hasFailed());
    EXPECT_EQ(shownText(k.state(rig).bericht()), k.message);
    EXPECT_TRUE(k.state(rig).bericht()->child("opnieuw_btn"));
    EXPECT_FALSE(rig.app->lader().ladernu);
    // No native view covers the message.
    if (auto* v = k.view(rig)) {
        EXPECT_FALSE(v->attached());
    }
    for (const auto& f : k.feeds) rig.device->net().route(f, sim::Reply::ok(k.okBody));
    // Covers the first pause of 2 s, so the screen fills without a tap.
    rig.device->advance(2500);
    EXPECT_FALSE(k.state(rig).hasFailed());
    ASSERT_NE(k.view(rig), nullptr);
    EXPECT_TRUE(k.view(rig)->attached());
}

TEST_P(ModuleFailure, TheBackKeyLeavesAFailedScreen) {
    const auto& k = GetParam();
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    for (const auto& f : k.feeds) rig.device->net().route(f, sim::Reply::ioError());
    rig.startOnFrontPage();
    k.open(rig);
    rig.device->advance(300);
    ASSERT_TRUE(k.state(rig).hasFailed());
    EXPECT_TRUE(rig.device->key(platform::SystemKey::Back));
    rig.device->advance(800);
    EXPECT_EQ(rig.app->nav().scherm, k.afterBack);
    // Leaving clears the failure as well as the screen, so the message is not met again on the
    // next visit.
    EXPECT_FALSE(k.state(rig).hasFailed());
    EXPECT_FALSE(rig.app->lader().ladernu);
    // Gone, it asks no more.
    const auto asked = rig.device->net().requests().size();
    rig.device->advance(130'000);
    std::size_t again = 0;
    // Only requests made after leaving are looked at, and only those for this case's feeds, since
    // the rest of the app may still ask for other things.
    for (std::size_t i = asked; i < rig.device->net().requests().size(); ++i) {
        for (const auto& f : k.feeds) {
            const auto& url = rig.device->net().requests()[i].url;
            again += f.back() == '*' ? url.starts_with(f.substr(0, f.size() - 1)) : url == f;
        }
    }
    EXPECT_EQ(again, 0U);
}

// The case's name becomes part of the test's name, so it must be made of letters, digits or
// underscores and be unique in the table.
INSTANTIATE_TEST_SUITE_P(Screens, ModuleFailure, ::testing::ValuesIn(moduleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a reply a tweet wall draws the list it last read, as it drew it then, and the offline
// note shows (the edition itself still comes, so the note is the wall's). A kept list that no
// longer reads as one is dropped with a log line and the wall says what it says with nothing kept.
class WallOffline : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(WallOffline, TheListLastReadShowsWithTheNoteAndAnUnreadableOneIsDropped) {
    const auto& k = GetParam();
    // Each pass has its own rig: first the wall is read online, then the process restarts with
    // failing feeds. The passes differ only in whether the kept list is spoiled in between.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged copy" : "kept copy");
        AppRig rig;
        routeEdition(rig, EditionFixture{});
        for (const auto& f : k.feeds) rig.device->net().route(f, sim::Reply::ok(k.okBody));
        rig.startOnFrontPage();
        k.open(rig);
        rig.device->advance(300);
        ASSERT_NE(k.view(rig), nullptr);
        // The page as drawn with a connection is the standard the offline page is held against.
        const std::string online = static_cast<sim::SimWebView*>(k.view(rig))->html();
        ASSERT_NE(online.find("Lezer"), std::string::npos);
        const auto keys = rig.device->kept().keys("tweets/");
        ASSERT_EQ(keys.size(), 1U);
        // Keeping under the same key replaces the good list with XML that breaks off halfway.
        if (damaged) rig.device->kept().keep({{keys[0], "<r><statuses><item>", "text/xml", 0}});
        rig.device->advance(2000);  // the edition's copies are written
        rig.restartProcess();
        // The routes are set up anew after the restart: the edition still answers, and only the
        // wall's feeds fail.
        routeEdition(rig, EditionFixture{});
        for (const auto& f : k.feeds) rig.device->net().route(f, sim::Reply::ioError());
        rig.startOnFrontPage();
        auto band = rig.app->root().child("offlinebalk");
        // With the edition loaded there is no note yet, so one that appears after opening the wall
        // was caused by the wall.
        ASSERT_FALSE(band && band->parent());
        k.open(rig);
        rig.device->advance(300);
        // Looked up again because the note may only have been made while the wall opened.
        band = rig.app->root().child("offlinebalk");
        if (damaged) {
            ASSERT_TRUE(k.state(rig).hasFailed());
            EXPECT_EQ(shownText(k.state(rig).bericht()), k.message);
            EXPECT_FALSE(k.view(rig)->attached());
            EXPECT_FALSE(band && band->parent());
            // The unreadable copy is removed from the store, so the next start does not stumble
            // over it again.
            EXPECT_FALSE(rig.device->kept().find(keys[0]));
            const auto& log = rig.device->keptLog();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "kept copies: " + keys[0] + " dropped (not a tweet list)");
        } else {
            EXPECT_FALSE(k.state(rig).hasFailed());
            EXPECT_TRUE(k.view(rig)->attached());
            // The same page, read the same way, with the note first and without the avatars,
            // which need the network.
            std::string page = static_cast<sim::SimWebView*>(k.view(rig))->html();
            const auto note = page.find("<P STYLE=");
            ASSERT_NE(note, std::string::npos);
            // Four is the length of the closing tag, so the cut takes the whole paragraph.
            const auto noteEnd = page.find("</P>", note) + 4;
            ASSERT_TRUE(band && band->parent());
            const std::string bandText = band->childAs<stage::TextField>("tekst_txt")->text();
            EXPECT_TRUE(bandText.starts_with("Offline - bijgewerkt ")) << bandText;
            // The page and the app's own band must give the same text, including the moment of the
            // last update.
            EXPECT_TRUE(page.substr(note, noteEnd - note).ends_with(">" + bandText + "</P>")) << page;
            page.erase(note, noteEnd - note);
            std::string withoutAvatars = online;
            // Cuts each image from its opening up to and including the closing slash and bracket,
            // then searches again from the start until none is left.
            for (auto at = withoutAvatars.find("<img "); at != std::string::npos;
                 at = withoutAvatars.find("<img "))
                withoutAvatars.erase(at, withoutAvatars.find("/>", at) + 2 - at);
            EXPECT_EQ(page, withoutAvatars);
        }
    }
}

// The weather is left out because it keeps no tweet list and its page has no tweets to compare.
std::vector<ModuleCase> wallCases() {
    auto cases = moduleCases();
    std::erase_if(cases, [](const ModuleCase& c) { return std::string_view(c.name) == "weather"; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Walls, WallOffline, ::testing::ValuesIn(wallCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
