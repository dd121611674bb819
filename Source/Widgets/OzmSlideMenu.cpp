/*
 * Slides a menu panel in from the left over a dimming cover and reports the chosen entry after the
 * panel has slid out again. showMenu and startClosing hand the movements to one ComponentAnimator,
 * whose change messages arrive in changeListenerCallback. selectedIndex links the two ends: it
 * keeps the menu up after the opening slide, hides it after the closing one and carries the value
 * for onSelect. A mouse release starts the closing first and records the hit entry afterwards,
 * which works because change messages are delivered later by the message loop.
 */
#include "Widgets/OzmSlideMenu.h"

#include <limits>

namespace
{
// An alpha of 0xA0, 160 of 255, leaves about 37 % of what lies beneath visible.
const juce::Colour coverColour (0xA0000000);

// An entry height of 0 would ask for a font of height 0; the limit turns that into 0.1.
float limitedFontHeight (float height) { return juce::jlimit (0.1f, 10000.0f, height); }

/** Fading and sliding out use a picture of the component (a proxy) so that it
    can go at once; a component too large for a picture is moved itself. */
bool fitsInPicture (const juce::Component& c)
{
    constexpr juce::int64 maxPixels = 4096 * 4096;
    // The width is widened before the multiplication, because a product such as 100000 x 100000
    // does not fit an int. A panel of 16384 x 4096 has 67,108,864 pixels, above the limit of
    // 16,777,216, and is therefore moved itself.
    return (juce::int64) c.getWidth() * c.getHeight() <= maxPixels;
}

/** A picture made smaller by halving it several times (each step averages
    neighbouring pixels), which looks blurred when drawn at full size again. */
juce::Image shrinkByHalving (juce::Image image, int steps)
{
    // Stops early once a side is below 2, as another halving would give an image without pixels. A
    // null image has width 0 and comes back unchanged.
    for (int i = 0; i < steps && image.getWidth() >= 2 && image.getHeight() >= 2; ++i)
    {
        juce::Image half (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, true);
        juce::Graphics g (half);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, half.getBounds().toFloat());
        image = half;
    }

    return image;
}
}

//==============================================================================
void OzmSlideMenu::MenuPanel::paint (juce::Graphics& g)
{
    g.fillAll (colour);

    g.setColour (colour.darker (0.4f));
    // The band is 5 pixels taller than headerHeight, matching the header bottom that
    // getEntryBounds counts from.
    g.fillRect (0, 0, getWidth(), headerHeight + 5);

    g.setColour (juce::Colours::white);
    g.setFont (limitedFontHeight (0.9f * (float) headerHeight));
    g.drawText (title, juce::Rectangle<int> (5, 5, getWidth() - 5, headerHeight - 10),
                juce::Justification::centredLeft, true);
}

void OzmSlideMenu::BackgroundCover::paint (juce::Graphics& g)
{
    if (blurredBackground.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The small picture is stretched back over the whole cover; this enlargement is what makes
        // it look blurred.
        g.drawImage (blurredBackground, getLocalBounds().toFloat());
    }

    g.fillAll (coverColour);
}

//==============================================================================
OzmSlideMenu::MenuLabel::MenuLabel (const juce::String& text, const juce::String& right)
    : juce::Label (text, text), rightText (right)
{
}

// Runs after the label has painted itself, so the right text lies over the entry's own text where
// the two meet.
void OzmSlideMenu::MenuLabel::paintOverChildren (juce::Graphics& g)
{
    if (rightText.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    g.setFont (limitedFontHeight (0.65f * (float) getHeight()));
    // The added space keeps the text off the right edge.
    g.drawText (rightText + " ", getLocalBounds(), juce::Justification::centredRight, true);
}

OzmSlideMenu::MenuSeparator::MenuSeparator (const juce::String& caption, juce::Colour line)
    : juce::Label ("-", caption), lineColour (line)
{
    // mouseUp reads this ID as a number, and -2 is also the value for closing without a choice. A
    // press on an entry that is released over a separator therefore selects nothing.
    setComponentID ("-2");
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, lineColour);
}

void OzmSlideMenu::MenuSeparator::paintOverChildren (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    // With a caption the line runs along the bottom edge, otherwise through the middle: at height
    // 30 that is y 30 or y 15, with a thickness of 3.
    const auto y = getText().isNotEmpty() ? height : height * 0.5f;

    g.setColour (lineColour);
    g.drawLine (0.0f, y, (float) getWidth(), y, 0.1f * height);
}

//==============================================================================
OzmSlideMenu::OzmSlideMenu (int width, int height, const juce::String& title, bool blur)
    : panelHeight (juce::jlimit (0, maxPanelSize, height)), useBlur (blur)
{
    setSize (juce::jmax (0, width), juce::jmax (0, height));
    // Without this the grabKeyboardFocus call in showMenu would have no effect and Escape would
    // not arrive.
    setWantsKeyboardFocus (true);

    cover.setBounds (0, 0, width, height);
    // The cover and the panel pass their mouse events to this component's handlers. The false
    // leaves out their children, so an entry has to be registered on its own.
    cover.addMouseListener (this, false);
    addChildComponent (cover);

    panel.title = title;
    panel.headerHeight = itemHeight;
    panel.addMouseListener (this, false);
    addChildComponent (panel);

    // Closed, the panel lies exactly one panel width to the left, its right edge touching x 0.
    closedBounds = { -panelWidth, 0, panelWidth, panelHeight };
    openBounds = { 0, 0, panelWidth, panelHeight };
    panel.setBounds (closedBounds);

    setVisible (false);
    // The menu listens to its own keys, which brings them to the keyPressed overload with two
    // arguments.
    addKeyListener (this);
    animator.addChangeListener (this);
}

