/*
 * Serves the news as RSS, either one category or the newest items of all feed categories together.
 * serveFeed picks the items and the title by the "tem" parameter, applies a configured fault if it
 * concerns this feed, and has writeRss turn the rest into XML. The items stay in the Context's
 * content; only pointers to them are collected, sorted and cut.
 */
#include <pugixml.hpp>

#include "items.h"
#include "reply.h"
#include "routes.h"

namespace zdv::server {
namespace {

// The all-categories feed holds at most this many of the newest items.
constexpr std::size_t allFeedSize = 40;

void writeRss(pugi::xml_document& doc, const std::string& title, const std::vector<const NewsItem*>& items,
              const std::string& base, TimePoint now) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto rss = doc.append_child("rss");
    rss.append_attribute("version") = "2.0";
    auto channel = rss.append_child("channel");
    addText(channel, "title", title);
    addText(channel, "link", base);
    addText(channel, "description", "Nieuws uit Vevuzu en omgeving");
    addText(channel, "language", "nl");
    for (const auto* item : items) {
        auto node = channel.append_child("item");
        addText(node, "title", item->title);
        // Link and guid are the same address, made from the item's id, so a reader program
        // recognises an item whose text has changed.
        addText(node, "link", articleUrl(base, item->id));
        addText(node, "guid", articleUrl(base, item->id));
        addText(node, "description", item->body);  // escaped once by the writer, as RSS carries HTML
        addText(node, "pubDate", formatRssDate(publishedAt(*item, now)));
        if (!item->smallPic.empty()) addText(node, "smallPic", absoluteUrl(base, item->smallPic));
        if (!item->largePic.empty()) addText(node, "largePic", absoluteUrl(base, item->largePic));
    }
}

// An empty fault category means every feed. Otherwise the name must match exactly, with "ALL"
// standing for the combined feed.
bool faultApplies(const Context& ctx, const std::string& category) {
    return ctx.config.feedFault != Fault::none &&
           (ctx.config.feedFaultCategory.empty() || ctx.config.feedFaultCategory == category);
}

void serveFeed(Context& ctx, const Request& req, Response& res) {
    const std::string tem = req.get_param_value("tem");
    std::vector<const NewsItem*> items;
    std::string title = "De Zandvoeter";
    std::string faultKey;
    if (tem == "ZDV_RSS_APP_ALL") {
        for (const auto& cat : ctx.content.categories)
            if (!cat.listNumber)
                for (const auto* item : pointersTo(cat.items)) items.push_back(item);
        items = newestFirst(std::move(items));
        // The cut follows the sort, so of 55 items the 15 oldest go. The size test matters:
        // resizing a shorter vector would fill it up with null pointers.
        if (items.size() > allFeedSize) items.resize(allFeedSize);
        faultKey = "ALL";
    } else if (tem == "ZDV_RSS_APP") {
        const std::string name = req.get_param_value("category");
        const auto* cat = ctx.content.findCategory(name);
        // The same rule as for the combined feed: a category with a list number has no feed of its
        // own and gets the 404 of an unknown one.
        if (!cat || cat->listNumber) return refuse(res, 404, "onbekende categorie");
        items = newestFirst(pointersTo(cat->items));
        title += " - " + cat->name;
        faultKey = cat->name;
    } else {
        return refuse(res, 400, "tem moet ZDV_RSS_APP of ZDV_RSS_APP_ALL zijn");
    }
    // Refused requests have returned by now, so a fault only replaces feeds that exist.
    if (faultApplies(ctx, faultKey) && injectFault(ctx, ctx.config.feedFault, res)) return;
    pugi::xml_document doc;
    writeRss(doc, title, items, ctx.publicBase(), ctx.clock.now());
    sendXml(res, doc);
}

}  // namespace

void addFeedRoutes(Router& server, Context& ctx) {
    server.Get("/site/rss.php", [&ctx](const Request& req, Response& res) { serveFeed(ctx, req, res); });
}

}  // namespace zdv::server
