/*
 * Runs the registered benchmarks inside a Qt application, choosing the offscreen platform before
 * that object reads QT_QPA_PLATFORM, unless one is already set.
 */
#include <benchmark/benchmark.h>
#include <QGuiApplication>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
