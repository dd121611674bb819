#pragma once

// Helpers shared by the widget tests: mouse events built from the desktop's
// real mouse source, and rendering a component into an image.

#include <dlfcn.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

namespace WidgetTest
{
/** A fresh Xvfb with no window manager lacks the window-manager atoms (such as
    WM_PROTOCOLS) that JUCE looks up without creating when it first talks to the
    X server, and a window opened then fails with BadAtom. This creates them on a
    connection of its own before main() runs; the connection stays open so that
    the server keeps them.
*/
inline const bool windowManagerAtomsCreated = []
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Flush = int (*) (void*);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));

    if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
        return false;

    static void* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                        "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);

    flush (display);
    return true;
}();

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys controlLeftButton { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

/** A mouse event on target at pos, for a press that started at downPos. */
inline juce::MouseEvent makeEvent (juce::Component& target, juce::Point<float> pos,
                                   juce::ModifierKeys mods = leftButton,
                                   juce::Point<float> downPos = { -1.0f, -1.0f },
                                   bool wasDragged = false)
{
    if (downPos.x < 0.0f)
        downPos = pos;

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPos, now, 1, wasDragged);
}

/** Presses and releases the given button at pos without moving. */
inline void click (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods = leftButton)
{
    target.mouseDown (makeEvent (target, pos, mods));
    target.mouseUp (makeEvent (target, pos, mods));
}

/** Puts a component on the desktop as a window of its own and drives the
    desktop's real mouse over it, so that events pass through
    juce::MouseInputSource exactly as a user's do (enter, drag, exit included).
*/
class DesktopMouse
{
public:
    /** How the real pointer is used. followed: it is moved to each event's
        place, for classes that ask where the pointer really is. parked: it
        is taken to the far corner of the screen once, the window put at the
        top left, and never moved again — moving the real X pointer makes the
        server report motion with no button held, which ends a press that a
        test holds while the message loop runs. */
    enum class Pointer { followed, parked };

    explicit DesktopMouse (juce::Component& topLevel, Pointer pointerUse = Pointer::followed)
        : window (topLevel), pointer (pointerUse)
    {
        if (pointer == Pointer::parked)
        {
            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));

            TestSupport::pumpFor (20);
            window.setTopLeftPosition (0, 0);
        }

        window.setVisible (true);
        window.addToDesktop (0);
    }

    ~DesktopMouse()
    {
        if (buttonDown)
            release (lastPosition);

        window.removeFromDesktop();
    }

    void move (juce::Point<float> pos)                                  { send (pos, {}); }
    void press (juce::Point<float> pos, juce::ModifierKeys mods = leftButton) { buttonDown = true; send (pos, mods); }
    void drag (juce::Point<float> pos, juce::ModifierKeys mods = leftButton)  { send (pos, mods); }
    void release (juce::Point<float> pos)                               { buttonDown = false; send (pos, {}); }

private:
    void send (juce::Point<float> pos, juce::ModifierKeys mods)
    {
        lastPosition = pos;

        // The button classes ask where the pointer really is, so it is moved too.
        if (pointer == Pointer::followed)
            juce::Desktop::setMousePosition (window.localPointToGlobal (pos).roundToInt());
        time = juce::jmax (time + 1, juce::Time::currentTimeMillis());

        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    const Pointer pointer;
    juce::Point<float> lastPosition;
    juce::int64 time = 0;
    bool buttonDown = false;
};

/** Renders a component (and its children) into an ARGB image of its size. */
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** True when two colours differ by at most tolerance in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}
}

/** Prints colours readably in test failures. */
namespace juce
{
inline void PrintTo (const Colour& c, std::ostream* os) { *os << c.toDisplayString (true); }
}
