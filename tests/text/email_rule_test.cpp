#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/text/hostile_addresses.h"
#include "text/email_rule.h"

namespace {

// The rule as it was first written, as a pattern; it backtracks exponentially on some inputs, so it
// only judges short ones here.
bool patternRule(const std::string& address) {
    static const std::regex rule(
        R"(^[0-9a-zA-Z][-._a-zA-Z0-9]*@([0-9a-zA-Z][-._0-9a-zA-Z]*\.)+[a-zA-Z]{2,4}$)");
    return std::regex_match(address, rule);
}

struct Case {
    const char* address;
    bool ok;
};

constexpr Case kCases[] = {
    {"lezer@vevuzu.nl", true},
    {"a.b-c_d@mail.example.info", true},
    {"A1@X.NL", true},
    {"1@2.nl", true},
    {"a@b.cd", true},
    {"a@b.cdef", true},
    {"a@b..nl", true},
    {"a..b@c.nl", true},
    {"a-@b-.nl", true},
    {"a@b_c.d-e.nl", true},
    {"a@b.c.d.e.f.nl", true},
    {"lezer.@vevuzu.nl", true},
    {"", false},
    {"@", false},
    {"a@", false},
    {"@b.nl", false},
    {".lezer@vevuzu.nl", false},
    {"_a@b.nl", false},
    {"-a@b.nl", false},
    {"a@.b.nl", false},
    {"a@-b.nl", false},
    {"a@b.c", false},
    {"a@b.cdefg", false},
    {"a@.nl", false},
    {"a@nl", false},
    {"lezer@vevuzu", false},
    {"lezer@vevuzu.museum", false},
    {"lezer@vevuzu.n1", false},
    {"lezer@vevuzu.nl.", false},
    {"lezer@vevuzu.n-l", false},
    {"le zer@vevuzu.nl", false},
    {"lezer@@vevuzu.nl", false},
    {"le@zer@vevuzu.nl", false},
    {"lezer@vevuzu.nl ", false},
    {" lezer@vevuzu.nl", false},
    {"lezer@vevuzu.nl\n", false},
    {"l\xC3\xA9zer@vevuzu.nl", false},
    {"lezer@v\xC3\xA9vuzu.nl", false},
    {"lezer+nieuws@vevuzu.nl", false},
    {"lezer@vevuzu!.nl", false},
};

TEST(EmailRule, TableAgreesWithTheOriginalPattern) {
    for (const auto& c : kCases) {
        EXPECT_EQ(patternRule(c.address), c.ok) << c.address;
        EXPECT_EQ(text::isEmailAddress(c.address), c.ok) << c.address;
    }
}

TEST(EmailRule, EmbeddedNulIsNoAddress) {
    using namespace std::string_view_literals;
    EXPECT_FALSE(text::isEmailAddress("a@b.nl\0"sv));
    EXPECT_FALSE(text::isEmailAddress("a\0@b.nl"sv));
}

// Every string up to seven characters over an alphabet holding one of each kind of character the
// rule tells apart judged as the pattern judges it.
TEST(EmailRule, EveryShortStringAgreesWithTheOriginalPattern) {
    constexpr std::string_view alphabet = "a1.-@!";
    std::string s;
    const auto walk = [&](auto& self, std::size_t left) -> void {
        ASSERT_EQ(text::isEmailAddress(s), patternRule(s)) << s;
        if (left == 0) return;
        for (const char c : alphabet) {
            s.push_back(c);
            self(self, left - 1);
            s.pop_back();
        }
    };
    walk(walk, 7);
}

// The same kind of check for longer strings whose domain ends in a few letters, where the pattern
// has to choose where the last part starts.
TEST(EmailRule, LongerEndingsAgreeWithTheOriginalPattern) {
    for (const std::string domain : {"a.", "a..", "a.a.", "a-.", "1._."}) {
        for (const std::string end : {"", "n", "nl", "nlx", "nlxy", "nlxyz", "n.l", "nl1", "1nl"}) {
            const std::string s = "a@" + domain + end;
            EXPECT_EQ(text::isEmailAddress(s), patternRule(s)) << s;
        }
    }
}

TEST(EmailRule, HostileAddressesGetTheirAnswer) {
    for (const auto& h : testing_support::hostileAddresses()) {
        EXPECT_EQ(text::isEmailAddress(h.address), h.ok) << h.address;
    }
}

}  // namespace
