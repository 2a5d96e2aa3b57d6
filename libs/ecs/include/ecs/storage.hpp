#pragma once

// The storage of one component type: a sparse index from slot index to dense position, and two
// dense sequences in the same order, the owning entities and their components.
// Internal to the registry; users reach it through `ecs::registry` and its views.

#include "ecs/check.hpp"
#include "ecs/entity.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs::detail {

inline constexpr std::uint32_t absent = ~std::uint32_t{0};

std::size_t next_type_id() noexcept;
// Never the same twice in a process.
std::uint64_t next_registry_serial() noexcept;

// A small dense number per component type, assigned once per program.
template <class T> std::size_t type_id() noexcept {
    static const std::size_t id = next_type_id();
    return id;
}

class storage_base {
public:
    storage_base() = default;
    storage_base(const storage_base&) = delete;
    storage_base& operator=(const storage_base&) = delete;
    virtual ~storage_base() = default;

    // Exact: the handle's version must match too.
    bool contains(entity e) const noexcept {
        const std::uint32_t i = e.index();
        return i < m_sparse.size() && m_sparse[i] != absent && m_dense[m_sparse[i]] == e;
    }

    // For a handle already known to be alive: components of destroyed entities never remain,
    // so a set sparse entry always belongs to the live entity of that slot.
    bool has_live(entity e) const noexcept {
        const std::uint32_t i = e.index();
        return i < m_sparse.size() && m_sparse[i] != absent;
    }
    std::uint32_t position_of_live(entity e) const noexcept { return m_sparse[e.index()]; }

    std::size_t size() const noexcept { return m_dense.size(); }
    const entity* entities() const noexcept { return m_dense.data(); }

    // A copy of the sparse index's bounds, valid while the storage is not changed structurally.
    struct probe {
        const std::uint32_t* sparse = nullptr;
        std::size_t size = 0;

        // The position of a live entity's component, or `absent`.
        std::uint32_t find_live(entity e) const noexcept {
            const std::uint32_t i = e.index();
            return i < size ? sparse[i] : absent;
        }
    };
    probe make_probe() const noexcept { return probe{m_sparse.data(), m_sparse.size()}; }

    // Advances on every structural change: a new component, a removal, a sort, a clear.
    std::uint64_t changes() const noexcept { return m_changes; }

    // Walks through `each` in progress. While one runs, a structural change fails at once.
    void begin_walk() const noexcept { ++m_walks; }
    void end_walk() const noexcept { --m_walks; }
    bool no_walk_in_progress() const noexcept { return m_walks == 0; }

    virtual bool remove(entity e) = 0;
    // Removes the components of every listed entity in one pass, keeping the order of the others.
    // Each entity must be one the registry is destroying: alive until now, listed once.
    virtual void remove_batch(const std::vector<entity>& doomed) = 0;
    virtual void clear() noexcept = 0;

protected:
    std::vector<std::uint32_t> m_sparse;
    std::vector<entity> m_dense;
    std::uint64_t m_changes = 0;
    mutable std::uint32_t m_walks = 0;
};

template <class T> class storage final : public storage_base {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "components are plain object types");
    static_assert(std::is_move_constructible_v<T>, "components must be movable");

