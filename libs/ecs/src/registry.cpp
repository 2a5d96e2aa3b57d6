/*
 * Hands out entity handles and takes them back, keeping the component storages in step. A handle
 * pairs a slot index with the slot's version. Releasing a slot advances its version, so older
 * handles go stale, and the index then returns to the free list. Destruction also takes the
 * entity's components out of each existing storage.
 */
#include "ecs/registry.hpp"

#include <atomic>

namespace ecs {

namespace detail {

std::size_t next_type_id() noexcept {
    // Relaxed order is enough: only uniqueness matters, and no other data is published through the
    // counter.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t next_registry_serial() noexcept {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

entity registry::create() {
    std::uint32_t index;
    if (!m_free.empty()) {
        // Last freed, first reused: after freeing 3 and then 5, the next entity gets slot 5.
        index = m_free.back();
        m_free.pop_back();
    } else {
        ECS_CHECK(m_slots.size() < entity::max_slots);
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    slot& s = m_slots[index];
    s.alive = true;
    ++m_alive;
    return entity(index, s.version);
}

void registry::release(std::uint32_t index) noexcept {
    slot& s = m_slots[index];
    s.alive = false;
    --m_alive;
    // A slot at the last version is never reused, since another step could repeat an old handle.
    if (s.version == entity::max_version) {
        s.retired = true;
    } else {
        ++s.version;
    }
}

void registry::destroy(entity e) {
    if (!valid(e)) {
        return;
    }
    for (const auto& pool : m_pools) {
        if (pool != nullptr) {
            pool->remove(e);
        }
    }
    release(e.index());
    if (!m_slots[e.index()].retired) {
        m_free.push_back(e.index());
    }
}

void registry::destroy_batch(std::vector<entity> batch) {
    // Released in range order, so the free list ends as single destroys would leave it; a repeated
    // handle is stale by its second turn and dropped.
    std::size_t doomed = 0;
    for (entity e : batch) {
        if (!valid(e)) {
            continue;
        }
        release(e.index());
        if (!m_slots[e.index()].retired) {
            m_free.push_back(e.index());
        }
        // Compacts in place, as `doomed` never passes the read position: {a, b, a} becomes {a, b}.
        batch[doomed++] = e;
    }
    batch.resize(doomed);
    if (batch.empty()) {
        return;
    }
    for (const auto& pool : m_pools) {
        if (pool != nullptr) {
            pool->remove_batch(batch);
        }
    }
}

void registry::clear() {
    for (const auto& pool : m_pools) {
        if (pool != nullptr) {
            pool->clear();
        }
    }
    // Emptied first, or indices already free would be listed twice.
    m_free.clear();
    for (std::uint32_t index = 0; index < m_slots.size(); ++index) {
        if (m_slots[index].alive) {
            release(index);
        }
    }
    // Lowest index last, so that it is handed out first.
    for (std::uint32_t index = static_cast<std::uint32_t>(m_slots.size()); index-- > 0;) {
        if (!m_slots[index].retired) {
            m_free.push_back(index);
        }
    }
}

} // namespace ecs
