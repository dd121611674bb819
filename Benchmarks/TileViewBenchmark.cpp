// Time from "Start" until every tile of a catalogue is shown, against a real
// HTTP server on loopback. Run through Benchmarks/tile_view.sh, which starts
// the bundled vendor service with a generated catalogue and sets
// TARNWICK_SITE_URL; without it the benchmark reports an error.
//
// Two cases: a first start, with no picture kept from before (the picture
// cache is emptied before each run), and a second start, with every picture
// already in the cache (shown at once and only revalidated with the server).

#include <benchmark/benchmark.h>
#include <cstdlib>

#include "Network/PictureCache.h"
#include "MainWindow/MainComponent.h"
#include "Model/InstallerModel.h"

namespace
{
/** Starts the model and its main component and returns the seconds until every tile is shown, or a negative value. */
double startUntilEveryTile (int expectedTiles)
{
    InstallerModel model;
    MainComponent mc (model);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (mc.getTiles().size() < expectedTiles
           && juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    if (mc.getTiles().size() < expectedTiles)
        return -1.0;

    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

void runStarts (benchmark::State& state, bool warmCache)
{
    if (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {}).isEmpty())
    {
        state.SkipWithError ("TARNWICK_SITE_URL is not set: run Benchmarks/tile_view.sh");
        return;
    }

    const auto expectedTiles = (int) state.range (0);

    // The cache is filled by one start that is not measured.
    PictureCache::defaultFolder().deleteRecursively();

    if (warmCache && startUntilEveryTile (expectedTiles) < 0.0)
    {
        state.SkipWithError ("not every tile arrived within a minute");
        return;
    }

    for (auto _ : state)
    {
        if (! warmCache)
            PictureCache::defaultFolder().deleteRecursively();

        const auto seconds = startUntilEveryTile (expectedTiles);

        if (seconds < 0.0)
        {
            state.SkipWithError ("not every tile arrived within a minute");
            return;
        }

        state.SetIterationTime (seconds);
    }
}
}

static void BM_StartUntilEveryTileIsShown (benchmark::State& state)            { runStarts (state, false); }
static void BM_SecondStartWithKeptPictures (benchmark::State& state)           { runStarts (state, true); }

BENCHMARK (BM_StartUntilEveryTileIsShown)->Arg (1)->Arg (300)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_SecondStartWithKeptPictures)->Arg (300)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
