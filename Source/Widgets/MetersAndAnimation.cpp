/*
 * Converts measured values into levels of 0…1 or into frame numbers, and draws them as lamps,
 * coloured bars, needles or film strips. The setters store the converted value and ask for a
 * repaint; the drawing happens in paint(). The two level meters go through MeterScale, while the
 * needle meter and the animation share FrameStrip. Peak hold is kept inside paint() and its age is
 * counted in paints, so how long a peak stays depends on how often the meter is repainted.
 */
#include "Widgets/MetersAndAnimation.h"

#include <cmath>

//==============================================================================
namespace MeterScale
{
// Infinity counts as undefined here and gives 0, not a full meter.
float limitedLevel (float level) noexcept
{
    return std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
}

// Turns a gain into a level. On the linear scale the value is the level itself and the decibel
// limits are ignored; otherwise the gain is converted to decibels and placed between the limits,
// which may come in either order.
float levelFor (double value, bool linearScale, double dbMin, double dbMax) noexcept
{
    if (! std::isfinite (value))
        return 0.0f;

    if (linearScale)
        return limitedLevel ((float) value);

    if (! std::isfinite (dbMin) || ! std::isfinite (dbMax))
        return 0.0f;

    const auto low = juce::jmin (dbMin, dbMax), high = juce::jmax (dbMin, dbMax);
    // No gain (or less) is far below any range a meter shows.
    const auto decibels = value > 0.0 ? 20.0 * std::log10 (value) : -1000.0;
    // Equal limits would divide by zero below, so the meter becomes a switch: with both at -6, a
    // gain of 1 (0 dB) shows full and 0.1 (-20 dB) shows empty.
    if (! (high > low))
        return decibels >= high ? 1.0f : 0.0f;

    const auto db = juce::jlimit (low, high, decibels);
    // Over -60…0, a gain of 0.1 is -20 dB and gives 40 / 60, about 0.67.
    return limitedLevel ((float) ((db - low) / (high - low)));
}

int holdTicksFor (double seconds, int updateRate) noexcept
{
    // The hold time is kept within 1…10 seconds: 2.5 s at a rate of 30 gives 75 ticks, 0.2 s is
    // raised to one second and gives 30. The tick count matches real time only if the meter is
    // painted at updateRate.
    const auto limited = std::isfinite (seconds) ? juce::jlimit (1.0, 10.0, seconds) : 1.0;
    return juce::jmax (1, (int) (limited * juce::jmax (1, updateRate)));
}
}

//==============================================================================
OzmVuMeter2::OzmVuMeter2 (int)
{
    setSpecs (7, 2, 1);
}

void OzmVuMeter2::setSpecs (int green, int yellow, int red)
{
    segmentColours.clearQuick();

    // A description can ask for any number; a lamp thinner than a pixel shows nothing.
    constexpr int maximumLamps = 4096;
    // The limit applies to the total, and green is served first: a request for 4000, 200 and 50
    // ends as 4000, 96 and 0. Negative counts become 0.
    green = juce::jlimit (0, maximumLamps, green);
    yellow = juce::jlimit (0, maximumLamps - green, yellow);
    red = juce::jlimit (0, maximumLamps - green - yellow, red);

    for (int i = 0; i < green; ++i)  segmentColours.add (juce::Colours::green.withBrightness (0.7f));
    for (int i = 0; i < yellow; ++i) segmentColours.add (juce::Colours::yellow.withBrightness (0.8f));
    for (int i = 0; i < red; ++i)    segmentColours.add (juce::Colours::red.withBrightness (1.0f));

    repaint();
}

void OzmVuMeter2::setLevel (float newLevel)
{
    level = MeterScale::limitedLevel (newLevel);
    // Repaints even when the level is unchanged: paint() counts the age of a held peak, and a
    // steady level must still let it run out.
    repaint();
}

void OzmVuMeter2::setValue (double value)
{
    setLevel (MeterScale::levelFor (value, linearScale, dbMin, dbMax));
}

