/*
 * Times a single step of the stage's tween engine while a thousand nodes are being animated.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "stage/stage.h"

namespace {

// 1,000 tweens running at once, stepped for one frame.
void BM_ThousandTweensOneFrame(benchmark::State& state) {
    stage::Stage stage(480, 800, nullptr);
    std::vector<stage::Node::Ptr> nodes;
    for (int i = 0; i < 1000; ++i) {
        nodes.push_back(stage::Node::make());
        stage.top().addChild(nodes.back());
        // Odd nodes move in X and even ones change Alpha, 500 of each.
        stage.tweens().to(nodes.back(), i % 2 ? stage::Prop::X : stage::Prop::Alpha, 100, 3600,
                          stage::Ease::StrongOut);
    }
    for (auto _ : state) stage.tweens().step();
    // Counted after the loop, so the report shows how many tweens were still running at the end.
    state.counters["tweens"] = static_cast<double>(stage.tweens().active());
}
BENCHMARK(BM_ThousandTweensOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