OzmSlideMenu::~OzmSlideMenu()
{
    // The listener goes first, so that cancelling the animations cannot call back into a menu that
    // is being destroyed.
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
    removeKeyListener (this);

    // Separators were never registered, and removing an unknown listener does nothing.
    for (auto* entry : entries)
        entry->removeMouseListener (this);

    cover.removeMouseListener (this);
    panel.removeMouseListener (this);
}

//==============================================================================
void OzmSlideMenu::setItemHeight (int height, int spacingPercent)
{
    // Held to a size a screen can show, so that the header and entry sums fit an int.
    itemHeight = juce::jlimit (0, maxItemHeight, height);
    // The fraction is cut off: 25 % of a height of 30 is 7.5 and gives 7 pixels. The already
    // limited itemHeight is used, not the argument.
    itemSpacing = (int) ((double) juce::jlimit (0, 50, spacingPercent) * (double) itemHeight * 0.01);
    panel.headerHeight = itemHeight;
    layoutEntries();
    panel.repaint();
}

// Changes the panel and its two resting places; the bounds of the menu component itself stay with
// the owner.
void OzmSlideMenu::setMenuSize (int width, int height)
{
    width = juce::jlimit (0, maxPanelSize, width);
    height = juce::jlimit (0, maxPanelSize, height);
    panelWidth = width;
    panelHeight = height;
    closedBounds = { -width, 0, width, height };
    openBounds = { 0, 0, width, height };
    panel.setBounds (closedBounds);
    layoutEntries();
    setVisible (false);
}

void OzmSlideMenu::addMenuItem (const juce::String& text, int id, const juce::String& rightText)
{
    juce::Label* entry = nullptr;

    if (text.startsWith ("-"))
    {
        // Leading dashes are all removed: "--File" gives the caption "File" and "-" a bare line.
        // The line colour is derived from menuColour at this moment, so a later setMenuColour does
        // not alter separators already added.
        entry = entries.add (std::make_unique<MenuSeparator> (text.trimCharactersAtStart ("-"),
                                                              menuColour.contrasting (0.25f)));
    }
    else
    {
        auto label = std::make_unique<MenuLabel> (text, rightText);
        // Component IDs are text, so mouseUp converts this back to a number. An id of -1 makes it
        // report the entry's position in the list instead, and other negative ids never reach
        // onSelect.
        label->setComponentID (juce::String (id));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->addMouseListener (this, false);
        entry = entries.add (std::move (label));
    }

    // The panel only displays the entry; the entries array owns it.
    panel.addAndMakeVisible (entry);

    // Only the new entry is placed: the ones before it keep their places, so
    // adding n entries costs n steps, not n squared.
    layoutEntry (entries.size() - 1);
}

void OzmSlideMenu::setMenuColour (juce::Colour colour)
{
    // The highlight in highlightEntryUnderMouse and the lines of new separators are derived from
    // this copy.
    menuColour = colour;
    panel.colour = colour;
    panel.repaint();
}

juce::Rectangle<int> OzmSlideMenu::getEntryBounds (int entryIndex) const
{
    // Sizes come from a description: the arithmetic is done wide and the
    // result held within the int range.
    const auto headerBottom = (juce::int64) itemHeight + 5;
    // With itemHeight 30 and itemSpacing 7 the header ends at 35 and a step is 37, so entry 0
    // starts at 42 and entry 1 at 79.
    const auto step = (juce::int64) itemHeight + itemSpacing;
    const auto top = headerBottom + itemSpacing + step * entryIndex;
    // Half the int range leaves room for adding the height to the top when the bottom edge is
    // worked out.
    const auto limit = (juce::int64) std::numeric_limits<int>::max() / 2;

    return { 0, (int) juce::jlimit (-limit, limit, top), juce::jmax (0, panelWidth), juce::jmax (0, itemHeight) };
}

void OzmSlideMenu::layoutEntries()
{
    for (int i = 0; i < entries.size(); ++i)
        layoutEntry (i);
}

void OzmSlideMenu::layoutEntry (int index)
{
    // OwnedArray gives null for an index out of range, and nothing is placed then.
    if (auto* entry = entries[index])
    {
        entry->setBounds (getEntryBounds (index));
        entry->setBorderSize ({ 0, 5, 0, 5 });
        entry->setFont (juce::Font (limitedFontHeight (0.6f * (float) itemHeight)));
    }
}

