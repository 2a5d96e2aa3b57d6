/*
 * Checks the audio code from raw decoding up to audible output. Whole-file decoding is compared
 * with the mpg123 command, and the streamed reader is then compared with whole-file decoding, so
 * the second check rests on the first. The sound and music managers keep process-wide state and
 * load by paths relative to the working directory, which is why the cases that load files enter a
 * prepared folder first and the fixture releases both managers afterwards. Cases that need a
 * particular audio output run a probe program in a child process, where the environment or a
 * configuration file selects the OpenAL Soft driver.
 */
#include "Core/Audio.hpp"
#include "Core/MusicManager.hpp"
#include "Core/SoundManager.hpp"
#include "Utils/Logging.hpp"

#include "CoreTestSupport.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace CoreTestSupport;

const std::filesystem::path runFolder = build_paths::binaryDir() / "run";

// Paths below the data folder. The list is fixed, so another MP3 is compared with mpg123 only once
// it is named here.
const char* const shippedMp3s[] = {"sounds/tap_return.mp3",      "sounds/success.mp3",          "sounds/error.mp3",
                                   "sounds/first_time_game.mp3", "sounds/first_time_panel.mp3", "ambient/all_0.mp3"};

// Polls every 10 ms and gives up with false after 30 seconds, so a voice that never ends fails the
// test instead of hanging it. The condition is tested before the clock, so one that already holds
// returns true without a sleep.
template <class Done> bool waitFor(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Reads two bytes, low one first, whatever the byte order of the host: 44 AC gives 0xAC44, which
// is 44100. Plain char may be signed, and without the casts a byte such as 0xAC would be
// sign-extended and spoil the upper bits. The caller makes sure that at + 1 lies inside the
// string.
std::uint16_t le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
// The upper half is widened to 32 bits before the shift, as a 16-bit value would be promoted to a
// signed int and could overflow it. Bytes 80 BB 00 00 give 48000.
std::uint32_t le32(const std::string& s, std::size_t at) {
    return le16(s, at) | std::uint32_t{le16(s, at + 2)} << 16;
}

TEST(Mp3Decoding, ShippedFilesDecodeExactlyAsTheMpg123Tool) {
    const auto folder = freshFolder("Mp3Decoding");
    for (const char* name : shippedMp3s) {
        SCOPED_TRACE(name);
        const auto path = runFolder / "data" / name;
        const DecodedMp3 decoded = decodeMp3File(path);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        const auto raw = folder / "tool.raw";
        const auto wav = folder / "tool.wav";
        // mpg123 runs twice because the raw samples carry neither channel count nor rate; the WAV
        // file of the second run is used for its header alone.
        ASSERT_EQ(runCommand("mpg123 -q -s " + quoted(path.string()) + " > " + quoted(raw.string())).status, 0);
        ASSERT_EQ(runCommand("mpg123 -q -w " + quoted(wav.string()) + " " + quoted(path.string())).status, 0);
        const std::string expected = readFile(raw);
        const std::string header = readFile(wav);
        // The header fields read below end at byte 28: the channel count takes bytes 22 and 23,
        // the sample rate bytes 24 to 27.
        ASSERT_GE(header.size(), 28u);
        EXPECT_EQ(decoded.pcm.channelCount, le16(header, 22));
        EXPECT_EQ(decoded.pcm.sampleRate, le32(header, 24));
        // The factor turns 16-bit samples into bytes. The sizes have to agree before memcmp, which
        // reads expected.size() bytes from the decoded buffer as well.
        ASSERT_EQ(decoded.pcm.samples.size() * 2, expected.size());
        EXPECT_EQ(std::memcmp(decoded.pcm.samples.data(), expected.data(), expected.size()), 0);
    }
}

// A missing file, an empty one, the first 8 bytes of a real recording and 4000 letters must each
// give an error and no samples, so a failed decode can't pass for a very short sound.
TEST(Mp3Decoding, FilesWithoutSamplesAreErrors) {
    const auto folder = freshFolder("Mp3Broken");
    const std::string real = readFile(runFolder / "data/sounds/success.mp3");
    writeFile(folder / "empty.mp3", "");
    writeFile(folder / "cut.mp3", real.substr(0, 8));
    writeFile(folder / "text.mp3", std::string(4000, 'x'));
    for (const char* name : {"missing.mp3", "empty.mp3", "cut.mp3", "text.mp3"}) {
        SCOPED_TRACE(name);
        const DecodedMp3 decoded = decodeMp3File(folder / name);
        EXPECT_FALSE(decoded.ok());
        EXPECT_TRUE(decoded.pcm.samples.empty());
    }
}

// Reads the stream as SFML's streaming thread would.
class ReadableStream : public Mp3Stream {
public:
    using Mp3Stream::onGetData;
    using Mp3Stream::onSeek;
};

TEST(Mp3Stream, ReadsTheWholeFileAndSeeksBackToTheStart) {
    const auto path = runFolder / "data/sounds/first_time_game.mp3";
    const DecodedMp3 decoded = decodeMp3File(path);
    ASSERT_TRUE(decoded.ok());
    // The callbacks are called directly and play() is not, so no streaming thread competes with
    // the test for chunks.
    ReadableStream stream;
    ASSERT_TRUE(stream.openFromFile(path.string()));
    EXPECT_EQ(stream.getChannelCount(), decoded.pcm.channelCount);
    EXPECT_EQ(stream.getSampleRate(), decoded.pcm.sampleRate);

    sf::SoundStream::Chunk chunk{};
    ASSERT_TRUE(stream.onGetData(chunk));
    // A chunk only points at samples held by the stream, and the next onGetData may reuse that
    // memory, so the first chunk is copied for the comparison after the seek.
    const std::vector<sf::Int16> first(chunk.samples, chunk.samples + chunk.sampleCount);
    std::size_t total = first.size();
    int chunks = 1;
    // Samples delivered together with a false result would not be counted, so the total matches
    // only if the last call brings none.
    while (stream.onGetData(chunk)) {
        total += chunk.sampleCount;
        ++chunks;
    }
    EXPECT_EQ(total, decoded.pcm.samples.size());
    EXPECT_GT(chunks, 1);
    // A chunk lasts a quarter of a second: 44100 Hz in stereo gives 44100 / 4 * 2 = 22050 values.
    // Dividing before multiplying keeps the size a multiple of the channel count.
    EXPECT_EQ(first.size(), std::size_t{decoded.pcm.sampleRate / 4 * decoded.pcm.channelCount});

    // The stream is exhausted at this point, so this also shows that a seek revives it after its
    // end.
    stream.onSeek(sf::Time::Zero);
    ASSERT_TRUE(stream.onGetData(chunk));
    EXPECT_EQ(std::vector<sf::Int16>(chunk.samples, chunk.samples + chunk.sampleCount), first);
}

TEST(Mp3Stream, FileThatCannotBeDecodedLeavesItClosed) {
    ReadableStream stream;
    EXPECT_FALSE(stream.openFromFile((runFolder / "data/no_such.mp3").string()));
    sf::SoundStream::Chunk chunk{};
    EXPECT_FALSE(stream.onGetData(chunk));
    EXPECT_EQ(stream.getChannelCount(), 0u);
}

// Puts each case in the run folder, because the managers open files by relative paths such as
// data/sounds/error.mp3.
class SoundTest : public testing::Test {
protected:
    SoundTest() : m_cwd(runFolder) {}
    // Each case starts without voices, as a program does.
    ~SoundTest() override {
        // The destructor body runs before m_cwd is destroyed, so both managers let go while the
        // run folder is still current. Voices left over here would be counted by the size checks
        // of later cases.
        SoundManager::release();
        MusicManager::release();
    }
    WorkingDirectory m_cwd;
};

TEST_F(SoundTest, LoadsEveryRecordingAndTheAmbientTrack) {
    EXPECT_NO_THROW(SoundManager::loadSoundBuffers());
    for (const SoundEnum kind : {SoundEnum::BUTTON_NEXT, SoundEnum::BUTTON_RETURN, SoundEnum::SUCCESS,
                                 SoundEnum::S_ERROR, SoundEnum::FIRST_TIME_GAME, SoundEnum::FIRST_TIME_PANEL})
        SoundManager::playRandom(kind);
    // Stopped voices are reused, so a count of six also means that no earlier sound had ended when
    // a later one began.
    EXPECT_EQ(SoundManager::getVoices().size(), 6u);
    for (const sf::Sound& voice : SoundManager::getVoices())
        EXPECT_GT(voice.getBuffer()->getSampleCount(), 0u);

    MusicManager::init();
    // Only init has run, without playAmbient: opening the track and setting the loop both belong
    // to it.
    EXPECT_GT(MusicManager::getAmbient().getChannelCount(), 0u);
    EXPECT_TRUE(MusicManager::getAmbient().getLoop());
}

TEST_F(SoundTest, VoicesAreReusedOnceStopped) {
    SoundManager::loadSoundBuffers();
    SoundManager::playRandom(SoundEnum::BUTTON_NEXT);
    SoundManager::playRandom(SoundEnum::BUTTON_NEXT);
    const auto& voices = SoundManager::getVoices();
    ASSERT_EQ(voices.size(), 2u);
    const sf::Sound* firstVoice = &voices.front();
    // Both voices must have ended, so that the front one can be Playing below only because the new
    // sound took it.
    ASSERT_TRUE(waitFor(
        [&] { return voices[0].getStatus() == sf::Sound::Stopped && voices[1].getStatus() == sf::Sound::Stopped; }));
    SoundManager::playRandom(SoundEnum::SUCCESS);
    EXPECT_EQ(voices.size(), 2u);
    EXPECT_EQ(&voices.front(), firstVoice);
    EXPECT_EQ(voices.front().getStatus(), sf::Sound::Playing);
}

TEST_F(SoundTest, VolumeAppliesToTheNextSoundOnly) {
    SoundManager::loadSoundBuffers();
    SoundManager::setVolume(80);
    SoundManager::playRandom(SoundEnum::FIRST_TIME_GAME);
    SoundManager::setVolume(10);
    SoundManager::playRandom(SoundEnum::FIRST_TIME_GAME);
    const auto& voices = SoundManager::getVoices();
    ASSERT_EQ(voices.size(), 2u);
    // The first sound must still be under way here, since the point is that setVolume(10) leaves a
    // playing voice alone.
    EXPECT_EQ(voices[0].getStatus(), sf::Sound::Playing);
    // SFML hands the volume to OpenAL as a gain from 0 to 1 and scales it back by 100, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(voices[0].getVolume(), 80, 0.01);
    EXPECT_NEAR(voices[1].getVolume(), 10, 0.01);
    // Values above 100 are clamped when applied. The two earlier voices are still busy, so the
    // third sound gets a voice of its own at the back.
    SoundManager::setVolume(250);
    SoundManager::playRandom(SoundEnum::FIRST_TIME_GAME);
    EXPECT_NEAR(voices.back().getVolume(), 100, 0.01);
}

TEST(SoundHook, TakesThePlaceOfPlaybackWithoutBuffers) {
    std::vector<SoundEnum> played;
    SoundManager::setPlayHook([&](SoundEnum kind) { played.push_back(kind); });
    SoundManager::playRandom(SoundEnum::S_ERROR);
    // The hook refers to the local vector, while the manager outlives this test, so it is removed
    // before the vector goes away.
    SoundManager::setPlayHook({});
    EXPECT_EQ(played, std::vector<SoundEnum>{SoundEnum::S_ERROR});
    EXPECT_TRUE(SoundManager::getVoices().empty());
}

TEST(SoundDeathTest, PlayingAKindWithoutRecordingIsAProgrammingError) {
    // The threadsafe style starts the test binary anew for the child, so buffers loaded by earlier
    // tests are absent there and SUCCESS has no recording.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SoundManager::playRandom(SoundEnum::SUCCESS), testing::KilledBySignal(SIGABRT), "Assertion failed");
}

TEST(SoundFiles, ASoundThatCannotBeLoadedStopsTheStart) {
    const std::string real = readFile(runFolder / "data/sounds/error.mp3");
    struct Case {
        const char* file;
        std::string content; // "-": no file
    };
    // MP3 and FLAC are both covered, as either must fail with the same wording.
    const Case cases[] = {{"error.mp3", "-"},
                          {"error.mp3", ""},
                          {"error.mp3", real.substr(0, 8)},
                          {"error.mp3", std::string(3000, 'x')},
                          {"tap_next-07.flac", "not a flac file"}};
    for (const Case& c : cases) {
        // Four cases share one file name, so the content size tells them apart: 1 for the absent
        // file, then 0, 8 and 3000.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.content.size()));
        const auto folder = freshFolder("SoundFiles");
        // Copying a folder creates data/sounds itself but not its parent, which therefore has to
        // exist first.
        std::filesystem::create_directories(folder / "data");
        std::filesystem::copy(runFolder / "data/sounds", folder / "data/sounds");
        // The other recordings stay intact, so the error can come from this file alone.
        std::filesystem::remove(folder / "data/sounds" / c.file);
        if (c.content != "-")
            writeFile(folder / "data/sounds" / c.file, c.content);
        WorkingDirectory cwd(folder);
        try {
            SoundManager::loadSoundBuffers();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Couldn't load data/sounds/") + c.file);
        }
    }
}

TEST(Ambient, MissingTrackIsSilentWithAWarning) {
    const auto folder = freshFolder("AmbientMissing");
    WorkingDirectory cwd(folder);
    Logging::Capture capture;
    MusicManager::init();
    EXPECT_TRUE(capture.contains(Logging::Level::Warning, "Can't open data/ambient/all_0.mp3: no ambient track"));
    // Starting a track that was never opened must leave it stopped and not throw.
    MusicManager::playAmbient();
    EXPECT_EQ(MusicManager::getAmbient().getStatus(), sf::SoundSource::Stopped);
}

TEST_F(SoundTest, AmbientGoesOnWhenStartedAgainAndRestartsAfterAStop) {
    MusicManager::init();
    MusicManager::setAmbientVolume(-5);
    EXPECT_EQ(MusicManager::getAmbient().getVolume(), 0);
    MusicManager::setMusicVolume(250);
    EXPECT_NEAR(MusicManager::getMusic().getVolume(), 100, 0.01);
    MusicManager::playAmbient();
    // The track has to be well past its start, or the next check could not tell going on from
    // starting over.
    ASSERT_TRUE(waitFor([] { return MusicManager::getAmbient().getPlayingOffset() > sf::milliseconds(300); }));
    MusicManager::playAmbient();
    // A restart would put the offset back near zero.
    EXPECT_GT(MusicManager::getAmbient().getPlayingOffset(), sf::milliseconds(300));
    EXPECT_EQ(MusicManager::getAmbient().getStatus(), sf::SoundSource::Playing);
    MusicManager::stopAmbient();
    EXPECT_EQ(MusicManager::getAmbient().getStatus(), sf::SoundSource::Stopped);
    EXPECT_EQ(MusicManager::getAmbient().getPlayingOffset(), sf::Time::Zero);
}

// "nosuch" names no output, so OpenAL Soft finds no device, as on a machine without sound.
TEST(NoAudioDevice, SoundsAndMusicAreSkippedWithOneWarning) {
    struct Case {
        const char* drivers;
        std::size_t warnings;
    };
    // The "null" driver does open a device, though a silent one, so it serves as the control: the
    // warning must come from the lack of a device and not from the lack of sound.
    for (const Case c : {Case{"nosuch", 1}, Case{"null", 0}}) {
        SCOPED_TRACE(c.drivers);
        const auto folder = freshFolder("NoAudioDevice");
        std::filesystem::create_directory_symlink(runFolder / "data", folder / "data");
        const auto errors = folder / "stderr";
        // ALSOFT_DRIVERS is set for the child only, so this process keeps its own output. The
        // probe's folder is fresh, which lets the warnings of this one run be counted.
        const auto run = runCommand("cd " + quoted(folder.string()) + " && ALSOFT_DRIVERS=" + c.drivers + " " +
                                    quoted(coreProbe().string()) + " sounds >/dev/null 2>" + quoted(errors.string()));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile(errors), "");
        std::size_t warnings = 0;
        for (const auto& line : logLines(folder / "cache"))
            warnings += line.find(" WARNING ") != std::string::npos &&
                        line.find("No audio device: music and sounds are off") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings);
    }
}

