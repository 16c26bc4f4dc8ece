/*
 * Turns the tweet feed's XML into Tweet values and those values into the HTML page of the wall.
 * readTweetList parses and uses innerMarkup to keep each tweet's text as a fragment; buildWallPage
 * colours that fragment and leaves the author line to a function of the caller, which can format
 * the date with wallTime. No state is kept between calls.
 */
#include "modules/tweet_feed.h"

#include <pugixml.hpp>

#include "platform/xml_reader.h"

#include "state/helpers.h"
#include "text/html_escape.h"

namespace modules {

namespace {

// Lets pugixml print a node straight into a string. It holds a reference, so the string must
// outlive it.
struct Append : pugi::xml_writer {
    std::string& out;
    explicit Append(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The element's content as the HTML fragment it is. Sent as text (escaped or in CDATA), the text is
// the fragment; sent as real child elements, the content is written out again as markup, its text
// escaped as it was in the feed. Both forms of one tweet give the same fragment.
std::string innerMarkup(const pugi::xml_node& n) {
    // One element child is enough to treat the whole content as markup. Plain text is then printed
    // with its escapes; otherwise its value is used, from which the parser has already removed one
    // level of escaping.
    const bool markup = static_cast<bool>(
        n.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; }));
    std::string out;
    Append sink(out);
    for (const auto& c : n.children()) {
        if (c.type() == pugi::node_cdata || (c.type() == pugi::node_pcdata && !markup)) {
            out += c.value();
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_element) {
            // Empty elements are written with a separate end tag, since HTML does not read the
            // short XML form as closed. Other node types, such as comments, are dropped.
            c.print(sink, "", pugi::format_raw | pugi::format_no_empty_element_tags);
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<Tweet>> readTweetList(std::string_view xml, std::size_t limit,
                                                std::string_view contentType) {
    pugi::xml_document doc;
    // Whitespace-only text is kept: by default pugixml drops it, and the space between two
    // neighbouring links in a tweet would be lost.
    if (!platform::readXml(doc, xml, contentType, pugi::parse_default | pugi::parse_ws_pcdata))
        return std::nullopt;
    const auto statuses = doc.document_element().child("statuses");
    // A missing list gives nullopt, but a list without items gives an empty vector, so callers can
    // tell a wrong reply from an empty feed.
    if (!statuses) return std::nullopt;
    std::vector<Tweet> out;
    for (const auto& item : statuses.children("item")) {
        if (out.size() == limit) break;
        // A field the feed leaves out becomes an empty string; the tweet itself is still added.
        out.push_back({item.child("id").text().as_string(), innerMarkup(item.child("text")),
                       item.child("created_at").text().as_string(),
                       item.child("user").child("name").text().as_string(),
                       item.child("user").child("profile_image_url").text().as_string()});
    }
    return out;
}

std::vector<Tweet> readTweets(std::string_view xml, std::size_t limit, std::string_view contentType) {
    return readTweetList(xml, limit, contentType).value_or(std::vector<Tweet>{});
}

std::string recolour(std::string text) {
    text = state::replaceAll(std::move(text), "<em>", "<font color='#0000FF'>");
    text = state::replaceAll(std::move(text), "</em>", "</font>");
    // The blue starts after the at sign, which keeps the text's own colour.
    text = state::replaceAll(std::move(text), "@<a class", "@<font color='#0000FF'><a class");
    return state::replaceAll(std::move(text), "</a>", "</a></font>");
}

std::string wallTime(const std::string& c) {
    // Shorter text is returned as it came; the fixed offsets below need all 30 characters.
    if (c.size() < 30) return c;
    // Characters 9-10, 4-8, 27-30 and 12-19 counted from 1.
    std::string t = c.substr(8, 2) + c.substr(3, 5) + c.substr(26, 4) + " " + c.substr(11, 8);
    static constexpr const char* kMonths[] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                              " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
    // The month was cut out with its spaces, so "27 Aug 2008 13:08:45" matches at m = 7 and
    // becomes "27-08-2008 13:08:45". The zero is added up to September (m = 8); October gives 10.
    for (int m = 0; m < 12; ++m) {
        t = state::replaceAll(std::move(t), kMonths[m],
                              std::string("-") + (m < 9 ? "0" : "") + std::to_string(m + 1) + "-");
    }
    return t;
}

std::string buildWallPage(const std::string& title, const std::vector<Tweet>& tweets, bool ios,
                          const std::function<std::string(const Tweet&)>& authorLine,
                          const std::string& offline) {
    std::string page =
        "<head>" + title +
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=" + (ios ? "0.8" : "1.0") +
        "\"/><style type=\"text/css\">body { margin: 10; }</style></head><body>";
    const std::string font = ios ? "font-family:arial;font-size: 13pt;" : "font-family:arial;";
    // The offline band's own colours.
    if (!offline.empty())
        page += "<P STYLE=\"" + font +
                " margin:-10px -10px 10px -10px; padding:4px; background-color:#3A3A3A; color:#FFFFFF; "
                "text-align:center;\">" +
                text::escapeHtml(offline) + "</P>";
    for (const auto& t : tweets) {
        if (offline.empty())
            page += "<img src=\"" + text::escapeHtml(t.avatar) +
                    "\" width=\"20%\" style=\"float:left; margin:10px; padding:0; margin-bottom:-3px; "
                    "border:none;\" />";
        page += "<P STYLE=\"" + font + "\">" + recolour(t.text) + "</P>";
        // The avatar floats left, so floating has to be cleared to bring the author line below it.
        page += "<br style=\"clear:both\" />";
        page += authorLine(t);
        page +=
            "<div style=\"margin-left:-8px; margin-right:-8px;\"><hr style=\"height:1px; width:100%; "
            "border:none; "
            "background-color:#000000;\" /></div>";
    }
    return page + "</body>";
}

}  // namespace modules
