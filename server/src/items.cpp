/*
 * Turns news items into the XML item document and supplies the links, times and ordering that go
 * with it. Lists are passed as pointers to items held elsewhere, so sorting moves no item and the
 * owning vector must outlive them.
 */
#include "items.h"

#include <algorithm>

namespace zdv::server {

void addText(pugi::xml_node parent, const char* name, const std::string& value) {
    parent.append_child(name).text().set(value.c_str());
}

std::string absoluteUrl(const std::string& base, const std::string& path) {
    if (path.empty()) return {};
    return base + path;
}

// Nothing is put between base and the page name, so base has to end in a slash.
std::string articleUrl(const std::string& base, int itemId) {
    return base + "artikel.php?id=" + std::to_string(itemId);
}

TimePoint publishedAt(const NewsItem& item, TimePoint now) {
    // Whole minutes, so that one item shows the same time in every reply of the same minute.
    return std::chrono::floor<std::chrono::minutes>(now) - item.age;
}

void appendItemDocument(pugi::xml_document& doc, const std::vector<const NewsItem*>& items,
                        const std::string& base, TimePoint now) {
    auto root = doc.append_child("XML");
    for (const auto* item : items) {
        auto node = root.append_child("item");
        node.append_child("titel").text().set(item->title.c_str());
        node.append_child("pubdt").text().set(formatItemDate(publishedAt(*item, now)).c_str());
        node.append_child("linkurl").text().set(articleUrl(base, item->id).c_str());
        // CDATA keeps markup in the body as written instead of escaping it.
        node.append_child("artikel").append_child(pugi::node_cdata).set_value(item->body.c_str());
        node.append_child("smallpic").text().set(absoluteUrl(base, item->smallPic).c_str());
        node.append_child("largepic").text().set(absoluteUrl(base, item->largePic).c_str());
        node.append_child("tip").text().set(item->tip ? "1" : "0");
    }
}

// A smaller age is newer; the sort is stable, so items of equal age keep their given order.
std::vector<const NewsItem*> newestFirst(std::vector<const NewsItem*> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const NewsItem* a, const NewsItem* b) { return a->age < b->age; });
    return items;
}

// The pointers go stale once items grows past its capacity.
std::vector<const NewsItem*> pointersTo(const std::vector<NewsItem>& items) {
    std::vector<const NewsItem*> out;
    for (const auto& item : items) out.push_back(&item);
    return out;
}

}  // namespace zdv::server
