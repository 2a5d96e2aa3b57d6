#pragma once

// Short sound effects by kind: one of the kind's recordings chosen at random, played on the
// first idle voice (a new voice only when none is idle). Main thread only.
// Without an audio device (audioDeviceAvailable) nothing is loaded and nothing plays.

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <deque>
#include <functional>
#include <unordered_map>

enum class SoundEnum {
    BUTTON_NEXT = 0,
    BUTTON_RETURN = 1,
    SUCCESS = 2,
    S_ERROR = 3,
    FIRST_TIME_GAME = 4,
    FIRST_TIME_PANEL = 5,
};

class SoundManager {
public:
    // Loads every recording under "data/sounds/"; throws std::runtime_error("Couldn't load
    // <path>") for a file that cannot be decoded.
    static void loadSoundBuffers();

    // Plays a recording of `kind`, which must have one (programming error otherwise). With a
    // play hook set, only hands `kind` to the hook.
    static void playRandom(SoundEnum kind);

    // For the sounds started afterwards; clamped to 0-100.
    static void setVolume(float volume);

    // Replaces playback (tests, galleries); an empty function restores it.
    static void setPlayHook(std::function<void(SoundEnum)> hook);

    // Destroys the voices, then the recordings. Called at the program's end, while the audio
    // library's own globals still exist.
    static void release();

    // The voices created so far.
    static const std::deque<sf::Sound>& getVoices() { return m_sounds; }

private:
    // Deques: buffers and playing voices must keep their addresses as they grow.
    static std::unordered_map<SoundEnum, std::deque<sf::SoundBuffer>> m_soundBuffers;
    static std::deque<sf::Sound> m_sounds;
    static float m_volume;
    static std::function<void(SoundEnum)> m_playHook;
};
