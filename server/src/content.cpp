/*
 * Builds one Content from a folder of XML files and pictures, and finds entries in it by id, name
 * or number. loadContent runs the Loader's steps in a fixed order: pictures, edition, tweets,
 * weather, and last a check of the picture paths against the pictures read first. A step that
 * returns false ends the chain, and its message is left in the Loader's error. The find methods
 * return pointers into the Content's own vectors, null when nothing matches, so a result is valid
 * only as long as those vectors stay unchanged.
 */
#include "content.h"

#include <pugixml.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "text.h"

namespace zdv::server {
namespace {

// State of one load. itemIds is shared by every item file read, so an id used in a category's file
// cannot come back in a list's file.
struct Loader {
    std::filesystem::path folder;
    std::string error;
    std::set<int> itemIds;

    // Returns false in every case, so that a caller can report and leave in one statement. The
    // first message is kept; a later one never replaces it.
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool parseFile(const std::filesystem::path& relative, pugi::xml_document& doc) {
        const auto result = doc.load_file((folder / relative).c_str());
        if (!result) return fail((folder / relative).string() + ": " + result.description());
        return true;
    }

    // "2d", "3h", "1d4h30m": how long ago something happened.
    std::optional<std::chrono::minutes> parseAge(std::string_view text) {
        // Each number is multiplied by its unit and added up in minutes: "1d4h30m" gives 1440 +
        // 240 + 30 = 1710. Units may come in any order or repeat.
        long long total = 0, number = 0;
        bool digits = false;
        for (const char c : text) {
            if (c >= '0' && c <= '9') {
                number = number * 10 + (c - '0');
                digits = true;
                continue;
            }
            // A unit needs a number of its own: "h" and "1dh" are refused.
            if (!digits) return std::nullopt;
            if (c == 'd')
                total += number * 24 * 60;
            else if (c == 'h')
                total += number * 60;
            else if (c == 'm')
                total += number;
            else
                return std::nullopt;
            number = 0;
            digits = false;
        }
        // Digits left over have no unit, as in "15". Empty text is refused too, which is also what
        // a missing attribute gives.
        if (digits || text.empty()) return std::nullopt;
        return std::chrono::minutes(total);
    }

    bool readItems(const std::filesystem::path& relative, std::vector<NewsItem>& items) {
        pugi::xml_document doc;
        if (!parseFile(relative, doc)) return false;
        for (const auto node : doc.document_element().children("item")) {
            NewsItem item;
            item.id = node.attribute("id").as_int();
            // as_int() gives 0 for a missing or non-numeric id, so the range test catches those as
            // well; insert() reports a duplicate through its second member.
            if (item.id <= 0 || !itemIds.insert(item.id).second)
                return fail(relative.string() + ": item ids must be unique positive numbers");
            const auto age = parseAge(node.attribute("ago").value());
            if (!age) return fail(relative.string() + ": bad ago of item " + std::to_string(item.id));
            item.age = *age;
            item.title = trim(node.child_value("title"));
            item.body = trim(node.child_value("body"));
            // One name stands for two files: pic="storm" gives img/storm-k.jpg and
            // img/storm-g.jpg. checkPictures later requires both to exist, unless an attribute
            // below replaces the path.
            if (const std::string pic = node.attribute("pic").value(); !pic.empty()) {
                item.smallPic = "img/" + pic + "-k.jpg";
                item.largePic = "img/" + pic + "-g.jpg";
            }
            // Read after pic so that an explicit path wins. The test is for the attribute, not its
            // value: small="" takes the small picture away.
            if (const auto small = node.attribute("small")) item.smallPic = small.value();
            if (const auto large = node.attribute("large")) item.largePic = large.value();
            item.tip = node.attribute("tip").as_bool();
            if (item.title.empty()) return fail(relative.string() + ": item without title");
            items.push_back(std::move(item));
        }
        return true;
    }

    // An element with another name makes an empty slot, and so does a null node, whose name is
    // empty; that is how a missing large banner is accepted.
    AdSlot readAd(const pugi::xml_node node) {
        if (std::string_view(node.name()) != "ad") return std::nullopt;
        Ad ad{node.attribute("number").value(), {}, node.attribute("banner").value()};
        // Without this attribute the link stays empty and the advertiser number 0.
        if (const auto advertiser = node.attribute("advertiser")) {
            ad.link = "adverteerder.php?id=" + std::string(advertiser.value());
            ad.advertiser = advertiser.as_int();
        }
        return ad;
    }

    // The position of an element decides its slot: an ad, some other element and an ad fill slots
    // 0 and 2 and leave 1 empty. Slots beyond the last element stay empty.
    template <std::size_t N>
    bool readSlots(const pugi::xml_node parent, std::array<AdSlot, N>& slots, std::string_view what) {
        std::size_t i = 0;
        for (const auto node : parent.children()) {
            if (node.type() != pugi::node_element) continue;
            // Tested before the write, so that an element too many ends the load instead of going
            // past the array.
            if (i == N) return fail("edition.xml: too many slots in " + std::string(what));
            slots[i++] = readAd(node);
        }
        return true;
    }

