/*
 * Checks how a weather reply becomes days, figures and spoken sentences, and how the weather
 * screen shows them. The first tests call the reading and wording functions directly, while the
 * screen tests go through WeatherRig, which routes both simulated feeds before it starts the app
 * and opens the screen from the menu. Most expected figures come from the fixed rows in
 * forecast(), so a change there reaches many tests. The screen tests move a simulated clock, and
 * the order of their checks and advances is part of what they prove.
 */
#include <gtest/gtest.h>

#include "modules/weather_screen.h"
#include "modules/weather_widget.h"
#include "modules/weather_words.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// An error is put in front of the usual conditions and days, which stay in the reply. A test that
// passes one therefore shows that the error wins even when there are days to read.
std::string forecast(const std::string& error = "") {
    std::string x = "<?xml version=\"1.0\"?><data>";
    if (!error.empty()) x += "<error><msg>" + error + "</msg></error>";
    x += "<current_condition><temp_C>14</temp_C><windspeedKmph>5</windspeedKmph><winddirDegree>270</"
         "winddirDegree>"
         "<weatherCode>113</weatherCode></current_condition>";
    // The columns are highest and lowest temperature, wind speed, wind direction and weather code.
    // The rows are picked for their edges: averages of 0.5 and -2.5, speeds of 117 and 118 around
    // the highest force, an empty speed, and the code 999, which has no picture or words.
    const char* days[][5] = {{"3", "-2", "6", "90", "116"},
                             {"-2", "-3", "117", "180", "296"},
                             {"10", "5", "118", "0", "999"},
                             {"8", "4", "", "45", "353"},
                             {"9", "9", "1", "10", "113"}};
    for (auto& d : days) {
        // Starting with a std::string makes each + below join text; two plain character pointers
        // cannot be added.
        x += std::string("<weather><tempMaxC>") + d[0] + "</tempMaxC><tempMinC>" + d[1] +
             "</tempMinC><windspeedKmph>" + d[2] + "</windspeedKmph><winddirDegree>" + d[3] +
             "</winddirDegree><weatherCode>" + d[4] + "</weatherCode></weather>";
    }
    return x + "</data>";
}

// The pairs 5 and 6, and 117 and 118, lie on either side of a step, so a bound shifted by one
// shows up here.
TEST(Weather, BeaufortFromKilometresPerHour) {
    const std::pair<double, int> cases[] = {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {116, 11}, {117, 11}, {118, 12}};
    for (auto [v, f] : cases) EXPECT_EQ(modules::berwk(v), f) << v;
}

// Each force on both sides of its lower bound; the last bound holds 117 itself.
TEST(Weather, BeaufortAtEveryBoundary) {
    // Each bound is the lowest speed of its force. The bounds lie at least 5 apart after the
    // first, so one below a bound still falls in the force just under it: 12 gives 3, while 11 and
    // 11.99 give 2.
    const struct {
        double bound;
        int force;
    } bounds[] = {{1, 1},  {6, 2},  {12, 3}, {20, 4},  {29, 5},  {39, 6},
                  {50, 7}, {62, 8}, {75, 9}, {89, 10}, {103, 11}};
    for (const auto& b : bounds) {
        EXPECT_EQ(modules::berwk(b.bound - 1), b.force - 1) << b.bound - 1;
        EXPECT_EQ(modules::berwk(b.bound - 0.01), b.force - 1) << b.bound - 0.01;
        EXPECT_EQ(modules::berwk(b.bound), b.force) << b.bound;
    }
    // The step to force 12 works the other way round: 117 itself still belongs to 11 and anything
    // above it is 12. That is why it stands outside the table.
    EXPECT_EQ(modules::berwk(117), 11);
    EXPECT_EQ(modules::berwk(117.01), 12);
}

