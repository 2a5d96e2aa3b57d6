// Random operations on a registry and on a plain reference model, compared after every step.

#include "ecs/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Pos {
    int y = 0;
};
struct Vel {
    int v = 0;
};
// Has no value, so the model stores 0 for it and the comparison looks at presence and order alone.
struct Tag {};

// Per type: the values by entity and the storage order as a plain list.
struct ModelStorage {
    // Both members must name the same entities; add, remove and clear change them together.
    std::map<ecs::entity, int> values;
    std::vector<ecs::entity> order;

    bool has(ecs::entity e) const { return values.count(e) != 0; }
    // The entity must not be held yet, or it would stand in the order twice. Callers test has
    // first.
    void add(ecs::entity e, int value) {
        values[e] = value;
        order.push_back(e);
    }
    // Returns whether the entity was held, to be compared with the registry's count. The others
    // keep their order: taking b from a, b, c, d leaves a, c, d, so a registry that moved the last
    // element into the gap would not match.
    bool remove(ecs::entity e) {
        if (values.erase(e) == 0) {
            return false;
        }
        order.erase(std::find(order.begin(), order.end(), e));
        return true;
    }
    void clear() {
        values.clear();
        order.clear();
    }
};

// What the registry should contain. The issued handles are kept even after a destroy or a clear,
// which supplies stale handles to later steps and to compare, and slots counts every slot ever
// opened, so it does not shrink either.
struct Model {
    std::set<ecs::entity> alive;
    std::vector<ecs::entity> issued;
    std::vector<std::uint32_t> freeSlots; // last released first
    std::uint32_t slots = 0;
    ModelStorage pos, vel, tag;

    // The slot the next create must use: with free slots {4, 2} it is 2, and with none free and 5
    // slots opened it is 5.
    std::uint32_t nextIndex() const { return freeSlots.empty() ? slots : freeSlots.back(); }
};

// Entities of `lead` in order that are in every `with` and in no `without`.
std::vector<ecs::entity> modelView(const ModelStorage& lead, std::vector<const ModelStorage*> with,
                                   std::vector<const ModelStorage*> without) {
    std::vector<ecs::entity> out;
    // The leading storage alone sets the order, so Pos with Vel and Vel with Pos hold the same
    // entities but may list them differently.
    for (ecs::entity e : lead.order) {
        const bool in = std::all_of(with.begin(), with.end(), [e](const ModelStorage* s) { return s->has(e); });
        const bool out_ = std::any_of(without.begin(), without.end(), [e](const ModelStorage* s) { return s->has(e); });
        if (in && !out_) {
            out.push_back(e);
        }
    }
    return out;
}

template <class View> std::vector<ecs::entity> walked(const View& view) {
    std::vector<ecs::entity> out;
    for (ecs::entity e : view) {
        out.push_back(e);
    }
    return out;
}

// Holds the registry and its model side by side. Each operation below must be applied to both, or
// the next compare fails. The seed is the test parameter, so a failing run can be repeated with
// the same standard library.
class RegistryModel : public testing::TestWithParam<unsigned> {
protected:
    ecs::registry reg;
    Model model;
    std::mt19937 rng{GetParam()};

    // Gives 0 to n - 1, so n must be at least 1; callers rule out empty containers first.
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // An alive, stale or null handle, mostly alive.
    ecs::entity anyHandle() {
        // A roll of 0 gives null, 1 or 2 any handle ever issued, stale or not, and 3 to 9 an alive
        // one. With nothing alive, the issued handles are used for those rolls too.
        const int r = roll(10);
        if (r == 0 || model.issued.empty()) {
            return ecs::null;
        }
        if (r < 3 || model.alive.empty()) {
            return model.issued[roll(static_cast<int>(model.issued.size()))];
        }
        return aliveHandle();
    }
    // At least one entity must be alive, since an empty set has no element to return.
    ecs::entity aliveHandle() {
        auto it = model.alive.begin();
        std::advance(it, roll(static_cast<int>(model.alive.size())));
        return *it;
    }

    void create() {
        // Worked out before the call, while the model still describes the state that the registry
        // chooses its slot from.
        const std::uint32_t expectedIndex = model.nextIndex();
        const ecs::entity e = reg.create();
        // Compares with every handle so far, so a reused slot has to come back with a version not
        // seen before.
        ASSERT_EQ(std::count(model.issued.begin(), model.issued.end(), e), 0) << "handle handed out twice";
        ASSERT_EQ(e.index(), expectedIndex);
        if (model.freeSlots.empty()) {
            ++model.slots;
        } else {
            model.freeSlots.pop_back();
        }
        model.alive.insert(e);
        model.issued.push_back(e);
    }

