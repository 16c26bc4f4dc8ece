/*
 * Runs text::base64 over inputs of zero to six bytes, so that every remainder modulo three, and
 * with it every amount of padding, occurs.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

namespace {

// The test vectors of RFC 4648, and bytes above 127.
TEST(Base64, EncodesTheStandardVectorsWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xd8\xff", "/9j/"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text::base64(in), out) << in;
}

}  // namespace
