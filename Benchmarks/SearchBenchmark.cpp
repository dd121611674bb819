#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <BinaryData.h>

#include "MainWindow/SearchController.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/OzmHtmlTextEdit.h"

// The extended search over a large catalogue, from the confirmed text to the
// results shown: the matching entries found, the markup built, appended to
// the results view and laid out, the results page made current. Every entry
// matches, so the whole catalogue is listed.

namespace
{
juce::Array<FileListStruct> makeCatalogue (int count)
{
    juce::Array<FileListStruct> catalogue;

    for (int i = 0; i < count; ++i)
    {
        FileListStruct e;
        e.index = i;
        e.title = "Brindlemoor Studio Suite " + juce::String (i) + " Complete Edition & Sample Library";
        e.SizeString = juce::String (100 + i % 900) + ".5 MB";
        e.VersionString = "2." + juce::String (i % 10) + "." + juce::String (i % 7);
        e.Installer = i % 3 != 0;
        e.Mac = true;
        e.Linux = i % 5 == 0;
        catalogue.add (e);
    }

    return catalogue;
}

juce::String embeddedDescription()
{
    int size = 0;
    auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
}

static void BM_ExtendedSearch (benchmark::State& state)
{
    const auto catalogue = makeCatalogue ((int) state.range (0));
    const juce::OwnedArray<ClickableImage> noTiles;
    juce::Viewport tileViewport;

    PluginUI ui;
    ui.ParseXmlUI (embeddedDescription());
    ui.getTabbedComponent().setTabBarDepth (0);

    SearchController search ({ ui, nullptr, catalogue, noTiles, tileViewport, nullptr,
                               [] { return true; }, [] (int) {} });
    search.openSearchBox();
    search.getExtendedModeToggle()->setToggleState (true, juce::dontSendNotification);

    for (auto _ : state)
    {
        ui.getTabbedComponent().setCurrentTabIndex (0);
        search.search ("studio suite");
    }

    auto* view = dynamic_cast<OzmHtmlTextEdit*> (ui.getChildComponentByID ("text_SearchResults"));
    state.counters["links"] = view != nullptr ? (double) view->getLinks().size() : 0.0;
    state.counters["text_height"] = view != nullptr ? (double) view->getTextHeight() : 0.0;
    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_ExtendedSearch)->Arg (2500)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond)->Complexity();
