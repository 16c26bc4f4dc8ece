#include "edition/full_screen_offer.h"
#include "edition/statistics.h"
#include "modules/advertising_form.h"
#include "modules/statement.h"
#include "modules/top_bar.h"
#include "modules/weather_screen.h"
#include "news/article_view.h"
#include "shell/appbasis.h"

namespace shell {

namespace {
// Screens on which the menu stays open under a module of its own.
bool moduleOverMenu(int scherm) {
    for (int s : {7, 71, 8, 16, 200, 201, 202, 203, 204}) {
        if (scherm == s) return true;
    }
    return false;
}
}  // namespace

bool appbasis::handleKeyDown(platform::SystemKey key) {
    if (key != platform::SystemKey::Back) return true;  // menu and search: only the default is cancelled
    Alklik = false;
    if (berichtbezig) return true;
    if (menuNeer && !moduleOverMenu(scherm)) {
        if (balk_->widgetnu) {
            balk_->SchuifWeg();
        } else {
            menuSchuif(true);
        }
        return true;
    }
    switch (scherm) {
        case 0:
            appsluiten();
            break;
        case 1:
        case 4: {
            const bool naarVoorpagina = scherm == 1 && berichtniveau == 0;
            artikel_->hmTerug();
            if (naarVoorpagina) checkververs(true);
            break;
        }
        case 5:
            sluitNaarVoorpagina();
            checkververs(true);
            break;
        case 3:
            if (catluister) verlaatCategorie();
            break;
        case 9:
            delenterugF();
            break;
        case 10:
            adterugF();
            break;
        case 13:
            sluitenneeF();
            break;
        case 7:
            if (auto* svdd = dynamic_cast<modules::SVDD*>(modules[2].get())) {
                if (svdd->SWVactief == 1) {
                    svdd->moveBack();
                } else {
                    svdd->stopStelling();
                    terugvanstellingF();
                    checkververs(true);
                }
            }
            break;
        case 8:
            if (auto* weer = dynamic_cast<modules::hetweer*>(modules[1].get())) {
                weer->StopWeer();
                terugvanweerF();
                checkververs(true);
            }
            break;
        case 71:
            if (auto* svdd = dynamic_cast<modules::SVDD*>(modules[2].get())) svdd->hoeterug();
            break;
        case 14:
            aanbieding_->BAgterugF();
            break;
        case 16:
            if (auto* form = dynamic_cast<modules::adverterenWidget*>(modules[4].get())) form->einde1F();
            break;
        default:
            // Screens that have no closer yet cannot be entered yet either.
            break;
    }
    return true;
}

void appbasis::appsluiten() {
    sluitenvorig = scherm;
    scherm = 13;
    eindS_ = library_.make("EindS");
    root_->addChild(eindS_);
    sluiten_ = library_.make("sluiten");
    const auto b = sluiten_->localBounds();
    sluiten_->setPos(160 - b.width / 2, schermhoog / 2 - b.height / 2);
    root_->addChild(sluiten_);
    sluitenKnoppen_.clear();
    if (auto ja = sluiten_->child("ja_btn")) {
        sluitenKnoppen_.emplace_back(
            ja->released().connect([this](const stage::TouchEvent&) { sluitenja(); }));
    }
    if (auto nee = sluiten_->child("nee_btn")) {
        sluitenKnoppen_.emplace_back(
            nee->released().connect([this](const stage::TouchEvent&) { sluitenneeF(); }));
    }
}

void appbasis::sluitenneeF() {
    sluitenKnoppen_.clear();
    if (sluiten_) sluiten_->removeFromParent();
    if (eindS_) eindS_->removeFromParent();
    sluiten_.reset();
    eindS_.reset();
    scherm = sluitenvorig;
}

void appbasis::sluitenja() {
    sluitenKnoppen_.clear();
    if (sluiten_) sluiten_->removeFromParent();
    sluiten_.reset();
    appsluiten2();
}

// The app ends on the report's answer or after 2 s, whichever comes first.
void appbasis::appsluiten2() {
    sluitTimer_ = stage::Delay(stage().scheduler(), 2000, [this] { device_.exitApp(); });
    startlader();
    const auto tijd = edition::wholeSeconds(appOpen2, stage().now());
    statistieken_->send("sluiten2", {{"tijd", std::to_string(tijd)}},
                        [this](const platform::HttpResponse&) { device_.exitApp(); });
}

}  // namespace shell