TEST(Weather, TodayAndTheFollowingDaysFromTheReply) {
    // The 5 is the number of days wanted and the 6 is today's place in a week that starts at 0
    // with Monday. Starting on Sunday makes the names wrap round to MA.
    const auto r = modules::readWeather(forecast(), 5, 6);  // a Sunday
    // Today comes from the current conditions and the other four from the first weather rows, so
    // the fifth row of forecast() is left out.
    ASSERT_EQ(r.days.size(), 5U);
    std::vector<std::string> names, temps, winds;
    for (const auto& d : r.days) {
        names.push_back(d.dagnaam);
        temps.push_back(d.temperatuur);
        winds.push_back(d.windkracht);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ZO", "MA", "DI", "WO", "DO"}));
    // Today shows the measured 14; the other days show the average of highest and lowest. The
    // fourth figure comes from 10 and 5, whose 7.5 goes up to 8, and the last from 8 and 4.
    EXPECT_EQ(temps,
              (std::vector<std::string>{"14", "1", "-2", "8", "6"}));  // halves go up: 0.5 -> 1, -2.5 -> -2
    EXPECT_EQ(winds, (std::vector<std::string>{"1", "2", "11", "12", "0"}));  // a missing speed counts as 0
    EXPECT_EQ(r.days[1].windrichting, 90);
    const auto e = modules::readWeather(forecast("Unable to find any matching weather location"), 5, 0);
    EXPECT_EQ(e.error, "Unable to find any matching weather location");
    EXPECT_TRUE(e.days.empty());
    // Text that is not XML gives an empty list of days, not an exception.
    EXPECT_TRUE(modules::readWeather("kapot", 5, 0).days.empty());
}

TEST(Weather, ATemperatureNoWeatherHasShowsNoFigure) {
    // Highest and lowest are given the same value, so their average is that value too. Three
    // digits are still shown on both sides of zero; 1000 and beyond, and values that are no finite
    // number, leave the figure empty.
    const std::pair<std::string, std::string> cases[] = {{"999", "999"}, {"-999", "-999"}, {"1000", ""},
                                                         {"-1000", ""},  {"1e300", ""},    {"nan", ""},
                                                         {"inf", ""}};
    for (const auto& [extreme, shown] : cases) {
        const std::string xml = "<data><current_condition/><weather><tempMaxC>" + extreme +
                                "</tempMaxC><tempMinC>" + extreme + "</tempMinC></weather></data>";
        const auto r = modules::readWeather(xml, 3, 0);
        // Three days are asked for but the reply holds today and one more, so the number is an
        // upper limit. The empty current conditions still count as a day, which puts the tested
        // one at index 1.
        ASSERT_EQ(r.days.size(), 2U);
        EXPECT_EQ(r.days[1].temperatuur, shown) << extreme;
    }
}

// The weather screen opened from the menu.
struct WeatherRig {
    // The default feed answers with a short forecast; a test can hand in another reply, such as
    // one that never arrives.
    explicit WeatherRig(
        sim::Reply feed = sim::Reply::ok(
            "<buienradarnl><weergegevens><verwachting_vandaag><tijdweerbericht>12 juni 10:00"
            "</tijdweerbericht><titel>Zon &amp; wolken</titel><tekst>Droog, 18 graden.</tekst>"
            "</verwachting_vandaag></weergegevens></buienradarnl>")) {
        // The routes must be in place before the app starts and the screen opens, since opening it
        // sends the requests. The star in the forecast's route covers the query behind the
        // address.
        routeEdition(rig, EditionFixture{});
        rig.device->net().route("http://127.0.0.1:8470/free/v1/weather.ashx*", sim::Reply::ok(forecast()));
        rig.device->net().route("http://127.0.0.1:8470/buienradar/", std::move(feed));
        rig.startOnFrontPage();
        rig.openFromMenu("wlijst2.weer", 350);
    }
    modules::hetweer& weer() { return rig.module<modules::hetweer>(modules::ModuleSlot::weer); }
    sim::SimWebView& view() { return static_cast<sim::SimWebView&>(weer().view()); }
    AppRig rig;
};

TEST(Weather, ADayReadAsASentence) {
    struct Case {
        modules::WeatherDay day;
        const char* said;
    };
    // The fields are temperature, wind force, direction, weather code and day. Directions are
    // rounded to 45-degree parts around each wind: 22.4 is still north, 22.5 is already northeast,
    // 359 is north again and -90 counts as west. The code 999 has no words, so that part of the
    // sentence drops out.
    const Case cases[] = {
        {{"11", "6", 225, "302", "VR"}, "vrijdag, 11 graden, regen, windkracht 6 uit het zuidwesten"},
        {{"-3", "2", 359, "338", "MA"}, "maandag, -3 graden, zware sneeuw, windkracht 2 uit het noorden"},
        {{"20", "0", 22.4, "999", "ZO"}, "zondag, 20 graden, windkracht 0 uit het noorden"},
        {{"20", "1", 22.5, "113", "WO"}, "woensdag, 20 graden, zonnig, windkracht 1 uit het noordoosten"},
        {{"8", "9", -90, "248", "DI"}, "dinsdag, 8 graden, mist, windkracht 9 uit het westen"},
    };
    for (const auto& c : cases) EXPECT_EQ(modules::daySentence(c.day), c.said);
}

// The forecast service's list of weather codes: each has a picture, several share a drawing.
TEST(Weather, EveryCodeOfTheServiceHasAPictureAndWords) {
    const int codes[] = {113, 116, 119, 122, 143, 176, 179, 182, 185, 200, 227, 230, 248, 260, 263, 266,
                         281, 284, 293, 296, 299, 302, 305, 308, 311, 314, 317, 320, 323, 326, 329, 332,
                         335, 338, 350, 353, 356, 359, 362, 365, 368, 371, 374, 377, 386, 389, 392, 395};
    AppRig rig;
    for (const int code : codes) {
        // The ASSERT is needed because the picture is dereferenced right after it.
        const auto picture = rig.library->picture("pictures/p" + std::to_string(code) + ".png");
        ASSERT_TRUE(picture) << code;
        EXPECT_EQ(picture->width, 64) << code;
        EXPECT_EQ(picture->height, 64) << code;
        EXPECT_FALSE(modules::weerWoorden(std::to_string(code)).empty()) << code;
    }
}

TEST(WeatherScreen, FiveBarsTurnInOneAfterAnotherAndTheForecastPageShows) {
    WeatherRig w;
    EXPECT_EQ(w.rig.app->nav().scherm, state::Scherm::weer);
    const auto reqs = w.rig.device->net().requestsTo("http://127.0.0.1:8470/free/v1/weather.ashx");
    ASSERT_EQ(reqs.size(), 1U);
    // The place, the number of days and the key all travel in the address, so the whole of it is
    // compared, with the key taken from the same settings the app uses.
    EXPECT_EQ(reqs[0].url,
              "http://127.0.0.1:8470/free/v1/weather.ashx?q=Vevuzu&format=xml&num_of_days=5&key=" +
                  demoSettings().get("weatherkey"));
    // After 50 ms the bars exist but have not begun to turn, so this is the moment to read their
    // starting state: invisible and turned by 40 degrees.
    w.rig.device->advance(50);
    const auto& bars = w.weer().widget().balken();
    ASSERT_EQ(bars.size(), 5U);
    EXPECT_EQ(bars[0]->alpha(), 0);
    EXPECT_EQ(bars[0]->rotationY(), 40);
    EXPECT_EQ(bars[1]->x(), 80);
    EXPECT_EQ(bars[0]->childAs<stage::TextField>("temp_txt")->text(), "14°");
    // The expected scale is 0.75 divided by 221.95/180, about 0.608.
    EXPECT_NEAR(w.weer().widget().node().child("balken_mc")->scaleX(), 0.75 / (221.95 / 180), 1e-9);
    EXPECT_TRUE(bars[0]->find("pic_mc.beeld"));   // code 113 has a picture
    EXPECT_FALSE(bars[3]->find("pic_mc.beeld"));  // code 999 has none
    // At 270 ms the first bar is on its way and the second has not started, which shows that they
    // come in one after another.
    w.rig.device->advance(220);
    EXPECT_GT(bars[0]->alpha(), 0);
    // The fade and the turn share the quadratic ease-out.
    EXPECT_NEAR(bars[0]->alpha(), 1 - bars[0]->rotationY() / 40, 1e-9);
    EXPECT_EQ(bars[1]->alpha(), 0);
    // This is long enough for all five bars to finish, so the end values can be compared exactly.
    w.rig.device->advance(3000);
    for (const auto& b : bars) {
        EXPECT_EQ(b->alpha(), 1);
        EXPECT_EQ(b->rotationY(), 0);
    }
    // The arrow takes the wind direction of the current conditions, 270, and the sentence below
    // calls it west.
    EXPECT_EQ(bars[0]->find("windvaan.pijl")->rotation(), 270);
    // A reader hears each day as one sentence, not its column of figures, as an item of the forecast.
    EXPECT_EQ(bars[0]->access().role, stage::Role::ListItem);
    EXPECT_EQ(w.weer().widget().node().child("balken_mc")->access().role, stage::Role::List);
    // The label starts with the name of the day, so just the part after it is compared.
    EXPECT_TRUE(bars[0]->access().label.ends_with(", 14 graden, zonnig, windkracht " +
                                                  bars[0]->childAs<stage::TextField>("wk_txt")->text() +
                                                  " uit het westen"))
        << bars[0]->access().label;
    EXPECT_EQ(bars[3]->access().label.find("graden, windkracht"), bars[3]->access().label.find("graden"))
        << "a code without words says no weather: " << bars[3]->access().label;
    ASSERT_TRUE(w.view().attached());
    EXPECT_NE(w.view().html().find("<B>Zon &amp; wolken</B>"), std::string::npos);
    // Position 0 means that the page begins with this title.
    EXPECT_EQ(w.view().html().find("<head><title>Weer in Vevuzu</title>"), 0U);  // named as the screen
    // The text stops at the page's name, so the query behind the radar's address is left open.
    EXPECT_NE(w.view().html().find("<iframe src=\"http://127.0.0.1:8470/buienradar/lokalebuienradar.aspx"),
              std::string::npos);
    // The radar is named for a screen reader.
    EXPECT_NE(w.view().html().find("title=\"Regenradar\"></iframe>"), std::string::npos);
    EXPECT_FALSE(w.rig.app->lader().ladernu);
}

TEST(WeatherScreen, ClosingBeforeTheFeedAnswersLeavesNothingBehind) {
    // With a feed that never answers the loading sign stays on, so closing has to switch it off
    // itself; no reply will come to do it.
    WeatherRig w(sim::Reply::never());
    EXPECT_TRUE(w.rig.app->lader().ladernu);
    w.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(w.rig.app->nav().scherm, state::Scherm::voorpagina);
    // The web view must be detached at once, while the screen's own node is given 400 ms to leave.
    EXPECT_FALSE(w.view().attached());
    EXPECT_FALSE(w.rig.app->lader().ladernu);
    w.rig.device->advance(400);
    EXPECT_EQ(w.weer().node()->parent(), nullptr);
    // The screen is opened a second time and closed with the arrow, so reopening after an
    // unfinished load and the other way of closing are both covered.
    tapCentre(*w.rig.device, *w.rig.app->run().display.bovenbalk->find("wlijst2.weer"));
    w.rig.device->advance(350);
    tapCentre(*w.rig.device, *w.weer().node()->find("widgetbalk.terug_btn"));
    EXPECT_EQ(w.rig.app->nav().scherm, state::Scherm::voorpagina);
    EXPECT_FALSE(w.view().attached());
}

TEST(WeatherScreen, TheForecastsFormattingShowsAndItsScriptsDoNot) {
    // The markup is escaped in the XML, so reading it gives real tags. The bold tag is put in the
    // page as it is, while the script tag is escaped again and shows as plain text.
    WeatherRig w(sim::Reply::ok(
        "<r><weergegevens><verwachting_vandaag><titel>Zon</titel><tekst>Het blijft &lt;b&gt;droog&lt;/b&gt;."
        "&lt;script&gt;x()&lt;/script&gt;</tekst></verwachting_vandaag></weergegevens></r>"));
    const std::string page = w.view().html();
    EXPECT_NE(page.find("Het blijft <b>droog</b>.&lt;script&gt;x()&lt;/script&gt;"), std::string::npos)
        << page;
    // The whole page is searched, so it may hold no script tag of its own either.
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(WeatherScreen, TheServicesErrorIsShownInsteadOfBars) {
    WeatherRig w;
    // The second reply is handed straight to the widget of a screen that has already shown a good
    // forecast, so no new request is needed.
    w.weer().widget().processXML(forecast("Unable to find any matching weather location"));
    auto msg = w.weer().widget().node().child("errorbericht");
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->childAs<stage::TextField>("error_txt")->text(),
              "De weer feed geeft de volgende error: Unable to find any matching weather location");
}

}  // namespace

