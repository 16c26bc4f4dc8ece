/*
 * Answers the requests for tweets: a hashtag search and a wall as XML, and a page of mentions as
 * HTML. Each handler gets the full list from allTweets and keeps the matching tweets in the order
 * of that list. Search and wall collect pointers into their local list and hand them to
 * sendTweets, so the list must stay alive and unchanged until the XML is sent. The words searched
 * for go along as the text to highlight.
 */
#include <pugixml.hpp>

#include "items.h"
#include "reply.h"
#include "routes.h"
#include "text.h"
#include "tweets.h"

namespace zdv::server {
namespace {

// Caps both feeds: a search stops collecting here, and a larger rpp is lowered to it.
constexpr std::size_t maxResults = 100;

// The tweet's HTML fragment under `text`: as elements, or as one escaped text.
void addFragment(pugi::xml_node item, const std::string& html, bool asElements) {
    // XML needs one root element, so the fragment is wrapped in a <t> that is dropped again: only
    // its children are copied. Markup that does not parse falls through to the escaped form, so
    // the tweet still appears.
    auto text = item.append_child("text");
    pugi::xml_document fragment;
    if (asElements && fragment.load_string(("<t>" + html + "</t>").c_str())) {
        for (const auto child : fragment.document_element().children()) text.append_copy(child);
    } else {
        // pugixml escapes the markup when it writes the document, so the client reads it back as
        // one string.
        text.text().set(html.c_str());
    }
}

void sendTweets(Response& res, const std::vector<const TweetView*>& tweets, const std::string& highlight,
                const std::string& base) {
    pugi::xml_document doc;
    auto statuses = doc.append_child("twitter").append_child("statuses");
    for (const auto* t : tweets) {
        auto item = statuses.append_child("item");
        addText(item, "id", t->id);
        addFragment(item, tweetHtml(t->text, highlight, base), t->asElements);
        addText(item, "created_at", formatTweetDate(t->created));
        auto user = item.append_child("user");
        addText(user, "name", t->user);
        addText(user, "profile_image_url", t->avatar);
    }
    sendXml(res, doc);
}

// Ignores case and wants the tag to end where the word ends. For "zand" in "#zandvoort #zand" the
// hit at 0 is followed by "v" and passed over; the next one, at 11, ends the text and counts.
bool hasHashtag(const std::string& text, const std::string& tag) {
    const std::string lower = toLower(text);
    const std::string wanted = "#" + toLower(tag);
    for (auto pos = lower.find(wanted); pos != std::string::npos; pos = lower.find(wanted, pos + 1)) {
        const auto after = pos + wanted.size();
        if (after == lower.size() ||
            !(std::isalnum(static_cast<unsigned char>(lower[after])) || lower[after] == '_'))
            return true;
    }
    return false;
}

// url = "TAG since:YYYY-M-D": the tweets with the hashtag from that local day on.
void serveSearch(Context& ctx, const Request& req, Response& res) {
    std::string tag;
    std::optional<TimePoint> since;
    // The words may come in either order. The first one that is not a since: is the tag, and later
    // plain words are ignored.
    for (const auto& word : split(trim(req.get_param_value("url")), ' ')) {
        if (word.empty()) continue;
        if (word.starts_with("since:")) {
            // "since:2024-3-5" gives 2024, 3 and 5, which become tm_year 124, tm_mon 2 and tm_mday
            // 5 below.
            const auto parts = split(word.substr(6), '-');
            if (parts.size() != 3) return refuse(res, 400, "since moet JJJJ-M-D zijn");
            const auto y = parseInteger(parts[0]);
            const auto m = parseInteger(parts[1]);
            const auto d = parseInteger(parts[2]);
            if (!y || !m || !d) return refuse(res, 400, "since moet JJJJ-M-D zijn");
            // Plain copies: GCC 12 mistakes reads of the optionals below for uninitialised ones.
            const int year = static_cast<int>(*y);
            const int month = static_cast<int>(*m);
            const int dayOfMonth = static_cast<int>(*d);
            const std::chrono::year_month_day date{std::chrono::year{year},
                                                   std::chrono::month{static_cast<unsigned>(month)},
                                                   std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
            // Needed because mktime would accept 2024-2-30 and quietly turn it into 1 March.
            if (!date.ok()) return refuse(res, 400, "since moet JJJJ-M-D zijn");
            std::tm tm{};
            tm.tm_year = year - 1900;
            tm.tm_mon = month - 1;
            tm.tm_mday = dayOfMonth;
            // -1 lets mktime work out whether summer time applies on that day, so `since` is local
            // midnight.
            tm.tm_isdst = -1;
            since = std::chrono::system_clock::from_time_t(std::mktime(&tm));
        } else if (tag.empty()) {
            tag = word.starts_with('#') ? word.substr(1) : word;
        }
    }
    if (tag.empty()) return refuse(res, 400, "geen hashtag gevraagd");
    const std::string base = ctx.publicBase();
    const auto tweets = allTweets(ctx, base);
    std::vector<const TweetView*> found;
    for (const auto& t : tweets)
        if (hasHashtag(t.text, tag) && (!since || t.created >= *since) && found.size() < maxResults)
            found.push_back(&t);
    sendTweets(res, found, tag, base);
}

// The menu wall: the newest tweets that mention q, at most rpp of them.
void serveWall(Context& ctx, const Request& req, Response& res) {
    const std::string q = trim(req.get_param_value("q"));
    // A missing or unreadable rpp becomes 15, 0 becomes 1 and 500 becomes 100. With at least 1
    // assured, the cast to an unsigned type below cannot turn a negative number into a huge one.
    const auto rpp =
        std::clamp<long long>(parseInteger(req.get_param_value("rpp")).value_or(15), 1, maxResults);
    const std::string base = ctx.publicBase();
    const auto tweets = allTweets(ctx, base);
    std::vector<const TweetView*> found;
    // Unlike the search this is a plain substring match, so "zand" also finds "Zandvoort". An
    // empty q takes every tweet up to the limit.
    for (const auto& t : tweets)
        if ((q.empty() || toLower(t.text).find(toLower(q)) != std::string::npos) &&
            found.size() < static_cast<std::size_t>(rpp))
            found.push_back(&t);
    sendTweets(res, found, q, base);
}

// Looks for "@name" in the text of the tweets, ignoring case; who wrote them plays no part.
void serveUser(Context& ctx, const Request& req, Response& res) {
    const std::string name = req.get_param_value("name");
    std::string rows;
    for (const auto& t : allTweets(ctx, ctx.publicBase()))
        if (toLower(t.text).find("@" + toLower(name)) != std::string::npos)
            rows += "<p>" + escapeHtml(t.user) + ": " + escapeHtml(t.text) + "</p>";
    sendPage(res, "@" + name, rows.empty() ? "<p>Nog geen berichten.</p>" : rows);
}

}  // namespace

void addTweetRoutes(Router& server, Context& ctx) {
    server.Get("/twitterC2.php", [&ctx](const Request& req, Response& res) { serveSearch(ctx, req, res); });
    server.Get("/tweets/wall.php", [&ctx](const Request& req, Response& res) { serveWall(ctx, req, res); });
    server.Get("/tweets/user.php", [&ctx](const Request& req, Response& res) { serveUser(ctx, req, res); });
}

}  // namespace zdv::server
