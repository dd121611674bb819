/*
 * Draws a clickable logo: a vector mark on the left, with two lines of lettering and a rule to its
 * right. The path is loaded once at construction and then changed in place by painting, so each
 * repaint starts from the shape the last one left. All positions derive from the component's
 * current size, with the mark's square as the anchor for the lettering.
 */
#include "MainWindow/COzmLogo.h"

namespace
{
// The mark in JUCE's binary path format: a ring, two hills under a sun and a
// cloud, and an arrow pointing down into the hills (scripts/make_logo_path.py).
// 837 bytes
static const unsigned char logoPathData[] = {
    122, 109, 0, 0, 200, 66, 0, 0, 72, 66, 98, 0, 0, 200, 66, 125, 58, 155, 66, 125, 58, 155, 66, 0,
    0, 200, 66, 0, 0, 72, 66, 0, 0, 200, 66, 98, 12, 22, 179, 65, 0, 0, 200, 66, 0, 0, 0, 0,
    125, 58, 155, 66, 0, 0, 0, 0, 0, 0, 72, 66, 98, 0, 0, 0, 0, 12, 22, 179, 65, 12, 22, 179,
    65, 0, 0, 0, 0, 0, 0, 72, 66, 0, 0, 0, 0, 98, 125, 58, 155, 66, 0, 0, 0, 0, 0, 0,
    200, 66, 12, 22, 179, 65, 0, 0, 200, 66, 0, 0, 72, 66, 99, 109, 0, 0, 186, 66, 0, 0, 72, 66,
    98, 0, 0, 186, 66, 26, 127, 147, 66, 26, 127, 147, 66, 0, 0, 186, 66, 0, 0, 72, 66, 0, 0, 186,
    66, 98, 154, 3, 210, 65, 0, 0, 186, 66, 0, 0, 224, 64, 26, 127, 147, 66, 0, 0, 224, 64, 0, 0,
    72, 66, 98, 0, 0, 224, 64, 154, 3, 210, 65, 154, 3, 210, 65, 0, 0, 224, 64, 0, 0, 72, 66, 0,
    0, 224, 64, 98, 26, 127, 147, 66, 0, 0, 224, 64, 0, 0, 186, 66, 154, 3, 210, 65, 0, 0, 186, 66,
    0, 0, 72, 66, 99, 109, 0, 0, 16, 65, 0, 0, 132, 66, 98, 0, 0, 160, 65, 0, 0, 80, 66, 0,
    0, 8, 66, 0, 0, 72, 66, 0, 0, 60, 66, 0, 0, 104, 66, 98, 0, 0, 104, 66, 0, 0, 128, 66,
    0, 0, 144, 66, 0, 0, 80, 66, 0, 0, 182, 66, 0, 0, 112, 66, 98, 0, 0, 186, 66, 0, 0, 132,
    66, 0, 0, 184, 66, 0, 0, 140, 66, 0, 0, 180, 66, 0, 0, 148, 66, 108, 0, 0, 64, 65, 0, 0,
    148, 66, 108, 0, 0, 16, 65, 0, 0, 132, 66, 99, 109, 0, 0, 152, 66, 0, 0, 240, 65, 98, 0, 0,
    152, 66, 81, 172, 9, 66, 40, 214, 144, 66, 0, 0, 24, 66, 0, 0, 136, 66, 0, 0, 24, 66, 98, 175,
    83, 126, 66, 0, 0, 24, 66, 0, 0, 112, 66, 81, 172, 9, 66, 0, 0, 112, 66, 0, 0, 240, 65, 98,
    0, 0, 112, 66, 94, 167, 204, 65, 175, 83, 126, 66, 0, 0, 176, 65, 0, 0, 136, 66, 0, 0, 176, 65,
    98, 40, 214, 144, 66, 0, 0, 176, 65, 0, 0, 152, 66, 94, 167, 204, 65, 0, 0, 152, 66, 0, 0, 240,
    65, 99, 109, 0, 0, 32, 65, 0, 0, 154, 66, 98, 0, 0, 208, 65, 0, 0, 136, 66, 0, 0, 48, 66,
    0, 0, 140, 66, 0, 0, 104, 66, 0, 0, 154, 66, 98, 0, 0, 140, 66, 0, 0, 166, 66, 0, 0, 164,
    66, 0, 0, 152, 66, 0, 0, 184, 66, 0, 0, 144, 66, 98, 0, 0, 176, 66, 0, 0, 168, 66, 0, 0,
    144, 66, 0, 0, 186, 66, 0, 0, 72, 66, 0, 0, 186, 66, 108, 0, 0, 144, 65, 0, 0, 172, 66, 108,
    0, 0, 32, 65, 0, 0, 154, 66, 99, 109, 0, 0, 240, 65, 0, 0, 176, 65, 108, 0, 0, 24, 66, 0,
    0, 176, 65, 108, 0, 0, 24, 66, 0, 0, 32, 66, 108, 0, 0, 48, 66, 0, 0, 32, 66, 108, 0, 0,
    8, 66, 0, 0, 76, 66, 108, 0, 0, 192, 65, 0, 0, 32, 66, 108, 0, 0, 240, 65, 0, 0, 32, 66,
    99, 109, 0, 0, 80, 66, 0, 0, 32, 66, 98, 0, 0, 84, 66, 0, 0, 16, 66, 0, 0, 100, 66, 0,
    0, 12, 66, 0, 0, 112, 66, 0, 0, 20, 66, 98, 0, 0, 120, 66, 0, 0, 4, 66, 0, 0, 136, 66,
    0, 0, 4, 66, 0, 0, 140, 66, 0, 0, 20, 66, 98, 0, 0, 146, 66, 0, 0, 12, 66, 0, 0, 156,
    66, 0, 0, 16, 66, 0, 0, 158, 66, 0, 0, 32, 66, 98, 0, 0, 164, 66, 0, 0, 32, 66, 0, 0,
    168, 66, 0, 0, 40, 66, 0, 0, 168, 66, 0, 0, 48, 66, 98, 0, 0, 160, 66, 0, 0, 52, 66, 0,
    0, 152, 66, 0, 0, 52, 66, 0, 0, 144, 66, 0, 0, 48, 66, 98, 0, 0, 136, 66, 0, 0, 56, 66,
    0, 0, 120, 66, 0, 0, 56, 66, 0, 0, 104, 66, 0, 0, 48, 66, 98, 0, 0, 92, 66, 0, 0, 52,
    66, 0, 0, 76, 66, 0, 0, 52, 66, 0, 0, 68, 66, 0, 0, 48, 66, 98, 0, 0, 64, 66, 0, 0,
    40, 66, 0, 0, 68, 66, 0, 0, 32, 66, 0, 0, 80, 66, 0, 0, 32, 66, 98, 0, 0, 80, 66, 0,
    0, 32, 66, 0, 0, 80, 66, 0, 0, 32, 66, 0, 0, 80, 66, 0, 0, 32, 66, 99, 101
};
}

