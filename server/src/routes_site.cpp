/*
 * Serves the pages and pictures that a browser asks for: the start page, articles, advertisers,
 * the app's store page and the images. Most handlers take an id or a name from the request, look
 * it up in ctx.content and send a page, or a 404 when nothing is found. Articles have a second
 * source, the published tips. Plain text is passed through escapeHtml before it joins the markup,
 * while an article's body is added as HTML.
 */
#include <limits>

#include "items.h"
#include "reader_tips.h"
#include "reply.h"
#include "routes.h"
#include "text.h"

namespace zdv::server {
namespace {

// Loaded articles win: a tip is looked up only when no item has the id. `tip` owns the copy that
// `item` may point to, so it has to live as long as `item` is read.
void serveArticle(Context& ctx, const Request& req, Response& res) {
    const auto id = parseInteger(req.get_param_value("id"));
    const NewsItem* item = id ? ctx.content.findItem(static_cast<int>(*id)) : nullptr;
    std::optional<NewsItem> tip;
    // The range is checked before the cast, so the int passed on is the very number that was asked
    // for.
    if (!item && id && *id > 0 && *id < std::numeric_limits<int>::max()) {
        tip = publishedTip(ctx, static_cast<int>(*id));
        if (tip) item = &*tip;
    }
    if (!item) return sendPage(res, "Artikel niet gevonden", "<p>Dit artikel bestaat niet (meer).</p>", 404);
    const std::string base = ctx.publicBase();
    std::string body = "<h2>" + escapeHtml(item->title) + "</h2><p class=\"meta\">" +
                       escapeHtml(formatItemDate(publishedAt(*item, ctx.clock.now()))) + "</p>";
    // An address ending in "id=0" means there is no picture, so no image is placed. "id=10" does
    // not end that way and is shown.
    if (!item->largePic.empty() && !item->largePic.ends_with("id=0"))
        body += "<img src=\"" + escapeHtml(absoluteUrl(base, item->largePic)) +
                "\" alt=\"\" style=\"width:100%\">";
    body += item->body;  // the article's own HTML
    sendPage(res, "De Zandvoeter", body);
}

void serveAdvertiser(Context& ctx, const Request& req, Response& res) {
    const auto id = parseInteger(req.get_param_value("id"));
    const Advertiser* advertiser = id ? ctx.content.findAdvertiser(static_cast<int>(*id)) : nullptr;
    // A missing or unreadable id ends here too, with the same 404 as an unknown one.
    if (!advertiser)
        return sendPage(res, "Adverteerder niet gevonden", "<p>Deze pagina bestaat niet.</p>", 404);
    sendPage(res, advertiser->name, "<p>" + escapeHtml(advertiser->text) + "</p>");
}

void serveStore(const Request& req, Response& res) {
    // The route lets only "android" or "ios" through, so whatever is not "ios" is Android.
    const std::string platform = req.matches[1].str() == "ios" ? "iOS" : "Android";
    sendPage(
        res, "De Zandvoeter voor " + platform,
        "<p>Dit is de proefwinkel van de demonstratieserver. Hier staat de nieuwste versie van de app van "
        "De Zandvoeter voor " +
            escapeHtml(platform) + ".</p>");
}

void servePicture(Context& ctx, const Request& req, Response& res) {
    const auto it = ctx.content.pictures.find(req.matches[1].str());
    if (it == ctx.content.pictures.end()) return refuse(res, 404, "onbekende afbeelding");
    sendCacheable(req, res, it->second.bytes, it->second.mimeType, it->second.validators, 3600);
}

void serveIndex(Context& ctx, Response& res) {
    const std::string base = ctx.publicBase();
    std::string list;
    for (const auto& cat : ctx.content.categories) {
        list += "<li>" + escapeHtml(cat.name) + " (" + std::to_string(cat.items.size()) + " berichten)</li>";
    }
    // The link is joined without a slash of its own, so the public base has to end in one.
    sendPage(res, "De Zandvoeter demonstratieserver",
             "<p>Deze server staat in voor alle diensten die de app gebruikt.</p><ul>" + list +
                 "</ul><p><a href=\"" + escapeHtml(base) + "redactie\">Redactiepagina</a></p>");
}

}  // namespace

// The handlers keep a reference to ctx, which must therefore outlive the server.
void addSiteRoutes(Router& server, Context& ctx) {
    server.Get("/", [&ctx](const Request&, Response& res) { serveIndex(ctx, res); });
    server.Get("/artikel.php", [&ctx](const Request& req, Response& res) { serveArticle(ctx, req, res); });
    server.Get("/adverteerder.php",
               [&ctx](const Request& req, Response& res) { serveAdvertiser(ctx, req, res); });
    server.Get("/store/(android|ios)", serveStore);
    // Only names of pictures loaded at start-up; the request never names a file on disk.
    server.Get(R"(/img/([a-z0-9\-]{1,64}\.(?:jpg|png)))",
               [&ctx](const Request& req, Response& res) { servePicture(ctx, req, res); });
    // The site's picture script: id=0 is its address for "no picture".
    server.Get("/pic.php", [](const Request&, Response& res) { refuse(res, 404, "geen afbeelding"); });
}

}  // namespace zdv::server