    void destroy(ecs::entity e) {
        reg.destroy(e);
        // A null or stale handle is not among the alive ones, so the model changes nothing, and
        // the registry is expected to ignore it as well.
        if (model.alive.erase(e) != 0) {
            model.pos.remove(e);
            model.vel.remove(e);
            model.tag.remove(e);
            model.freeSlots.push_back(e.index());
        }
    }

    // A few alive, stale and null handles, repeats included, destroyed in one call; the model
    // destroys them one by one.
    void destroyBatch() {
        std::vector<ecs::entity> batch;
        // From 0 to 11 handles, so an empty range is tried too.
        const int count = roll(12);
        for (int i = 0; i < count; ++i) {
            // About one draw in four repeats a handle already in the batch, once there is one.
            batch.push_back(roll(4) == 0 && !batch.empty() ? batch[roll(static_cast<int>(batch.size()))] : anyHandle());
        }
        reg.destroy(batch.begin(), batch.end());
        for (ecs::entity e : batch) {
            // A repeated handle is erased the first time and skipped after that, so its slot is
            // freed once. Slots are freed in batch order, and the last one freed is the next to be
            // reused.
            if (model.alive.erase(e) != 0) {
                model.pos.remove(e);
                model.vel.remove(e);
                model.tag.remove(e);
                model.freeSlots.push_back(e.index());
            }
        }
    }

    void clear() {
        reg.clear();
        model.alive.clear();
        model.pos.clear();
        model.vel.clear();
        model.tag.clear();
        model.freeSlots.clear();
        // Pushes the highest slot first so that slot 0 is at the back and is handed out next: 3
        // slots give {2, 1, 0}. The loop tests before it decrements, which keeps the unsigned
        // counter from wrapping inside the body.
        for (std::uint32_t i = model.slots; i-- > 0;) {
            model.freeSlots.push_back(i);
        }
    }

    // A plain emplace is left out when the component is present, because the registry aborts on
    // that. Replacing a value keeps the entity's place in the order, while a new one goes to the
    // end.
    template <class C> void emplaceValue(ModelStorage& store, ecs::entity e, int value, bool orReplace) {
        if (orReplace) {
            reg.emplace_or_replace<C>(e, value);
            if (store.has(e)) {
                store.values[e] = value;
            } else {
                store.add(e, value);
            }
        } else if (!store.has(e)) {
            reg.emplace<C>(e, value);
            store.add(e, value);
        }
    }

    void emplaceSomething(bool orReplace) {
        if (model.alive.empty()) {
            return;
        }
        // Emplacing needs a valid handle, so stale and null ones are not drawn here.
        const ecs::entity e = aliveHandle();
        const int value = roll(6); // small range: many ties for the sorts
        switch (roll(3)) {
            case 0:
                emplaceValue<Pos>(model.pos, e, value, orReplace);
                break;
            case 1:
                emplaceValue<Vel>(model.vel, e, value, orReplace);
                break;
            default:
                if (!model.tag.has(e)) {
                    reg.emplace<Tag>(e);
                    model.tag.add(e, 0);
                }
                break;
        }
    }

    void removeSomething() {
        // Unlike emplace, remove takes stale and null handles too and must then report 0.
        const ecs::entity e = anyHandle();
        std::size_t expected = 0;
        std::size_t got = 0;
        switch (roll(3)) {
            case 0:
                got = reg.remove<Pos>(e);
                expected = model.pos.remove(e);
                break;
            case 1:
                got = reg.remove<Vel, Tag>(e);
                // Each remove counts as 0 or 1, so the sum runs from 0 to 2, as the registry's
                // count does for two types.
                expected = std::size_t{model.vel.remove(e)} + model.tag.remove(e);
                break;
            default:
                // Erase aborts unless every listed type is held, so the model is asked first. Both
                // counts stay 0 on this path.
                if (model.pos.has(e) && model.tag.has(e)) {
                    reg.erase<Tag, Pos>(e);
                    model.tag.remove(e);
                    model.pos.remove(e);
                }
                break;
        }
        ASSERT_EQ(got, expected);
    }

    void changeValue() {
        if (model.pos.order.empty()) {
            return;
        }
        const ecs::entity e = model.pos.order[roll(static_cast<int>(model.pos.order.size()))];
        const int value = roll(6);
        // Written through the reference that get returns. The storage order stays as it was, so
        // values drift out of order until the next sort.
        reg.get<Pos>(e).y = value;
        model.pos.values[e] = value;
    }

    void sortPos() {
        reg.sort<Pos>([](const Pos& a, const Pos& b) { return a.y < b.y; });
        // The model sorts stably and the orders are compared exactly, so the registry's sort must
        // also keep equal values in their previous order.
        std::stable_sort(model.pos.order.begin(), model.pos.order.end(),
                         [this](ecs::entity a, ecs::entity b) { return model.pos.values[a] < model.pos.values[b]; });
    }

