#pragma once

// MP3 decoding through libmpg123 (SFML 2.5 reads no MP3): whole files for sound buffers and a
// stream for the ambient track. Both decode to signed 16-bit samples at the file's own rate and
// channel count, gapless; neither needs an audio device to decode.
//
// Every SFML sound object opens the audio device when made: without a device SFML writes errors
// for each of them, so the music and sound services first ask audioDeviceAvailable().

#include <SFML/Audio/SoundStream.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct mpg123_handle_struct;

// Whether the default audio device can be opened. Tried once per process (the device is closed
// again at once); the first answer "no" logs one Warning.
bool audioDeviceAvailable();

struct PcmData {
    std::vector<std::int16_t> samples; // interleaved
    unsigned int channelCount = 0;
    unsigned int sampleRate = 0;
};

struct DecodedMp3 {
    PcmData pcm;
    std::string error; // empty on success

    bool ok() const { return error.empty(); }
};

// The whole file. A file that cannot be opened or decoded, or that yields no samples, gives an
// error text.
DecodedMp3 decodeMp3File(const std::filesystem::path& path);

// An MP3 file streamed from disk, decoded about a quarter of a second at a time. Seeking (and
// so looping) is exact to the sample.
class Mp3Stream : public sf::SoundStream {
public:
    Mp3Stream() = default;
    ~Mp3Stream() override;
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Stops the stream and opens `path`; false (stream left empty) when it cannot be decoded.
    bool openFromFile(const std::string& path);

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time timeOffset) override;

private:
    void close();

    std::mutex m_mutex; // SFML reads and seeks on its streaming thread
    mpg123_handle_struct* m_handle = nullptr;
    std::vector<std::int16_t> m_chunk;
    unsigned int m_sampleRate = 0;
};
