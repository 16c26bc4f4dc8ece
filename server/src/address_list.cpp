/*
 * Turns a comma-separated list into networks, and tells for a client's address whether one of them
 * covers it. Entries and clients both go through parseAddress, so they are compared in one form:
 * raw bytes and a family flag. Text that is no address makes the whole parse fail, but makes
 * contains answer no.
 */
#include "address_list.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <string>

#include "text.h"

namespace zdv::server {
namespace {

struct Parsed {
    std::array<std::uint8_t, 16> bytes{};
    bool v4 = false;
};

std::optional<Parsed> parseAddress(std::string_view text) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    Parsed p;
    if (address.is_v4() || (address.is_v6() && address.to_v6().is_v4_mapped())) {
        const auto v4 = address.is_v4()
                            ? address.to_v4()
                            : boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
        const auto b = v4.to_bytes();
        std::copy(b.begin(), b.end(), p.bytes.begin());
        p.v4 = true;
    } else {
        p.bytes = address.to_v6().to_bytes();
    }
    return p;
}

bool samePrefix(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b, int bits) {
    // Whole bytes first, then the rest of the prefix: 12 bits compare byte 0 under 0xFF and byte 1
    // under 0xF0. A prefix of 0 compares nothing and matches. More than 128 bits would run past
    // the arrays.
    for (int i = 0; bits > 0; ++i, bits -= 8) {
        const int mask = bits >= 8 ? 0xFF : (0xFF << (8 - bits)) & 0xFF;
        if ((a[static_cast<std::size_t>(i)] & mask) != (b[static_cast<std::size_t>(i)] & mask)) return false;
    }
    return true;
}

}  // namespace

std::optional<AddressList> AddressList::parse(std::string_view text) {
    AddressList list;
    for (const auto& item : split(std::string(text), ',')) {
        const std::string entry = trim(item);
        if (entry.empty()) continue;
        const auto slash = entry.find('/');
        const auto address = parseAddress(std::string_view(entry).substr(0, slash));
        if (!address) return std::nullopt;
        const int width = address->v4 ? 32 : 128;
        int prefix = width;
        if (slash != std::string::npos) {
            const std::string_view bits = std::string_view(entry).substr(slash + 1);
            const auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
            // from_chars stops at the first character it cannot use, so "8x" would pass as 8
            // without the test of the end. It also reads a minus sign, hence the test for a
            // negative prefix.
            if (ec != std::errc() || end != bits.data() + bits.size() || bits.empty() || prefix < 0 ||
                prefix > width)
                return std::nullopt;
        }
        list.networks_.push_back({address->bytes, address->v4, prefix});
    }
    return list;
}

bool AddressList::contains(std::string_view address) const {
    const auto client = parseAddress(address);
    if (!client) return false;
    for (const auto& network : networks_) {
        if (network.v4 == client->v4 && samePrefix(network.bytes, client->bytes, network.prefix)) return true;
    }
    return false;
}

}  // namespace zdv::server
