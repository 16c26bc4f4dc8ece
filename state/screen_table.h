#pragma once

#include <array>
#include <cstdint>

#include "state/screen.h"

namespace state {

// A pane of the list on arrival at a screen: shown at full height, hidden (taking no room), or
// left as it is (the screens over the list keep what is under them).
enum class Vlak : std::uint8_t { blijft, toon, verberg };

struct Vlakken {
    Vlak voorpagina = Vlak::blijft;  // voorpagina_mc
    Vlak categorie = Vlak::blijft;   // categorie_mc
    Vlak catkeus = Vlak::blijft;     // catkeus_mc
    friend constexpr bool operator==(const Vlakken&, const Vlakken&) = default;
};

// What the top bar's front-page button does on a screen.
enum class VoorpaginaKnop : std::uint8_t {
    niets,                  // already there, or a screen of its own (a module, a dialog, a landscape view)
    artikelDicht,           // the article slides out towards the front page
    artikelCategorieDicht,  // the article slides out; the front page shows from its top
    categorieDicht,         // the category window closes; a fill under way stops
    catKeusDicht,           // the category choice closes
};

// What the back key does on a screen, once the menu rule before the table did not apply.
enum class Terug : std::uint8_t {
    afsluitvraag,       // the exit dialog opens
    artikel,            // the article goes back a level or closes; over the front page a freshness check
    catKeusDicht,       // closes towards the front page, then a freshness check
    categorieVerlaten,  // leaves the category window; a fill under way stops
    dialoogDicht,       // the exit dialog closes
    aanbiedingDicht,    // the full-screen offer closes
    module,             // the module that owns the screen goes back
    niets,              // the landscape views close when the phone is turned upright
};

// What turning the phone does on a screen.
enum class Draaien : std::uint8_t {
    niets,
    grootSlider,  // sideways: the big slider of the list's pictures (not over the offers list)
    grootBeeld,   // sideways: the article's picture enlarged, when it has one
    sluit,        // any turn closes the landscape view
};

// One row per screen: everything the navigation decides by the screen number.
struct SchermRij {
    Scherm scherm;
    Vlakken vlakken;
    VoorpaginaKnop voorpaginaKnop;
    Terug terug;
    Draaien draaien;
};

namespace detail {
inline constexpr Vlakken kAlleenVoorpagina{Vlak::toon, Vlak::verberg, Vlak::verberg};
inline constexpr Vlakken kAlleenCategorie{Vlak::verberg, Vlak::toon, Vlak::verberg};
inline constexpr Vlakken kAlleenCatKeus{Vlak::verberg, Vlak::verberg, Vlak::toon};
inline constexpr Vlakken kBlijft{};
}  // namespace detail

// The screens in the order of their numbers.
inline constexpr std::array<SchermRij, 21> kSchermen{{
    {Scherm::voorpagina, detail::kAlleenVoorpagina, VoorpaginaKnop::niets, Terug::afsluitvraag,
     Draaien::grootSlider},
    {Scherm::artikelVoorpagina, detail::kBlijft, VoorpaginaKnop::artikelDicht, Terug::artikel,
     Draaien::grootBeeld},
    {Scherm::categorie, detail::kAlleenCategorie, VoorpaginaKnop::categorieDicht, Terug::categorieVerlaten,
     Draaien::grootSlider},
    {Scherm::artikelCategorie, detail::kBlijft, VoorpaginaKnop::artikelCategorieDicht, Terug::artikel,
     Draaien::grootBeeld},
    {Scherm::catKeus, detail::kAlleenCatKeus, VoorpaginaKnop::catKeusDicht, Terug::catKeusDicht,
     Draaien::niets},
    {Scherm::stelling, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::weer, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::delen, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::advertentie, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::sluiten, detail::kBlijft, VoorpaginaKnop::niets, Terug::dialoogDicht, Draaien::niets},
    {Scherm::aanbieding, detail::kBlijft, VoorpaginaKnop::niets, Terug::aanbiedingDicht, Draaien::niets},
    {Scherm::adverteren, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::tekstgrootte, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::stellingHoe, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::grootBeeld, detail::kBlijft, VoorpaginaKnop::niets, Terug::niets, Draaien::sluit},
    {Scherm::grootSlider, detail::kBlijft, VoorpaginaKnop::niets, Terug::niets, Draaien::sluit},
    {Scherm::tipArtikel, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::tipIllustratie, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::tipVermelding, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::tipVersturen, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
    {Scherm::tipBezig, detail::kBlijft, VoorpaginaKnop::niets, Terug::module, Draaien::niets},
}};

namespace detail {
// Every enumerator of `Scherm`, as a switch without a default: a screen added to the enum and not
// here stops the build (the warning is an error in this header whatever the build's flags).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
[[nodiscard]] constexpr bool isScherm(int n) {
    switch (static_cast<Scherm>(n)) {
        case Scherm::voorpagina:
        case Scherm::artikelVoorpagina:
        case Scherm::categorie:
        case Scherm::artikelCategorie:
        case Scherm::catKeus:
        case Scherm::stelling:
        case Scherm::stellingHoe:
        case Scherm::weer:
        case Scherm::delen:
        case Scherm::advertentie:
        case Scherm::sluiten:
        case Scherm::aanbieding:
        case Scherm::adverteren:
        case Scherm::tekstgrootte:
        case Scherm::grootBeeld:
        case Scherm::grootSlider:
        case Scherm::tipArtikel:
        case Scherm::tipIllustratie:
        case Scherm::tipVermelding:
        case Scherm::tipVersturen:
        case Scherm::tipBezig:
            return true;
    }
    return false;
}
#pragma GCC diagnostic pop

// Screen numbers stay below this (the check below looks at every number under it).
inline constexpr int kSchermNummers = 1000;

[[nodiscard]] constexpr const SchermRij* vind(Scherm s) {
    for (const auto& r : kSchermen) {
        if (r.scherm == s) return &r;
    }
    return nullptr;
}

// Without comparing addresses: GCC with the sanitizers cannot do that at compile time.
[[nodiscard]] constexpr bool heeftRij(Scherm s) {
    for (const auto& r : kSchermen) {
        if (r.scherm == s) return true;
    }
    return false;
}

// Every screen has its row: a screen without one stops the build here.
[[nodiscard]] constexpr bool elkSchermHeeftEenRij() {
    for (int n = 0; n < kSchermNummers; ++n) {
        if (isScherm(n) && !heeftRij(static_cast<Scherm>(n))) return false;
    }
    for (const auto& r : kSchermen) {
        if (nummer(r.scherm) < 0 || nummer(r.scherm) >= kSchermNummers) return false;
    }
    return true;
}
static_assert(elkSchermHeeftEenRij(), "every Scherm needs its row in kSchermen");
}  // namespace detail

// The row of a screen. Every screen has one (checked when the table is built).
[[nodiscard]] constexpr const SchermRij& rij(Scherm s) {
    return *detail::vind(s);
}

namespace detail {
[[nodiscard]] constexpr bool oplopend() {
    for (std::size_t i = 1; i < kSchermen.size(); ++i) {
        if (nummer(kSchermen[i - 1].scherm) >= nummer(kSchermen[i].scherm)) return false;
    }
    return true;
}
static_assert(oplopend(), "one row per screen, in the order of the numbers");
}  // namespace detail

}  // namespace state
