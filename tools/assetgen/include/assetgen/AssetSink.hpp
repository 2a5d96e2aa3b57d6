#pragma once

#include "assetgen/GifWriter.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

struct Pcm {
    unsigned sampleRate = 44100;
    unsigned channels = 1;
    std::vector<std::int16_t> samples; // interleaved
};

// Painters and synthesizers write their results here, by path relative to the data folder.
class AssetSink {
public:
    virtual ~AssetSink() = default;
    virtual void writeImage(const std::string& path, const sf::Image& image) = 0;
    virtual void writeGif(const std::string& path, const GifAnimation& gif) = 0;
    virtual void writeSound(const std::string& path, const Pcm& pcm) = 0;
};

// Where a file is written before it is renamed into place: "lock.png" -> "lock.tmp.png".
std::filesystem::path temporaryPath(const std::filesystem::path& final);

struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes files under a root folder atomically: a temporary name with the same extension in the
// same folder, then a rename. ".mp3" is encoded by lame from a WAV kept in the work folder.
class FileSink : public AssetSink {
public:
    FileSink(std::filesystem::path root, std::filesystem::path work, std::string lame);
    void writeImage(const std::string& path, const sf::Image& image) override;
    void writeGif(const std::string& path, const GifAnimation& gif) override;
    void writeSound(const std::string& path, const Pcm& pcm) override;

private:
    std::filesystem::path prepare(const std::string& path) const; // creates the folder, returns the temp name
    void commit(const std::filesystem::path& temporary, const std::string& path) const;

    std::filesystem::path m_root;
    std::filesystem::path m_work;
    std::string m_lame;
};

// Keeps everything in memory; safe to use from several threads.
class MemorySink : public AssetSink {
public:
    void writeImage(const std::string& path, const sf::Image& image) override;
    void writeGif(const std::string& path, const GifAnimation& gif) override;
    void writeSound(const std::string& path, const Pcm& pcm) override;

    std::map<std::string, sf::Image> images;
    std::map<std::string, GifAnimation> gifs;
    std::map<std::string, Pcm> sounds;

private:
    std::mutex m_mutex;
};

// Sends everything to two sinks (files on disk and a memory copy for the contact sheet).
class TeeSink : public AssetSink {
public:
    TeeSink(AssetSink& a, AssetSink& b) : m_a(a), m_b(b) {}
    void writeImage(const std::string& p, const sf::Image& i) override { m_a.writeImage(p, i), m_b.writeImage(p, i); }
    void writeGif(const std::string& p, const GifAnimation& g) override { m_a.writeGif(p, g), m_b.writeGif(p, g); }
    void writeSound(const std::string& p, const Pcm& s) override { m_a.writeSound(p, s), m_b.writeSound(p, s); }

private:
    AssetSink& m_a;
    AssetSink& m_b;
};

// Runs a program with an argument vector (no shell); returns its exit status and error output.
struct ProcessResult {
    int status = -1;
    std::string errorOutput;
};
ProcessResult runProcess(const std::vector<std::string>& argv);

} // namespace assetgen