// y is the lamp's top edge. Round lamps are drawn smaller than their slot, which leaves the gaps;
// square ones fill it and get a background line over their top edge to part them from the
// neighbour.
void OzmVuMeter2::drawLamp (juce::Graphics& g, float y, float lampHeight, juce::Colour colour) const
{
    const auto width = (float) getWidth();
    g.setColour (colour);

    if (roundLamps)
    {
        g.fillEllipse (1.0f, y, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, lampHeight - 2.0f));
        return;
    }

    g.fillRect (0.0f, y, width, lampHeight);
    g.setColour (backgroundColour);
    g.drawLine (1.0f, y, width - 1.0f, y, 2.0f);
}

void OzmVuMeter2::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    const auto height = (float) getHeight();
    const int lamps = segmentColours.size();

    if (lamps > 0)
    {
        const auto lampHeight = height / (float) lamps;
        const auto shown = MeterScale::limitedLevel (level);
        // Index 0 is the first green lamp: at the bottom normally, at the top with topDown.
        auto lampY = [&] (int index) { return topDown ? (float) index * lampHeight : height - (float) (index + 1) * lampHeight; };

        // The whole part is the number of fully lit lamps, the rest dims the next one: 0.75 of 10
        // lamps is 7.5, so seven are lit and the eighth is drawn at half its alpha.
        const auto exact = shown * (float) lamps;
        const int full = juce::jlimit (0, lamps, (int) exact);

        for (int i = 0; i < full; ++i)
            drawLamp (g, lampY (i), lampHeight, segmentColours.getReference (i));

        // At full level there is no next lamp; without this test the index would run past the end
        // of the colours.
        if (full < lamps)
            if (const auto part = exact - (float) full; part > 0.0f)
                drawLamp (g, lampY (full), lampHeight, segmentColours.getReference (full).withMultipliedAlpha (part));

        if (peakHold && ! topDown)
        {
            if (shown > peakLevel)
            {
                peakLevel = shown;
                paintsSincePeak = 0;
                // peakLamp counts from 1, and 0 means no lamp: with 10 lamps, 0.75 gives lamp 7
                // and the colour at index 6, while 0.05 gives 0 and draws nothing. The inner limit
                // keeps the colour index valid in that case.
                peakLamp = juce::jlimit (0, lamps, (int) ((float) lamps * shown));
                peakColour = segmentColours.getReference (juce::jlimit (0, lamps - 1, peakLamp - 1));
            }

            if (peakLamp > 0)
                drawLamp (g, height - (float) peakLamp * lampHeight, lampHeight, peakColour);

            // The paint that sets a peak counts as its first, so it is shown for peakHoldTicks
            // paints. It is then cleared to zero, and the next paint takes up the level of that
            // moment.
            if (++paintsSincePeak >= peakHoldTicks)
            {
                peakLevel = 0.0f;
                peakLamp = 0;
                paintsSincePeak = 0;
            }
        }
    }

    g.setColour (backgroundColour.brighter (0.4f));
    g.drawRect (getLocalBounds(), 1);
}

//==============================================================================
OzmVuMeter3::OzmVuMeter3 (int)
{
}

void OzmVuMeter3::setLevel (float newLevel)
{
    level = MeterScale::limitedLevel (newLevel);
    // As in OzmVuMeter2, an unchanged level must repaint too, or a held peak would not age.
    repaint();
}

void OzmVuMeter3::setValue (double value)
{
    setLevel (MeterScale::levelFor (value, linearScale, bottomLimit, topLimit));
}

float OzmVuMeter3::fractionOf (double limit) const noexcept
{
    const auto range = topLimit - bottomLimit;

    if (! (range > 0.0) || ! std::isfinite (range) || ! std::isfinite (limit))
        return 0.0f;

    // From -60 to 0, a limit of -12 gives 48 / 60 = 0.8; limits outside the range end up at its
    // edges.
    return (float) juce::jlimit (0.0, 1.0, (limit - bottomLimit) / range);
}

void OzmVuMeter3::resized()
{
    renderMeterImage();
}

