/*
 * Checks what ecs::registry promises its callers: when a handle stops being valid, in which order
 * slots are reused, how components are built, replaced and removed, and when changes() and
 * serial() move. Every test builds its own registry, drives it through calls such as create,
 * emplace, destroy and clear, and reads the result back through queries and views, so nothing
 * carries over between tests. Slot reuse is described by a table of small scripts, and storage
 * order is compared as text made by Names. Within a test the steps depend on order, because later
 * expectations count on slots and components left by earlier ones.
 */
#include "TestComponents.hpp"

#include "ecs/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace ecs_test;

// Stands for a component type the registry has not met, so queries on it must answer without any
// component of that type ever having been added.
struct NeverEmplaced {};

TEST(RegistryValidity, StaleHandleStaysInvalidAcrossThousandsOfReuses) {
    ecs::registry reg;
    std::vector<ecs::entity> old;
    ecs::entity current = reg.create();
    reg.emplace<Pos>(current, 0);
    // With the first create this makes 5001 lives. That has to be more than one slot can live
    // through and no more than two can, or the slot count of 2 below would not hold.
    for (int i = 1; i <= 5000; ++i) {
        reg.destroy(current);
        old.push_back(current);
        current = reg.create();
        reg.emplace<Pos>(current, i);
    }

    // One slot lives max_version + 1 times, then it is retired and a second slot takes over.
    EXPECT_EQ(reg.slots(), 2u);
    EXPECT_EQ(reg.alive(), 1u);
    EXPECT_TRUE(reg.valid(current));
    EXPECT_EQ(reg.get<Pos>(current).y, 5000);

    // If a version wrapped round, two old handles would be equal and the set would be smaller than
    // the vector.
    const std::set<ecs::entity> distinct(old.begin(), old.end());
    EXPECT_EQ(distinct.size(), old.size());
    EXPECT_EQ(distinct.count(current), 0u);
    // ASSERT ends the test at the first bad handle, where EXPECT could print thousands of failures
    // for one cause.
    for (ecs::entity e : old) {
        ASSERT_FALSE(reg.valid(e));
        ASSERT_EQ(reg.try_get<Pos>(e), nullptr);
        ASSERT_FALSE(reg.all_of<Pos>(e));
        // The extra parentheses keep the macro from splitting the template arguments at their
        // comma.
        ASSERT_FALSE((reg.any_of<Pos, Vel>(e)));
        ASSERT_FALSE(reg.view<Pos>().contains(e));
    }
}

TEST(RegistryValidity, RetiredSlotIsNeverHandedOutAgain) {
    ecs::registry reg;
    // The sum is done in std::size_t so that adding 1 to the highest version cannot overflow a
    // narrower type.
    const std::size_t lives = std::size_t{ecs::entity::max_version} + 1;
    ecs::entity e = reg.create();
    // Starts at 1 because the create above was already the first life. After the loop e holds the
    // slot's last version and is still alive.
    for (std::size_t i = 1; i < lives; ++i) {
        reg.destroy(e);
        e = reg.create();
    }
    ASSERT_EQ(reg.slots(), 1u);
    reg.destroy(e);
    const ecs::entity next = reg.create();
    EXPECT_EQ(reg.slots(), 2u);
    // Slot position weighs more than version in the order of handles: e has the highest version of
    // the first slot, yet sorts before a handle of the second.
    EXPECT_LT(e, next);

    // clear() must not bring the retired slot back either.
    reg.clear();
    const ecs::entity afterClear = reg.create();
    // The second slot was freed by clear() and is used again. A count of 3 would mean that slot
    // was lost, and a valid e below that the retired one came back.
    EXPECT_EQ(reg.slots(), 2u);
    EXPECT_FALSE(reg.valid(e));
    EXPECT_FALSE(reg.valid(next));
    EXPECT_TRUE(reg.valid(afterClear));
}

