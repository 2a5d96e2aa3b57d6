/*
 * Checks ecs::entity as a plain value: default handles equal null and are not valid, handles serve
 * as map keys, and they sort by slot index and then version. Each test makes its own registry and,
 * where it needs two versions of a slot, destroys an entity and creates another.
 */
#include "ecs/registry.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

static_assert(std::is_trivially_copyable_v<ecs::entity>);
// Rules out a bare integer or an enum.
static_assert(std::is_class_v<ecs::entity>);

namespace {

struct Link {
    ecs::entity target;
    int weight;
};

TEST(Entity, DefaultValuesAreNullAndNotAlive) {
    ecs::registry reg;
    const ecs::entity first = reg.create();

    // Link gives target no value of its own, so the null comes from the entity's default.
    const Link zeroed{};
    const std::vector<ecs::entity> cells(4);
    const std::optional<ecs::entity> empty;

    EXPECT_EQ(ecs::entity{}, ecs::null);
    EXPECT_EQ(zeroed.target, ecs::null);
    EXPECT_NE(zeroed.target, first);
    for (ecs::entity cell : cells) {
        EXPECT_EQ(cell, ecs::null);
        EXPECT_FALSE(reg.valid(cell));
    }
    EXPECT_FALSE(reg.valid(empty.value_or(ecs::entity{})));
    EXPECT_TRUE(reg.valid(first));
}

TEST(Entity, WorksAsKeyOfOrderedAndHashedMaps) {
    ecs::registry reg;
    std::vector<ecs::entity> created;
    for (int i = 0; i < 50; ++i) {
        created.push_back(reg.create());
    }
    // Reuse a few slots so that handles with the same index and other versions exist.
    std::vector<ecs::entity> stale;
    for (int i = 10; i < 20; ++i) {
        reg.destroy(created[i]);
        stale.push_back(created[i]);
        created[i] = reg.create();
    }

    std::map<ecs::entity, int> ordered;
    std::unordered_map<ecs::entity, int> hashed;
    for (int i = 0; i < static_cast<int>(created.size()); ++i) {
        ordered[created[i]] = i;
        hashed[created[i]] = i;
    }
    ASSERT_EQ(ordered.size(), created.size());
    ASSERT_EQ(hashed.size(), created.size());
    // Each old handle shares its slot index with a live key, so a comparison or hash lookup that
    // ignored the version would find it here.
    for (ecs::entity old : stale) {
        EXPECT_EQ(ordered.count(old), 0u);
        EXPECT_EQ(hashed.count(old), 0u);
    }
    for (int i = 0; i < static_cast<int>(created.size()); ++i) {
        EXPECT_EQ(hashed.at(created[i]), i);
    }
}

TEST(Entity, OrderIsSlotIndexThenVersionWithNullLast) {
    ecs::registry reg;
    const ecs::entity a = reg.create();
    const ecs::entity b = reg.create();
    reg.destroy(a);
    const ecs::entity aAgain = reg.create(); // same slot, next version

    EXPECT_LT(a, b);
    EXPECT_LT(a, aAgain);
    // The index decides first: aAgain was created after b, yet its lower slot puts it ahead.
    EXPECT_LT(aAgain, b);
    EXPECT_LT(b, ecs::null);
    EXPECT_NE(a, aAgain);
    EXPECT_NE(ecs::to_integral(a), ecs::to_integral(aAgain));
}

} // namespace