COzmLogo::COzmLogo()
{
    // sizeof gives the full byte count only because the data is an array in this file; through a
    // pointer it would give the pointer's size.
    logoPath.loadPathFromData (logoPathData, sizeof (logoPathData));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> COzmLogo::getShapeArea() const
{
    const auto w = (float) getWidth();
    // The side is the smaller of 30% of the width and the height less 4 pixels, so the mark
    // neither crowds out the lettering nor touches the top and bottom edges. At 200 x 50 that is
    // min (60, 46) = 46, placed at x = 4, y = 2. A height of 4 or less leaves an empty area, which
    // paint() checks for before fitting.
    const auto side = juce::jmin (w * 0.3f, (float) getHeight() - 4.0f);
    return { w * 0.02f, ((float) getHeight() - side) * 0.5f, side, side };
}

void COzmLogo::mouseUp (const juce::MouseEvent& e)
{
    // An empty std::function throws when called, so a logo without a handler ignores the click.
    if (onClick)
        onClick (e);
}

void COzmLogo::paint (juce::Graphics& g)
{
    g.setColour (logoColour);

    // Lettering beside the mark, underlined by a thin rule.
    const auto w = (float) getWidth();
    const auto shapeArea = getShapeArea();
    const auto textLeft = shapeArea.getRight() + w * 0.04f;
    // Runs from the gap after the mark to 2 pixels short of the right edge, at the mark's height.
    // At 200 x 50 it starts at x = 58 and is 140 wide and 46 high.
    juce::Rectangle<float> textArea (textLeft, shapeArea.getY(), w - textLeft - 2.0f, shapeArea.getHeight());

    g.setFont (juce::Font (textArea.getHeight() * 0.42f, juce::Font::bold));
    // removeFromTop() also shrinks textArea, so from here on it means the lower half only: in the
    // 200 x 50 example, y = 25 and height 23. The rule and the second word are placed from that
    // remainder, so this call has to stay ahead of them.
    g.drawFittedText ("BRINDLE", textArea.removeFromTop (textArea.getHeight() * 0.5f).toNearestInt(),
                      juce::Justification::bottomLeft, 1, 0.8f);
    g.fillRect (textArea.getX(), textArea.getY() + 1.0f, textArea.getWidth(), juce::jmax (1.0f, w / 180.0f));
    // 0.7 of the remaining half is about 0.35 of the full height, a little smaller than the 0.42
    // of the first word: 16.1 against 19.3 in the example.
    g.setFont (juce::Font (textArea.getHeight() * 0.7f, juce::Font::plain));
    g.drawFittedText ("MOOR", textArea.withTrimmedTop (2.0f).toNearestInt(),
                      juce::Justification::topLeft, 1, 0.8f);

    // The mark: fitted into its square and turned a little further at every repaint.
    const auto bounds = logoPath.getBounds();

    // Fitting again on every repaint follows a resized component and makes up for the bounds that
    // the last turn changed. The proportions are kept, so the scaling does not distort the turn
    // reached so far. Empty bounds or an empty square offer no usable scale and leave the path as
    // it is.
    if (! bounds.isEmpty() && ! shapeArea.isEmpty())
        logoPath.applyTransform (logoPath.getTransformToScaleToFit (shapeArea, true));

    // The angle is in radians and adds up, because the turned path is stored: at 0.1, three
    // repaints turn the mark by 0.3. Any repaint, whatever its cause, therefore moves it on.
    // Turning about the square's centre, after the fit, keeps the mark in place; an angle of zero
    // or less leaves it still.
    if (tiltAngle > 0.0f)
        logoPath.applyTransform (juce::AffineTransform::rotation (tiltAngle, shapeArea.getCentreX(), shapeArea.getCentreY()));

    if (! logoPath.isEmpty())
        g.fillPath (logoPath);
}
