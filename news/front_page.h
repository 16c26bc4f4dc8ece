#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "news/news_item.h"
#include "platform/http.h"
#include "stage/node.h"
#include "stage/scheduler.h"

namespace shell {
class appbasis;
}

namespace news {

class Slider;

// One row of a list: the symbol instance and which item it shows.
struct Row {
    stage::Node::Ptr node;
    int klik = 0;  // index in its list
    int cat = 0;   // block number 1..4 (0 on the category window)
};

// Covers a frame of w x h with a picture of pw x ph: the uniform scale to use.
[[nodiscard]] double coverScale(double pictureWidth, double pictureHeight, double frameWidth,
                                double frameHeight);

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
    void listenToRow(const Row& row);
    void blockLoaded(int n, double y, itemlijst items);
    void blockFailed(int n, const std::string& url, double y);
    void buildRows(int n, double y);
    void fillDone();
    void nextPicture();
    void pictureArrived(std::size_t index, const platform::HttpResponse& r);
    void showNoPicture(const Row& row, bool fade);

    shell::appbasis& root_;
    stage::Node::Ptr pane_;
    std::unique_ptr<Slider> slider_;
    std::vector<Row> vpi_;
    struct QueuedPicture {
        Row row;
        std::string address;
    };
    std::vector<QueuedPicture> queue_;
    std::size_t nextPicture_ = 0;
    std::optional<platform::RequestId> pictureRequest_;
    int attempts_ = 0;
    stage::Delay retry_;
    std::uint64_t fill_ = 0;  // replies of an older fill are ignored
    stage::ScopedConnection openTick_;
};

}  // namespace news
