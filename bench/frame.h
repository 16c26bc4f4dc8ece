#pragma once

#include <benchmark/benchmark.h>

#include "ports/common/renderer.h"
#include "stage/node.h"

// Draws the whole stage once per iteration at 480 x 800, as the window draws a frame.
inline void drawFrames(benchmark::State& state, const stage::Node& top) {
    ports::Renderer renderer;
    QImage frame(480, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        renderer.draw(p, top);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
