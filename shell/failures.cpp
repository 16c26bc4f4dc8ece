#include "shell/appbasis.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace shell {

void appbasis::berichtenWeg() {
    errorTap_.disconnect();
    if (errorbericht_) errorbericht_->removeFromParent();
    errorbericht_.reset();
    versieKnoppen_.clear();
    if (versieT_) versieT_->removeFromParent();
    versieT_.reset();
    meldingKnop_.disconnect();
    if (melding_) melding_->removeFromParent();
    melding_.reset();
}

bool appbasis::sluitBericht() {
    if (errorbericht_) {
        errorterug();
    } else if (versieT_ || melding_) {
        berichtenWeg();
    } else {
        return false;
    }
    return true;
}

void appbasis::toonMelding(const std::string& tekst) {
    berichtenWeg();
    melding_ = library_.make("melding");
    const auto b = melding_->find("kaart")->boundsInParent();
    melding_->setPos(160 - b.width / 2, canvas_.schermhoog / 2 - b.height / 2);
    root_->addChild(melding_);
    if (auto t = melding_->childAs<stage::TextField>("tekst_txt")) t->setText(tekst);
    meldingKnop_ = stage::onRelease(*melding_, "ok_btn", [this] { berichtenWeg(); });
}

void appbasis::errorBericht(int code) {
    if (code != 1) return;
    berichtenWeg();
    errorbericht_ = library_.make("oeps");
    errorbericht_->setPos(160, canvas_.schermhoog / 2);
    root_->addChild(errorbericht_);
    if (auto t = errorbericht_->childAs<stage::TextField>("tekst_txt")) {
        t->setText("Er kan momenteel geen verbinding met '" + inst_.uitgavenaam +
                   "' worden gemaakt. Controleer de netwerkverbinding.");
    }
    errorTap_ =
        stage().touch().releasedAnywhere().connect([this](const stage::TouchEvent&) { errorterug(); });
}

namespace {
// The store address comes from the edition file; only web and store pages are handed to the system.
bool isStoreOrWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://", "market://", "itms-apps://"}) {
        if (url.starts_with(scheme)) return true;
    }
    return false;
}
}  // namespace

void appbasis::updateF() {
    berichtenWeg();
    versieT_ = library_.make("versieT");
    const auto b = versieT_->find("kaart")->boundsInParent();
    versieT_->setPos(160 - b.width / 2, canvas_.schermhoog / 2 - b.height / 2);
    root_->addChild(versieT_);
    if (auto t = versieT_->childAs<stage::TextField>("tekst_txt")) {
        t->setText(inst_.platformBI == "ios"
                       ? "Er is een nieuwe update beschikbaar. Nu naar de app store gaan?"
                       : "Er is een nieuwe update beschikbaar. Nu naar de play store gaan?");
    }
    versieKnoppen_.clear();
    auto weg = [this] {
        versieKnoppen_.clear();
        if (versieT_) versieT_->removeFromParent();
        versieT_.reset();
    };
    if (auto ja = versieT_->child("ja_btn")) {
        versieKnoppen_.emplace_back(ja->released().connect([this, weg](const stage::TouchEvent&) {
            if (isStoreOrWebAddress(editie_.versieurl)) device_.openUrl(editie_.versieurl);
            weg();
        }));
    }
    if (auto nee = versieT_->child("nee_btn")) {
        versieKnoppen_.emplace_back(nee->released().connect([weg](const stage::TouchEvent&) { weg(); }));
    }
}

void appbasis::errorterug() {
    // Only the first tap dismisses the message.
    errorTap_.disconnect();
    if (errorbericht_) errorbericht_->removeFromParent();
    errorbericht_.reset();
    TotaalVervers();
}

}  // namespace shell
