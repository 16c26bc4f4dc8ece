/*
 * Makes random keys, compares keys and hashes bytes, with OpenSSL doing the cryptography.
 */
#include "keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "text.h"

namespace zdv::server {

std::string randomKey() {
    std::array<unsigned char, 16> bytes{};
    // Without this check a failure could pass off the zeroed array as a key.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for a key");
    return hexDigits(bytes.data(), bytes.size());
}

bool sameKey(std::string_view given, std::string_view wanted) {
    // An empty wanted key matches nothing, not even an empty one; sizes must agree before memory
    // is compared.
    return !wanted.empty() && given.size() == wanted.size() &&
           CRYPTO_memcmp(given.data(), wanted.data(), wanted.size()) == 0;
}

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return hexDigits(digest.data(), length);
}

}  // namespace zdv::server
