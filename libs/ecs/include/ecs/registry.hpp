#pragma once

// ecs::registry: the entity registry of a land.
//
// Entities are versioned handles (`ecs::entity`, `ecs::null`); components are plain movable types held
// in one storage per type; `view<Ts...>(ecs::exclude<Xs...>)` walks the entities that hold every `Ts`
// and no `Xs`. Main thread only: nothing here is thread-safe except the per-type numbering.
//
// Decided behaviours:
//
// 1. Versioned handles. A handle is a slot index and the slot's version (see "ecs/entity.hpp").
//    Destroying an entity advances its slot's version, so every copy of the old handle stays invalid
//    when the slot is reused. A slot destroyed at version `entity::max_version` is retired and never
//    handed out again, so no stale handle ever becomes valid. `clear()` advances versions the same way.
//    Creating more than `entity::max_slots` slots is a programming error.
// 2. Iteration order. Each storage keeps its components in one dense sequence: `emplace` appends,
//    removal keeps the relative order of the others, `emplace_or_replace` of an existing component
//    keeps its place, `sort<T>` reorders `T`'s storage. A view visits the entities of its FIRST
//    listed type's storage in storage order, skipping those that lack another listed type or hold an
//    excluded one. There is no choice of the smallest storage.
// 3. Removal keeps order (no swap-and-pop): `remove`, `erase`, `destroy` and `clear` never move
//    another entity's place in a storage. A removal costs O(size of that storage).
// 4. Sorting is stable: equal components keep their relative order. After `sort<T>`, views led by
//    `T` iterate in ascending comparator order; components emplaced later follow at the end.
// 5. Pointer stability. A reference or pointer to a `T` stays valid until a `T` is emplaced or
//    removed (in any entity), `T`'s storage is sorted, or the registry is cleared or moved from.
//    Operations on other types never move it. Replacing a `T` keeps it in place.
// 6. Handle order. `<` orders by slot index, then version. New slots come in ascending index order;
//    a released slot is reused before a new one, most recently released first; after `clear()`
//    slots are handed out again from the lowest index up. In a fresh or freshly cleared registry,
//    handle order is creation order.
// 7. Changes during a walk. While a view is walked (range-for or `each`), emplacing or removing
//    components of types the view neither lists nor excludes, creating entities, and destroying
//    entities that hold none of those types are allowed and change nothing of the walk. A
//    structural change to a listed or excluded type (emplacing a new component, removing one,
//    destroying an entity that holds one, sorting, clearing) is a programming error: during `each`
//    the offending call fails its check at once; during a range-for the walk's next step fails.
//    Replacing an existing component's value is not a structural change.
// 8. Batch destroy. `destroy(first, last)` leaves the registry exactly as destroying each handle of
//    the range in turn would: the same storage order, versions and free-slot order (the last valid
//    handle of the range is reused first); null, stale and repeated handles are skipped. It costs
//    one pass per storage, O(k + storage size) for k handles, where k single destroys cost
//    O(k x storage size).
//
// Programming errors fail ECS_CHECK ("ecs/check.hpp"): `get` of an absent component or on a null or
// stale handle; `emplace` on a null or stale handle or of a type the entity has; `erase` of an absent
// component; a view's `get` of an entity outside the view; exhausting the slots; a structural change
// during a walk. The queries `valid`, `all_of`, `any_of`, `try_get`, view `contains`, `remove` and
// `destroy` accept null and stale handles and answer false, nullptr, 0 or nothing.
//
// Cost: component look-up O(1) through the sparse index; storage look-up O(1) by a per-type number;
// walking a view allocates nothing.

#include "ecs/check.hpp"
#include "ecs/entity.hpp"
#include "ecs/storage.hpp"
#include "ecs/view.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs {

class registry {
public:
    registry() noexcept : m_serial(detail::next_registry_serial()) {}
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;
    registry(registry&& other) noexcept : registry() { *this = std::move(other); }
    registry& operator=(registry&& other) noexcept {
        if (this != &other) {
            m_slots = std::move(other.m_slots);
            m_free = std::move(other.m_free);
            m_alive = other.m_alive;
            m_pools = std::move(other.m_pools);
            m_serial = detail::next_registry_serial();
            other.forget_moved();
        }
        return *this;
    }
    ~registry() = default;

