/*
 * Fetches the week's edition file and puts its categories, statement and advertisements in force.
 * A readable reply goes from loadXmlFeedAD through processXMLAD to apply, which fills the shared
 * editie_ and indeling_, after which startFront has the front page built from them. A first
 * failure switches to the second server and asks the host for a refresh; herstart_.error carries
 * that into the next load, where another failure leads to the kept copy or to a page without
 * banners. vernieuw puts a newer text in force on a page that already stands.
 */
#include "edition/edition_reader.h"

#include <cstdlib>
#include <numeric>

#include "state/helpers.h"

namespace edition {

namespace {

// The word "undefined" counts as absent, just like an empty text.
bool given(const std::string& s) {
    return !s.empty() && s != "undefined";
}

// A number as the file writes it; nullopt for anything else.
std::optional<double> number(const std::string& s) {
    // The whole text must be a number: "3" gives 3, while "3a" and "3 " give nullopt because
    // strtod stops before the end.
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return std::nullopt;
    return v;
}

std::vector<int> shuffledSlots(std::size_t n, platform::Device& device) {
    std::vector<int> slots(n);
    std::iota(slots.begin(), slots.end(), 0);
    return state::randomizeArray<int>(slots, [&device] { return device.random(); });
}

}  // namespace

EditionReader::EditionReader(platform::Device& device, state::LaderOps& lader, EditionReaderHost& host,
                             FrontPageSteps& voorpagina, StatementTitle& stelling, AppliedEdition& editie,
                             VoorpaginaIndeling& indeling, state::SurvivesRestart& herstart,
                             KeptReading& kept)
    : device_(device),
      lader_(lader),
      host_(host),
      voorpagina_(voorpagina),
      stelling_(stelling),
      editie_(editie),
      indeling_(indeling),
      herstart_(herstart),
      kept_(kept) {
    // Each start begins from the built-in edition; the fallback state starts on the primary server.
    const auto& inst = host_.inst();
    // The struct belongs to the caller and may still hold an earlier start's values. Whatever is
    // not copied from the built-in edition here, such as the banners, begins empty.
    editie_ = {};
    editie_.hashtag = inst.hashtag;
    editie_.partneremail = inst.partneremail;
    editie_.stellingperiode = inst.stellingperiode;
    editie_.categorieNaamArray = inst.categorieNaamArray;
    editie_.categorieUrlArray = inst.categorieUrlArray;
    editie_.categorieBronArray = inst.categorieBronArray;
    editie_.categorieAcArray = inst.categorieAcArray;
    editie_.vpcat = inst.vpcat;
    indeling_ = {};
    // Only an empty address is filled in: after errorF it holds the second server, and the new
    // start must keep that.
    if (herstart_.serverurl.empty()) herstart_.serverurl = inst.serverurl1;
}

EditionReader::~EditionReader() {
    // The reply's callback holds this object's pointer, so it must not run once the object is
    // gone.
    if (request_) device_.http().cancel(*request_);
}

void EditionReader::loadXmlFeedAD() {
    const auto& d = host_.dezeStart().vandaag;
    // Written without leading zeros, as in 2014-6-4. An edition with a weekly statement replaces
    // it by the Monday in applyStatements.
    editie_.SVDDvandaag =
        std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
    // layOut starts the first block here, so it has to be known before the reply is applied.
    indeling_.NstartY = voorpagina_.eersteRij();
    if (request_) device_.http().cancel(*request_);
    // Noted when the request goes out: 1 means that an earlier load failed and this one is the
    // second try.
    const bool onFallback = herstart_.error == 1;
    request_ =
        device_.http().get(host_.dezeStart().advURL, [this, onFallback](const platform::HttpResponse& r) {
            // The request is over; clearing it first keeps a later load or the destructor from
            // cancelling a finished one.
            request_.reset();
            // A file that cannot be read is as good as no file.
            if (r.ok && readEditionFile(r.body, r.contentType)) {
                // Handed over only after the text proved readable, under the same key that
                // readKept asks for.
                kept_.readWell(kEditieKopie, r);
                processXMLAD(r.body, r.contentType);
            } else if (onFallback && !r.ok && readKept()) {
                // The kept copy is tried only when the second server gave no good reply. A reply
                // that arrived but cannot be read goes straight to errorFBACKUP.
                return;
            } else if (onFallback) {
                errorFBACKUP();
            } else {
                errorF();
            }
        });
}

void EditionReader::processXMLAD(const std::string& text, const std::string& contentType) {
    const auto file = readEditionFile(text, contentType);
    if (!file) return;
    // Remembered so that vernieuw can tell an unchanged text from a new one.
    toegepast_ = text;
    apply(*file, true);
    startFront();
}

// Returns true only when a different, readable text was put in force. On false the edition shown
// and the remembered text both stay as they were.
bool EditionReader::vernieuw(const std::string& text, const std::string& contentType) {
    if (text == toegepast_) return false;
    const auto file = readEditionFile(text, contentType);
    if (!file) return false;
    toegepast_ = text;
    // The update notice waits for the next start: it would take the reader from their page.
    apply(*file, false);
    // The banners on the page belong to the previous slots and rows, which apply has just
    // replaced, so they go before new ones are loaded.
    voorpagina_.bannersWeg();
    if (!editie_.BHad.empty() && editie_.BHad[0]) voorpagina_.laadBanners();
    return true;
}

// The order matters: writeHeaders reads the category table, and layOut and the shuffles need the
// number of banners that applyAdverts sets.
void EditionReader::apply(const EditionFile& f, bool vraagUpdate) {
    applyGeneral(f.algemeen, vraagUpdate);
    applyCategories(f);
    writeHeaders();
    applyStatements(f);
    applyAdverts(f);
    layOut(editie_.BHad.size());
    editie_.BArand = shuffledSlots(editie_.BAad.size(), device_);
    editie_.BHrand = shuffledSlots(editie_.BHad.size(), device_);
}

void EditionReader::applyGeneral(const General& g, bool vraagUpdate) {
    editie_.hashtag = g.hashtag;
    editie_.partneremail = g.redactie;
    editie_.stellingperiode = g.stellingperiode;
    editie_.TWIURL = g.tweetfall_url + "&rpp=50";
    const bool ios = host_.inst().platformBI == "ios";
    editie_.nversie = ios ? g.sm_ios_v : g.sm_and_v;
    editie_.versieurl = ios ? g.sm_ios_v_url : g.sm_and_v_url;
    // Any other version text, older or newer, asks for the update.
    if (vraagUpdate && given(editie_.nversie) && editie_.nversie != "null" && !editie_.versieurl.empty() &&
        editie_.nversie != host_.inst().versie) {
        // Reached only on a start, and only if the file gives both a version and an address;
        // "undefined" and "null" count as no version.
        host_.updateF();
    }
}

void EditionReader::applyCategories(const EditionFile& f) {
    // These four arrays run in parallel: index i is the same category in each, so every addition
    // below pushes to all four.
    editie_.categorieNaamArray.clear();
    editie_.categorieUrlArray.clear();
    editie_.categorieBronArray.clear();
    editie_.categorieAcArray.clear();
    // What a file leaves out is the built-in value, also after an earlier file said otherwise.
    editie_.vpcat = host_.inst().vpcat;
    editie_.categorieAcTotaal.reset();
    for (std::size_t i = 0; i < f.rsscats.size(); ++i) {
        const auto& c = f.rsscats[i];
        editie_.categorieNaamArray.push_back(c.naam);
        editie_.categorieUrlArray.push_back(state::replaceAll(c.urllink, "%26", "&"));
        // Empty or absent reads as 0; anything else, also text, as a ready-made list.
        const auto bron = c.bron.empty() ? std::optional<double>(0) : number(c.bron);
        editie_.categorieBronArray.push_back(bron && *bron == 0 ? 0 : 1);
        editie_.categorieAcArray.emplace_back();
        if (given(c.vpn)) {
            // vpn names the front page block that shows this category: entry 5 with vpn "2" sets
            // vpcat[2] to 5. A number outside 0 to 3 is ignored, and of two entries for one block
            // the later wins.
            const auto block = number(c.vpn);
            if (block && *block >= 0 && *block < 4)
                editie_.vpcat[static_cast<std::size_t>(*block)] = static_cast<int>(i);
        }
    }
    for (const auto& extra : f.ruvuverevu) {
        // An extra list whose name is already in the table becomes that category's additional
        // address. Any other name becomes a category of its own, marked as a ready-made list.
        const int i = state::findInArray(editie_.categorieNaamArray, extra.catnaam);
        if (i < 0) {
            editie_.categorieNaamArray.push_back(extra.catnaam);
            editie_.categorieUrlArray.push_back(extra.caturl);
            editie_.categorieBronArray.push_back(1);
            editie_.categorieAcArray.emplace_back();
        } else {
            editie_.categorieAcArray[static_cast<std::size_t>(i)] = extra.caturl;
        }
    }
    if (!f.ruvuverevu.empty()) {
        // For edition number 3 this ends in "acXML/U3C0.xml". It uses the primary server's
        // address, also while the second server is in use.
        editie_.categorieAcTotaal =
            host_.inst().serverurl1 + "acXML/U" + std::to_string(host_.inst().uitgaveBI) + "C0.xml";
    }
}

// Block names and addresses from the category table, written into the headers.
void EditionReader::writeHeaders() {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(editie_.vpcat[k]);
        // A place the edition names no category for has none, whatever an earlier edition had.
        const bool named = i < editie_.categorieNaamArray.size();
        // Kept in herstart_, not editie_. With three categories and vpcat[3] at 3, the fourth
        // block gets an empty name and address.
        herstart_.catnaam[k] = named ? editie_.categorieNaamArray[i] : std::string();
        herstart_.catURL[k] = named ? editie_.categorieUrlArray[i] : std::string();
    }
    voorpagina_.schrijfKoppen();
}

