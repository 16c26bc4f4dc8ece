#include "modules/tip_wizard.h"

#include <algorithm>
#include <cmath>

namespace modules {

// The back arrow, the next button and the photo box take no taps while the picker is open.
void tipwidget::inert(bool on) {
    auto take = [this](const char* path, bool taps) {
        if (auto n = node_->find(path)) {
            n->setMouseEnabled(taps);
            n->setMouseChildren(taps);
        }
    };
    take("widgetbalk.terug_btn", !on);
    take("volgende_btn", !on);
    take("illu.foto_cb", !on && !geenPicker_);
}

void tipwidget::fotoklikF() {
    if (kiezen_ || geenPicker_) return;
    setText("illu.tekst", "");
    show("illu.draai_btn", false);
    if (!ticked("illu.foto_cb")) {
        setText("illu.tekst", "Foto laden...");
        inert(true);
        tick("illu.foto_cb", true);
        show("illu.kleinpic", true);
        show("illu.grootpic", true);
        CameraRollTest();
    } else {
        // A loaded photo stays loaded, but is neither shown nor sent while the box is unticked.
        tick("illu.foto_cb", false);
        show("illu.kleinpic", false);
        show("illu.grootpic", false);
    }
}

void tipwidget::CameraRollTest() {
    auto& picker = device_.picker();
    if (!picker.available()) {
        geenPicker_ = true;
        setText("illu.tekst",
                "Het bijvoegen van een foto is met dit toestel momenteel helaas niet mogelijk.");
        tick("illu.foto_cb", false);
        show("illu.kleinpic", false);
        show("illu.grootpic", false);
        inert(false);
        return;
    }
    kiezen_ = true;
    // The picker may answer after the wizard is gone: the answer then goes nowhere.
    picker.pick(leven_.guard([this](std::optional<std::string> bytes) {
        kiezen_ = false;
        if (bytes)
            imageSelected(std::move(*bytes));
        else
            browseCanceled();
    }));
}

void tipwidget::browseCanceled() {
    setText("illu.tekst", "");
    tick("illu.foto_cb", false);
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    inert(false);
}

// The photo is decoded once, at the size the frames need; both frames show the same pixels.
void tipwidget::imageSelected(std::string bytes) {
    setText("illu.tekst", "");
    graden_ = 0;
    forgetIllustration();
    for (const auto& f : {kleinpic_, grootpic_}) {
        if (auto holder = f->child("mcImg")) {
            holder->removeAllChildren();
            holder->setScale(1);
            holder->setPos(0, 0);
        }
    }
    illuB_ = false;
    foto_.reset();  // the old photo goes before the new one is decoded
    gekozen_.clear();
    const int side = largestFrame();
    foto_ = device_.codec().decodeToCover(bytes, side, side);
    if (!foto_ || !foto_->valid()) {
        foto_.reset();
        imageLoadFailed();
        return;
    }
    // Held (not copied) for a tip that may have to wait for the connection; a larger file goes.
    if (bytes.size() <= kMaxBewaardeFoto) gekozen_ = std::move(bytes);
    verwerkillus1();
    verwerkillus2();
}

void tipwidget::imageLoadFailed() {
    setText("illu.tekst", "De foto kon niet worden geselecteerd.");
    tick("illu.foto_cb", false);
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    inert(false);
}

stage::Rect tipwidget::maskOf(const stage::Node& frame) const {
    auto mask = frame.child("mcMask");
    return mask ? mask->localBounds() : stage::Rect{};
}

int tipwidget::largestFrame() const {
    double side = 0;
    for (const auto& f : {kleinpic_, grootpic_}) {
        const auto mask = f->child("mcMask");
        if (!mask) continue;
        const stage::Rect own = mask->localBounds();
        const stage::Rect shown = mask->matrixToRoot().mapBounds(own);
        side = std::max({side, own.width, own.height, shown.width, shown.height});
    }
    return static_cast<int>(std::ceil(side));
}

void tipwidget::frame(stage::Node& f) {
    auto holder = f.child("mcImg");
    if (!holder || !foto_) return;
    const auto mask = maskOf(f);
    backWithWhite(f, mask);
    placePhoto(*holder, *foto_, frameFor(foto_->width, foto_->height, graden_, mask.width, mask.height));
}

void tipwidget::verwerkillus1() {
    frame(*kleinpic_);
}

void tipwidget::verwerkillus2() {
    frame(*grootpic_);
    illuB_ = true;
    show("illu.draai_btn", true);
    inert(false);
}

// A quarter turn clockwise; the loaded photo is framed again, not loaded again.
void tipwidget::fotodraaiF() {
    if (!illuB_) return;
    graden_ = nextQuarterTurn(graden_);
    forgetIllustration();
    verwerkillus1();
    verwerkillus2();
}

}  // namespace modules