    // A new entity with no components (handle order: behaviour 6).
    entity create();

    // Removes the entity with all its components; a null or stale handle does nothing.
    void destroy(entity e);

    // Destroys every entity of the range in one pass per storage (behaviour 8). The range is read
    // whole before anything changes, so it may be a view or a container of the registry's own.
    template <class It> void destroy(It first, It last) {
        std::vector<entity> batch(first, last);
        destroy_batch(std::move(batch));
    }

    // False for the null handle and for stale handles.
    bool valid(entity e) const noexcept {
        const std::uint32_t i = e.index();
        return i < m_slots.size() && m_slots[i].alive && m_slots[i].version == e.version();
    }

    // Destroys every entity as `destroy` would (versions advance) and empties every storage.
    void clear();

    // Adds a `T`. No arguments: `T{}`. One `T`: moved or copied in. Otherwise braces for an aggregate,
    // a constructor call for any other type. `e` must be valid and have no `T` yet.
    template <class T, class... Args> T& emplace(entity e, Args&&... args) {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "emplace a plain component type");
        ECS_CHECK(valid(e));
        detail::storage<T>& pool = assure<T>();
        ECS_CHECK(!pool.contains(e));
        return pool.emplace(e, std::forward<Args>(args)...);
    }

    // As `emplace`, but an existing `T` is replaced in place (same storage position).
    template <class T, class... Args> T& emplace_or_replace(entity e, Args&&... args) {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "emplace a plain component type");
        ECS_CHECK(valid(e));
        detail::storage<T>& pool = assure<T>();
        if (pool.contains(e)) {
            return pool.replace(e, std::forward<Args>(args)...);
        }
        return pool.emplace(e, std::forward<Args>(args)...);
    }

    // Removes those of `Ts` the entity has; returns how many. 0 for null and stale handles.
    template <class... Ts> std::size_t remove(entity e) {
        static_assert(sizeof...(Ts) > 0);
        return (std::size_t{0} + ... + remove_one<Ts>(e));
    }

    // Removes every `Ts`; each must be present.
    template <class... Ts> void erase(entity e) {
        static_assert(sizeof...(Ts) > 0);
        (erase_one<Ts>(e), ...);
    }

    // `T&` for one type, a tuple of references for several. The entity must be valid and have each.
    template <class... Ts> decltype(auto) get(entity e) {
        static_assert(sizeof...(Ts) > 0);
        if constexpr (sizeof...(Ts) == 1) {
            return get_one<Ts...>(e);
        } else {
            return std::tuple<Ts&...>(get_one<Ts>(e)...);
        }
    }
    template <class... Ts> decltype(auto) get(entity e) const {
        static_assert(sizeof...(Ts) > 0);
        if constexpr (sizeof...(Ts) == 1) {
            return get_one<Ts...>(e);
        } else {
            return std::tuple<const std::remove_const_t<Ts>&...>(get_one<Ts>(e)...);
        }
    }

    // nullptr for null and stale handles, an absent component, or a type never used.
    template <class T> T* try_get(entity e) noexcept {
        auto* pool = detail::find_pool<T>(m_pools);
        return pool != nullptr ? pool->try_get(e) : nullptr;
    }
    template <class T> const std::remove_const_t<T>* try_get(entity e) const noexcept {
        const auto* pool = detail::find_pool<T>(m_pools);
        return pool != nullptr ? pool->try_get(e) : nullptr;
    }

    // False for null and stale handles.
    template <class... Ts> bool all_of(entity e) const noexcept { return (has<Ts>(e) && ...); }
    template <class... Ts> bool any_of(entity e) const noexcept { return (has<Ts>(e) || ...); }

    // See behaviours 2 and 7. A type never used gives an empty view; views never create storages.
    template <class... Ts, class... Xs>
    basic_view<false, type_list<Ts...>, type_list<Xs...>> view(exclude_t<Xs...> = exclude_t<Xs...>{}) {
        return basic_view<false, type_list<Ts...>, type_list<Xs...>>(m_pools);
    }
    template <class... Ts, class... Xs>
    basic_view<true, type_list<Ts...>, type_list<Xs...>> view(exclude_t<Xs...> = exclude_t<Xs...>{}) const {
        return basic_view<true, type_list<Ts...>, type_list<Xs...>>(m_pools);
    }

    // Stable sort of `T`'s storage. `compare` is `bool(const T&, const T&)` or `bool(entity, entity)`;
    // the entity form may read any storage during the sort, `T`'s own included.
    template <class T, class Compare> void sort(Compare compare) {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "sort a plain component type");
        auto* pool = detail::find_pool<T>(m_pools);
        if (pool == nullptr) {
            return;
        }
        if constexpr (std::is_invocable_r_v<bool, Compare&, const T&, const T&>) {
            pool->sort_positions(
                [&](std::uint32_t a, std::uint32_t b) { return compare(pool->at_position(a), pool->at_position(b)); });
        } else {
            static_assert(std::is_invocable_r_v<bool, Compare&, entity, entity>,
                          "sort takes bool(const T&, const T&) or bool(entity, entity)");
            pool->sort_positions(
                [&](std::uint32_t a, std::uint32_t b) { return compare(pool->entity_at(a), pool->entity_at(b)); });
        }
    }

    // The sum of every storage's count of structural changes: it advances whenever a component is emplaced or
    // removed, an entity holding one is destroyed, a storage is sorted or the registry cleared, and never goes
    // back. Replacing a value, or changing one through a reference, leaves it as it was.
    std::uint64_t changes() const noexcept {
        std::uint64_t sum = 0;
        for (const auto& pool : m_pools) {
            if (pool != nullptr) {
                sum += pool->changes();
            }
        }
        return sum;
    }

    // A number no other registry of the process has had, new for both sides of a move: with `changes`, tells a
    // keeper of pointers into a registry whether they still point into this one, unmoved and unchanged.
    std::uint64_t serial() const noexcept { return m_serial; }

    // Valid entities.
    std::size_t alive() const noexcept { return m_alive; }
    // Every slot handed out so far: alive, released or retired.
    std::size_t slots() const noexcept { return m_slots.size(); }

