/*
 * Checks the vecAlgo helpers that use a std::vector as a list or a set. Vector equality takes
 * order and repeats into account, so the expected lists fix both for each operation. Membership
 * goes by the elements' own equality, which for shared pointers means identity.
 */
#include "Utils/vectorUtils.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
using V = std::vector<int>;

TEST(VecAlgo, MembershipAndUniqueInsertion) {
    V v{3, 1};
    EXPECT_TRUE(vecAlgo::isIn(v, 1));
    EXPECT_FALSE(vecAlgo::isIn(v, 2));
    EXPECT_FALSE(vecAlgo::isIn(V{}, 0));
    // A value already present changes nothing, while a new one goes to the end.
    vecAlgo::addUniqueIn(v, 1);
    vecAlgo::addUniqueIn(v, 2);
    EXPECT_EQ(v, (V{3, 1, 2}));
}

TEST(VecAlgo, RemoveFirstKeepsOrderOfTheRest) {
    V v{4, 5, 4};
    vecAlgo::removeFirstIn(v, 4);
    EXPECT_EQ(v, (V{5, 4}));
    // Removing an absent value is allowed and leaves the list as it was.
    vecAlgo::removeFirstIn(v, 9);
    EXPECT_EQ(v, (V{5, 4}));
}

struct SetOpCase {
    V a;
    V b;
    V expectedAnd;
    V expectedOr;
};

void PrintTo(const SetOpCase& c, std::ostream* os) {
    for (int x : c.a)
        *os << x;
    *os << " with ";
    for (int x : c.b)
        *os << x;
}

class VecAlgoSetOps : public testing::TestWithParam<SetOpCase> {};

TEST_P(VecAlgoSetOps, IntersectionKeepsRepeatsUnionDropsThem) {
    EXPECT_EQ(vecAlgo::vecAnd(GetParam().a, GetParam().b), GetParam().expectedAnd);
    EXPECT_EQ(vecAlgo::vecOr(GetParam().a, GetParam().b), GetParam().expectedOr);
}

// Both results follow the order of a, and the union then appends what only b has. For {1, 1, 2}
// and {1} the intersection keeps both ones, while the union is {1, 2}.
INSTANTIATE_TEST_SUITE_P(Lists, VecAlgoSetOps,
                         testing::Values(SetOpCase{{1, 1, 2}, {2, 3}, {2}, {1, 2, 3}},
                                         SetOpCase{{1, 1, 2}, {1}, {1, 1}, {1, 2}},
                                         SetOpCase{{3, 2, 1}, {1, 2, 3}, {3, 2, 1}, {3, 2, 1}},
                                         SetOpCase{{}, {5, 5}, {}, {5}}));

TEST(VecAlgo, SharedPointersCompareByIdentity) {
    const auto a = std::make_shared<const int>(1);
    const auto b = std::make_shared<const int>(1);
    const std::vector<std::shared_ptr<const int>> first{a, b};
    const std::vector<std::shared_ptr<const int>> second{b};
    // Both pointers lead to the value 1, so a comparison by value would wrongly keep a as well.
    EXPECT_EQ(vecAlgo::vecAnd(first, second), second);
}
} // namespace
