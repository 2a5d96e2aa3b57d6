// offline_tool: writes generated lands and advances save files.
//   offline_tool gen --scenario NAME --seed N [--modules M] [--aligned] --out FILE
//   offline_tool run FILE STEPS [--reference | --no-jumps] [--out FILE] [--stats]

#include "Core/DataLoader/DataLoader.hpp"
#include "OfflineLands.hpp"
#include "offline.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Returns 2, so that a wrong command line can be told from a run that failed, which exits with 1.
int usage() {
    std::cerr << "usage:\n"
                 "  offline_tool gen --scenario NAME --seed N [--modules M] [--aligned] --out FILE\n"
                 "  offline_tool run FILE STEPS [--reference | --no-jumps] [--out FILE] [--stats]\n";
    return 2;
}

// A file that opens but holds broken JSON raises the parser's own exception, which main reports
// like any other error.
nlohmann::json readJson(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("Couldn't load " + path);
    return nlohmann::json::parse(file);
}

void writeJson(const std::string& path, const nlohmann::json& value) {
    std::ofstream file(path);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    file << value.dump();
}

// Reads the item types from the source tree, so the tool needs that folder at run time. Both
// commands call it before they touch a land, and only after their arguments are accepted.
void loadCatalogue() {
    DataLoader::loadAll(readJson((build_paths::sourceDir() / "server/data/item_types.json").string()));
}

int gen(const std::vector<std::string>& args) {
    offlineLands::ScenarioParams params;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Gives the value after the current option and moves the outer index onto it, so the
        // loop's own increment then skips it: at index 0 of "--seed 7" it returns "7" and the loop
        // goes on at 2.
        const auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(args[i] + " needs a value");
            return args[++i];
        };
        if (args[i] == "--scenario")
            params.name = next();
        else if (args[i] == "--seed")
            params.seed = std::stoull(next());
        else if (args[i] == "--modules")
            params.modules = static_cast<std::uint32_t>(std::stoul(next()));
        else if (args[i] == "--aligned")
            params.phases = offlineLands::Phases::Aligned;
        else if (args[i] == "--out")
            out = next();
        else
            return usage();
    }
    // An empty string given as a value counts as missing.
    if (params.name.empty() || out.empty())
        return usage();
    loadCatalogue();
    writeJson(out, offlineLands::generate(params));
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return usage();
    const std::string in = args[0];
    const unsigned long long steps = std::stoull(args[1]);
    // Tested on the 64-bit value, before the cast below could cut it down: 4294967296 would
    // otherwise run as 0 steps. A "-1" is refused here as well, because stoull wraps it to a huge
    // number.
    if (steps > 4294967295ull)
        throw std::invalid_argument("STEPS must fit in 32 bits");
    offlineComp::Options options;
    std::string out;
    bool showStats = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // When both are given, --reference prevails, since stepping every frame also rules out
        // cycle jumps. A trailing --out without a value matches no branch and ends in the usage
        // text.
        if (args[i] == "--reference")
            options.stepEveryFrame = true;
        else if (args[i] == "--no-jumps")
            options.jumpCycles = false;
        else if (args[i] == "--stats")
            showStats = true;
        else if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else
            return usage();
    }
    loadCatalogue();
    const auto save = readJson(in);
    const auto result = offlineComp::computeWithStats(save, static_cast<unsigned>(steps), options);
    const auto& s = result.stats;
    // The group and period figures are filled in only by the cycle loop, so they say nothing about
    // a run made with --reference or --no-jumps.
    if (showStats) {
        std::cout << "setup_us " << s.setup << "\nloop_us " << s.loop << "\nwriteback_us " << s.writeBack
                  << "\nnb_loop " << s.nbLoop << "\nlast_frame_before_jump_to_end " << s.lastFrameBeforeJumpToEnd
                  << "\nobjects " << s.nbObjects() << "\ninserters " << s.nbInserters << "\nqueue_entries "
                  << s.nbQueueEntries << "\nitems_on_belts " << s.nbItemsOnBelts << "\ngroups " << s.nbGroups
                  << "\nperiods_found " << s.periodsFound << "\nperiods_jumped " << s.periodsJumped << "\n";
    }
    // Printed on every successful run, so the result of a --reference run can be compared with
    // that of a jumping run without storing either save.
    std::cout << "hash " << offlineLands::outputHash(result.save) << "\n";
    if (!out.empty())
        writeJson(out, result.save);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Also guarantees that argv + 2 below does not pass the end of the arguments.
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Turns exceptions from parsing, files and the simulation into one line on the error stream
    // and exit code 1.
    try {
        if (command == "gen")
            return gen(args);
        if (command == "run")
            return run(args);
    } catch (const std::exception& e) {
        std::cerr << "offline_tool: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
