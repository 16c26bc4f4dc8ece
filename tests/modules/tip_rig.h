#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>

#include "modules/tip_wizard.h"
#include "platform/form_codec.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace tip_testing {

using namespace testing_support;
using Scherm = state::Scherm;
using modules::tipwidget;

inline std::string url(const char* path) {
    return std::string(kBase) + path;
}

// A photo whose top half is one colour and bottom half another, as PNG or JPEG bytes.
inline std::string photo(int w, int h, QColor top = QColor(214, 40, 40), QColor bottom = QColor(14, 77, 122),
                         const char* format = "PNG") {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w, h / 2, top);
    p.fillRect(0, h / 2, w, h - h / 2, bottom);
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out.toStdString();
}

// The key the content server hands out with the registration, and its reply that carries it.
inline constexpr const char* kUploadKey = "5d0c11a6e1f04b7a9c3e8d2b6f4a1e07";
inline const std::string kRegistered = std::string("status=ok&upload_key=") + kUploadKey;

// The registration's three steps taken, number 57.
inline const std::vector<sim::Reply> kAllSteps{
    sim::Reply::ok(kRegistered), sim::Reply::ok("illu_id=57&status=ok"), sim::Reply::ok("status=ok")};

// A step of the sending whose route (`path`) answers `replies`, and what content_save.php answers
// the next try: only the steps not yet taken are asked again.
struct StepCase {
    const char* name;
    const char* path;
    std::vector<sim::Reply> replies;
    std::vector<sim::Reply> secondTry;
    double waitMs = 500;
};

// Nothing of the registration is asked again: any ask would fail the next try.
inline const std::vector<sim::Reply> kNoStep{sim::Reply::status(500)};

// The content server's replies to a tip with a photo that gets number 57.
inline void routeServer(sim::SimHttp& net) {
    net.routeSequence(url("content_save.php"), kAllSteps);
    net.route(url("saveImage.php*"), sim::Reply::ok("status=ok"));
    net.route(url("content_control_file.php"), sim::Reply::ok("status=ok"));
    net.route(url("tipderedactie.php"), sim::Reply::ok("status=ok"));
}

// The wizard opened from the menu over the front page, slid in.
struct TipRig {
    TipRig() {
        routeEdition(rig, EditionFixture{});
        routeServer(rig.device->net());
        rig.startOnFrontPage();
        rig.openFromMenu("wlijst1.tip", 600);
    }
    void open() {
        tapCentre(*rig.device, *rig.app->run().display.bovenbalk->find("wlijst1.tip"));
        rig.device->advance(600);
    }
    tipwidget& wizard() { return rig.module<tipwidget>(modules::ModuleSlot::tip); }
    sim::SimTextInput& field(tipwidget::Veld v) { return static_cast<sim::SimTextInput&>(wizard().veld(v)); }
    stage::Node::Ptr node(const char* path) { return wizard().node()->find(path); }
    bool shown(const char* path) {
        auto n = node(path);
        return n && n->visible();
    }
    std::string text(const char* path) { return wizard().node()->childAs<stage::TextField>(path)->text(); }
    void tap(const char* path) {
        tapCentre(*rig.device, *node(path));
        rig.device->advance(20);
    }
    void next() { tap("volgende_btn"); }
    Scherm scherm() const { return rig.app->nav().scherm; }
    // Step 1 filled and passed.
    void toPhotoStep(const std::string& title = "Boom op de Zeeweg",
                     const std::string& text = "Ligt over het fietspad.") {
        field(tipwidget::titelTXT).type(title);
        field(tipwidget::berichtTXT).type(text);
        next();
    }
    // On the mention step: ticks both boxes, fills them in and goes on.
    void mention(const std::string& name, const std::string& email) {
        tap("vermelding.vermelding_cb");
        field(tipwidget::naamTXT).type(name);
        tap("vermelding.email_cb");
        field(tipwidget::emailTXT).type(email);
        next();
    }
    // Ticks the photo box and lets the picker hand over these bytes (nullopt: cancel).
    void pick(std::optional<std::string> bytes) {
        rig.device->photos().queue(std::move(bytes));
        tap("illu.foto_cb");
        rig.device->advance(100);
    }
    // From step 2 through step 3 (boxes as they are) to step 4, then send.
    void sendFromPhotoStep() {
        next();
        next();
        tap("opsturen.opsturen_btn");
    }
    std::vector<sim::RecordedRequest> sent(const char* path) {
        return rig.device->net().requestsTo(url(path));
    }
    // Sends from step 2 and lets the replies come: the body of the one tip the server got once the
    // thanks showed, or what went otherwise.
    std::string sentOnce() {
        sendFromPhotoStep();
        rig.device->advance(500);
        const std::string shown = text("opsturen.tekst");
        if (shown != "Bedankt! We hebben je tip ontvangen.") return "<no thanks but: " + shown + ">";
        const auto tips = sent("content_control_file.php");
        return tips.size() == 1 ? tips[0].body : "<" + std::to_string(tips.size()) + " tips>";
    }
    AppRig rig;
};

inline std::string formValue(const std::string& body, const std::string& name) {
    for (const auto& [k, v] : platform::decodeForm(body)) {
        if (k == name) return v;
    }
    return "<absent>";
}

}  // namespace tip_testing
