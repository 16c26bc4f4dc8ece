#pragma once

#include <functional>
#include <optional>

#include "stage/image.h"
#include "stage/node.h"
#include "stage/signal.h"
#include "state/screen.h"

namespace shell {
class appbasis;
}

namespace edition {

// An offer of the offers list shown full screen, turned to landscape, until it is tapped.
class FullScreenOffer {
  public:
    explicit FullScreenOffer(shell::appbasis& root);
    FullScreenOffer(const FullScreenOffer&) = delete;
    FullScreenOffer& operator=(const FullScreenOffer&) = delete;

    // The picture stored for a list position, from the offers list.
    std::function<std::optional<stage::Image>(int position)> beeldVoor;

    void BAklik(int position, int nr);
    void BAgterugF();
    [[nodiscard]] stage::Node& view() { return *view_; }

  private:
    void placeCaption();
    shell::appbasis& root_;
    stage::Node::Ptr view_;
    stage::ScopedConnection tap_;
    state::Scherm BAvorigscherm_ = state::Scherm::voorpagina;
    int BAlaatst_ = 0;
};

}  // namespace edition
