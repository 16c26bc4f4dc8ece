#include "edition/statistics.h"
#include "news/article_view.h"
#include "news/category_window.h"
#include "news/front_page.h"
#include "news/scroll_list.h"
#include "shell/appbasis.h"
#include "stage/touch.h"

namespace shell {

namespace {
constexpr double kRest = 66.66666666666;
constexpr double kSlide = 0.3;
constexpr double kMenuSlide = 0.5;
}  // namespace

stage::Node* appbasis::vlak(const char* name) const {
    return scrolllijst_ ? scrolllijst_->child(name).get() : nullptr;
}

void appbasis::toonVlak(stage::Node* pane, bool show) {
    if (!pane) return;
    pane->setVisible(show);
    pane->setScaleY(show ? 1 : 0);
}

void appbasis::connectTopBar() {
    topbarKnoppen_.clear();
    auto on = [this](const char* name, void (appbasis::*fn)()) {
        topbarKnoppen_.push_back(stage::onRelease(*bovenbalk_, name, [this, fn] { (this->*fn)(); }));
    };
    on("voorpagina_btn", &appbasis::naarVP);
    on("add_btn", &appbasis::naarAddF);
    on("categorie_btn", &appbasis::naarCat);
    on("menu_btn", &appbasis::naarMenu);
    if (auto pijl = bovenbalk_->child("pijl_mc")) {
        pijl->setMouseEnabled(false);
        pijl->setMouseChildren(false);
    }
}

void appbasis::regad() {
    const auto tijd = edition::wholeSeconds(admomentOpen, stage().now());
    statistieken_->send("aanbiedingen", {{"tijd", std::to_string(tijd)}});
}

void appbasis::naarVP() {
    if (voorpaginaKnop) naarVPv();
}

void appbasis::naarVPv() {
    if (berichtbezig) return;
    if (checkververs(true)) return;
    if (adgeklikt) {
        adgeklikt = false;
        regad();
    }
    Alklik = false;
    if (menuNeer) menuSchuif(false);
    auto list = scrolllijst_;
    switch (scherm) {
        case Scherm::artikelVoorpagina:
            voorpaginaKnop = false;
            sluitNaarVoorpagina();
            break;
        case Scherm::artikelCategorie:
            voorpaginaKnop = false;
            artikel_->leegberichtF();
            stage().tweens().stopAll(*list);
            lijst_->disarm();
            // The front page shows from its top: the remembered position is the category list's.
            vorigSchermY.reset();
            stage().tweens().to(itemnav_, stage::Prop::X, 320, kSlide, stage::Ease::QuadOut,
                                [this] { tekstweg(); });
            toonVlak(vlak("voorpagina_mc"), true);
            vlak("voorpagina_mc")->setY(0);
            toonVlak(vlak("categorie_mc"), false);
            toonVlak(vlak("catkeus_mc"), false);
            list->setY(kRest);
            scherm = Scherm::voorpagina;
            sp = "nee";
            break;
        case Scherm::categorie:
            if (!catluister) break;
            [[fallthrough]];
        case Scherm::catKeus:
            onderbroken = scherm == Scherm::categorie;
            stage().tweens().stopAll(*list);
            artikel_->leegberichtDF();
            toonVlak(vlak("voorpagina_mc"), true);
            vlak("voorpagina_mc")->setY(0);
            toonVlak(vlak("categorie_mc"), false);
            toonVlak(vlak("catkeus_mc"), false);
            list->setPos(0, kRest);
            itemnav_->setX(320);
            scherm = Scherm::voorpagina;
            catluister = true;
            addKnop = true;
            sp = "nee";
            break;
        default:
            break;
    }
}

void appbasis::naarAddF() {
    if (berichtbezig || !addKnop) return;
    adgeklikt = true;
    admomentOpen = stage().now();
    Alklik = false;
    addKnop = false;
    toonCategorieScherm(Scherm::categorie, "add");
    categorie_->vulCatvenster(huidigCat.value_or(-1));
}

// The category window (3) or the category choice (5) in front, at the top of the list, with the
// front page hidden and any article emptied at once.
void appbasis::toonCategorieScherm(Scherm nieuwScherm, const char* modus) {
    if (menuNeer) menuSchuif(false);
    lijst_->arm();
    sp = modus;
    stage().tweens().stopAll(*scrolllijst_);
    scherm = nieuwScherm;
    toonVlak(vlak("voorpagina_mc"), false);
    artikel_->leegberichtDF();
    toonVlak(vlak("categorie_mc"), nieuwScherm == Scherm::categorie);
    scrolllijst_->setPos(0, kRest);
    itemnav_->setX(320);
    toonVlak(vlak("catkeus_mc"), nieuwScherm == Scherm::catKeus);
}

void appbasis::naarCat() {
    if (!catluister || checkververs(false)) return;
    naarCat2();
}

void appbasis::naarCat2() {
    if (berichtbezig) return;
    if (adgeklikt) {
        adgeklikt = false;
        regad();
    }
    Alklik = false;
    catluister = false;
    addKnop = true;
    toonCategorieScherm(Scherm::catKeus, "nee");
    // The choice is built once per run; building it arms the category button again.
    if (!catGevuld) {
        catGevuld = true;
        categorie_->vulCatKeus();
    } else {
        catluister = true;
    }
}

void appbasis::naarMenu() {
    if (berichtbezig) return;
    if (checkververs(false)) return;
    Alklik = false;
    addKnop = true;
    menuSchuif(true);
    if (adgeklikt) {
        adgeklikt = false;
        regad();
    }
}

// The whole top bar slides down to the bottom edge; the menu's pages above it fill the screen.
void appbasis::menuSchuif(bool menuja) {
    for (const char* page : {"wlijst1", "wlijst2", "wlijst3"}) {
        if (auto p = bovenbalk_->child(page)) p->setCacheAsBitmap(true);
    }
    auto pijl = bovenbalk_->child("pijl_mc");
    auto stopCaching = [this] {
        for (const char* page : {"wlijst1", "wlijst2", "wlijst3"}) {
            if (auto p = bovenbalk_->child(page)) p->setCacheAsBitmap(false);
        }
    };
    if (!menuNeer) {
        artikel_->verbergberichtF();
        menuNeer = true;
        stage().tweens().to(bovenbalk_, stage::Prop::Y, schermhoog - kTopBarHeight, kMenuSlide,
                            stage::Ease::StrongOut, [this, pijl, stopCaching] {
                                stopCaching();
                                if (pijl) stage().tweens().to(pijl, stage::Prop::Rotation, 180, 0.5);
                                interkeus = "lijst";
                                balk_->startFlip(menueerst);
                                menueerst = true;
                                lijst_->disarm();
                            });
        return;
    }
    const bool overArticle =
        (scherm == Scherm::artikelVoorpagina || scherm == Scherm::artikelCategorie) && menuja;
    stage().tweens().to(bovenbalk_, stage::Prop::Y, 0, kMenuSlide, stage::Ease::StrongOut,
                        [this, pijl, overArticle, stopCaching] {
                            stopCaching();
                            if (overArticle) {
                                artikel_->berichtTerug2F();
                            } else if (pijl) {
                                stage().tweens().to(pijl, stage::Prop::Rotation, 0, 0.5);
                            }
                        });
    balk_->stopFlip();
    menuNeer = false;
    interkeus = "los";
    lijst_->arm();
}

// After an article has slid out: the list back where it was over the given pane, working again.
void appbasis::naArtikel(const char* pane) {
    if (auto p = vlak(pane)) p->setY(0);
    scrolllijst_->setY(vorigSchermY.value_or(kRest));
    lijst_->indicatorHeight();
    indi_->setAlpha(0);
    berichtvlak_->setCacheAsBitmap(false);
    lijst_->arm();
    voorpaginaKnop = true;
    lijst_->beweegt = false;
}

void appbasis::tekstweg() {
    naArtikel("voorpagina_mc");
    catluister = true;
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
    if (scrolllijst_->y() > kRest) scrolllijst_->setY(kRest);
    toonVlak(vlak("categorie_mc"), false);
    lijst_->indicatorHeight();
    indi_->setAlpha(0);
    lijst_->arm();
    lijst_->beweegt = false;
    Alklik = false;
}

// Empties the article, puts the list back where it was and slides the bar out, then `daarna`.
void appbasis::sluitArtikel(void (appbasis::*daarna)()) {
    artikel_->leegberichtF();
    stage().tweens().stopAll(*scrolllijst_);
    lijst_->disarm();
    scrolllijst_->setY(vorigSchermY.value_or(kRest));
    stage().tweens().to(itemnav_, stage::Prop::X, 320, kSlide, stage::Ease::QuadOut,
                        [this, daarna] { (this->*daarna)(); });
}

void appbasis::sluitNaarVoorpagina() {
    sluitArtikel(&appbasis::tekstweg);
    toonVlak(vlak("voorpagina_mc"), true);
    toonVlak(vlak("categorie_mc"), false);
    toonVlak(vlak("catkeus_mc"), false);
    scherm = Scherm::voorpagina;
    sp = "nee";
    catluister = true;
}

void appbasis::sluitNaarCategorie() {
    sluitArtikel(&appbasis::tekstwegC);
    toonVlak(vlak("categorie_mc"), true);
    scherm = Scherm::categorie;
    sp = "nee";
}

void appbasis::verlaatCategorie() {
    onderbroken = true;
    artikel_->leegberichtF();
    if (adgeklikt) {
        adgeklikt = false;
        regad();
    }
    stage().tweens().stopAll(*scrolllijst_);
    toonVlak(vlak("categorie_mc"), false);
    scrolllijst_->setY(kRest);
    if (sp == "nee") {
        toonVlak(vlak("catkeus_mc"), true);
        scherm = Scherm::catKeus;
        return;
    }
    if (auto vp = vlak("voorpagina_mc")) vp->setY(0);
    toonVlak(vlak("voorpagina_mc"), true);
    toonVlak(vlak("catkeus_mc"), false);
    scherm = Scherm::voorpagina;
    checkververs(true);
    sp = "nee";
    addKnop = true;
    catluister = true;
}

// A tap on a row: the page is built unseen at once, the article slides in 700 ms later.
void appbasis::openArtikel(int cat, int klik) {
    const auto& list = lijsten[static_cast<std::size_t>(cat)];
    if (klik < 0 || klik >= static_cast<int>(list.size())) return;
    const auto& it = list[static_cast<std::size_t>(klik)];
    artikel_->setHerkomst(cat, klik);
    artikel_->vulberichtF(it.linkurl, it.titel, it.largepic, it.pubdt, it.artikel, news::ArticleView::kFirst);
}

void appbasis::vanuitSlider(int n) {
    if (Alklik) return;
    Alklik = true;
    lijst_->rijcheck().stop();
    lijst_->disarm();
    auto& delay = lijst_->eenklik();
    delay.reset();
    delay.start();
    sliderTick_ = delay.ticked().connect([this] {
        lijst_->eenklik().stop();
        sliderTick_.disconnect();
        toonArtikel(Scherm::artikelVoorpagina);
    });
    openArtikel(news::kSliderList, n);
}

void appbasis::toonArtikel(Scherm nieuwScherm) {
    vorigSchermY = scrolllijst_->y();
    indi_->setAlpha(0);
    stage().tweens().to(itemnav_, stage::Prop::X, 0, kSlide, stage::Ease::QuadOut, [this, nieuwScherm] {
        if (nieuwScherm == Scherm::artikelCategorie) {
            categorieweg();
        } else {
            voorpaginaweg();
        }
    });
    artikel_->schuifIn();
    scherm = nieuwScherm;
}

}  // namespace shell