    // The order of the parts matters: category ads look up their stats number in the categories,
    // and ad titles come from the advertisers, so both must have been read by then.
    bool readEdition(Content& c) {
        pugi::xml_document doc;
        if (!parseFile("edition.xml", doc)) return false;
        const auto root = doc.document_element();
        const auto general = root.child("general");
        c.hashtag = general.attribute("hashtag").value();
        c.editorsMail = general.attribute("editors").value();
        c.statementPeriod = general.attribute("statement_period").value();
        c.wallQuery = general.attribute("wall_query").value();

        for (const auto node : root.child("categories").children("category")) {
            Category cat;
            cat.name = node.attribute("name").value();
            cat.statsNumber = node.attribute("stats").value();
            // Set only when the attribute is there, which keeps block="0", a real front block,
            // apart from no block at all.
            if (const auto block = node.attribute("block")) cat.frontBlock = block.as_int();
            if (const auto list = node.attribute("list")) cat.listNumber = list.as_int();
            // A category may do without a file and then has no items; a file that is named must
            // load.
            if (const auto file = node.attribute("file"); file && !readItems(file.value(), cat.items))
                return false;
            c.categories.push_back(std::move(cat));
        }
        for (const auto node : root.child("lists").children("list")) {
            ItemList list{node.attribute("number").as_int(), node.attribute("category").value(), {}};
            // A missing or non-numeric number reads as 0 and is refused here too.
            if (list.number <= 0) return fail("edition.xml: list numbers start at 1");
            if (!readItems(node.attribute("file").value(), list.items)) return false;
            list.readersTips = node.attribute("readers").as_bool();
            c.lists.push_back(std::move(list));
        }
        for (const auto node : root.child("statements").children("statement")) {
            const int day = node.attribute("day").as_int();
            // The range keeps the index below inside the array of seven: day 1 goes to entry 0,
            // day 7 to entry 6. Days not given stay empty, and a repeated day replaces the earlier
            // one.
            if (day < 1 || day > 7) return fail("edition.xml: statement day must be 1 to 7");
            c.statements[day - 1] = Statement{day, trim(node.child_value())};
        }
        const auto ads = root.child("ads");
        c.largeBanner = readAd(ads.child("large").first_child());
        if (!readSlots(ads.child("front"), c.frontBanners, "front")) return false;
        if (!readSlots(ads.child("offers"), c.offers, "offers")) return false;
        for (const auto node : ads.children("category")) {
            CategoryAds cat{node.attribute("name").value(), {}, {}};
            // A name that matches no category is not an error; its stats number just stays empty.
            if (const auto* known = c.findCategory(cat.category)) cat.statsNumber = known->statsNumber;
            if (!readSlots(node, cat.slots, cat.category)) return false;
            c.categoryBanners.push_back(std::move(cat));
        }
        for (const auto node : root.child("advertisers").children("advertiser")) {
            c.advertisers.push_back(
                {node.attribute("id").as_int(), node.attribute("name").value(), trim(node.child_value())});
        }
        // Runs over slots filled earlier, since the advertisers are read after the ads. An unknown
        // advertiser leaves the title empty.
        auto title = [&c](AdSlot& slot) {
            if (!slot) return;
            if (const auto* a = c.findAdvertiser(slot->advertiser)) slot->title = a->name;
        };
        title(c.largeBanner);
        for (auto& slot : c.frontBanners) title(slot);
        for (auto& slot : c.offers) title(slot);
        for (auto& cat : c.categoryBanners) {
            for (auto& slot : cat.slots) title(slot);
        }
        return true;
    }

    bool readTweets(Content& c) {
        pugi::xml_document doc;
        if (!parseFile("tweets.xml", doc)) return false;
        for (const auto node : doc.document_element().children("tweet")) {
            const auto age = parseAge(node.attribute("ago").value());
            if (!age) return fail("tweets.xml: bad ago");
            c.tweets.push_back({node.attribute("id").value(), node.attribute("user").value(),
                                node.attribute("avatar").value(), *age, trim(node.child_value())});
        }
        return true;
    }

    bool readWeather(Content& c) {
        pugi::xml_document doc;
        if (!parseFile("weather.xml", doc)) return false;
        const auto root = doc.document_element();
        c.weather.place = root.attribute("place").value();
        c.weather.lat = root.attribute("lat").value();
        c.weather.lng = root.attribute("lng").value();
        for (const auto node : root.children("day")) {
            // A day without a code gets 113, the same default as WeatherDay; the other numbers
            // fall back to 0.
            c.weather.days.push_back({node.attribute("code").as_int(113), node.attribute("max").as_int(),
                                      node.attribute("min").as_int(), node.attribute("wind").as_int(),
                                      node.attribute("dir").as_int(), node.attribute("desc").value()});
        }
        for (const auto node : root.children("forecast")) {
            c.weather.forecasts.push_back({node.attribute("title").value(), trim(node.child_value())});
        }
        // The days are a cycle picked by date, which needs at least one entry to pick from.
        if (c.weather.days.empty() || c.weather.forecasts.empty())
            return fail("weather.xml: needs at least one day and one forecast");
        return true;
    }

