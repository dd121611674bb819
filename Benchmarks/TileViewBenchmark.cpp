// Time from "Start" until every tile of a catalogue is shown, against a real
// HTTP server on loopback. Run through Benchmarks/tile_view.sh, which starts
// the bundled vendor service with a generated catalogue and sets
// TARNWICK_SITE_URL; without it the benchmark reports an error.

#include <benchmark/benchmark.h>
#include <cstdlib>

#include "MainWindow/MainComponent.h"

static void BM_StartUntilEveryTileIsShown (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {}).isEmpty())
    {
        state.SkipWithError ("TARNWICK_SITE_URL is not set: run Benchmarks/tile_view.sh");
        return;
    }

    const auto expectedTiles = (int) state.range (0);

    for (auto _ : state)
    {
        MainComponent mc (juce::StringArray {});
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (mc.getTiles().size() < expectedTiles
               && juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (mc.getTiles().size() < expectedTiles)
        {
            state.SkipWithError ("not every tile arrived within a minute");
            return;
        }

        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}

BENCHMARK (BM_StartUntilEveryTileIsShown)->Arg (300)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