private:
    struct slot {
        std::uint32_t version = 0;
        bool alive = false;
        bool retired = false;
    };

    void release(std::uint32_t index) noexcept;
    // A moved-from registry is left empty.
    void forget_moved() noexcept {
        m_slots.clear();
        m_free.clear();
        m_alive = 0;
        m_pools.clear();
        m_serial = detail::next_registry_serial();
    }
    void destroy_batch(std::vector<entity> batch);

    template <class T> detail::storage<T>& assure() {
        const std::size_t id = detail::type_id<T>();
        if (id >= m_pools.size()) {
            m_pools.resize(id + 1);
        }
        if (m_pools[id] == nullptr) {
            m_pools[id] = std::make_unique<detail::storage<T>>();
        }
        return static_cast<detail::storage<T>&>(*m_pools[id]);
    }

    template <class T> bool has(entity e) const noexcept {
        const auto* pool = detail::find_pool<T>(m_pools);
        return pool != nullptr && pool->contains(e);
    }

    template <class T> T& get_one(entity e) {
        ECS_CHECK(valid(e));
        auto* pool = detail::find_pool<T>(m_pools);
        ECS_CHECK(pool != nullptr && pool->contains(e));
        return pool->get_live(e);
    }
    template <class T> const std::remove_const_t<T>& get_one(entity e) const {
        ECS_CHECK(valid(e));
        const auto* pool = detail::find_pool<T>(m_pools);
        ECS_CHECK(pool != nullptr && pool->contains(e));
        return pool->get_live(e);
    }

    template <class T> std::size_t remove_one(entity e) {
        auto* pool = detail::find_pool<T>(m_pools);
        return pool != nullptr && pool->remove(e) ? 1 : 0;
    }

    template <class T> void erase_one(entity e) {
        auto* pool = detail::find_pool<T>(m_pools);
        ECS_CHECK(pool != nullptr && pool->contains(e));
        pool->remove(e);
    }

    std::vector<slot> m_slots;
    // Released slots; the last one is handed out first.
    std::vector<std::uint32_t> m_free;
    std::size_t m_alive = 0;
    detail::pool_directory m_pools;
    std::uint64_t m_serial;
};

} // namespace ecs
