#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace edition {

// One advertisement slot of the edition file.
struct Advert {
    std::string adnr;
    std::string weblink;
    std::string banner;
    std::string titel;  // who advertises; the file may leave it out
};

// Slots in file order: an empty slot before a filled one stays a hole; trailing empty slots are dropped.
using AdvertList = std::vector<std::optional<Advert>>;

struct CategoryEntry {
    std::string naam;
    std::string urllink;  // as written, with "%26" still in it
    std::string bron;
    std::string vpn;
};

struct ExtraList {
    std::string catnaam;
    std::string caturl;
};

struct Statement {
    std::string datum;
    std::string dag;
    std::string stelling;
};

struct CategoryAdverts {
    std::string naam;
    std::string nummer;
    AdvertList adverts;
};

struct General {
    std::string hashtag;
    std::string redactie;
    std::string stellingperiode;
    std::string tweetfall_url;
    std::string sm_and_v, sm_and_v_url;
    std::string sm_ios_v, sm_ios_v_url;
};

// What the week's edition file says, as read; absent elements read as "".
struct EditionFile {
    General algemeen;
    std::vector<CategoryEntry> rsscats;
    std::vector<ExtraList> ruvuverevu;
    std::array<std::optional<Statement>, 7> stellingen;  // empty slots are nullopt
    AdvertList GHB;                                      // at most 1
    AdvertList BH;                                       // at most 4
    std::vector<CategoryAdverts> BCcat;                  // each at most 4
    AdvertList BA;                                       // at most 8
};

// nullopt when the text is not well-formed XML or has no first `algemeen` item.
[[nodiscard]] std::optional<EditionFile> readEditionFile(std::string_view xml,
                                                         std::string_view contentType = {});

}  // namespace edition
