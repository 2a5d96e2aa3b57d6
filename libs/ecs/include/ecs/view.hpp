#pragma once

// Views over the registry's storages, made by `registry::view<Ts...>()` or
// `registry::view<Ts...>(ecs::exclude<Xs...>)`. A view is a light handle on its registry: it finds
// the storages each time it is used, so a view made before a type's first component still sees it.
//
//   for (ecs::entity e : view)   entities in the first type's storage order (see "ecs/registry.hpp")
//   view.each(f)                 f(entity, Ts&...) or f(Ts&...), same order
//   view.get<T>(e), get<T, U>(e) references (a tuple for several); `e` must be in the view
//   view.contains(e)             false for null and stale handles
//   view.size()                  one type without excludes only: that storage's size
//
// On a const registry, or for a const-qualified type, access is const. Views never create storages.

#include "ecs/check.hpp"
#include "ecs/entity.hpp"
#include "ecs/storage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs {

template <class... Ts> struct exclude_t { explicit constexpr exclude_t() = default; };

// `reg.view<A, B>(ecs::exclude<X, Y>)`
template <class... Ts> inline constexpr exclude_t<Ts...> exclude{};

template <class... Ts> struct type_list {};

namespace detail {

using pool_directory = std::vector<std::unique_ptr<storage_base>>;

template <class T> storage<std::remove_const_t<T>>* find_pool(const pool_directory& pools) noexcept {
    const std::size_t id = type_id<std::remove_const_t<T>>();
    return id < pools.size() ? static_cast<storage<std::remove_const_t<T>>*>(pools[id].get()) : nullptr;
}

// The change counters of the storages a walk depends on, taken when the walk starts. A storage
// that did not exist then must still not exist.
template <std::size_t N> class walk_guard {
public:
    walk_guard() = default;
    walk_guard(const pool_directory* pools, const std::array<std::size_t, N>& ids,
               const std::array<const storage_base*, N>& tracked) noexcept
        : m_directory(pools), m_ids(ids), m_pools(tracked) {
        for (std::size_t k = 0; k < N; ++k) {
            m_counts[k] = m_pools[k] != nullptr ? m_pools[k]->changes() : 0;
        }
    }

    bool storages_unchanged() const noexcept {
        for (std::size_t k = 0; k < N; ++k) {
            if (m_pools[k] != nullptr) {
                if (m_pools[k]->changes() != m_counts[k]) {
                    return false;
                }
            } else if (m_ids[k] < m_directory->size() && (*m_directory)[m_ids[k]] != nullptr) {
                return false;
            }
        }
        return true;
    }

private:
    const pool_directory* m_directory = nullptr;
    std::array<std::size_t, N> m_ids{};
    std::array<const storage_base*, N> m_pools{};
    std::array<std::uint64_t, N> m_counts{};
};

} // namespace detail

template <bool Const, class Get, class Exclude> class basic_view;

