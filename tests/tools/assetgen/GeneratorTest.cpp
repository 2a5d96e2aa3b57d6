/*
 * Runs the asset jobs into in-memory sinks and checks what the build relies on: the same output
 * for one or four threads, a fixed list of owned files without repeats, a predictable error when
 * several jobs fail, and a hash that reacts to content and order.
 */
#include "assetgen/Generator.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace assetgen {
namespace {

bool sameImage(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize())
        return false;
    // Four bytes per pixel; the sizes are already equal here, so one length serves both buffers.
    const size_t bytes = static_cast<size_t>(a.getSize().x) * a.getSize().y * 4;
    return std::equal(a.getPixelsPtr(), a.getPixelsPtr() + bytes, b.getPixelsPtr());
}

TEST(Generator, OutputDoesNotDependOnThreads) {
    std::vector<Job> jobs = assetJobs();
    // A spread of pictures, a sheet and a GIF keeps the test quick.
    std::vector<Job> some;
    // Sounds are left out because only images and GIFs are compared below.
    for (size_t i = 0; i < jobs.size(); i += 9)
        if (jobs[i].path.find(".mp3") == std::string::npos)
            some.push_back(jobs[i]);
    MemorySink one, many;
    runJobs(some, one, 1);
    runJobs(some, many, 4);
    ASSERT_EQ(one.images.size(), many.images.size());
    ASSERT_FALSE(one.images.empty());
    // at() throws for an absent path, so with equal counts both runs must hold the same paths.
    for (const auto& [path, image] : one.images)
        EXPECT_TRUE(sameImage(image, many.images.at(path))) << path;
    // Comparing encoded bytes covers palette, frames and delays at once.
    for (const auto& [path, gif] : one.gifs)
        EXPECT_EQ(encodeGif(gif), encodeGif(many.gifs.at(path))) << path;
}

TEST(Generator, OwnsEachFileOnce) {
    const std::vector<std::string> files = ownedFiles();
    const std::set<std::string> unique(files.begin(), files.end());
    EXPECT_EQ(unique.size(), files.size());
    EXPECT_EQ(files.size(), 246u); // 230 pictures, the item sheet among them, and 16 sounds
    EXPECT_TRUE(unique.count("item/items.png"));
    EXPECT_TRUE(unique.count("ui/lock.png"));
}

// Jobs 2 and 6 both throw, and the message must be that of job 2, the earlier in the list.
TEST(Generator, FirstFailingJobInOrderIsReported) {
    std::vector<Job> jobs;
    for (int i = 0; i < 8; ++i)
        jobs.push_back({"job" + std::to_string(i), [i](AssetSink&) {
                            if (i == 2 || i == 6)
                                throw std::runtime_error("job " + std::to_string(i) + " failed");
                        }});
    MemorySink sink;
    try {
        runJobs(jobs, sink, 1);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "job 2 failed");
    }
}

TEST(Generator, HashDependsOnEveryByte) {
    EXPECT_NE(fnv1a("item list a"), fnv1a("item list b"));
    // The same bytes in another order must hash differently, which a plain sum would not manage.
    EXPECT_NE(fnv1a("ab"), fnv1a("ba"));
    EXPECT_EQ(fnv1a("same"), fnv1a("same"));
}

} // namespace
} // namespace assetgen
