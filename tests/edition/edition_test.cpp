/*
 * Starts the app on a simulated device with a made-up edition file and checks what the app has
 * derived from it by the time the front page is laid out. Most tests fill an EditionFixture, hand
 * it to EditionRig and then read the edition, the layout or the stage through `app()`. The fixture
 * must be complete before the rig is built, because the rig's constructor serves the file and
 * starts the app. Two tests call the name and file readers directly, and the last one drives
 * AppRig itself so that both servers can fail.
 */
#include <gtest/gtest.h>

#include "edition/advert_name.h"
#include "edition/edition_file.h"
#include "edition/edition_reader.h"
#include "news/front_page.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// A start on Thursday 12 June 2014 that reads the given edition file.
struct EditionRig {
    explicit EditionRig(const EditionFixture& ed, int perFeed = 5) : rig(thursday()) {
        // The replies must be in place before start(), which sets off the fetch of the edition
        // file.
        routeEdition(rig, ed, perFeed);
        rig.start();
        // Simulated time moves only when it is advanced. Without this step the tests would read
        // the edition before the reply had been handled.
        rig.device->advance(100);
    }
    // Static because the constructor calls it to initialise `rig`, before the object is complete.
    // The fixed date matters: the statement tests count from weekday 4 and from Monday 9 June.
    static sim::SimOptions thursday() {
        sim::SimOptions o;
        o.start = {2014, 6, 12, 10, 0, 0, 0};
        return o;
    }
    shell::appbasis& app() { return *rig.app; }
    AppRig rig;
};

// One banner count and the places where those banners must land. The two fields have to agree,
// since the test ends by comparing the slots it used with the length of the list.
struct LayoutCase {
    int banners;
    std::vector<int> bannerAfter;  // blocks (1..4) followed by a banner row
};

class BannerLayout : public ::testing::TestWithParam<LayoutCase> {};

// Walks down the page and recomputes each position from the one above it, so the expected values
// follow from the row, banner and header heights and not from fixed pixel numbers. With two
// banners, block 1 ends at catby[0] + 3 * Nhoog, the first banner sits there, and header 2 comes
// BHhoog lower; block 2 has no banner, so header 3 follows its rows directly.
TEST_P(BannerLayout, HeadersAndBannerRowsFollowTheBlocks) {
    const auto c = GetParam();
    EditionFixture ed;
    ed.banners = c.banners;
    EditionRig r(ed);
    auto& app = r.app();
    const double header = app.run().voorpagina.kop(1)->height();
    ASSERT_EQ(app.editie().BHad.size(), static_cast<std::size_t>(c.banners));
    ASSERT_EQ(app.indeling().BHadY.size(), static_cast<std::size_t>(c.banners));
    EXPECT_DOUBLE_EQ(app.indeling().catby[0], app.indeling().NstartY);
    // Rows begin 3 units before the bottom of their header, so the two overlap slightly. The same
    // offset returns for the later blocks in the loop below.
    EXPECT_DOUBLE_EQ(app.indeling().NstartY, app.run().voorpagina.kop(1)->y() + header - 3);
    // Index into BHadY, which has an entry per banner and not per block. It therefore advances
    // only when a block is followed by a banner.
    std::size_t slot = 0;
    for (int k = 1; k <= 4; ++k) {
        const bool banner = std::find(c.bannerAfter.begin(), c.bannerAfter.end(), k) != c.bannerAfter.end();
        const double rowsEnd =
            app.indeling().catby[static_cast<std::size_t>(k - 1)] + 3 * edition::VoorpaginaIndeling::Nhoog;
        if (banner) {
            EXPECT_DOUBLE_EQ(app.indeling().BHadY[slot++], rowsEnd) << "banner after block " << k;
        }
        // Block 4 is the last one: there is no fifth header and no catby[4], so going on would
        // read past the end of the layout.
        if (k == 4) break;
        const double headerY = rowsEnd + (banner ? edition::VoorpaginaIndeling::BHhoog : 0);
        EXPECT_DOUBLE_EQ(app.run().voorpagina.kop(k + 1)->y(), headerY) << "header " << k + 1;
        EXPECT_DOUBLE_EQ(app.indeling().catby[static_cast<std::size_t>(k)], headerY + header - 3);
    }
    EXPECT_EQ(slot, c.bannerAfter.size());
    EXPECT_EQ(app.editie().BHrand.size(), static_cast<std::size_t>(c.banners));
    // The count stays 3 in each of the layouts, so it does not depend on the number of header
    // banners.
    EXPECT_EQ(app.editie().BArand.size(), 3U);
}

