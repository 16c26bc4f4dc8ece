#include "edition/statistics.h"
#include "news/banners.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "news/tap_check.h"
#include "shell/appbasis.h"
#include "state/layout.h"

namespace shell {

using state::Scherm;

namespace {
constexpr double kStaleMs = 4'000'000;
}  // namespace

bool appbasis::checkververs(bool voorpaginaOok) {
    if (device_.localNow().day != dezeStart_.vandaag.day) {
        TotaalVervers();
        return true;
    }
    if (voorpaginaOok && stage().now() - voorpagina_->voorpaginavul() > kStaleMs) {
        vschermF();
        voorpagina_->start();
        feeds_->vulslider();
    }
    return false;
}

void appbasis::activateListener() {
    tijden_.appOpen = stage().now();
    if (checkververs(true)) return;
    // Only where a list is in front: not under an article, nor under a landscape view (the big
    // slider arms the list when it closes; the enlarged picture lies over an article).
    const auto s = nav_.scherm;
    const bool lijstVoor = s != Scherm::artikelVoorpagina && s != Scherm::artikelCategorie &&
                           s != Scherm::grootBeeld && s != Scherm::grootSlider;
    if (!nav_.menuNeer && lijstVoor) scrollList_->arm();
}

void appbasis::deactivateListener() {
    scrollList_->rijcheck().stop();
    scrollList_->disarm();
    tijden_.appSluit = stage().now();
    statistieken_->send("sluiten",
                        {{"tijd", std::to_string(edition::wholeSeconds(tijden_.appOpen, tijden_.appSluit))}});
}

void appbasis::verversnu() {
    if (lader_.ladernu) return;
    if (nav_.scherm == Scherm::voorpagina) {
        vschermF();
        for (int k = 1; k <= 4; ++k) {
            if (auto h = voorpagina_->kop(k)) h->setVisible(false);
        }
        for (const auto& b : banners_->rows()) {
            if (b) b->setVisible(true);
        }
        voorpagina_->start();
        feeds_->vulslider();
    } else if (nav_.scherm == Scherm::categorie) {
        categorie_->vulCatvenster(nav_.huidigCat.value_or(-1));
    }
}

// A module of slot `slot` slides out to the right and goes; the slider runs again.
void appbasis::moduleWeg(modules::ModuleSlot slot) {
    // Only the number: the list under the module stays as it was.
    setScherm(Scherm::voorpagina);
    closeModule(slot, {}, [this] { voorpagina_->slider().startsliderF(); });
}

void appbasis::terugvanstellingF() {
    moduleWeg(modules::ModuleSlot::stelling);
}

void appbasis::terugvanweerF() {
    scrollList_->arm();
    moduleWeg(modules::ModuleSlot::weer);
}

void appbasis::vschermF() {
    if (vvscherm_) vvscherm_->removeFromParent();
    vvscherm_ = library_.make("vscherm");
    vvscherm_->setPos(0, state::kTopBarHeight);
    // Below the top bar and the loading indicator, above the list.
    root_->addChildAt(vvscherm_,
                      static_cast<std::size_t>(std::max(0, static_cast<int>(root_->numChildren()) - 1)));
    if (bovenbalk_) root_->bringToFront(*bovenbalk_);
    gallery_->bovenaan();  // a landscape view stays over the rebuilt page
    if (auto l = laadding(); l && lader_.ladernu) root_->bringToFront(*l);
}

void appbasis::vschermWeg() {
    if (vvscherm_) vvscherm_->removeFromParent();
    vvscherm_.reset();
}

}  // namespace shell
