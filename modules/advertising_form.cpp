/*
 * Runs the enquiry form from opening to thanks. The constructor builds the fields and hooks up the
 * buttons; init, called through geopend, clears the messages and attaches the fields. naarstap2
 * checks the input and either marks one field or goes on to opstuurstap, which posts the texts and
 * shows the closing panel. Both closing buttons and the back key end in einde1F. The fields are
 * attached and detached apart from the artwork, so every way out has to detach them.
 */
#include "modules/advertising_form.h"

#include "modules/e_mail.h"
#include "modules/form_field.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace modules {

namespace {
// The rows stand in the order of kContact, kNaam, kTel and kEmail: velden_ is filled by position
// and read through those constants.
constexpr FormField kFields[] = {{125, 30, 50, platform::Capitalise::Sentences, platform::Keyboard::Text},
                                 {176, 30, 50, platform::Capitalise::Words, platform::Keyboard::Text},
                                 {227, 30, 50, platform::Capitalise::None, platform::Keyboard::Number},
                                 {278, 30, 50, platform::Capitalise::None, platform::Keyboard::Email}};
}  // namespace

adverterenWidget::adverterenWidget(platform::Device& device, stage::Library& library, state::LaderOps& lader,
                                   ModuleHost& host, std::function<void()> sluit)
    : device_(device),
      lader_(lader),
      host_(host),
      sluit_(std::move(sluit)),
      testenurl_(host.inst().serverurl1),
      node_(library.make("adverterenWidget")) {
    for (std::size_t i = 0; i < velden_.size(); ++i) {
        velden_[i] = makeFormField(device_, host_.canvas().verhouding, kFields[i]);
        // Labels count from 1: field 0, the contact, takes its name from label1.
        nameByLabel(*velden_[i], *node_, "label" + std::to_string(i + 1));
    }
    show("rood1", false);
    show("rood2", false);
    show("opsturen", false);
    auto on = [this](const char* path, std::function<void()> fn) {
        knoppen_.push_back(stage::onRelease(*node_, path, std::move(fn)));
    };
    on("widgetbalk.terug_btn", [this] { einde1F(); });
    on("opsturen.ok_btn", [this] { einde1F(); });
    on("opsturen_btn", [this] { naarstap2(); });
}

adverterenWidget::~adverterenWidget() {
    for (auto& f : velden_) {
        if (f) f->detach();
    }
}

void adverterenWidget::show(const char* path, bool visible) {
    // A path the artwork lacks is passed over silently, here and in setText.
    if (auto n = node_->find(path)) n->setVisible(visible);
}

void adverterenWidget::setText(const char* path, const std::string& text) {
    if (auto t = node_->childAs<stage::TextField>(path)) t->setText(text);
}

std::string adverterenWidget::melding() const {
    auto t = node_->childAs<stage::TextField>("tekst");
    return t ? t->text() : std::string();
}

void adverterenWidget::init() {
    show("widgetbalk.terug_btn", true);
    show("rood1", false);
    show("rood2", false);
    setText("tekst", "");
    show("opsturen", false);
    for (auto& f : velden_) f->attach();
    velden_[kContact]->focus();
}

void adverterenWidget::einde1F() {
    // Off before the slide, or the fields would stay on screen while the form moves away.
    for (auto& f : velden_) f->detach();
    sluit_();
}

// The marked field's description says what is missing, so a reader hears it in the field.
void adverterenWidget::naarstap2() {
    show("rood1", false);
    show("rood2", false);
    setText("tekst", "");
    // Clears what an earlier attempt left, so that a corrected field no longer reads out its old
    // message.
    velden_[kContact]->setAccessibleDescription("");
    velden_[kEmail]->setAccessibleDescription("");
    auto mark = [this](const char* marker, std::size_t v, const char* message) {
        show(marker, true);
        velden_[v]->setAccessibleDescription(message);
        setText("tekst", message);
        velden_[v]->focus();
    };
    // One problem is reported at a time, the contact before the address. Name and telephone are
    // not checked and may be sent empty.
    if (velden_[kContact]->text().empty()) {
        mark("rood1", kContact, "Vul een contactpersoon in.");
        return;
    }
    const std::string email = velden_[kEmail]->text();
    if (email.empty() || !checkEmail(email)) {
        mark("rood2", kEmail,
             email.empty() ? "Vul uw e-mail adres in." : "Het e-mail adres lijkt niet correct.");
        return;
    }
    opstuurstap();
}

void adverterenWidget::ladenF(const std::string& aan) {
    // Only the exact text "aan" starts the indicator; any other value stops it.
    if (aan == "aan") {
        lader_.plaatsLader(true);
        lader_.startlader();
    } else {
        lader_.stoplader();
    }
}

// The reply is not waited for: the thanks shows at once.
void adverterenWidget::opstuurstap() {
    // The texts are read for the post after this, so the fields are detached here but must not be
    // destroyed or emptied.
    for (auto& f : velden_) f->detach();
    show("widgetbalk.terug_btn", false);
    show("opsturen.ok_btn", false);
    ladenF("aan");
    setText("opsturen.tekst", "Bezig met verwerken...");
    show("opsturen", true);
    device_.http().postForm(testenurl_ + "hier_adverteren.php",
                            {{"bnaam", velden_[kContact]->text()},
                             {"naam", velden_[kNaam]->text()},
                             {"tel", velden_[kTel]->text()},
                             {"email", velden_[kEmail]->text()},
                             {"uitgave", std::to_string(host_.inst().uitgaveBI)}},
                            [](const platform::HttpResponse&) {});
    show("opsturen.ok_btn", true);
    ladenF("uit");
    setText("opsturen.tekst", "Bedankt, we zullen z.s.m. contact met u opnemen.");
}

}  // namespace modules
