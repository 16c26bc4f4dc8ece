#pragma once

#include <string>

namespace edition {

// The front page's steps the edition reader takes once the file is read. The front page lies
// above edition/ and implements them; the reader cannot name it.
class FrontPageSteps {
  public:
    // Where block 1's rows begin, the block names into the headers, header k (1..4) placed at y
    // (giving where its rows begin), and its fill from block 1.
    [[nodiscard]] virtual double eersteRij() const = 0;
    virtual void schrijfKoppen() = 0;
    virtual double plaatsKop(int k, double y) = 0;
    virtual void bouwVoorpagina() = 0;
    // The banners, from the first slot on; the front page starts after the last one.
    virtual void laadBanners() = 0;
    // The banner rows of an edition no longer in force go.
    virtual void bannersWeg() = 0;
    virtual void vulslider() = 0;

  protected:
    ~FrontPageSteps() = default;
};

// The menu's statement tile, which shows the title the edition file gives.
class StatementTitle {
  public:
    virtual void toonStellingTitel(const std::string& titel) = 0;

  protected:
    ~StatementTitle() = default;
};

}  // namespace edition
