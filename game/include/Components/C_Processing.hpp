#pragma once

// Every building an inserter can attach to: its hand-over positions and its two queues of inserters.
// Holds the scene through a reference_wrapper (assignable component).

#include "Components/InserterQueue.hpp"
#include "DataEntity/GeometryInfo.hpp"

#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LandCore;

class C_Processing {
public:
    C_Processing(std::shared_ptr<const ProcessingInfo> processingInfo, ecs::entity entity,
                 std::reference_wrapper<LandCore> sc);

    // Destroys every delivering inserter, then every taking one. Each entry leaves its queue before it is
    // destroyed; entries that are no living inserter are dropped.
    void removeAllIO();
    // Positions for the entity's current orientation and underground type.
    void updateCurrentPosProcessing();

    // A new inserter enters at the front.
    void addInput(ecs::entity e);
    void addOutput(ecs::entity e);
    void removeInput(ecs::entity e);
    void removeOutput(ecs::entity e);

    const std::shared_ptr<const ProcessingInfo>& getProcessingInfo() const { return m_processingInfo; }
    const PosProcessing& getPosProcessing() const { return m_currentPosProcessing; }
    std::vector<ecs::entity> getInputs() const { return m_inputs.toVector(); }
    std::vector<ecs::entity> getOutputs() const { return m_outputs.toVector(); }
    // The queues in place, for the step's walk.
    InserterQueue& inputsQueue() { return m_inputs; }
    InserterQueue& outputsQueue() { return m_outputs; }
    ecs::entity getEntity() const { return m_entity; }
    LandCore& getScene() const { return m_sc.get(); }

    // The component through which the building takes and gives items, the first present in the hand-over order.
    // Found once by Systems::Processing: an entity's kind components are all emplaced at its creation.
    enum class HandOver : std::uint8_t {
        Unknown,
        None,
        Belt,
        Balancer,
        Container,
        Collector,
        Assembler,
        Furnace,
        Improver
    };
    HandOver getHandOver() const { return m_handOver; }
    void setHandOver(HandOver handOver) { m_handOver = handOver; }

    // {"queue_inputs": [...], "queue_outputs": [...]}: the inserters of both queues as persistent ids.
    void saveToJson(nlohmann::json& j) const;
    // Once every inserter is linked: each queue takes the saved order of the inserters linked to this entity in
    // that role, each once; ids naming anything else are dropped, and linked inserters the save leaves out
    // follow in the order they were linked.
    void loadQueuesFromJson(const nlohmann::json& j);

private:
    // The step's two walks read only the queues and the entity with its hand-over kind: they come first, in the
    // component's first cache line.
    InserterQueue m_outputs;
    InserterQueue m_inputs;
    ecs::entity m_entity;
    HandOver m_handOver = HandOver::Unknown;
    std::reference_wrapper<LandCore> m_sc;
    std::shared_ptr<const ProcessingInfo> m_processingInfo;
    PosProcessing m_currentPosProcessing;
};
