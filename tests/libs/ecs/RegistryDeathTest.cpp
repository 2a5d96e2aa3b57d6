/*
 * Checks that misusing the registry ends the process with a report naming the failed expression.
 * Cases are named callables that EXPECT_DEATH runs in a child process, matching a regular
 * expression against its standard error. The first suite misuses handles and components, the
 * second changes storages while a view is being walked, and the last tests install a failure
 * handler of their own.
 */
#include "TestComponents.hpp"

#include "ecs/check.hpp"
#include "ecs/registry.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace ecs_test;

// One row of the misuse table. The report may match any part of the standard error output, so it
// need not cover the whole message.
struct MisuseCase {
    std::string name;
    std::function<void()> misuse;
    // Regular expression for the report on standard error.
    std::string report;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const MisuseCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so a new suite here
// should keep the ending.
class RegistryMisuseDeathTest : public testing::TestWithParam<MisuseCase> {};

// The test also fails if the misuse returns normally, since the child process must die.
TEST_P(RegistryMisuseDeathTest, FailsTheCheckNamingTheExpression) {
    EXPECT_DEATH(GetParam().misuse(), GetParam().report);
}

// Returns a handle whose slot is alive again under a newer version and holds a Pos. A check of the
// index alone would accept it and reach the other entity's component, so just a comparison of
// versions can refuse it.
ecs::entity staleHandle(ecs::registry& reg) {
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e);
    reg.destroy(e);
    reg.emplace<Pos>(reg.create()); // reuses the slot
    return e;
}

// The pattern stops after the line number and the comma, before the function name, because get and
// erase both report this expression. Parentheses and dots of the real text are escaped.
const char* const kStorageCheck =
    R"(Assertion failed: pool != nullptr && pool->contains\(e\) \(.*registry\.hpp:[0-9]+, )";
// Expected for null and stale handles alike.
const char* const kValidCheck = R"(Assertion failed: valid\(e\) \(.*registry\.hpp:[0-9]+, )";

INSTANTIATE_TEST_SUITE_P(Registry, RegistryMisuseDeathTest,
                         testing::Values(MisuseCase{"GetAbsentComponent",
                                                    [] {
                                                        ecs::registry reg;
                                                        const ecs::entity e = reg.create();
                                                        reg.emplace<Vel>(e);
                                                        // Another entity gets a Pos so that the storage
                                                        // exists, which leaves the contains half of the
                                                        // check to fail.
                                                        reg.emplace<Pos>(reg.create());
                                                        reg.get<Pos>(e);
                                                    },
                                                    kStorageCheck},
                                         MisuseCase{"GetNeverUsedType",
                                                    [] {
                                                        ecs::registry reg;
                                                        // No entity has held Marked, so there is no storage
                                                        // at all and the null half of the same check fails.
                                                        reg.get<Marked>(reg.create());
                                                    },
                                                    kStorageCheck},
                                         MisuseCase{"GetOnConstRegistry",
                                                    [] {
                                                        ecs::registry reg;
                                                        const ecs::entity e = reg.create();
                                                        reg.emplace<Pos>(e);
                                                        const ecs::registry& ro = reg;
                                                        // Pos is present and Vel is not: one missing type
                                                        // among those asked for is enough, and the const
                                                        // overload checks as well.
                                                        ro.get<Pos, Vel>(e);
                                                    },
                                                    kStorageCheck},
                                         MisuseCase{"GetOnNull",
                                                    [] {
                                                        ecs::registry reg;
                                                        // There is no Pos storage either, so the expected
                                                        // report also shows that the handle is checked
                                                        // before the storage.
                                                        reg.get<Pos>(ecs::null);
                                                    },
                                                    kValidCheck},
                                         MisuseCase{"GetOnStale",
                                                    [] {
                                                        ecs::registry reg;
                                                        reg.get<Pos>(staleHandle(reg));
                                                    },
                                                    kValidCheck},
                                         MisuseCase{"EmplaceOnNull",
                                                    [] {
                                                        ecs::registry reg;
                                                        reg.emplace<Pos>(ecs::null);
                                                    },
                                                    kValidCheck},
                                         MisuseCase{"EmplaceOnStale",
                                                    [] {
                                                        ecs::registry reg;
                                                        // The entity now living in the slot has no Vel, so
                                                        // an "already there" check could not stop this call;
                                                        // the handle's version has to.
                                                        reg.emplace<Vel>(staleHandle(reg));
                                                    },
                                                    kValidCheck},
                                         MisuseCase{"EmplaceOrReplaceOnStale",
                                                    [] {
                                                        ecs::registry reg;
                                                        // Without the version check this would overwrite the
                                                        // Pos of the entity that took over the slot.
                                                        reg.emplace_or_replace<Pos>(staleHandle(reg));
                                                    },
                                                    kValidCheck},
                                         MisuseCase{"EmplaceTwice",
                                                    [] {
                                                        ecs::registry reg;
                                                        const ecs::entity e = reg.create();
                                                        reg.emplace<Hidden>(e);
                                                        // The second emplace must fail because emplace
                                                        // requires that the component is absent;
                                                        // emplace_or_replace is the call that accepts both.
                                                        reg.emplace<Hidden>(e);
                                                    },
                                                    R"(Assertion failed: !pool\.contains\(e\))"},
                                         MisuseCase{"EraseAbsent",
                                                    [] {
                                                        ecs::registry reg;
                                                        const ecs::entity e = reg.create();
                                                        reg.emplace<Pos>(e);
                                                        // The entity holds Pos but not Vel, and erase
                                                        // requires every listed type, whereas remove
                                                        // tolerates absent ones.
                                                        reg.erase<Pos, Vel>(e);
                                                    },
                                                    kStorageCheck},
                                         MisuseCase{"ViewGetOutsideTheView",
                                                    [] {
                                                        ecs::registry reg;
                                                        const ecs::entity e = reg.create();
                                                        reg.emplace<Pos>(e);
                                                        reg.emplace<Hidden>(e);
                                                        // The entity does hold a Pos, but Hidden keeps it
                                                        // out of the view. The view's get checks membership
                                                        // in the view, not just the presence of the
                                                        // component.
                                                        reg.view<Pos>(ecs::exclude<Hidden>).get<Pos>(e);
                                                    },
                                                    R"(Assertion failed: contains\(e\) \(.*view\.hpp:[0-9]+, get\))"},
                                         MisuseCase{"ExhaustTheSlots",
                                                    [] {
                                                        ecs::registry reg;
                                                        // The loop runs max_slots + 1 times. With a limit of
                                                        // 4, the calls for i = 0 to 3 would succeed and the
                                                        // one for i = 4 would find 4 slots in use, which is
                                                        // not below 4.
                                                        for (std::uint32_t i = 0; i <= ecs::entity::max_slots; ++i) {
                                                            reg.create();
                                                        }
                                                    },
                                                    R"(Assertion failed: m_slots\.size\(\) < entity::max_slots)"}));

