#include "edition/edition_reader.h"

#include <cstdlib>
#include <numeric>

#include "edition/banners.h"
#include "news/feed_loader.h"
#include "news/front_page.h"
#include "shell/appbasis.h"
#include "shell/helpers.h"
#include "stage/text_field.h"

namespace edition {

namespace {

bool given(const std::string& s) {
    return !s.empty() && s != "undefined";
}

// A number as the file writes it; nullopt for anything else.
std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return std::nullopt;
    return v;
}

std::vector<int> shuffledSlots(std::size_t n, shell::appbasis& root) {
    std::vector<int> slots(n);
    std::iota(slots.begin(), slots.end(), 0);
    return shell::randomizeArray<int>(slots, [&root] { return root.device().random(); });
}

}  // namespace

EditionReader::~EditionReader() {
    if (request_) root_.device().http().cancel(*request_);
}

void EditionReader::loadXmlFeedAD() {
    if (request_) root_.device().http().cancel(*request_);
    const bool onFallback = root_.error == 1;
    request_ = root_.device().http().get(root_.advURL, [this, onFallback](const platform::HttpResponse& r) {
        request_.reset();
        // A file that cannot be read is as good as no file.
        if (r.ok && readEditionFile(r.body)) {
            processXMLAD(r.body);
        } else if (onFallback) {
            errorFBACKUP();
        } else {
            errorF();
        }
    });
}

void EditionReader::processXMLAD(const std::string& text) {
    const auto file = readEditionFile(text);
    if (!file) return;
    applyGeneral(file->algemeen);
    applyCategories(*file);
    writeHeaders();
    applyStatements(*file);
    applyAdverts(*file);
    layOut(root_.BHad.size());
    root_.BArand = shuffledSlots(root_.BAad.size(), root_);
    root_.BHrand = shuffledSlots(root_.BHad.size(), root_);
    startFront();
}

void EditionReader::applyGeneral(const General& g) {
    root_.hashtag = g.hashtag;
    root_.partneremail = g.redactie;
    root_.stellingperiode = g.stellingperiode;
    root_.TWIURL = g.tweetfall_url + "&rpp=50";
    const bool ios = root_.platformBI == "ios";
    root_.nversie = ios ? g.sm_ios_v : g.sm_and_v;
    root_.versieurl = ios ? g.sm_ios_v_url : g.sm_and_v_url;
    // Any other version text, older or newer, asks for the update.
    if (given(root_.nversie) && root_.nversie != "null" && !root_.versieurl.empty() &&
        root_.nversie != root_.versie) {
        root_.updateF();
    }
}

void EditionReader::applyCategories(const EditionFile& f) {
    root_.categorieNaamArray.clear();
    root_.categorieUrlArray.clear();
    root_.categorieBronArray.clear();
    root_.categorieAcArray.clear();
    for (std::size_t i = 0; i < f.rsscats.size(); ++i) {
        const auto& c = f.rsscats[i];
        root_.categorieNaamArray.push_back(c.naam);
        root_.categorieUrlArray.push_back(shell::replaceAll(c.urllink, "%26", "&"));
        // Empty or absent reads as 0; anything else, also text, as a ready-made list.
        const auto bron = c.bron.empty() ? std::optional<double>(0) : number(c.bron);
        root_.categorieBronArray.push_back(bron && *bron == 0 ? 0 : 1);
        root_.categorieAcArray.emplace_back();
        if (given(c.vpn)) {
            const auto block = number(c.vpn);
            if (block && *block >= 0 && *block < 4)
                root_.vpcat[static_cast<std::size_t>(*block)] = static_cast<int>(i);
        }
    }
    for (const auto& extra : f.ruvuverevu) {
        const int i = news::findInArray(root_.categorieNaamArray, extra.catnaam);
        if (i < 0) {
            root_.categorieNaamArray.push_back(extra.catnaam);
            root_.categorieUrlArray.push_back(extra.caturl);
            root_.categorieBronArray.push_back(1);
            root_.categorieAcArray.emplace_back();
        } else {
            root_.categorieAcArray[static_cast<std::size_t>(i)] = extra.caturl;
        }
    }
    if (!f.ruvuverevu.empty()) {
        root_.categorieAcTotaal = root_.serverurl1 + "acXML/U" + std::to_string(root_.uitgaveBI) + "C0.xml";
    }
}

