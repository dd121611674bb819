/*
 * Draws the logo and the cover mask off screen and checks them by geometry, by exact pixel colour
 * and by direct calls to the hit test and the mouse handler. The tests open no window: they set
 * each component's bounds by hand, and render() paints it into an image whose pixels can be
 * counted. Bounds have to be set before rendering, since the snapshot covers the component's local
 * bounds.
 */
#include <gtest/gtest.h>

#include "MainWindow/COzmLogo.h"
#include "MainWindow/CoverMaskComponent.h"

namespace
{
juce::Image render (juce::Component& c)
{
    // At scale 1.0 one image pixel stands for one unit of the component, so pixel counts can be
    // compared with areas.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// Counts exact matches only, so blended pixels along an antialiased edge are left out.
int countPixelsOfColour (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y) == colour)
                ++n;

    return n;
}
}

TEST (Logo, LoadsItsMarkAndFitsItIntoTheShapeArea)
{
    COzmLogo logo;
    logo.setBounds (0, 0, 180, 60);
    ASSERT_FALSE (logo.logoPath.isEmpty());

    render (logo);

    const auto area = logo.getShapeArea();
    const auto bounds = logo.logoPath.getBounds();
    EXPECT_NEAR (bounds.getCentreX(), area.getCentreX(), 0.5f);
    EXPECT_NEAR (bounds.getCentreY(), area.getCentreY(), 0.5f);
    EXPECT_TRUE (area.expanded (0.5f).contains (bounds));
}

TEST (Logo, TurnsByItsTiltAtEveryRepaintAndStaysStillWithout)
{
    COzmLogo logo;
    logo.setBounds (0, 0, 180, 60);
    logo.logoColour = juce::Colour (0xff424040);

    render (logo);
    const auto still = logo.logoPath.getBounds();
    render (logo);
    const auto again = logo.logoPath.getBounds();
    EXPECT_NEAR (again.getX(), still.getX(), 0.01f) << "no tilt, no movement";
    EXPECT_NEAR (again.getWidth(), still.getWidth(), 0.01f);
    EXPECT_NEAR (again.getHeight(), still.getHeight(), 0.01f);

    logo.tiltAngle = 0.035f;
    render (logo);
    // A copy, because the next repaint changes the logo's own path.
    const auto afterOneTurn = logo.logoPath;
    render (logo);

    // The shape changed between two repaints: a point that was on the outline moved.
    EXPECT_NE (afterOneTurn.getBounds(), logo.logoPath.getBounds());

    // And it is drawn in its colour.
    EXPECT_GT (countPixelsOfColour (render (logo), juce::Colour (0xff424040)), 100);
}

TEST (Logo, EveryMouseUpCallsOnClick)
{
    COzmLogo logo;
    logo.setBounds (0, 0, 180, 60);
    int clicks = 0;
    logo.onClick = [&] (const juce::MouseEvent&) { ++clicks; };

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Pressed at (10, 10), released at (100, 30), and flagged as dragged by the last argument.
    const juce::MouseEvent dragged (source, { 100.0f, 30.0f }, {}, 1.0f, 0, 0, 0, 0, &logo, &logo,
                                    now, { 10.0f, 10.0f }, now, 1, true);
    logo.mouseUp (dragged);
    EXPECT_EQ (clicks, 1) << "a mouse-up after a drag still opens the web site";
}

TEST (CoverMask, TakesEveryClickWithoutHolesAndLetsClicksThroughHoles)
{
    juce::Component page;
    CoverMaskComponent mask (&page);
    mask.setBounds (0, 0, 200, 100);

    EXPECT_TRUE (mask.hitTest (0, 0));
    EXPECT_TRUE (mask.hitTest (150, 50));

    // The hole covers x 10 to 39 and y 20 to 59; its right and bottom edges, 40 and 60, already
    // belong to the mask.
    mask.holes.add ({ 10, 20, 30, 40 });

    struct Case { int x, y; bool takenByMask; };
    for (auto c : { Case { 10, 20, false }, Case { 39, 59, false }, Case { 25, 30, false },
                    Case { 40, 30, true },  Case { 25, 60, true },  Case { 9, 20, true }, Case { 150, 50, true } })
        EXPECT_EQ (mask.hitTest (c.x, c.y), c.takenByMask) << c.x << "," << c.y;
}

TEST (CoverMask, DrawsItsPictureOutsideTheHolesOnly)
{
    juce::Component page;
    CoverMaskComponent mask (&page);
    mask.setBounds (0, 0, 40, 40);

    EXPECT_EQ (countPixelsOfColour (render (mask), juce::Colours::red), 0) << "no picture, nothing drawn";

    mask.image = juce::Image (juce::Image::ARGB, 40, 40, true);
    mask.image.clear (mask.image.getBounds(), juce::Colours::red);
    mask.holes.add ({ 10, 10, 10, 10 });

    const auto shot = render (mask);
    // 40 * 40 = 1600 pixels less the 10 * 10 hole leaves 1500.
    EXPECT_EQ (countPixelsOfColour (shot, juce::Colours::red), 40 * 40 - 100);
    EXPECT_EQ (shot.getPixelAt (15, 15).getAlpha(), 0);
}
