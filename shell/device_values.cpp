/*
 * Keeps single values in the device store as AMF 3 strings, with the tipster's details also copied
 * into opgeslagen_ for use during this run.
 */
#include "shell/amf3.h"
#include "shell/appbasis.h"

namespace shell {

std::optional<std::string> appbasis::readStored(const std::string& key) const {
    const auto bytes = device_.store().get(key);
    if (!bytes) return std::nullopt;
    // Undecodable bytes give nullopt, just like a missing key.
    return decodeAmf3String(*bytes);
}

void appbasis::writeStored(const std::string& key, const std::string& value) {
    // An empty value leaves the stored one in place.
    if (value.empty()) return;
    if (auto bytes = encodeAmf3String(value)) device_.store().set(key, *bytes);
}

void appbasis::tipgegevens(const std::string& naam, const std::string& email) {
    if (!naam.empty()) {
        writeStored("tipnaam", naam);
        opgeslagen_.tipnaam = naam;
    }
    if (!email.empty()) {
        writeStored("tipemail", email);
        opgeslagen_.tipemail = email;
    }
}

}  // namespace shell
