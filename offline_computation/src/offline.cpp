/*
 * Advances a save by a number of frames by building simulation objects over its JSON, running
 * them, and writing the results back into the same JSON. The objects and the belt map keep
 * pointers into that JSON tree, and the queues keep pointers to the inserters in the land's list,
 * so neither may be rearranged between setup and write-back. Setup runs in a fixed order:
 * entities, belt paths, inserter links, then saved queue order, each step using what the one
 * before it built. The loop then either steps plainly to the end or hands over to the cycle loop
 * after one plain iteration.
 */
#include "offline.hpp"

#include "CycleLoop.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Land.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <array>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace offlineComp {

namespace {

using Clock = std::chrono::steady_clock;
// Has two uses: a progress value meaning that no coming event is known yet, and the default
// iteration limit of the plain loop, where it means no practical limit.
constexpr unsigned never = std::numeric_limits<std::uint32_t>::max();

std::int64_t microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Parsed saves hold non-negative integers as unsigned; saves built in code may hold them as signed.
bool isUnsignedInteger(const nlohmann::json& value) {
    // The signed read happens only for values not stored as unsigned, so a number above the signed
    // 64-bit range is accepted by the first test and never converted.
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

// Raises SaveError unless both words of the generator's state are present as integers; a float
// such as 1.0 is refused too, since its JSON type is not an integer.
std::array<std::uint64_t, 2> readRandomState(const nlohmann::json& save) {
    const auto& state = requireKey(save, "random_state", Where{"save"});
    if (!state.is_array() || state.size() != 2 || !isUnsignedInteger(state[0]) || !isUnsignedInteger(state[1]))
        throw SaveError("save: key \"random_state\" is not two unsigned 64-bit numbers: " + state.dump());
    return {state[0].get<std::uint64_t>(), state[1].get<std::uint64_t>()};
}

// Tells without throwing, so the caller can skip one record instead of refusing the save:
// 4294967295 passes, 4294967296 and -1 do not.
bool isU32Number(const nlohmann::json& value) {
    return isUnsignedInteger(value) && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
}

// Belt entities by persistent id: a path's queues live on its end belts.
using Belts = std::unordered_map<std::uint32_t, nlohmann::json*>;

// Sorts the entities into the land's lists and the belt map. An element that is no object raises
// and ends the run; a repeated id or a kind that cannot be resolved costs only that entity, which
// stays in the JSON but gets no simulation object here.
void buildEntities(nlohmann::json& entities, Land& land, Belts& belts) {
    std::unordered_set<std::uint32_t> ids;
    ids.reserve(entities.size());
    for (std::size_t index = 0; index < entities.size(); ++index) {
        auto& entity = entities[index];
        if (!entity.is_object())
            throw SaveError("entities[" + std::to_string(index) + "] is a " + entity.type_name() + ", not an entity");
        const auto& from = requireObject(entity, "c_fromPresetEntity", Where{"entities index", index});
        const std::uint32_t id = readU32(from, "id", Where{"entities index", index});
        const Where where{"entity", id};
        // The id is claimed before the kind is resolved, so the first entity with an id keeps it
        // even when that entity is then skipped; a later one with the same id is not used in its
        // place.
        if (!ids.insert(id).second) {
            LOG_ERROR(logger, "Entity {} skipped: an earlier entity has the same persistent id", id);
            continue;
        }
        EntityKind kind;
        try {
            kind = resolveKind(entity, where);
        } catch (const std::invalid_argument& e) {
            LOG_ERROR(logger, "{}", e.what());
            continue;
        }
        // No type and no exception means there is nothing to simulate, so the entity is passed
        // over without a log line.
        if (!kind.type)
            continue;
        LOG_TRACE_L3(logger, "enttJson: {} type: {}", id, kind.type->getName().toAnsiString());
        // The tests below are independent, not an else-if chain: a type that carries several kinds
        // of info gets an object in each matching list, all sharing one id and one JSON record.
        const auto& type = *kind.type;
        if (type.getResourceCollectorInfo())
            land.drills.emplace_back(id, entity);
        if (type.getRecipeProcessingInfo())
            land.assMachs.emplace_back(id, entity, kind);
        if (type.getItemContainerInfo())
            land.itemContainers.emplace_back(id, entity);
        // Belts get no object of their own; only their JSON address is kept, for the paths that
        // are built over them.
        if (type.getBeltInfo())
            belts.emplace(id, &entity);
        if (type.getBalancerInfo())
            land.balancers.emplace_back(id, entity);
        if (type.getInserterInfo())
            land.inserters.emplace_back(id, entity);
        if (type.getFurnaceInfo())
            land.furnaces.emplace_back(id, entity, kind);
        if (type.getQualityImproverInfo())
            land.qualityImprovers.emplace_back(id, entity, kind);
    }
}

// Builds the paths that can run; returns, by last belt, the first belt of the first path ending there.
std::unordered_map<std::uint32_t, std::uint32_t> buildBeltPaths(nlohmann::json& save, Land& land, const Belts& belts) {
    std::unordered_map<std::uint32_t, std::uint32_t> firstByLast;
    if (!save.contains("belt_paths"))
        return firstByLast;
    auto& paths = save.at("belt_paths");
    if (!paths.is_array())
        throw SaveError(std::string("save: key \"belt_paths\" is a ") + paths.type_name() + ", not an array");
    // First belts already used by a built path. The first belt's id is also the path's id, so two
    // paths may not share it.
    std::unordered_set<std::uint32_t> firsts;
    land.beltPaths.reserve(paths.size());
    for (std::size_t index = 0; index < paths.size(); ++index) {
        auto& record = paths[index];
        const Where where{"belt_paths index", index};
        if (!record.is_object())
            throw SaveError(where.text() + " is a " + record.type_name() + ", not a belt path");
        // Only logs; the continue after each call is what leaves the path out.
        const auto skip = [index](const std::string& reason) {
            LOG_ERROR(logger, "Belt path {} skipped: {}", index, reason);
        };
        if (!record.contains("belts") || !record.at("belts").is_array() || record.at("belts").empty()) {
            skip("\"belts\" is missing or empty");
            continue;
        }
        const auto& beltIds = record.at("belts");
        // Checks every belt id, the middle ones included, and raises on a bad one. Later code
        // reads the ids of the path's ends without checking them again.
        for (const auto& belt : beltIds)
            readU32Value(belt, "belts", where);
        const std::uint32_t first = readU32Value(beltIds.front(), "belts", where);
        const std::uint32_t last = readU32Value(beltIds.back(), "belts", where);
        // Only the first belt has to be a saved belt. The last one may be unknown, which is why
        // the lookups by last belt further down allow for a miss.
        if (!belts.contains(first)) {
            skip("its first belt " + std::to_string(first) + " is no saved belt");
            continue;
        }
        if (firsts.contains(first)) {
            skip("its first belt " + std::to_string(first) + " already starts an earlier path");
            continue;
        }
        if (!record.contains("frame_full_transition") || !isU32Number(record.at("frame_full_transition"))) {
            skip("\"frame_full_transition\" is missing or no unsigned 32-bit number");
            continue;
        }
        BeltPath path(first, record);
        // This check needs the built path, so it comes last; a path with a fault is dropped before
        // anything refers to it.
        if (const auto fault = path.spacingFault()) {
            skip(*fault);
            continue;
        }
        // Recorded only once all checks have passed, so a skipped path claims neither end and a
        // later path with the same first belt can still be built. The emplace does not overwrite:
        // when two paths end on one belt, the earlier keeps it.
        firsts.insert(first);
        firstByLast.emplace(last, first);
        land.beltPaths.push_back(std::move(path));
    }
    return firstByLast;
}

void connectInserters(Land& land, const Belts& belts,
                      const std::unordered_map<std::uint32_t, std::uint32_t>& firstByLast) {
    // Maps ids to objects in the land's lists. The pointers, and those put in the queues below,
    // hold only while these lists neither grow nor shrink, so all objects must exist before this
    // runs. When two objects share an id, the one visited first is kept.
    std::unordered_map<std::uint32_t, Processable*> processables;
    land.forProcessables([&processables](auto& list) {
        for (auto& object : list)
            processables.emplace(object.m_id, &object);
    });
    for (auto& inserter : land.inserters) {
        const Where where{"entity", inserter.m_id};
        const auto& record = inserter.m_mutableJson->at("c_inserter");
        std::uint32_t enttFrom = readU32(record, "entity_from", where);
        const std::uint32_t enttTo = readU32(record, "entity_to", where);
        // A path is known by its first belt, but items are taken at its last. With belts 4, 5, 6,
        // an inserter that takes from 6 is redirected to 4, the path's id. The belt test keeps
        // other entities from being redirected, since a path's last id was not checked to be a
        // belt.
        if (belts.contains(enttFrom)) {
            if (const auto it = firstByLast.find(enttFrom); it != firstByLast.end())
                enttFrom = it->second;
        }
        const auto source = processables.find(enttFrom);
        const auto target = processables.find(enttTo);
        // With either end unresolved, the inserter stays in the land's list but is linked to
        // nothing and enters no queue here.
        if (source == processables.end() || target == processables.end())
            continue;
        // Both directions are linked: the inserter knows its two ends, and each end queues the
        // inserter. What it takes out is an output of the source, hence the crossed names.
        inserter.setInput(source->second);
        inserter.setOutput(target->second);
        source->second->m_queueOutputs.push_back(&inserter);
        target->second->m_queueInputs.push_back(&inserter);
    }
}

bool hasSavedQueues(const nlohmann::json& record) {
    return record.contains("c_fromPresetEntity") && record.contains("c_processing");
}

// The saved "c_processing" of a path's first belt (its delivering queue) and of its last (its taking queue).
std::pair<nlohmann::json*, nlohmann::json*> beltEnds(const BeltPath& path, const Belts& belts) {
    // Gives null when the belt was not saved or has no processing data; callers test each end
    // separately. A path of one belt yields the same object twice, which does no harm because one
    // end uses "queue_inputs" and the other "queue_outputs".
    const auto processing = [&belts](const nlohmann::json& id) -> nlohmann::json* {
        const auto it = belts.find(id.get<std::uint32_t>());
        if (it == belts.end() || !hasSavedQueues(*it->second))
            return nullptr;
        return &it->second->at("c_processing");
    };
    const auto& ids = path.m_mutableJson->at("belts");
    return {processing(ids.front()), processing(ids.back())};
}

// Replaces the queues made in list order by connectInserters with the saved waiting order, so a
// run resumes with the same inserter next in line. It must run after the linking, which would
// otherwise append each inserter a second time. Objects without saved queues keep the list order.
void initQueues(Land& land, const Belts& belts) {
    std::unordered_map<std::uint32_t, Inserter*> inserterById;
    inserterById.reserve(land.inserters.size());
    for (auto& inserter : land.inserters)
        inserterById.emplace(inserter.m_id, &inserter);
    const auto restore = [&inserterById](const nlohmann::json& processing, const char* key,
                                         std::vector<Inserter*>& queue, const Where& where) {
        queue.clear();
        for (const auto& id : requireArray(processing, key, where)) {
            // Ids of inserters that were not built are dropped from the queue, and the rest keep
            // their relative order.
            if (const auto it = inserterById.find(readU32Value(id, key, where)); it != inserterById.end())
                queue.push_back(it->second);
        }
    };
    land.forProcessables([&restore](auto& list) {
        for (auto& object : list) {
            if (!hasSavedQueues(*object.m_mutableJson))
                continue;
            const Where where{"entity", object.m_id};
            const auto& processing = requireObject(*object.m_mutableJson, "c_processing", where);
            restore(processing, "queue_inputs", object.m_queueInputs, where);
            restore(processing, "queue_outputs", object.m_queueOutputs, where);
        }
    });
    // A path's queues are split over two belt entities: the input queue is saved on the first
    // belt, the output queue on the last.
    for (auto& path : land.beltPaths) {
        const auto [first, last] = beltEnds(path, belts);
        const Where where{"belt path of first belt", path.m_id};
        if (first)
            restore(*first, "queue_inputs", path.m_queueInputs, where);
        if (last)
            restore(*last, "queue_outputs", path.m_queueOutputs, where);
    }
}

// Mirrors initQueues with the same conditions. Its at() calls need keys that exist, which
// initQueues has already ensured by requiring each of these arrays.
void saveQueues(Land& land, const Belts& belts) {
    const auto ids = [](const std::vector<Inserter*>& queue) {
        auto array = nlohmann::json::array();
        for (const Inserter* inserter : queue)
            array.push_back(inserter->m_id);
        return array;
    };
    land.forProcessables([&ids](auto& list) {
        for (auto& object : list) {
            if (!hasSavedQueues(*object.m_mutableJson))
                continue;
            auto& processing = object.m_mutableJson->at("c_processing");
            processing.at("queue_inputs") = ids(object.m_queueInputs);
            processing.at("queue_outputs") = ids(object.m_queueOutputs);
        }
    });
    for (auto& path : land.beltPaths) {
        const auto [first, last] = beltEnds(path, belts);
        if (first)
            first->at("queue_inputs") = ids(path.m_queueInputs);
        if (last)
            last->at("queue_outputs") = ids(path.m_queueOutputs);
    }
}

// The loop of the Parts: every object in every pass, one iteration per change anywhere in the land.
// Runs at most maxIterations iterations; returns the frames computed.
std::uint32_t runPlainLoop(Land& land, xoroshiro128plus& randomGen, std::uint32_t nbFrameSimu, const Options& options,
                           Stats& stats, std::uint32_t maxIterations = never) {
    std::uint32_t frameComputed = 0;
    std::uint32_t lastFrameBeforeJumpToEnd = 0;
    std::uint32_t nbLoop = 0;
    while (frameComputed < nbFrameSimu && nbLoop < maxIterations) {
        // Checked once per iteration, before any object is touched. Relaxed order is enough
        // because the flag only asks to stop and no other data is read on the strength of it.
        if (options.stop && options.stop->load(std::memory_order_relaxed))
            throw Cancelled();
        // Starts with no known event; the passes below can lower it, and it ends as the number of
        // frames this iteration advances.
        unsigned progress = never;
        land.forProcessables([&progress](auto& list) {
            for (auto& object : list)
                object.handleInputs(progress);
        });
        land.forProcessables([&progress](auto& list) {
            for (auto& object : list)
                handleOutputs(object, progress);
        });
        // The call stands left of the || on purpose: with the operands swapped, the first change
        // would short-circuit the rest and the other machines would miss their state change.
        bool changed = false;
        for (auto& machine : land.assMachs)
            changed = machine.changeState() || changed;
        for (auto& furnace : land.furnaces)
            changed = furnace.changeState() || changed;
        // All improvers share one generator, so their order in the list is part of the result:
        // visiting them differently could give another outcome for the same save.
        for (auto& improver : land.qualityImprovers)
            changed = improver.changeState(randomGen) || changed;
        // A state change can open new transfers, so the land moves a single frame and is looked at
        // again.
        if (changed)
            progress = 1;

        if (options.stepEveryFrame) {
            progress = 1;
        } else if (progress != 1) {
            // Nothing happens on the next frame, so the step is narrowed to the nearest state
            // change instead.
            land.frameUntilNewState(progress);
            if (progress != 1) {
                const std::uint32_t frameUntilEnd = nbFrameSimu - frameComputed;
                // Keeps the last jump inside the request. With 100 frames asked, 90 done and a
                // step of 25, the step becomes 10 and 90 is recorded. A step of 1 needs no such
                // cap, as the loop condition leaves at least one frame.
                if (frameUntilEnd < progress) {
                    lastFrameBeforeJumpToEnd = frameComputed;
                    progress = frameUntilEnd;
                }
            }
        }
        land.forAll([progress](auto& list) {
            for (auto& object : list)
                object.progress(progress);
        });
        frameComputed += progress;
        ++nbLoop;
    }
    stats.nbLoop = nbLoop;
    stats.lastFrameBeforeJumpToEnd = lastFrameBeforeJumpToEnd;
    return frameComputed;
}

// Given the save's copy (or the save itself, given up by the caller) and its generator's state.
Result advance(nlohmann::json modifiedSaveFile, const std::array<std::uint64_t, 2>& randomState, unsigned nbFrameSimu,
               const Options& options, Clock::time_point setupStart) {
    Result result;
    Stats& stats = result.stats;
    xoroshiro128plus randomGen;
    randomGen.seed(randomState);

    Land land;
    Belts belts;
    // From here on the land points into modifiedSaveFile, which must stay in place until the
    // write-back below is done.
    buildEntities(modifiedSaveFile.at("entities"), land, belts);
    const auto firstByLast = buildBeltPaths(modifiedSaveFile, land, belts);
    connectInserters(land, belts, firstByLast);
    initQueues(land, belts);

    stats.nbAssMachs = land.assMachs.size();
    stats.nbBalancers = land.balancers.size();
    stats.nbBeltPaths = land.beltPaths.size();
    stats.nbDrills = land.drills.size();
    stats.nbInserters = land.inserters.size();
    stats.nbItemContainers = land.itemContainers.size();
    stats.nbFurnaces = land.furnaces.size();
    stats.nbQualityImprovers = land.qualityImprovers.size();
    land.forProcessables([&stats](const auto& list) {
        for (const auto& object : list)
            stats.nbQueueEntries += object.m_queueInputs.size() + object.m_queueOutputs.size();
    });
    for (const auto& path : land.beltPaths)
        stats.nbItemsOnBelts += path.m_items.size();
    stats.setup = microsecondsSince(setupStart);

    const auto loopStart = Clock::now();
    // stepEveryFrame wins over jumpCycles, so a reference run never enters the cycle loop.
    if (options.jumpCycles && !options.stepEveryFrame) {
        // A land that cannot change ends in its first iteration: the groups are made only after it.
        const std::uint32_t first = runPlainLoop(land, randomGen, nbFrameSimu, options, stats, 1);
        LoopCounters counters;
        counters.nbLoop = stats.nbLoop;
        counters.lastFrameBeforeJumpToEnd = stats.lastFrameBeforeJumpToEnd;
        // In a land where nothing is due, the first iteration jumps straight to the end and this
        // is false. Otherwise the cycle loop continues from the frame reached, with counters that
        // already include that iteration.
        if (first < nbFrameSimu)
            runCycleLoop(land, randomGen, first, nbFrameSimu, options, counters);
        stats.nbLoop = counters.nbLoop;
        stats.lastFrameBeforeJumpToEnd = counters.lastFrameBeforeJumpToEnd;
        stats.nbGroups = counters.nbGroups;
        stats.periodsFound = counters.periodsFound;
        stats.periodsJumped = counters.periodsJumped;
    } else {
        runPlainLoop(land, randomGen, nbFrameSimu, options, stats);
    }
    stats.loop = microsecondsSince(loopStart);
    LOG_INFO(logger, "nb loops: {}, with last frame before jump to end: {}", stats.nbLoop,
             stats.lastFrameBeforeJumpToEnd);
    LOG_INFO(logger, "Time taken for loops io: {} us", stats.loop);

    const auto writeStart = Clock::now();
    land.forAll([](auto& list) {
        for (auto& object : list)
            object.saveToJson();
    });
    saveQueues(land, belts);
    const auto state = randomGen.getState();
    // Stored in the form readRandomState expects, so a following run continues the random sequence
    // where this one stopped.
    modifiedSaveFile["random_state"] = nlohmann::json::array({state[0], state[1]});
    stats.writeBack = microsecondsSince(writeStart);
    result.save = std::move(modifiedSaveFile);
    return result;
}

// A save that is refused raises before its copy is made.
template <typename Save> Result start(Save&& saveMap, unsigned nbFrameSimu, const Options& options) {
    LOG_INFO(logger, "Launch offline computation with {} frames", nbFrameSimu);
    // Zero frames hand the save back as it came, before any check, so even a malformed one is
    // returned rather than refused.
    if (nbFrameSimu == 0)
        return Result{std::forward<Save>(saveMap), {}};
    const auto setupStart = Clock::now();
    if (!saveMap.is_object())
        throw SaveError(std::string("save is a ") + saveMap.type_name() + ", not an object");
    requireArray(saveMap, "entities", Where{"save"});
    // Read in its own statement: as an argument of the call below it could be evaluated after the
    // save had been moved from.
    const auto randomState = readRandomState(saveMap);
    return advance(nlohmann::json(std::forward<Save>(saveMap)), randomState, nbFrameSimu, options, setupStart);
}

} // namespace

// Leaves the caller's save untouched, at the price of one full copy of the JSON.
Result computeWithStats(const nlohmann::json& saveMap, unsigned nbFrameSimu, const Options& options) {
    return start(saveMap, nbFrameSimu, options);
}

// Avoids that copy by taking over the caller's save. A save refused by the checks in start has not
// been moved yet; an exception raised later, such as a cancel, loses it.
Result computeWithStats(nlohmann::json&& saveMap, unsigned nbFrameSimu, const Options& options) {
    return start(std::move(saveMap), nbFrameSimu, options);
}

nlohmann::json compute(const nlohmann::json& saveMap, unsigned nbFrameSimu) {
    return computeWithStats(saveMap, nbFrameSimu).save;
}

nlohmann::json compute(nlohmann::json&& saveMap, unsigned nbFrameSimu) {
    return computeWithStats(std::move(saveMap), nbFrameSimu).save;
}

} // namespace offlineComp
