// A large catalogue from a real HTTP server on loopback: peak thread count,
// peak resident memory, and the times from the catalogue's arrival until the
// first screen of tiles is shown and until the last tile is. Run through
// Benchmarks/large_catalogue.sh, which serves generated catalogues with the
// bundled vendor service's pictures and runs one catalogue size per process
// (peak memory is the process's).

#include <benchmark/benchmark.h>
#include <fstream>

#include "MainWindow/MainComponent.h"
#include "Model/InstallerModel.h"

namespace
{
/** A number from /proc/self/status ("Threads:", "VmHWM:" in kB). */
double statusValue (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const std::string prefix (key);

    while (std::getline (status, line))
        if (line.rfind (prefix, 0) == 0)
            return std::atof (line.c_str() + prefix.size());

    return 0.0;
}

bool firstScreenShown (const InstallerModel& model, const MainComponent& mc)
{
    // The tiles of the first three rows: what the tile area shows at start.
    int shown = 0;

    for (auto* tile : mc.getTiles())
        shown += (tile->getComponentID().getIntValue() < 9 && tile->hasTilePicture()) ? 1 : 0;

    return shown >= juce::jmin (9, model.getCatalogue().size());
}
}

static void BM_LargeCatalogue (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {}).isEmpty())
    {
        state.SkipWithError ("TARNWICK_SITE_URL is not set: run Benchmarks/large_catalogue.sh");
        return;
    }

    const auto products = (int) state.range (0);

    for (auto _ : state)
    {
        InstallerModel model;
        MainComponent mc (model);
        mc.setBounds (0, 0, 1024, 768);

        double arrived = 0, firstScreen = 0, lastTile = 0, peakThreads = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (mc.getTiles().size() < products && juce::Time::getMillisecondCounterHiRes() - start < 300000.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const auto now = juce::Time::getMillisecondCounterHiRes();
            peakThreads = juce::jmax (peakThreads, statusValue ("Threads:"));

            if (arrived == 0 && model.getCatalogue().size() > 0)
                arrived = now;

            if (arrived > 0 && firstScreen == 0 && firstScreenShown (model, mc))
                firstScreen = now;
        }

        lastTile = juce::Time::getMillisecondCounterHiRes();

        if (mc.getTiles().size() < products)
        {
            state.SkipWithError ("not every tile arrived within five minutes");
            return;
        }

        state.SetIterationTime ((lastTile - arrived) / 1000.0);
        state.counters["peak_threads"] = peakThreads;
        state.counters["peak_rss_MiB"] = statusValue ("VmHWM:") / 1024.0;
        state.counters["first_screen_ms"] = firstScreen - arrived;
        state.counters["last_tile_ms"] = lastTile - arrived;
    }
}

BENCHMARK (BM_LargeCatalogue)->Arg (2000)->Arg (10000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
