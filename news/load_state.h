#pragma once

#include <functional>
#include <string>

#include "stage/geometry.h"
#include "stage/library.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/signal.h"
#include "state/loader_ops.h"

namespace news {

// A screen's loading and failure faces, in the screen's own area: the loading ring while it loads;
// when it failed, its message ("... kan nu niet worden geladen.") with "Opnieuw", and while that
// shows a new try by itself after 2, 4, 8 ... up to 60 s.
class LoadState {
  public:
    // `retry` asks again; it calls loading() itself when it does.
    LoadState(stage::Scheduler& scheduler, stage::Library& library, state::LaderOps& lader,
              std::function<void()> retry);
    ~LoadState();
    LoadState(const LoadState&) = delete;
    LoadState& operator=(const LoadState&) = delete;

    // Where the faces show: `area` in the units of `parent`. `ringIn`, when given, places the ring
    // instead: a node with the same units that is on the screen while `parent` is not yet.
    void place(stage::Node::Ptr parent, const stage::Rect& area, const stage::Node* ringIn = nullptr);
    // The ring in the middle of the area; a message shown goes, the pauses run on.
    void loading();
    // The message in the area, and the next try after the next pause.
    void failed(const std::string& message);
    // The content is in: the ring and the message go, and the pauses start again at 2 s.
    void loaded();
    // The screen goes: as loaded(), and no try comes.
    void stop() { loaded(); }

    [[nodiscard]] bool hasFailed() const { return bericht_ != nullptr; }
    [[nodiscard]] stage::Node::Ptr bericht() const { return bericht_; }
    // The pause before try n + 1 after n failures in a row (n from 1).
    [[nodiscard]] static double pauseMs(int failures);

  private:
    void removeMessage();

    stage::Scheduler& scheduler_;
    stage::Library& library_;
    state::LaderOps& lader_;
    std::function<void()> retry_;
    stage::Node::Ptr parent_;
    stage::Rect area_;
    const stage::Node* ringIn_ = nullptr;
    stage::Node::Ptr bericht_;
    stage::ScopedConnection opnieuw_;
    stage::Delay next_;
    int failures_ = 0;
    bool ring_ = false;
};

}  // namespace news
