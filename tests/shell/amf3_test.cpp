/*
 * Checks the string codec in both directions: the encoded bytes must be a marker, a length of one
 * or more bytes and the UTF-8 text, and decoding them must give the same string back. Both
 * functions return an optional, so malformed input has to come out as nullopt and not as a partial
 * string.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/amf3.h"

namespace {

using shell::decodeAmf3String;
using shell::encodeAmf3String;

TEST(Amf3, ShortValueHasAOneByteLength) {
    const std::string id = "0123ABCD-0123-ABCD-0123-0123456789AB";
    const auto bytes = encodeAmf3String(id);
    ASSERT_TRUE(bytes);
    // One marker byte, one length byte and 36 characters. The length byte is 36 * 2 + 1 = 73 =
    // 0x49, where the low bit says that the text follows inline.
    ASSERT_EQ(bytes->size(), 38U);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0x06);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0x49);
    EXPECT_EQ(decodeAmf3String(*bytes), id);
}

TEST(Amf3, SeventyByteNameHasATwoByteLengthAndReadsBackWhole) {
    std::string naam;
    while (naam.size() < 70) naam += "é";  // two UTF-8 bytes each
    ASSERT_EQ(naam.size(), 70U);
    const auto bytes = encodeAmf3String(naam);
    ASSERT_TRUE(bytes);
    // 70 * 2 + 1 = 141 = 0b1'0001101: groups 0000001 and 0001101.
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0x81);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[2]), 0x0D);
    EXPECT_EQ(decodeAmf3String(*bytes), naam);
}

TEST(Amf3, LongValuesRoundTrip) {
    // Lengths on either side of a step in the length field: 63 * 2 + 1 = 127 fits one byte and 64
    // needs two; 8191 gives 16383, the most two bytes hold, and 8192 needs three; 1'100'000 gives
    // 2200001, which needs four.
    for (std::size_t n : {63U, 64U, 8191U, 8192U, 1'100'000U}) {
        const std::string s(n, 'x');
        const auto bytes = encodeAmf3String(s);
        ASSERT_TRUE(bytes) << n;
        EXPECT_EQ(decodeAmf3String(*bytes), s) << n;
    }
}

TEST(Amf3, UndecodableValuesReadAsUnset) {
    const std::string good = *encodeAmf3String("tipgever@example.org");
    const std::string cases[] = {
        "",                                      // nothing
        good.substr(0, good.size() - 3),         // truncated
        "\x02" + good.substr(1),                 // wrong marker
        std::string("\x06\x04", 2),              // a reference, not an inline string
        good + "!",                              // trailing bytes
        std::string("\x06\x81", 2),              // length cut off inside the U29
        std::string("\x06\xFF\xFF\xFF\xFF", 5),  // absurd length
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAmf3String(c), std::nullopt) << c.size();
}

}  // namespace
