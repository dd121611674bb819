#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A menu panel that slides in from the left edge over a dimming cover.

    The menu component covers the whole area of the window part it belongs to
    (the owner gives it that size); its panel, panelWidth × panelHeight, sits
    off-screen to the left while the menu is closed. showMenu() makes the menu
    visible, fades the cover in, slides the panel in to (0, 0) and takes the
    keyboard focus so that Escape closes it again.

    Layout of the panel: a header of itemHeight + 5 pixels holding the title,
    then the entries from top to bottom in the order they were added, each at
    the panel's full width and itemHeight high, with itemSpacing pixels before
    every entry. Entries that do not fit below the panel's bottom are cut off.
    An entry's text is drawn 5 pixels in from the left, like the title; its
    right text (a keyboard shortcut) is right-aligned.

    A mouse release on the cover, the panel or an entry closes the menu: the
    panel slides out and the cover fades over animationMs. When the release is
    over an entry, that entry is chosen and onSelect receives its identifier
    once the slide has ended; Escape, a click beside the panel or on its header
    close it without a choice.

    Message thread only.
*/
class OzmSlideMenu : public juce::Component,
                     public juce::KeyListener,
                     public juce::ChangeListener
{
public:
    //==============================================================================
    /** The sliding panel: a filled body with a darker header holding the title. */
    class MenuPanel : public juce::Component
    {
    public:
        MenuPanel() = default;

        void paint (juce::Graphics&) override;

        int headerHeight = 30;
        juce::String title;
        juce::Colour colour { 0x00000000 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuPanel)
    };

    /** The dimming cover behind the panel; with blur it also shows a blurred
        picture of what it covers. */
    class BackgroundCover : public juce::Component
    {
    public:
        BackgroundCover() = default;

        void paint (juce::Graphics&) override;

        /** A blurred picture of the covered area, drawn under the dimming fill (may be null). */
        juce::Image blurredBackground;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundCover)
    };

    /** One selectable entry; its component ID is the entry's identifier. */
    class MenuLabel : public juce::Label
    {
    public:
        MenuLabel (const juce::String& text, const juce::String& rightText);

        void paintOverChildren (juce::Graphics&) override;

        /** Shown right-aligned, such as a keyboard shortcut. */
        juce::String rightText;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLabel)
    };

    /** A separator line, with an optional centred caption above it. */
    class MenuSeparator : public juce::Label
    {
    public:
        MenuSeparator (const juce::String& caption, juce::Colour lineColour);

        void paintOverChildren (juce::Graphics&) override;

        juce::Colour lineColour;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuSeparator)
    };

    //==============================================================================
    /** Creates a hidden menu of the given size, its panel 200 pixels wide and as
        high as the menu. useBlur asks for a blurred picture of the covered
        window under the dimming cover while the menu is open. */
    OzmSlideMenu (int width, int height, const juce::String& title, bool useBlur);
    ~OzmSlideMenu() override;

    /** Sets the entry (and header) height, held within 0..maxItemHeight, and the
        spacing before each entry as a percentage of that height, limited to 0..50. */
    void setItemHeight (int height, int spacingPercent);

    /** Sets the panel's size, each side held within 0..maxPanelSize; the panel
        is moved out of view and the menu hides. */
    void setMenuSize (int width, int height);

    /** Appends an entry. A text beginning with "-" makes a separator whose
        caption is the text without its leading dashes; any other text a
        selectable entry with this identifier and right text. */
    void addMenuItem (const juce::String& text, int id, const juce::String& rightText);

    /** Sets the panel colour and repaints. */
    void setMenuColour (juce::Colour colour);
    juce::Colour getMenuColour() const noexcept { return menuColour; }

    /** Opens the menu: shows it, fades the cover in, slides the panel in from
        the left over animationMs and takes the keyboard focus. The choice is
        undecided again (selectedIndex -1). */
    void showMenu();

    /** Closes the menu without a choice, as Escape does. */
    void closeMenu();

    /** Where the entry at this position of the entry list goes in the panel. */
    juce::Rectangle<int> getEntryBounds (int entryIndex) const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    using juce::Component::keyPressed;

    //==============================================================================
    /** Receives the identifier of the chosen entry after the closing slide. */
    std::function<void (int id)> onSelect;

    MenuPanel panel;
    BackgroundCover cover;
    juce::OwnedArray<juce::Label> entries;

    juce::Rectangle<int> closedBounds, openBounds;
    int itemHeight = 30;
    int panelWidth = 200, panelHeight = 0;
    int itemSpacing = 0;
    int animationMs = 250;
    bool useBlur = false;

    /** -1 undecided, -2 closed without a choice, otherwise the chosen identifier. */
    int selectedIndex = -1;

    juce::ComponentAnimator animator;

    /** The largest entry height and panel side: sizes come from a description,
        and the framework's scan conversion works in 24.8 fixed point, so a
        shape much larger than any screen would overflow when painted. */
    static constexpr int maxItemHeight = 1 << 14;
    static constexpr int maxPanelSize = 1 << 14;

private:
    void startClosing();
    void layoutEntries();
    void layoutEntry (int index);
    void highlightEntryUnderMouse();
    juce::Image makeBlurredBackground();

    juce::Colour menuColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmSlideMenu)
};
