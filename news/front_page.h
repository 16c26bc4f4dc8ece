#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "news/item_rows.h"
#include "news/news_item.h"
#include "platform/http.h"
#include "stage/node.h"
#include "stage/scheduler.h"

namespace shell {
class appbasis;
}

namespace news {

class Slider;

// The front-page pane: four blocks of three rows under their headers, filled one block after
// another from the category feeds, then the rows' thumbnails one at a time.
class voorpaginavlak {
  public:
    voorpaginavlak(shell::appbasis& root, stage::Node::Ptr pane);
    ~voorpaginavlak();
    voorpaginavlak(const voorpaginavlak&) = delete;
    voorpaginavlak& operator=(const voorpaginavlak&) = delete;

    // Block names into the headers, in the title format.
    void schrijfKoppen();
    // Places header k (1..4) at y; gives the y where the block's rows begin.
    double plaatsKop(int k, double y);
    // y where block 1's rows begin, from the layout.
    [[nodiscard]] double eersteRij() const;
    // A fill from block 1.
    void start();
    void voorpagina(const std::string& url, double y);
    void VPplaatjes();

    [[nodiscard]] stage::Node& pane() { return *pane_; }
    [[nodiscard]] Slider& slider() { return *slider_; }
    [[nodiscard]] stage::Node::Ptr kop(int k) const;
    [[nodiscard]] const std::vector<Row>& rows() const { return vpi_; }
    // The fill is complete: every block built and every row's thumbnail in.
    [[nodiscard]] bool compleet() const { return ladenklaar && plaatjes_.done(); }

    int catteller = 1;
    bool laadfase1 = false;
    bool ladenklaar = false;
    double voorpaginavul = 0;

    // A tap on a row opens its article: block number and index in that block's list; 700 ms
    // later the article is shown.
    std::function<void(int cat, int klik)> onOpen;
    std::function<void()> onShown;

    static constexpr int kRetries = 3;  // a failing block 2..4 is asked again after 1, 2 and 4 s

  private:
    void requestBlock(int n, const std::string& url, double y);
    void prefetch(int n, const std::string& url);
    void useEarly(int n);
    void blockLoaded(int n, double y, itemlijst items);
    void blockFailed(int n, const std::string& url, double y, std::optional<double> failedAt = std::nullopt);
    void buildRows(int n, double y);
    void fillDone();

    shell::appbasis& root_;
    stage::Node::Ptr pane_;
    std::unique_ptr<Slider> slider_;
    std::vector<Row> vpi_;
    RowTaps taps_;
    Thumbnails plaatjes_;
    int attempts_ = 0;
    stage::Delay retry_;
    // A block's list asked for when the fill began, kept until the block's turn.
    struct Early {
        std::string url;
        bool in = false;                 // the reply came
        std::optional<itemlijst> items;  // its items; none when it failed
        bool awaited = false;            // the block's turn came first
        double y = 0;
        double atMs = 0;  // when the reply came
    };
    std::array<Early, 4> early_;
    stage::Delay handOver_;
    std::uint64_t fill_ = 0;  // replies of an older fill are ignored
};

}  // namespace news