// Paints the zones once at full scale, so that paint() only has to copy the picture and cover part
// of it. Limits, zone colours and smoothZones are read nowhere else: after changing one of them,
// call this again. An orientation outside 0…3 leaves the picture transparent.
void OzmVuMeter3::renderMeterImage()
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
    {
        meterImage = shownImage = {};
        return;
    }

    meterImage = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Rectangle<float> red, yellow, green;

    if (orientation == 0 || orientation == 2)
    {
        // Measured from the top, as red is the highest zone: at height 100, fractions 0.9 and 0.7
        // give 10 and 30, so red covers 0…10, yellow 10…30 and green the rest. Green's rectangle
        // reaches past the bottom, where the image clips it.
        const auto yRed = (float) h - (float) h * fractionOf (redLimit);
        const auto yYellow = (float) h - (float) h * fractionOf (yellowLimit);
        red = { 0.0f, 0.0f, (float) w, yRed };
        yellow = { 0.0f, yRed, (float) w, juce::jmax (0.0f, yYellow - yRed) };
        green = { 0.0f, yYellow, (float) w, (float) h };
    }
    else if (orientation == 1 || orientation == 3)
    {
        // These zones overlap, each starting at the left edge, and depend on the fill order below:
        // red first, then yellow, then green on top. At width 100 with fractions 0.9 and 0.7, red
        // stays visible from 90 and yellow from 70.
        red = { 0.0f, 0.0f, (float) w, (float) h };
        yellow = { 0.0f, 0.0f, (float) w * fractionOf (redLimit), (float) h };
        green = { 0.0f, 0.0f, (float) w * fractionOf (yellowLimit), (float) h };
    }

    {
        // The inner block ends this context before the picture is read below.
        juce::Graphics g (meterImage);

        auto fillZone = [&] (juce::Rectangle<float> zone, juce::Colour colour, juce::Colour towards)
        {
            if (zone.isEmpty())
                return;

            // The gradient runs from the zone's corner to the point its size names.
            const juce::Point<float> from (zone.getX(), zone.getY()), to (zone.getWidth(), zone.getHeight());

            if (smoothZones && from != to)
                g.setGradientFill (juce::ColourGradient (colour, from, colour.interpolatedWith (towards, 0.35f), to, false));
            else
                g.setColour (colour);

            g.fillRect (zone);
        };

        fillZone (red, redColour, greenColour);
        fillZone (yellow, yellowColour, redColour);
        fillZone (green, greenColour, yellowColour);
    }

    // Shares the pixels with meterImage, which is why the turned picture below is drawn into a new
    // image.
    shownImage = meterImage;

    if (orientation == 2 || orientation == 3)
    {
        shownImage = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (shownImage);
        // A half turn about the centre makes orientation 2 grow downwards from the top and
        // orientation 3 leftwards from the right edge.
        g.drawImageTransformed (meterImage, juce::AffineTransform::rotation (juce::MathConstants<float>::pi, (float) w / 2.0f, (float) h / 2.0f));
    }

    repaint();
}

