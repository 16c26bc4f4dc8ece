#pragma once

#include "stage/node.h"
#include "stage/stage.h"
#include "state/loader_ops.h"
#include "state/root_state.h"

namespace shell {

// The one loading indicator (`laadding`) and the splash's progress bar. It lives as long as the
// root; each run hands it that run's indicator and splash, and takes them back when it ends.
class Loader final : public state::LaderOps {
  public:
    Loader(stage::Stage& stage, stage::Node& root, const state::Canvas& canvas)
        : stage_(stage), root_(root), canvas_(canvas) {}

    [[nodiscard]] const state::Lader& lader() const override { return lader_; }
    void startlader() override;
    void stoplader() override;
    void startlader(const stage::Node& in, const stage::Rect& area) override;
    void vplader(int n) override;
    void plaatsLader(bool boven) override { lader_.laderboven = boven; }

    // A run begins with its indicator and its splash, and ends: the indicator goes, and the next
    // run's splash shows its progress again.
    void beginRun(stage::Node::Ptr laadding, stage::Node::Ptr startlogo);
    void endRun();
    // The splash has gone after the first build of the front page; false when it had already.
    bool endSplash();
    // The indicator of this run; null between runs.
    [[nodiscard]] const stage::Node::Ptr& laadding() const { return laadding_; }
    // Puts the indicator back on top when it shows (something was added above it).
    void keepOnTop();

  private:
    stage::Stage& stage_;
    stage::Node& root_;
    const state::Canvas& canvas_;
    state::Lader lader_;
    stage::Node::Ptr laadding_;
    stage::Node::Ptr startlogo_;
};

}  // namespace shell
