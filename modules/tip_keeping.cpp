// A tip that got no reply, kept on the device with its photo and how far the photo got, and
// brought back at the next opening.
#include <algorithm>
#include <charconv>

#include "edition/kept_reading.h"
#include "modules/reply_fields.h"
#include "modules/tip_wizard.h"
#include "state/helpers.h"

namespace modules {

namespace {

constexpr const char* kForm = "application/x-www-form-urlencoded";

// A number the app wrote itself; nullopt for anything else.
std::optional<double> decimal(const std::string& text) {
    double v = 0;
    const auto* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
    return v;
}

std::string keptLine(const platform::Device& device, double keptMs) {
    return "Je tip van " +
           edition::bijgewerktOm(device.localNow(), std::max(0.0, device.epochMs() - keptMs)) +
           " is nog niet verstuurd. Ga verder om hem alsnog te versturen.";
}

}  // namespace

// Held, so that the paper's copies never push it out; the photo in the same keep as the tip, so
// that the one is never kept without the other.
const char* tipwidget::bewaarTip() {
    auto& kept = device_.kept();
    const double now = device_.epochMs();
    platform::FormFields tip{{"titel", velden_[titelTXT]->text()}, {"artikel", velden_[berichtTXT]->text()}};
    auto copy = [now](const char* key, std::string bytes, const char* type) {
        return platform::KeptCopy{key, std::move(bytes), type, now, true};
    };
    const char* melding = nullptr;
    if (withPhoto()) {
        if (gekozen_.empty()) {
            melding = kBewaardZonderFoto;
        } else {
            auto withPhoto = tip;
            withPhoto.emplace_back("foto", "1");
            withPhoto.emplace_back("graden", std::to_string(graden_));
            if (tcode_) {
                withPhoto.emplace_back("tcode", state::plainDecimal(*tcode_));
                withPhoto.emplace_back("aangemeld", state::plainDecimal(aangemeldMs_));
            }
            if (basisGenomen_) withPhoto.emplace_back("upload_key", uploadKey_);
            if (illu_id_ > 0) withPhoto.emplace_back("illu_id", std::to_string(illu_id_));
            if (urlGenomen_) withPhoto.emplace_back("url", "1");
            if (fotoGenomen_) withPhoto.emplace_back("genomen", "1");
            if (kept.keep({copy(kBewaardeTip, platform::encodeForm(withPhoto), kForm),
                           copy(kBewaardeFoto, gekozen_, "application/octet-stream"),
                           copy(kBewaardKlein, jpeg('k'), "image/jpeg"),
                           copy(kBewaardGroot, jpeg('g'), "image/jpeg")}))
                return nullptr;
            melding = kBewaardZonderRuimte;
        }
    }
    if (!kept.keep({copy(kBewaardeTip, platform::encodeForm(tip), kForm)})) return kNietBewaard;
    // A photo kept before is no longer this tip's.
    dropBewaardeFoto();
    return melding;
}

void tipwidget::dropBewaardeFoto() {
    for (const char* key : {kBewaardeFoto, kBewaardKlein, kBewaardGroot}) device_.kept().drop(key);
}

// A tip that could not be sent before comes back into the fields, and step 1 says so.
void tipwidget::bewaardeTipTerug() {
    const auto kept = device_.kept().find(kBewaardeTip);
    if (!kept) return;
    for (const auto& [name, value] : platform::decodeForm(kept->bytes)) {
        if (name == "titel") velden_[titelTXT]->setText(value);
        if (name == "artikel") velden_[berichtTXT]->setText(value);
    }
    setText("uitleg", keptLine(device_, kept->fetchedMs));
}

// The kept photo comes back ticked and framed as it was, with the registration it had: sent on,
// it goes on where it stopped. A photo that cannot be read back is said, never sent half.
void tipwidget::bewaardeFotoTerug() {
    auto& store = device_.kept();
    const auto kept = store.find(kBewaardeTip);
    const auto tip = kept ? platform::decodeForm(kept->bytes) : platform::FormFields{};
    if (fieldOf(tip, "foto") != "1") {
        dropBewaardeFoto();
        return;
    }
    const auto picked = store.find(kBewaardeFoto);
    const auto klein = store.find(kBewaardKlein);
    const auto groot = store.find(kBewaardGroot);
    std::optional<stage::Image> image;
    if (picked && klein && groot && !klein->bytes.empty() && !groot->bytes.empty()) {
        const int side = largestFrame();
        image = device_.codec().decodeToCover(picked->bytes, side, side);
    }
    if (!image || !image->valid()) {
        setText("uitleg", keptLine(device_, kept->fetchedMs) + kFotoNietTerug);
        dropBewaardeFoto();
        return;
    }
    foto_ = std::move(image);
    gekozen_ = picked->bytes;
    const int graden = wholeNumber(fieldOf(tip, "graden"));
    graden_ = graden == 90 || graden == 180 || graden == 270 ? graden : 0;
    encoded_ = {{'k', klein->bytes}, {'g', groot->bytes}};
    tcode_ = decimal(fieldOf(tip, "tcode"));
    if (tcode_ && (*tcode_ < 0 || *tcode_ >= 1)) tcode_.reset();
    if (tcode_) {
        aangemeldMs_ = decimal(fieldOf(tip, "aangemeld")).value_or(0);
        uploadKey_ = fieldOf(tip, "upload_key");
        basisGenomen_ = !uploadKey_.empty();
        illu_id_ = basisGenomen_ ? std::max(0, wholeNumber(fieldOf(tip, "illu_id"))) : 0;
        urlGenomen_ = illu_id_ > 0 && fieldOf(tip, "url") == "1";
        fotoGenomen_ = urlGenomen_ && fieldOf(tip, "genomen") == "1";
    }
    tick("illu.foto_cb", true);
    verwerkillus1();
    verwerkillus2();
}

}  // namespace modules