void EditionReader::applyStatements(const EditionFile& f) {
    std::vector<std::optional<double>> days;
    for (std::size_t s = 0; s < 7; ++s) {
        const auto& slot = f.stellingen[s];
        editie_.STEdatum[s] = slot ? slot->datum : "";
        editie_.STEdag[s] = slot ? slot->dag : "";
        editie_.STEstelling[s] = slot ? slot->stelling : "";
        // An empty slot or a day that is no number stays in the list as nullopt, so that an index
        // in days is also the index of its statement.
        days.push_back(slot ? number(slot->dag) : std::nullopt);
    }
    std::optional<std::string> chosen;
    if (editie_.stellingperiode == "week") {
        // A weekly edition uses the first slot only; the days of the others play no part.
        if (f.stellingen[0]) chosen = f.stellingen[0]->stelling;
        editie_.stellingTitel = "Stelling van de week";
        stelling_.toonStellingTitel(editie_.stellingTitel);
        const auto monday = host_.dezeStart().maandag;
        editie_.SVDDvandaag = std::to_string(monday.year) + "-" + std::to_string(monday.month) + "-" +
                              std::to_string(monday.day);
    } else {
        // findClosest gives back a day number, not a slot, so the loop looks up which slot carries
        // it. If two slots have the same day, the last one is chosen.
        const double v = state::findClosest(days, host_.dezeStart().dagnummer);
        for (std::size_t s = 0; s < 7; ++s) {
            if (days[s] && *days[s] == v) chosen = f.stellingen[s]->stelling;
        }
    }
    // A chosen statement with no text is treated like none at all.
    editie_.svdd = chosen && !chosen->empty() ? *chosen : kGeenStelling;
}

