#pragma once

#include <string>
#include <vector>

namespace news {

// One news item, whatever its source.
struct nieuwsitem {
    std::string titel;    // plain text
    std::string pubdt;    // DD-MM-YYYY HH:MM, shown as it stands
    std::string linkurl;  // for sharing
    std::string artikel;  // HTML
    std::string smallpic;
    std::string largepic;
    std::string tip;  // "1" shows the tip mark

    [[nodiscard]] bool isTip() const;
};

using itemlijst = std::vector<nieuwsitem>;

// Numbers of the lists an article can come from.
enum lijstnummer : int { kCategoryList = 0, kBlock1 = 1, kBlock4 = 4, kSliderList = 5 };

}  // namespace news
