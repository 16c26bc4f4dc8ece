/*
 * Shows the messages that lie over the app, one at a time: the connection error, the update notice
 * and the plain notice with an OK button. Opening one first clears the others through
 * berichtenWeg, and their nodes and connections are held by the current run. Closing a connection
 * error restarts the app, but an update notice that the error displaced comes back first, and the
 * restart waits for its answer. The run's updateWacht flag carries this while the error shows, and
 * herstartNaUpdate while the returned notice does.
 */
#include <utility>

#include "shell/appbasis.h"
#include "shell/run.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace shell {

void appbasis::berichtenWeg() {
    run_->errorTap.disconnect();
    if (run_->errorbericht) run_->errorbericht->removeFromParent();
    run_->errorbericht.reset();
    run_->versieKnoppen.clear();
    if (run_->versieT) run_->versieT->removeFromParent();
    run_->versieT.reset();
    run_->meldingKnop.disconnect();
    if (run_->melding) run_->melding->removeFromParent();
    run_->melding.reset();
    // The callback is taken out before it is called, so it runs once even if it leads back here,
    // and it finds the messages already gone.
    if (auto weg = std::exchange(run_->meldingWeg, nullptr)) weg();
}

bool appbasis::sluitBericht() {
    if (run_->errorbericht) {
        errorterug();
    } else if (run_->versieT && run_->herstartNaUpdate) {
        updateWeg();
    } else if (run_->versieT || run_->melding) {
        // No restart hangs on these two, so removing them is enough; a plain notice still gets its
        // callback.
        berichtenWeg();
    } else {
        return false;
    }
    return true;
}

void appbasis::toonMelding(const std::string& tekst, std::function<void()> weg) {
    berichtenWeg();
    // Stored only after berichtenWeg, which runs the previous notice's callback; set earlier, the
    // new one would be called before its notice had shown.
    run_->meldingWeg = std::move(weg);
    run_->melding = library_.make("melding");
    const auto b = run_->melding->find("kaart")->boundsInParent();
    run_->melding->setPos(160 - b.width / 2, canvas_.schermhoog / 2 - b.height / 2);
    root_->addChild(run_->melding);
    if (auto t = run_->melding->childAs<stage::TextField>("tekst_txt")) t->setText(tekst);
    run_->meldingKnop = stage::onRelease(*run_->melding, "ok_btn", [this] { berichtenWeg(); });
}

void appbasis::errorBericht(int code) {
    if (code != 1) return;
    // Read before berichtenWeg clears versieT. The flag counts as well as the notice: after a
    // second error in a row versieT is already gone, and only updateWacht still tells that an
    // update notice is due.
    const bool update = run_->versieT || run_->updateWacht;
    berichtenWeg();
    run_->updateWacht = update;
    run_->errorbericht = library_.make("oeps");
    run_->errorbericht->setPos(160, canvas_.schermhoog / 2);
    root_->addChild(run_->errorbericht);
    if (auto t = run_->errorbericht->childAs<stage::TextField>("tekst_txt")) {
        t->setText("Er kan momenteel geen verbinding met '" + inst_.uitgavenaam +
                   "' worden gemaakt. Controleer de netwerkverbinding.");
    }
    run_->errorTap =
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
    run_->versieT = library_.make("versieT");
    const auto b = run_->versieT->find("kaart")->boundsInParent();
    run_->versieT->setPos(160 - b.width / 2, canvas_.schermhoog / 2 - b.height / 2);
    root_->addChild(run_->versieT);
    if (auto t = run_->versieT->childAs<stage::TextField>("tekst_txt")) {
        t->setText(inst_.platformBI == "ios"
                       ? "Er is een nieuwe update beschikbaar. Nu naar de app store gaan?"
                       : "Er is een nieuwe update beschikbaar. Nu naar de play store gaan?");
    }
    run_->versieKnoppen.clear();
    if (auto ja = run_->versieT->child("ja_btn")) {
        run_->versieKnoppen.emplace_back(ja->released().connect([this](const stage::TouchEvent&) {
            // An address that is refused opens nothing, yet the notice closes all the same.
            if (isStoreOrWebAddress(editie_.versieurl)) device_.openUrl(editie_.versieurl);
            updateWeg();
        }));
    }
    if (auto nee = run_->versieT->child("nee_btn")) {
        run_->versieKnoppen.emplace_back(
            nee->released().connect([this](const stage::TouchEvent&) { updateWeg(); }));
    }
}

void appbasis::updateWeg() {
    run_->versieKnoppen.clear();
    if (run_->versieT) run_->versieT->removeFromParent();
    run_->versieT.reset();
    // Set only when this notice followed a connection error; an ordinary update notice closes and
    // the run goes on.
    if (run_->herstartNaUpdate) TotaalVervers();
}

void appbasis::errorterug() {
    // Only the first tap dismisses the message.
    run_->errorTap.disconnect();
    if (run_->errorbericht) run_->errorbericht->removeFromParent();
    run_->errorbericht.reset();
    if (run_->updateWacht) {
        run_->updateWacht = false;
        updateF();
        // The restart that the error calls for is put off until the notice is answered, since
        // restarting now would take the notice away with the run.
        run_->herstartNaUpdate = true;
        return;
    }
    TotaalVervers();
}

}  // namespace shell
