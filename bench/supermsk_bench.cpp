// The picture search's mask "*@" + term + "@*" against a keyword text of
// 100 characters, with terms whose runs and classes can be placed in a vast
// number of ways. Each must match or fail well within a millisecond.

#include <benchmark/benchmark.h>

#include <string>

#include "supermsk.h"

namespace {

// Keywords as a picture's search information gives them; no "x", so the
// terms that end in "x" fail only after every placement of their runs.
const std::string kKeywords =
    "beach, sea, sky, summer 2019, holiday, family, sunset, dunes, boats, harbour, lighthouse, waves, san";

void SearchTerm(benchmark::State& state, const std::string& term)
{
    const std::string mask = "*@" + term + "@*";
    bool found = false;
    for (auto _ : state) {
        found = MatchesSuperMask(kKeywords, mask, 1);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(found ? "matches" : "fails");
}

const std::string kClassRun = "[*:az;09; ;,]";

BENCHMARK_CAPTURE(SearchTerm, plain_word, std::string("lighthouse"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchTerm, five_runs_then_x, std::string("%%%%%x"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchTerm, ten_optional_runs_then_x, std::string("**********x"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchTerm, four_class_runs, kClassRun + kClassRun + kClassRun + kClassRun)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchTerm, four_class_runs_then_x, kClassRun + kClassRun + kClassRun + kClassRun + "x")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchTerm, five_runs_then_last_word, std::string("%%%%%san"))->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