TEST(RegistryValidity, NullAndStaleHandlesAnswerEveryQuery) {
    ecs::registry reg;
    const ecs::entity gone = reg.create();
    reg.emplace<Pos>(gone, 1);
    reg.emplace<Hidden>(gone);
    reg.destroy(gone);
    // The stale handle and the live one now share a slot and differ in version, so a query that
    // looked at the slot alone would wrongly find the components of reused.
    const ecs::entity reused = reg.create(); // takes gone's slot
    reg.emplace<Pos>(reused, 2);
    reg.emplace<Hidden>(reused);

    for (ecs::entity e : {ecs::null, gone}) {
        SCOPED_TRACE(ecs::to_integral(e));
        EXPECT_FALSE(reg.valid(e));
        EXPECT_FALSE((reg.all_of<Pos>(e)));
        EXPECT_FALSE((reg.any_of<Pos, Hidden, NeverEmplaced>(e)));
        EXPECT_EQ(reg.try_get<Pos>(e), nullptr);
        EXPECT_EQ(reg.try_get<NeverEmplaced>(e), nullptr);
        // A handle that is not valid counts as having no components, so remove returns 0 and
        // leaves the storages as they are.
        EXPECT_EQ((reg.remove<Pos, Hidden>(e)), 0u);
        EXPECT_FALSE(reg.view<Pos>().contains(e));
        // Comes last in the loop body: destroying null or a stale handle must do nothing, and the
        // checks after the loop would show if it had hit the live entity instead.
        reg.destroy(e);
    }
    // The live entity of the reused slot was not touched by any of it.
    EXPECT_TRUE(reg.valid(reused));
    EXPECT_EQ(reg.get<Pos>(reused).y, 2);
    EXPECT_TRUE(reg.all_of<Hidden>(reused));
    EXPECT_EQ(reg.alive(), 1u);
}

TEST(RegistryValidity, ClearAdvancesVersionsAndEmptiesStorages) {
    ecs::registry reg;
    std::vector<ecs::entity> before;
    for (int i = 0; i < 6; ++i) {
        before.push_back(reg.create());
        reg.emplace<Pos>(before.back(), i);
    }
    // One slot is already free when clear() runs, so the test covers both kinds: five slots that
    // clear() has to release and one released before it.
    reg.destroy(before[2]);
    reg.clear();

    EXPECT_EQ(reg.alive(), 0u);
    EXPECT_EQ(reg.view<Pos>().size(), 0u);
    std::vector<ecs::entity> after;
    for (int i = 0; i < 6; ++i) {
        after.push_back(reg.create());
    }
    EXPECT_EQ(reg.slots(), 6u);
    for (ecs::entity old : before) {
        EXPECT_FALSE(reg.valid(old));
        // All six slots are in use again, so an equal handle here would mean that some slot came
        // back without a new version.
        EXPECT_EQ(std::count(after.begin(), after.end(), old), 0);
        EXPECT_EQ(reg.try_get<Pos>(old), nullptr);
    }
}

