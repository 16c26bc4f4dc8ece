#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/store.h"

namespace qtport {

// The device's encrypted store: one file of sealed values (libsodium secretbox, one nonce per
// value) and a key file beside it that only the owner may read. A damaged file or value reads
// as absent; values that cannot be opened are kept as they are, so nothing else is lost.
class SecretStore final : public platform::Store {
  public:
    // `dir` holds store.dat and store.key; it is made (owner-only) when missing.
    explicit SecretStore(std::string dir);
    ~SecretStore() override;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    [[nodiscard]] std::optional<std::string> get(const std::string& key) const override;
    void set(const std::string& key, const std::string& bytes) override;
    void remove(const std::string& key) override;

    [[nodiscard]] std::string dataPath() const { return dir_ + "/store.dat"; }
    [[nodiscard]] std::string keyPath() const { return dir_ + "/store.key"; }
    // The folder used when none is given: $ZDV_DATA_DIR, else the user's application-data folder.
    [[nodiscard]] static std::string defaultDir();

  private:
    bool loadKey();
    bool ensureKey();
    void loadValues();
    void save() const;

    std::string dir_;
    bool ready_ = false;  // libsodium works and a key is loaded
    std::array<unsigned char, 32> key_{};
    std::map<std::string, std::string> sealed_;  // key -> nonce and ciphertext
};

}  // namespace qtport