public:
    T* data() noexcept { return m_data.data(); }
    const T* data() const noexcept { return m_data.data(); }

    T& get_live(entity e) noexcept { return m_data[m_sparse[e.index()]]; }
    const T& get_live(entity e) const noexcept { return m_data[m_sparse[e.index()]]; }

    T* try_get(entity e) noexcept { return contains(e) ? &m_data[m_sparse[e.index()]] : nullptr; }
    const T* try_get(entity e) const noexcept { return contains(e) ? &m_data[m_sparse[e.index()]] : nullptr; }

    // Appends; the caller has checked that `e` is alive and has no T yet.
    template <class... Args> T& emplace(entity e, Args&&... args) {
        ECS_CHECK(no_walk_in_progress());
        const std::uint32_t i = e.index();
        if (i >= m_sparse.size()) {
            m_sparse.resize(std::size_t{i} + 1, absent);
        }
        append(std::forward<Args>(args)...);
        try {
            m_dense.push_back(e);
        } catch (...) {
            m_data.pop_back();
            throw;
        }
        m_sparse[i] = static_cast<std::uint32_t>(m_dense.size() - 1);
        ++m_changes;
        return m_data.back();
    }

    // Replaces the value in place: same position, not a structural change.
    template <class... Args> T& replace(entity e, Args&&... args) {
        T& slot = get_live(e);
        if constexpr (std::is_move_assignable_v<T>) {
            slot = make(std::forward<Args>(args)...);
        } else {
            static_assert(std::is_nothrow_move_constructible_v<T>,
                          "a component that cannot be assigned must be nothrow movable to be replaced");
            T value = make(std::forward<Args>(args)...);
            std::destroy_at(&slot);
            std::construct_at(&slot, std::move(value));
        }
        return slot;
    }

    // Keeps the relative order of the others.
    bool remove(entity e) override {
        if (!contains(e)) {
            return false;
        }
        ECS_CHECK(no_walk_in_progress());
        const std::uint32_t pos = m_sparse[e.index()];
        if constexpr (std::is_move_assignable_v<T>) {
            m_data.erase(m_data.begin() + pos);
        } else {
            std::vector<T> kept;
            kept.reserve(m_data.size() - 1);
            for (std::size_t k = 0; k < m_data.size(); ++k) {
                if (k != pos) {
                    kept.push_back(std::move(m_data[k]));
                }
            }
            m_data.swap(kept);
        }
        m_dense.erase(m_dense.begin() + pos);
        m_sparse[e.index()] = absent;
        reindex_from(pos);
        ++m_changes;
        return true;
    }

    void remove_batch(const std::vector<entity>& doomed) override {
        // Unlink the doomed first; the pass below then keeps exactly the linked ones.
        std::size_t first = m_dense.size();
        for (entity e : doomed) {
            if (has_live(e)) {
                first = std::min<std::size_t>(first, m_sparse[e.index()]);
                m_sparse[e.index()] = absent;
            }
        }
        if (first == m_dense.size()) {
            return;
        }
        ECS_CHECK(no_walk_in_progress());
        std::size_t kept = first;
        if constexpr (std::is_move_assignable_v<T>) {
            for (std::size_t k = first; k < m_dense.size(); ++k) {
                if (m_sparse[m_dense[k].index()] != absent) {
                    m_data[kept] = std::move(m_data[k]);
                    m_dense[kept] = m_dense[k];
                    m_sparse[m_dense[kept].index()] = static_cast<std::uint32_t>(kept);
                    ++kept;
                }
            }
            m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(kept), m_data.end());
        } else {
            std::vector<T> data;
            data.reserve(m_data.size());
            for (std::size_t k = 0; k < first; ++k) {
                data.push_back(std::move(m_data[k]));
            }
            for (std::size_t k = first; k < m_dense.size(); ++k) {
                if (m_sparse[m_dense[k].index()] != absent) {
                    data.push_back(std::move(m_data[k]));
                    m_dense[kept] = m_dense[k];
                    m_sparse[m_dense[kept].index()] = static_cast<std::uint32_t>(kept);
                    ++kept;
                }
            }
            m_data.swap(data);
        }
        m_dense.resize(kept);
        ++m_changes;
    }

    void clear() noexcept override {
        ECS_CHECK(no_walk_in_progress());
        m_data.clear();
        m_dense.clear();
        m_sparse.clear();
        ++m_changes;
    }

    // Stable sort of a permutation of positions, then one pass that moves every component once.
    // `less(i, j)` compares the components at dense positions i and j; it may read this storage.
    template <class Less> void sort_positions(Less less) {
        ECS_CHECK(no_walk_in_progress());
        std::vector<std::uint32_t> order(m_dense.size());
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        std::stable_sort(order.begin(), order.end(), less);

        if constexpr (std::is_move_assignable_v<T>) {
            // In place, one cycle of the permutation at a time: the storage keeps its capacity, so the next
            // emplace does not reallocate it. order[k] is the old position of what goes to k.
            for (std::uint32_t start = 0; start < order.size(); ++start) {
                if (order[start] == start)
                    continue;
                T held = std::move(m_data[start]);
                const entity heldEntity = m_dense[start];
                std::uint32_t k = start;
                while (order[k] != start) {
                    const std::uint32_t from = order[k];
                    m_data[k] = std::move(m_data[from]);
                    m_dense[k] = m_dense[from];
                    order[k] = k;
                    k = from;
                }
                m_data[k] = std::move(held);
                m_dense[k] = heldEntity;
                order[k] = k;
            }
        } else {
            std::vector<T> data;
            data.reserve(m_data.size());
            std::vector<entity> dense;
            dense.reserve(m_dense.size());
            for (std::uint32_t pos : order) {
                data.push_back(std::move(m_data[pos]));
                dense.push_back(m_dense[pos]);
            }
            m_data.swap(data);
            m_dense.swap(dense);
        }
        reindex_from(0);
        ++m_changes;
    }

    const T& at_position(std::uint32_t pos) const noexcept { return m_data[pos]; }
    entity entity_at(std::uint32_t pos) const noexcept { return m_dense[pos]; }

private:
    // No arguments: value-initialised. One T: moved or copied. An aggregate: braces. Otherwise a constructor.
    template <class... Args> static T make(Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return T{};
        } else if constexpr (sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, T> && ...)) {
            return T(std::forward<Args>(args)...);
        } else if constexpr (std::is_aggregate_v<T>) {
            return T{std::forward<Args>(args)...};
        } else {
            return T(std::forward<Args>(args)...);
        }
    }

    template <class... Args> void append(Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            m_data.emplace_back();
        } else if constexpr (sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, T> && ...)) {
            m_data.push_back(std::forward<Args>(args)...);
        } else if constexpr (std::is_aggregate_v<T>) {
            m_data.push_back(T{std::forward<Args>(args)...});
        } else {
            m_data.emplace_back(std::forward<Args>(args)...);
        }
    }

    void reindex_from(std::size_t pos) noexcept {
        for (std::size_t k = pos; k < m_dense.size(); ++k) {
            m_sparse[m_dense[k].index()] = static_cast<std::uint32_t>(k);
        }
    }

    std::vector<T> m_data;
};

} // namespace ecs::detail
