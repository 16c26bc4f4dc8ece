/*
 * Rewrites an HTML fragment in one pass so that a short list of plain tags stays markup and other
 * tags turn into visible text. At each < the loop asks plainTag, at each & it asks entityLength,
 * and what neither accepts goes through escapeHtml. A stack of open elements keeps the output
 * balanced: closing tags are checked against it and what remains is closed at the end.
 */
#include "text/html_fragment.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "text/html_escape.h"

namespace text {

namespace {

// Lower case, as plainTag gives its names. An element added here is expected to have a closing
// tag; br is handled apart because it has none.
constexpr std::array<std::string_view, 7> kKept{"b", "i", "em", "strong", "br", "p", "span"};

// The cast matters: a negative char passed to the cctype functions is undefined behaviour.
bool isAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An entity at the start of s ("&amp;", "&#233;", "&#xE9;"): its length, or 0.
std::size_t entityLength(std::string_view s) {
    // The caller has seen the & at 0. In "&#xE9;" the digits start at 3 and stop at 5, where the
    // semicolon gives length 6. Named entities are judged by form alone, not against a list.
    std::size_t i = 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        while (i < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0
                                    : std::isdigit(static_cast<unsigned char>(s[i])) != 0))
            ++i;
        // "&#;" and "&#x;" have no digits and are no entities.
        if (i == digits) return 0;
    } else {
        const std::size_t letters = i;
        while (i < s.size() && isAlnum(s[i])) ++i;
        if (i == letters) return 0;
    }
    return i < s.size() && s[i] == ';' ? i + 1 : 0;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::size_t length = 0;  // 0: not a plain tag
};

// A tag without attributes at the start of s: "<b>", "</b>", "<br>", "<br/>", "<br />".
Tag plainTag(std::string_view s) {
    // For "<br />" the index goes to 3 after the name, 4 after the space and 5 after the slash,
    // where > gives length 6.
    Tag t;
    std::size_t i = 1;
    if (i < s.size() && s[i] == '/') {
        t.closing = true;
        ++i;
    }
    const std::size_t start = i;
    while (i < s.size() && isAlpha(s[i])) ++i;
    if (i == start) return {};
    t.name = lower(s.substr(start, i - start));
    while (i < s.size() && s[i] == ' ') ++i;
    if (!t.closing && i < s.size() && s[i] == '/') ++i;
    // An attribute, a digit in the name or a missing > ends up here, and the default Tag has
    // length 0.
    if (i >= s.size() || s[i] != '>') return {};
    t.length = i + 1;
    return t;
}

}  // namespace

std::string harmlessHtml(std::string_view fragment) {
    std::string out;
    out.reserve(fragment.size());
    // Elements written to out and not yet closed, innermost last.
    std::vector<std::string> open;
    std::size_t i = 0;
    while (i < fragment.size()) {
        const char c = fragment[i];
        if (c == '<') {
            const Tag t = plainTag(fragment.substr(i));
            const bool kept = t.length > 0 && std::find(kKept.begin(), kKept.end(), t.name) != kKept.end();
            if (kept && t.name == "br") {
                // A "</br>" is dropped: br is never put on the stack.
                if (!t.closing) out += "<br>";
            } else if (kept && !t.closing) {
                out += "<" + t.name + ">";
                open.push_back(t.name);
            } else if (kept) {
                // Only what is open is closed, together with what was opened inside it.
                if (auto it = std::find(open.rbegin(), open.rend(), t.name); it != open.rend()) {
                    // Ends at the latest at the element just found. For "<b><i>x</b>" it writes
                    // </i> first; a later </i> then finds nothing open and is dropped.
                    while (open.back() != t.name) {
                        out += "</" + open.back() + ">";
                        open.pop_back();
                    }
                    out += "</" + t.name + ">";
                    open.pop_back();
                }
            } else {
                out += escapeHtml(fragment.substr(i, t.length > 0 ? t.length : 1));
            }
            // Without a plain tag only the < is consumed, so what follows is judged afresh: "<<b>"
            // gives "&lt;<b>" and opens b.
            i += kept ? t.length : (t.length > 0 ? t.length : 1);
            continue;
        }
        if (c == '&') {
            if (const std::size_t n = entityLength(fragment.substr(i)); n > 0) {
                out += fragment.substr(i, n);
                i += n;
                continue;
            }
        }
        out += escapeHtml(fragment.substr(i, 1));
        ++i;
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}

}  // namespace text
