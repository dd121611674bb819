/*
 * Measures Catalogue::parse on a generated XML document of 100 and of 10000 File entries. The
 * document is built once before the timed loop, so the loop holds the parse plus the filling and
 * freeing of the entries array; the item and byte rates follow from the entry count and the
 * document's UTF-8 size.
 */
#include <benchmark/benchmark.h>
#include "Catalogue/Catalogue.h"

namespace
{
juce::String makeCatalogue (int entries)
{
    juce::MemoryOutputStream document;
    document << juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Downloads BaseURL=\"http://127.0.0.1/files/\">\n");

    // The remainders vary the attribute values: entry 99 gets PIDN 33, PID 2, CAT 3 and version
    // 1.19.1.
    for (int i = 0; i < entries; ++i)
        document << "  <File DIDN=\"" << i << "\" PIDN=\"" << (i / 3) << "\" PID=\"" << (i % 97) << "\" CAT=\"" << (i % 4)
                 << "\" ImageURL=\"images/product" << i << ".png\" FileURL=\"installers/product" << i << ".pkg\""
                 << " VersionString=\"1." << (i % 20) << "." << (i % 7) << "\" SizeString=\"" << (i % 900) << " MB\""
                 << " Installer=\"1\" Windows=\"" << (i % 2) << "\" Mac=\"1\" Linux=\"0\" Hardware=\"0\">"
                 << "Product " << i << " Edition</File>\n";

    document << "</Downloads>\n";
    return document.toString();
}
}

static void BM_ParseCatalogue (benchmark::State& state)
{
    const auto document = makeCatalogue ((int) state.range (0));

    for (auto _ : state)
    {
        // Declared inside the loop so that each parse starts with an empty array.
        juce::Array<FileListStruct> entries;
        const bool ok = Catalogue::parse (document, entries);
        benchmark::DoNotOptimize (ok);
        benchmark::DoNotOptimize (entries.getRawDataPointer());
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.SetBytesProcessed (state.iterations() * (int64_t) document.getNumBytesAsUTF8());
}

BENCHMARK (BM_ParseCatalogue)->Arg (100)->Arg (10000)->Unit (benchmark::kMillisecond);
