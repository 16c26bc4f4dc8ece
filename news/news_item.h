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

// The landscape gallery's pictures and titles: of the list filled last (`G...`) and of the slider
// list for the front page (`GV...`).
struct Galerij {
    std::vector<std::string> Gsliderpics, Gslidertitels, GVsliderpics, GVslidertitels;
};

// Numbers of the lists an article can come from.
enum lijstnummer : int { kCategoryList = 0, kBlock1 = 1, kBlock4 = 4, kSliderList = 5 };

}  // namespace news
