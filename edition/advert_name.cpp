/*
 * Makes the spoken name of a banner from its title, or failing that from the host in its link.
 */
#include "edition/advert_name.h"

namespace edition {

namespace {

constexpr const char* kAdvertentie = "Advertentie";

// "https://www.example.nl/aanbod?x=1" gives "www.example.nl"; a link without a scheme gives nothing.
std::string hostOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const auto start = scheme + 3;
    const auto end = url.find_first_of("/?#:", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string advertName(const std::optional<Advert>& ad) {
    if (!ad) return kAdvertentie;
    // With neither a title nor a scheme in the link, only the bare word remains.
    const std::string who = !ad->titel.empty() ? ad->titel : hostOf(ad->weblink);
    return who.empty() ? kAdvertentie : std::string(kAdvertentie) + ": " + who;
}

}  // namespace edition
