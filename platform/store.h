#pragma once

#include <optional>
#include <string>

namespace platform {

// The device's encrypted key-value store of byte sequences.
class Store {
  public:
    virtual ~Store() = default;
    // Absent, unreadable or damaged values come back as nullopt.
    [[nodiscard]] virtual std::optional<std::string> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, const std::string& bytes) = 0;
    virtual void remove(const std::string& key) = 0;
};

}  // namespace platform
