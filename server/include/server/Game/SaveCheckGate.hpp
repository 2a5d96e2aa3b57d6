#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

namespace server::game {

// Bounds the saves being decoded and checked at once (each may inflate to 64 MiB): at most
// `capacity` in all, and one per account. Clients posting many large saves at once then take a
// bounded share of the cores and memory, and one account's saves never hold every place.
class SaveCheckGate {
public:
    // A quarter of the cores, at least one.
    static unsigned defaultCapacity();

    explicit SaveCheckGate(unsigned capacity = defaultCapacity()) : m_capacity(capacity ? capacity : 1) {}
    SaveCheckGate(const SaveCheckGate&) = delete;
    SaveCheckGate& operator=(const SaveCheckGate&) = delete;

    // Holds one place until destroyed.
    class Pass {
    public:
        Pass(Pass&& o) noexcept : m_gate(o.m_gate), m_account(o.m_account) { o.m_gate = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        friend class SaveCheckGate;
        Pass(SaveCheckGate& gate, uint64_t account) : m_gate(&gate), m_account(account) {}
        SaveCheckGate* m_gate;
        uint64_t m_account;
    };

    // A place for `account`, or nothing if none came free within `wait`.
    std::optional<Pass> enter(uint64_t account, std::chrono::milliseconds wait);

    unsigned capacity() const { return m_capacity; }

private:
    void leave(uint64_t account);

    const unsigned m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::set<uint64_t> m_inside;
};

} // namespace server::game
