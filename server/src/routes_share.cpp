#include <algorithm>
#include <cctype>
#include <vector>

#include "clock.h"
#include "items.h"
#include "reply.h"
#include "routes.h"
#include "store_tweets.h"
#include "text.h"

namespace zdv::server {
namespace {

constexpr std::size_t maxTweet = 280;
constexpr std::size_t maxName = 50;

// A shared link as the app sends it: everything after "name=" up to the next "&", with its own
// "?" and "=" unencoded, as the real sharers take it.
std::string linkParam(const Request& req, std::string_view name) {
    const auto query = req.target.find('?');
    if (query == std::string::npos) return {};
    const std::string_view all = std::string_view(req.target).substr(query + 1);
    for (std::size_t at = 0; at < all.size();) {
        const auto end = std::min(all.find('&', at), all.size());
        const std::string_view pair = all.substr(at, end - at);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return decodeQueryValue(pair.substr(name.size() + 1));
        at = end + 1;
    }
    return {};
}

// The article a shared link names, when it is one of this site's article pages.
const NewsItem* linkedArticle(const Context& ctx, const std::string& link) {
    const auto page = link.find("/artikel.php?");
    if (page == std::string::npos) return nullptr;
    for (const auto& field : split(link.substr(page + 13), '&'))
        if (field.starts_with("id="))
            if (const auto id = parseInteger(field.substr(3)))
                return ctx.content.findItem(static_cast<int>(*id));
    return nullptr;
}

// What the reader is about to share: the article's title and picture, or else the bare link.
std::string preview(const Context& ctx, const std::string& link) {
    const NewsItem* item = linkedArticle(ctx, link);
    if (!item) return "<p class=\"meta\">" + escapeHtml(link) + "</p>";
    std::string html = "<h3>" + escapeHtml(item->title) + "</h3>";
    if (!item->largePic.empty() && !item->largePic.ends_with("id=0"))
        html += "<img src=\"" + escapeHtml(absoluteUrl(ctx.publicBase(), item->largePic)) +
                "\" alt=\"\" style=\"width:100%\">";
    return html + "<p class=\"meta\">" + escapeHtml(link) + "</p>";
}

void serveSharer(const Context& ctx, const Request& req, Response& res) {
    const std::string link = linkParam(req, "u");
    sendPage(res, "Delen (demo)",
             "<p>Hier zou je dit bericht delen met je vrienden:</p>" + preview(ctx, link) +
                 "<form method=\"post\" action=\"/sharer/gedeeld\"><input type=\"hidden\" name=\"u\" "
                 "value=\"" +
                 escapeHtml(link) + "\"><button type=\"submit\">Delen</button></form>");
}

// The length of UTF-8 text as a browser's script counts it (UTF-16 units).
std::size_t scriptLength(const std::string& s) {
    std::size_t n = 0;
    for (const unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

bool isWordByte(unsigned char c) {
    return std::isalnum(c) != 0 || c >= 0x80 || c == '_';
}

// The tweet with each of its form's hashtags as a word of its own: a tag the reader's words ran
// into at the start (a tap put the caret after the form's tag) gets its space back, and a tag that
// is missing is added at the end. A longer tag of its own ("#tagen") is another tag.
std::string withHashtags(std::string text, const std::vector<std::string>& tags) {
    for (const auto& tag : tags) {
        const std::string mark = "#" + tag;
        bool standing = false;
        for (auto at = text.find(mark); at != std::string::npos && !standing; at = text.find(mark, at + 1)) {
            const auto end = at + mark.size();
            standing = (at == 0 || !isWordByte(static_cast<unsigned char>(text[at - 1]))) &&
                       (end == text.size() || !isWordByte(static_cast<unsigned char>(text[end])));
        }
        if (standing) continue;
        if (text.starts_with(mark)) {
            text.insert(mark.size(), " ");
        } else {
            text += (text.empty() ? "" : " ") + mark;
        }
    }
    return text;
}

void serveTweetForm(const Context& ctx, const Request& req, Response& res) {
    std::string text = req.get_param_value("text");
    const std::string url = linkParam(req, "url");
    if (!url.empty()) text += (text.empty() ? "" : " ") + url;
    // As the real service does: the hashtags after a space, the caret before them, so that what
    // the reader types never runs into a tag.
    std::string tags, tagList;
    for (const auto& tag : split(req.get_param_value("hashtags"), ',')) {
        if (trim(tag).empty()) continue;
        tags += " #" + trim(tag);
        tagList += (tagList.empty() ? "" : ",") + trim(tag);
    }
    text += tags;
    const std::string caret =
        "<script>var t=document.getElementById('tweet');t.focus();var p=t.value.length-" +
        std::to_string(scriptLength(tags)) + ";t.setSelectionRange(p,p);</script>";
    const std::string replyTo = req.get_param_value("in_reply_to");
    sendPage(res, replyTo.empty() ? "Tweet versturen (demo)" : "Reageren (demo)",
             (url.empty() ? std::string() : preview(ctx, url)) +
                 "<form method=\"post\" action=\"/intent/tweet/complete\"><p>Je naam</p><input name=\"naam\" "
                 "maxlength=\"50\" "
                 "value=\"Lezer van De Zandvoeter\"><p>Je tweet</p><textarea id=\"tweet\" name=\"text\" "
                 "rows=\"5\" "
                 "maxlength=\"280\">" +
                 escapeHtml(text) + "</textarea><input type=\"hidden\" name=\"hashtags\" value=\"" +
                 escapeHtml(tagList) + "\"><input type=\"hidden\" name=\"in_reply_to\" value=\"" +
                 escapeHtml(replyTo) + "\"><p><button type=\"submit\">Tweeten</button></p></form>" + caret);
}

// Sending the form stores the tweet, so that it shows up on the walls like a real one.
void completeTweet(Context& ctx, const Request& req, Response& res) {
    const auto form = readForm(req, 16 * 1024);
    if (!form)
        return sendPage(res, "Tweet niet geplaatst", "<p>Dit formulier kan niet worden gelezen.</p>", 400);
    std::vector<std::string> tags;
    for (const auto& tag : split(field(*form, "hashtags"), ','))
        if (!trim(tag).empty() && trim(tag).find_first_of(" #") == std::string::npos)
            tags.push_back(trim(tag));
    const std::string typed = trim(field(*form, "text"));
    const std::string text = typed.empty() ? typed : withHashtags(typed, tags);
    std::string name = trim(field(*form, "naam"));
    if (name.empty()) name = "Lezer van De Zandvoeter";
    const std::string replyTo = field(*form, "in_reply_to");
    if (text.empty() || utf8Length(text) > maxTweet || utf8Length(name) > maxName ||
        (!replyTo.empty() && !isDigits(replyTo)))
        return sendPage(res, "Tweet niet geplaatst",
                        "<p>Een tweet heeft 1 tot 280 tekens en een naam van hoogstens 50 tekens.</p>", 400);
    const auto created =
        std::chrono::duration_cast<std::chrono::seconds>(ctx.clock.now().time_since_epoch()).count();
    if (!store::addTweet(ctx.db, created, name, text, replyTo.empty() ? DbValue{} : DbValue{replyTo}))
        return sendPage(res, "Tweet niet geplaatst", "<p>De tweet kon niet worden bewaard.</p>", 500);
    sendPage(res, "Tweet geplaatst", "<p>Je tweet is geplaatst:</p><p>" + escapeHtml(text) + "</p>");
}

}  // namespace

void addShareRoutes(Router& server, Context& ctx) {
    server.Get("/sharer/sharer.php",
               [&ctx](const Request& req, Response& res) { serveSharer(ctx, req, res); });
    server.Post("/sharer/gedeeld", [](const Request&, Response& res) {
        sendPage(res, "Gedeeld (demo)", "<p>Het bericht is gedeeld.</p>");
    });
    server.Get("/intent/tweet", [&ctx](const Request& req, Response& res) { serveTweetForm(ctx, req, res); });
    server.Post("/intent/tweet/complete",
                [&ctx](const Request& req, Response& res) { completeTweet(ctx, req, res); });
    server.Get("/intent/tweet/complete", [](const Request&, Response& res) {
        sendPage(res, "Tweet geplaatst", "<p>Je tweet is geplaatst.</p>");
    });
}

}  // namespace zdv::server
