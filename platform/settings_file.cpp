/*
 * Reads settings text line by line into a map. Section headers are skipped, so the keys of all
 * sections share one namespace.
 */
#include "platform/settings_file.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    // Taking '\r' as blank lets files with Windows line ends read the same.
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

std::optional<SettingsFile> SettingsFile::load(const std::string& path) {
    std::ifstream in(path);
    // A file that can't be opened gives nullopt, while an empty one gives settings without keys.
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

SettingsFile SettingsFile::parse(const std::string& text) {
    SettingsFile f;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        // A repeated key keeps its last value. A '#' after the '=' stays part of the value.
        f.values_[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    return f;
}

std::string SettingsFile::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

}  // namespace platform
