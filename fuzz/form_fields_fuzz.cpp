/*
 * Splits the input into one form value per rule and runs the field check on them for crashes
 * alone. The whole input then goes through the UTF-8 cleaner and the e-mail rule, whose results
 * are compared with the separate, plainer checks written here. A disagreement aborts.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "text.h"
#include "text/email_rule.h"
#include "text/utf8_clean.h"
#include "validate.h"

namespace {

constexpr const char* kChoices[] = {"and", "ios"};
const zdv::server::FieldRule kRules[] = {
    {"titel", false, 20},
    {"nummer", false, 9, zdv::server::FieldKind::digits},
    {"email", false, 254, zdv::server::FieldKind::email},
    {"AppGUID", false, 64, zdv::server::FieldKind::guid},
    {"platform", false, 3, zdv::server::FieldKind::oneOf, kChoices},
};

// The e-mail rule as a pattern; it backtracks exponentially, so it only judges short texts.
bool patternRule(const std::string& address) {
    static const std::regex rule(
        R"(^[0-9a-zA-Z][-._a-zA-Z0-9]*@([0-9a-zA-Z][-._0-9a-zA-Z]*\.)+[a-zA-Z]{2,4}$)");
    return std::regex_match(address, rule);
}

// Valid UTF-8 with no control characters but tab and newline, checked independently of the cleaner.
bool isCleanUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Continuation bytes, C0, C1 and F5 upwards cannot start a character and give length 0,
        // which is refused below.
        const std::size_t n = c < 0x80                 ? 1
                              : c >= 0xC2 && c <= 0xDF ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point for each length, indexed by n, so overlong forms fail: E0 80 80
        // decodes to 0, below 0x800.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if ((cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F)) return false;
        if (cp == 0xFFFE || cp == 0xFFFF) return false;
        i += n;
    }
    return true;
}

}  // namespace

// A report's form fields: the input is split at its first bytes into one value per rule.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    zdv::server::Form form;
    std::size_t start = 0;
    for (const auto& rule : kRules) {
        // Without a separator the value runs to the end. "a", 0x1F, "b" gives titel "a", nummer
        // "b" and empty values for the rest.
        const auto end = std::min(all.find('\x1F', start), all.size());
        form.emplace(rule.name, all.substr(start, end - start));
        // Clamped because substr throws when its start lies past the end.
        start = std::min(end + 1, all.size());
    }
    (void)zdv::server::checkFields(form, kRules);

    const std::string clean = text::cleanUtf8(all);
    // Cleaning must give clean text and change nothing the second time; text that was already
    // clean must come through untouched.
    if (!isCleanUtf8(clean) || text::cleanUtf8(clean) != clean) std::abort();
    if (isCleanUtf8(all) && clean != all) std::abort();
    // The loop above stored a value for each rule, so this find cannot miss.
    if (zdv::server::field(form, "titel") != text::cleanUtf8(form.find("titel")->second)) std::abort();

    if (all.size() <= 24 && text::isEmailAddress(all) != patternRule(all)) std::abort();
    return 0;
}
