/*
 * Puts a forecast day into one Dutch sentence for a screen reader. daySentence() writes out the
 * weekday and gets the weather words from weerWoorden() and the wind direction from windUit().
 * Both look-ups return views of string literals, which stay valid for the whole run, and nothing
 * here keeps state.
 */
#include "modules/weather_words.h"

#include <array>
#include <cmath>
#include <utility>

namespace modules {

namespace {

// The service's weather codes, one picture each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> kWoorden{{
    {"113", "zonnig"},
    {"116", "half bewolkt"},
    {"119", "bewolkt"},
    {"122", "zwaar bewolkt"},
    {"143", "nevel"},
    {"176", "kans op een bui"},
    {"179", "kans op sneeuw"},
    {"182", "kans op natte sneeuw"},
    {"185", "kans op ijzel"},
    {"200", "kans op onweer"},
    {"227", "stuifsneeuw"},
    {"230", "sneeuwstorm"},
    {"248", "mist"},
    {"260", "ijsmist"},
    {"263", "plaatselijk lichte motregen"},
    {"266", "lichte motregen"},
    {"281", "ijzel"},
    {"284", "zware ijzel"},
    {"293", "plaatselijk lichte regen"},
    {"296", "lichte regen"},
    {"299", "af en toe regen"},
    {"302", "regen"},
    {"305", "af en toe zware regen"},
    {"308", "zware regen"},
    {"311", "lichte onderkoelde regen"},
    {"314", "onderkoelde regen"},
    {"317", "lichte natte sneeuw"},
    {"320", "natte sneeuw"},
    {"323", "plaatselijk lichte sneeuw"},
    {"326", "lichte sneeuw"},
    {"329", "plaatselijk sneeuw"},
    {"332", "sneeuw"},
    {"335", "plaatselijk zware sneeuw"},
    {"338", "zware sneeuw"},
    {"350", "hagel"},
    {"353", "lichte regenbuien"},
    {"356", "regenbuien"},
    {"359", "zware stortbuien"},
    {"362", "lichte buien met natte sneeuw"},
    {"365", "buien met natte sneeuw"},
    {"368", "lichte sneeuwbuien"},
    {"371", "sneeuwbuien"},
    {"374", "lichte hagelbuien"},
    {"377", "hagelbuien"},
    {"386", "lichte regen met onweer"},
    {"389", "regen met onweer"},
    {"392", "lichte sneeuw met onweer"},
    {"395", "sneeuw met onweer"},
}};

// Clockwise from north in steps of 45 degrees; windUit() uses the step number as the index, so the
// order is fixed.
constexpr std::array<std::string_view, 8> kRichtingen{"het noorden",    "het noordoosten", "het oosten",
                                                      "het zuidoosten", "het zuiden",      "het zuidwesten",
                                                      "het westen",     "het noordwesten"};

// Must keep the order of kWeekdagen, because daySentence() pairs the two by index.
constexpr std::array<std::string_view, 7> kDagen{"maandag", "dinsdag",  "woensdag", "donderdag",
                                                 "vrijdag", "zaterdag", "zondag"};

}  // namespace

// Compares the code as text, so it must match an entry exactly; "0113" finds nothing.
std::string_view weerWoorden(std::string_view code) {
    for (const auto& [c, w] : kWoorden) {
        if (c == code) return w;
    }
    return {};
}

std::string_view windUit(double degrees) {
    // Brings the angle into 0 up to 360. fmod keeps the sign, hence the added 360 and the second
    // fmod: -90 becomes 270, and 725 becomes 5.
    const double d = std::fmod(std::fmod(degrees, 360) + 360, 360);
    // Rounds to the nearest point, and the remainder brings step 8 back to north: 350 / 45 is 7.8,
    // which rounds to 8 and gives index 0.
    return kRichtingen[static_cast<std::size_t>(std::lround(d / 45)) % kRichtingen.size()];
}

std::string daySentence(const WeatherDay& day) {
    std::string out;
    for (std::size_t i = 0; i < kDagen.size(); ++i) {
        if (day.dagnaam == kWeekdagen[i]) out = kDagen[i];
    }
    // A day name that is not in kWeekdagen is spoken as it came.
    if (out.empty()) out = day.dagnaam;
    out += ", " + day.temperatuur + " graden";
    if (const auto w = weerWoorden(day.code); !w.empty()) out += ", " + std::string(w);
    out += ", windkracht " + day.windkracht + " uit " + std::string(windUit(day.windrichting));
    return out;
}

}  // namespace modules
