/*
 * Checks text::cleanUtf8 in three ways: against a table of inputs and results, by properties over
 * short byte strings, and with one odd sequence moved through a long plain run. The last also
 * checks text::cleanLength, which gives how much of the front needs no change. The tests share
 * only the replacement character's bytes and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/utf8_clean.h"

namespace {

using namespace std::string_literals;

// Stands before kCases, whose strings are built from it when the program starts, in order of
// definition.
const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
    const char* what;
    // A std::string, not a pointer, so that a NUL inside the input counts as a byte.
    std::string raw;
    std::string clean;
};

// The number of replacements follows how far a sequence was valid: E2 82 cut short is one, but E0
// 80 AF gives three, as 80 may not follow E0 and neither 80 nor AF opens a sequence.
const Case kCases[] = {
    {"plain text", "Zandvoort aan Zee", "Zandvoort aan Zee"},
    {"empty", "", ""},
    {"two-byte letter", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"three-byte sign", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
    {"four-byte emoji", "\xF0\x9F\x8C\x8A", "\xF0\x9F\x8C\x8A"},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"tab and newline stay", "a\tb\nc", "a\tb\nc"},
    {"CR LF keeps its LF", "regel 1\r\nregel 2", "regel 1\nregel 2"},
    {"C0 controls and DEL go",
     "a\x01"
     "b\x1F"
     "c\x7F"
     "d\x1B[0m",
     "abcd[0m"},
    {"NUL goes", "a\0b"s, "ab"},
    {"C1 control goes",
     "a\xC2\x85"
     "b",
     "ab"},
    {"last before C1 and first after stay", "\x7E\xC2\xA0", "\x7E\xC2\xA0"},
    {"the wall's breaking tweet", "\xFF\xFE\x01", kFffd + kFffd},
    {"lone continuation byte",
     "a\x80"
     "b",
     "a" + kFffd + "b"},
    {"bytes that never start a sequence", "\xC0\xC1\xF5\xFF", kFffd + kFffd + kFffd + kFffd},
    {"overlong slash", "\xC0\xAF", kFffd + kFffd},
    {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
    {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
    {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    {"cut short at the end", "ab\xE2\x82", "ab" + kFffd},
    {"cut short before ASCII",
     "\xF0\x9F\x8C"
     "a",
     kFffd + "a"},
    {"cut short before a new lead", "\xE2\x82\xC3\xA9", kFffd + "\xC3\xA9"},
    {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},
    {"U+FFFD itself stays", kFffd, kFffd},
};

TEST(Utf8Clean, Table) {
    for (const auto& c : kCases) EXPECT_EQ(text::cleanUtf8(c.raw), c.clean) << c.what;
}

// Cleaning twice changes nothing, and clean text holds only valid UTF-8 without stray controls;
// here over every one- and two-byte string.
TEST(Utf8Clean, EveryShortStringComesOutCleanAndStable) {
    for (int a = 0; a < 256; ++a) {
        // -1 stands for no second byte, so the one-byte strings are covered too.
        for (int b = -1; b < 256; ++b) {
            std::string raw(1, static_cast<char>(a));
            if (b >= 0) raw += static_cast<char>(b);
            const auto once = text::cleanUtf8(raw);
            ASSERT_EQ(text::cleanUtf8(once), once) << a << " " << b;
            for (const char c : once) {
                // Where char is signed, bytes from 0x80 up would be negative and fail the
                // comparison with 0x20.
                const auto u = static_cast<unsigned char>(c);
                ASSERT_TRUE(u >= 0x20 || u == '\t' || u == '\n') << a << " " << b;
                ASSERT_NE(u, 0x7F);
            }
        }
    }
}

// Long plain text is checked sixty-four, sixteen and eight bytes at a time: one odd byte or
// character at every place of a run, on both sides of each step, is still dropped, replaced or kept.
TEST(Utf8Clean, OneOddByteAtEveryPlaceOfALongRun) {
    const struct {
        std::string odd;
        std::string becomes;
    } cases[] = {{"\x01", ""},
                 {"\x1F", ""},
                 {"\x7F", ""},
                 {"\x80", kFffd},
                 {"\x9F", kFffd},
                 {"\xA0", kFffd},
                 {"\xFF", kFffd},
                 {"\t", "\t"},
                 {"\n", "\n"},
                 {" ", " "},
                 {"~", "~"},
                 // Characters of two and four bytes, and one cut short: across every edge of a step.
                 {"\xC3\xA9", "\xC3\xA9"},
                 {"\xF0\x9F\x8C\x8A", "\xF0\x9F\x8C\x8A"},
                 {"\xE2\x82", kFffd}};
    // Shows bytes in failure messages as decimal numbers: "\xE2\x82" becomes "226 130 ".
    auto hex = [](const std::string& s) {
        std::string out;
        for (const char c : s) out += std::to_string(static_cast<unsigned char>(c)) + " ";
        return out;
    };
    const std::string plain(150, 'a');
    for (const auto& c : cases) {
        // The last place, 150, puts the odd bytes after the whole run, where "\xE2\x82" is cut
        // short by the end instead of by an 'a'.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string raw = plain.substr(0, at) + c.odd + plain.substr(at);
            const std::string clean = plain.substr(0, at) + c.becomes + plain.substr(at);
            EXPECT_EQ(text::cleanUtf8(raw), clean) << hex(c.odd) << "at " << at;
            // Unchanged input is clean over its full length; otherwise the clean part stops where
            // the odd bytes start: 10 for "\x01" at 10, but 151 for a tab there.
            EXPECT_EQ(text::cleanLength(raw), c.becomes == c.odd ? raw.size() : at)
                << hex(c.odd) << "at " << at;
        }
    }
}

}  // namespace
