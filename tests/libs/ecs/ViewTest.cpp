/*
 * Checks how ecs views walk and filter entities, and what may happen to the registry during a
 * walk. Order tests apply a chain of operations to one registry and compare the views as text
 * after each. Access tests cover contains, get, size and constness, and views of types that have
 * no components. Two parameterised suites then run a table of operations, one in the middle of a
 * walk, the other while a pointer to a Pos is held, and require that the walk or the pointer is
 * not disturbed.
 */
#include "TestComponents.hpp"

#include "ecs/registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace ecs_test;

// A strict comparison, so equal y values count as ties, which the sort has to leave in their
// current order.
bool byY(const Pos& a, const Pos& b) {
    return a.y < b.y;
}

// One scenario, step by step; after each step the four views must read as given.
struct OrderStep {
    std::string what;
    // Gets the map from name to entity as well as Names, so a step can look up entities made by
    // earlier steps and register new ones.
    std::function<void(ecs::registry&, std::map<std::string, ecs::entity>&, Names&)> apply;
    std::string pos;          // view<Pos>
    std::string velPos;       // view<Vel, Pos>
    std::string posVel;       // view<Pos, Vel>
    std::string posNotTagged; // view<Pos>(exclude<Hidden, Preview, Marked>)
};

TEST(ViewOrder, StorageAndViewOrdersFollowEachOperation) {
    using Map = std::map<std::string, ecs::entity>;
    // A two-type view takes its order from the first type and uses the second as a filter. After
    // the first step Pos holds a b c d e and Vel holds e c a, so view<Vel, Pos> reads "e c a" and
    // view<Pos, Vel> reads "a c e".
    const std::vector<OrderStep> steps{
        {"creates, then Vel emplaced in the order e c a",
         [](ecs::registry& reg, Map& m, Names& names) {
             const std::vector<std::pair<std::string, int>> ys{{"a", 2}, {"b", 1}, {"c", 3}, {"d", 0}, {"e", 2}};
             for (const auto& [name, y] : ys) {
                 m[name] = reg.create();
                 names.add(m[name], name);
                 reg.emplace<Pos>(m[name], y);
             }
             // Deliberately not the order of creation, otherwise the two-type views would read the
             // same and could not show which type leads.
             for (const char* name : {"e", "c", "a"}) {
                 reg.emplace<Vel>(m[name]);
             }
         },
         "a b c d e", "e c a", "a c e", "a b c d e"},
        {"destroy the middle entity c", [](ecs::registry& reg, Map& m, Names&) { reg.destroy(m["c"]); }, "a b d e",
         "e a", "a e", "a b d e"},
        {"sort by y with the tie a = e = 2", [](ecs::registry& reg, Map&, Names&) { reg.sort<Pos>(byY); }, "d b a e",
         "e a", "a e", "d b a e"},
        {"emplace after the sort goes last",
         [](ecs::registry& reg, Map& m, Names& names) {
             m["f"] = reg.create();
             names.add(m["f"], "f");
             // The lowest y of all still lands at the end: a sort orders the storage once and does
             // not keep it sorted for later emplaces.
             reg.emplace<Pos>(m["f"], -5);
         },
         "d b a e f", "e a", "a e", "d b a e f"},
        {"two-type views follow their first type", [](ecs::registry& reg, Map& m, Names&) { reg.emplace<Vel>(m["b"]); },
         "d b a e f", "e a b", "b a e", "d b a e f"},
        {"exclude of three types",
         [](ecs::registry& reg, Map& m, Names&) {
             // Each excluded type sits on a different entity, so having any one of them is enough
             // to be left out, and just b and e remain.
             reg.emplace<Hidden>(m["d"]);
             reg.emplace<Preview>(m["a"]);
             reg.emplace<Marked>(m["f"]);
         },
         "d b a e f", "e a b", "b a e", "b e"},
        {"sorting again keeps ties in their current order",
         [](ecs::registry& reg, Map& m, Names&) {
             // Makes f tie with d at y 0. In the current order d stands before f, so the stable
             // result is "d f b a e".
             reg.get<Pos>(m["f"]).y = 0;
             reg.sort<Pos>(byY);
         },
         "d f b a e", "e a b", "b a e", "b e"},
        {"replacing a value keeps its place",
         [](ecs::registry& reg, Map& m, Names&) { reg.emplace_or_replace<Pos>(m["d"], 99); }, "d f b a e", "e a b",
         "b a e", "b e"},
        {"removing components keeps the others in order",
         [](ecs::registry& reg, Map& m, Names&) {
             // Each removal touches a different view. Without Vel, e leaves the two-type views.
             // Without Hidden, d returns to the filtered one. Without Pos, b leaves them all,
             // though it still has its Vel.
             reg.remove<Vel>(m["e"]);
             reg.remove<Hidden>(m["d"]);
             reg.erase<Pos>(m["b"]);
         },
         "d f a e", "a", "a", "d e"},
    };

    // Lives outside the loop because the steps build on each other, so a failure in one step can
    // bring down those after it.
    ecs::registry reg;
    Map m;
    Names names;
    for (const OrderStep& step : steps) {
        // Names the step in failure messages, since all steps share the same few assertions.
        SCOPED_TRACE(step.what);
        step.apply(reg, m, names);
        EXPECT_EQ(names.order(reg.view<Pos>()), step.pos);
        EXPECT_EQ(names.order(reg.view<Vel, Pos>()), step.velPos);
        EXPECT_EQ(names.order(reg.view<Pos, Vel>()), step.posVel);
        EXPECT_EQ(names.order(reg.view<Pos>(ecs::exclude<Hidden, Preview, Marked>)), step.posNotTagged);

        // each() visits the same sequence as range-for.
        std::string viaEach;
        // Takes Vel first to match velPos. The callback parameters follow the order of the view's
        // types, after the entity.
        reg.view<Vel, Pos>().each(
            [&](ecs::entity e, Vel&, Pos&) { viaEach += (viaEach.empty() ? "" : " ") + names.of(e); });
        EXPECT_EQ(viaEach, step.velPos);
    }
}