// Two banners go after blocks 1 and 3, not 1 and 2, while three fill the first three places. The
// list cannot be derived by simply adding the next block for each extra banner.
INSTANTIATE_TEST_SUITE_P(Banners, BannerLayout,
                         ::testing::Values(LayoutCase{0, {}}, LayoutCase{1, {1}}, LayoutCase{2, {1, 3}},
                                           LayoutCase{3, {1, 2, 3}}, LayoutCase{4, {1, 2, 3, 4}}));

TEST(Edition, AnAdvertisementIsNamedByWhoAdvertises) {
    struct Case {
        std::optional<edition::Advert> ad;
        const char* name;
    };
    const Case cases[] = {
        {edition::Advert{"1", "https://www.bakker.nl/brood?x=1", "b.png", "Bakkerij Van der Zand"},
         "Advertentie: Bakkerij Van der Zand"},
        {edition::Advert{"1", "https://www.bakker.nl/brood?x=1", "b.png", ""}, "Advertentie: www.bakker.nl"},
        {edition::Advert{"1", "http://fietsen.example:8080", "b.png", ""}, "Advertentie: fietsen.example"},
        {edition::Advert{"1", "undefined", "b.png", ""}, "Advertentie"},
        {std::nullopt, "Advertentie"},
    };
    for (const auto& c : cases) EXPECT_EQ(edition::advertName(c.ad), c.name);
}

TEST(Edition, CategoriesVpnForTwoAndTheAmpersandCode) {
    EditionFixture ed;
    // The second value places a category in a front-page block, counted from 0. Sport with "0"
    // goes to block 1 and Agenda with "2" to block 3; the empty ones claim no block.
    ed.cats = {{"Cultuur", ""},
               {"Sport", "0"},
               {"Agenda", "2", "1", std::string(kBase) + "acXML/U13C4.xml"},
               {"Economie", ""}};
    EditionRig r(ed);
    auto& app = r.app();
    // Blocks 2 and 4 keep the built-in mapping 1 and 3: Sport fills block 2 as well.
    EXPECT_EQ(app.editie().vpcat, (std::array<int, 4>{1, 1, 2, 3}));
    EXPECT_EQ(app.herstart().catnaam, (std::array<std::string, 4>{"Sport", "Sport", "Agenda", "Economie"}));
    EXPECT_EQ(app.editie().categorieUrlArray[0], feedUrl("Cultuur"));
    // Only Agenda brings a "1" and its own list address, so only its source is 1. Cultuur keeps 0
    // and gets its address from its name, as the line above shows.
    EXPECT_EQ(app.editie().categorieBronArray, (std::vector<int>{0, 0, 1, 0}));
    // kop() counts from 1 while vpcat counts from 0: header 3 belongs to vpcat[2], which holds
    // category 2, Agenda.
    auto kop = app.run().voorpagina.kop(3)->childAs<stage::TextField>("categorie_txt");
    EXPECT_EQ(kop->text(), "Agenda");
    EXPECT_TRUE(kop->style().bold);
}

// The three entries take different paths. Sport already exists as category 1, so its list is
// attached there. The first "Lezers melden" is unknown and is appended as category 4 with source
// 1. By the second one the name is known, so ac9 is attached to that category and no sixth one
// appears.
TEST(Edition, ExtraListForAnUnknownCategoryAddsItOnceAsAReadyList) {
    EditionFixture ed;
    ed.extraLists = {{"Sport", "http://x/ac2.xml"},
                     {"Lezers melden", "http://x/ac3.xml"},
                     {"Lezers melden", "http://x/ac9.xml"}};
    EditionRig r(ed);
    auto& app = r.app();
    ASSERT_EQ(app.editie().categorieNaamArray.size(), 5U);
    EXPECT_EQ(app.editie().categorieNaamArray[4], "Lezers melden");
    EXPECT_EQ(app.editie().categorieUrlArray[4], "http://x/ac3.xml");
    EXPECT_EQ(app.editie().categorieBronArray[4], 1);
    EXPECT_EQ(app.editie().categorieAcArray[4],
              "http://x/ac9.xml");  // attached, but a ready list merges nothing
    EXPECT_EQ(app.editie().categorieAcArray[1], "http://x/ac2.xml");
    EXPECT_EQ(app.editie().categorieAcTotaal, std::string(kBase) + "acXML/U13C0.xml");
}

