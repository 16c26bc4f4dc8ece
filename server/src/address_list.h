#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zdv::server {

// Client addresses a route is open to: single addresses and networks ("10.0.0.0/8", "fd00::/8"),
// IPv4 and IPv6. An IPv4 client seen through an IPv6 socket (::ffff:a.b.c.d) counts as IPv4.
class AddressList {
  public:
    // From a comma-separated list; nullopt when an entry is not an address or network.
    static std::optional<AddressList> parse(std::string_view text);
    [[nodiscard]] bool contains(std::string_view address) const;

  private:
    struct Network {
        std::array<std::uint8_t, 16> bytes{};
        bool v4 = false;
        int prefix = 0;  // leading bits that must match
    };
    std::vector<Network> networks_;
};

}  // namespace zdv::server