void OzmVuMeter3::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    if (shownImage.getWidth() != w || shownImage.getHeight() != h)
        renderMeterImage();

    g.drawImageAt (shownImage, 0, 0);

    const auto shown = MeterScale::limitedLevel (level);
    const auto across = (float) w * shown, up = (float) h * shown;

    // The part beyond the level is covered.
    g.setColour (backgroundColour);

    // Orientations 0 to 3 grow up, right, down and left. With orientation 0, height 100 and a
    // level of 0.25, the top 75 rows are covered.
    switch (orientation)
    {
        case 0:  g.fillRect (0.0f, 0.0f, (float) w, (float) h - up); break;
        case 1:  g.fillRect (across, 0.0f, (float) w - across, (float) h); break;
        case 2:  g.fillRect (0.0f, up, (float) w, (float) h - up); break;
        case 3:  g.fillRect (0.0f, 0.0f, (float) w - across, (float) h); break;
        default: g.fillAll(); break;
    }

    if (peakHold && orientation >= 0 && orientation <= 3)
    {
        // A new peak skips the count because || stops at the first true test. A peak that has run
        // out drops to the present level, not to zero.
        if (shown > peakLevel || ++paintsSincePeak >= peakHoldTicks)
        {
            peakLevel = shown;
            paintsSincePeak = 0;
        }

        if (peakLevel > 0.0f)
        {
            const int thickness = juce::jmax (1, peakThickness + 1);
            juce::Rectangle<int> marker;

            // For orientations 1 and 2 the thickness is subtracted, so the marker ends at the peak
            // instead of starting there. The default case can only be orientation 3, given the
            // test above.
            switch (orientation)
            {
                case 0:  marker = { 0, (int) ((float) h - (float) h * peakLevel), w, thickness }; break;
                case 1:  marker = { (int) ((float) w * peakLevel) - thickness, 0, thickness, h }; break;
                case 2:  marker = { 0, (int) ((float) h * peakLevel) - thickness, w, thickness }; break;
                default: marker = { (int) ((float) w - (float) w * peakLevel), 0, thickness, h }; break;
            }

            // Moves the marker back inside without shrinking it: at height 100, a 3-pixel marker
            // at 99 goes to 97.
            marker = marker.constrainedWithin (getLocalBounds());
            const auto sample = marker.getCentre();
            // The colour is read from the uncovered picture, so a held peak keeps its zone's
            // colour even where the background covers that zone.
            g.setColour (shownImage.getPixelAt (juce::jlimit (0, w - 1, sample.x), juce::jlimit (0, h - 1, sample.y)));
            g.fillRect (marker);
        }
    }

    if (drawOutline)
    {
        // The outline is made opaque even when the background colour is translucent.
        g.setColour (backgroundColour.brighter (0.4f).withAlpha (1.0f));
        g.drawRect (getLocalBounds(), 1);
    }
}

//==============================================================================
FrameStrip::FrameStrip (const juce::Image& strip, int numFrames)
    : image (strip),
      frameCount (juce::jmax (1, numFrames))
{
    frameWidth = image.getWidth();
    // numFrames was raised to at least 1, so this cannot divide by zero. Rows left over by the
    // division are not used.
    frameHeight = image.getHeight() / frameCount;
}

int FrameStrip::frameFor (double value) const noexcept
{
    if (! std::isfinite (value))
        return 0;

    // Limited as a double before the cast, so a huge value cannot overflow the int. The cast
    // rounds down: with 11 frames, 0.55 gives 5.5 and so frame 5, and the last frame needs a value
    // of 1 or more.
    return (int) juce::jlimit (0.0, (double) (frameCount - 1), value * (frameCount - 1));
}

void FrameStrip::draw (juce::Graphics& g, int frame) const
{
    if (! image.isValid() || frameHeight <= 0)
        return;

    // Limited again because the frame comes from the caller and need not stem from frameFor().
    frame = juce::jlimit (0, frameCount - 1, frame);
    g.drawImage (image, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}

//==============================================================================
NeedleVuMeter::NeedleVuMeter (const juce::Image& background, const juce::Image& needleStrip, int frames)
    : backgroundImage (background),
      needle (needleStrip, frames)
{
}

void NeedleVuMeter::setValue (double value)
{
    currentFrame = needle.frameFor (value);
    repaint();
}

void NeedleVuMeter::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    // Drawn after the background, so the frames need transparency for it to show through.
    needle.draw (g, currentFrame);
}

//==============================================================================
ImgAnimation::ImgAnimation (const juce::Image& strip, int numFrames)
    : frames (strip, numFrames)
{
}

void ImgAnimation::setValue (float newPosition)
{
    // The position is kept as given, even outside 0…1; only the frame number is limited.
    position = newPosition;
    currentFrame = frames.frameFor (newPosition);

    // With a single frame the picture cannot change, so the repaint is saved.
    if (frames.frameCount >= 2)
        repaint();
}

void ImgAnimation::paint (juce::Graphics& g)
{
    if (! frames.image.isValid())
    {
        g.fillAll (juce::Colours::black);
        return;
    }

    frames.draw (g, currentFrame);
}
