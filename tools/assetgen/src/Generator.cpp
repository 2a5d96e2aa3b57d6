#include "assetgen/Generator.hpp"

#include "assetgen/ContactSheet.hpp"
#include "assetgen/ItemSheet.hpp"
#include "assetgen/Painting.hpp"
#include "assetgen/Sounds.hpp"

#include <atomic>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace assetgen {

std::vector<Job> assetJobs() {
    std::vector<Job> jobs;
    for (auto group : {entityPictures, vehiclePictures, uiPictures, worldPictures})
        for (Picture& p : group())
            jobs.push_back({p.path, [p](AssetSink& sink) { sink.writeImage(p.path, p.paint().toImage()); }});
    for (Animation& a : helpAnimations())
        jobs.push_back({a.path, [a](AssetSink& sink) {
                            GifAnimation gif;
                            gif.width = 480;
                            gif.height = 270;
                            gif.palette = standardPalette();
                            for (const Canvas& frame : a.paint()) {
                                gif.frames.push_back(toStandardPalette(frame));
                                gif.delays.push_back(10);
                            }
                            sink.writeGif(a.path, gif);
                        }});
    for (SoundJob& s : soundJobs())
        jobs.push_back({s.path, [s](AssetSink& sink) { sink.writeSound(s.path, s.synthesize()); }});
    return jobs;
}

std::vector<std::string> ownedFiles() {
    std::vector<std::string> files;
    for (const Job& j : assetJobs())
        files.push_back(j.path);
    files.push_back("item/items.png");
    return files;
}

void runJobs(const std::vector<Job>& jobs, AssetSink& sink, unsigned threads) {
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(jobs.size());
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size() && !failed; i = next++) {
            try {
                jobs[i].run(sink);
            } catch (...) {
                errors[i] = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}

void generateAll(const std::vector<ItemType>& items, AssetSink& sink, MemorySink& memory, unsigned threads) {
    runJobs(assetJobs(), sink, threads);
    sink.writeImage("item/items.png", paintItemSheet(items, memory.images).toImage());
}

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t h) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string stampOf(const fs::path& items) {
    // The generator's own binary and the item list decide what is drawn.
    const std::uint64_t h = fnv1a(readAll(items), fnv1a(readAll("/proc/self/exe")));
    std::ostringstream s;
    s << std::hex << h << "\n";
    return s.str();
}

bool upToDate(const Options& o, const std::string& stamp) {
    if (readAll(o.work / "stamp") != stamp || !fs::exists(o.contactSheet))
        return false;
    for (const std::string& f : ownedFiles())
        if (!fs::exists(o.out / f))
            return false;
    return true;
}

} // namespace

int runGenerator(const Options& o) {
    try {
        const std::vector<ItemType> items = loadItemList(o.items, paintedItemIds());
        const std::string stamp = stampOf(o.items);
        if (upToDate(o, stamp)) {
            std::cout << "assetgen: up to date\n";
            return 0;
        }
        fs::create_directories(o.work);
        fs::remove(o.work / "stamp");
        // Leftovers of an interrupted run are ours to clear; nothing else in the folder is touched.
        for (const std::string& f : ownedFiles())
            fs::remove(temporaryPath(o.out / f));
        FileSink files(o.out, o.work, o.lame);
        MemorySink memory;
        TeeSink both(files, memory);
        generateAll(items, both, memory, o.threads);

        FileSink sheetSink(o.contactSheet.parent_path(), o.work, o.lame);
        sheetSink.writeImage(o.contactSheet.filename().string(), paintContactSheet(memory).toImage());

        std::ofstream out(o.work / "stamp.tmp", std::ios::trunc);
        out << stamp;
        out.close();
        if (!out)
            throw WriteError("cannot write " + (o.work / "stamp").string());
        fs::rename(o.work / "stamp.tmp", o.work / "stamp");
        std::cout << "assetgen: wrote " << ownedFiles().size() << " files\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        return 1;
    }
}

} // namespace assetgen
