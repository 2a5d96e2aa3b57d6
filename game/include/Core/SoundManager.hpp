#pragma once

// Sound effects by kind. The play hook lets tests and tools observe what would play.

#include <functional>

enum class SoundEnum {
    BUTTON_NEXT = 0,
    BUTTON_RETURN = 1,
    SUCCESS = 2,
    S_ERROR = 3,
    FIRST_TIME_GAME = 4,
    FIRST_TIME_PANEL = 5
};

class SoundManager {
public:
    // Plays one recording of the kind; with a hook set, only calls the hook.
    static void playRandom(SoundEnum soundEnum);
    // An empty function removes the hook.
    static void setPlayHook(std::function<void(SoundEnum)> hook);

private:
    static std::function<void(SoundEnum)> m_playHook;
};
