// Runs a harness over files without libFuzzer: every regular file of each folder argument (by name), or each
// file argument, once. A broken property or a crash names the input on standard error.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, so a harness without an initializer still links; the address is then null, which main
// tests before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// Kept at namespace scope because a signal handler receives only the signal number.
std::string current;

// Restoring the default action and raising the signal again lets the process still end by that
// signal, so the caller sees the failure.
extern "C" void reportInput(int sig) {
    const std::string line = "fuzz replay: failed on " + current + "\n";
    [[maybe_unused]] const auto written = ::fwrite(line.data(), 1, line.size(), stderr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// A folder is read without its subfolders and its .txt files are skipped; a path given directly is
// taken whatever its extension.
std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& arg) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(arg)) {
        for (const auto& entry : std::filesystem::directory_iterator(arg))
            if (entry.is_regular_file() && entry.path().extension() != ".txt")
                inputs.push_back(entry.path());
        // Directory iteration has no specified order, so sorting makes runs repeatable.
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(arg);
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    // SIGABRT covers broken properties, since fuzz::fail aborts. The handlers come after the
    // initializer, so a crash in setup is not blamed on an input.
    for (int sig : {SIGABRT, SIGSEGV, SIGFPE, SIGBUS, SIGILL})
        std::signal(sig, reportInput);
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& path : inputsOf(argv[i])) {
            std::ifstream file(path, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
                return 1;
            }
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // Must be set before the harness runs, or the handler would name the previous input.
            current = path.string();
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::printf("fuzz replay: %zu inputs\n", count);
    // Running no input counts as failure, so an empty folder cannot pass for a good replay.
    return count > 0 ? 0 : 1;
}
