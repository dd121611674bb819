// Decoding time per picture of the public conformance sets (PNG, GIF, JPEG),
// through the same entry point the picture downloads use. Each set is read
// into memory once; every iteration decodes every file of the set, so the
// "per_picture" counter is the mean processor time of one picture of the set,
// damaged files (which are refused, mostly early) included; the damaged
// JPEGs are a set of their own.

#include <benchmark/benchmark.h>
#include <vector>

#include "Network/PictureData.h"

namespace
{
std::vector<juce::MemoryBlock> loadSet (const char* folder, const char* pattern)
{
    std::vector<juce::MemoryBlock> files;
    const juce::File dir (juce::String (TARNWICK_CONFORMANCE_DIR) + "/images/" + folder);

    for (const auto& file : dir.findChildFiles (juce::File::findFiles, false, pattern))
    {
        juce::MemoryBlock data;

        if (file.loadFileAsData (data))
            files.push_back (std::move (data));
    }

    return files;
}

void decodeSet (benchmark::State& state, const char* folder, const char* pattern)
{
    const auto files = loadSet (folder, pattern);

    if (files.empty())
    {
        state.SkipWithError ("conformance set not found");
        return;
    }

    int decoded = 0;

    for (auto _ : state)
    {
        decoded = 0;

        for (const auto& data : files)
        {
            const auto image = PictureData::decode (data.getData(), data.getSize());
            decoded += image.isValid() ? 1 : 0;
            benchmark::DoNotOptimize (image);
        }
    }

    state.counters["pictures"] = (double) files.size();
    state.counters["decoded"] = decoded;
    state.counters["per_picture"] = benchmark::Counter ((double) files.size(),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}
}

BENCHMARK_CAPTURE (decodeSet, png,  "png",  "*.png")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeSet, gif,  "gif",  "*.gif")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeSet, jpeg, "jpeg", "*.jpg")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (decodeSet, jpeg_damaged, "jpeg/fuzz", "*.jpg")->Unit (benchmark::kMillisecond);