// Builds a registry by a script of creates ("+name") and destroys ("-name"), then reports the
// order in which the next creates land among the existing handles.
struct HandleOrderCase {
    std::string name;
    std::vector<std::string> script;
    // Clears the registry once the script is done, which also resets the order in which free slots
    // are handed out.
    bool clearAfterScript;
    std::vector<std::string> newNames;
    // Names of all live entities sorted by handle.
    std::string expectedOrder;
    // Tells reuse from growth: three creates after clearing two slots give 3, while three after
    // clearing four leave it at 4.
    std::size_t expectedSlots;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const HandleOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryHandleOrder : public testing::TestWithParam<HandleOrderCase> {};

TEST_P(RegistryHandleOrder, SlotsAreHandedOutAsDecided) {
    const HandleOrderCase& c = GetParam();
    ecs::registry reg;
    std::map<std::string, ecs::entity> byName;
    for (const std::string& step : c.script) {
        const std::string name = step.substr(1);
        if (step[0] == '+') {
            byName[name] = reg.create();
        } else {
            // at() throws on a name that is not alive, so a mistyped script fails here and does
            // not quietly destroy a default handle.
            reg.destroy(byName.at(name));
            byName.erase(name);
        }
    }
    if (c.clearAfterScript) {
        reg.clear();
        // The cleared handles are stale, and left in the map they would turn up in the order next
        // to the new ones.
        byName.clear();
    }
    for (const std::string& name : c.newNames) {
        byName[name] = reg.create();
    }

    // Keyed by handle, the map sorts by the registry's own entity order, so walking it lists the
    // names by slot.
    std::map<ecs::entity, std::string> sorted;
    for (const auto& [name, e] : byName) {
        sorted[e] = name;
    }
    std::string order;
    for (const auto& [e, name] : sorted) {
        order += (order.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(order, c.expectedOrder);
    EXPECT_EQ(reg.slots(), c.expectedSlots);
}

// In MostRecentlyReleasedFirst the slots of a b c d are 0 to 3, and b is released before d. So x
// takes slot 3 and y slot 1, which reads "a y c x". Clearing drops that last-in, first-out order:
// p, q and r then get rising slots, although b and d had been released earlier.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryHandleOrder,
    testing::Values(
        HandleOrderCase{"FreshIsCreationOrder", {}, false, {"a", "b", "c", "d"}, "a b c d", 4},
        HandleOrderCase{"ReleasedSlotBeforeNewOne", {"+a", "+b", "+c", "-b"}, false, {"x", "y"}, "a x c y", 4},
        HandleOrderCase{
            "MostRecentlyReleasedFirst", {"+a", "+b", "+c", "+d", "-b", "-d"}, false, {"x", "y"}, "a y c x", 4},
        HandleOrderCase{
            "AfterClearLowestIndexFirst", {"+a", "+b", "+c", "+d", "-b", "-d"}, true, {"p", "q", "r"}, "p q r", 4},
        HandleOrderCase{"AfterClearNewSlotsFollow", {"+a", "+b"}, true, {"p", "q", "r"}, "p q r", 3}));

struct Outline {
    bool highlighted;
    std::vector<int> lines;
};

// An aggregate whose int and float have no initialisers of their own, so they are zero after an
// emplace without arguments only if the registry value-initialises the object.
struct Record {
    int count;
    float speed;
    std::shared_ptr<int> shared;
    ecs::entity owner;
    std::vector<ecs::entity> queue;
};

// Has private members and no default constructor, so emplace can build it only by calling the
// constructor with both arguments.
class Tile {
public:
    Tile(int width, ecs::entity owner) : m_width(width), m_owner(owner) {}
    int width() const { return m_width; }
    ecs::entity owner() const { return m_owner; }

private:
    int m_width;
    ecs::entity m_owner;
};

struct MoveOnly {
    std::unique_ptr<int> value;
};

TEST(RegistryEmplace, ConstructsByTheDecidedForm) {
    ecs::registry reg;
    // Leave used memory behind so that value-initialisation is not satisfied by fresh zero pages.
    for (int i = 0; i < 8; ++i) {
        const ecs::entity junk = reg.create();
        reg.emplace<Record>(junk, 77, 3.5f, std::make_shared<int>(1), junk, std::vector<ecs::entity>{junk});
        reg.destroy(junk);
    }

    // Takes over the slot of the last junk entity, so the handle is a reused one as well.
    const ecs::entity e = reg.create();
    const Record& zero = reg.emplace<Record>(e);
    EXPECT_EQ(zero.count, 0);
    EXPECT_EQ(zero.speed, 0.0f);
    EXPECT_EQ(zero.shared, nullptr);
    // A value-initialised entity equals ecs::null, so a handle nobody has set reads as "no entity"
    // and not as the first slot.
    EXPECT_EQ(zero.owner, ecs::null);
    EXPECT_TRUE(zero.queue.empty());

    const Outline& braced = reg.emplace<Outline>(e, true, std::vector<int>{1, 2});
    EXPECT_TRUE(braced.highlighted);
    EXPECT_EQ(braced.lines, (std::vector<int>{1, 2}));

    const Tile& constructed = reg.emplace<Tile>(e, 3, e);
    EXPECT_EQ(constructed.width(), 3);
    EXPECT_EQ(constructed.owner(), e);

    MoveOnly source{std::make_unique<int>(9)};
    // Read before the move, because source.value is null afterwards. The same address in the
    // stored component proves that ownership moved and no new int was made.
    int* address = source.value.get();
    const MoveOnly& moved = reg.emplace<MoveOnly>(e, std::move(source));
    EXPECT_EQ(moved.value.get(), address);

    const Pos copy{4};
    EXPECT_EQ(reg.emplace<Pos>(e, copy).y, 4);
}

TEST(RegistryEmplace, ReplaceKeepsStoragePlaceAndEmplacesWhenAbsent) {
    ecs::registry reg;
    Names names;
    std::vector<ecs::entity> es;
    for (const char* n : {"a", "b", "c"}) {
        es.push_back(reg.create());
        names.add(es.back(), n);
        reg.emplace<Pos>(es.back(), 1);
    }
    // The first of three is replaced, so removing and adding it again would show twice: in the
    // address, and in the order as "b c a".
    Pos* before = &reg.get<Pos>(es[0]);
    reg.emplace_or_replace<Pos>(es[0], 8);
    EXPECT_EQ(&reg.get<Pos>(es[0]), before);
    EXPECT_EQ(reg.get<Pos>(es[0]).y, 8);
    EXPECT_EQ(names.order(reg.view<Pos>()), "a b c");

    const ecs::entity d = reg.create();
    names.add(d, "d");
    // Without arguments the new Pos takes its default member value, so y is 0.
    EXPECT_EQ(reg.emplace_or_replace<Pos>(d).y, 0);
    EXPECT_EQ(names.order(reg.view<Pos>()), "a b c d");

    // A non-assignable component is replaced in place too.
    reg.emplace<Tile>(d, 1, d);
    // The old object and the new one must share this address, since the checks below read the new
    // width and owner through the same pointer.
    Tile* tile = &reg.get<Tile>(d);
    reg.emplace_or_replace<Tile>(d, 5, es[1]);
    EXPECT_EQ(&reg.get<Tile>(d), tile);
    EXPECT_EQ(tile->width(), 5);
    EXPECT_EQ(tile->owner(), es[1]);
}

TEST(RegistryComponents, RemoveCountsOnlyPresentTypesAndEraseRemovesAll) {
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e);
    reg.emplace<Hidden>(e);
    reg.emplace<Vel>(e);

    // Of the three types only Pos is on the entity, so the count is 1. Preview and NeverEmplaced
    // add nothing and are no error.
    EXPECT_EQ((reg.remove<Pos, Preview, NeverEmplaced>(e)), 1u);
    EXPECT_EQ((reg.remove<Pos>(e)), 0u);
    EXPECT_TRUE((reg.all_of<Hidden, Vel>(e)));
    reg.erase<Hidden, Vel>(e);
    EXPECT_FALSE((reg.any_of<Pos, Hidden, Vel>(e)));
    // Losing its last component does not end an entity. It stays valid until it is destroyed or
    // the registry is cleared.
    EXPECT_TRUE(reg.valid(e));
}

// The const member rules out assignment, so closing a gap in this storage needs a new object built
// in the place of the old one.
struct Frozen {
    const int n;
};
// Guards the purpose of the type: were the const dropped, the batch test would still pass but no
// longer cover components that cannot be assigned.
static_assert(!std::is_move_assignable_v<Frozen>);

TEST(RegistryBatchDestroy, LeavesWhatDestroyingEachInTurnLeaves) {
    // The same registry twice: one destroys a range at once, the other handle by handle.
    ecs::registry batch;
    ecs::registry single;
    Names names;
    std::vector<ecs::entity> es;
    for (ecs::registry* reg : {&batch, &single}) {
        // Both registries start empty and run the same steps, so they hand out equal handles. That
        // is why es and names, filled again in the second round, serve for both.
        es.clear();
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g"}) {
            const ecs::entity e = reg->create();
            es.push_back(e);
            names.add(e, n);
            reg->emplace<Pos>(e, static_cast<int>(es.size()));
            reg->emplace<Frozen>(e, static_cast<int>(es.size())); // not assignable: moved by construction
            // Gives Vel to b, d and f, so one storage holds just some of the doomed entities.
            if (es.size() % 2 == 0) {
                reg->emplace<Vel>(e);
            }
        }
        reg->sort<Pos>([](const Pos& x, const Pos& y) { return x.y > y.y; }); // g f e d c b a
        reg->destroy(es[0]);
    }
    // Stale (a), repeated (e), null, and the ends of the storage (g first, b last of the rest).
    const std::vector<ecs::entity> doomed{es[4], es[0], ecs::null, es[6], es[4], es[2], es[1]};
    // Of seven handles four count, e, g, c and b, which leaves d and f. The second e is stale by
    // the time it is reached and must not free its slot twice.
    batch.destroy(doomed.begin(), doomed.end());
    for (ecs::entity e : doomed) {
        single.destroy(e);
    }