//==============================================================================
void OzmSlideMenu::showMenu()
{
    // The picture to blur is taken before the menu covers the window.
    cover.blurredBackground = useBlur ? makeBlurredBackground() : juce::Image();

    // Must be -1 before the opening slide ends, or changeListenerCallback would take that end for
    // a finished closing and hide the menu.
    selectedIndex = -1;
    setVisible (true);
    toFront (false);

    cover.setBounds (getLocalBounds());
    cover.setAlpha (0.0f);
    cover.setVisible (true);
    // Speeds of 1 give an even fade, while the zeros used for the panel let it start and stop
    // gently.
    animator.animateComponent (&cover, cover.getBounds(), 1.0f, animationMs, false, 1.0, 1.0);

    // A closing slide that used a proxy left the panel itself hidden, so it has to be shown again
    // here.
    panel.setVisible (true);
    panel.setBounds (closedBounds);
    animator.animateComponent (&panel, openBounds, 1.0f, animationMs, false, 0.0, 0.0);

    // Comes last because a component can take the focus only while it is showing.
    grabKeyboardFocus();
}

void OzmSlideMenu::closeMenu()
{
    startClosing();
}

void OzmSlideMenu::startClosing()
{
    // Assumes no choice; mouseUp replaces the value when an entry was hit.
    selectedIndex = -2;

    // A close during the opening slide starts from the fully open place, not from where the panel
    // had got to.
    panel.setBounds (openBounds);
    animator.animateComponent (&panel, closedBounds, 1.0f, animationMs, fitsInPicture (panel), 0.0, 0.0);

    // The fade needs a picture of the cover, so it is left out when the cover is not on screen,
    // the time is below 1 ms or the area is too large.
    if (cover.isShowing() && animationMs >= 1 && fitsInPicture (cover))
        animator.animateComponent (&cover, cover.getBounds(), 0.0f, animationMs, true, 1.0, 1.0);

    // A running fade is drawn by the proxy, so the cover itself can go at once in both cases.
    cover.setVisible (false);
}

juce::Image OzmSlideMenu::makeBlurredBackground()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return {};

    const auto area = getBounds().getIntersection (parent->getLocalBounds());

    if (area.isEmpty() || ! fitsInPicture (*this))
        return {};

    const bool wasVisible = isVisible();
    // The menu is hidden while the parent is drawn, so that it does not appear in its own
    // background, and then gets its earlier visibility back.
    setVisible (false);
    auto snapshot = parent->createComponentSnapshot (area, false);
    setVisible (wasVisible);

    // Three halvings leave an eighth of each side: 800 x 600 becomes 100 x 75.
    return shrinkByHalving (snapshot, 3);
}

//==============================================================================
void OzmSlideMenu::mouseMove (const juce::MouseEvent&)
{
    highlightEntryUnderMouse();
}

void OzmSlideMenu::mouseDrag (const juce::MouseEvent&)
{
    highlightEntryUnderMouse();
}

void OzmSlideMenu::highlightEntryUnderMouse()
{
    // All entries are reset first, so that at most one stays highlighted.
    for (auto* entry : entries)
        entry->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);

    // Events come from the cover, the panel and the entries, each with its own coordinates; the
    // screen position avoids telling them apart.
    const auto position = panel.getLocalPoint (nullptr, juce::Desktop::getMousePosition());

    if (auto* label = dynamic_cast<juce::Label*> (panel.getComponentAt (position)))
        label->setColour (juce::Label::backgroundColourId, menuColour.brighter (0.4f));
}

void OzmSlideMenu::mouseUp (const juce::MouseEvent& event)
{
    // Has to run before the search below, because it sets selectedIndex to -2 and would otherwise
    // wipe out the choice.
    startClosing();

    const auto position = event.getEventRelativeTo (&panel).getPosition();

    for (auto* child : panel.getChildren())
    {
        if (! child->getBounds().contains (position))
            continue;

        if (dynamic_cast<juce::Label*> (child) == nullptr)
            break;

        selectedIndex = child->getComponentID().getIntValue();
    }

    if (selectedIndex == -1)
    {
        // An entry whose identifier is -1 was hit: the choice is the position
        // of the pressed entry in the list.
        const auto index = entries.indexOf (dynamic_cast<juce::Label*> (event.eventComponent));

        // Without a pressed entry the release counts as closing without a
        // choice, so that the menu hides when the slide ends.
        selectedIndex = index >= 0 ? index : -2;
    }
}

void OzmSlideMenu::resized()
{
    cover.setBounds (getLocalBounds());
}

bool OzmSlideMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    // testFlags is true when any of the given modifiers is down, so Shift+Escape does not close
    // the menu, though the key is still consumed.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().testFlags (modifiers))
        startClosing();

    // Every key is taken, so that none reaches the window under the menu.
    return true;
}

void OzmSlideMenu::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator also reports the start of a movement, and the panel and the cover may end at
    // different times; only the state with nothing moving counts.
    if (animator.isAnimating())
        return;

    // This was the end of the opening slide, and the menu stays up.
    if (selectedIndex == -1)
        return;

    // Hidden before the handler runs, so a handler that opens the menu again is not undone.
    setVisible (false);

    if (selectedIndex >= 0 && onSelect != nullptr)
        onSelect (selectedIndex);
}
