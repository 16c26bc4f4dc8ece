/*
 * Keeps settings as a map of strings, filled from key=value text or by set. load reads a file
 * whole and leaves the rest to parse, and get is find with a fallback.
 */
#include "settings.h"

#include <fstream>
#include <sstream>

#include "text.h"

namespace zdv::server {

// Lines without '=' or without a key are skipped silently. Only the first '=' splits, so "a = b=c"
// gives key "a" and value "b=c".
Settings Settings::parse(std::string_view text) {
    Settings settings;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') continue;
        const auto eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(trimmed.substr(0, eq));
        if (key.empty()) continue;
        settings.values_[std::move(key)] = trim(trimmed.substr(eq + 1));
    }
    return settings;
}

std::optional<Settings> Settings::load(const std::filesystem::path& file) {
    // Binary mode leaves any carriage returns in the text; trim in parse removes them at line
    // ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

std::optional<std::string> Settings::find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// The fallback is for absent keys only: a line "key=" stores an empty value, and that is returned.
std::string Settings::get(std::string_view key, std::string_view fallback) const {
    return find(key).value_or(std::string(fallback));
}

void Settings::set(std::string key, std::string value) {
    values_[std::move(key)] = std::move(value);
}

// On a shared key the other's value wins; keys found only here stay.
void Settings::mergeFrom(const Settings& other) {
    for (const auto& [key, value] : other.values_) values_[key] = value;
}

}  // namespace zdv::server