// Structural changes to a type the running walk lists or excludes.
struct Walk {
    // Set by walk before each call of the change, so a case can act on the entity being visited.
    ecs::entity current;
    ecs::entity last;      // the last entity of the view
    ecs::entity bystander; // outside the view: holds Hidden, and Marked when its storage exists
};

// One row of the table of changes. The change receives the registry being walked and must alter a
// storage that the view lists or excludes, otherwise the walk would finish and the death test
// would fail.
struct WalkChangeCase {
    std::string name;
    std::function<void(ecs::registry&, const Walk&)> change;
    // Whether the excluded type Marked has a storage when the walk starts.
    bool markedStorageExists = true;
};

void PrintTo(const WalkChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryWalkChangeDeathTest : public testing::TestWithParam<WalkChangeCase> {};

// Builds four entities in the view and one outside it, then applies the case's change at each
// step. The first change should already end the process; with four entities there are steps left
// at which a range-for can notice it.
void walk(ecs::registry& reg, bool useEach, const WalkChangeCase& c) {
    Walk w;
    for (int i = 0; i < 4; ++i) {
        // Overwritten on each pass, so it ends up as the fourth entity, still ahead of the walk
        // when the first change is made.
        w.last = reg.create();
        reg.emplace<Pos>(w.last, i);
        reg.emplace<Vel>(w.last, i);
    }
    w.bystander = reg.create();
    reg.emplace<Hidden>(w.bystander);
    // When this is skipped, no Marked storage exists as the view is made, and the case's own
    // emplace creates it in the middle of the walk.
    if (c.markedStorageExists) {
        reg.emplace<Marked>(w.bystander);
    }
    // Made after the entities are set up, so that the setup itself does not count as a change
    // during the walk.
    auto view = reg.view<Pos, Vel>(ecs::exclude<Hidden, Marked>);
    if (useEach) {
        view.each([&](ecs::entity e, Pos&, Vel&) {
            w.current = e;
            c.change(reg, w);
        });
    } else {
        for (ecs::entity e : view) {
            // The change itself goes through in this form; advancing the iterator afterwards is
            // what fails the check.
            w.current = e;
            c.change(reg, w);
        }
    }
}

TEST_P(RegistryWalkChangeDeathTest, FailsTheCheckInRangeForAndEach) {
    // A range-for notices at its next step; `each` stops the offending call itself, except for a
    // storage created during the walk, which it notices after the callback.
    const char* const atNextStep = R"(Assertion failed: .*storages_unchanged\(\) \(.*view\.hpp:[0-9]+, )";
    const char* const atTheCall = R"(Assertion failed: no_walk_in_progress\(\) \(.*storage\.hpp:[0-9]+, )";
    // Both forms run for each case. Every EXPECT_DEATH builds its registry inside the child
    // process, so the two do not affect each other.
    for (bool useEach : {false, true}) {
        SCOPED_TRACE(useEach ? "each" : "range-for");
        // Of the four combinations, just `each` with an existing Marked storage expects the report
        // from storage.hpp. A range-for, or `each` with a storage created on the way, expects the
        // one from view.hpp.
        EXPECT_DEATH(
            {
                ecs::registry reg;
                walk(reg, useEach, GetParam());
            },
            useEach && GetParam().markedStorageExists ? atTheCall : atNextStep);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryWalkChangeDeathTest,
    testing::Values(
        WalkChangeCase{"EmplaceListedTypeOnNewEntity",
                       [](ecs::registry& reg, const Walk&) { reg.emplace<Pos>(reg.create()); }},
        WalkChangeCase{"RemoveSecondListedType", [](ecs::registry& reg, const Walk& w) { reg.remove<Vel>(w.last); }},
        WalkChangeCase{"DestroyCurrentEntity", [](ecs::registry& reg, const Walk& w) { reg.destroy(w.current); }},
        WalkChangeCase{"DestroyBatchHoldingListedType",
                       [](ecs::registry& reg, const Walk& w) {
                           // The bystander holds just excluded types and w.last just listed ones,
                           // so one call touches both sides of the view.
                           const ecs::entity batch[] = {w.bystander, w.last};
                           reg.destroy(std::begin(batch), std::end(batch));
                       }},
        WalkChangeCase{"DestroyEntityHoldingExcludedType",
                       [](ecs::registry& reg, const Walk& w) { reg.destroy(w.bystander); }},
        WalkChangeCase{"RemoveExcludedType",
                       [](ecs::registry& reg, const Walk& w) { reg.remove<Hidden>(w.bystander); }},
        WalkChangeCase{"EmplaceExcludedType", [](ecs::registry& reg, const Walk& w) { reg.emplace<Marked>(w.last); }},
        WalkChangeCase{"EmplaceExcludedTypeWhoseStorageDidNotExist",
                       [](ecs::registry& reg, const Walk& w) { reg.emplace<Marked>(w.last); }, false},
        WalkChangeCase{"SortLeadingType",
                       [](ecs::registry& reg, const Walk&) {
                           // Sorting neither adds nor removes a component, yet it rearranges the
                           // storage that the view is following, so it counts as a change.
                           reg.sort<Pos>([](const Pos& a, const Pos& b) { return a.y > b.y; });
                       }},
        WalkChangeCase{"Clear", [](ecs::registry& reg, const Walk&) { reg.clear(); }}));

// The "hooked:" prefix sets this line apart from the registry's own report, which uses different
// wording.
void reportToStderr(const char* expr, const char* file, int line, const char*) {
    std::fprintf(stderr, "hooked: %s at %s:%d\n", expr, file, line);
}

// The pattern has the hooked line first and the standard report after it, so it fixes the order of
// the two. The handler is installed inside the child process and therefore does not stay set for
// other tests.
TEST(RegistryFailureHandlerDeathTest, HandlerSeesTheReportBeforeTheAbort) {
    EXPECT_DEATH(
        {
            ecs::set_failure_handler(&reportToStderr);
            ecs::registry reg;
            reg.get<Pos>(ecs::null);
        },
        R"(hooked: valid\(e\) at .*registry\.hpp:[0-9]+\s+Assertion failed: valid\(e\))");
}

// Fails a second check on purpose: the new registry has no Vel storage, so erase cannot find the
// component.
void failAgain(const char*, const char*, int, const char*) {
    ecs::registry other;
    other.erase<Vel>(other.create());
}

// The expected report names erase_one, the check failed inside the handler, and not the valid(e)
// check that called the handler.
TEST(RegistryFailureHandlerDeathTest, CheckFailingInsideTheHandlerStillAborts) {
    // The inner failure skips the handler, reports and aborts: no endless recursion.
    EXPECT_DEATH(
        {
            ecs::set_failure_handler(&failAgain);
            ecs::registry reg;
            reg.get<Pos>(ecs::null);
        },
        R"(Assertion failed: pool != nullptr && pool->contains\(e\) \(.*registry\.hpp:[0-9]+, erase_one\))");
}

} // namespace
