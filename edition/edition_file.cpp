/*
 * Turns the edition XML into an EditionFile without interpreting the values: numbers and addresses
 * stay text. The document must parse and hold a general item, or nothing is returned; other
 * sections may be missing and then give empty lists. Slots marked as empty keep their place,
 * because later code addresses statements and advertisements by position.
 */
#include "edition/edition_file.h"

#include <pugixml.hpp>

#include "platform/xml_reader.h"

namespace edition {

namespace {

constexpr std::string_view kEmptySlot = "undefined";

// pugixml answers a missing child with a null node, whose text reads as "", so callers need no
// check.
std::string text(const pugi::xml_node& item, const char* name) {
    return item.child(name).text().as_string();
}

// With four slots, the numbers 12, undefined, 15, undefined give three entries: 12, a hole and 15.
AdvertList readAdverts(const pugi::xml_node& section, std::size_t slots) {
    AdvertList list;
    std::size_t i = 0;
    for (const auto& item : section.children("item")) {
        // Compares before counting, so exactly the first "slots" items are read, empty ones
        // included.
        if (i++ == slots) break;
        const std::string adnr = text(item, "adnr");
        if (adnr == kEmptySlot) {
            list.emplace_back();
        } else {
            list.push_back(Advert{adnr, text(item, "weblink"), text(item, "banner"), text(item, "titel")});
        }
    }
    while (!list.empty() && !list.back()) list.pop_back();
    return list;
}

}  // namespace

std::optional<EditionFile> readEditionFile(std::string_view xml, std::string_view contentType) {
    pugi::xml_document doc;
    if (!platform::readXml(doc, xml, contentType)) return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    // Chained lookups on a missing section yield a null node, so one test covers both levels.
    const pugi::xml_node general = root.child("algemeen").child("item");
    if (!general) return std::nullopt;

    EditionFile f;
    f.algemeen = {text(general, "hashtag"),         text(general, "redactie"),
                  text(general, "stellingperiode"), text(general, "tweetfall_url"),
                  text(general, "sm_and_v"),        text(general, "sm_and_v_url"),
                  text(general, "sm_ios_v"),        text(general, "sm_ios_v_url")};
    for (const auto& item : root.child("rsscats").children("item")) {
        f.rsscats.push_back(
            {text(item, "naam"), text(item, "urllink"), text(item, "bron"), text(item, "vpn")});
    }
    for (const auto& item : root.child("ruvuverevu").children("item")) {
        f.ruvuverevu.push_back({text(item, "catnaam"), text(item, "caturl")});
    }
    std::size_t s = 0;
    for (const auto& item : root.child("stellingen").children("item")) {
        if (s == f.stellingen.size()) break;
        if (text(item, "datum") != kEmptySlot) {
            f.stellingen[s] = Statement{text(item, "datum"), text(item, "dag"), text(item, "stelling")};
        }
        // Advances for an empty slot too, so the index remains the position in the file.
        ++s;
    }
    f.GHB = readAdverts(root.child("GHB"), 1);
    f.BH = readAdverts(root.child("BH"), 4);
    f.BA = readAdverts(root.child("BA"), 8);
    for (const auto& cats : root.child("BCcat").children("cats")) {
        f.BCcat.push_back({text(cats, "naam"), text(cats, "nummer"), readAdverts(cats, 4)});
    }
    return f;
}

}  // namespace edition