    for (ecs::registry* reg : {&batch, &single}) {
        SCOPED_TRACE(reg == &batch ? "batch" : "single");
        // Pos was sorted in descending order and Frozen was not, so the same two survivors read "f
        // d" in one and "d f" in the other. Each storage keeps its own order while its gaps close.
        EXPECT_EQ(names.order(reg->view<Pos>()), "f d");
        EXPECT_EQ(names.order(reg->view<Frozen>()), "d f");
        EXPECT_EQ(names.order(reg->view<Vel>()), "d f");
        EXPECT_EQ(reg->get<Frozen>(es[5]).n, 6);
        EXPECT_EQ(reg->get<Pos>(es[3]).y, 4);
        EXPECT_EQ(reg->alive(), 2u);
        for (ecs::entity e : doomed) {
            EXPECT_FALSE(reg->valid(e));
        }
    }
    // The last destroyed slot is reused first, with the same advanced versions.
    for (int i = 0; i < 6; ++i) {
        // Five slots are free, a's and the four from the range, so the sixth create also compares
        // a new slot in both registries.
        EXPECT_EQ(batch.create(), single.create());
    }
}

TEST(RegistryBatchDestroy, TakesAViewAndEmptyOrAllStaleRangesChangeNothing) {
    ecs::registry reg;
    Names names;
    for (const char* n : {"a", "b", "c", "d"}) {
        const ecs::entity e = reg.create();
        names.add(e, n);
        reg.emplace<Pos>(e);
        if (*n == 'b' || *n == 'd') {
            reg.emplace<Hidden>(e);
        }
    }
    const std::vector<ecs::entity> none;
    reg.destroy(none.begin(), none.end());
    const std::vector<ecs::entity> stale{ecs::null, ecs::null};
    reg.destroy(stale.begin(), stale.end());
    EXPECT_EQ(names.order(reg.view<Pos>()), "a b c d");

    auto hidden = reg.view<Hidden>();
    // The range reads the storage of Hidden while the same call takes entities out of it. Both b
    // and d have to go, so the shrinking storage must not cut the range short or skip a handle.
    reg.destroy(hidden.begin(), hidden.end());
    EXPECT_EQ(names.order(reg.view<Pos>()), "a c");
    EXPECT_EQ(reg.view<Hidden>().size(), 0u);
    EXPECT_EQ(reg.alive(), 2u);
}

