/*
 * Answers two kinds of XML request: the edition of a week, with its settings, categories,
 * statements and advertisements, and a numbered list of news items. addEditionRoutes binds both
 * address patterns; the handlers check the numbers taken from the address, refuse with 404 where
 * they do not fit, then build a pugixml document and hand it to sendXml. The write functions
 * append sections to the root, so the order of calls in serveEdition is the order of the sections.
 * The edition links to the lists by the same path form that the list route matches.
 */
#include <pugixml.hpp>

#include "items.h"
#include "reader_tips.h"
#include "reply.h"
#include "routes.h"
#include "text.h"

namespace zdv::server {
namespace {

constexpr const char* undefinedText = "undefined";

// Edition 12 and list 3 give "acXML/U12C3.xml". There is no leading slash, because callers put it
// straight after a base that ends in one. A change here has to go with the list pattern in
// addEditionRoutes.
std::string listPath(int edition, int number) {
    return "acXML/U" + std::to_string(edition) + "C" + std::to_string(number) + ".xml";
}

// Feed addresses carry "%26" for "&", as the edition format wants.
std::string feedUrl(const std::string& base, const std::string& category) {
    return base + "site/rss.php?tem=ZDV_RSS_APP%26category=" + replaceAll(category, " ", "%20");
}

// An empty slot still gets an item, with "undefined" in its three fields, so the slots after it
// keep their position. The title is left out rather than marked when there is none.
void addAdSlot(pugi::xml_node section, const AdSlot& slot, const std::string& base) {
    auto item = section.append_child("item");
    addText(item, "adnr", slot ? slot->number : undefinedText);
    addText(item, "weblink", slot ? absoluteUrl(base, slot->link) : undefinedText);
    addText(item, "banner", slot ? absoluteUrl(base, slot->banner) : undefinedText);
    if (slot && !slot->title.empty()) addText(item, "titel", slot->title);
}

// N follows from the array passed, so a section holds exactly one item for each slot, filled or
// not.
template <std::size_t N>
void addAdSection(pugi::xml_node root, const char* name, const std::array<AdSlot, N>& slots,
                  const std::string& base) {
    auto section = root.append_child(name);
    for (const auto& slot : slots) addAdSlot(section, slot, base);
}

void writeGeneral(pugi::xml_node root, const Context& ctx, const std::string& base) {
    const auto& c = ctx.content;
    auto item = root.append_child("algemeen").append_child("item");
    addText(item, "hashtag", c.hashtag);
    addText(item, "redactie", c.editorsMail);
    // A period set in the configuration goes before the one in the content.
    addText(item, "stellingperiode",
            ctx.config.statementPeriod.empty() ? c.statementPeriod : ctx.config.statementPeriod);
    addText(item, "tweetfall_url", base + "tweets/wall.php?q=" + encodeUrlComponent(c.wallQuery));
    addText(item, "sm_and_v", ctx.config.versionText);
    addText(item, "sm_and_v_url", base + "store/android");
    addText(item, "sm_ios_v", ctx.config.versionText);
    addText(item, "sm_ios_v_url", base + "store/ios");
}

void writeCategories(pugi::xml_node root, const Context& ctx, const std::string& base) {
    auto section = root.append_child("rsscats");
    for (const auto& cat : ctx.content.categories) {
        auto item = section.append_child("item");
        addText(item, "naam", cat.name);
        // A category with a list number must link to that list: the feed service refuses such a
        // category with 404. "bron" tells the two sources apart, 1 for a list and 0 for a feed.
        if (cat.listNumber) {
            addText(item, "urllink", base + listPath(ctx.config.edition, *cat.listNumber));
            addText(item, "bron", "1");
        } else {
            addText(item, "urllink", feedUrl(base, cat.name));
            addText(item, "bron", "0");
        }
        if (cat.frontBlock) addText(item, "vpn", std::to_string(*cat.frontBlock));
    }
    auto lists = root.append_child("ruvuverevu");
    for (const auto& list : ctx.content.lists) {
        // A list without a category is not announced here and is left out of list 0 too, but can
        // still be fetched by its own number.
        if (list.category.empty()) continue;
        auto item = lists.append_child("item");
        addText(item, "catnaam", list.category);
        addText(item, "caturl", base + listPath(ctx.config.edition, list.number));
    }
}

void writeStatements(pugi::xml_node root, const Context& ctx, std::chrono::sys_days monday) {
    auto section = root.append_child("stellingen");
    // Seven items are written whatever the content holds; a slot without a statement gets
    // placeholders and an empty text.
    for (unsigned slot = 0; slot < 7; ++slot) {
        auto item = section.append_child("item");
        const auto& statement = ctx.content.statements[slot];
        if (!statement) {
            addText(item, "datum", undefinedText);
            addText(item, "dag", undefinedText);
            addText(item, "stelling", "");
            continue;
        }
        // The date comes from the statement's own day, with 1 for Monday, not from its slot. The
        // sum is made in days before it becomes a calendar date, so month ends carry over: Monday
        // 2024-01-29 with day 5 gives 2024-02-02.
        const std::chrono::year_month_day date{monday + std::chrono::days{statement->day - 1}};
        std::array<char, 16> text{};
        std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        addText(item, "datum", text.data());
        addText(item, "dag", std::to_string(statement->day));
        addText(item, "stelling", statement->text);
    }
}

void writeCategoryBanners(pugi::xml_node root, const Context& ctx, const std::string& base) {
    auto section = root.append_child("BCcat");
    for (const auto& cat : ctx.content.categoryBanners) {
        auto cats = section.append_child("cats");
        addText(cats, "naam", cat.category);
        addText(cats, "nummer", cat.statsNumber);
        for (const auto& slot : cat.slots) addAdSlot(cats, slot, base);
    }
}

void serveEdition(Context& ctx, const Request& req, Response& res) {
    const auto edition = parseInteger(req.matches[1].str());
    const auto week = parseInteger(req.matches[2].str());
    const auto year = parseInteger(req.matches[3].str());
    // The optionals are tested before they are dereferenced below; the pattern's digit limits keep
    // week and year small enough for the casts.
    if (!edition || *edition != ctx.config.edition || !week || !year)
        return refuse(res, 404, "onbekende uitgave");
    const auto monday =
        editionWeekMonday(static_cast<unsigned>(*week), static_cast<int>(*year), localDay(ctx.clock.now()));
    if (!monday) return refuse(res, 404, "deze week bestaat niet");
    // The fault comes after the address checks, so an unknown edition or week gets its 404 even
    // while a fault is set.
    if (injectFault(ctx, ctx.config.editionFault, res)) return;

    const std::string base = ctx.publicBase();
    pugi::xml_document doc;
    // An XML declaration has to stand before the root element, so it is appended first.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("uitgave");
    writeGeneral(root, ctx, base);
    writeCategories(root, ctx, base);
    writeStatements(root, ctx, *monday);
    // The single large banner is wrapped in an array of one so that it takes the same path as the
    // other advertisement sections.
    addAdSection(root, "GHB", std::array<AdSlot, 1>{ctx.content.largeBanner}, base);
    addAdSection(root, "BH", ctx.content.frontBanners, base);
    writeCategoryBanners(root, ctx, base);
    addAdSection(root, "BA", ctx.content.offers, base);
    sendXml(res, doc);
}

void serveList(Context& ctx, const Request& req, Response& res) {
    const auto edition = parseInteger(req.matches[1].str());
    const auto number = parseInteger(req.matches[2].str());
    if (!edition || *edition != ctx.config.edition || !number) return refuse(res, 404, "onbekende lijst");
    // The items below are pointers, some of them into this vector, so it has to live unchanged
    // until the document has been built.
    const std::vector<NewsItem> tips = publishedTips(ctx);
    std::vector<const NewsItem*> items;
    if (*number == 0) {
        // C0: every extra item of the edition together.
        for (const auto& list : ctx.content.lists)
            if (!list.category.empty()) {
                for (const auto* item : pointersTo(list.items)) items.push_back(item);
                if (list.readersTips)
                    for (const auto* item : pointersTo(tips)) items.push_back(item);
            }
        items = newestFirst(std::move(items));
    } else if (const auto* list = ctx.content.findList(static_cast<int>(*number))) {
        // A list without readers' tips keeps the order of its content; only a list that tips are
        // mixed into is sorted.
        items = pointersTo(list->items);
        if (list->readersTips) {
            const auto published = pointersTo(tips);
            items.insert(items.begin(), published.begin(), published.end());
            items = newestFirst(std::move(items));
        }
    } else {
        return refuse(res, 404, "onbekende lijst");
    }
    pugi::xml_document doc;
    appendItemDocument(doc, items, ctx.publicBase(), ctx.clock.now());
    sendXml(res, doc);
}

}  // namespace

// The handlers hold ctx by reference, so it must outlive the server. The groups in the patterns
// are numbered as the handlers read them: edition, week, year for the first, edition and list
// number for the second.
void addEditionRoutes(Router& server, Context& ctx) {
    server.Get(R"(/testXML/U([0-9]{1,4})W([0-9]{1,2})J([0-9]{4})\.xml)",
               [&ctx](const Request& req, Response& res) { serveEdition(ctx, req, res); });
    server.Get(R"(/acXML/U([0-9]{1,4})C([0-9]{1,4})\.xml)",
               [&ctx](const Request& req, Response& res) { serveList(ctx, req, res); });
}

}  // namespace zdv::server