// Entities that hold every type of `Ts` and none of `Xs`, in the storage order of the first of `Ts`.
// `Const` (a view of a const registry) or a const-qualified type gives const access.
template <bool Const, class... Ts, class... Xs> class basic_view<Const, type_list<Ts...>, type_list<Xs...>> {
    static_assert(sizeof...(Ts) > 0, "a view lists at least one component type");

    template <class T> using value_t = std::remove_const_t<T>;
    template <class T> using pool_t = detail::storage<value_t<T>>;
    template <std::size_t I> using nth_t = std::tuple_element_t<I, std::tuple<Ts...>>;

    template <class U> static constexpr bool listed = (std::is_same_v<value_t<U>, value_t<Ts>> || ...);
    template <class U>
    static constexpr bool read_only = Const || std::is_const_v<U> || (std::is_same_v<const value_t<U>, Ts> || ...);
    template <class U> using element_t = std::conditional_t<read_only<U>, const value_t<U>, value_t<U>>;

    static constexpr std::size_t tracked = sizeof...(Ts) + sizeof...(Xs);
    static constexpr bool filtered = sizeof...(Ts) > 1 || sizeof...(Xs) > 0;

    struct state {
        std::tuple<pool_t<Ts>*...> get{};
        std::tuple<pool_t<Xs>*...> excluded{};
        detail::walk_guard<tracked> guard;
        bool complete = false;

        detail::storage_base* lead() const noexcept { return std::get<0>(get); }

        // For a live entity of the leading storage.
        bool accepts(entity e) const noexcept {
            return accepts_rest(e, std::make_index_sequence<sizeof...(Ts) - 1>{}) &&
                   std::apply([e](auto*... x) { return ((x == nullptr || !x->has_live(e)) && ...); }, excluded);
        }
        template <std::size_t... I>
        bool accepts_rest([[maybe_unused]] entity e, std::index_sequence<I...>) const noexcept {
            return (std::get<I + 1>(get)->has_live(e) && ...);
        }
    };

public:
    explicit basic_view(const detail::pool_directory& pools) noexcept : m_pools(&pools) {}

    class iterator {
    public:
        using value_type = entity;
        using reference = entity;
        using pointer = void;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;

        iterator() = default;

        entity operator*() const noexcept { return m_state.lead()->entities()[m_pos]; }

        iterator& operator++() {
            ECS_CHECK(m_state.guard.storages_unchanged());
            ++m_pos;
            skip();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }

        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.m_pos == b.m_pos; }

    private:
        friend class basic_view;

        iterator(const state& s, std::size_t pos) : m_state(s), m_pos(pos) { skip(); }

        void skip() noexcept {
            if constexpr (filtered) {
                if (!m_state.complete) {
                    return;
                }
                const detail::storage_base* lead = m_state.lead();
                while (m_pos < lead->size() && !m_state.accepts(lead->entities()[m_pos])) {
                    ++m_pos;
                }
            }
        }

        state m_state{};
        std::size_t m_pos = 0;
    };

    iterator begin() const { return iterator(resolve(), 0); }
    iterator end() const {
        const state s = resolve();
        return iterator(s, s.complete ? s.lead()->size() : 0);
    }

    // f(entity, Ts&...) or f(Ts&...), in view order. Until it returns, the listed and excluded
    // storages refuse structural changes: the offending call fails its check at once.
    template <class F> void each(F f) const {
        constexpr bool with_entity = std::is_invocable_v<F&, entity, element_t<Ts>&...>;
        static_assert(with_entity || std::is_invocable_v<F&, element_t<Ts>&...>,
                      "each takes f(entity, Ts&...) or f(Ts&...)");
        const state s = resolve();
        if (!s.complete) {
            return;
        }
        const walk_lock lock(s);
        const std::size_t n = s.lead()->size();
        const entity* entities = s.lead()->entities();
        if constexpr (!filtered) {
            auto* data = std::get<0>(s.get)->data();
            for (std::size_t i = 0; i < n; ++i) {
                if constexpr (with_entity) {
                    f(entities[i], data[i]);
                } else {
                    f(data[i]);
                }
            }
        } else {
            // An excluded storage that does not exist yet cannot be locked: watch that it stays so.
            const bool watch_missing =
                std::apply([](auto*... x) { return ((x == nullptr) || ... || false); }, s.excluded);
            // Bounds and data pointers stay put while the storages are locked.
            const auto probes = std::apply([](auto*... p) { return std::array{p->make_probe()...}; }, s.get);
            const auto excluded = std::apply(
                [](auto*... x) {
                    return std::array<detail::storage_base::probe, sizeof...(Xs)>{
                        (x != nullptr ? x->make_probe() : detail::storage_base::probe{})...};
                },
                s.excluded);
            const auto data = std::apply([](auto*... p) { return std::tuple<value_t<Ts>*...>(p->data()...); }, s.get);
            std::array<std::uint32_t, sizeof...(Ts)> positions{};
            for (std::size_t i = 0; i < n; ++i) {
                const entity e = entities[i];
                positions[0] = static_cast<std::uint32_t>(i);
                if (!locate(e, probes, excluded, positions)) {
                    continue;
                }
                call<with_entity>(f, e, data, positions, std::index_sequence_for<Ts...>{});
                if (watch_missing) {
                    ECS_CHECK(s.guard.storages_unchanged());
                }
            }
        }
    }

    // For an entity of the view only.
    template <class... Us> decltype(auto) get(entity e) const {
        static_assert(sizeof...(Us) > 0 && (listed<Us> && ...), "get takes types the view lists");
        ECS_CHECK(contains(e));
        if constexpr (sizeof...(Us) == 1) {
            return fetch<Us...>(e);
        } else {
            return std::tuple<element_t<Us>&...>(fetch<Us>(e)...);
        }
    }

    // False for null and stale handles.
    bool contains(entity e) const noexcept {
        const state s = resolve();
        if (!s.complete) {
            return false;
        }
        return std::apply([e](auto*... p) { return (p->contains(e) && ...); }, s.get) &&
               std::apply([e](auto*... x) { return ((x == nullptr || !x->contains(e)) && ...); }, s.excluded);
    }

    // The storage's size; only for a one-type view without excludes.
    std::size_t size() const noexcept requires(sizeof...(Ts) == 1 && sizeof...(Xs) == 0) {
        const auto* pool = detail::find_pool<nth_t<0>>(*m_pools);
        return pool != nullptr ? pool->size() : 0;
    }

