#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace state {

// The edition settings: what makes the app the app of one newspaper. Assigned at every start from
// the built-in values and the settings file; read-only afterwards.
struct EditieInstellingen {
    int uitgaveBI = 13;
    int partnerid = 6;
    std::string platformBI = "and";
    std::string mediumBI = "SP";
    std::string versie = "V1.4";
    std::string uitgavenaam = "De Zandvoeter";
    std::string delenbasis;
    std::string radarUrl;
    std::string sliderURL;
    std::string serverurl1;
    std::string serverurl2;
    std::string savenurl;  // the secure server of the same operator
    std::vector<std::string> maanden;
    // The built-in values that the edition file may replace.
    std::string hashtag = "ZOROZIR";
    std::string partneremail;
    std::string stellingperiode = "dag";
    std::vector<std::string> categorieNaamArray;
    std::vector<std::string> categorieUrlArray;
    std::vector<int> categorieBronArray;
    std::vector<std::string> categorieAcArray;
    std::array<int, 4> vpcat{0, 1, 2, 3};
};

// What a full restart (`TotaalVervers`) keeps; everything else is made anew. The fallback state,
// so that a restart caused by a failing server asks the fallback server, and the front-page blocks'
// names and feed addresses that the fallback handling prepares.
struct SurvivesRestart {
    int error = 0;
    std::string serverurl;
    std::array<std::string, 4> catnaam, catURL;
    friend bool operator==(const SurvivesRestart&, const SurvivesRestart&) = default;
};

// The dates and addresses of this start.
struct DezeStart {
    platform::LocalDateTime vandaag;
    platform::LocalDateTime maandag;  // the Monday of this week
    int huidigweek = 0;
    int huidigjaar = 0;
    int dagnummer = 0;
    std::string proxyurl;
    std::string advURL;
};

// The logical canvas: 320 units wide, scaled by `verhouding` to the screen's pixels.
struct Canvas {
    int schermResX = 0;
    int schermResY = 0;
    double verhouding = 1;
    double schermhoog = 480;
};

// The values kept on the device.
struct Opgeslagen {
    std::optional<std::string> AppGUID;
    std::optional<std::string> tipnaam;
    std::optional<std::string> tipemail;
};

// The loading indicator and the splash.
struct Lader {
    bool ladernu = false;     // the indicator shows: something is loading
    bool laderboven = false;  // the next showing is at the top (else at the bottom)
    bool gestart = false;     // the splash has gone after the first build of the front page
};

// The moments that the usage reports measure from.
struct StatistiekTijden {
    double appOpen = 0;   // the last return to the foreground
    double appOpen2 = 0;  // the last start
    double appSluit = 0;
    double admomentOpen = 0;  // the offers list opened
    double TimerAdOpen = 0, TimerAdSluit = 0, TimerAd = 0;
    int laatsteAd = 0;  // the banner whose target the web panel shows
    int BAlaatst = 0;   // the full-screen offer shown
};

}  // namespace state