// OpenAL Soft's WAVE writer records what a player would hear (a child process: the file is
// complete once its audio device closes).
TEST(Playback, SuccessSoundIsWrittenByTheWaveOutput) {
    const auto folder = freshFolder("Playback");
    const auto output = folder / "out.wav";
    writeFile(folder / "alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + output.string() + "\n");
    // ALSOFT_DRIVERS would take precedence over the drivers line of the configuration file, so it
    // is removed from the child's environment.
    const auto run = runCommand("cd " + quoted(runFolder.string()) +
                                " && env -u ALSOFT_DRIVERS ALSOFT_CONF=" + quoted((folder / "alsoft.conf").string()) +
                                " " + quoted(coreProbe().string()) + " play 2>/dev/null");
    ASSERT_EQ(run.status, 0);

    // The writer uses WAVE_FORMAT_EXTENSIBLE, which Python 3.11's wave module refuses: read the
    // chunks here. The sub-format is 16-bit PCM or 32-bit float.
    const std::string wav = readFile(output);
    ASSERT_GE(wav.size(), 12u);
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    ASSERT_EQ(wav.substr(8, 4), "WAVE");
    unsigned int bits = 0;
    std::uint16_t subFormat = 0;
    double peak = 0;
    std::size_t samples = 0;
    // Walks the RIFF chunks: each has a four-letter id and a little-endian size, then its body.
    // The walk ends when no complete 8-byte header is left.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        // The stated size is capped at what the file still holds: at offset 36 of a 100-byte file,
        // a claim of 1000 becomes 100 - 36 - 8 = 56. The loop condition keeps this subtraction
        // from wrapping.
        const std::size_t size = std::min<std::size_t>(le32(wav, at + 4), wav.size() - at - 8);
        if (id == "fmt ") {
            bits = le16(wav, at + 8 + 14);
            // 0xFFFE marks the extensible layout, where the real format code opens the sub-format
            // field at offset 24 of the body. A plain header has the code at offset 0. Code 1 is
            // PCM and 3 is float.
            subFormat = le16(wav, at + 8) == 0xFFFE ? le16(wav, at + 8 + 24) : le16(wav, at + 8);
        } else if (id == "data") {
            // The step comes from the fmt chunk, which precedes the data: 2 bytes for 16 bits, 4
            // for 32. Channels are not separated, and an incomplete sample at the end is left out.
            for (std::size_t i = 0; i + bits / 8 <= size; i += bits / 8, ++samples) {
                const char* p = wav.data() + at + 8 + i;
                double value = 0;
                if (subFormat == 3 && bits == 32) {
                    float f;
                    // Copied instead of cast, since p need not be aligned for a float.
                    std::memcpy(&f, p, 4);
                    value = f;
                } else if (subFormat == 1 && bits == 16) {
                    std::int16_t s;
                    std::memcpy(&s, p, 2);
                    // Brings integers to the range of the float format, so one limit serves both:
                    // -16384 becomes -0.5.
                    value = s / 32768.0;
                }
                peak = std::max(peak, std::abs(value));
            }
        }
        // Chunks are padded to an even length and the size excludes the pad byte: a size of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // Any other format leaves the peak at 0, so it is reported here with its codes instead of
    // looking like silence below.
    ASSERT_TRUE((subFormat == 3 && bits == 32) || (subFormat == 1 && bits == 16)) << subFormat << " " << bits;
    ASSERT_GT(samples, 0u);
    // Decibels relative to full scale: a peak of 0.1 is -20 and passes, 0.01 is -40 and fails.
    // Complete silence gives minus infinity and fails too.
    EXPECT_GT(20 * std::log10(peak), -30.0) << "peak " << peak;
}

} // namespace
