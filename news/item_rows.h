#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "news/news_item.h"
#include "news/picture_cache.h"
#include "platform/http.h"
#include "platform/image_codec.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "stage/stage.h"
#include "state/navigation_ops.h"

namespace news {

class ScrollList;

// One row of a list: the symbol instance and which item it shows.
struct Row {
    stage::Node::Ptr node;
    int klik = 0;  // index in its list
    int cat = 0;   // block number 1..4, 0 on the category window
};

// The uniform scale with which a picture of pw x ph covers a frame of fw x fh.
[[nodiscard]] double coverScale(double pictureWidth, double pictureHeight, double frameWidth,
                                double frameHeight);

// A news row for an item, placed on the pane at (0, y), its highlight and no-picture mark hidden,
// drawn as a cached bitmap while idle.
[[nodiscard]] Row maakRij(stage::Library& library, stage::Node& pane, const nieuwsitem& item, int klik,
                          int cat, double y);

// The tap rule of list rows: a press shows the highlight while the finger stays within the band;
// a release that is still a tap locks taps, calls onTap at once and onShown 700 ms later.
class RowTaps {
  public:
    using Reaction = std::function<void(const Row&)>;
    // `list`: the list the rows lie in, with its tap check and open delay. `disarmList`: whether a
    // tap stops the list scrolling until what it opens is shown.
    RowTaps(state::NavigatieOps& nav, ScrollList& list, Reaction onTap, Reaction onShown,
            bool disarmList = true)
        : nav_(nav),
          list_(list),
          onTap_(std::move(onTap)),
          onShown_(std::move(onShown)),
          disarmList_(disarmList) {}
    void listen(const Row& row);

  private:
    state::NavigatieOps& nav_;
    ScrollList& list_;
    Reaction onTap_;
    Reaction onShown_;
    bool disarmList_;
    stage::Connections taps_;  // before openTick_: a tap's delay goes first
    stage::ScopedConnection openTick_;
};

// Thumbnails of the rows of one fill: asked for as soon as their rows are there, up to four at a
// time, and shown one after another in build order once start() was called.
class Thumbnails {
  public:
    // `undefinedIsNone`: an address "undefined" also stands for no picture.
    Thumbnails(PictureCache& pictures, const platform::ImageCodec& codec, stage::Stage& stage,
               bool undefinedIsNone)
        : pictures_(pictures), codec_(codec), stage_(stage), undefinedIsNone_(undefinedIsNone) {}
    ~Thumbnails();
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    void add(const Row& row, const std::string& address);
    // Drops the queue; a load under way is given up.
    void clear();
    // Works through the queue; afterEach runs after every picture shown.
    void start(std::function<void()> afterEach);
    // Whether every row of the queue has its picture or its no-picture mark.
    [[nodiscard]] bool done() const { return started_ && next_ >= queue_.size(); }

    static constexpr std::size_t kInFlight = 4;

  private:
    struct Entry {
        Row row;
        std::string address;
        std::optional<platform::HttpResponse> reply;
    };
    [[nodiscard]] bool none(const std::string& address) const;
    void ask();
    void next();
    void arrived(std::size_t index, const platform::HttpResponse& r);
    void showNoPicture(const Row& row, bool fade);

    PictureCache& pictures_;
    const platform::ImageCodec& codec_;
    stage::Stage& stage_;
    bool undefinedIsNone_;
    std::vector<Entry> queue_;
    std::size_t next_ = 0;   // the next row to show
    std::size_t asked_ = 0;  // the next row to ask for
    bool started_ = false;
    std::uint64_t generation_ = 0;
    std::map<std::size_t, std::uint64_t> inFlight_;  // row -> ticket of the picture cache
    std::function<void()> afterEach_;
};

}  // namespace news
