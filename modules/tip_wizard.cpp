/*
 * Walks the reader through a news tip in four steps: article, photo, mention, sending. Each step
 * method sets the screen in nav_, then shows its part of the node tree and attaches the text
 * fields it needs; volgende and terug choose the neighbouring step from that screen. Going forward
 * from the first and third steps needs a passed check. The answers live in the tree and the
 * fields: a box is ticked when its mark is visible, and the photo and sending code read those same
 * marks and texts. The constructor leaves the fields detached; init, run on opening, fills in the
 * stored details and starts step one.
 */
#include "modules/tip_wizard.h"

#include <algorithm>

#include "modules/form_field.h"
#include "modules/tip_checks.h"
#include "stage/text_field.h"
#include "stage/touch.h"

namespace modules {

namespace {

// Title, text, name and e-mail address.
constexpr FormField kFields[] = {
    {65, 30, 50, platform::Capitalise::Sentences, platform::Keyboard::Text},
    {120, 140, 0, platform::Capitalise::Sentences, platform::Keyboard::Text, true},
    {105, 30, 50, platform::Capitalise::Words, platform::Keyboard::Text},
    {202, 30, 50, platform::Capitalise::None, platform::Keyboard::Email},
};

constexpr const char* kKlaar =
    "Je tip aan onze redactie is klaar om op te sturen. Na goedkeuring zal deze direct worden opgenomen.";

}  // namespace

// The two frames are looked up through node_, so node_ must stay declared before them in the
// class: members are initialised in declaration order. Both frames must exist in the library's
// tipwidget, since the photo code dereferences them without a check.
tipwidget::tipwidget(platform::Device& device, stage::Library& library, state::NavigatieOps& nav,
                     state::LaderOps& lader, ModuleHost& host, std::function<void()> sluit)
    : testenurl_(host.inst().serverurl1),
      savenurl_(host.inst().savenurl),
      device_(device),
      nav_(nav),
      lader_(lader),
      host_(host),
      sluit_(std::move(sluit)),
      node_(library.make("tipwidget")),
      kleinpic_(node_->find("illu.kleinpic")),
      grootpic_(node_->find("illu.grootpic")) {
    setText("vermelding.vermelding_cb.vraag", "Mijn naam vermelden");
    setText("vermelding.email_cb.vraag", "Mij op de hoogte houden");
    setText("illu.foto_cb.vraag", "Foto toevoegen?");
    // The connections are kept in knoppen_, a member, because the handlers capture this and must
    // not outlast the wizard.
    auto on = [this](const char* path, std::function<void()> fn) {
        knoppen_.push_back(stage::onRelease(*node_, path, std::move(fn)));
    };
    on("vermelding.vermelding_cb", [this] { vermeldingklikF(); });
    on("vermelding.email_cb", [this] { emailklikF(); });
    on("illu.foto_cb", [this] { fotoklikF(); });
    on("illu.draai_btn", [this] { fotodraaiF(); });
    on("widgetbalk.terug_btn", [this] { terug(nav_.nav().scherm); });
    on("volgende_btn", [this] { volgende(); });
    // Veld indexes both arrays, so kFields must keep the order of that enum: entry 3, with the
    // e-mail keyboard, is emailTXT.
    for (std::size_t i = 0; i < velden_.size(); ++i)
        velden_[i] = makeFormField(device_, host_.canvas().verhouding, kFields[i]);
    nameByLabel(*velden_[titelTXT], *node_, "titellabel");
    nameByLabel(*velden_[berichtTXT], *node_, "berichtlabel");
    nameByLabel(*velden_[naamTXT], *node_, "vermelding.naam.label");
    nameByLabel(*velden_[emailTXT], *node_, "vermelding.email.label");
    // Must come after the loop above: it empties and detaches the fields, which are still null
    // before it.
    einde2F();
    on("opsturen.ok_btn", [this] { einde1F(); });
    on("opsturen.opsturen_btn", [this] { opsturenF(); });
}

// The reply handlers in post and upload hold a plain this, so the requests listed in lopend_ are
// cancelled before the members go. The small picture's upload is not in that list and runs on.
tipwidget::~tipwidget() {
    stopSending();
    for (auto& f : velden_) {
        if (f) f->detach();
    }
}

// A range test, so the wizard's screens must stay numbered in one run from tipArtikel to tipBezig;
// another screen numbered in between would be taken for the wizard's.
bool tipwidget::owns(state::Scherm s) const {
    const int n = state::nummer(s);
    return n >= state::nummer(state::Scherm::tipArtikel) && n <= state::nummer(state::Scherm::tipBezig);
}

// The back key and the back arrow go one step back; from the first step (and after the thanks)
// they close the wizard. Nothing stops a tip being sent, nor the picker.
void tipwidget::terug(state::Scherm s) {
    if (kiezen_) return;
    switch (s) {
        // tipalert sets this screen again once a tip is sent, which is why going back from the
        // thanks closes the wizard.
        case state::Scherm::tipArtikel:
            einde1F();
            break;
        case state::Scherm::tipIllustratie:
            artikelstap();
            break;
        case state::Scherm::tipVermelding:
            illustap();
            break;
        case state::Scherm::tipVersturen:
            vermeldingstap();
            break;
        // tipBezig ends up here, so going back does nothing while a tip is being sent.
        default:
            break;
    }
}

// The next button acts for the step that is shown.
void tipwidget::volgende() {
    switch (nav_.nav().scherm) {
        case state::Scherm::tipArtikel:
            naarstap2();
            break;
        // No check here: the photo is optional.
        case state::Scherm::tipIllustratie:
            vermeldingstap();
            break;
        case state::Scherm::tipVermelding:
            naarstap4();
            break;
        default:
            break;
    }
}

// A path that is not in the tree is passed over silently, so a misspelt one shows up only as a
// node that does not change.
void tipwidget::show(const char* path, bool visible) {
    if (auto n = node_->find(path)) n->setVisible(visible);
}

void tipwidget::setText(const char* path, const std::string& text) {
    if (auto t = node_->childAs<stage::TextField>(path)) t->setText(text);
}

// The mark is the only record of the choice: "illu.foto_cb" is ticked when "illu.foto_cb.vinkje"
// is visible. A missing mark counts as unticked.
bool tipwidget::ticked(const char* box) const {
    auto tick = node_->find(std::string(box) + ".vinkje");
    return tick && tick->visible();
}

void tipwidget::tick(const char* box, bool on) {
    if (auto t = node_->find(std::string(box) + ".vinkje")) t->setVisible(on);
}

// Detaching must leave the text in place: artikelOpslaan reads the title and the message long
// after their step has detached them.
void tipwidget::attach(Veld v, bool on) {
    if (on)
        velden_[v]->attach();
    else
        velden_[v]->detach();
}

void tipwidget::focus(Veld v) {
    velden_[v]->focus();
}

// What a reader hears in the field after its name: what its marker says is missing, or nothing.
void tipwidget::describe(Veld v, const char* marker) {
    auto m = marker ? node_->find(marker) : nullptr;
    velden_[v]->setAccessibleDescription(m ? m->access().label : "");
}

// How far the reader is, in the line under the title bar.
void tipwidget::showStep(int step) {
    // The scale is the step number itself, so the line is drawn one step wide: at step 3 it is
    // three times that width.
    if (auto line = node_->child("voortgang")) line->setScaleX(step);
}

// Only the exact word "aan" starts the loader; any other value stops it.
void tipwidget::ladenF(const std::string& aan) {
    if (aan == "aan") {
        lader_.plaatsLader(true);
        lader_.startlader();
    } else {
        lader_.stoplader();
    }
}

void tipwidget::einde2F() {
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    show("titelrood", false);
    show("berichtrood", false);
    show("opsturen", false);
    show("illu", false);
    show("vermelding", false);
    show("widgetbalk.terug_btn", true);
    velden_[titelTXT]->setText("");
    velden_[berichtTXT]->setText("");
    // Comes after the two fields are emptied; the other way round, a title and text put back here
    // would be wiped.
    bewaardeTipTerug();
    illuB_ = false;
    for (auto& f : velden_) f->detach();
}

// The fields are detached first and sluit_ runs last, with no member used after it.
void tipwidget::einde1F() {
    for (auto& f : velden_) f->detach();
    sluit_();
}

void tipwidget::init() {
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    show("titelrood", false);
    show("berichtrood", false);
    show("widgetbalk.terug_btn", true);
    show("opsturen.ok_btn", false);
    show("opsturen.opsturen_btn", true);
    velden_[naamTXT]->setText(host_.opgeslagen().tipnaam.value_or(""));
    // The box follows whether a name is stored, not whether it has any text: a stored empty name
    // ticks it too. The e-mail box works the same way.
    tick("vermelding.vermelding_cb", host_.opgeslagen().tipnaam.has_value());
    velden_[emailTXT]->setText(host_.opgeslagen().tipemail.value_or(""));
    tick("vermelding.email_cb", host_.opgeslagen().tipemail.has_value());
    velden_[titelTXT]->setText("");
    velden_[berichtTXT]->setText("");
    illuB_ = false;
    tick("illu.foto_cb", false);
    // The photo state and both texts are reset above, before the kept tip and its photo are
    // brought back, so the resets cannot undo them.
    bewaardeTipTerug();
    bewaardeFotoTerug();
    artikelstap();
}

void tipwidget::artikelstap() {
    nav_.setScherm(state::Scherm::tipArtikel);
    showStep(1);
    for (const char* p :
         {"titelrood", "berichtrood", "illu.kleinpic", "illu.grootpic", "illu", "opsturen", "vermelding"})
        show(p, false);
    show("volgende_btn", true);
    attach(titelTXT, true);
    attach(berichtTXT, true);
    attach(naamTXT, false);
    attach(emailTXT, false);
    focus(titelTXT);
}

void tipwidget::naarstap2() {
    show("titelrood", false);
    show("berichtrood", false);
    const auto check = checkArticleStep(velden_[titelTXT]->text(), velden_[berichtTXT]->text());
    // The red marker and the spoken description come from the same result, so what is seen and
    // what is heard agree.
    show("titelrood", check.titleMarker);
    show("berichtrood", check.textMarker);
    describe(titelTXT, check.titleMarker ? "titelrood" : nullptr);
    describe(berichtTXT, check.textMarker ? "berichtrood" : nullptr);
    if (check.focus == TipField::title) focus(titelTXT);
    if (check.focus == TipField::text) focus(berichtTXT);
    if (check.passes()) illustap();
}

void tipwidget::illustap() {
    nav_.setScherm(state::Scherm::tipIllustratie);
    showStep(2);
    const bool foto = ticked("illu.foto_cb");
    show("illu.kleinpic", foto);
    show("illu.grootpic", foto);
    // Both conditions are needed: unticking the box leaves illuB_ true for a loaded photo, and a
    // ticked box alone does not mean a photo has been framed.
    show("illu.draai_btn", foto && illuB_);
    setText("illu.tekst", "");
    for (auto& f : velden_) f->detach();
    show("illu", true);
    show("opsturen", false);
    show("vermelding", false);
    show("volgende_btn", true);
}

// Reached from step 2 going forward and from step 4 going back, so the name and e-mail groups are
// set from their ticks each time.
void tipwidget::vermeldingstap() {
    nav_.setScherm(state::Scherm::tipVermelding);
    showStep(3);
    show("vermelding.naam.rood", false);
    show("vermelding.email.rood", false);
    setText("vermelding.tekst", "");
    const bool naam = ticked("vermelding.vermelding_cb");
    show("vermelding.naam", naam);
    attach(naamTXT, naam);
    const bool email = ticked("vermelding.email_cb");
    show("vermelding.email", email);
    attach(emailTXT, email);
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    show("illu", false);
    attach(titelTXT, false);
    attach(berichtTXT, false);
    show("vermelding", true);
    show("volgende_btn", true);
    show("opsturen", false);
}

// The group is shown and its field attached before the focus moves there; unticking hides and
// detaches it but does not empty it.
void tipwidget::vermeldingklikF() {
    const bool on = !ticked("vermelding.vermelding_cb");
    tick("vermelding.vermelding_cb", on);
    show("vermelding.naam", on);
    attach(naamTXT, on);
    if (on) focus(naamTXT);
}

void tipwidget::emailklikF() {
    const bool on = !ticked("vermelding.email_cb");
    tick("vermelding.email_cb", on);
    show("vermelding.email", on);
    attach(emailTXT, on);
    if (on) focus(emailTXT);
}

void tipwidget::naarstap4() {
    show("vermelding.naam.rood", false);
    show("vermelding.email.rood", false);
    describe(naamTXT, nullptr);
    describe(emailTXT, nullptr);
    setText("vermelding.tekst", "");
    const auto check = checkMentionStep(ticked("vermelding.vermelding_cb"), velden_[naamTXT]->text(),
                                        ticked("vermelding.email_cb"), velden_[emailTXT]->text());
    if (check.passes()) {
        opstuurstap();
        return;
    }
    // Any marker other than name is treated as the e-mail address, so a check that does not pass
    // must point to one of these two. One problem is shown at a time.
    const bool naam = check.marker == TipField::name;
    show(naam ? "vermelding.naam.rood" : "vermelding.email.rood", true);
    velden_[naam ? naamTXT : emailTXT]->setAccessibleDescription(check.message);
    focus(naam ? naamTXT : emailTXT);
    setText("vermelding.tekst", check.message);
}

// The details are remembered on reaching this step, whether or not the tip is sent.
void tipwidget::opstuurstap() {
    nav_.setScherm(state::Scherm::tipVersturen);
    showStep(4);
    show("illu.kleinpic", false);
    show("illu.grootpic", false);
    show("volgende_btn", false);
    attach(naamTXT, false);
    attach(emailTXT, false);
    show("opsturen", true);
    show("vermelding", false);
    setText("opsturen.tekst", kKlaar);
    // Back here after the offer to send without the photo: the photo goes along again.
    zonderFoto_ = false;
    // zonderFotoAanbieden may have changed this label, so it is set back together with the flag.
    setText("opsturen.opsturen_btn.label", "Versturen");
    // Each call carries one detail and an empty string for the other. An unticked box makes no
    // call, so clearing a tick does not by itself erase a detail stored earlier.
    if (ticked("vermelding.vermelding_cb")) host_.tipgegevens(velden_[naamTXT]->text(), "");
    if (ticked("vermelding.email_cb")) host_.tipgegevens("", velden_[emailTXT]->text());
}

}  // namespace modules
