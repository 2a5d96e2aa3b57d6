/*
 * Holds the ambient and music streams, each built on first use by its accessor and dropped by
 * release. The init, play, stop and volume calls return early when there is no audio device, so
 * none of them builds a stream there. Only init opens the ambient file, so it has to run before
 * playAmbient can be heard.
 */
#include "Core/MusicManager.hpp"

#include "Utils/common.hpp"

#include <algorithm>

std::unique_ptr<Mp3Stream> MusicManager::m_ambient;
std::unique_ptr<Mp3Stream> MusicManager::m_music;

namespace {
constexpr const char* ambientPath = "data/ambient/all_0.mp3";
}

Mp3Stream& MusicManager::ambient() {
    if (!m_ambient)
        m_ambient = std::make_unique<Mp3Stream>();
    return *m_ambient;
}

Mp3Stream& MusicManager::music() {
    if (!m_music)
        m_music = std::make_unique<Mp3Stream>();
    return *m_music;
}

void MusicManager::init() {
    if (!audioDeviceAvailable())
        return;
    ambient().setLoop(true);
    if (!ambient().openFromFile(ambientPath))
        LOG_WARNING(logger, "Can't open {}: no ambient track", ambientPath);
}

// An accessor called after this builds a new stream with no file open, so the ambient track stays
// silent until init runs again.
void MusicManager::release() {
    m_ambient.reset();
    m_music.reset();
}

void MusicManager::playAmbient() {
    if (!audioDeviceAvailable())
        return;
    // A track that failed to open has no channels and stays silent.
    if (ambient().getChannelCount() > 0 && ambient().getStatus() == sf::SoundSource::Stopped)
        ambient().play();
}

void MusicManager::stopAmbient() {
    if (!audioDeviceAvailable())
        return;
    ambient().stop();
}

void MusicManager::setAmbientVolume(float volume) {
    if (!audioDeviceAvailable())
        return;
    // SFML volumes run from 0 to 100: 150 becomes 100 and -5 becomes 0.
    ambient().setVolume(std::clamp(volume, 0.f, 100.f));
}

void MusicManager::setMusicVolume(float volume) {
    if (!audioDeviceAvailable())
        return;
    music().setVolume(std::clamp(volume, 0.f, 100.f));
}
