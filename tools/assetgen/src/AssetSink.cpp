/*
 * Stores generated pictures, animations and sounds, either as files or in maps in memory. Each
 * file write follows the same path: prepare creates the folder and an empty temporary file, an
 * encoder fills that file, and commit renames it over the final name, so a reader sees the old
 * file or the complete new one. A step that fails after prepare removes the temporary file before
 * throwing WriteError. MP3 output takes a detour through a WAV file and an external encoder
 * started by runProcess.
 */
#include "assetgen/AssetSink.hpp"

#include <SFML/Audio/OutputSoundFile.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace assetgen {

namespace {

void writeWav(const fs::path& file, const Pcm& pcm) {
    {
        // The inner scope destroys the encoder, which finishes and closes the file, before the
        // size is measured below.
        sf::OutputSoundFile out;
        if (!out.openFromFile(file.string(), pcm.sampleRate, pcm.channels))
            throw WriteError("cannot write " + file.string() + ": the sound encoder refused the file");
        out.write(pcm.samples.data(), pcm.samples.size());
    }
    std::error_code ec;
    // file_size returns the largest possible value on error, so the size test alone would accept
    // an unreadable file; ec has to be tested as well.
    if (fs::file_size(file, ec) < 44 || ec)
        throw WriteError("cannot write " + file.string() + ": " + (ec ? ec.message() : "file is truncated"));
}

} // namespace

fs::path temporaryPath(const fs::path& final) {
    // Same folder and extension, so encoders pick the format from the name.
    return final.parent_path() / (final.stem().string() + ".tmp" + final.extension().string());
}

FileSink::FileSink(fs::path root, fs::path work, std::string lame)
    : m_root(std::move(root)), m_work(std::move(work)), m_lame(std::move(lame)) {}

fs::path FileSink::prepare(const std::string& path) const {
    const fs::path final = m_root / path;
    std::error_code ec;
    fs::create_directories(final.parent_path(), ec);
    if (ec)
        throw WriteError("cannot write " + final.string() + ": " + ec.message());
    const fs::path temporary = temporaryPath(final);
    // Probe the folder so an unwritable one reports the system's reason.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw WriteError("cannot write " + final.string() + ": " + std::strerror(errno));
    ::close(fd);
    // The probe leaves an empty file under this name, so a caller must either commit it or remove
    // it.
    return temporary;
}

void FileSink::commit(const fs::path& temporary, const std::string& path) const {
    const fs::path final = m_root / path;
    std::error_code ec;
    // On POSIX a rename within one folder replaces an existing file in a single step.
    fs::rename(temporary, final, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw WriteError("cannot write " + final.string() + ": " + ec.message());
    }
}

void FileSink::writeImage(const std::string& path, const sf::Image& image) {
    const fs::path temporary = prepare(path);
    if (!image.saveToFile(temporary.string())) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw WriteError("cannot write " + (m_root / path).string() + ": the PNG encoder failed (disk full?)");
    }
    commit(temporary, path);
}

void FileSink::writeGif(const std::string& path, const GifAnimation& gif) {
    // Encoding comes before prepare, so an inconsistent animation throws while no temporary file
    // exists yet.
    const std::vector<std::uint8_t> bytes = encodeGif(gif);
    const fs::path temporary = prepare(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes; testing the stream before this would overlook a
        // write that fails only at the flush.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw WriteError("cannot write " + (m_root / path).string() + ": " + std::strerror(errno));
        }
    }
    commit(temporary, path);
}

void FileSink::writeSound(const std::string& path, const Pcm& pcm) {
    const fs::path final = m_root / path;
    if (final.extension() != ".mp3") {
        const fs::path temporary = prepare(path);
        try {
            writeWav(temporary, pcm); // OutputSoundFile picks FLAC or WAV from the extension
        } catch (...) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw;
        }
        commit(temporary, path);
        return;
    }
    // The WAV is named by the stem alone: "a/b/click.mp3" goes through "wav/click.wav" in the work
    // folder, and it stays there afterwards.
    const fs::path wav = m_work / "wav" / (fs::path(path).stem().string() + ".wav");
    std::error_code ec;
    fs::create_directories(wav.parent_path(), ec);
    if (ec)
        throw WriteError("cannot write " + wav.string() + ": " + ec.message());
    writeWav(wav, pcm);
    const fs::path temporary = prepare(path);
    const ProcessResult r = runProcess({m_lame, "--quiet", "--noreplaygain", "-b", "128", "--cbr", "-m",
                                        pcm.channels == 1 ? "m" : "j", wav.string(), temporary.string()});
    if (r.status != 0) {
        fs::remove(temporary, ec);
        throw WriteError("lame failed on " + final.string() + " with exit status " + std::to_string(r.status) + ": " +
                         r.errorOutput);
    }
    commit(temporary, path);
}

void MemorySink::writeImage(const std::string& path, const sf::Image& image) {
    // Painters may run on several threads, and a map must not be changed by two at once. A second
    // write to the same path replaces the first.
    std::lock_guard lock(m_mutex);
    images[path] = image;
}

void MemorySink::writeGif(const std::string& path, const GifAnimation& gif) {
    std::lock_guard lock(m_mutex);
    gifs[path] = gif;
}

void MemorySink::writeSound(const std::string& path, const Pcm& pcm) {
    std::lock_guard lock(m_mutex);
    sounds[path] = pcm;
}

// Starts the program with its error stream connected to a pipe, reads that pipe to its end, then
// collects the exit status. The status stays -1 when the pipe or the start fails. argv needs at
// least the program name, which is searched for in PATH.
ProcessResult runProcess(const std::vector<std::string>& argv) {
    ProcessResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        result.errorOutput = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer. The other pointers refer
    // to argv's own strings, which outlive the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        result.errorOutput = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    // Reading ends once the write end is closed everywhere, which is why the parent gave up its
    // copy above. Waiting for the child first could hang, since a child blocks when the pipe is
    // full.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.errorOutput.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, as shells do: signal 9 gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace assetgen
