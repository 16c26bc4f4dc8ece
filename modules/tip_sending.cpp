#include "modules/reply_fields.h"
#include "modules/tip_wizard.h"
#include "state/helpers.h"

namespace modules {

namespace {

// A reply the server took: it arrived whole and does not say it refused.
bool taken(const platform::HttpResponse& r, platform::FormFields& variables) {
    if (!r.ok) return false;
    variables = platform::decodeForm(r.body);
    for (const auto& [name, value] : variables) {
        if (name == "status" && value != "ok") return false;
    }
    return true;
}

}  // namespace

bool tipwidget::withPhoto() const {
    return illuB_ && foto_ && ticked("illu.foto_cb") && !zonderFoto_;
}

void tipwidget::opsturenF() {
    nav_.setScherm(state::Scherm::tipBezig);
    ladenF("aan");
    setText("opsturen.tekst", "Bezig met verwerken...");
    show("widgetbalk.terug_btn", false);
    show("opsturen.opsturen_btn", false);
    // The server has the pictures: only the tip is left, under the same number, so that a tip
    // whose reply was lost is kept once by the server.
    if (!withPhoto() || fotoGenomen_) {
        artikelOpslaan();
        return;
    }
    // A clock that went back cannot say how old the registration is: it is made anew too.
    const double age = device_.epochMs() - aangemeldMs_;
    if (tcode_ && (age < 0 || age >= kAanmeldingGeldigMs)) forgetRegistration();
    // A second try goes on with the illustration the server already has: the same tcode, the
    // same number, no second registration.
    if (illu_id_ > 0) {
        if (urlGenomen_)
            saveCroppedImage();
        else
            illu_url();
    } else if (basisGenomen_) {
        krijgId();
    } else {
        basisSafe();
    }
}

void tipwidget::await(platform::RequestId id) {
    lopend_.push_back(
        {id, stage::Delay(device_.stage().scheduler(), kRequestLimitMs, [this] { geenAntwoord(); })});
}

void tipwidget::geenAntwoord() {
    const char* melding = bewaarTip();
    mislukt();
    if (melding) setText("opsturen.tekst", melding);
}

void tipwidget::settled(platform::RequestId id) {
    std::erase_if(lopend_, [id](const Lopend& l) { return l.id == id; });
}

void tipwidget::stopSending() {
    auto& http = device_.http();
    for (const auto& l : lopend_) http.cancel(l.id);
    lopend_.clear();
}

// The sending stops where it failed; the tip, its photo and the details stay, ready to be sent again.
void tipwidget::mislukt() {
    stopSending();
    ladenF("uit");
    nav_.setScherm(state::Scherm::tipVersturen);
    setText("opsturen.tekst", kNotSent);
    show("widgetbalk.terug_btn", true);
    show("opsturen.opsturen_btn", true);
}

void tipwidget::post(const std::string& url, const platform::FormFields& fields,
                     std::function<void(const platform::FormFields&)> next) {
    auto id = std::make_shared<platform::RequestId>(0);
    *id = device_.http().postForm(url, fields, [this, id, next = std::move(next)](const auto& r) {
        settled(*id);
        platform::FormFields variables;
        if (!taken(r, variables)) {
            if (!r.ok && r.status == 0)
                geenAntwoord();
            else
                mislukt();
            return;
        }
        next(variables);
    });
    await(*id);
}

void tipwidget::basisSafe() {
    // Drawn once per tip: a registration sent again after a lost reply is known by it. Written in
    // plain decimals: a draw below 0.0001 would otherwise come out in exponent form.
    if (!tcode_) {
        tcode_ = device_.random();
        aangemeldMs_ = device_.epochMs();
    }
    post(testenurl_ + "content_save.php",
         {{"sendRequest", "illu_basis"},
          {"tcode", state::plainDecimal(*tcode_)},
          {"beschrijving", "Tip de redactie"},
          {"b_url", ""},
          {"gebruiker", "0"},
          {"partner", std::to_string(host_.inst().partnerid)},
          {"uitgave", std::to_string(host_.inst().uitgaveBI)}},
         [this](const platform::FormFields& reply) {
             // Without its key no picture would be taken: the tip may still go without the photo.
             uploadKey_ = fieldOf(reply, "upload_key");
             if (uploadKey_.empty()) {
                 zonderFotoAanbieden();
                 return;
             }
             basisGenomen_ = true;
             krijgId();
         });
}

void tipwidget::krijgId() {
    post(testenurl_ + "content_save.php",
         {{"sendRequest", "illu_id"}, {"tcode", state::plainDecimal(*tcode_)}, {"gebruiker", "0"}},
         [this](const platform::FormFields& reply) {
             illu_id_ = wholeNumber(fieldOf(reply, "illu_id"));
             // Deliberately not on to illustration 0 with a missing or unreadable number: uploads
             // there could overwrite another reader's pictures. The sending ends, and the reader
             // may send the tip without its photo.
             if (illu_id_ <= 0) {
                 illu_id_ = 0;
                 zonderFotoAanbieden();
                 return;
             }
             illu_url();
         });
}

void tipwidget::zonderFotoAanbieden() {
    mislukt();
    zonderFoto_ = true;
    setText("opsturen.tekst", kZonderFoto);
    setText("opsturen.opsturen_btn.label", "Zonder foto");
}

void tipwidget::illu_url() {
    const std::string n = std::to_string(illu_id_);
    post(testenurl_ + "content_save.php",
         {{"sendRequest", "illu_url"},
          {"illu_id", n},
          {"smallpic", testenurl_ + "cnt/ill/img_" + n + "k_.jpg"},
          {"largepic", testenurl_ + "cnt/ill/img_" + n + "g_.jpg"},
          {"upload_key", uploadKey_}},
         [this](const platform::FormFields&) {
             urlGenomen_ = true;
             saveCroppedImage();
         });
}

// Both pictures go up at once. The small one's reply is not waited for: the tip is saved once the
// large one's has come, whatever becomes of the small one.
void tipwidget::saveCroppedImage() {
    upload('k', {});
    upload('g', [this] {
        fotoGenomen_ = true;
        artikelOpslaan();
    });
}

void tipwidget::forgetRegistration() {
    tcode_.reset();
    aangemeldMs_ = 0;
    uploadKey_.clear();
    basisGenomen_ = false;
    urlGenomen_ = false;
    fotoGenomen_ = false;
    illu_id_ = 0;
}

void tipwidget::forgetIllustration() {
    forgetRegistration();
    encoded_.clear();
}

const std::string& tipwidget::jpeg(char size) {
    auto& bytes = encoded_[size];
    if (bytes.empty() && foto_) {
        const auto mask = maskOf(size == 'k' ? *kleinpic_ : *grootpic_);
        const int w = static_cast<int>(mask.width), h = static_cast<int>(mask.height);
        bytes = frameJpeg(device_.codec(), *foto_, frameFor(foto_->width, foto_->height, graden_, w, h), w, h,
                          kJpegQuality);
    }
    return bytes;
}

void tipwidget::upload(char size, std::function<void()> next) {
    const std::string& jpeg = this->jpeg(size);
    const std::string url = testenurl_ + "saveImage.php?r=" + std::to_string(illu_id_) + size +
                            "&upload_key=" + platform::urlEncode(uploadKey_);
    if (!next) {
        // Left to finish even when the wizard closes: the server still wants the picture.
        device_.http().postBytes(url, jpeg, "application/octet-stream", [](const platform::HttpResponse&) {});
        return;
    }
    auto id = std::make_shared<platform::RequestId>(0);
    *id = device_.http().postBytes(url, jpeg, "application/octet-stream",
                                   [this, id, next = std::move(next)](const platform::HttpResponse& r) {
                                       settled(*id);
                                       platform::FormFields variables;
                                       if (!taken(r, variables)) {
                                           if (!r.ok && r.status == 0)
                                               geenAntwoord();
                                           else
                                               mislukt();
                                           return;
                                       }
                                       next();
                                   });
    await(*id);
}

void tipwidget::artikelOpslaan() {
    platform::FormFields fields{{"sendRequest", "tip_artikel"},
                                {"titel", velden_[titelTXT]->text()},
                                {"artikel", velden_[berichtTXT]->text()},
                                {"AppGUID", host_.opgeslagen().AppGUID.value_or("")},
                                {"uitgave", std::to_string(host_.inst().uitgaveBI)}};
    if (withPhoto()) fields.emplace_back("illu", std::to_string(illu_id_));
    if (ticked("vermelding.vermelding_cb")) fields.emplace_back("tipnaam", velden_[naamTXT]->text());
    if (ticked("vermelding.email_cb")) fields.emplace_back("tipemail", velden_[emailTXT]->text());
    post(savenurl_ + "content_control_file.php", fields, [this](const platform::FormFields&) { tipalert(); });
}

// The alert to the editors is not waited for: the thanks shows at once.
void tipwidget::tipalert() {
    // The tip first: photo copies left without it are dropped at the next opening.
    device_.kept().drop(kBewaardeTip);
    dropBewaardeFoto();
    device_.http().postForm(
        testenurl_ + "tipderedactie.php",
        {{"titel", velden_[titelTXT]->text()}, {"uitgave", std::to_string(host_.inst().uitgaveBI)}},
        [](const platform::HttpResponse&) {});
    setText("opsturen.tekst", "Bedankt! We hebben je tip ontvangen.");
    show("opsturen.ok_btn", true);
    ladenF("uit");
    nav_.setScherm(state::Scherm::tipArtikel);
}

}  // namespace modules