struct VersionCase {
    const char* version;
    const char* url;
    bool notice;
};
class VersionCheck : public ::testing::TestWithParam<VersionCase> {};
// The comparison is for difference, not for newer: V1.3 asks for the update just as V1.5 does, and
// only V1.4 counts as the same version. An empty text, "null" and "undefined" are read as no
// version, and a missing store address suppresses the notice too.
TEST_P(VersionCheck, OnlyAnotherRealVersionWithAStoreAddressAsksForTheUpdate) {
    EditionFixture ed;
    ed.andVersion = GetParam().version;
    ed.andUrl = GetParam().url;
    EditionRig r(ed);
    auto notice = r.app().run().versieT;
    EXPECT_EQ(notice != nullptr, GetParam().notice) << GetParam().version;
    // The remaining checks need a notice on the stage, so the cases that expect none end here.
    if (!notice) return;
    EXPECT_EQ(notice->parent(), &r.app().root());
    EXPECT_EQ(notice->childAs<stage::TextField>("tekst_txt")->text(),
              "Er is een nieuwe update beschikbaar. Nu naar de play store gaan?");
    // Yes opens the store page and removes the notice.
    tapCentre(*r.rig.device, *notice->child("ja_btn"));
    EXPECT_EQ(r.rig.device->openedUrls(), std::vector<std::string>{GetParam().url});
    EXPECT_EQ(r.app().run().versieT, nullptr);
}
INSTANTIATE_TEST_SUITE_P(Versions, VersionCheck,
                         ::testing::Values(VersionCase{"V1.4", "http://x/store", false},
                                           VersionCase{"V1.3", "http://x/store", true},
                                           VersionCase{"V1.5", "http://x/store", true},
                                           VersionCase{"", "http://x/store", false},
                                           VersionCase{"null", "http://x/store", false},
                                           VersionCase{"undefined", "http://x/store", false},
                                           VersionCase{"V1.5", "", false}));

TEST(VersionNotice, OnlyWebAndStoreAddressesAreHandedToTheSystem) {
    EditionFixture ed;
    ed.andVersion = "V1.5";
    // The notice still appears, as the address is not empty. The scheme matters only at the tap,
    // which opens nothing but does remove the notice.
    ed.andUrl = "file:///etc/passwd";
    EditionRig r(ed);
    ASSERT_TRUE(r.app().run().versieT);
    tapCentre(*r.rig.device, *r.app().run().versieT->child("ja_btn"));
    EXPECT_TRUE(r.rig.device->openedUrls().empty());
    EXPECT_EQ(r.app().run().versieT, nullptr);
}

struct StatementCase {
    // Becomes the last part of the test's name through the lambda at the instantiation. GoogleTest
    // accepts only letters, digits and underscores there, and the names must be unique.
    const char* name;
    std::string period;
    // Pairs of day number and text, in slot order; the order decides between equal days.
    std::vector<std::pair<std::string, std::string>> days;
    std::string expected;
};
class StatementChoice : public ::testing::TestWithParam<StatementCase> {};
TEST_P(StatementChoice, OnAThursday) {
    EditionFixture ed;
    ed.period = GetParam().period;
    ed.statements = GetParam().days;
    EditionRig r(ed);
    EXPECT_EQ(r.app().editie().svdd, GetParam().expected);
}
// Thursday is day 4. Days 3 and 5 are both one day away and the earlier wins; of 1 and 5, the
// latter is nearer (1 against 3 days). When two slots carry the same day, the later slot wins. For
// a week the current day has no say: "zes" is chosen although the other slot is numbered 4. A
// chosen slot with an empty text gives the same result as having no slots.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementChoice,
    ::testing::Values(
        StatementCase{"nearestTieToEarlier", "dag", {{"1", "een"}, {"3", "drie"}, {"5", "vijf"}}, "drie"},
        StatementCase{"oneAndFive", "dag", {{"1", "een"}, {"5", "vijf"}}, "vijf"},
        StatementCase{"equalDaysLaterSlot", "dag", {{"4", "eerste"}, {"4", "tweede"}}, "tweede"},
        StatementCase{"week", "week", {{"6", "zes"}, {"4", "vier"}}, "zes"},
        StatementCase{"allEmpty", "dag", {}, edition::EditionReader::kGeenStelling},
        StatementCase{"emptyText", "dag", {{"4", ""}}, edition::EditionReader::kGeenStelling}),
    [](const auto& info) { return info.param.name; });

