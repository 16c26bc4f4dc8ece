/*
 * Builds an item by passing its seven texts through a Writer in the order of Field, and reads the
 * tip text as a number.
 */
#include "news/news_item.h"

namespace news {

nieuwsitem::nieuwsitem(std::string_view titel, std::string_view pubdt, std::string_view linkurl,
                       std::string_view artikel, std::string_view smallpic, std::string_view largepic,
                       std::string_view tip) {
    const std::string_view fields[] = {titel, pubdt, linkurl, artikel, smallpic, largepic, tip};
    std::size_t size = 0;
    for (const auto f : fields) size += f.size();
    Writer w(*this, size);
    for (const auto f : fields) w.append(f).next();
}

bool nieuwsitem::isTip() const {
    // "a text that reads as the number 1": allow surrounding blanks and "1.0".
    const std::string tip(this->tip());
    // stod throws on text without a number, such as an empty tip. "1.0 " leaves only a blank after
    // used and passes; "1x" does not.
    try {
        std::size_t used = 0;
        const double v = std::stod(tip, &used);
        return v == 1 && tip.find_first_not_of(" \t\r\n", used) == std::string::npos;
    } catch (...) {
        return false;
    }
}

}  // namespace news
