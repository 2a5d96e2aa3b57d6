/*
 * Synthesizes the game's sounds and measures the samples directly, before any encoding. Each sound
 * is held to limits for length, channels and peak level; the ambient track must also loop without
 * a jump, and the tap sounds must rise in pitch.
 */
#include "assetgen/Sounds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace assetgen {
namespace {

// Peaks are in dBFS, where 0 is full scale, so quieter sounds have lower negative values.
struct Expectation {
    double minSeconds, maxSeconds;
    unsigned channels;
    double minPeak, maxPeak;
};

Expectation expected(const std::string& path) {
    static const std::map<std::string, Expectation> table = {
        {"sounds/tap_return.mp3", {0.1, 0.25, 1, -12, -3}},
        {"sounds/success.mp3", {0.4, 1.0, 1, -12, -3}},
        {"sounds/error.mp3", {0.3, 0.7, 1, -12, -3}},
        {"sounds/first_time_game.mp3", {1.5, 3.0, 1, -12, -3}},
        {"sounds/first_time_panel.mp3", {0.5, 1.5, 1, -12, -3}},
        {"ambient/all_0.mp3", {30, 90, 2, -60, -10}},
    };
    const auto it = table.find(path);
    // A path missing from the table is held to the limits of a short mono effect, 0.04 to 0.12
    // seconds, so a new longer sound needs its own row.
    return it != table.end() ? it->second : Expectation{0.04, 0.12, 1, -12, -3};
}

TEST(Sounds, LengthsChannelsPeaksAndFades) {
    const auto jobs = soundJobs();
    ASSERT_EQ(jobs.size(), 16u);
    for (const SoundJob& job : jobs) {
        const Pcm pcm = job.synthesize();
        const Expectation e = expected(job.path);
        // Channels are interleaved, so 88200 stereo samples at 44100 Hz last one second.
        const double seconds = static_cast<double>(pcm.samples.size()) / pcm.channels / pcm.sampleRate;
        EXPECT_EQ(pcm.sampleRate, 44100u) << job.path;
        EXPECT_EQ(pcm.channels, e.channels) << job.path;
        EXPECT_GE(seconds, e.minSeconds) << job.path;
        EXPECT_LE(seconds, e.maxSeconds) << job.path;
        EXPECT_GE(peakDbfs(pcm), e.minPeak) << job.path;
        EXPECT_LE(peakDbfs(pcm), e.maxPeak) << job.path;
        if (e.channels == 1) { // effects start and end from silence
            // 200 is about 0.6 % of the 16-bit range, low enough for a start or end without an
            // audible click.
            EXPECT_LE(std::abs(pcm.samples.front()), 200) << job.path;
            EXPECT_LE(std::abs(pcm.samples.back()), 200) << job.path;
        }
    }
}

TEST(Sounds, AmbientLoopHasNoClick) {
    for (const SoundJob& job : soundJobs()) {
        if (job.path != "ambient/all_0.mp3")
            continue;
        const Pcm pcm = job.synthesize();
        // The step across the loop point is no bigger than the biggest step inside the track.
        int inside = 0;
        // In interleaved stereo the previous sample of the same channel is two places back.
        for (size_t i = 2; i < pcm.samples.size(); i += 2)
            inside = std::max(inside, std::abs(pcm.samples[i] - pcm.samples[i - 2]));
        // The first sample and the last but one both belong to the first channel: with 8 samples,
        // these are indices 0 and 6.
        const int across = std::abs(pcm.samples.front() - pcm.samples[pcm.samples.size() - 2]);
        EXPECT_LE(across, inside);
    }
}

TEST(Sounds, TapsRiseInPitch) {
    // Zero crossings per second grow with the number: a semitone higher each.
    double last = 0;
    // Relies on soundJobs() listing the taps from lowest to highest, as each is compared with the
    // one before.
    for (const SoundJob& job : soundJobs()) {
        if (job.path.find("tap_next") == std::string::npos)
            continue;
        const Pcm pcm = job.synthesize();
        int crossings = 0;
        // Skips the first 200 samples, about 4.5 ms, and counts sign changes in the rest.
        for (size_t i = 200; i < pcm.samples.size(); ++i)
            crossings += (pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0);
        // Dividing by the measured time makes taps of different lengths comparable. A pure tone
        // crosses zero twice per cycle, so 1000 Hz gives about 2000.
        const double rate = crossings / (static_cast<double>(pcm.samples.size() - 200) / pcm.sampleRate);
        EXPECT_GT(rate, last) << job.path;
        last = rate;
    }
}

} // namespace
} // namespace assetgen