// Refers to its belt by handle, so sorting paths by belt id means going from the path to another
// entity and another storage.
struct Path {
    ecs::entity firstBelt;
    int length;
};
struct PersistentId {
    std::optional<unsigned> id;
};

TEST(ViewSort, EntityComparatorMayReadItsOwnAndOtherStorages) {
    ecs::registry reg;
    Names names;
    // Paths named by their first belt's id; two share id 4, and one belt has no id yet.
    const std::vector<std::pair<std::string, std::optional<unsigned>>> belts{
        {"p4a", 4}, {"p1", 1}, {"pNone", std::nullopt}, {"p4b", 4}, {"p0", 0}};
    for (const auto& [name, id] : belts) {
        const ecs::entity belt = reg.create();
        // Belts and paths are separate entities, so a path's id can be reached only through
        // firstBelt.
        reg.emplace<PersistentId>(belt, id);
        const ecs::entity path = reg.create();
        names.add(path, name);
        reg.emplace<Path>(path, belt, static_cast<int>(name.size()));
    }

    // Looks up Path through the registry while Path itself is being sorted, so finding a component
    // by its entity must keep working until the last comparison is done.
    const auto byFirstId = [&reg](ecs::entity l, ecs::entity r) {
        const auto& lid = reg.get<PersistentId>(reg.get<Path>(l).firstBelt).id;
        const auto& rid = reg.get<PersistentId>(reg.get<Path>(r).firstBelt).id;
        // An empty std::optional compares less than one with a value, which puts pNone before p0.
        // The two paths with id 4 compare equal and stay in creation order.
        return lid < rid; // empty first
    };
    reg.sort<Path>(byFirstId);
    EXPECT_EQ(names.order(reg.view<Path>()), "pNone p0 p1 p4a p4b");

    // The component form, with ties on length: p0 p1 keep their order, p4a p4b too.
    reg.sort<Path>([](const Path& l, const Path& r) { return l.length > r.length; });
    // Length is the size of the name: 5 for pNone, 3 for p4a and p4b, 2 for p0 and p1.
    EXPECT_EQ(names.order(reg.view<Path>()), "pNone p4a p4b p0 p1");

    // Components moved with their entities.
    for (ecs::entity path : reg.view<Path>()) {
        // Length was taken from the name at the start, so a component that ended up with another
        // entity would no longer match.
        EXPECT_EQ(reg.get<Path>(path).length, static_cast<int>(names.of(path).size()));
    }
}