TEST(RegistryComponents, AllOfAndAnyOfCombineTypes) {
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e);
    reg.emplace<Hidden>(e);

    EXPECT_TRUE((reg.all_of<Pos, Hidden>(e)));
    EXPECT_FALSE((reg.all_of<Pos, Vel>(e)));
    EXPECT_TRUE((reg.any_of<Vel, Hidden>(e)));
    EXPECT_FALSE((reg.any_of<Vel, Preview, NeverEmplaced>(e)));
}

TEST(RegistryComponents, GetGivesReferencesAndConstRegistryGivesConstOnes) {
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e, 1);
    reg.emplace<Vel>(e, 2);

    // get with several types returns a tuple of references, so the bindings name the stored
    // components and writing to p and v changes the registry.
    auto [p, v] = reg.get<Pos, Vel>(e);
    p.y = 10;
    v.v = 20;
    EXPECT_EQ(reg.get<Pos>(e).y, 10);
    EXPECT_EQ(reg.try_get<Vel>(e)->v, 20);

    const ecs::registry& ro = reg;
    // The types are compared at compile time without running the calls. Const comes from either
    // side: a const registry, or a const component type asked of a mutable one.
    static_assert(std::is_same_v<decltype(ro.get<Pos>(e)), const Pos&>);
    static_assert(std::is_same_v<decltype(ro.get<const Pos>(e)), const Pos&>);
    static_assert(std::is_same_v<decltype(reg.get<const Pos>(e)), const Pos&>);
    static_assert(std::is_same_v<decltype(ro.try_get<Vel>(e)), const Vel*>);
    static_assert(std::is_same_v<decltype(ro.get<Pos, Vel>(e)), std::tuple<const Pos&, const Vel&>>);
    EXPECT_EQ(&ro.get<Pos>(e), &reg.get<Pos>(e));
    EXPECT_EQ(std::get<1>(ro.get<Pos, Vel>(e)).v, 20);
    // Looking up a type through a const registry must give nullptr when the type has no
    // components, and needs no change to the registry.
    EXPECT_EQ(ro.try_get<NeverEmplaced>(e), nullptr);
}

TEST(RegistryCounts, AliveCountsValidEntitiesAndSlotsEveryHandedOutSlot) {
    ecs::registry reg;
    std::vector<ecs::entity> es;
    for (int i = 0; i < 5; ++i) {
        es.push_back(reg.create());
    }
    reg.destroy(es[1]);
    reg.destroy(es[3]);
    reg.destroy(es[3]); // stale: no effect
    EXPECT_EQ(reg.alive(), 3u);
    EXPECT_EQ(reg.slots(), 5u);
    // Takes a slot freed above, so alive() rises to 4 while slots() stays at 5.
    reg.create();
    EXPECT_EQ(reg.alive(), 4u);
    EXPECT_EQ(reg.slots(), 5u);
}

