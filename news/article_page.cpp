#include "news/article_page.h"

#include "state/helpers.h"

#include "text/html_escape.h"

namespace news {

namespace {

constexpr std::string_view kParagraphAnd = R"(<P STYLE="font-family:arial;">)";
constexpr std::string_view kParagraphIos = R"(<P STYLE="font-family:arial;font-size: 14pt;">)";
// The title is the page's heading, for readers that go by headings; it looks as a bold paragraph.
constexpr std::string_view kTitleAnd =
    R"(<h1 STYLE="font-family:arial;font-size: 18pt;font-weight:bold;margin:1em 0;">)";
constexpr std::string_view kTitleIos =
    R"(<h1 STYLE="font-family:arial;font-size: 24pt;font-weight:bold;margin:1em 0;">)";
constexpr std::string_view kTitleEnd = "</h1>";
// The date's grey is the app's own (the native dates' #636363): 6:1 on white, where #999999 gave 2.8:1.
constexpr std::string_view kDateAnd = R"(<P STYLE="font-family:arial;"><i><FONT COLOR="636363">)";
constexpr std::string_view kDateIos =
    R"(<P STYLE="font-family:arial;font-size: 12pt;"><i><FONT COLOR="636363">)";

}  // namespace

std::string articleBody(std::string_view body, bool ios) {
    std::string out = state::replaceAll(body, "<p>", ios ? kParagraphIos : kParagraphAnd);
    const auto open = out.find("&lt");
    if (open == std::string::npos) return out;
    // Without a closing "&gt;" there is no escaped tag to drop; the body stays as it is.
    const auto close = out.find("&gt;", open);
    if (close == std::string::npos) return out;
    // The 4 is the length of "&gt;". In "a&lt;b&gt;c" the tag opens at 1 and closes at 6, so 9
    // characters are taken.
    const std::string tag = out.substr(open, close + 4 - open);
    // Drops only this exact text; an escaped closing tag such as "&lt;/b&gt;" differs from it and
    // stays.
    return state::replaceAll(out, tag, "");
}

std::string buildArticlePage(const ArticleFields& fields, bool ios) {
    std::string page;
    page.reserve(fields.bericht.size() + fields.titel.size() + fields.pic.size() + 640);
    // A language, a title and the picture's text, so that a screen reader reads the page as Dutch.
    page += R"(<html lang="nl"><head><meta name="viewport" content="width=device-width, initial-scale=)";
    page += ios ? "0.8" : "1.0";
    page += "\"/><title>";
    page += text::escapeHtml(fields.titel);
    page += "</title><style type=\"text/css\">\tbody {\tmargin: 10;\t}\t</style></head><body>";
    if (ios) page += ' ';

    page += ios ? kTitleIos : kTitleAnd;
    page += text::escapeHtml(fields.titel);
    page += kTitleEnd;

    if (!fields.pic.empty()) {
        page += R"(<center><img src=")";
        page += text::escapeHtml(fields.pic);
        page += R"(" alt="Foto: )";
        page += text::escapeHtml(fields.titel);
        // As wide as 97% by its style, not its width: an engine sizes a picture that fails by its
        // width attribute, as high as the view, but by the style it takes a line (its text on one).
        page +=
            R"(" style="min-width:97%; max-width:97%; white-space:nowrap; overflow:hidden; margin:0; padding:0; margin-bottom:-3px;"border="none" /></center>)";
        page += "<br>";
    }

    page += ios ? kDateIos : kDateAnd;
    page += text::escapeHtml(fields.datumtijd);
    page += "</FONT></i>";
    if (ios) {
        page += "</P>";
        page += kParagraphIos;
    } else {
        page += "<br>";
    }

    page += articleBody(fields.bericht, ios);
    page += "</P><br>";
    page += "<br><br><br></body></html>";
    return page;
}

}  // namespace news