TEST(ViewEach, BothCallbackFormsSeeAndChangeTheSameComponents) {
    ecs::registry reg;
    std::vector<ecs::entity> es;
    for (int i = 0; i < 4; ++i) {
        es.push_back(reg.create());
        reg.emplace<Pos>(es.back(), i);
        // Gives Vel to the entities 0 and 2 alone, so the two-type view has something to skip.
        if (i % 2 == 0) {
            reg.emplace<Vel>(es.back(), 10 * i);
        }
    }

    // The form without an entity. Non-const references write into the storage, so entity 2 goes
    // from 2 to 2 + 20 = 22, while entity 1 has no Vel and keeps its 1.
    reg.view<Pos, Vel>().each([](Pos& p, Vel& v) { p.y += v.v; });
    std::vector<ecs::entity> seen;
    reg.view<Pos, Vel>().each([&](ecs::entity e, const Pos& p, const Vel& v) {
        seen.push_back(e);
        EXPECT_EQ(p.y, reg.get<Pos>(e).y);
        // Compares addresses, not values, so a callback that was given a copy would fail.
        EXPECT_EQ(&v, &reg.get<Vel>(e));
    });
    EXPECT_EQ(seen, (std::vector<ecs::entity>{es[0], es[2]}));
    EXPECT_EQ(reg.get<Pos>(es[2]).y, 22);
    EXPECT_EQ(reg.get<Pos>(es[1]).y, 1);
}

TEST(ViewAccess, GetContainsAndSizeAnswerForTheView) {
    ecs::registry reg;
    const ecs::entity both = reg.create();
    reg.emplace<Pos>(both, 1);
    reg.emplace<Vel>(both, 2);
    const ecs::entity posOnly = reg.create();
    reg.emplace<Pos>(posOnly, 3);
    const ecs::entity hidden = reg.create();
    reg.emplace<Pos>(hidden, 4);
    reg.emplace<Vel>(hidden, 5);
    reg.emplace<Hidden>(hidden);
    const ecs::entity stale = reg.create();
    reg.emplace<Pos>(stale);
    reg.emplace<Vel>(stale);
    // Had both components, so contains must turn it down for the stale handle and not for its
    // types.
    reg.destroy(stale);

    // One entity per reason: posOnly lacks Vel, hidden has an excluded type, stale is destroyed
    // and null is no entity.
    auto view = reg.view<Pos, Vel>(ecs::exclude<Hidden>);
    EXPECT_TRUE(view.contains(both));
    EXPECT_FALSE(view.contains(posOnly));
    EXPECT_FALSE(view.contains(hidden));
    EXPECT_FALSE(view.contains(stale));
    EXPECT_FALSE(view.contains(ecs::null));

    auto [p, v] = view.get<Pos, Vel>(both);
    EXPECT_EQ(p.y + v.v, 3);
    view.get<Vel>(both).v = 7;
    EXPECT_EQ(reg.get<Vel>(both).v, 7);

    // Counts both, posOnly and hidden. The destroyed entity has left the storage and is not
    // counted.
    EXPECT_EQ(reg.view<Pos>().size(), 3u);
    EXPECT_EQ(reg.view<Preview>().size(), 0u);
}