namespace {

// The header names ISO-8859-1, in which the bytes 93 and 94 are control codes. They must still be
// read as curly quotes, their meaning in windows-1252.
TEST(WeatherScreen, AForecastTextInWindows1252ReadsRight) {
    // "Koud: -2 °C, “glad”" in windows-1252, the charset given only by the HTTP header.
    WeatherRig w(
        sim::Reply::okTyped("<buienradarnl><weergegevens><verwachting_vandaag><titel>Koud: -2 \xB0"
                            "C, \x93glad\x94</titel></verwachting_vandaag></weergegevens></buienradarnl>",
                            "text/xml; charset=ISO-8859-1"));
    // The page holds the same text in UTF-8, where the degree sign takes two bytes and each quote
    // three. The literal is split before the C because a hex escape takes in every hex digit that
    // follows it.
    EXPECT_NE(w.view().html().find("<B>Koud: -2 \xC2\xB0"
                                   "C, \xE2\x80\x9Cglad\xE2\x80\x9D</B>"),
              std::string::npos)
        << w.view().html();
}

}  // namespace

// Without a connection the weather screen shows the forecast and the text last read, with the
// offline note; nothing is kept under the service's address, which carries its key.
TEST(WeatherScreen, WithoutAConnectionTheForecastLastReadShowsWithTheNote) {
    WeatherRig w;
    // The first run is online and gets time to read and keep both the forecast and the text.
    w.rig.device->advance(3000);
    for (const auto& key : w.rig.device->kept().keys(""))
        EXPECT_EQ(key.find(demoSettings().get("weatherkey")), std::string::npos) << key;
    // The restart clears what the app held in memory, so the screen below can draw only on what
    // the device kept.
    w.rig.restartProcess();
    // The connection is cut before the app starts again, so its requests fail from the very first
    // one.
    w.rig.device->net().route("http://127.0.0.1:*", sim::Reply::ioError());
    w.rig.startOnFrontPage(8000);
    w.rig.openFromMenu("wlijst2.weer", 350);
    w.rig.device->advance(3000);
    EXPECT_EQ(w.rig.app->nav().scherm, state::Scherm::weer);
    // Falling back on kept copies must not count as a failed load.
    EXPECT_FALSE(w.weer().laadstaat().hasFailed());
    ASSERT_EQ(w.weer().widget().balken().size(), 5U);
    EXPECT_EQ(w.weer().widget().balken()[0]->childAs<stage::TextField>("temp_txt")->text(), "14°");
    EXPECT_TRUE(w.view().attached());
    EXPECT_NE(w.view().html().find("<B>Zon &amp; wolken</B>"), std::string::npos);
    auto band = w.rig.app->root().child("offlinebalk");
    ASSERT_TRUE(band && band->parent());
    // Only the start of the note is compared, up to the day, since the rest of the text follows
    // from the moment of the last update.
    EXPECT_TRUE(
        band->childAs<stage::TextField>("tekst_txt")->text().starts_with("Offline - bijgewerkt dinsdag "));
}
