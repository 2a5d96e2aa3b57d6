/*
 * Decodes MP3 files through libmpg123, either whole into memory or chunk by chunk for a playing
 * stream, and probes for an output device. Both paths open their file with openMp3 and pull
 * samples with readInto, so they share one sample format. A stream guards its handle with m_mutex,
 * because SFML asks for data from its own streaming thread while other calls come from outside it.
 * Playback is stopped before the handle is closed or replaced.
 */
#include "Core/Audio.hpp"

#include "Utils/common.hpp"

#include <AL/alc.h>
#include <mpg123.h>

#include <memory>

namespace {

void initLibrary() {
    // A function-local static makes mpg123_init run once, even if two threads open files together.
    static const int status = mpg123_init();
    (void)status;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A null handle means failure, with the reason in `error`; the rate and channel count matter just
// when the handle is set.
struct OpenedFile {
    Handle handle;
    long rate = 0;
    int channels = 0;
    std::string error;
};

// A handle on `path` whose output format is locked to signed 16-bit at the file's own rate and
// channel count.
OpenedFile openMp3(const std::string& path) {
    initLibrary();
    OpenedFile file;
    int status = MPG123_OK;
    file.handle.reset(mpg123_new(nullptr, &status));
    if (!file.handle) {
        file.error = mpg123_plain_strerror(status);
        return file;
    }
    mpg123_handle* h = file.handle.get();
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    int encoding = 0;
    // The order matters: the file's own format is read first, then all output formats are cleared,
    // then that single one is allowed.
    if (mpg123_open(h, path.c_str()) != MPG123_OK ||
        mpg123_getformat(h, &file.rate, &file.channels, &encoding) != MPG123_OK || mpg123_format_none(h) != MPG123_OK ||
        mpg123_format(h, file.rate, file.channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        // The message is copied before the reset, since asking for it needs the live handle.
        file.error = mpg123_strerror(h);
        file.handle.reset();
    }
    return file;
}

// Appends up to `bytes` bytes of samples; false at the end or on an error (then `error` is set).
bool readInto(mpg123_handle* h, std::vector<std::int16_t>& out, std::size_t bytes, std::string& error) {
    const std::size_t start = out.size();
    // The decoder writes straight into the grown vector, which is then cut to what arrived. With
    // 1000 samples present and 65536 bytes asked, it grows to 33768; if 4608 bytes arrive, it ends
    // at 3304.
    out.resize(start + bytes / sizeof(std::int16_t));
    std::size_t done = 0;
    const int status = mpg123_read(h, reinterpret_cast<unsigned char*>(out.data() + start), bytes, &done);
    out.resize(start + done / sizeof(std::int16_t));
    if (status == MPG123_OK || status == MPG123_NEW_FORMAT)
        return true;
    if (status != MPG123_DONE)
        error = mpg123_strerror(h);
    return false;
}

bool openAndCloseDefaultDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return false;
    alcCloseDevice(device);
    return true;
}

} // namespace

bool audioDeviceAvailable() {
    // The probe runs once per process and its answer is kept, so the warning appears at most once
    // and a device plugged in later goes unnoticed.
    static const bool available = [] {
        const bool opened = openAndCloseDefaultDevice();
        if (!opened)
            LOG_WARNING(logger, "No audio device: music and sounds are off");
        return opened;
    }();
    return available;
}

DecodedMp3 decodeMp3File(const std::filesystem::path& path) {
    DecodedMp3 result;
    OpenedFile file = openMp3(path.string());
    if (!file.handle) {
        result.error = file.error;
        return result;
    }
    result.pcm.channelCount = static_cast<unsigned int>(file.channels);
    result.pcm.sampleRate = static_cast<unsigned int>(file.rate);
    const std::size_t block = 1 << 16;
    while (readInto(file.handle.get(), result.pcm.samples, block, result.error)) {
    }
    if (result.ok() && result.pcm.samples.empty())
        result.error = "no samples";
    // An error partway through also discards the samples decoded so far: the caller gets the whole
    // file or none of it.
    if (!result.ok())
        result.pcm = {};
    return result;
}

Mp3Stream::~Mp3Stream() {
    // The streaming thread must end here, while this class's onGetData and the handle still exist;
    // the base destructor would be too late.
    stop();
    close();
}

void Mp3Stream::close() {
    std::lock_guard lock(m_mutex);
    if (m_handle != nullptr) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
}

bool Mp3Stream::openFromFile(const std::string& path) {
    stop();
    close();
    OpenedFile file = openMp3(path);
    if (!file.handle)
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_handle = file.handle.release();
        m_sampleRate = static_cast<unsigned int>(file.rate);
    }
    initialize(static_cast<unsigned int>(file.channels), static_cast<unsigned int>(file.rate));
    return true;
}

bool Mp3Stream::onGetData(Chunk& data) {
    std::lock_guard lock(m_mutex);
    m_chunk.clear();
    if (m_handle == nullptr)
        return false;
    // A chunk is a quarter of a second: at 44100 Hz in stereo, 11025 frames or 44100 bytes.
    const std::size_t frames = m_sampleRate / 4;
    const std::size_t bytes = frames * getChannelCount() * sizeof(std::int16_t);
    std::string error;
    // A read may stop short of the chunk at a frame boundary: go on until it is full.
    while (m_chunk.size() * sizeof(std::int16_t) < bytes &&
           readInto(m_handle, m_chunk, bytes - m_chunk.size() * sizeof(std::int16_t), error)) {
    }
    // SFML gets a pointer into m_chunk, so the buffer must stay untouched until the next call
    // refills it.
    data.samples = m_chunk.data();
    data.sampleCount = m_chunk.size();
    // A short last chunk still counts as data; the following call finds nothing and ends the
    // stream.
    return !m_chunk.empty();
}

void Mp3Stream::onSeek(sf::Time timeOffset) {
    std::lock_guard lock(m_mutex);
    if (m_handle == nullptr)
        return;
    // mpg123 seeks in frames, so the channel count plays no part: 1.5 s at 44100 Hz is frame
    // 66150.
    const auto frame = static_cast<off_t>(static_cast<long long>(timeOffset.asMicroseconds()) * m_sampleRate / 1000000);
    mpg123_seek(m_handle, frame, SEEK_SET);
}