// Nothing in these tests emplaces it, so a view that names it works on a type without any
// component.
struct OnlyInConstTest {};

TEST(ViewAccess, ConstViewsGiveConstAccessAndUnusedTypesGiveEmptyViews) {
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e, 5);
    const ecs::registry& ro = reg;

    auto view = ro.view<Pos>();
    static_assert(std::is_same_v<decltype(view.get<Pos>(e)), const Pos&>);
    static_assert(std::is_same_v<decltype(reg.view<const Pos>().get<Pos>(e)), const Pos&>);
    static_assert(std::is_same_v<decltype(reg.view<Pos>().get<Pos>(e)), Pos&>);
    int sum = 0;
    view.each([&](const Pos& p) { sum += p.y; });
    EXPECT_EQ(sum, 5);

    int visits = 0;
    // A view that requires a type nobody has must be empty, whether that type stands alone or
    // second after Pos, so neither loop adds to visits.
    for (ecs::entity unused : ro.view<OnlyInConstTest>()) {
        (void)unused;
        ++visits;
    }
    for (ecs::entity unused : ro.view<Pos, OnlyInConstTest>()) {
        (void)unused;
        ++visits;
    }
    // Excluding a type nobody has filters nothing out, so the single Pos is visited. This is the
    // one visit expected below.
    ro.view<Pos>(ecs::exclude<OnlyInConstTest>).each([&](const Pos&) { ++visits; });
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(ro.view<OnlyInConstTest>().contains(e));
    EXPECT_EQ(ro.view<OnlyInConstTest>().size(), 0u);
}

TEST(ViewAccess, ViewMadeBeforeTheStorageExistsSeesLaterComponents) {
    ecs::registry reg;
    // Made while no Marked exists. The view must not fix its answer at this point, since the
    // emplace that follows has to show up in it.
    auto view = reg.view<Marked>();
    const ecs::entity e = reg.create();
    reg.emplace<Marked>(e);
    EXPECT_TRUE(view.contains(e));
    EXPECT_EQ(view.size(), 1u);
}

TEST(ViewEach, WalkEndsWhenTheCallbackThrowsAndNestedWalksMayRead) {
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e, 1);
    reg.emplace<Vel>(e, 2);

    int inner = 0;
    // Both walks go over Pos at the same time, which is allowed because neither changes the
    // structure. The inner one adds 1 + 2 once.
    reg.view<Pos>().each(
        [&](Pos&) { reg.view<Pos, Vel>().each([&](const Pos& p, const Vel& v) { inner += p.y + v.v; }); });
    EXPECT_EQ(inner, 3);

    const auto throwing = [](Pos&, Vel&) { throw std::runtime_error("stop"); };
    auto filteredView = reg.view<Pos, Vel>(ecs::exclude<Hidden>);
    // The exception must reach the caller unchanged and still end the walk on its way out.
    EXPECT_THROW(filteredView.each(throwing), std::runtime_error);
    // No walk is left behind: structural changes are accepted again.
    const ecs::entity other = reg.create();
    // These changes touch Pos and Vel, the types whose walk was cut short, so a walk still counted
    // as running would show up here.
    reg.emplace<Pos>(other, 5);
    reg.remove<Vel>(e);
    reg.sort<Pos>([](const Pos& a, const Pos& b) { return a.y > b.y; });
    EXPECT_EQ(reg.view<Pos>().size(), 2u);
    // The new entity has y 5 against 1, so being first shows that the sort really took effect
    // after the aborted walk.
    EXPECT_EQ(*reg.view<Pos>().begin(), other);
}

// Operations that must leave a walk over view<Pos>(exclude<Hidden>) undisturbed.
struct AllowedChange {
    std::string name;
    // Called once per visited entity, from inside the loop or callback, so it has to work when
    // repeated within one walk.
    std::function<void(ecs::registry&, ecs::entity current)> apply;
};

void PrintTo(const AllowedChange& c, std::ostream* os) {
    *os << c.name;
}

