#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zdv::server {

// key=value lines; '#' or ';' starts a comment line. Later lines win.
class Settings {
  public:
    static Settings parse(std::string_view text);
    // Empty optional when the file cannot be read.
    static std::optional<Settings> load(const std::filesystem::path& file);

    std::optional<std::string> find(std::string_view key) const;
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    void set(std::string key, std::string value);
    void mergeFrom(const Settings& other);

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zdv::server
