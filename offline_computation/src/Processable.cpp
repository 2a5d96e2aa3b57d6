#include "Processable.hpp"

namespace offlineComp {

namespace {

// Asks each inserter present at the start once; one that succeeds moves to the back, so the others keep
// their order ahead of it.
template <typename Ask> void serveQueue(std::vector<Inserter*>& queue, Ask ask) {
    const std::size_t length = queue.size();
    std::size_t i = 0;
    for (std::size_t j = 0; j < length; ++j) {
        Inserter* inserter = queue[i];
        if (ask(*inserter)) {
            for (std::size_t k = i; k + 1 < length; ++k)
                queue[k] = queue[k + 1];
            queue[length - 1] = inserter;
        } else {
            ++i;
        }
    }
}

} // namespace

void Processable::serveInputs(unsigned& progress) {
    serveQueue(m_queueInputs, [&progress](Inserter& inserter) { return inserter.tryGiveItemStack(progress); });
}

void Processable::serveOutputs(unsigned& progress) {
    serveQueue(m_queueOutputs, [&progress](Inserter& inserter) { return inserter.tryReceiveItemStack(progress); });
}

} // namespace offlineComp
