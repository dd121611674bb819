#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How a meter turns a value into its level. */
namespace MeterScale
{
    /** The level (0…1) a meter shows for a value: on a linear scale the value
        itself, on a decibel scale the value's decibels clamped into dbMin…dbMax
        and normalised. An empty decibel range shows full at or above dbMax and
        nothing below; an undefined value shows nothing. */
    float levelFor (double value, bool linearScale, double dbMin, double dbMax) noexcept;

    /** A level limited to 0…1; an undefined level is 0. */
    float limitedLevel (float level) noexcept;

    /** Paints a peak is held for a hold time in seconds: the time limited to 1…10, times the rate. */
    int holdTicksFor (double seconds, int updateRate) noexcept;
}

//==============================================================================
/**
    A column of lamps (green, yellow, red from the bottom) lit up to the level,
    the lamp at the level's edge partly lit, with an optional peak marker that
    stays for peakHoldTicks paints. Without lamps it shows its background only.
*/
class OzmVuMeter2 : public juce::Component
{
public:
    explicit OzmVuMeter2 (int unused = 0);

    /** Replaces the lamps: green ones, then yellow, then red (negative counts are none). */
    void setSpecs (int green, int yellow, int red);

    /** Sets the level, limited to 0…1, and repaints. */
    void setLevel (float newLevel);

    /** Sets the level for a value on the meter's scale (MeterScale::levelFor) and repaints. */
    void setValue (double value);

    /** The lamp the peak marker is on (1 = the lowest), or 0 when there is none. */
    int getPeakLamp() const noexcept { return peakLamp; }

    void paint (juce::Graphics&) override;

    //==============================================================================
    juce::Array<juce::Colour> segmentColours;
    float level = 0.0f;
    bool roundLamps = false;
    bool topDown = false;
    bool peakHold = false;
    int peakHoldTicks = 30;
    int updateRate = 30;
    juce::Colour backgroundColour { juce::Colours::black };
    bool linearScale = false;
    double dbMin = 0.0, dbMax = 0.0;

private:
    void drawLamp (juce::Graphics&, float y, float lampHeight, juce::Colour) const;

    float peakLevel = 0.0f;
    int peakLamp = 0;
    juce::Colour peakColour;
    int paintsSincePeak = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmVuMeter2)
};

//==============================================================================
/**
    A bar meter: a pre-rendered bar of red, yellow and green zones (by decibel
    limits) of which the part beyond the level is covered with the background.
    Orientation 0 rises upwards, 1 grows to the right, 2 grows downwards and
    3 to the left; 2 and 3 show the bar turned by half a turn.
*/
class OzmVuMeter3 : public juce::Component
{
public:
    explicit OzmVuMeter3 (int unused = 0);

    /** Sets the level, limited to 0…1, and repaints. */
    void setLevel (float newLevel);

    /** Sets the level for a value on the meter's scale (MeterScale::levelFor) and repaints. */
    void setValue (double value);

    /** Renders the bar again after a change of limits, colours or orientation. */
    void renderMeterImage();

    /** The bar as shown (turned for orientations 2 and 3), before the level covers it. */
    const juce::Image& getShownImage() const noexcept { return shownImage; }

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    juce::Image meterImage;
    int orientation = 0;
    float level = 0.0f;
    bool peakHold = false;
    int peakThickness = 2;
    int peakHoldTicks = 90;
    int updateRate = 30;
    bool smoothZones = true;
    bool drawOutline = true;
    bool linearScale = false;
    double bottomLimit = -64.0, topLimit = 6.0, yellowLimit = -12.0, redLimit = 0.0;
    juce::Colour backgroundColour { juce::Colours::darkgrey };
    juce::Colour redColour { juce::Colours::red };
    juce::Colour yellowColour { juce::Colours::yellow };
    juce::Colour greenColour { juce::Colours::green };

private:
    float fractionOf (double limit) const noexcept;

    juce::Image shownImage;
    float peakLevel = 0.0f;
    int paintsSincePeak = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmVuMeter3)
};

//==============================================================================
/** A strip of frames of which one is shown: frame (int) (value × (frames − 1)). */
class FrameStrip
{
public:
    FrameStrip (const juce::Image& strip, int numFrames);

    /** The frame for a value 0…1, limited to the strip; an undefined value gives frame 0. */
    int frameFor (double value) const noexcept;

    /** Draws a frame at (0, 0) at the frame size. */
    void draw (juce::Graphics&, int frame) const;

    juce::Image image;
    int frameCount = 1;
    int frameWidth = 0, frameHeight = 0;
};

//==============================================================================
/** A needle drawn from a strip of frames over a background picture. */
class NeedleVuMeter : public juce::Component
{
public:
    NeedleVuMeter (const juce::Image& background, const juce::Image& needleStrip, int frames);

    /** Shows the frame for a value 0…1 (the last at 1) and repaints. */
    void setValue (double value);

    void paint (juce::Graphics&) override;

    juce::Image backgroundImage;
    FrameStrip needle;
    int currentFrame = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeedleVuMeter)
};

//==============================================================================
/** One frame of a picture strip chosen by a position 0…1; black without a picture. */
class ImgAnimation : public juce::Component
{
public:
    ImgAnimation (const juce::Image& strip, int frames);

    /** Stores the position and shows its frame; repaints when there are two frames or more. */
    void setValue (float newPosition);

    void paint (juce::Graphics&) override;

    FrameStrip frames;
    int currentFrame = 0;
    float position = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgAnimation)
};
