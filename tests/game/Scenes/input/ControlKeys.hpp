#pragma once

// The two Control keys on the test's X server. xdotool presses a modifier key together with the lowest key the
// server maps to that modifier, so with the usual map a press of Control_R alone would also hold Control_L.

namespace input_test {

struct ControlKeysHeld {
    bool left = false;
    bool right = false;
};

// Takes Control_L out of the server's Control modifier, so that xdotool presses each Control key alone; the key
// itself stays a key. False when the display or either key is missing, or the server refuses the map.
bool pressControlKeysAlone();
// What the server holds now.
ControlKeysHeld controlKeysHeld();

} // namespace input_test