// Block names and addresses from the category table, written into the headers.
void EditionReader::writeHeaders() {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(root_.vpcat[k]);
        if (i < root_.categorieNaamArray.size()) {
            root_.catnaam[k] = root_.categorieNaamArray[i];
            root_.catURL[k] = root_.categorieUrlArray[i];
        }
    }
    root_.voorpagina().schrijfKoppen();
}

void EditionReader::applyStatements(const EditionFile& f) {
    std::vector<std::optional<double>> days;
    for (std::size_t s = 0; s < 7; ++s) {
        const auto& slot = f.stellingen[s];
        root_.STEdatum[s] = slot ? slot->datum : "";
        root_.STEdag[s] = slot ? slot->dag : "";
        root_.STEstelling[s] = slot ? slot->stelling : "";
        days.push_back(slot ? number(slot->dag) : std::nullopt);
    }
    std::optional<std::string> chosen;
    if (root_.stellingperiode == "week") {
        if (f.stellingen[0]) chosen = f.stellingen[0]->stelling;
        root_.stellingTitel = "Stelling van de week";
        if (auto bar = root_.bovenbalk()) {
            if (auto t = bar->childAs<stage::TextField>("wlijst1.stelling.titel"))
                t->setText(root_.stellingTitel);
        }
        const auto monday = shell::appbasis::maandagd(root_.vandaag);
        root_.SVDDvandaag = std::to_string(monday.year) + "-" + std::to_string(monday.month) + "-" +
                            std::to_string(monday.day);
    } else {
        const double v = shell::findClosest(days, root_.dagnummer);
        for (std::size_t s = 0; s < 7; ++s) {
            if (days[s] && *days[s] == v) chosen = f.stellingen[s]->stelling;
        }
    }
    root_.svdd = chosen && !chosen->empty() ? *chosen : kGeenStelling;
}

void EditionReader::applyAdverts(const EditionFile& f) {
    root_.GHBad = f.GHB;
    root_.BHad = f.BH;
    root_.BAad = f.BA;
    root_.BCad.clear();
    root_.apcatnamen.clear();
    root_.apcatnummers.clear();
    for (const auto& c : f.BCcat) {
        root_.apcatnamen.push_back(c.naam);
        root_.apcatnummers.push_back(c.nummer);
        root_.BCad.push_back(c.adverts);
    }
}

// Headers and first-row positions of the four blocks, with banner rows after the blocks that
// the number of banners asks for.
void EditionReader::layOut(std::size_t banners) {
    static constexpr bool kAfter[5][4] = {{false, false, false, false},
                                          {true, false, false, false},
                                          {true, false, true, false},
                                          {true, true, true, false},
                                          {true, true, true, true}};
    const auto& after = kAfter[std::min<std::size_t>(banners, 4)];
    auto& vp = root_.voorpagina();
    root_.catby[0] = root_.NstartY;
    root_.BHadY.assign(banners, 0);
    root_.bannerNaBlok = {-1, -1, -1, -1};
    std::size_t slot = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const double rowsEnd = root_.catby[k] + 3 * shell::appbasis::Nhoog;
        if (after[k] && slot < banners) {
            root_.bannerNaBlok[k] = static_cast<int>(slot);
            root_.BHadY[slot++] = rowsEnd;
        }
        if (k == 3) break;
        const double headerY = rowsEnd + (after[k] ? shell::appbasis::BHhoog : 0);
        root_.catby[k + 1] = vp.plaatsKop(static_cast<int>(k + 2), headerY);
    }
}

void EditionReader::startFront() {
    // The banners load first when the first slot has one; the front page starts after the last.
    if (!root_.BHad.empty() && root_.BHad[0]) {
        root_.banners().perBH(0);
    } else {
        root_.voorpagina().start();
    }
    root_.vplader(1);
    root_.feeds().vulslider();
}

void EditionReader::errorF() {
    writeHeaders();
    root_.error = 1;
    root_.serverurl = root_.serverurl2;
    root_.proxyurl = root_.serverurl + "xml_proxy.php?url=";
    root_.TotaalVervers();
}

void EditionReader::errorFBACKUP() {
    root_.error = 0;
    root_.serverurl = root_.serverurl1;
    writeHeaders();
    layOut(0);
    root_.GHBad.clear();
    root_.BHad.clear();
    root_.BCad.clear();
    root_.BAad.clear();
    root_.svdd = kGeenStelling;
    root_.feeds().vulslider();
    root_.voorpagina().start();
}

}  // namespace edition
