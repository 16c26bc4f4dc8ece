#include <benchmark/benchmark.h>

#include "tests/text/hostile_addresses.h"
#include "text/email_rule.h"

namespace {

// Each hostile address of the table, by its length: the rule answers in time linear in it.
void BM_EmailRuleHostile(benchmark::State& state) {
    const auto table = testing_support::hostileAddresses();
    const auto& address = table[static_cast<std::size_t>(state.range(0))].address;
    for (auto _ : state) benchmark::DoNotOptimize(text::isEmailAddress(address));
    state.SetLabel(std::to_string(address.size()) + " chars");
}
BENCHMARK(BM_EmailRuleHostile)
    ->DenseRange(0, static_cast<int>(testing_support::hostileAddresses().size()) - 1);

void BM_EmailRuleNormal(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(text::isEmailAddress("lezer.naam@mail.vevuzu.nl"));
}
BENCHMARK(BM_EmailRuleNormal);

}  // namespace
