/*
 * Small independent helpers for searching lists, replacing text, reading and printing numbers,
 * building an identifier and fitting a text field. They keep no state between calls; randomness
 * and hashing come in from the caller.
 */
#include "state/helpers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace state {

double findClosest(const std::vector<std::optional<double>>& list, double value) {
    double best = std::numeric_limits<double>::max();
    double result = std::numeric_limits<double>::max();
    for (const auto& e : list) {
        if (!e || std::isnan(*e)) continue;
        const double d = std::abs(*e - value);
        // If value is NaN no distance passes this test, and the largest double is returned.
        if (d < best) {
            best = d;
            result = *e;
        }
    }
    return result;
}

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    // An empty pattern matches without moving from forward, so the loop would never end.
    if (what.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += with;
        // Continues behind the match: replacing "aa" by "b" in "aaa" gives "ba".
        from = at + what.size();
    }
    out.append(text, from);
    return out;
}

void autoSizeTF(stage::TextField& field) {
    // Saved because automatic sizing also changes the width of a field that does not wrap. It is
    // put back only after sizing is off, or fit() would overwrite it again. A text 13.8 high gives
    // a box of 17.8 with its gutters, and 19.8 at the end.
    const double width = field.fieldWidth();
    field.setAlign(stage::TextAlign::Left);
    field.setAutoSize(stage::AutoSize::Left);
    const double h = field.fieldHeight();
    field.setAutoSize(stage::AutoSize::None);
    field.setWidth(width);
    field.setHeight(h + 2);
}

std::optional<double> readNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const std::string s(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be used up, so "12px" is refused; "1e999" overflows to infinity and is
    // refused too.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string plainDecimal(double v) {
    // Fixed form can be long: the largest double has 309 digits, and tiny ones need over 300
    // places.
    std::array<char, 400> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buf.data(), end) : std::string("0");
}

namespace {
std::string decimal(double v) {
    // The shortest form may use an exponent, so 64 characters are enough even for huge values.
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return ec == std::errc{} ? std::string(buf.data(), end) : std::string("0");
}
}  // namespace

// Of the 40 hex digits of a SHA-1 the first 32 are kept and cut at 8, 12, 16 and 20. sha1Hex must
// return at least 32 for full groups; with fewer than 20, substr() throws.
std::string makeGuid(double epochMs, const std::string& deviceDescription, double random,
                     const std::function<std::string(const std::string&)>& sha1Hex) {
    std::string seed = plainDecimal(std::floor(epochMs)) + deviceDescription +
                       decimal(random * std::numeric_limits<double>::max()) + "0";
    // The seed is plain ASCII, so hashing its bytes hashes one byte per character.
    std::string hex = sha1Hex(seed).substr(0, 32);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

int findInArray(const std::vector<std::string>& list, const std::string& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace state
