// The leak check at exit with a live thread whose block of a loaded library's thread-local storage lies 16 bytes
// past a page boundary, the place that tells the runtime's __tls_get_addr hook of GCC 12 and 13 that glibc 2.19's
// header precedes the block. Run with the sanitizer options of scripts/test, the check must end and report the one
// block this program loses, not die in its tracer ("Tracer caught signal 11", "LeakSanitizer has encountered a
// fatal error") and report nothing.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

enum class Block { Unknown, Elsewhere, AtPageOffset16 };

std::mutex mutex;
std::condition_variable changed;
Block block = Block::Unknown;

void* volatile lost;

__attribute__((noinline)) void loseOneBlock() {
    lost = new char[77];
    lost = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    auto* address = library ? reinterpret_cast<void* (*)()>(dlsym(library, "qm_dynamic_tls_block_address")) : nullptr;
    if (!address) {
        std::fprintf(stderr, "can't load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    // Each new thread gets a new block; the allocator's chunks of that size reach the offset within a few hundred.
    constexpr int maxThreads = 20000;
    for (int i = 0; i < maxThreads; ++i) {
        {
            std::lock_guard lock(mutex);
            block = Block::Unknown;
        }
        std::thread thread([address] {
            bool atOffset = reinterpret_cast<std::uintptr_t>(address()) % 4096 == 16;
            {
                std::lock_guard lock(mutex);
                block = atOffset ? Block::AtPageOffset16 : Block::Elsewhere;
            }
            changed.notify_all();
            while (atOffset)
                pause();
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [] { return block != Block::Unknown; });
        if (block == Block::AtPageOffset16) {
            lock.unlock();
            thread.detach();
            std::printf("a block at a page's offset 16 after %d threads\n", i + 1);
            // The leak check runs before the streams are flushed, and may end the process.
            std::fflush(stdout);
            loseOneBlock();
            return 0;
        }
        lock.unlock();
        thread.join();
    }
    std::printf("no block at a page's offset 16 in %d threads\n", maxThreads);
    // Skipped, without the leak check at exit.
    std::fflush(stdout);
    _exit(77);
}
