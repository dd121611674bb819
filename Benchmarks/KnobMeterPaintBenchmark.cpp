/*
 * Each benchmark builds one widget, gives it its value and hands it to repaintLoop, which paints
 * it again and again into one off-screen image, so no window has to be open. The widgets that draw
 * from pictures get theirs from strip(), generated in memory. Construction and setup come before
 * the timed loop and are not counted.
 */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/KnobsAndSliders.h"
#include "Widgets/MetersAndAnimation.h"

// Cost of one full repaint of the knob, slider, meter and animation widgets:
// meters repaint at their update rate (30 per second), knobs and sliders on
// every drag step.

namespace
{
// Paints the component with its children. The true argument ignores the component's own alpha
// level, and a new Graphics for each paint keeps clip and colour state from carrying over.
void paintInto (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

// Stacks the frames from top to bottom, frame i starting at y = i * h, each with an ellipse of its
// own grey. strip (64, 64, 64) is 64 x 4096 pixels; its frame 32 starts at y 2048 with grey level
// 0.5.
juce::Image strip (int w, int h, int frames)
{
    juce::Image image (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (juce::Colour::greyLevel ((float) i / (float) frames));
        g.fillEllipse (0.0f, (float) (i * h), (float) w, (float) h);
    }

    return image;
}

template <typename Widget>
void repaintLoop (benchmark::State& state, Widget& widget)
{
    // The image takes the widget's size at this moment, so the size has to be set before the call;
    // jmax keeps the image valid for a side of 0. It is cleared once here and not between
    // iterations, so later paints go over earlier ones.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, widget.getWidth()), juce::jmax (1, widget.getHeight()), true);

    for (auto _ : state)
        paintInto (widget, image);
}
}

static void BM_CustomKnob (benchmark::State& state)
{
    OzmCustomKnob knob ("knob", 4.0f, false);
    knob.setSize (60, 60);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3);
    knob.caption = "GAIN";
    repaintLoop (state, knob);
}
BENCHMARK (BM_CustomKnob)->Unit (benchmark::kMicrosecond);

static void BM_CustomSlider (benchmark::State& state)
{
    OzmCustomSlider slider (200, 24, false);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.3);
    repaintLoop (state, slider);
}
BENCHMARK (BM_CustomSlider)->Unit (benchmark::kMicrosecond);

static void BM_ImgRotaryKnob (benchmark::State& state)
{
    ImgRotaryKnob knob (strip (64, 64, 64), 64, false, false);
    knob.setSize (64, 64);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3);
    repaintLoop (state, knob);
}
BENCHMARK (BM_ImgRotaryKnob)->Unit (benchmark::kMicrosecond);

static void BM_ImgVerticalSlider (benchmark::State& state)
{
    ImgVerticalSlider slider (strip (30, 20, 1), false);
    slider.setBackgroundImage (strip (30, 200, 1));
    slider.setSize (30, 200);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.3);

    // Argument 1 adds the thumb shadow and 0 leaves it out, so the gap between the two results is
    // what the shadow costs.
    if (state.range (0) != 0)
        slider.setThumbShadow (juce::Colours::black, 4, { 0, 3 });

    repaintLoop (state, slider);
}
BENCHMARK (BM_ImgVerticalSlider)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

static void BM_LampMeter (benchmark::State& state)
{
    OzmVuMeter2 meter;
    meter.setSize (20, 200);
    meter.setSpecs (14, 4, 2);
    meter.peakHold = true;
    meter.setLevel (0.73f);
    repaintLoop (state, meter);
}
BENCHMARK (BM_LampMeter)->Unit (benchmark::kMicrosecond);

static void BM_BarMeter (benchmark::State& state)
{
    OzmVuMeter3 meter;
    meter.orientation = (int) state.range (0);
    // Even orientations get an upright 20 x 200 meter and odd ones a 200 x 20 one; the registered
    // arguments 0 and 3 cover one of each.
    meter.setSize (meter.orientation % 2 == 0 ? 20 : 200, meter.orientation % 2 == 0 ? 200 : 20);
    meter.setLevel (0.73f);
    repaintLoop (state, meter);
}
BENCHMARK (BM_BarMeter)->Arg (0)->Arg (3)->Unit (benchmark::kMicrosecond);

static void BM_NeedleMeter (benchmark::State& state)
{
    NeedleVuMeter meter (strip (120, 80, 1), strip (120, 80, 50), 50);
    meter.setSize (120, 80);
    meter.setValue (0.6);
    repaintLoop (state, meter);
}
BENCHMARK (BM_NeedleMeter)->Unit (benchmark::kMicrosecond);

static void BM_ImgAnimation (benchmark::State& state)
{
    ImgAnimation animation (strip (64, 64, 30), 30);
    animation.setSize (64, 64);
    animation.setValue (0.5f);
    repaintLoop (state, animation);
}
BENCHMARK (BM_ImgAnimation)->Unit (benchmark::kMicrosecond);
