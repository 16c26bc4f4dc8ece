/*
 * Times readEditionFile on one generated edition text. The fixture is filled and turned into XML
 * before the timed loop, so only the parsing and the copying into the result are measured.
 */
#include <benchmark/benchmark.h>

#include "edition/edition_file.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// An edition file the size of the demo's week: ten categories, six statements, four extra lists,
// every banner slot filled.
void BM_ReadEditionFile(benchmark::State& state) {
    EditionFixture ed;
    ed.cats = {{"Algemeen", "0"}, {"Sport", "1"},   {"Ontspanning", "2"}, {"Laatste nieuws", "3"},
               {"Cultuur", ""},   {"Economie", ""}, {"Strand", ""},       {"Verkeer", ""},
               {"Politiek", ""},  {"Uitgaan", ""}};
    ed.banners = 4;
    for (const char* dag : {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"})
        ed.statements.emplace_back(dag, "De boulevard moet in de zomer autovrij blijven.");
    for (const char* naam : {"Agenda", "Kermis", "Strandweer", "Markt"})
        ed.extraLists.emplace_back(naam, std::string(kBase) + "lists/" + naam + ".xml");
    const std::string xml = editionXml(ed);
    // DoNotOptimize makes the result count as used, so the compiler cannot drop the call.
    for (auto _ : state) benchmark::DoNotOptimize(edition::readEditionFile(xml));
    // Iterations times the size of the text lets the library report bytes per second beside the
    // time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ReadEditionFile)->Unit(benchmark::kMicrosecond);

}  // namespace
