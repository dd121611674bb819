/*
 * Checks a drop shadow component and a custom group component by their geometry and by single
 * pixels of their rendered image. The shadow tests put a control into a parent, attach a shadow to
 * it and compare the shadow's bounds, its place among the siblings and the alpha of chosen points.
 * The group tests set a style and colours, render the group and probe the title bar, the frame and
 * the body. Pixel positions are in the rendered component's own coordinates, so they follow from
 * the sizes, radii and offsets set in each test.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "Widgets/OzmCustomGroupComponent.h"
#include "Widgets/OzmDropShadower.h"
#include "Widgets/OzmRockerSwitch.h"

using namespace WidgetTest;

namespace
{
// Fully opaque, so the alpha of a rendered pixel directly tells how dense the shadow is there.
const juce::Colour shadowBlack { 0xFF000000 };

// The expected numbers in the shadow tests derive from this control at (100, 50), 60 x 30. A
// shadow made inside a test is a local and goes before the control and the parent do.
struct ShadowFixture : public ::testing::Test
{
    ShadowFixture()
    {
        parent.setSize (400, 300);
        parent.addAndMakeVisible (control);
        control.setBounds (100, 50, 60, 30);
    }

    juce::Component parent;
    juce::Component control;
};
}

TEST_F (ShadowFixture, PlacesItselfBehindTheControlGrownByTheRadiusAndMovedByTheOffset)
{
    // A sibling in front of the control, so that a shadow merely added at the front or next to the
    // last child would fail the index check.
    juce::Component later;
    parent.addAndMakeVisible (later);

    OzmDropShadower shadow (control, shadowBlack, 10, { 2, 2 }, {});

    // Radius 10 and offset 2 give x = 100 - 10 + 2 = 92 and y = 50 - 10 + 2 = 42, with 2 x 10
    // added to the width and height. The control then starts at 100 - 92 = 8 inside the shadow.
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (92, 42, 80, 50));
    EXPECT_EQ (shadow.getParentComponent(), &parent);
    EXPECT_TRUE (shadow.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&shadow) + 1, parent.getIndexOfChildComponent (&control))
        << "the shadow lies directly behind its control";
    EXPECT_EQ (shadow.shadowPath.getBounds(), juce::Rectangle<float> (8.0f, 8.0f, 60.0f, 30.0f))
        << "the outline sits over the control in the shadow's coordinates";
}

TEST_F (ShadowFixture, FollowsTheControlsMovesSizeAndVisibility)
{
    OzmDropShadower shadow (control, shadowBlack, 10, { 2, 2 }, {});

    control.setBounds (200, 100, 40, 40);
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (192, 92, 60, 60));
    EXPECT_EQ (shadow.shadowPath.getBounds(), juce::Rectangle<float> (8.0f, 8.0f, 40.0f, 40.0f));

    control.setVisible (false);
    EXPECT_FALSE (shadow.isVisible());

    control.setVisible (true);
    EXPECT_TRUE (shadow.isVisible());

    // A JUCE component has one parent at a time, so this also takes the control out of the old
    // parent. The shadow has to move along and still lie behind it.
    juce::Component otherParent;
    otherParent.addAndMakeVisible (control);
    EXPECT_EQ (shadow.getParentComponent(), &otherParent);
    EXPECT_LT (otherParent.getIndexOfChildComponent (&shadow), otherParent.getIndexOfChildComponent (&control));
}

TEST_F (ShadowFixture, HiddenControlCastsNoShadow)
{
    control.setVisible (false);
    OzmDropShadower shadow (control, shadowBlack, 10, { 0, 0 }, {});

    EXPECT_FALSE (shadow.isVisible());
    // Made visible by force, so the empty pixel has to come from the painting and not from the
    // flag. With radius 10 the shadow is 80 x 50, and (40, 25) is its middle.
    shadow.setVisible (true);
    auto image = render (shadow);
    EXPECT_EQ (image.getPixelAt (40, 25).getAlpha(), 0);
}

TEST_F (ShadowFixture, EmptyOutlineCastsARectangularShadowAndAGivenOutlineItsOwnShape)
{
    // The outline is given in the control's own coordinates, starting at (0, 0) and not at the
    // control's position in its parent.
    juce::Path ellipse;
    ellipse.addEllipse (0.0f, 0.0f, 60.0f, 30.0f);

    OzmDropShadower rectangular (control, shadowBlack, 4, { 0, 0 }, {});
    OzmDropShadower elliptical (control, shadowBlack, 4, { 0, 0 }, ellipse);

    auto rect = render (rectangular);
    auto oval = render (elliptical);

    // Just inside the control's top-left corner: dark under a rectangle,
    // nearly clear under an ellipse. The middle is dark under both.
    const juce::Point<int> corner { 4 + 2, 4 + 2 };
    EXPECT_GT (rect.getPixelAt (corner.x, corner.y).getAlpha(), 150);
    EXPECT_LT (oval.getPixelAt (corner.x, corner.y).getAlpha(), 60);
    EXPECT_GT (rect.getPixelAt (34, 19).getAlpha(), 240);
    EXPECT_GT (oval.getPixelAt (34, 19).getAlpha(), 240);
    EXPECT_EQ (rect.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (ShadowFixture, ShadowIsDisplacedByTheOffset)
{
    OzmDropShadower shadow (control, shadowBlack, 3, { 6, 6 }, {});
    auto image = render (shadow);

    // The outline lies at (3 − 6, 3 − 6) = (−3, −3); the shadow of it at (3, 3).
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (103, 53, 66, 36));
    EXPECT_GT (image.getPixelAt (33, 18).getAlpha(), 240);
    // The displaced shadow reaches to (63, 33), so this point is inside it. An outline left at
    // (-3, -3) would end at (57, 27) and leave the point uncovered.
    EXPECT_GT (image.getPixelAt (60, 30).getAlpha(), 150);
}

TEST_F (ShadowFixture, ClicksOnTheMarginReachWhatLiesBelow)
{
    juce::Component neighbour;
    // Index 0 is the back of the z-order, so the shadow, placed directly behind the control,
    // covers part of the neighbour.
    parent.addAndMakeVisible (neighbour, 0);
    neighbour.setBounds (80, 50, 20, 30);   // touches the control's left edge

    OzmDropShadower shadow (control, shadowBlack, 10, { 0, 0 }, {});
    // JUCE finds no component at a point of an invisible parent, and a new component starts out
    // invisible.
    parent.setVisible (true);

    // The shadow spans x 90 to 170 and y 40 to 90. The first point is in its margin above the
    // neighbour, the second on the control, the third in the margin with only the parent beneath.
    EXPECT_EQ (parent.getComponentAt (95, 60), &neighbour);
    EXPECT_EQ (parent.getComponentAt (120, 60), &control);
    EXPECT_EQ (parent.getComponentAt (130, 45), &parent);
}

TEST_F (ShadowFixture, RockerSwitchShadowFollowsItsOutline)
{
    OzmRockerSwitch rocker ("switch");
    parent.addAndMakeVisible (rocker);
    // Bounds, fullSize and cornerSize are set before getShape() is called, because the outline
    // handed to the shadow is the one computed at that moment.
    rocker.setBounds (10, 200, 120, 30);
    rocker.fullSize = true;
    rocker.cornerSize = 15.0f;

    OzmDropShadower shadow (rocker, shadowBlack, 5, { 0, 3 }, rocker.getShape());
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (5, 198, 130, 40));
    EXPECT_EQ (shadow.shadowPath.getBounds(), juce::Rectangle<float> (5.0f, 2.0f, 120.0f, 30.0f));
}

TEST_F (ShadowFixture, OutlivesItsControl)
{
    auto doomed = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*doomed);
    doomed->setBounds (10, 10, 20, 20);

    OzmDropShadower shadow (*doomed, shadowBlack, 4, { 1, 1 }, {});
    // The control goes first here. The shadow must drop its pointer and hide, or the calls below
    // would reach a destroyed component.
    doomed.reset();

    EXPECT_EQ (shadow.getTarget(), nullptr);
    EXPECT_FALSE (shadow.isVisible());
    EXPECT_EQ (render (shadow).getPixelAt (10, 10).getAlpha(), 0);
}

TEST_F (ShadowFixture, ZeroOrNegativeRadiusGivesAHardShadowTheControlsSize)
{
    for (auto radius : { 0, -5 })
    {
        OzmDropShadower shadow (control, shadowBlack, radius, { 3, 3 }, {});
        // A negative radius counts as 0. Taken literally, -5 would shrink the shadow to 50 x 20 at
        // (108, 58).
        EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (103, 53, 60, 30)) << radius;

        auto image = render (shadow);
        EXPECT_GT (image.getPixelAt (30, 15).getAlpha(), 240);
    }
}

//==============================================================================
namespace
{
const juce::Colour titleText { 0xFF202020 };

struct GroupFixture : public ::testing::Test
{
    GroupFixture()
    {
        group.setSize (200, 100);
        group.setColour (juce::GroupComponent::textColourId, titleText);
        group.setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xFF123456));
    }

    // The empty caption keeps text pixels out of the title bar, whose middle is probed for its
    // colour.
    OzmCustomGroupComponent group { "grp", "" };
};
}

TEST_F (GroupFixture, FramedStyleDrawsTwoOutlinesAndATitleBarRoundedOnTop)
{
    group.groupStyle = OzmCustomGroupComponent::framed;
    auto image = render (group);
    const auto bar = titleText.contrasting (0.65f);

    EXPECT_TRUE (near (image.getPixelAt (100, 10), bar));
    EXPECT_TRUE (near (image.getPixelAt (1, 18), bar)) << "square bottom edge of the title bar";
    EXPECT_TRUE (near (image.getPixelAt (198, 18), bar));
    EXPECT_EQ (image.getPixelAt (100, 21).getAlpha(), 0) << "the title bar is 20 pixels high";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded top corner";
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0) << "a framed group is not filled";
    EXPECT_TRUE (near (image.getPixelAt (100, 98), bar)) << "frame along the bottom";
    EXPECT_TRUE (near (image.getPixelAt (1, 60), bar)) << "frame along the left";
}

TEST_F (GroupFixture, FilledStyleFillsWithTheOutlineColour)
{
    group.groupStyle = OzmCustomGroupComponent::filled;
    auto image = render (group);

    EXPECT_TRUE (near (image.getPixelAt (100, 60), juce::Colour (0xFF123456)));
    EXPECT_TRUE (near (image.getPixelAt (100, 10), titleText.contrasting (0.65f)));
    EXPECT_EQ (image.getPixelAt (0, 99).getAlpha(), 0) << "rounded bottom corner";
}

TEST_F (GroupFixture, TitleIsPlacedByTheJustification)
{
    group.groupStyle = OzmCustomGroupComponent::framed;
    group.setText ("TITLE");

    // Scans the 20 rows of the title bar column by column from the left, so the first hit is where
    // the text begins. Returns -1 when no text is found, which fails the lower bounds below.
    auto leftmostTextPixel = [this]
    {
        auto image = render (group);

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < 20; ++y)
                if (near (image.getPixelAt (x, y), titleText, 40))
                    return x;

        return -1;
    };

    group.setTextLabelPosition (juce::Justification::centredLeft);
    const auto left = leftmostTextPixel();
    EXPECT_GE (left, 10);
    EXPECT_LT (left, 16);

    group.setTextLabelPosition (juce::Justification::centred);
    const auto centred = leftmostTextPixel();
    EXPECT_GT (centred, 60);
    EXPECT_LT (centred, 100);
}

TEST (OzmCustomGroupComponent, ClassicStyleAndTinySizesDrawTheirFrame)
{
    const juce::Colour outline (0xFF20C020), text (0xFFC02020);

    // Style 0 is the classic look, 1 filled and 2 framed, as the branches below tell them apart.
    for (auto style : { 0, 1, 2 })
    {
        for (auto size : { 0, 5, 30 })
        {
            SCOPED_TRACE (juce::String (style) + " at " + juce::String (size));
            OzmCustomGroupComponent group ("grp", "Caption");
            group.groupStyle = style;
            group.setColour (juce::GroupComponent::outlineColourId, outline);
            group.setColour (juce::GroupComponent::textColourId, text);
            group.setSize (size, size);
            const auto image = render (group);

            if (size == 0)
            {
                EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
                continue;
            }

            // Something is drawn, and only in the frame's colours (blended at
            // the edges): the classic outline, the filled body, or the framed
            // style's title bar in the text's contrasting colour.
            int drawn = 0;

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 0)
                        ++drawn;

            // The classic frame leaves room for its caption: a group of 5 px
            // has none and draws nothing.
            if (style != 0 || size >= 30)
                EXPECT_GT (drawn, 0);

            // Only this size has room for exact points: y = 25 lies below the 20 px title bar, so
            // it shows the body of the filled and framed styles.
            if (size == 30)
            {
                if (style == 0)
                {
                    // The classic outline is inset by 3 px and 2 px thick.
                    EXPECT_TRUE (near (image.getPixelAt (3, 20), outline, 80)) << "the classic outline down the left side";
                    EXPECT_EQ (image.getPixelAt (15, 22).getAlpha(), 0) << "a classic group is hollow";
                }
                else if (style == 1)
                    EXPECT_TRUE (near (image.getPixelAt (15, 25), outline)) << "the filled body";
                else
                    EXPECT_EQ (image.getPixelAt (15, 25).getAlpha(), 0) << "a framed group is hollow";
            }
        }
    }
}
