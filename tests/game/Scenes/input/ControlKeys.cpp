/*
 * Each call opens its own connection to the X server and closes it on return, so the two functions
 * share only the server's state. One edits the Control row of the modifier map; the other reads
 * the held keys.
 */
#include "ControlKeys.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

namespace input_test {

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr openDisplay() {
    return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay);
}

} // namespace

bool pressControlKeysAlone() {
    const DisplayPtr display = openDisplay();
    if (!display)
        return false;
    const KeyCode left = XKeysymToKeycode(display.get(), XK_Control_L);
    const KeyCode right = XKeysymToKeycode(display.get(), XK_Control_R);
    if (left == 0 || right == 0)
        return false;
    XModifierKeymap* map = XGetModifierMapping(display.get());
    if (map == nullptr)
        return false;
    // With four keys per modifier, Control's index 2 puts its row at entries 8 to 11.
    KeyCode* const row = map->modifiermap + ControlMapIndex * map->max_keypermod;
    KeyCode* const end = row + map->max_keypermod;
    // Keycode 0 marks an empty slot; the other modifiers' rows go back unchanged.
    std::replace(row, end, left, KeyCode{0});
    // Without Control_R in the row the map isn't sent.
    bool done = std::find(row, end, right) != end;
    if (done)
        done = XSetModifierMapping(display.get(), map) == MappingSuccess;
    XFreeModifiermap(map);
    XSync(display.get(), False);
    return done;
}

ControlKeysHeld controlKeysHeld() {
    const DisplayPtr display = openDisplay();
    if (!display)
        return {};
    char keys[32];
    XQueryKeymap(display.get(), keys);
    const auto held = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display.get(), sym);
        // Keycode 37 is bit 5 of byte 4.
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    return {held(XK_Control_L), held(XK_Control_R)};
}

} // namespace input_test
