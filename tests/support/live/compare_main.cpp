// offline_live_compare LAND STEPS --out-offline A --out-live B
// LAND is a land of the table, "random:SEED", or a save file. Both sides start from the land's canonical
// save; the two normalised results are written as JSON. Exit status: 0 equal, 2 different, 1 unusable input.

#include "live/LiveLands.hpp"
#include "live/LiveStepper.hpp"
#include "offline.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Returns the exit status for unusable input, so that main can end with it in one statement.
int usage(const std::string& why) {
    std::cerr << "offline_live_compare: " << why << "\n"
              << "usage: offline_live_compare LAND STEPS --out-offline FILE --out-live FILE\n"
              << "  LAND: a land name, random:SEED or a land save file\n";
    return 1;
}

// The whole text must be consumed: "12x", an empty text and a value too large for T all fail, and
// so does "-1" for an unsigned T.
template <class T> bool parseNumber(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A file that could not be opened leaves the stream failed, so the check after writing covers that
// case too.
bool writeJson(const std::string& path, const nlohmann::json& j) {
    std::ofstream out(path);
    out << j.dump(1) << "\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string land;
    std::string stepsText;
    std::string outOffline;
    std::string outLive;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value to take, so it falls through and is treated as a
        // positional argument. Positionals fill LAND first and then STEPS, and options may stand
        // between them.
        if ((arg == "--out-offline" || arg == "--out-live") && i + 1 < argc)
            (arg == "--out-offline" ? outOffline : outLive) = argv[++i];
        else if (land.empty())
            land = arg;
        else if (stepsText.empty())
            stepsText = arg;
        else
            return usage("unexpected argument \"" + arg + "\"");
    }
    if (land.empty() || stepsText.empty() || outOffline.empty() || outLive.empty())
        return usage("LAND, STEPS, --out-offline and --out-live are all needed");
    unsigned steps = 0;
    if (!parseNumber(stepsText, steps))
        return usage("step count \"" + stepsText + "\" is not a number from 0 to 4294967295");

    nlohmann::json raw;
    try {
        const auto& names = live_support::liveLandNames();
        std::uint64_t seed = 0;
        // Table names win over the random prefix, and both win over files, so a save file named
        // like a land needs a path such as ./name.
        if (std::find(names.begin(), names.end(), land) != names.end()) {
            raw = live_support::buildLiveLand(land);
        } else if (land.rfind("random:", 0) == 0) {
            // Skips the seven characters of "random:", so "random:42" gives seed 42.
            if (!parseNumber(land.substr(7), seed))
                return usage("land \"" + land + "\": the seed is not a number");
            raw = live_support::randomLiveLand(seed);
        } else {
            std::ifstream file(land);
            if (!file)
                return usage("land \"" + land + "\" is no land name and no readable file");
            raw = nlohmann::json::parse(file);
        }
    } catch (const std::exception& e) {
        return usage("land \"" + land + "\" cannot be used: " + e.what());
    }

    try {
        // Both sides start from this one save, so changes made merely by loading and rewriting the
        // raw save do not count as differences.
        const nlohmann::json canonical = live_support::canonicalSave(raw);
        const nlohmann::json offline = live_support::normalise(offlineComp::compute(canonical, steps));
        const nlohmann::json live = live_support::normalise(live_support::liveAdvance(canonical, steps));
        // Both files are written before the comparison, so the full results are at hand when the
        // exit status is 2.
        if (!writeJson(outOffline, offline) || !writeJson(outLive, live))
            return usage("cannot write the output files");
        if (const auto d = live_support::firstDifference(offline, live)) {
            std::cout << "different at " << d->pointer << ": offline " << d->left << ", live " << d->right << "\n";
            return 2;
        }
        std::cout << "equal\n";
        return 0;
    } catch (const std::exception& e) {
        return usage("land \"" + land + "\": " + e.what());
    }
}