class ViewWalkAllowed : public testing::TestWithParam<AllowedChange> {};

// Six entities with Pos, of which es[4] is hidden and so skipped by the walk. velOnly is not
// returned: it is there so that Vel already holds an entity outside the walk when a change touches
// it.
std::vector<ecs::entity> makeWalkFixture(ecs::registry& reg) {
    std::vector<ecs::entity> es;
    for (int i = 0; i < 6; ++i) {
        es.push_back(reg.create());
        reg.emplace<Pos>(es.back(), i);
    }
    reg.emplace<Hidden>(es[4]);
    const ecs::entity velOnly = reg.create();
    reg.emplace<Vel>(velOnly);
    return es;
}

TEST_P(ViewWalkAllowed, RangeForAndEachVisitEveryEntityOnce) {
    // Both ways of walking must give the same visits. The registry is built anew for each, because
    // the change under test leaves it altered.
    for (bool useEach : {false, true}) {
        SCOPED_TRACE(useEach ? "each" : "range-for");
        ecs::registry reg;
        const std::vector<ecs::entity> es = makeWalkFixture(reg);
        const std::vector<ecs::entity> expected{es[0], es[1], es[2], es[3], es[5]};
        std::vector<ecs::entity> seen;
        auto view = reg.view<Pos>(ecs::exclude<Hidden>);
        if (useEach) {
            view.each([&](ecs::entity e, Pos&) {
                seen.push_back(e);
                // Runs after the entity is recorded and before the walk moves on, so the step to
                // the next entity happens on the changed registry.
                GetParam().apply(reg, e);
            });
        } else {
            for (ecs::entity e : view) {
                seen.push_back(e);
                GetParam().apply(reg, e);
            }
        }
        EXPECT_EQ(seen, expected);
    }
}

// The changes leave alone which entities have Pos or Hidden, and the order of Pos, since those
// decide the walk. Replacing the Pos of the current entity is allowed because it writes a value in
// place.
INSTANTIATE_TEST_SUITE_P(
    View, ViewWalkAllowed,
    testing::Values(AllowedChange{"CreateEntities", [](ecs::registry& reg, ecs::entity) { reg.create(); }},
                    AllowedChange{"EmplaceOtherTypeOnCurrent",
                                  [](ecs::registry& reg, ecs::entity e) { reg.emplace<Vel>(e, 1); }},
                    AllowedChange{"CreateAndDestroyEntitiesOfOtherTypes",
                                  [](ecs::registry& reg, ecs::entity) {
                                      // The path entity stays, so Vel and Marked grow with every
                                      // visit, while other is destroyed at once, so Preview fills
                                      // and empties again during the walk.
                                      const ecs::entity path = reg.create();
                                      reg.emplace<Vel>(path);
                                      reg.emplace<Marked>(path);
                                      const ecs::entity other = reg.create();
                                      reg.emplace<Preview>(other);
                                      reg.destroy(other);
                                  }},
                    AllowedChange{"DestroyBatchOfOtherTypes",
                                  [](ecs::registry& reg, ecs::entity) {
                                      std::vector<ecs::entity> batch;
                                      for (int i = 0; i < 3; ++i) {
                                          // After the first visit these creates reuse slots the
                                          // previous batch has freed, so slot reuse during a walk
                                          // is covered too.
                                          batch.push_back(reg.create());
                                          reg.emplace<Vel>(batch.back());
                                      }
                                      reg.destroy(batch.begin(), batch.end());
                                  }},
                    AllowedChange{"RemoveOtherTypeEverywhere",
                                  [](ecs::registry& reg, ecs::entity) {
                                      // Collects first and removes afterwards, because removing
                                      // Vel inside the loop over view<Vel> would change the very
                                      // storage being walked. The first visit finds velOnly, later
                                      // ones find nothing.
                                      std::vector<ecs::entity> withVel;
                                      for (ecs::entity v : reg.view<Vel>()) {
                                          withVel.push_back(v);
                                      }
                                      for (ecs::entity v : withVel) {
                                          reg.remove<Vel>(v);
                                      }
                                  }},
                    AllowedChange{"SortOtherType",
                                  [](ecs::registry& reg, ecs::entity e) {
                                      // Adds the current entity to Vel and then sorts it, so that
                                      // storage both grows and is put in a new order while Pos is
                                      // walked.
                                      reg.emplace_or_replace<Vel>(e, -static_cast<int>(ecs::to_integral(e)));
                                      reg.sort<Vel>([](const Vel& a, const Vel& b) { return a.v < b.v; });
                                  }},
                    AllowedChange{"ReplaceListedComponent",
                                  [](ecs::registry& reg, ecs::entity e) { reg.emplace_or_replace<Pos>(e, 100); }}));