TEST(RegistryMove, MovedRegistryKeepsEntitiesAndComponents) {
    ecs::registry source;
    const ecs::entity e = source.create();
    source.emplace<Pos>(e, 6);

    // The handle made by source is used on target unchanged: it carries a slot and a version, with
    // no tie to the registry object it came from.
    ecs::registry target(std::move(source));
    EXPECT_TRUE(target.valid(e));
    EXPECT_EQ(target.get<Pos>(e).y, 6);

    ecs::registry assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.get<Pos>(e).y, 6);
    static_assert(!std::is_copy_constructible_v<ecs::registry>);
}

// What keeps pointers into a registry between frames trusts them while changes() and serial() are as they were.
TEST(RegistryChanges, AdvanceOnEveryStructuralChangeAndOnlyThen) {
    ecs::registry reg;
    const ecs::entity a = reg.create();
    const ecs::entity b = reg.create();
    reg.emplace<Pos>(a, 1);
    reg.emplace<Pos>(b, 2);
    reg.emplace<Vel>(b);
    const ecs::entity gone = reg.create();
    // The later "create an entity" case takes this slot again, so destroying gone then aims at a
    // live entity's slot with an old version.
    reg.destroy(gone);
    // The cases share one registry and run from top to bottom. "emplace" puts on the Vel that
    // "remove" takes off again, and by the time of "sort" a has y 5 and b has y 9, so descending
    // order really swaps them. Moving a case can break the ones after it.
    const struct {
        const char* name;
        std::function<void(ecs::registry&)> change;
        bool structural;
    } cases[] = {
        {"replace a value", [&](ecs::registry& r) { r.emplace_or_replace<Pos>(a, 5); }, false},
        {"write through get", [&](ecs::registry& r) { r.get<Pos>(b).y = 9; }, false},
        {"create an entity", [](ecs::registry& r) { r.create(); }, false},
        {"remove an absent type", [&](ecs::registry& r) { r.remove<Vel>(a); }, false},
        {"destroy one without components", [](ecs::registry& r) { r.destroy(r.create()); }, false},
        {"destroy a stale handle", [&](ecs::registry& r) { r.destroy(gone); }, false},
        {"emplace", [&](ecs::registry& r) { r.emplace<Vel>(a); }, true},
        {"emplace_or_replace of a new one", [&](ecs::registry& r) { r.emplace_or_replace<Hidden>(a); }, true},
        {"remove", [&](ecs::registry& r) { r.remove<Vel>(a); }, true},
        {"erase", [&](ecs::registry& r) { r.erase<Hidden>(a); }, true},
        {"sort", [](ecs::registry& r) { r.sort<Pos>([](const Pos& x, const Pos& y) { return x.y > y.y; }); }, true},
        {"destroy an entity with components", [&](ecs::registry& r) { r.destroy(b); }, true},
        {"clear", [](ecs::registry& r) { r.clear(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = reg.changes();
        const std::uint64_t serial = reg.serial();
        c.change(reg);
        EXPECT_EQ(reg.changes() != before, c.structural);
        // The counter must not go back, or a value remembered earlier could match again after a
        // change.
        EXPECT_GE(reg.changes(), before);
        EXPECT_EQ(reg.serial(), serial);
    }
}

TEST(RegistryChanges, SerialDiffersBetweenRegistriesAndAfterAMove) {
    ecs::registry first;
    ecs::registry second;
    EXPECT_NE(first.serial(), second.serial());
    const ecs::entity e = first.create();
    first.emplace<Pos>(e, 3);
    const std::uint64_t before = first.serial();
    ecs::registry moved(std::move(first));
    // The value before the move is held against three current ones. Four distinct serials mean
    // that both ends of a move get a new one, so pointers kept under the old serial match neither
    // registry.
    std::set<std::uint64_t> serials{before, first.serial(), second.serial(), moved.serial()};
    EXPECT_EQ(serials.size(), 4u);
    // The moved-from registry is used on purpose: it must be an empty registry that still answers
    // queries.
    EXPECT_EQ(first.alive(), 0u);
    EXPECT_TRUE(first.view<Pos>().begin() == first.view<Pos>().end());
    second = std::move(moved);
    EXPECT_EQ(second.get<Pos>(e).y, 3);
    // Move assignment follows the same rule as move construction, adding two more serials to the
    // four.
    serials.insert({second.serial(), moved.serial()});
    EXPECT_EQ(serials.size(), 6u);
}

} // namespace