TEST(Edition, WeekStatementDatesFromMondayAndNamesTheTile) {
    EditionFixture ed;
    ed.period = "week";
    ed.statements = {{"3", "deze week"}};
    EditionRig r(ed);
    EXPECT_EQ(r.app().editie().stellingTitel, "Stelling van de week");
    const auto tile = r.app().run().display.bovenbalk->childAs<stage::TextField>("wlijst1.stelling.titel");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->text(), "Stelling van de week");
    // Thursday the 12th minus three days is Monday the 9th. Month and day are written without
    // leading zeros, so a comparison with a padded date would fail.
    EXPECT_EQ(r.app().editie().SVDDvandaag, "2014-6-9");
}

TEST(EditionFile, SlotsHolesAndMissingSections) {
    const std::string xml =
        "<x><algemeen><item/></algemeen><BH><item><adnr>undefined</adnr></item><item><adnr>7</adnr></item>"
        "<item><adnr>undefined</adnr></item></BH><BA><item><adnr>1</adnr></item></BA></x>";
    const auto f = edition::readEditionFile(xml);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->BH.size(), 2U);  // a hole before a filled slot stays; empty slots after it go
    EXPECT_FALSE(f->BH[0]);
    EXPECT_EQ(f->BH[1]->adnr, "7");
    // A section that is absent reads as an empty list, and an absent field as an empty text. Only
    // the three inputs at the end make the whole read fail: no general item, XML that breaks off,
    // and no text.
    EXPECT_TRUE(f->GHB.empty());
    EXPECT_EQ(f->algemeen.hashtag, "");
    EXPECT_FALSE(edition::readEditionFile("<x><rsscats/></x>"));
    EXPECT_FALSE(edition::readEditionFile("<x><algemeen><item>"));
    EXPECT_FALSE(edition::readEditionFile(""));
}

TEST(Edition, GeneralSettings) {
    EditionRig r(EditionFixture{});
    auto& app = r.app();
    EXPECT_EQ(app.editie().hashtag, "ZDVtest");
    EXPECT_EQ(app.editie().partneremail, "redactie@example.org");
    EXPECT_EQ(app.editie().TWIURL, std::string(kBase) + "tweets/wall.php?q=x&rpp=50");
    EXPECT_EQ(app.editie().apcatnamen, (std::vector<std::string>{"Sport"}));
    ASSERT_EQ(app.editie().BCad.size(), 1U);
    // BCad is nested: the single outer entry holds two elements.
    EXPECT_EQ(app.editie().BCad[0].size(), 2U);
}

// A file that is not XML, or lacks its first general item, counts as a failed fetch: the app turns
// to the fallback server, and when that fails too it builds the front page from the built-in table.
TEST(EditionFailure, BrokenFileGoesToTheFallbackThenOnWithoutAFile) {
    for (const std::string body : {"<uitgave><algemeen>", "<uitgave><rsscats/></uitgave>"}) {
        // EditionRig would start the app in its constructor, before the failing replies could be
        // set. Each body gets a fresh device, so the request counts below start from zero.
        AppRig rig;
        EditionFixture ed;
        routeEdition(rig, ed);
        rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::ok(body));
        // The primary server does answer, with an unusable body; the fallback fails by its status.
        // Both kinds of failure are thus passed in one start.
        rig.device->net().route("http://127.0.0.1:8471/testXML/*", sim::Reply::status(500));
        rig.start();
        rig.device->advance(50);
        auto& app = *rig.app;
        // The two states differ on purpose: the address for the next start is the primary again,
        // while the running start keeps using the fallback's proxy, checked below.
        EXPECT_EQ(app.herstart().serverurl, app.inst().serverurl1)
            << "back to the primary for the next start";
        const auto fallback = rig.device->net().requestsTo("http://127.0.0.1:8471/testXML/");
        ASSERT_EQ(fallback.size(), 1U) << body;
        EXPECT_EQ(app.dezeStart().proxyurl, "http://127.0.0.1:8471/xml_proxy.php?url=");
        EXPECT_EQ(app.editie().svdd, edition::EditionReader::kGeenStelling);
        EXPECT_TRUE(app.editie().BHad.empty());
        EXPECT_EQ(app.herstart().catnaam[3], "Laatste nieuws");
        // Gives the feeds time to arrive. The front page must finish loading from the built-in
        // categories alone, and fetch the feed of the fourth one exactly once.
        rig.device->advance(2000);
        EXPECT_EQ(rig.device->net().requestsTo(feedUrl("Laatste nieuws")).size(), 1U);
        EXPECT_TRUE(app.run().voorpagina.ladenklaar());
    }
}

}  // namespace
