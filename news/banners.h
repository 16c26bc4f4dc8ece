#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "stage/image.h"
#include "stage/node.h"

namespace shell {
class appbasis;
}

namespace news {

// The front-page banners: one row per slot, loaded one after another before the front page fills.
class Banners {
  public:
    explicit Banners(shell::appbasis& root) : root_(root) {}
    ~Banners();
    Banners(const Banners&) = delete;
    Banners& operator=(const Banners&) = delete;

    // Creates and loads the banner of a slot, then of the following slots; the front page
    // starts after the last one.
    void perBH(std::size_t slot);
    // The tap rule of banner and offer rows: a tap on a banner opens its target in the web panel,
    // a tap on an offer calls onAanbieding with its position and number.
    void luister(const stage::Node::Ptr& row);
    std::function<void(int tnr, int nr)> onAanbieding;

    // Shows the banner row of a slot (the front page calls it as it fills the block above it).
    void toon(std::size_t slot);
    [[nodiscard]] const std::vector<stage::Node::Ptr>& rows() const { return rows_; }

    // Loads a banner picture: directly, then through the content server's proxy, then the
    // placeholder and no target (no placeholder when its symbol is empty: the caller decides).
    // done gets the picture shown, or nullopt when there is none.
    void laadBeeld(const stage::Node::Ptr& banner, const std::string& url,
                   std::function<void(const std::optional<stage::Image>&)> done,
                   const std::string& placeholderSymbol = "hieradverteren");

  private:
    void show(const stage::Node::Ptr& banner, const stage::Image& image);
    void fetch(const std::string& url, std::function<void(std::optional<stage::Image>)> done);

  public:
    // Puts a picture into a banner's holder, unscaled.
    void toonBeeld(const stage::Node::Ptr& banner, const stage::Image& image) { show(banner, image); }

  private:
    void placeholder(const stage::Node::Ptr& banner, const std::string& symbol);

    shell::appbasis& root_;
    std::vector<stage::Node::Ptr> rows_;
    std::vector<platform::RequestId> inFlight_;
};

}  // namespace news
