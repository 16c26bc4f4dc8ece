#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/frame.h"
#include "news/front_page.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Virtual milliseconds until the front page is filled, in frame-sized steps.
int advanceUntilFrontPage(AppRig& rig) {
    int waited = 0;
    for (; !rig.app->run().voorpagina.ladenklaar(); waited += 16) {
        if (waited > 20'000) throw std::runtime_error("front page never filled");
        rig.device->advance(16);
    }
    return waited;
}

// One full frame of the filled front page at 480 x 800, as the window draws it.
void BM_FrontPageFrame480x800(benchmark::State& state) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.start();
    advanceUntilFrontPage(rig);
    rig.device->advance(2000);  // the splash has gone and the thumbnails are in
    drawFrames(state, rig.device->stage().top());
}
BENCHMARK(BM_FrontPageFrame480x800)->Unit(benchmark::kMicrosecond);

// From a cold start to a filled front page: the app's own work, network replies answered at once.
void BM_StartToFrontPage(benchmark::State& state) {
    int virtualMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<AppRig>();
        routeEdition(*rig, EditionFixture{});
        state.ResumeTiming();
        rig->start();
        virtualMs = advanceUntilFrontPage(*rig);
        state.PauseTiming();
        rig.reset();  // teardown is not part of the start
        state.ResumeTiming();
    }
    state.counters["virtual_ms"] = virtualMs;
}
BENCHMARK(BM_StartToFrontPage)->Unit(benchmark::kMillisecond);

}  // namespace
