#pragma once

#include <optional>

#include "state/screen.h"

namespace state {

// Who owns the finger (`interkeus`): the list scrolls, the slider slides, or neither.
enum class Gebaar { lijst, slider, los };
// The category window's mode (`sp`): a category list or the offers.
enum class CatModus { nee, add };

// The modes as the app has always written them ("lijst", "add", ...), for reports and trees.
[[nodiscard]] constexpr const char* naam(Gebaar g) {
    return g == Gebaar::lijst ? "lijst" : g == Gebaar::slider ? "slider" : "los";
}
[[nodiscard]] constexpr const char* naam(CatModus m) {
    return m == CatModus::nee ? "nee" : "add";
}

// What is in front and what is in progress. The root's navigation owns it; the areas read it
// through `appbasis::nav()` and change it through the root's named operations.
struct Navigatie {
    Scherm scherm = Scherm::voorpagina;
    bool berichtbezig = false;  // an article is being opened: back and the top bar do nothing
    int berichtniveau = 0;      // 1 after following a link inside the article
    bool Alklik = false;        // the tap lock: a tap's action is not finished, no other tap is taken
    bool menuNeer = false;
    CatModus sp = CatModus::nee;
    bool catluister = true;  // the top bar's category button is armed
    bool addKnop = true;     // the top bar's offers button is armed
    bool voorpaginaKnop = true;
    bool adgeklikt = false;    // the offers list is open and its viewing time runs
    bool onderbroken = false;  // the category window was left: a fill still running stops
    std::optional<double> vorigSchermY;
    bool menueerst = false;
    std::optional<int> huidigCat;
    bool catGevuld = false;
    Gebaar interkeus = Gebaar::lijst;
    friend bool operator==(const Navigatie&, const Navigatie&) = default;
};

}  // namespace state
