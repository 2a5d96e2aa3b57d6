#pragma once

// The looping ambient track of the lands and the music volume. Main thread only; the audio
// library streams on its own thread.
// Without an audio device (audioDeviceAvailable) every call but release does nothing.

#include "Core/Audio.hpp"

#include <memory>

class MusicManager {
public:
    // Sets the ambient track to loop and opens "data/ambient/all_0.mp3"; a file that cannot be
    // opened leaves the track silent (with a Warning).
    static void init();
    // Starts the track when it is stopped; a playing track goes on.
    static void playAmbient();
    // Stops the track: the next start begins at its beginning.
    static void stopAmbient();
    // At once; clamped to 0-100.
    static void setAmbientVolume(float volume);
    static void setMusicVolume(float volume);

    // Destroys both tracks (the next use makes them again). Called at the program's end, while the
    // audio library's own globals still exist: a track destroyed after them writes to a freed buffer.
    static void release();

    static const Mp3Stream& getAmbient() { return ambient(); }
    static const Mp3Stream& getMusic() { return music(); }

private:
    // Made on first use, so that nothing opens the audio device before it is needed.
    static Mp3Stream& ambient();
    static Mp3Stream& music();

    static std::unique_ptr<Mp3Stream> m_ambient;
    // Never opened: carries the music volume.
    static std::unique_ptr<Mp3Stream> m_music;
};
