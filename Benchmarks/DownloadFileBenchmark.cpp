#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

#include "Install/OzmFileDownloaderWithResume.h"

// One download with the program's downloader, from the address in
// $TARNWICK_BENCH_URL into the file $TARNWICK_BENCH_FILE (an earlier copy and
// its partial file are removed first), checked against the SHA-256 in
// $TARNWICK_BENCH_SHA256 when that is set. Benchmarks/download_vs_curl.sh runs it
// against a local web server and compares it with curl; without the two
// variables the benchmark reports an error and does nothing.
static void BM_DownloadFile (benchmark::State& state)
{
    const auto address = juce::SystemStats::getEnvironmentVariable ("TARNWICK_BENCH_URL", {});
    const auto path = juce::SystemStats::getEnvironmentVariable ("TARNWICK_BENCH_FILE", {});

    if (address.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        state.SkipWithError ("set TARNWICK_BENCH_URL and TARNWICK_BENCH_FILE (an absolute path)");
        return;
    }

    const juce::File destination (path);
    const auto digestText = juce::SystemStats::getEnvironmentVariable ("TARNWICK_BENCH_SHA256", {});
    const auto digest = Sha256Digest::fromHex (digestText);

    if (digestText.isNotEmpty() && ! digest.has_value())
    {
        state.SkipWithError ("TARNWICK_BENCH_SHA256 is not 64 hex digits");
        return;
    }

    for (auto _ : state)
    {
        // The first window component of a process initialises the desktop
        // (display connection, look and feel): a cost of the program's start,
        // not of a download, so it stays outside the measured time.
        state.PauseTiming();
        destination.deleteFile();
        OzmFileDownloaderWithResume::partialFileFor (destination).deleteFile();

        std::mutex mutex;
        juce::String status;

        OzmFileDownloaderWithResume downloader (juce::URL (address), destination,
                                                [&] (const juce::String& s)
                                                {
                                                    {
                                                        const std::lock_guard<std::mutex> lock (mutex);
                                                        status = s;
                                                    }

                                                    juce::MessageManager::getInstance()->stopDispatchLoop();
                                                });
        downloader.setExpectedDigest (digest);
        state.ResumeTiming();

        downloader.StartTransfer ({});

        // The message loop sleeps until a message arrives, as the program's
        // does; polling it would wake this thread a thousand times a second.
        juce::MessageManager::getInstance()->runDispatchLoop();

        const std::lock_guard<std::mutex> lock (mutex);

        if (status != "OK")
        {
            state.SkipWithError (("download ended with " + status).toRawUTF8());
            return;
        }

        state.SetBytesProcessed (state.bytes_processed() + destination.getSize());
    }
}

// One iteration: the message loop cannot be run again once it has been stopped.
BENCHMARK (BM_DownloadFile)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
