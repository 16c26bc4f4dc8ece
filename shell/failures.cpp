#include "shell/appbasis.h"
#include "stage/text_field.h"

namespace shell {

void appbasis::errorBericht(int code) {
    if (code != 1) return;
    if (errorbericht_) errorbericht_->removeFromParent();
    errorbericht_ = library_.make("oeps");
    errorbericht_->setPos(160, schermhoog / 2);
    root_->addChild(errorbericht_);
    if (auto t = errorbericht_->childAs<stage::TextField>("tekst_txt")) {
        t->setText("Er kan momenteel geen verbinding met '" + uitgavenaam +
                   "' worden gemaakt. Controleer de netwerkverbinding.");
    }
    errorTap_ =
        stage().touch().releasedAnywhere().connect([this](const stage::TouchEvent&) { errorterug(); });
}

void appbasis::errorterug() {
    // Only the first tap dismisses the message.
    errorTap_.disconnect();
    if (errorbericht_) errorbericht_->removeFromParent();
    errorbericht_.reset();
    TotaalVervers();
}

}  // namespace shell
