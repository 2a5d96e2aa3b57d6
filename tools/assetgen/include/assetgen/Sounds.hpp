#pragma once

#include "assetgen/AssetSink.hpp"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct SoundJob {
    std::string path; // relative to the data folder; the extension picks FLAC or MP3
    std::function<Pcm()> synthesize;
};

std::vector<SoundJob> soundJobs();

// Peak of a PCM buffer in dBFS (-inf for silence).
double peakDbfs(const Pcm& pcm);

} // namespace assetgen
