#include "edition/full_screen_offer.h"
#include "edition/statistics.h"
#include "news/article_view.h"
#include "shell/appbasis.h"
#include "shell/run.h"
#include "state/screen_table.h"

namespace shell {

using state::Scherm;
using state::Terug;

Module* appbasis::moduleInFront() const {
    for (const auto& m : run_->modules) {
        if (m && m->owns(nav_.scherm)) return m.get();
    }
    return nullptr;
}

bool appbasis::handleKeyDown(platform::SystemKey key) {
    if (key != platform::SystemKey::Back) return true;  // menu and search: only the default is cancelled
    nav_.Alklik = false;
    if (nav_.berichtbezig) return true;
    // A message shown is closed first: the exit question never comes on top of it.
    if (sluitBericht()) return true;
    // A module's screen (its row says so) is the module's that owns it.
    const auto& row = state::rij(nav_.scherm);
    Module* module = row.terug == Terug::module ? moduleInFront() : nullptr;
    // The menu stays open under a module opened from it; otherwise back closes the menu first.
    if (nav_.menuNeer && !(module && module->overMenu())) {
        if (run_->menu->wallOpen()) {
            run_->menu->SchuifWeg();
        } else {
            menuSchuif(true);
        }
        return true;
    }
    if (module) {
        module->terug(nav_.scherm);
        return true;
    }
    switch (row.terug) {
        case Terug::afsluitvraag:
            appsluiten();
            break;
        case Terug::artikel: {
            const bool naarVoorpagina = nav_.scherm == Scherm::artikelVoorpagina && nav_.berichtniveau == 0;
            run_->artikel.hmTerug();
            if (naarVoorpagina) checkververs(true);
            break;
        }
        case Terug::catKeusDicht:
            sluitNaarVoorpagina();
            checkververs(true);
            break;
        case Terug::categorieVerlaten:
            verlaatCategorie();
            break;
        case Terug::dialoogDicht:
            sluitenneeF();
            break;
        case Terug::aanbiedingDicht:
            run_->aanbieding.BAgterugF();
            break;
        case Terug::module:
            // No module holds the screen any more: nothing to go back from.
        case Terug::niets:
            break;
    }
    return true;
}

void appbasis::appsluiten() {
    sluitenvorig_ = nav_.scherm;
    gaNaar(Scherm::sluiten);
    run_->eindS = library_.make("EindS");
    root_->addChild(run_->eindS);
    run_->sluiten = library_.make("sluiten");
    const auto b = run_->sluiten->localBounds();
    run_->sluiten->setPos(160 - b.width / 2, canvas_.schermhoog / 2 - b.height / 2);
    root_->addChild(run_->sluiten);
    run_->sluitenKnoppen.clear();
    if (auto ja = run_->sluiten->child("ja_btn")) {
        run_->sluitenKnoppen.emplace_back(
            ja->released().connect([this](const stage::TouchEvent&) { sluitenja(); }));
    }
    if (auto nee = run_->sluiten->child("nee_btn")) {
        run_->sluitenKnoppen.emplace_back(
            nee->released().connect([this](const stage::TouchEvent&) { sluitenneeF(); }));
    }
}

void appbasis::sluitenneeF() {
    run_->sluitenKnoppen.clear();
    if (run_->sluiten) run_->sluiten->removeFromParent();
    if (run_->eindS) run_->eindS->removeFromParent();
    run_->sluiten.reset();
    run_->eindS.reset();
    setScherm(sluitenvorig_);
}

void appbasis::sluitenja() {
    run_->sluitenKnoppen.clear();
    if (run_->sluiten) run_->sluiten->removeFromParent();
    run_->sluiten.reset();
    appsluiten2();
}

// The app ends on the report's answer or after 2 s, whichever comes first.
void appbasis::appsluiten2() {
    sluitTimer_ = stage::Delay(stage().scheduler(), 2000, [this] { device_.exitApp(); });
    loader_.startlader();
    const auto tijd = edition::wholeSeconds(tijden_.appOpen2, stage().now());
    run_->statistieken.send("sluiten2", {{"tijd", std::to_string(tijd)}},
                            [this](const platform::HttpResponse&) { device_.exitApp(); });
}

}  // namespace shell
