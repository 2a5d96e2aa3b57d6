/*
 * Checks that StableVector keeps its elements in place while it grows and rejects indexes outside
 * its size, and that copies of a LoadingTask are independent. A task's functions receive the task
 * as an argument, so a stored copy changes its own flags and message when it is passed to its own
 * function.
 */
#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {
TEST(StableVector, ReferencesSurviveGrowth) {
    StableVector<std::string> v;
    v.push_back("first");
    std::string& first = v[0];
    // A std::vector would move its elements when it reallocates; here the address and the
    // reference must both outlive 1000 further insertions.
    const std::string* address = &first;
    for (int i = 0; i < 1000; ++i)
        v.push_back(std::to_string(i));
    EXPECT_EQ(&v[0], address);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(v.size(), 1001u);
    // "first" takes index 0, so the number 999 sits at index 1000.
    EXPECT_EQ(v[1000], "999");
}

TEST(StableVector, IndexAtOrBeyondSizeIsOutOfRange) {
    StableVector<int> v;
    try {
        (void)v[0];
        // Reached only if the access did not throw; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Index out of range");
    }
    v.push_back(4);
    EXPECT_EQ(v[0], 4);
    EXPECT_THROW((void)v[1], std::out_of_range);
    // The const form of the access needs its own check.
    const StableVector<int>& constView = v;
    EXPECT_THROW((void)constView[7], std::out_of_range);
}

TEST(StableVector, ClearEmptiesAndRestartsAtZero) {
    StableVector<int> v;
    v.push_back(1);
    v.push_back(2);
    v.clear();
    EXPECT_EQ(v.size(), 0u);
    // The limit is the current size, so an index that was valid before clear must now throw.
    EXPECT_THROW((void)v[0], std::out_of_range);
    v.push_back(3);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], 3);
}

TEST(LoadingTask, NewStepHasFalseFlagsAndNoWaitFunction) {
    int calls = 0;
    LoadingTask task{[&calls](LoadingTask& self) {
                         ++calls;
                         self.message = "Offline computation (this can be long)";
                         self.fnWaiting = true;
                     },
                     "Loading login scene"};
    EXPECT_FALSE(task.fnExecuted);
    EXPECT_FALSE(task.fnFinished);
    EXPECT_FALSE(task.fnWaiting);
    EXPECT_FALSE(task.fnWait);
    EXPECT_EQ(task.message, "Loading login scene");

    StableVector<LoadingTask> queue;
    // The stored copy still refers to the same local counter, but its flags and message are its
    // own, which the last two checks confirm on task.
    queue.push_back(task);
    LoadingTask& stored = queue[0];
    stored.fn(stored);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stored.fnWaiting);
    EXPECT_EQ(stored.message, "Offline computation (this can be long)");
    EXPECT_FALSE(task.fnWaiting);
    EXPECT_EQ(task.message, "Loading login scene");
}

TEST(LoadingTask, CopyCarriesItsOwnCopiesOfTheFunctions) {
    // The counter lives inside the function object. It is 1 when the copy is made, so each side
    // then counts to 2; a shared counter would give the original "3".
    LoadingTask original{[count = 0](LoadingTask& self) mutable { self.message = std::to_string(++count); }, "m"};
    original.fnWait = [](LoadingTask& self) { self.fnFinished = true; };
    original.fn(original);
    LoadingTask copy = original;
    copy.fn(copy);
    original.fn(original);
    EXPECT_EQ(copy.message, "2");
    EXPECT_EQ(original.message, "2");
    copy.fnWait(copy);
    EXPECT_TRUE(copy.fnFinished);
    EXPECT_FALSE(original.fnFinished);
}
} // namespace
