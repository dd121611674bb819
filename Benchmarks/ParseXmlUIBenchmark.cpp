#include <benchmark/benchmark.h>

#include "UIEngine/PluginUI.h"

namespace
{
// A description of the given number of controls on four panels: a mix of
// labels, text buttons and types the engine does not know, with layout
// expressions that refer to the engine and to the previous control.
juce::String generatedDescription (int numControls)
{
    juce::String xml;
    xml << "<Product Code='BNCH' Name='Benchmark' Width='1024' Height='768'><MainWindow>";

    const int panels = 4;

    for (int p = 0; p < panels; ++p)
    {
        xml << "<Panel ID='panel_" << p << "' Name='PAGE " << p << "' Background=''>";

        for (int i = p; i < numControls; i += panels)
        {
            switch (i % 3)
            {
                case 0:
                    xml << "<Parameter ID='lbl_" << i << "' Type='Label' PosX='last+5' PosY='" << (i % 700)
                        << "' Width='80' Height='18'><Label Color='0xFF101010' Style='Bold' Justify='Right' Mouse='true'>Label "
                        << i << "</Label></Parameter>";
                    break;

                case 1:
                    xml << "<Parameter ID='btn_" << i << "' Type='TextButton' Label='GO " << i
                        << "' Title='Button' PosX='right-100' PosY='last+2' Width='width-924' Height='30'>"
                           "<TextButton Color='0xFF606060'/></Parameter>";
                    break;

                default:
                    xml << "<Parameter ID='unknown_" << i << "' Type='Gizmo' PosX='center' PosY='bottom-80' Width='10%' Height='20'>"
                           "<Gizmo Size='3'/></Parameter>";
                    break;
            }
        }

        xml << "</Panel>";
    }

    xml << "</MainWindow></Product>";
    return xml;
}
}

static void BM_ParseXmlUI (benchmark::State& state)
{
    const auto description = generatedDescription ((int) state.range (0));

    for (auto _ : state)
    {
        PluginUI engine;
        engine.setVisible (true);
        engine.ParseXmlUI (description);
        benchmark::DoNotOptimize (engine.getChildComponentByID ("lbl_0"));
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.counters["description_bytes"] = (double) description.getNumBytesAsUTF8();
}

BENCHMARK (BM_ParseXmlUI)->Arg (1000)->Unit (benchmark::kMillisecond);
