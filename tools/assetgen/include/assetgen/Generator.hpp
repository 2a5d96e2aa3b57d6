#pragma once

#include "assetgen/AssetSink.hpp"
#include "assetgen/ItemList.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// One output file and the work that produces it.
struct Job {
    std::string path; // relative to the data folder
    std::function<void(AssetSink&)> run;
};

// Every picture, animation and sound except the item sheet, in a fixed order.
std::vector<Job> assetJobs();
// Every file the generator owns under the data folder, including "item/items.png".
std::vector<std::string> ownedFiles();

// Runs the jobs on up to threads workers. Results do not depend on the thread count. On failure
// the error of the first failing job (in job order) is rethrown after all workers stop.
void runJobs(const std::vector<Job>& jobs, AssetSink& sink, unsigned threads);

// Draws everything into sink: the jobs, then the item sheet from the drawn pictures.
void generateAll(const std::vector<ItemType>& items, AssetSink& sink, MemorySink& memory, unsigned threads);

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t seed = 1469598103934665603ull);

struct Options {
    std::filesystem::path out;
    std::filesystem::path work;
    std::filesystem::path items;
    std::filesystem::path contactSheet;
    std::string lame = "lame";
    unsigned threads = 0; // 0: hardware concurrency
};

// The command: returns the process exit status and prints errors to stderr.
int runGenerator(const Options& options);

} // namespace assetgen
