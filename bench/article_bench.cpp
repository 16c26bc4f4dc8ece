#include <benchmark/benchmark.h>

#include <string>

#include "news/article_page.h"

namespace {

// An article page for a 5 KB body of paragraphs with one escaped picture tag in front.
void BM_ArticlePage5KB(benchmark::State& state) {
    news::ArticleFields f{"Kermis op de boulevard & meer", "04-06-2014 09:05",
                          "http://127.0.0.1:8470/img/kermis.jpg", "&lt;img src=\"k.jpg\"&gt;"};
    while (f.bericht.size() < 5000)
        f.bericht += "<p>De kermis staat deze week weer op de boulevard, met een reuzenrad.</p>";
    for (auto _ : state) benchmark::DoNotOptimize(news::buildArticlePage(f, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bericht.size()));
}
BENCHMARK(BM_ArticlePage5KB)->Unit(benchmark::kMicrosecond);

}  // namespace
