/*
 * Hands runClient a callback that builds the application on a cache directory and runs it.
 */
#include "Core/Application.hpp"
#include "Core/Entry.hpp"

// Command-line arguments are ignored.
int main() {
    return runClient([](const std::filesystem::path& cache) {
        Application app(cache);
        app.run();
    });
}
