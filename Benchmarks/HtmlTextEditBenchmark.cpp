#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/HtmlMarkupParser.h"
#include "Widgets/OzmHtmlTextEdit.h"

// Search results as the downloader writes them: a heading, then per file a
// link, its size, an installer line and an empty line. Titles are long
// enough that 5,000 results make about 1 MB of markup.
static juce::String makeSearchResults (int count)
{
    juce::MemoryOutputStream html;
    html << "<h4>SEARCH RESULTS</h4>";

    for (int i = 0; i < count; ++i)
    {
        html << "<a href=#Download=" << i << ">Brindlemoor Studio Suite " << i
             << " Complete Edition with Sample Library and Printed Manual (Download Bundle)</a> (" << (100 + i % 900) << ".5 MB)<br>"
             << "<i>&nbsp;- Installer version 2." << (i % 10) << "." << (i % 7) << " for macOS</i><br><br>";
    }

    return html.toUTF8();
}

static void setMarkupCounters (benchmark::State& state, const juce::String& html)
{
    state.counters["markup_bytes"] = (double) html.getNumBytesAsUTF8();
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) html.getNumBytesAsUTF8());
}

// Parsing alone: markup to runs and links.
static void BM_ParseSearchResults (benchmark::State& state)
{
    const auto html = makeSearchResults ((int) state.range (0));

    for (auto _ : state)
    {
        HtmlMarkupParser parser;
        auto result = parser.parse (html);
        benchmark::DoNotOptimize (result.runs.data());
    }

    setMarkupCounters (state, html);
}
BENCHMARK (BM_ParseSearchResults)->Arg (1250)->Arg (2500)->Arg (5000)->Unit (benchmark::kMillisecond);

// What the search does: Reset, appendHtml, caret to the top, in a view of the
// search-results size. Includes the layout of all the text.
static void BM_AppendSearchResults (benchmark::State& state)
{
    const auto html = makeSearchResults ((int) state.range (0));
    OzmHtmlTextEdit view;
    view.setBounds (5, 60, 1014, 700);

    for (auto _ : state)
    {
        view.Reset (true);
        view.appendHtml (html);
        view.editor->setCaretPosition (0);
        benchmark::DoNotOptimize (view.getTextHeight());
    }

    state.counters["links"] = (double) view.getLinks().size();
    setMarkupCounters (state, html);
}
BENCHMARK (BM_AppendSearchResults)->Arg (1250)->Arg (2500)->Arg (5000)->Unit (benchmark::kMillisecond);

// Appending in many small pieces must not grow with the content already shown.
static void BM_AppendInPieces (benchmark::State& state)
{
    const auto piece = makeSearchResults (1);
    OzmHtmlTextEdit view;
    view.setBounds (5, 60, 1014, 700);

    for (auto _ : state)
    {
        state.PauseTiming();
        view.Reset (true);
        state.ResumeTiming();

        for (int i = 0; i < state.range (0); ++i)
            view.appendHtml (piece);
    }

    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_AppendInPieces)->Arg (1000)->Arg (2000)->Arg (4000)->Unit (benchmark::kMillisecond)->Complexity();

// For comparison: the same runs inserted one by one into a read-only
// juce::TextEditor, which lays out its whole text again after every insert,
// so its cost grows with the square of the content.
static void BM_TextEditorBaseline (benchmark::State& state)
{
    const auto html = makeSearchResults ((int) state.range (0));
    HtmlMarkupParser parser;
    const auto result = parser.parse (html);

    juce::TextEditor editor;
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setBounds (5, 60, 1014, 700);

    for (auto _ : state)
    {
        editor.clear();

        for (auto& run : result.runs)
        {
            editor.setFont (run.font);
            editor.setColour (juce::TextEditor::textColourId, run.colour);
            editor.insertTextAtCaret (run.text);
        }
    }

    state.counters["runs"] = (double) result.runs.size();
}
BENCHMARK (BM_TextEditorBaseline)->Arg (125)->Arg (250)->Arg (500)->Unit (benchmark::kMillisecond);