private:
    state resolve() const noexcept {
        state s;
        s.get = std::tuple<pool_t<Ts>*...>(detail::find_pool<Ts>(*m_pools)...);
        s.excluded = std::tuple<pool_t<Xs>*...>(detail::find_pool<Xs>(*m_pools)...);
        s.complete = std::apply([](auto*... p) { return ((p != nullptr) && ...); }, s.get);
        const std::array<std::size_t, tracked> ids{detail::type_id<value_t<Ts>>()...,
                                                   detail::type_id<value_t<Xs>>()...};
        const std::array<const detail::storage_base*, tracked> pools{
            static_cast<const detail::storage_base*>(detail::find_pool<Ts>(*m_pools))...,
            static_cast<const detail::storage_base*>(detail::find_pool<Xs>(*m_pools))...};
        s.guard = detail::walk_guard<tracked>(m_pools, ids, pools);
        return s;
    }

    template <class U> element_t<U>& fetch(entity e) const noexcept {
        return detail::find_pool<U>(*m_pools)->get_live(e);
    }

    using probe = detail::storage_base::probe;

    // For a live entity of the leading storage: the positions of the other listed types, if it
    // has them all and none of the excluded ones.
    static bool locate(entity e, const std::array<probe, sizeof...(Ts)>& probes,
                       const std::array<probe, sizeof...(Xs)>& excluded,
                       std::array<std::uint32_t, sizeof...(Ts)>& positions) noexcept {
        for (std::size_t k = 1; k < sizeof...(Ts); ++k) {
            positions[k] = probes[k].find_live(e);
            if (positions[k] == detail::absent) {
                return false;
            }
        }
        for (const probe& x : excluded) {
            if (x.find_live(e) != detail::absent) {
                return false;
            }
        }
        return true;
    }

    template <bool WithEntity, class F, std::size_t... I>
    static void call(F& f, entity e, const std::tuple<value_t<Ts>*...>& data,
                     const std::array<std::uint32_t, sizeof...(Ts)>& positions, std::index_sequence<I...>) {
        if constexpr (WithEntity) {
            f(e, static_cast<element_t<nth_t<I>>&>(std::get<I>(data)[positions[I]])...);
        } else {
            f(static_cast<element_t<nth_t<I>>&>(std::get<I>(data)[positions[I]])...);
        }
    }

    // Holds every existing listed and excluded storage for the length of an `each`.
    class walk_lock {
    public:
        explicit walk_lock(const state& s) noexcept : m_state(s) {
            visit([](const detail::storage_base* p) { p->begin_walk(); });
        }
        ~walk_lock() {
            visit([](const detail::storage_base* p) { p->end_walk(); });
        }
        walk_lock(const walk_lock&) = delete;
        walk_lock& operator=(const walk_lock&) = delete;

    private:
        template <class G> void visit(G g) const noexcept {
            const auto each_pool = [g](auto*... p) { ((p != nullptr ? g(p) : void()), ...); };
            std::apply(each_pool, m_state.get);
            std::apply(each_pool, m_state.excluded);
        }
        const state& m_state;
    };

    const detail::pool_directory* m_pools;
};

} // namespace ecs
