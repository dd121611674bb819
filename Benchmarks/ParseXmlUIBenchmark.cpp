/*
 * Times how long PluginUI takes to build an interface from an XML description held in memory. The
 * generator functions compose the text before timing starts, and parse() feeds it to a new engine
 * in each iteration, so the result covers constructing the engine, building its controls and
 * destroying them. Pictures reach the engine through its resourceLookup callback, which is set
 * before ParseXmlUI runs. The benchmark argument sets how many controls, tabs, columns or items
 * are generated; the gallery's description does not depend on it.
 */
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <map>

#include "Gallery/GalleryResources.h"
#include "UIEngine/PluginUI.h"

// ParseXmlUI of generated descriptions: one of labels, text buttons and types
// the engine does not know, with layout expressions that refer to the engine
// and to the previous control; one that mixes every button, slider,
// list-and-text, meter and group control type, with the pictures and vector
// shapes they name carried as embedded resources; and the gallery's own
// description (every control type, its pictures, pages, shape and include).

namespace
{
/** A description of numControls controls spread over four panels; control
    writes the markup of control number i. */
juce::String generatedDescription (int numControls, const std::function<juce::String (int)>& control)
{
    juce::String xml;
    xml << "<Product Code='BNCH' Name='Benchmark' Width='1024' Height='768'><MainWindow>";

    const int panels = 4;

    for (int p = 0; p < panels; ++p)
    {
        xml << "<Panel ID='panel_" << p << "' Name='PAGE " << p << "' Background=''>";

        // Deals the controls out in turn: panel 1 gets numbers 1, 5, 9 and so on, so each control
        // lands in exactly one panel, also when numControls is not a multiple of four. With the 18
        // types of anyControlType, panels 0 and 2 get the even cases and panels 1 and 3 the odd
        // ones, because the step of 4 keeps i even or odd.
        for (int i = p; i < numControls; i += panels)
            xml << control (i);

        xml << "</Panel>";
    }

    xml << "</MainWindow></Product>";
    return xml;
}

// Cycles through three kinds by i % 3. Number 0 is a label, which gives BM_ParseXmlUI its probe ID
// "lbl_0". PosY wraps at 700, so a label 18 high ends at 717 at most, inside the declared height
// of 768.
juce::String labelButtonOrUnknown (int i)
{
    juce::String xml;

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

    return xml;
}

juce::MemoryBlock png (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // The temporary Graphics is destroyed at the end of this statement, so the fill is complete
    // before the image is encoded.
    juce::Graphics (image).fillAll (juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The keys are the names the lookup compares exactly: the markup says strip.png, while the key is
// strip_png, as in JUCE's binary data, where the dot becomes an underscore.
std::map<juce::String, juce::MemoryBlock> makeResources()
{
    std::map<juce::String, juce::MemoryBlock> resources;
    // 32 frames of 40 x 40 make a strip of 40 x 1280, matching the Frames='32' of the knob, needle
    // meter and animation.
    resources["strip_png"] = png (40, 40 * 32);
    resources["thumb_png"] = png (20, 10);
    resources["back_png"] = png (20, 100);
    const char* svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4'/></svg>";
    // Stored without the terminating zero; the lookup reports the length next to the pointer.
    resources["shape_svg"].append (svg, std::strlen (svg));
    return resources;
}

// Wraps a control in the common Parameter element, with an inner element named after the type that
// carries its own attributes. For i = 6 and type LED this gives ID c_6, PosY 6 and a nested LED
// element. Both attributes and inner are inserted unescaped, so they must already be valid markup.
juce::String parameter (int i, const juce::String& type, const juce::String& attributes, const juce::String& inner = {})
{
    return "<Parameter ID='c_" + juce::String (i) + "' Type='" + type + "' Label='C" + juce::String (i)
         + "' PosX='last+5' PosY='" + juce::String (i % 700) + "' Width='60' Height='40' Min='0' Max='10' Default='5'>"
         + "<" + type + " " + attributes + ">" + inner + "</" + type + "></Parameter>";
}

// Picks one of 18 types by i % 18. Cases 0 and 4 write their markup directly, with IDs grp_ and
// tgl_ and no inner element; the others go through parameter() and are named c_. Number 1 is thus
// c_1, the probe ID of BM_ParseXmlUIControlTypes. With 1000 controls, cases 0 to 9 occur 56 times
// and the rest 55 times.
juce::String anyControlType (int i)
{
    juce::String xml;

    switch (i % 18)
    {
        case 0:  xml << "<Parameter ID='grp_" << i << "' Type='Group' Label='G' Style='Framed' PosX='10' PosY='10' Width='200' Height='100'/>"; break;
        case 1:  xml << parameter (i, "ImgButton", "ButtonImage='strip.png' Frames='3' ButtonType='Latch'"); break;
        case 2:  xml << parameter (i, "SquareButton", "ButtonType='Momentary' TextOn='ON' TextOff='OFF' Color='0xFF336699'"); break;
        case 3:  xml << parameter (i, "SVGButton", "SVGFile='shape.svg' TextOn='A' TextOff='B'"); break;
        case 4:  xml << "<Parameter ID='tgl_" << i << "' Type='ToggleButton' Label='T' PosX='last' PosY='last+2' Width='60' Height='20'/>"; break;
        case 5:  xml << parameter (i, "RadioButton", "GroupID='3' Edge='Left' OnColor='0xFF00FF00'"); break;
        case 6:  xml << parameter (i, "LED", "Color='0xFF00FF00'"); break;
        case 7:  xml << parameter (i, "Slider", "TextBoxWidth='40' LabelWidth='20'"); break;
        case 8:  xml << parameter (i, "ComboBox", "LabelPosition='Left'", "<Item ID='1' Text='One'/><Item ID='2' Text='Two'/>"); break;
        case 9:  xml << parameter (i, "TextEditor", "Multiline='false' TextColor='0xFF00FF00'"); break;
        case 10: xml << parameter (i, "ImgKnob", "KnobImage='strip.png' Frames='32'"); break;
        case 11: xml << parameter (i, "ImgSlider", "SliderImage='thumb.png' SliderBackground='back.png'"); break;
        case 12: xml << parameter (i, "CustomSlider", "Color='0xFF808080'"); break;
        case 13: xml << parameter (i, "CustomKnob", "InnerLabel='K' NotchColor='0xFFFFFFFF'"); break;
        case 14: xml << parameter (i, "vuMeter", "Green='7' Yellow='2' Red='1' dbMin='-60' HoldPeak='1'"); break;
        case 15: xml << parameter (i, "vuMeter3", "Orientation='1'"); break;
        case 16: xml << parameter (i, "NeedleVuMeter", "NeedleImage='strip.png' Frames='32' BackgroundImage='back.png'"); break;
        default: xml << parameter (i, "ImgAnimation", "AnimationImage='strip.png' Frames='32'"); break;
    }

    return xml;
}

// The timed loop shared by the benchmarks here. The inner block destroys the engine before the
// timer pauses, so teardown is measured, and pictures held only by that engine are unused by the
// time the cache is emptied.
void parse (benchmark::State& state, const juce::String& description, const char* probeID,
            const PluginUI::ResourceLookup& lookup = nullptr)
{
    for (auto _ : state)
    {
        {
            PluginUI engine;

            // Without a lookup the engine keeps whatever resourceLookup it was constructed with.
            if (lookup != nullptr)
                engine.resourceLookup = lookup;

            engine.setVisible (true);
            engine.ParseXmlUI (description);
            // The pointer is not tested, so an ID that is absent does not stop the run:
            // BM_ManyTabs passes "none", which its description does not contain.
            benchmark::DoNotOptimize (engine.getChildComponentByID (probeID));
        }

        // Every build starts cold, as a rebuild in the gallery does: nothing
        // decoded for an earlier build is kept in the framework's picture cache.
        state.PauseTiming();
        // Drops only pictures that nothing else refers to, which is why the engine has to be gone
        // first.
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }

    // Reads range (0), so a benchmark that calls parse() has to be registered with an argument.
    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.counters["description_bytes"] = (double) description.getNumBytesAsUTF8();
}
}

static void BM_ParseXmlUI (benchmark::State& state)
{
    parse (state, generatedDescription ((int) state.range (0), labelButtonOrUnknown), "lbl_0");
}

static void BM_ParseXmlUIControlTypes (benchmark::State& state)
{
    // The lookup returns pointers into these blocks and captures the map by reference, so the map
    // has to outlive the call to parse().
    const auto resources = makeResources();

    parse (state, generatedDescription ((int) state.range (0), anyControlType), "c_1",
           [&resources] (const char* name, int& size) -> const char*
           {
               // An unknown name yields a null pointer and size 0.
               auto it = resources.find (juce::String (name));
               size = it != resources.end() ? (int) it->second.getSize() : 0;
               return it != resources.end() ? static_cast<const char*> (it->second.getData()) : nullptr;
           });
}

// Descriptions that add many tabs, table columns or slide-menu items: each
// new one is laid out alone, so the build time grows linearly with n (it
// grew with n squared when every earlier one was laid out again).
namespace
{
// The panels are left empty, so the number of tabs is the only thing that grows.
juce::String manyTabs (int n)
{
    juce::String xml ("<Product Code='BNCH' Name='Benchmark' Width='1024' Height='768' TabHeight='30'><MainWindow>");

    for (int i = 0; i < n; ++i)
        xml << "<Panel ID='p_" << i << "' Name='TAB " << i << "' Background=''/>";

    return xml + "</MainWindow></Product>";
}

juce::String onePanel (const juce::String& parameters)
{
    return "<Product Code='BNCH' Name='Benchmark' Width='1024' Height='768'><MainWindow><Panel ID='p' Name='P' Background=''>"
         + parameters + "</Panel></MainWindow></Product>";
}

// Columns 40 wide fill the 1000 wide table at 25, so even the smallest run, 250 columns or 10000
// pixels, is far wider than the table.
juce::String manyColumns (int n)
{
    juce::String xml ("<Parameter ID='tbl' Type='TableList' PosX='0' PosY='0' Width='1000' Height='400'><TableList>");

    for (int i = 0; i < n; ++i)
        xml << "<Column Title='Column " << i << "' Width='40'/>";

    return onePanel (xml + "</TableList></Parameter>");
}

juce::String manyMenuItems (int n)
{
    juce::String xml ("<Parameter ID='mnu' Type='SlideMenu' Label='MENU' PosX='0' PosY='0' Width='300' Height='700'><SlideMenu>");

    for (int i = 0; i < n; ++i)
        xml << "<Item ID='" << i << "' Text='Item " << i << "'/>";

    return onePanel (xml + "</SlideMenu></Parameter>");
}
}

static void BM_ManyTabs (benchmark::State& state)       { parse (state, manyTabs ((int) state.range (0)), "none"); }
static void BM_ManyColumns (benchmark::State& state)    { parse (state, manyColumns ((int) state.range (0)), "tbl"); }
static void BM_ManyMenuItems (benchmark::State& state)  { parse (state, manyMenuItems ((int) state.range (0)), "mnu"); }

// Each size doubles the one before. From 250 to 1000, linear growth takes about 4 times as long,
// while quadratic growth would take about 16 times.
BENCHMARK (BM_ManyTabs)->Arg (250)->Arg (500)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyColumns)->Arg (250)->Arg (500)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyMenuItems)->Arg (250)->Arg (500)->Arg (1000)->Unit (benchmark::kMillisecond);

static void BM_ParseGalleryDescription (benchmark::State& state)
{
    parse (state, GalleryResources::description(), "btn_Text", GalleryResources::lookup());
}

BENCHMARK (BM_ParseXmlUI)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ParseXmlUIControlTypes)->Arg (1000)->Unit (benchmark::kMillisecond);
// The argument 1 counts the whole description as one item, so the item rate is descriptions per
// second.
BENCHMARK (BM_ParseGalleryDescription)->Arg (1)->Unit (benchmark::kMillisecond);