void EditionReader::applyAdverts(const EditionFile& f) {
    editie_.GHBad = f.GHB;
    editie_.BHad = f.BH;
    editie_.BAad = f.BA;
    // Names, numbers and advert lists of the categories share one index, so they are emptied and
    // filled together.
    editie_.BCad.clear();
    editie_.apcatnamen.clear();
    editie_.apcatnummers.clear();
    for (const auto& c : f.BCcat) {
        editie_.apcatnamen.push_back(c.naam);
        editie_.apcatnummers.push_back(c.nummer);
        editie_.BCad.push_back(c.adverts);
    }
}

// Headers and first-row positions of the four blocks, with banner rows after the blocks that
// the number of banners asks for.
void EditionReader::layOut(std::size_t banners) {
    // The row is the number of banners, the column the block: two banners go below the first and
    // third blocks. More than four banners use the last row.
    static constexpr bool kAfter[5][4] = {{false, false, false, false},
                                          {true, false, false, false},
                                          {true, false, true, false},
                                          {true, true, true, false},
                                          {true, true, true, true}};
    const auto& after = kAfter[std::min<std::size_t>(banners, 4)];
    indeling_.catby[0] = indeling_.NstartY;
    indeling_.BHadY.assign(banners, 0);
    indeling_.bannerNaBlok = {-1, -1, -1, -1};
    std::size_t slot = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // A block is three rows high, about 204. With its first row at 100 the rows end near 304,
        // and a banner there moves the next header to about 370.67.
        const double rowsEnd = indeling_.catby[k] + 3 * VoorpaginaIndeling::Nhoog;
        if (after[k] && slot < banners) {
            indeling_.bannerNaBlok[k] = static_cast<int>(slot);
            indeling_.BHadY[slot++] = rowsEnd;
        }
        // The fourth block has no header after it, but its banner had to be placed first.
        if (k == 3) break;
        const double headerY = rowsEnd + (after[k] ? VoorpaginaIndeling::BHhoog : 0);
        // plaatsKop counts headers from 1, so after block k = 0 it places header 2. What it
        // returns becomes the first row of the next block.
        indeling_.catby[k + 1] = voorpagina_.plaatsKop(static_cast<int>(k + 2), headerY);
    }
}

