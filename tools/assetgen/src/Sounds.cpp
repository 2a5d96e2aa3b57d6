/*
 * Synthesises short effects and a stereo background loop as 16-bit PCM from sine partials and
 * seeded noise. An effect starts as a silent buffer of doubles, tone() mixes notes into it, and
 * finish() fades, levels and converts it, so finish() has to come last. ambient() does its own
 * levelling because its two ends must join. soundJobs() pairs output names with these generators
 * without running them, and peakDbfs() measures the level of a result.
 */
#include "assetgen/Sounds.hpp"

#include "assetgen/Noise.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

namespace {

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

using Buffer = std::vector<double>;

Buffer silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0);
}

// Adds a tone with the given partials (ratio, weight), exponential decay, starting at start seconds.
void tone(Buffer& b, double start, double length, double freq, const std::vector<std::pair<double, double>>& partials,
          double decay, double gain = 1.0, double glide = 0.0) {
    // Both values truncate to whole samples. A note that runs past the end of the buffer is cut
    // there.
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        const double t = i / kRate;
        const double f = freq * (1.0 + glide * t / length);
        // Phase is summed in cycles, sample by sample, because glide moves the pitch: 390 Hz with
        // -0.1 ends near 351 Hz. It is not wrapped at 1, since a wrap would click for partials
        // with ratios such as 2.76.
        phase += f / kRate;
        double v = 0;
        for (const auto& [ratio, weight] : partials)
            v += weight * std::sin(kTwoPi * phase * ratio);
        // A 4 ms ramp starts the note from zero and avoids a click.
        const double attack = std::min(1.0, t / 0.004);
        b[s0 + i] += gain * v * attack * std::exp(-t * decay);
    }
}

// 5 ms fades at both ends, then scaling so the peak sits at peakDb dBFS.
Pcm finish(Buffer b, double peakDb, unsigned channels = 1) {
    const size_t fade = static_cast<size_t>(0.005 * kRate) * channels;
    // The first and last values become exactly 0. The size check keeps the mirrored index from
    // going below zero in a buffer shorter than the fade.
    for (size_t i = 0; i < fade && i < b.size(); ++i) {
        const double k = static_cast<double>(i) / fade;
        b[i] *= k;
        b[b.size() - 1 - i] *= k;
    }
    double peak = 0;
    for (double v : b)
        peak = std::max(peak, std::abs(v));
    // The peak is taken after the fades, so it is the level really heard. -6 dB gives 0.501, a top
    // sample of about 16422. An all-zero buffer stays zero instead of dividing by zero.
    const double scale = peak > 0 ? std::pow(10.0, peakDb / 20.0) / peak : 0.0;
    Pcm pcm;
    pcm.sampleRate = static_cast<unsigned>(kRate);
    pcm.channels = channels;
    pcm.samples.reserve(b.size());
    for (double v : b)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767.0)));
    return pcm;
}

Pcm tap(int number) {
    // A semitone higher per number, with a timbre that shifts from round to bright.
    const double length = 0.04 + 0.008 * number;
    Buffer b = silence(length);
    // Number 1 lasts 48 ms at 660 Hz, number 10 lasts 120 ms at about 1110 Hz.
    const double f = 660.0 * std::pow(2.0, (number - 1) / 12.0);
    const double bright = (number - 1) / 9.0;
    tone(b, 0, length, f, {{1, 1.0}, {2, 0.3 * bright}, {3, 0.5 * (1 - bright)}, {4.2, 0.15 * bright}},
         60 + number * 4);
    // Seeding with the number makes the click repeatable. It covers 176 samples and the shortest
    // buffer has 2116, so the loop needs no bounds check.
    Rng rng(static_cast<std::uint64_t>(number));
    for (size_t i = 0; i < static_cast<size_t>(0.004 * kRate); ++i)
        b[i] += (rng.uniform(-1, 1)) * 0.3 * (1 - i / (0.004 * kRate));
    return finish(b, -6);
}

Pcm tapReturn() {
    Buffer b = silence(0.18);
    tone(b, 0.0, 0.09, 520, {{1, 1}, {2, 0.2}}, 18);
    tone(b, 0.09, 0.09, 390, {{1, 1}, {2, 0.2}}, 18, 1.0, -0.1);
    return finish(b, -6);
}

const std::vector<std::pair<double, double>> kBell = {{1, 1}, {2.0, 0.4}, {2.76, 0.25}, {5.4, 0.1}};

Pcm success() {
    Buffer b = silence(0.75);
    const double notes[] = {523.25, 659.25, 783.99};
    // Each note rings to the end of the buffer, so the three build up into a chord.
    for (int i = 0; i < 3; ++i)
        tone(b, i * 0.12, 0.75 - i * 0.12, notes[i], kBell, 5.0);
    return finish(b, -5);
}

Pcm error() {
    Buffer b = silence(0.5);
    const std::vector<std::pair<double, double>> buzz = {{1, 1}, {3, 0.33}, {5, 0.2}, {7, 0.14}};
    tone(b, 0.0, 0.2, 220, buzz, 6, 1.0, -0.08);
    tone(b, 0.25, 0.25, 175, buzz, 6, 1.0, -0.1);
    return finish(b, -6);
}

