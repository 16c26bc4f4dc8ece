/*
 * Replaces the five characters that have meaning in HTML text and quoted attributes by entities,
 * in one pass.
 */
#include "news/html_escape.h"

namespace news {

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Output is never read again, so an ampersand is escaped once: "&lt;" becomes "&amp;lt;".
    // Other bytes, UTF-8 included, pass unchanged.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace news
