#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// An edition build's settings: "key = value" lines, '#' or ';' starts a comment line.
class SettingsFile {
  public:
    static std::optional<SettingsFile> load(const std::string& path);
    static SettingsFile parse(const std::string& text);

    [[nodiscard]] std::string get(const std::string& key, const std::string& fallback = {}) const;
    [[nodiscard]] bool has(const std::string& key) const { return values_.contains(key); }
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace platform
