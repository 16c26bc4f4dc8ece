/*
 * Packs text into one standalone AMF3 string value and unpacks it again. The value is a marker
 * byte, a header of one to four bytes and the raw text; the header is twice the byte length plus
 * one. Decoding reverses these steps and yields nothing unless the value fills its input exactly.
 */
#include "shell/amf3.h"

#include <cstdint>

namespace shell {

namespace {

constexpr unsigned char kStringMarker = 0x06;
constexpr std::uint32_t kU29Max = 0x1FFFFFFF;

// Writes the high groups first, with the top bit set while more bytes follow: 200 becomes 0x81
// 0x48. The caller keeps v within kU29Max; higher bits would be lost.
void writeU29(std::string& out, std::uint32_t v) {
    if (v < 0x80) {
        out += static_cast<char>(v);
    } else if (v < 0x4000) {
        out += static_cast<char>(((v >> 7) & 0x7F) | 0x80);
        out += static_cast<char>(v & 0x7F);
    } else if (v < 0x200000) {
        out += static_cast<char>(((v >> 14) & 0x7F) | 0x80);
        out += static_cast<char>(((v >> 7) & 0x7F) | 0x80);
        out += static_cast<char>(v & 0x7F);
    } else {
        // Four bytes: three groups of seven bits, then one of eight.
        out += static_cast<char>(((v >> 22) & 0x7F) | 0x80);
        out += static_cast<char>(((v >> 15) & 0x7F) | 0x80);
        out += static_cast<char>(((v >> 8) & 0x7F) | 0x80);
        out += static_cast<char>(v & 0xFF);
    }
}

std::optional<std::uint32_t> readU29(std::string_view in, std::size_t& pos) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= in.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(in[pos++]);
        // The fourth byte has no continuation bit and adds all eight bits, 29 in total.
        if (i == 3) return (v << 8) | b;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    return v;
}

}  // namespace

std::optional<std::string> encodeAmf3String(std::string_view utf8) {
    // Computed in 64 bits so that doubling cannot wrap before the check. The longest text accepted
    // is 268,435,455 bytes.
    const std::uint64_t header = static_cast<std::uint64_t>(utf8.size()) * 2 + 1;
    if (header > kU29Max) return std::nullopt;
    std::string out;
    out.reserve(utf8.size() + 5);
    out += static_cast<char>(kStringMarker);
    writeU29(out, static_cast<std::uint32_t>(header));
    out += utf8;
    return out;
}

std::optional<std::string> decodeAmf3String(std::string_view bytes) {
    std::size_t pos = 0;
    if (bytes.empty() || static_cast<unsigned char>(bytes[pos++]) != kStringMarker) return std::nullopt;
    const auto header = readU29(bytes, pos);
    // The low bit clear would mean a reference to an earlier string, which a lone value cannot hold.
    if (!header || (*header & 1) == 0) return std::nullopt;
    const std::size_t length = *header >> 1;
    // Refuses cut-off text and trailing bytes alike.
    if (bytes.size() - pos != length) return std::nullopt;
    return std::string(bytes.substr(pos, length));
}

}  // namespace shell
