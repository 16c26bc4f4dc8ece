#include <benchmark/benchmark.h>

#include "ports/common/renderer.h"
#include "tests/support/app_fixture.h"

namespace {

// One full frame of the splash at 480 x 800, as the window draws it.
void BM_SplashFrame480x800(benchmark::State& state) {
    testing_support::AppRig rig;
    rig.start();
    rig.device->advance(1000);
    ports::Renderer renderer;
    QImage frame(480, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        renderer.draw(p, rig.device->stage().top());
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SplashFrame480x800)->Unit(benchmark::kMicrosecond);

}  // namespace
