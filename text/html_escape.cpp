/*
 * Copies the text in one pass and swaps five characters for entities; output is not read again, so
 * an ampersand it writes is not escaped twice.
 */
#include "text/html_escape.h"

namespace text {

std::string escapeHtml(std::string_view plain) {
    std::string out;
    // An eighth extra covers a few entities; more just make the string grow.
    out.reserve(plain.size() + plain.size() / 8);
    for (const char c : plain) {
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

}  // namespace text
