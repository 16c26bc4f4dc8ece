#include "clock.h"
#include "reply.h"
#include "routes.h"
#include "text.h"

namespace zdv::server {
namespace {

constexpr std::size_t maxTweet = 280;
constexpr std::size_t maxName = 50;

void serveSharer(const Request& req, Response& res) {
    const std::string link = req.get_param_value("u");
    sendPage(res, "Delen (demo)",
             "<p>Hier zou je dit bericht delen met je vrienden:</p><p class=\"meta\">" + escapeHtml(link) +
                 "</p><form method=\"post\" action=\"/sharer/gedeeld\"><input type=\"hidden\" name=\"u\" "
                 "value=\"" +
                 escapeHtml(link) + "\"><button type=\"submit\">Delen</button></form>");
}

void serveTweetForm(const Request& req, Response& res) {
    std::string text = req.get_param_value("text");
    if (const auto url = req.get_param_value("url"); !url.empty()) text += (text.empty() ? "" : " ") + url;
    for (const auto& tag : split(req.get_param_value("hashtags"), ','))
        if (!trim(tag).empty()) text += (text.empty() ? "#" : " #") + trim(tag);
    const std::string replyTo = req.get_param_value("in_reply_to");
    sendPage(res, replyTo.empty() ? "Tweet versturen (demo)" : "Reageren (demo)",
             "<form method=\"post\" action=\"/intent/tweet/complete\"><p>Je naam</p><input name=\"naam\" "
             "maxlength=\"50\" "
             "value=\"Lezer van De Zandvoeter\"><p>Je tweet</p><textarea name=\"text\" rows=\"5\" "
             "maxlength=\"280\">" +
                 escapeHtml(text) + "</textarea><input type=\"hidden\" name=\"in_reply_to\" value=\"" +
                 escapeHtml(replyTo) + "\"><p><button type=\"submit\">Tweeten</button></p></form>");
}

// Sending the form stores the tweet, so that it shows up on the walls like a real one.
void completeTweet(Context& ctx, const Request& req, Response& res) {
    const auto form = readForm(req, 16 * 1024);
    if (!form)
        return sendPage(res, "Tweet niet geplaatst", "<p>Dit formulier kan niet worden gelezen.</p>", 400);
    const std::string text = trim(field(*form, "text"));
    std::string name = trim(field(*form, "naam"));
    if (name.empty()) name = "Lezer van De Zandvoeter";
    const std::string replyTo = field(*form, "in_reply_to");
    if (text.empty() || utf8Length(text) > maxTweet || utf8Length(name) > maxName ||
        (!replyTo.empty() && !isDigits(replyTo)))
        return sendPage(res, "Tweet niet geplaatst",
                        "<p>Een tweet heeft 1 tot 280 tekens en een naam van hoogstens 50 tekens.</p>", 400);
    const auto created =
        std::chrono::duration_cast<std::chrono::seconds>(ctx.clock.now().time_since_epoch()).count();
    if (!ctx.db.execute("INSERT INTO tweets(created_at, name, text, in_reply_to) VALUES (?, ?, ?, ?)",
                        {std::int64_t{created}, name, text, replyTo.empty() ? DbValue{} : DbValue{replyTo}}))
        return sendPage(res, "Tweet niet geplaatst", "<p>De tweet kon niet worden bewaard.</p>", 500);
    sendPage(res, "Tweet geplaatst", "<p>Je tweet is geplaatst:</p><p>" + escapeHtml(text) + "</p>");
}

}  // namespace

void addShareRoutes(Router& server, Context& ctx) {
    server.Get("/sharer/sharer.php", serveSharer);
    server.Post("/sharer/gedeeld", [](const Request&, Response& res) {
        sendPage(res, "Gedeeld (demo)", "<p>Het bericht is gedeeld.</p>");
    });
    server.Get("/intent/tweet", serveTweetForm);
    server.Post("/intent/tweet/complete",
                [&ctx](const Request& req, Response& res) { completeTweet(ctx, req, res); });
    server.Get("/intent/tweet/complete", [](const Request&, Response& res) {
        sendPage(res, "Tweet geplaatst", "<p>Je tweet is geplaatst.</p>");
    });
}

}  // namespace zdv::server
