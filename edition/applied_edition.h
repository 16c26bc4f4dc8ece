#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "edition/edition_file.h"

namespace edition {

// What the week's edition file put in force: the category table, the statement, the version notice
// and the advertisements. Only the edition reader writes it; it starts from the built-in values.
struct AppliedEdition {
    std::string hashtag;
    std::string partneremail;
    std::string stellingperiode;
    std::vector<std::string> categorieNaamArray;
    std::vector<std::string> categorieUrlArray;
    std::vector<int> categorieBronArray;
    std::vector<std::string> categorieAcArray;
    std::array<int, 4> vpcat{0, 1, 2, 3};
    std::optional<std::string> categorieAcTotaal;
    std::string nversie;
    std::string versieurl;
    std::string TWIURL;         // the menu's tweet wall
    std::string stellingTitel;  // title of the menu's statement tile
    std::array<std::string, 7> STEdatum, STEdag, STEstelling;
    std::string svdd;         // the statement shown
    std::string SVDDvandaag;  // the day (or Monday) whose tweets the statement's wall shows
    AdvertList GHBad, BHad, BAad;
    std::vector<AdvertList> BCad;
    std::vector<std::string> apcatnamen, apcatnummers;
    std::vector<int> BHrand, BArand;
};

// Where the front page's blocks and banners lie; the edition reader lays it out.
struct VoorpaginaIndeling {
    // The height of a block's row and of a banner row.
    static constexpr double Nhoog = 67.9999999932;
    static constexpr double BHhoog = 66.66666666666;
    std::array<double, 4> catby{};  // y of each block's first row
    double NstartY = 0;
    std::vector<double> BHadY;
    std::array<int, 4> bannerNaBlok{-1, -1, -1, -1};  // the banner slot below each block, or -1
};

}  // namespace edition