    // Vel by value, ties broken by Pos presence: reads both storages during the sort.
    void sortVelByEntity() {
        const auto key = [](const ecs::registry& r, ecs::entity e) {
            // Doubling leaves room for the extra bit: value 3 gives 6 without Pos and 7 with it,
            // both below the 8 of value 4.
            return 2 * r.get<Vel>(e).v + (r.all_of<Pos>(e) ? 1 : 0);
        };
        reg.sort<Vel>([&](ecs::entity a, ecs::entity b) { return key(reg, a) < key(reg, b); });
        const auto modelKey = [this](ecs::entity e) { return 2 * model.vel.values[e] + (model.pos.has(e) ? 1 : 0); };
        std::stable_sort(model.vel.order.begin(), model.vel.order.end(),
                         [&](ecs::entity a, ecs::entity b) { return modelKey(a) < modelKey(b); });
    }

    void compare() {
        ASSERT_EQ(reg.alive(), model.alive.size());
        ASSERT_EQ(reg.slots(), model.slots);
        // Goes over every handle ever issued, so stale ones are checked to be invalid and without
        // components after their slot is reused.
        for (ecs::entity e : model.issued) {
            const bool alive = model.alive.count(e) != 0;
            ASSERT_EQ(reg.valid(e), alive);
            ASSERT_EQ(reg.all_of<Pos>(e), model.pos.has(e));
            ASSERT_EQ(reg.all_of<Vel>(e), model.vel.has(e));
            ASSERT_EQ(reg.all_of<Tag>(e), model.tag.has(e));
            ASSERT_EQ((reg.any_of<Pos, Tag>(e)), model.pos.has(e) || model.tag.has(e));
            const Pos* p = reg.try_get<Pos>(e);
            ASSERT_EQ(p != nullptr, model.pos.has(e));
            if (p != nullptr) {
                ASSERT_EQ(p->y, model.pos.values[e]);
            }
            if (model.vel.has(e)) {
                ASSERT_EQ(reg.get<Vel>(e).v, model.vel.values[e]);
            }
        }
        // Single-type views must reproduce the full storage order; the views after them also cover
        // a second type, an exclusion and a const registry.
        ASSERT_EQ(walked(reg.view<Pos>()), model.pos.order);
        ASSERT_EQ(walked(reg.view<Vel>()), model.vel.order);
        ASSERT_EQ(walked(reg.view<Tag>()), model.tag.order);
        ASSERT_EQ(walked(reg.view<Pos, Vel>()), modelView(model.pos, {&model.vel}, {}));
        ASSERT_EQ(walked(reg.view<Vel, Pos>(ecs::exclude<Tag>)), modelView(model.vel, {&model.pos}, {&model.tag}));
        ASSERT_EQ(walked(std::as_const(reg).view<Tag, Pos>()), modelView(model.tag, {&model.pos}, {}));
        std::vector<ecs::entity> viaEach;
        // The same filtering through each instead of an iterator, with two excluded types and no
        // further listed one.
        reg.view<Pos>(ecs::exclude<Vel, Tag>).each([&](ecs::entity e, Pos&) { viaEach.push_back(e); });
        ASSERT_EQ(viaEach, modelView(model.pos, {}, {&model.vel, &model.tag}));
    }
};

TEST_P(RegistryModel, RandomOperationsMatchTheReferenceModel) {
    for (int step = 0; step < 3000; ++step) {
        // The ranges weight the operations out of 200: 40 for create, 25 for destroy, but just 1
        // for clear, so that the registry has time to fill up between clears.
        const int r = roll(200);
        if (r < 40) {
            create();
        } else if (r < 65) {
            destroy(anyHandle());
        } else if (r < 115) {
            emplaceSomething(false);
        } else if (r < 135) {
            emplaceSomething(true);
        } else if (r < 165) {
            removeSomething();
        } else if (r < 180) {
            changeValue();
        } else if (r < 188) {
            sortPos();
        } else if (r < 196) {
            sortVelByEntity();
        } else if (r < 197) {
            clear();
        } else {
            destroyBatch();
        }
        // An ASSERT in a helper returns from that helper alone, so the loop has to look for a
        // failure itself and stop before comparing states that no longer agree.
        if (HasFatalFailure()) {
            FAIL() << "at step " << step;
        }
        compare();
        if (HasFatalFailure()) {
            FAIL() << "after step " << step << " (roll " << r << ")";
        }
    }
}

// Each seed makes a separate test with its own registry and sequence of operations.
INSTANTIATE_TEST_SUITE_P(Registry, RegistryModel, testing::Values(1u, 7u, 2024u, 99991u));

} // namespace
