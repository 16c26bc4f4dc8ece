#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include "news/feed_convert.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

std::string sportFeed() {
    return rssXml(rssItems(20, "Sport", std::string(kBase) + "img/Sport"));
}

// The bytes of a 20-item feed parsed by pugixml and nothing more: the floor for converting it.
void BM_BareParseFeed20(benchmark::State& state) {
    const std::string rss = sportFeed();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(rss.data(), rss.size(), pugi::parse_default, pugi::encoding_auto));
    }
}
BENCHMARK(BM_BareParseFeed20)->Unit(benchmark::kMicrosecond);

// The same bytes as the app takes them: read and converted until the item list is ready.
void BM_ConvertFeed20(benchmark::State& state) {
    const std::string rss = sportFeed();
    for (auto _ : state) {
        const auto doc = news::parseXml(rss);
        benchmark::DoNotOptimize(news::convertItems(*doc, kBase));
    }
}
BENCHMARK(BM_ConvertFeed20)->Unit(benchmark::kMicrosecond);

// A converted feed of 20 merged with an extra list of 10 as it arrives (its document already read).
void BM_MergeFeed20With10(benchmark::State& state) {
    const auto feed = news::convertItems(*news::parseXml(rssXml(rssItems(20, "Sport"))), kBase);
    const auto extra = news::conversie(*news::parseXml(rssXml(rssItems(10, "Kermis"))), kBase);
    for (auto _ : state) benchmark::DoNotOptimize(news::mergeItems(feed, news::readItems(*extra), 20));
}
BENCHMARK(BM_MergeFeed20With10)->Unit(benchmark::kMicrosecond);

}  // namespace
