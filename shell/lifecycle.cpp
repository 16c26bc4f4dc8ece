#include "edition/statistics.h"
#include "modules/tip_wizard.h"
#include "news/banners.h"
#include "news/category_window.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "news/gallery.h"
#include "news/scroll_list.h"
#include "news/slider.h"
#include "news/tap_check.h"
#include "shell/appbasis.h"
#include "shell/run.h"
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
    if (voorpaginaOok && stage().now() - run_->voorpagina.voorpaginavul() > kStaleMs) {
        vschermF();
        run_->voorpagina.start();
        run_->feeds.vulslider();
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
    if (!nav_.menuNeer && lijstVoor) run_->scrollList.arm();
}

void appbasis::deactivateListener() {
    run_->scrollList.rijcheck().stop();
    run_->scrollList.disarm();
    tijden_.appSluit = stage().now();
    run_->statistieken.send(
        "sluiten", {{"tijd", std::to_string(edition::wholeSeconds(tijden_.appOpen, tijden_.appSluit))}});
}

void appbasis::verversnu() {
    if (loader_.lader().ladernu) return;
    if (nav_.scherm == Scherm::voorpagina) {
        vschermF();
        for (int k = 1; k <= 4; ++k) {
            if (auto h = run_->voorpagina.kop(k)) h->setVisible(false);
        }
        for (const auto& b : run_->banners.rows()) {
            if (b) b->setVisible(true);
        }
        run_->voorpagina.start();
        run_->feeds.vulslider();
    } else if (nav_.scherm == Scherm::categorie) {
        run_->categorie.vulCatvenster(nav_.huidigCat.value_or(-1));
    }
}

void appbasis::bewaardGetoond(const platform::KeptCopy& copy) {
    run_->bewaard.shown(copy);
}

void appbasis::weerVerbonden(const platform::HttpResponse& editie) {
    // The server's edition is put in force; the category choice is built from it at its next showing.
    if (run_->lezer.vernieuw(editie.body, editie.contentType)) nav_.catGevuld = false;
    // On the front page it is rebuilt where it stands; elsewhere it is rebuilt on the way back.
    if (nav_.scherm == Scherm::voorpagina && !nav_.menuNeer && !loader_.lader().ladernu) {
        verversnu();
    } else {
        run_->voorpagina.verouderd();
    }
    // A tip that could not be sent waits in the wizard; the reader is told it can go now.
    if (device_.kept().find(modules::tipwidget::kBewaardeTip)) {
        toonMelding("Je tip is nog niet verstuurd. Open Nieuwstip in het menu om hem alsnog te versturen.");
    }
}

void appbasis::vschermF() {
    if (run_->vvscherm) run_->vvscherm->removeFromParent();
    run_->vvscherm = library_.make("vscherm");
    run_->vvscherm->setPos(0, state::kTopBarHeight);
    // Below the top bar and the loading indicator, above the list.
    root_->addChildAt(run_->vvscherm,
                      static_cast<std::size_t>(std::max(0, static_cast<int>(root_->numChildren()) - 1)));
    if (run_->display.bovenbalk) root_->bringToFront(*run_->display.bovenbalk);
    run_->gallery.bovenaan();  // a landscape view stays over the rebuilt page
    loader_.keepOnTop();
}

void appbasis::vschermWeg() {
    if (run_->vvscherm) run_->vvscherm->removeFromParent();
    run_->vvscherm.reset();
}

}  // namespace shell
