#pragma once

// The base of every offline object that inserters take from and deliver to, with the two queues of
// inserters it serves in turn: an inserter that succeeded moves to the back of its queue.

#include "Inserter.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Phase.hpp"

#include <optional>
#include <vector>

namespace offlineComp {

class Processable {
public:
    // One item for a taking inserter; itmdAsked is its filter (empty: any item). May set progress to 1.
    virtual std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                                     unsigned& progress) = 0;
    // Takes one item from a delivering inserter; true when taken. May set progress to 1.
    virtual bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) = 0;

    // One chance to drop for each delivering inserter, in queue order. Most iterations find no inserter that can
    // act, and those answer no without a change: the queue is served only when one can.
    void handleInputs(unsigned& progress) {
        for (const Inserter* inserter : m_queueInputs)
            if (inserter->mayDrop()) {
                serveInputs(progress);
                return;
            }
    }
    // One chance to pick up for each taking inserter, in queue order.
    void handleOutputs(unsigned& progress) {
        for (const Inserter* inserter : m_queueOutputs)
            if (inserter->mayPickUp()) {
                serveOutputs(progress);
                return;
            }
    }

    // The queues' order is part of every kind's phase.
    void hashQueues(PhaseHash& hash) const {
        hash.add(m_queueInputs);
        hash.add(m_queueOutputs);
    }
    bool sameQueues(const Processable& other) const {
        return m_queueInputs == other.m_queueInputs && m_queueOutputs == other.m_queueOutputs;
    }

    std::vector<Inserter*> m_queueInputs;
    std::vector<Inserter*> m_queueOutputs;

protected:
    Processable() = default;
    Processable(const Processable&) = default;
    Processable(Processable&&) = default;
    Processable& operator=(const Processable&) = default;
    Processable& operator=(Processable&&) = default;
    // Objects live by value in the list of their kind, never deleted through this base.
    ~Processable() = default;

private:
    void serveInputs(unsigned& progress);
    void serveOutputs(unsigned& progress);
};

} // namespace offlineComp
