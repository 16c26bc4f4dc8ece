/*
 * Moves the reader between the front page, the category window, the category choice, articles and
 * the menu. The button handlers test their locks in `nav_` first, then change what is in front
 * through `gaNaar`, which stores the screen and shows or hides the list's panes. Locks given back
 * after an animation are reset in completions guarded by `run_->leven`. A visit to the offers
 * starts in `naarAddF` and is reported by `eindeAanbiedingen`, which the ways out call. Code that
 * needs the old screen must read `nav_.scherm` before `gaNaar` overwrites it.
 */
#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/category_window.h"
#include "news/front_page.h"
#include "news/pane.h"
#include "news/scroll_list.h"
#include "shell/appbasis.h"
#include "shell/run.h"
#include "stage/touch.h"
#include "state/layout.h"
#include "state/screen_table.h"

namespace shell {

using news::toonVlak;
using state::CatModus;
using state::Gebaar;
using state::kRest;
using state::kTopBarHeight;
using state::Scherm;
using state::VoorpaginaKnop;

// The screen's row says which panes of the list show on arrival; the rest is the caller's.
void appbasis::gaNaar(Scherm s) {
    nav_.scherm = s;
    const auto& vlakken = state::rij(s).vlakken;
    // A pane marked `blijft` is not touched, so whether it shows then depends on the screen
    // before.
    const auto pas = [this](const char* name, state::Vlak v) {
        if (v != state::Vlak::blijft) run_->scrollList.showPane(name, v == state::Vlak::toon);
    };
    pas("voorpagina_mc", vlakken.voorpagina);
    pas("categorie_mc", vlakken.categorie);
    pas("catkeus_mc", vlakken.catkeus);
}

// The caller keeps the returned connections; the run holds them in `topbarKnoppen`, so the buttons
// work for as long as that run lasts.
std::vector<stage::ScopedConnection> appbasis::connectTopBar(stage::Node& bar) {
    std::vector<stage::ScopedConnection> knoppen;
    auto on = [this, &bar, &knoppen](const char* name, void (appbasis::*fn)()) {
        knoppen.push_back(stage::onRelease(bar, name, [this, fn] { (this->*fn)(); }));
    };
    on("voorpagina_btn", &appbasis::naarVP);
    on("add_btn", &appbasis::naarAddF);
    on("categorie_btn", &appbasis::naarCat);
    on("menu_btn", &appbasis::naarMenu);
    if (auto pijl = bar.child("pijl_mc")) {
        pijl->setMouseEnabled(false);
        pijl->setMouseChildren(false);
    }
    return knoppen;
}

void appbasis::regad() {
    const auto tijd = edition::wholeSeconds(tijden_.admomentOpen, stage().now());
    run_->statistieken.send("aanbiedingen", {{"tijd", std::to_string(tijd)}});
}

// Takes the tap lock. False means an earlier tap still holds it and the caller should do nothing;
// the lock is released where a handler sets `Alklik` to false, as the top bar's handlers and the
// back key do.
bool appbasis::beginTap() {
    if (nav_.Alklik) return false;
    nav_.Alklik = true;
    return true;
}

// The top bar and the back key stay armed while the window fills: leaving it stops the fill.
void appbasis::vullenBegint() {
    nav_.onderbroken = false;
}

void appbasis::vullenKlaar() {
    nav_.addKnop = true;
    nav_.catluister = true;
}

// The flag is cleared before reporting, so calling this on several ways out still gives one report
// for each visit begun by `naarAddF`.
void appbasis::eindeAanbiedingen() {
    if (!nav_.adgeklikt) return;
    nav_.adgeklikt = false;
    regad();
}

// `voorpaginaKnop` is off while an article closes, so a second tap cannot start the close again.
// `naarVPv` itself does not test this lock.
void appbasis::naarVP() {
    if (nav_.voorpaginaKnop) naarVPv();
}

void appbasis::naarVPv() {
    if (nav_.berichtbezig) return;
    if (checkververs(true)) return;
    eindeAanbiedingen();
    nav_.Alklik = false;
    // False keeps `menuSchuif` from bringing the article back as the menu goes up, since the
    // article is about to be closed or emptied.
    if (nav_.menuNeer) menuSchuif(false);
    switch (state::rij(nav_.scherm).voorpaginaKnop) {
        case VoorpaginaKnop::artikelDicht:
            nav_.voorpaginaKnop = false;
            sluitNaarVoorpagina();
            break;
        case VoorpaginaKnop::artikelCategorieDicht:
            nav_.voorpaginaKnop = false;
            // The front page shows from its top: the kept position is the category list's.
            run_->scrollList.forgetPosition();
            sluitNaarVoorpagina();
            run_->scrollList.paneToTop("voorpagina_mc");
            break;
        // Leaving the category window takes one step more than leaving the choice; after that both
        // go to the front page in the same way.
        case VoorpaginaKnop::categorieDicht:
            run_->categorie.verlaten();
            [[fallthrough]];
        case VoorpaginaKnop::catKeusDicht:
            // True only when coming from the category window, where a fill may be under way. It
            // has to be worked out before `gaNaar` below changes `nav_.scherm`.
            nav_.onderbroken = nav_.scherm == Scherm::categorie;
            run_->scrollList.stopGlide();
            run_->artikel.leegberichtDF();
            gaNaar(Scherm::voorpagina);
            run_->scrollList.paneToTop("voorpagina_mc");
            run_->scrollList.place(0, kRest);
            run_->artikel.hideBar();
            nav_.catluister = true;
            nav_.addKnop = true;
            nav_.sp = CatModus::nee;
            break;
        case VoorpaginaKnop::niets:
            break;
    }
}

void appbasis::naarAddF() {
    if (nav_.berichtbezig || !nav_.addKnop) return;
    nav_.adgeklikt = true;
    tijden_.admomentOpen = stage().now();
    nav_.Alklik = false;
    // Off while the offers fill, so a second tap does not start the fill again; `vullenKlaar`
    // turns it back on, as do the handlers that lead elsewhere.
    nav_.addKnop = false;
    toonCategorieScherm(Scherm::categorie, CatModus::add);
    // Without a chosen category the window is filled for -1.
    run_->categorie.vulCatvenster(nav_.huidigCat.value_or(-1));
}

// The category window (3) or the category choice (5) in front, at the top of the list, with the
// front page hidden and any article emptied at once.
void appbasis::toonCategorieScherm(Scherm nieuwScherm, CatModus modus) {
    if (nav_.menuNeer) menuSchuif(false);
    run_->scrollList.arm();
    nav_.sp = modus;
    run_->scrollList.stopGlide();
    gaNaar(nieuwScherm);
    run_->artikel.leegberichtDF();
    run_->scrollList.place(0, kRest);
    run_->artikel.hideBar();
}

void appbasis::naarCat() {
    if (!nav_.catluister || checkververs(false)) return;
    naarCat2();
}

void appbasis::naarCat2() {
    if (nav_.berichtbezig) return;
    // Tested here because `toonCategorieScherm` below replaces the screen, after which the window
    // would no longer be seen as the one being left.
    if (nav_.scherm == Scherm::categorie) run_->categorie.verlaten();
    eindeAanbiedingen();
    nav_.Alklik = false;
    nav_.catluister = false;
    nav_.addKnop = true;
    toonCategorieScherm(Scherm::catKeus, CatModus::nee);
    // The choice is built once per run; building it arms the category button again.
    if (!nav_.catGevuld) {
        nav_.catGevuld = true;
        run_->categorie.vulCatKeus();
    } else {
        nav_.catluister = true;
    }
}

void appbasis::naarMenu() {
    if (nav_.berichtbezig) return;
    if (checkververs(false)) return;
    nav_.Alklik = false;
    nav_.addKnop = true;
    menuSchuif(true);
    eindeAanbiedingen();
}

// The menu comes down over everything / goes back up; the menu moves the bar, the root keeps
// what is in front.
void appbasis::menuSchuif(bool menuja) {
    // The direction follows from `menuNeer`, not from the argument: `menuja` only says whether an
    // article underneath returns on the way up. `naarMenu` passes true both times, so its second
    // press closes the menu and restores the article.
    if (!nav_.menuNeer) {
        run_->artikel.verbergberichtF();
        // Set before the slide ends, so a call made during the slide already takes the way up. The
        // gesture choice and the list's disarming wait for the end of the slide.
        nav_.menuNeer = true;
        run_->menu->slideDown(run_->leven.guard([this] {
            nav_.interkeus = Gebaar::lijst;
            nav_.menueerst = true;
            run_->scrollList.disarm();
        }));
        return;
    }
    const bool overArticle =
        (nav_.scherm == Scherm::artikelVoorpagina || nav_.scherm == Scherm::artikelCategorie) && menuja;
    run_->menu->slideUp(overArticle, run_->leven.guard([this, overArticle] {
        if (overArticle) run_->artikel.berichtTerug2F();
    }));
    nav_.menuNeer = false;
    nav_.interkeus = Gebaar::los;
    run_->scrollList.arm();
}

void appbasis::sluitNaarVoorpagina() {
    // The article is still closing when the screen changes below; the front page button works
    // again only when that is done.
    run_->artikel.close("voorpagina_mc", run_->leven.guard([this] {
        nav_.voorpaginaKnop = true;
        nav_.catluister = true;
    }));
    gaNaar(Scherm::voorpagina);
    nav_.sp = CatModus::nee;
    nav_.catluister = true;
}

void appbasis::sluitNaarCategorie() {
    run_->artikel.close("categorie_mc", run_->leven.guard([this] { nav_.voorpaginaKnop = true; }));
    gaNaar(Scherm::categorie);
    nav_.sp = CatModus::nee;
}

void appbasis::verlaatCategorie() {
    nav_.onderbroken = true;
    run_->categorie.verlaten();
    run_->artikel.leegberichtF();
    eindeAanbiedingen();
    run_->scrollList.stopGlide();
    run_->scrollList.moveTo(kRest);
    // Back leads to where the window was opened from: after `naarAddF`, which stores `add`, to the
    // front page, and with `nee` to the category choice. The value is therefore read before it is
    // reset below.
    if (nav_.sp == CatModus::nee) {
        gaNaar(Scherm::catKeus);
        return;
    }
    run_->scrollList.paneToTop("voorpagina_mc");
    gaNaar(Scherm::voorpagina);
    checkververs(true);
    nav_.sp = CatModus::nee;
    nav_.addKnop = true;
    nav_.catluister = true;
}

}  // namespace shell