Pcm fanfare() {
    Buffer b = silence(2.2);
    const std::vector<std::pair<double, double>> brass = {{1, 1}, {2, 0.6}, {3, 0.4}, {4, 0.25}, {5, 0.12}};
    const double notes[][3] = {{392.0, 0.0, 0.25}, {523.25, 0.25, 0.25}, {659.25, 0.5, 0.25}, {783.99, 0.75, 1.4}};
    // Rows hold frequency, start and length. The extra 0.05 s overlaps the next note, and the last
    // note ends with the 2.2 s buffer.
    for (const auto& n : notes)
        tone(b, n[1], n[2] + 0.05, n[0], brass, n[2] > 1 ? 1.8 : 4.0);
    tone(b, 0.75, 1.4, 523.25, brass, 1.8, 0.6);
    tone(b, 0.75, 1.4, 659.25, brass, 1.8, 0.5);
    return finish(b, -4);
}

Pcm chime() {
    Buffer b = silence(1.0);
    tone(b, 0, 1.0, 1318.5, kBell, 4.0);
    tone(b, 0.08, 0.92, 1975.5, kBell, 5.0, 0.5);
    return finish(b, -8);
}

// One-pole low-pass filter state.
struct LowPass {
    // y carries the last output into the next call, so each noise stream needs its own filter. A
    // smaller k follows the input more slowly and sounds duller.
    double k, y = 0;
    double operator()(double x) { return y += k * (x - y); }
};

Pcm ambient() {
    constexpr double length = 40.0, fade = 1.0;
    const size_t total = static_cast<size_t>((length + fade) * kRate);
    Buffer left(total, 0.0), right(total, 0.0);
    Rng rng(2024);
    LowPass windL{0.01}, windR{0.012}, waveL{0.03}, waveR{0.028};
    for (size_t i = 0; i < total; ++i) {
        const double t = i / kRate;
        const double gust = 0.6 + 0.4 * valueNoise(5, static_cast<float>(t * 0.4), 0);
        // The swell peaks once in 8 s and 40 s holds five whole periods, so it is in step again at
        // the loop point. Cubing narrows the peaks.
        const double swell = std::pow(0.5 + 0.5 * std::sin(kTwoPi * t / 8.0), 3.0);
        left[i] += windL(rng.uniform(-1, 1)) * 3.0 * gust + waveL(rng.uniform(-1, 1)) * 2.0 * swell;
        right[i] += windR(rng.uniform(-1, 1)) * 3.0 * gust + waveR(rng.uniform(-1, 1)) * 2.0 * (1 - swell * 0.5);
    }
    // Sparse bird chirps at seeded times, each panned.
    for (double t = rng.uniform(0.5f, 2.f); t < length - 1.0; t += rng.uniform(1.5f, 5.f)) {
        const double pan = rng.uniform(0.f, 1.f), base = rng.uniform(2500.f, 4000.f);
        const int chirps = rng.integer(2, 4);
        for (int c = 0; c < chirps; ++c) {
            Buffer chirp = silence(0.08);
            tone(chirp, 0, 0.08, base, {{1, 1}}, 30, 0.25, 0.4);
            // Four chirps starting just before 39 s end by 39.41 s, so they stay out of the tail
            // that is mixed into the head.
            const size_t s0 = static_cast<size_t>((t + c * 0.11) * kRate);
            for (size_t i = 0; i < chirp.size() && s0 + i < total; ++i) {
                left[s0 + i] += chirp[i] * (1 - pan);
                right[s0 + i] += chirp[i] * pan;
            }
        }
    }
    // Crossfade the extra tail into the head, so the loop point is seamless.
    const size_t n = static_cast<size_t>(length * kRate), f = static_cast<size_t>(fade * kRate);
    Buffer out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        double l = left[i], r = right[i];
        if (i < f) {
            // At i = 0 the output is purely left[n], the sample that follows the loop's last one,
            // left[n - 1].
            const double w = static_cast<double>(i) / f;
            l = l * w + left[n + i] * (1 - w);
            r = r * w + right[n + i] * (1 - w);
        }
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    // No fade at the ends: the loop itself is continuous.
    double peak = 0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    Pcm pcm;
    pcm.channels = 2;
    const double scale = std::pow(10.0, -12.0 / 20.0) / peak;
    for (double v : out)
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(v * scale * 32767.0)));
    return pcm;
}

} // namespace

std::vector<SoundJob> soundJobs() {
    std::vector<SoundJob> jobs;
    for (int i = 1; i <= 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "sounds/tap_next-%02d.flac", i);
        // i is captured by value because the job runs after the loop has moved on.
        jobs.push_back({name, [i] { return tap(i); }});
    }
    jobs.push_back({"sounds/tap_return.mp3", tapReturn});
    jobs.push_back({"sounds/success.mp3", success});
    jobs.push_back({"sounds/error.mp3", error});
    jobs.push_back({"sounds/first_time_game.mp3", fanfare});
    jobs.push_back({"sounds/first_time_panel.mp3", chime});
    jobs.push_back({"ambient/all_0.mp3", ambient});
    return jobs;
}

double peakDbfs(const Pcm& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Silent or empty input gives minus infinity. A sample of -32768 counts as 32768, so the
    // result can lie a hair above 0.
    return peak == 0 ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(peak / 32767.0);
}

} // namespace assetgen
