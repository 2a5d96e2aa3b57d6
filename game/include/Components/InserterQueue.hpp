/*
 * Keeps a small ordered list of entities in one contiguous run, either in an array inside the
 * object or, once that is full, in a heap block. Readers all go through data(), which picks the
 * heap block as soon as one exists, so iteration and indexing are the same in both cases. Growing,
 * copying and moving must therefore keep the heap pointer, size and capacity in step. Pointers and
 * iterators into the queue do not survive a growth or a move.
 */
#pragma once

// The inserters of one side of a building, in service order. The first few are stored inside the queue itself, so
// that the step's walk over the buildings reads a queue without following a pointer: most buildings have one or two
// inserters on each side.

#include <ecs/entity.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class InserterQueue {
public:
    using value_type = ecs::entity;
    using iterator = ecs::entity*;
    using const_iterator = const ecs::entity*;

    InserterQueue() = default;
    InserterQueue(const InserterQueue& other) { assign(other.begin(), other.end()); }
    InserterQueue& operator=(const InserterQueue& other) {
        if (this != &other) {
            // Keeps the capacity and any heap block for reuse; without the self test above, this
            // would empty the source before it is copied.
            clear();
            assign(other.begin(), other.end());
        }
        return *this;
    }
    InserterQueue(InserterQueue&& other) noexcept { take(other); }
    InserterQueue& operator=(InserterQueue&& other) noexcept {
        if (this != &other) {
            m_heap.reset();
            take(other);
        }
        return *this;
    }
    ~InserterQueue() = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ecs::entity* data() { return m_heap ? m_heap.get() : m_inline; }
    const ecs::entity* data() const { return m_heap ? m_heap.get() : m_inline; }
    iterator begin() { return data(); }
    iterator end() { return data() + m_size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }
    ecs::entity& operator[](std::size_t i) { return data()[i]; }
    const ecs::entity& operator[](std::size_t i) const { return data()[i]; }
    ecs::entity& front() { return data()[0]; }
    const ecs::entity& front() const { return data()[0]; }

    void clear() { m_size = 0; }
    void push_back(ecs::entity e) { insert(end(), e); }
    iterator insert(const_iterator pos, ecs::entity e) {
        // Taken as an index first, because grow() may replace the storage pos points into.
        // Inserting at the front of 4 entries gives at = 0, grows the capacity to 8, shifts the
        // entries to slots 1 to 4 and writes slot 0.
        const auto at = static_cast<std::size_t>(pos - begin());
        if (m_size == m_capacity)
            grow();
        ecs::entity* d = data();
        // Copies from the last entry down, since the ranges overlap and a forward copy would
        // overwrite entries not yet moved.
        std::copy_backward(d + at, d + m_size, d + m_size + 1);
        d[at] = e;
        ++m_size;
        return d + at;
    }
    // pos must designate an existing entry, not end(); the result points at the entry that
    // followed it.
    iterator erase(const_iterator pos) {
        const auto at = static_cast<std::size_t>(pos - begin());
        ecs::entity* d = data();
        std::copy(d + at + 1, d + m_size, d + at);
        --m_size;
        return d + at;
    }

    std::vector<ecs::entity> toVector() const { return {begin(), end()}; }
    friend bool operator==(const InserterQueue& a, const InserterQueue& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::uint32_t inlineCapacity = 4;

    void assign(const_iterator first, const_iterator last) {
        for (; first != last; ++first)
            push_back(*first);
    }
    void take(InserterQueue& other) noexcept {
        m_heap = std::move(other.m_heap);
        std::copy(other.m_inline, other.m_inline + inlineCapacity, m_inline);
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        // The moved-from queue has lost its heap block, so its capacity must return to the inline
        // one for it to stay usable.
        other.m_size = 0;
        other.m_capacity = inlineCapacity;
    }
    void grow() {
        const std::uint32_t capacity = m_capacity * 2;
        auto heap = std::make_unique<ecs::entity[]>(capacity);
        std::copy(begin(), end(), heap.get());
        m_heap = std::move(heap);
        m_capacity = capacity;
    }

    std::unique_ptr<ecs::entity[]> m_heap;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = inlineCapacity;
    ecs::entity m_inline[inlineCapacity];
};