void EditionReader::startFront() {
    // The blocks' and the slider's lists go out before any picture: the first look at the front
    // page waits on them, while the banners' pictures fill their rows as they come.
    voorpagina_.bouwVoorpagina();
    voorpagina_.vulslider();
    if (!editie_.BHad.empty() && editie_.BHad[0]) voorpagina_.laadBanners();
    lader_.vplader(1);
}

// Neither server answers: the edition last read, if one is kept; the next start asks the primary
// server again.
bool EditionReader::readKept() {
    const auto c = kept_.copy(kEditieKopie);
    // Nothing has been changed yet at this point, so on false the caller can go on to
    // errorFBACKUP.
    if (!c || !readEditionFile(c->bytes, c->contentType)) return false;
    herstart_.error = 0;
    herstart_.serverurl = host_.inst().serverurl1;
    kept_.shown(*c);
    processXMLAD(c->bytes, c->contentType);
    return true;
}

void EditionReader::errorF() {
    writeHeaders();
    // Set before the host refreshes: the next load reads the 1 as its second try, and a new reader
    // keeps the address because it is not empty.
    herstart_.error = 1;
    herstart_.serverurl = host_.inst().serverurl2;
    host_.TotaalVervers();
}

void EditionReader::errorFBACKUP() {
    herstart_.error = 0;
    herstart_.serverurl = host_.inst().serverurl1;
    writeHeaders();
    // No banners means no banner rows: the blocks close up. The positions have to be set before
    // bouwVoorpagina builds the page.
    layOut(0);
    editie_.GHBad.clear();
    editie_.BHad.clear();
    editie_.BCad.clear();
    editie_.BAad.clear();
    editie_.svdd = kGeenStelling;
    voorpagina_.vulslider();
    voorpagina_.bouwVoorpagina();
}

}  // namespace edition
