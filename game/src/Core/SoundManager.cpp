/*
 * Loads short sounds into memory, grouped by kind, and plays a random one of a kind through a pool
 * of reusable voices. With an audio device and no play hook, loadSoundBuffers has to run before
 * playRandom, which asserts that its kind has buffers. A play hook, when set, takes over
 * playRandom before the device or the buffers are looked at.
 */
#include "Core/SoundManager.hpp"

#include "Core/Audio.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The buffers sit in a deque because an sf::Sound points to its buffer, and adding at the end of a
// deque does not move the elements already there.
std::unordered_map<SoundEnum, std::deque<sf::SoundBuffer>> SoundManager::m_soundBuffers;
std::deque<sf::Sound> SoundManager::m_sounds;
float SoundManager::m_volume = 0;
std::function<void(SoundEnum)> SoundManager::m_playHook;

namespace {

struct SoundFiles {
    SoundEnum kind;
    std::vector<std::string> files;
};

std::vector<SoundFiles> soundTable() {
    std::vector<std::string> taps;
    // The zero is added by hand below 10, giving "tap_next-01.flac" up to "tap_next-10.flac".
    for (int i = 1; i <= 10; ++i)
        taps.push_back((i < 10 ? "tap_next-0" : "tap_next-") + std::to_string(i) + ".flac");
    return {
        {SoundEnum::BUTTON_NEXT, taps},
        {SoundEnum::BUTTON_RETURN, {"tap_return.mp3"}},
        {SoundEnum::SUCCESS, {"success.mp3"}},
        {SoundEnum::S_ERROR, {"error.mp3"}},
        {SoundEnum::FIRST_TIME_GAME, {"first_time_game.mp3"}},
        {SoundEnum::FIRST_TIME_PANEL, {"first_time_panel.mp3"}},
    };
}

bool isMp3(const std::string& name) {
    // For a shorter name size() - 4 would wrap around to a huge position and substr would throw.
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3";
}

bool loadInto(sf::SoundBuffer& buffer, const std::string& path) {
    // Other formats, such as the FLAC taps, are read by SFML from the file; an MP3 is decoded
    // first and handed over as samples.
    if (!isMp3(path))
        return buffer.loadFromFile(path);
    const DecodedMp3 decoded = decodeMp3File(path);
    if (!decoded.ok()) {
        LOG_ERROR(logger, "Can't decode {}: {}", path, decoded.error);
        return false;
    }
    return buffer.loadFromSamples(decoded.pcm.samples.data(), decoded.pcm.samples.size(), decoded.pcm.channelCount,
                                  decoded.pcm.sampleRate);
}

} // namespace

void SoundManager::loadSoundBuffers() {
    if (!audioDeviceAvailable())
        return;
    for (const SoundFiles& entry : soundTable()) {
        std::deque<sf::SoundBuffer>& buffers = m_soundBuffers[entry.kind];
        // Emptied first, so that loading twice does not store each sound twice.
        buffers.clear();
        for (const std::string& file : entry.files) {
            const std::string path = "data/sounds/" + file;
            if (!loadInto(buffers.emplace_back(), path))
                throw std::runtime_error("Couldn't load " + path);
        }
    }
}

void SoundManager::release() {
    // The voices go before the buffers they point to.
    m_sounds.clear();
    m_soundBuffers.clear();
}

void SoundManager::playRandom(SoundEnum kind) {
    if (m_playHook) {
        m_playHook(kind);
        return;
    }
    if (!audioDeviceAvailable())
        return;
    const auto it = m_soundBuffers.find(kind);
    QM_ASSERT(it != m_soundBuffers.end() && !it->second.empty());
    const std::deque<sf::SoundBuffer>& buffers = it->second;
    const sf::SoundBuffer& buffer = buffers[static_cast<std::size_t>(std::rand()) % buffers.size()];

    auto voice = std::find_if(m_sounds.begin(), m_sounds.end(),
                              [](const sf::Sound& sound) { return sound.getStatus() == sf::Sound::Stopped; });
    // The pool grows only when no voice has stopped, so it becomes as large as the number of
    // sounds that overlapped.
    sf::Sound& sound = voice != m_sounds.end() ? *voice : m_sounds.emplace_back();
    sound.setBuffer(buffer);
    sound.setVolume(m_volume);
    sound.play();
}

// Takes effect for sounds started later; one already playing keeps its volume.
void SoundManager::setVolume(float volume) {
    m_volume = std::clamp(volume, 0.f, 100.f);
}

void SoundManager::setPlayHook(std::function<void(SoundEnum)> hook) {
    m_playHook = std::move(hook);
}
