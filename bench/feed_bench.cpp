#include <benchmark/benchmark.h>

#include "news/feed_convert.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// A category feed of 20 items, read and converted to the internal form.
void BM_ConvertFeed20(benchmark::State& state) {
    const std::string rss = rssXml(rssItems(20, "Sport", std::string(kBase) + "img/Sport"));
    for (auto _ : state) {
        const auto doc = news::parseXml(rss);
        benchmark::DoNotOptimize(news::conversie(*doc, kBase));
    }
}
BENCHMARK(BM_ConvertFeed20)->Unit(benchmark::kMicrosecond);

// A converted feed of 20 merged with a list of 10, and the result read as items.
void BM_MergeFeed20With10(benchmark::State& state) {
    const auto feed = news::conversie(*news::parseXml(rssXml(rssItems(20, "Sport"))), kBase);
    const auto extra = news::conversie(*news::parseXml(rssXml(rssItems(10, "Kermis"))), kBase);
    for (auto _ : state) {
        const auto merged = news::samenvoegen(*feed, *extra, 20);
        benchmark::DoNotOptimize(news::readItems(*merged));
    }
}
BENCHMARK(BM_MergeFeed20With10)->Unit(benchmark::kMicrosecond);

}  // namespace
