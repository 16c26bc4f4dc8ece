/*
 * Moves the app between front page, category choice, category window, article and menu, for taps
 * on the top bar and for the back key. gaNaar records the new screen and sets the list's panes;
 * the methods around it move the list, the article and the bars. Flags in nav_ gate the buttons,
 * and several are given back at the end of a slide or a fill, so a path that clears one has to
 * lead to a step that sets it again. Slide completions are tied to the run's lifetime, so they do
 * not reach into a run that has been torn down.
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

namespace {
// Seconds for the article's bar; what follows an article opening or closing waits for this slide.
constexpr double kSlide = 0.3;
constexpr double kMenuSlide = 0.5;
}  // namespace

// Null before the list exists or when it has no such pane. The pointer is borrowed from the list,
// so use it at once and do not keep it.
stage::Node* appbasis::vlak(const char* name) const {
    return run_->display.scrolllijst ? run_->display.scrolllijst->child(name).get() : nullptr;
}

// The screen's row says which panes of the list show on arrival; the rest is the caller's.
void appbasis::gaNaar(Scherm s) {
    nav_.scherm = s;
    const auto& vlakken = state::rij(s).vlakken;
    const auto pas = [this](const char* name, state::Vlak v) {
        // `blijft` is a third answer beside show and hide: the pane keeps the state the last
        // screen or the caller gave it.
        if (v != state::Vlak::blijft) toonVlak(vlak(name), v == state::Vlak::toon);
    };
    pas("voorpagina_mc", vlakken.voorpagina);
    pas("categorie_mc", vlakken.categorie);
    pas("catkeus_mc", vlakken.catkeus);
}

// Takes the bar as an argument because it runs while Run is still being constructed, before run_
// can lead to it. The buttons work as long as the returned connections live; Run keeps them in
// topbarKnoppen.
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
        // The arrow is decoration: taps on it go to what lies under it.
        pijl->setMouseEnabled(false);
        pijl->setMouseChildren(false);
    }
    return knoppen;
}

// Reports how long the offers were open, counted from the moment naarAddF stored; call it through
// eindeAanbiedingen, which makes sure there was such a visit.
void appbasis::regad() {
    const auto tijd = edition::wholeSeconds(tijden_.admomentOpen, stage().now());
    run_->statistieken.send("aanbiedingen", {{"tijd", std::to_string(tijd)}});
}

// Takes the tap lock: the first tap gets true, later ones get false until some path clears Alklik,
// such as categorieweg once the article has slid in.
bool appbasis::beginTap() {
    if (nav_.Alklik) return false;
    nav_.Alklik = true;
    return true;
}

// The top bar and the back key stay armed while the window fills: leaving it stops the fill.
void appbasis::vullenBegint() {
    nav_.onderbroken = false;
}

// Gives back the two buttons that naarAddF and naarCat2 switched off before they started a fill.
void appbasis::vullenKlaar() {
    nav_.addKnop = true;
    nav_.catluister = true;
}

// Safe to call from several exits: the flag is cleared with the first call, so one visit to the
// offers gives one report.
void appbasis::eindeAanbiedingen() {
    if (!nav_.adgeklikt) return;
    nav_.adgeklikt = false;
    regad();
}

void appbasis::naarVP() {
    if (nav_.voorpaginaKnop) naarVPv();
}

// Goes to the front page from whatever screen is in front; the screen's row in the table picks the
// way. A busy article or a refresh check that answers true ends it before anything has changed.
void appbasis::naarVPv() {
    if (nav_.berichtbezig) return;
    if (checkververs(true)) return;
    eindeAanbiedingen();
    nav_.Alklik = false;
    // The test is needed because menuSchuif goes by menuNeer and not by its argument: with the
    // menu up, this call would open it. False keeps it from bringing back an article that is being
    // left.
    if (nav_.menuNeer) menuSchuif(false);
    auto list = run_->display.scrolllijst;
    switch (state::rij(nav_.scherm).voorpaginaKnop) {
        case VoorpaginaKnop::artikelDicht:
            // Off until the bar has slid out; naArtikel switches it on again, so a second tap
            // cannot restart the closing.
            nav_.voorpaginaKnop = false;
            sluitNaarVoorpagina();
            break;
        case VoorpaginaKnop::artikelCategorieDicht:
            nav_.voorpaginaKnop = false;
            run_->artikel.leegberichtF();
            stage().tweens().stopAll(*list);
            run_->scrollList.disarm();
            // The front page shows from its top: the remembered position is the category list's.
            nav_.vorigSchermY.reset();
            // Unlike sluitNaarVoorpagina this starts from an article over a category. With the
            // remembered position emptied, naArtikel falls back to kRest when the slide ends.
            stage().tweens().to(run_->display.itemnav, stage::Prop::X, 320, kSlide, stage::Ease::QuadOut,
                                run_->leven.guard([this] { tekstweg(); }));
            gaNaar(Scherm::voorpagina);
            vlak("voorpagina_mc")->setY(0);
            list->setY(kRest);
            nav_.sp = CatModus::nee;
            break;
        case VoorpaginaKnop::categorieDicht:
            run_->categorie.verlaten();
            [[fallthrough]];
        case VoorpaginaKnop::catKeusDicht:
            // Has to come before gaNaar, which overwrites nav_.scherm. It is true when the
            // category window is left, also while it is filling, and false from the choice.
            nav_.onderbroken = nav_.scherm == Scherm::categorie;
            stage().tweens().stopAll(*list);
            run_->artikel.leegberichtDF();
            gaNaar(Scherm::voorpagina);
            vlak("voorpagina_mc")->setY(0);
            list->setPos(0, kRest);
            run_->display.itemnav->setX(320);
            // Set here and not left to vullenKlaar, since the fill that would have called it may
            // have been broken off.
            nav_.catluister = true;
            nav_.addKnop = true;
            nav_.sp = CatModus::nee;
            break;
        case VoorpaginaKnop::niets:
            break;
    }
}

// Opens the category window in its offers mode. The button stays off until the fill is done or the
// screen is left, and the time stored here is what regad counts from.
void appbasis::naarAddF() {
    if (nav_.berichtbezig || !nav_.addKnop) return;
    nav_.adgeklikt = true;
    tijden_.admomentOpen = stage().now();
    nav_.Alklik = false;
    nav_.addKnop = false;
    toonCategorieScherm(Scherm::categorie, CatModus::add);
    // Without a current category the window is filled with -1.
    run_->categorie.vulCatvenster(nav_.huidigCat.value_or(-1));
}

// The category window (3) or the category choice (5) in front, at the top of the list, with the
// front page hidden and any article emptied at once.
void appbasis::toonCategorieScherm(Scherm nieuwScherm, CatModus modus) {
    if (nav_.menuNeer) menuSchuif(false);
    run_->scrollList.arm();
    // The mode is remembered for the way back: verlaatCategorie returns to the choice for `nee`
    // and to the front page otherwise.
    nav_.sp = modus;
    stage().tweens().stopAll(*run_->display.scrolllijst);
    gaNaar(nieuwScherm);
    run_->artikel.leegberichtDF();
    run_->display.scrolllijst->setPos(0, kRest);
    run_->display.itemnav->setX(320);
}

void appbasis::naarCat() {
    // The flag is tested first, so a tap on a switched-off button does not start a refresh check
    // either.
    if (!nav_.catluister || checkververs(false)) return;
    naarCat2();
}

void appbasis::naarCat2() {
    if (nav_.berichtbezig) return;
    // Tested while nav_.scherm still holds the old screen; toonCategorieScherm changes it further
    // down.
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
        // Nothing is built on later visits, so no fill will end and switch the button on.
        nav_.catluister = true;
    }
}

void appbasis::naarMenu() {
    if (nav_.berichtbezig) return;
    if (checkververs(false)) return;
    nav_.Alklik = false;
    nav_.addKnop = true;
    menuSchuif(true);
    // The button works both ways, opening and closing, so this also runs on closing; the flag
    // inside keeps that from reporting twice.
    eindeAanbiedingen();
}

// The whole top bar slides down to the bottom edge; the menu's pages above it fill the screen.
void appbasis::menuSchuif(bool menuja) {
    // The pages are drawn as bitmaps during the slide and live again after it. Direction comes
    // from menuNeer alone; `menuja` matters just when the menu goes up, where true means that the
    // user stays on this screen and an article under the menu must come back.
    for (const char* page : {"wlijst1", "wlijst2", "wlijst3"}) {
        if (auto p = run_->display.bovenbalk->child(page)) p->setCacheAsBitmap(true);
    }
    auto pijl = run_->display.bovenbalk->child("pijl_mc");
    auto stopCaching = [this] {
        for (const char* page : {"wlijst1", "wlijst2", "wlijst3"}) {
            if (auto p = run_->display.bovenbalk->child(page)) p->setCacheAsBitmap(false);
        }
    };
    if (!nav_.menuNeer) {
        run_->artikel.verbergberichtF();
        // Changed at the start of the slide, not at its end, so a press during the slide already
        // goes the other way.
        nav_.menuNeer = true;
        stage().tweens().to(run_->display.bovenbalk, stage::Prop::Y, canvas_.schermhoog - kTopBarHeight,
                            kMenuSlide, stage::Ease::StrongOut, run_->leven.guard([this, pijl, stopCaching] {
                                stopCaching();
                                if (pijl) stage().tweens().to(pijl, stage::Prop::Rotation, 180, 0.5);
                                nav_.interkeus = Gebaar::lijst;
                                // Passes the old value before setting it: the first opening gives
                                // false, later ones true. The flip starts when the bar has
                                // arrived, whereas stopFlip comes before the bar leaves.
                                run_->menu->startFlip(nav_.menueerst);
                                nav_.menueerst = true;
                                run_->scrollList.disarm();
                            }));
        return;
    }
    // Worked out now and captured, because the screen may have changed by the time the slide ends.
    const bool overArticle =
        (nav_.scherm == Scherm::artikelVoorpagina || nav_.scherm == Scherm::artikelCategorie) && menuja;
    stage().tweens().to(run_->display.bovenbalk, stage::Prop::Y, 0, kMenuSlide, stage::Ease::StrongOut,
                        run_->leven.guard([this, pijl, overArticle, stopCaching] {
                            stopCaching();
                            if (overArticle) {
                                // Undoes the verbergberichtF of the way down. The arrow is not
                                // turned back in this case, as the else shows.
                                run_->artikel.berichtTerug2F();
                            } else if (pijl) {
                                stage().tweens().to(pijl, stage::Prop::Rotation, 0, 0.5);
                            }
                        }));
    run_->menu->stopFlip();
    nav_.menuNeer = false;
    nav_.interkeus = Gebaar::los;
    run_->scrollList.arm();
}

// After an article has slid out: the list back where it was over the given pane, working again.
void appbasis::naArtikel(const char* pane) {
    if (auto p = vlak(pane)) p->setY(0);
    run_->display.scrolllijst->setY(nav_.vorigSchermY.value_or(kRest));
    run_->scrollList.indicatorHeight();
    run_->display.indi->setAlpha(0);
    run_->display.berichtvlak->setCacheAsBitmap(false);
    run_->scrollList.arm();
    nav_.voorpaginaKnop = true;
    run_->scrollList.rest();
}

void appbasis::tekstweg() {
    naArtikel("voorpagina_mc");
    nav_.catluister = true;
}

void appbasis::tekstwegC() {
    naArtikel("categorie_mc");
}

// Over the front page the front-page pane goes too; the rest is as over a category list.
void appbasis::voorpaginaweg() {
    toonVlak(vlak("voorpagina_mc"), false);
    categorieweg();
}

void appbasis::categorieweg() {
    // A list pulled below its rest is put back; one scrolled up stays. With kRest at 40, 55
    // becomes 40 and -200 is kept. The reader's own position is already in vorigSchermY.
    if (run_->display.scrolllijst->y() > kRest) run_->display.scrolllijst->setY(kRest);
    toonVlak(vlak("categorie_mc"), false);
    run_->scrollList.indicatorHeight();
    run_->display.indi->setAlpha(0);
    run_->scrollList.arm();
    run_->scrollList.rest();
    // The article is in place, so the lock taken by the tap that opened it can go.
    nav_.Alklik = false;
}

// Empties the article, puts the list back where it was and slides the bar out, then `daarna`.
void appbasis::sluitArtikel(void (appbasis::*daarna)()) {
    run_->artikel.leegberichtF();
    stage().tweens().stopAll(*run_->display.scrolllijst);
    // Scrolling stays off during the slide; naArtikel arms it again.
    run_->scrollList.disarm();
    run_->display.scrolllijst->setY(nav_.vorigSchermY.value_or(kRest));
    stage().tweens().to(run_->display.itemnav, stage::Prop::X, 320, kSlide, stage::Ease::QuadOut,
                        run_->leven.guard([this, daarna] { (this->*daarna)(); }));
}

void appbasis::sluitNaarVoorpagina() {
    // The closing and the new screen overlap: gaNaar runs right away, so the pane shows while the
    // bar slides out, and tekstweg follows at the end.
    sluitArtikel(&appbasis::tekstweg);
    gaNaar(Scherm::voorpagina);
    nav_.sp = CatModus::nee;
    nav_.catluister = true;
}

void appbasis::sluitNaarCategorie() {
    sluitArtikel(&appbasis::tekstwegC);
    gaNaar(Scherm::categorie);
    nav_.sp = CatModus::nee;
}

// Stops a fill and leaves the category window, with sp deciding where to. It must be read before
// it is reset below.
void appbasis::verlaatCategorie() {
    nav_.onderbroken = true;
    run_->categorie.verlaten();
    run_->artikel.leegberichtF();
    eindeAanbiedingen();
    stage().tweens().stopAll(*run_->display.scrolllijst);
    run_->display.scrolllijst->setY(kRest);
    if (nav_.sp == CatModus::nee) {
        gaNaar(Scherm::catKeus);
        return;
    }
    if (auto vp = vlak("voorpagina_mc")) vp->setY(0);
    gaNaar(Scherm::voorpagina);
    // Checked after gaNaar, so that the refresh check finds the front page as the current screen.
    checkververs(true);
    nav_.sp = CatModus::nee;
    nav_.addKnop = true;
    nav_.catluister = true;
}

// A tap on a row: the page is built unseen at once, the article slides in 700 ms later.
void appbasis::openArtikel(int cat, int klik) {
    const auto& list = lijsten_[static_cast<std::size_t>(cat)];
    // A row that no longer exists, or a tap on an empty list, opens nothing. `cat` must be the
    // index of an existing list.
    if (klik < 0 || klik >= static_cast<int>(list.size())) return;
    const auto& it = list[static_cast<std::size_t>(klik)];
    run_->artikel.setHerkomst(cat, klik);
    run_->artikel.vulberichtF(it.linkurl, it.titel, it.largepic, it.pubdt, it.artikel,
                              news::ArticleView::kFirst);
}

void appbasis::vanuitSlider(int n) {
    if (nav_.Alklik) return;
    nav_.Alklik = true;
    run_->scrollList.rijcheck().stop();
    run_->scrollList.disarm();
    // The delayed slide is held by the run, so it is dropped if the run ends before the delay
    // does.
    run_->sliderTick = run_->scrollList.naOpenvertraging([this] { toonArtikel(Scherm::artikelVoorpagina); });
    openArtikel(news::kSliderList, n);
}

void appbasis::toonArtikel(Scherm nieuwScherm) {
    // Stored before the slide, because categorieweg may move the list at its end. The panes are
    // hidden there too, when the article covers them.
    nav_.vorigSchermY = run_->display.scrolllijst->y();
    run_->display.indi->setAlpha(0);
    stage().tweens().to(run_->display.itemnav, stage::Prop::X, 0, kSlide, stage::Ease::QuadOut,
                        run_->leven.guard([this, nieuwScherm] {
                            if (nieuwScherm == Scherm::artikelCategorie) {
                                categorieweg();
                            } else {
                                voorpaginaweg();
                            }
                        }));
    run_->artikel.schuifIn();
    gaNaar(nieuwScherm);
}

}  // namespace shell
