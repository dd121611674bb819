#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/OzmDropShadower.h"
#include "Widgets/OzmRealisticLED.h"
#include "Widgets/OzmRockerSwitch.h"

// Cost of one full repaint of the widgets that repaint often (a sliding switch
// every 33 ms, a blinking LED) or that blur (the LED's glow, a drop shadow).

namespace
{
void paintInto (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}
}

static void BM_RockerSwitchFrame (benchmark::State& state)
{
    OzmRockerSwitch rocker ("switch");
    rocker.setSize (120, 30);
    rocker.fullSize = true;
    rocker.cornerSize = 7.0f;
    rocker.onLabel = "YES";
    rocker.offLabel = "NO";
    rocker.setPaintVersion ((int) state.range (0));
    rocker.knobTravel = 0.5f;

    juce::Image image (juce::Image::ARGB, 120, 30, true);

    for (auto _ : state)
        paintInto (rocker, image);
}
BENCHMARK (BM_RockerSwitchFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

static void BM_LitLED (benchmark::State& state)
{
    const auto size = (int) state.range (0);
    OzmRealisticLED led;
    led.setSize (size, size);
    led.brightness = 1.0f;

    juce::Image image (juce::Image::ARGB, size, size, true);

    for (auto _ : state)
        paintInto (led, image);
}
BENCHMARK (BM_LitLED)->Arg (20)->Arg (40)->Arg (100)->Unit (benchmark::kMicrosecond);

static void BM_DropShadow (benchmark::State& state)
{
    juce::Component parent, control;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (control);
    control.setBounds (100, 100, 120, 30);

    OzmDropShadower shadow (control, juce::Colours::black.withAlpha (0.5f), (int) state.range (0), { 2, 2 }, {});
    juce::Image image (juce::Image::ARGB, shadow.getWidth(), shadow.getHeight(), true);

    for (auto _ : state)
        paintInto (shadow, image);
}
BENCHMARK (BM_DropShadow)->Arg (5)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);

// What a hostile description may ask for: a shadow of radius 5,000 under a
// small control, and a lamp 4,000 pixels wide painted into a window-sized
// picture. Both are painted with their radius held to the widgets' limit.
static void BM_HugeDropShadow (benchmark::State& state)
{
    juce::Component parent, control;
    parent.setSize (1024, 768);
    parent.addAndMakeVisible (control);
    control.setBounds (100, 100, 120, 30);

    OzmDropShadower shadow (control, juce::Colours::black.withAlpha (0.5f), (int) state.range (0), { 3, 3 }, {});
    juce::Image image (juce::Image::ARGB, juce::jmin (shadow.getWidth(), 1024), juce::jmin (shadow.getHeight(), 768), true);

    for (auto _ : state)
        paintInto (shadow, image);

    state.counters["radius"] = shadow.shadowRadius;
}
BENCHMARK (BM_HugeDropShadow)->Arg (100)->Arg (400)->Arg (5000)->Unit (benchmark::kMillisecond);

static void BM_HugeLED (benchmark::State& state)
{
    OzmRealisticLED led;
    led.setSize ((int) state.range (0), (int) state.range (0));
    led.brightness = 1.0f;

    juce::Image image (juce::Image::ARGB, 1024, 768, true);

    for (auto _ : state)
        paintInto (led, image);

    state.counters["glow"] = led.getGlowRadius();
}
BENCHMARK (BM_HugeLED)->Arg (400)->Arg (1000)->Arg (4000)->Unit (benchmark::kMillisecond);