    bool readPictures(Content& c) {
        // With an error code, a folder that cannot be opened gives an empty loop and the failure
        // after it, not an exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "img", ec)) {
            const auto name = entry.path().filename().string();
            const auto ext = entry.path().extension().string();
            // The comparison is case-sensitive: "a.JPG" is passed over.
            if (ext != ".jpg" && ext != ".png") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::error_code timeError;
            const auto written = std::filesystem::last_write_time(entry.path(), timeError);
            // Cut to whole seconds, as HTTP dates carry nothing finer; a fraction would make the
            // file look newer than the date a client sends back. An unreadable time becomes the
            // clock's epoch.
            const TimePoint modified =
                timeError
                    ? TimePoint{}
                    : std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
            std::string data = bytes.str();
            // The tag must be computed before data is moved into the picture below.
            Validators v{entityTag(data), modified};
            c.pictures[name] =
                Picture{ext == ".png" ? "image/png" : "image/jpeg", std::move(data), std::move(v)};
        }
        if (ec) return fail((folder / "img").string() + ": " + ec.message());
        return true;
    }

    // Every picture the content names must be one the server has, except the deliberate
    // "id=0" addresses that stand for a missing picture.
    bool checkPicture(const Content& c, const std::string& path) {
        if (path.empty() || path.ends_with("id=0")) return true;
        // The map's keys lack the folder, so four characters are cut off: "img/storm-k.jpg" is
        // looked up as "storm-k.jpg".
        if (path.starts_with("img/") && c.pictures.contains(std::string_view(path).substr(4))) return true;
        return fail("content names a picture that does not exist: " + path);
    }

    // Needs everything else loaded: it goes through items, ads and tweets, and stops at the first
    // path that checkPicture refuses.
    bool checkPictures(const Content& c) {
        const auto checkItems = [&](const std::vector<NewsItem>& items) {
            for (const auto& item : items)
                if (!checkPicture(c, item.smallPic) || !checkPicture(c, item.largePic)) return false;
            return true;
        };
        for (const auto& cat : c.categories)
            if (!checkItems(cat.items)) return false;
        for (const auto& list : c.lists)
            if (!checkItems(list.items)) return false;
        // Pointers gather the single banner and the arrays of different sizes into one list
        // without copying an ad.
        std::vector<const AdSlot*> slots{&c.largeBanner};
        for (const auto& slot : c.frontBanners) slots.push_back(&slot);
        for (const auto& slot : c.offers) slots.push_back(&slot);
        for (const auto& cat : c.categoryBanners)
            for (const auto& slot : cat.slots) slots.push_back(&slot);
        // Empty slots are skipped, and an ad without a banner passes because its path is empty.
        for (const auto* slot : slots)
            if (*slot && !checkPicture(c, (*slot)->banner)) return false;
        for (const auto& tweet : c.tweets)
            if (!checkPicture(c, tweet.avatar)) return false;
        return true;
    }
};

}  // namespace

// Searches the categories first, then the lists. Loaded ids are unique across both, so at most one
// item can match.
const NewsItem* Content::findItem(int id) const {
    for (const auto& cat : categories)
        for (const auto& item : cat.items)
            if (item.id == id) return &item;
    for (const auto& list : lists)
        for (const auto& item : list.items)
            if (item.id == id) return &item;
    return nullptr;
}

const Category* Content::findCategory(std::string_view name) const {
    for (const auto& cat : categories)
        if (cat.name == name) return &cat;
    return nullptr;
}

// Loading does not compare list numbers with each other; of two equal ones the first in the file
// is found.
const ItemList* Content::findList(int number) const {
    for (const auto& list : lists)
        if (list.number == number) return &list;
    return nullptr;
}

const Advertiser* Content::findAdvertiser(int id) const {
    for (const auto& a : advertisers)
        if (a.id == id) return &a;
    return nullptr;
}

ContentResult loadContent(const std::filesystem::path& folder) {
    Loader loader{folder, {}, {}};
    Content content;
    // The && chain keeps the order and stops at the first failure; what was read up to then is
    // dropped, so a caller gets a whole Content or only an error.
    if (loader.readPictures(content) && loader.readEdition(content) && loader.readTweets(content) &&
        loader.readWeather(content) && loader.checkPictures(content))
        return {std::move(content), {}};
    return {std::nullopt, loader.error};
}

}  // namespace zdv::server