// What may move a reference to a Pos, and what may not.
struct StabilityCase {
    std::string name;
    // Gets held, which has Pos and Vel and whose Pos is being watched, and other, which has Vel
    // alone.
    std::function<void(ecs::registry&, ecs::entity held, ecs::entity other)> apply;
};

void PrintTo(const StabilityCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewPointerStability : public testing::TestWithParam<StabilityCase> {};

TEST_P(ViewPointerStability, OperationsOnOtherTypesNeverMoveAComponent) {
    ecs::registry reg;
    const ecs::entity held = reg.create();
    reg.emplace<Pos>(held, 42);
    reg.emplace<Vel>(held, 1);
    const ecs::entity other = reg.create();
    reg.emplace<Vel>(other, 2);
    // A raw pointer into the storage, kept across the operation. Comparing it with a fresh lookup
    // shows whether the component was moved.
    const Pos* before = &reg.get<Pos>(held);

    GetParam().apply(reg, held, other);

    EXPECT_EQ(&reg.get<Pos>(held), before);
    EXPECT_EQ(before->y, 42);
}

// The listed operations change other types, entities without Pos, or the watched Pos in place. The
// replace case writes 42 again, since the shared check expects that value after every case.
INSTANTIATE_TEST_SUITE_P(
    View, ViewPointerStability,
    testing::Values(StabilityCase{"ManyEmplacesOfAnotherType",
                                  [](ecs::registry& reg, ecs::entity, ecs::entity) {
                                      // Enough emplaces that the Vel storage has to grow far
                                      // beyond its two components, along with the table of
                                      // entities.
                                      for (int i = 0; i < 5000; ++i) {
                                          reg.emplace<Vel>(reg.create(), i);
                                      }
                                  }},
                    StabilityCase{"RemoveAnotherTypeFromTheSameEntity",
                                  [](ecs::registry& reg, ecs::entity held, ecs::entity) { reg.remove<Vel>(held); }},
                    StabilityCase{"DestroyAnEntityWithoutPos",
                                  [](ecs::registry& reg, ecs::entity, ecs::entity other) { reg.destroy(other); }},
                    StabilityCase{"SortAnotherType",
                                  [](ecs::registry& reg, ecs::entity, ecs::entity) {
                                      // held has v 1 and other has v 2, so descending order swaps
                                      // them in Vel. The Pos of held must stay where it is
                                      // although its Vel moves.
                                      reg.sort<Vel>([](const Vel& a, const Vel& b) { return a.v > b.v; });
                                  }},
                    StabilityCase{"ReplaceThePosItself", [](ecs::registry& reg, ecs::entity held,
                                                            ecs::entity) { reg.emplace_or_replace<Pos>(held, 42); }},
                    StabilityCase{"CreateManyEntities", [](ecs::registry& reg, ecs::entity, ecs::entity) {
                                      // Grows the number of entities alone and adds no component,
                                      // so it shows that component addresses do not depend on how
                                      // many entities exist.
                                      for (int i = 0; i < 5000; ++i) {
                                          reg.create();
                                      }
                                  }}));

} // namespace
