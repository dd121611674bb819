#pragma once

#include <functional>
#include <map>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A drop-down list drawn and animated by the program itself.

    The closed box shows the selected entry's text and an optional arrow.
    Pressing it makes the list grow out of the box's lower or upper edge; the
    list is a child of the box's parent, so it may cover neighbouring controls.
    It closes when an entry is picked, when the user clicks anywhere else in the
    parent, or when keyboard focus moves elsewhere.

    The entries are kept as plain records (items); a component is made for an
    entry only while it is in view in the open list, so a list of hundreds of
    thousands of entries costs little more than their texts.

    Entries whose text is "-" are separators. With multiSelection set, entries
    toggle and the list stays open; in menu mode the box itself draws nothing
    and the entries draw no marks.

    Colours: ComboBox::backgroundColourId (list background), ComboBox::textColourId
    (text, arrow, default entry colour), ComboBox::outlineColourId (frames) and
    Label::backgroundColourId (background of the closed box).
*/
class OzmCustomComboBox : public juce::Component,
                          public juce::KeyListener,
                          public juce::FocusChangeListener,
                          public juce::ChangeListener
{
public:
    //==============================================================================
    /** One entry of the list: what it shows and whether it is selected. */
    struct Item
    {
        juce::String text;
        int itemId = 0;
        juce::Colour colour;        ///< its text colour
        bool selected = false;
        bool isSeparator = false;

        const juce::String& getText() const noexcept { return text; }
    };

    //==============================================================================
    /** The component of an entry in view. */
    class ClickableLabel : public juce::Label
    {
    public:
        ClickableLabel (const juce::String& text, int itemId, bool showCheckBox, bool hideCheckMark);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** The check mark: a rounded square with a tick cut out of it, in a 32-unit square. */
        static juce::Path createCheckMark();

        int itemId = 0;
        bool selected = false;
        bool isSeparator = false;
        bool showCheckBox = false;
        bool hideCheckMark = false;
        juce::Path checkMark;

        /** Called with the entry's identifier when it is clicked without a drag. */
        std::function<void (int itemId)> onClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabel)
    };

    //==============================================================================
    /** The frame of the open list: a viewport with a background and an outline. */
    class ViewportWithOverlay : public juce::Viewport
    {
    public:
        ViewportWithOverlay() = default;

        /** Called when the part of the list in view changes (scrolled or resized). */
        std::function<void()> onVisibleAreaChanged;

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void visibleAreaChanged (const juce::Rectangle<int>&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewportWithOverlay)
    };

    //==============================================================================
    /** Where an opening list goes, in its parent's coordinates. */
    struct ListPlacement
    {
        juce::Rectangle<int> finalBounds;   ///< bounds of the fully open list
        int startEdge = 0;                  ///< y of the box edge the list grows out of
        bool above = false;                 ///< the list lies above the box
        bool needsScrollBar = false;        ///< the entries do not all fit
    };

    /** Works out where a list of numItems entries of the given size opens for a
        box with the given bounds inside a parent of the given size. */
    static ListPlacement computeListPlacement (juce::Rectangle<int> boxBounds,
                                               juce::Rectangle<int> parentBounds,
                                               int entryWidth, int entryHeight,
                                               int numItems, bool forceOpenBelow);

    /** Font height of the entries for an entry height. */
    static float entryFontHeight (int entryHeight);

    /** True when a press at `down` released at `up` counts as a drag rather than a click. */
    static bool movedBeyondThreshold (juce::Point<int> down, juce::Point<int> up, int threshold);

    //==============================================================================
    OzmCustomComboBox (int animationTime, bool drawArrow, bool menuMode, bool noDragConflict);
    ~OzmCustomComboBox() override;

    /** Appends an entry. The text "-" makes a separator, which cannot be picked.
        A fully transparent black colour (0) means the box's text colour. */
    void addItem (const juce::String& text, int itemId, juce::Colour colour);

    /** Selects by identifier (toggles in multiple selection). Never calls onChange. */
    void setSelectedId (int itemId);

    /** The font of the closed box's text; also given to the entries. */
    void setFont (const juce::Font& newFont);

    /** Opens the list. */
    void Show();

    /** Closes the list; harmless while it is closed. */
    void Hide();

    /** Entry height and width in use: itemHeight / itemWidth when positive, else the box's size. */
    int getEntryHeight() const noexcept;
    int getEntryWidth() const noexcept;

    /** The entry under a point in the parent's coordinates while the list is in
        the parent, or -1. */
    int getItemIndexAt (juce::Point<int> pointInParent) const;

    /** The component of the entry at this index while it is in view in the
        open list, or null. */
    ClickableLabel* getEntryComponent (int index) const;

    /** The list frame and the animator, for owners that need to follow the list. */
    ViewportWithOverlay& getListViewport() noexcept          { return listViewport; }
    const juce::ComponentAnimator& getAnimator() const noexcept { return animator; }

    bool isListOpen() const noexcept        { return isOpen; }

    /** True when the entries show a check box (multiple selection). */
    bool entriesShowCheckBoxes() const noexcept { return multiSelection; }

    /** True when the entries draw no marks (menu mode). */
    bool entriesHideCheckMarks() const noexcept { return menuMode; }
    bool wasOpenedAbove() const noexcept    { return openedAbove; }
    const juce::Font& getFont() const noexcept { return font; }

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void visibilityChanged() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    /** Called after the user clicked an entry. */
    std::function<void()> onChange;

    /** The entries in insertion order. Owners may clear it. */
    juce::OwnedArray<Item> items;

    /** Identifier of the selected entry; -1 in multiple selection. */
    int selectedId = 0;

    /** Identifiers of the selected entries, in entry order (multiple selection). */
    juce::Array<int> selectedIds;

    /** Text drawn in the closed box. */
    juce::String selectedText;

    bool forceOpenBelow = false;
    bool multiSelection = false;
    int itemHeight = 0;
    int itemWidth = 0;
    int dragThreshold = 5;

private:
    void animateListTo (juce::Rectangle<int> bounds);
    void closeAtOnce();
    void stopListeningToParent();
    void pickItem (int itemId);
    bool isInsideList (const juce::Component* c) const;
    void updateEntriesInView();
    void updateEntry (ClickableLabel& entry, int index);

    juce::Component listHolder;
    std::map<int, std::unique_ptr<ClickableLabel>> entriesInView;   // index -> component
    int entryWidthInView = 0;
    ViewportWithOverlay listViewport;
    juce::ComponentAnimator animator;
    juce::Component::SafePointer<juce::Component> listenedParent;

    juce::Font font;
    int animationTime;
    bool drawArrow, menuMode, noDragConflict;
    bool isOpen = false;
    bool openedAbove = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomComboBox)
};
