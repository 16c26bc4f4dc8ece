#include <benchmark/benchmark.h>

#include "bench/frame.h"
#include "tests/support/app_fixture.h"

namespace {

// One full frame of the splash at 480 x 800, as the window draws it.
void BM_SplashFrame480x800(benchmark::State& state) {
    testing_support::AppRig rig;
    rig.start();
    rig.device->advance(1000);
    drawFrames(state, rig.device->stage().top());
}
BENCHMARK(BM_SplashFrame480x800)->Unit(benchmark::kMicrosecond);

}  // namespace
