/*
 * Advances the land to its last frame by splitting it into groups of connected objects and running
 * each group on its own clock. A group is stepped at the frames it asked for, and its state is
 * hashed just before the step to spot a phase seen earlier. A suspected period is then checked
 * exactly twice over, with snapshots, and the chests' changes must match as well. If they do, the
 * chests are advanced by many periods at once and the group sits out until the frame it has
 * reached. The outer loop moves to the nearest frame at which some group is due.
 */
#include "CycleLoop.hpp"

#include "Land.hpp"
#include "Utils/xoroshiro128plus.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <type_traits>
#include <unordered_map>

namespace offlineComp {

namespace {

constexpr unsigned never = std::numeric_limits<std::uint32_t>::max();
// Wider than a 32-bit frame, so it loses each std::min against a real frame and never equals one.
constexpr std::uint64_t noFrame = std::numeric_limits<std::uint64_t>::max();

// Copies of a group's objects at one frame, for the exact comparison and the deltas.
struct Snapshot {
    std::vector<AssemblingMachine> assMachs;
    std::vector<Balancer> balancers;
    std::vector<BeltPath> beltPaths;
    std::vector<Drill> drills;
    std::vector<Inserter> inserters;
    std::vector<ItemContainer> itemContainers;
    std::vector<Furnace> furnaces;
    std::vector<QualityImprover> qualityImprovers;
    // Filled for each group but compared only for the one that draws.
    std::array<std::uint64_t, 2> random{};
};

// The objects of one kind, all groups one after the other in visiting order.
struct Members {
    // The spans in Group point into these vectors, so they must not be resized once build() has
    // placed the objects.
    std::vector<AssemblingMachine*> assMachs;
    std::vector<Balancer*> balancers;
    std::vector<BeltPath*> beltPaths;
    std::vector<Drill*> drills;
    std::vector<Inserter*> inserters;
    std::vector<ItemContainer*> itemContainers;
    std::vector<Furnace*> furnaces;
    std::vector<QualityImprover*> qualityImprovers;
};

// Objects linked by inserters, directly or through others. Nothing passes between two groups,
// which is why each may stand at a different frame.
struct Group {
    // A group's own stretch of each list of Members, in visiting order.
    std::span<AssemblingMachine*> assMachs;
    std::span<Balancer*> balancers;
    std::span<BeltPath*> beltPaths;
    std::span<Drill*> drills;
    std::span<Inserter*> inserters;
    std::span<ItemContainer*> itemContainers;
    std::span<Furnace*> furnaces;
    std::span<QualityImprover*> qualityImprovers;
    // The group holds the improvers, which draw from the land's generator.
    bool drawing = false;

    // Leaves out the inserters, which take part in hand-overs through the objects' queues rather
    // than being visited themselves.
    template <typename F> void forProcessables(F&& f) {
        f(assMachs);
        f(balancers);
        f(beltPaths);
        f(drills);
        f(itemContainers);
        f(furnaces);
        f(qualityImprovers);
    }
    template <typename F> void forAll(F&& f) {
        f(assMachs);
        f(balancers);
        f(beltPaths);
        f(drills);
        f(inserters);
        f(itemContainers);
        f(furnaces);
        f(qualityImprovers);
    }
    template <typename F> void forAllWith(Snapshot& s, F&& f) {
        f(assMachs, s.assMachs);
        f(balancers, s.balancers);
        f(beltPaths, s.beltPaths);
        f(drills, s.drills);
        f(inserters, s.inserters);
        f(itemContainers, s.itemContainers);
        f(furnaces, s.furnaces);
        f(qualityImprovers, s.qualityImprovers);
    }

    // Search samples hashes, the two period modes wait to compare with a snapshot, and SittingOut
    // means the objects already stand at the frame in wake.
    enum class Mode { Search, FirstPeriod, SecondPeriod, SittingOut };
    Mode mode = Mode::Search;
    // The frame the group's own next change asked for.
    std::uint64_t asked = 0;
    // The frame the group's objects have been advanced to.
    std::uint32_t at = 0;
    // The frame of the next check (FirstPeriod, SecondPeriod) or of the return (SittingOut).
    std::uint64_t wake = noFrame;
    // Length in frames of the period being checked or jumped; it has no meaning in Search.
    std::uint32_t period = 0;
    struct Seen {
        std::uint64_t hash = 0;
        std::uint64_t frame = noFrame;
    };
    // The slot is picked by the low bits of the hash, so the size must stay a power of two.
    std::array<Seen, 16> seen{};
    // The single long-lived sample of Brent's method, with the number of samples it is to last and
    // the number taken since.
    Seen kept;
    std::uint32_t keptSpan = 1;
    std::uint32_t sinceKept = 0;
    // Made when the group first checks a period.
    std::unique_ptr<Snapshot> first;
    std::unique_ptr<Snapshot> second;
};

template <typename T> void copyInto(std::span<T*> objects, std::vector<T>& copies) {
    // Clearing keeps the capacity, so later snapshots of the same group reuse the memory.
    copies.clear();
    for (const T* object : objects)
        copies.push_back(*object);
}

class Groups {
public:
    Groups(Land& land, xoroshiro128plus& randomGen) : m_randomGen(randomGen) { build(land); }

    std::vector<Group>& all() { return m_groups; }

    std::uint64_t hash(Group& g) const {
        PhaseHash h;
        g.forAll([&h](const auto& list) {
            for (const auto* object : list)
                object->hashPhase(h);
        });
        // Equal objects with a different generator state would go on to draw different numbers, so
        // the state belongs to the phase.
        if (g.drawing) {
            const auto state = m_randomGen.getState();
            h.add(state[0]);
            h.add(state[1]);
        }
        return h.value();
    }

    void take(Group& g, std::unique_ptr<Snapshot>& into) const {
        if (!into)
            into = std::make_unique<Snapshot>();
        Snapshot& s = *into;
        copyInto(g.assMachs, s.assMachs);
        copyInto(g.balancers, s.balancers);
        copyInto(g.beltPaths, s.beltPaths);
        copyInto(g.drills, s.drills);
        copyInto(g.inserters, s.inserters);
        copyInto(g.itemContainers, s.itemContainers);
        copyInto(g.furnaces, s.furnaces);
        copyInto(g.qualityImprovers, s.qualityImprovers);
        s.random = m_randomGen.getState();
    }

    // The exact test behind a hash match, since different phases can share a hash. Copies and
    // objects are paired by index, which holds because the spans keep their order.
    bool samePhase(Group& g, Snapshot& s) const {

        if (g.drawing && m_randomGen.getState() != s.random)
            return false;
        bool same = true;
        g.forAllWith(s, [&same](const auto& objects, const auto& copies) {
            for (std::size_t i = 0; same && i < objects.size(); ++i)
                same = objects[i]->samePhase(copies[i]);
        });
        return same;
    }

private:
    // Groups are the connected components of a union-find over the objects' indices. Inserter ends
    // and queues give the links, then each kind's list is sorted by group so that a group can be a
    // set of spans.
    void build(Land& land) {
        // Objects are numbered list by list in visiting order; an address is found by the list it lies in.
        struct Range {
            const char* begin;
            const char* end;
            std::size_t size;
            std::uint32_t first;
        };
        std::vector<Range> ranges;
        std::uint32_t count = 0;
        land.forAll([&](auto& list) {
            using T = typename std::decay_t<decltype(list)>::value_type;
            const char* begin = reinterpret_cast<const char*>(list.data());
            ranges.push_back({begin, begin + list.size() * sizeof(T), sizeof(T), count});
            count += static_cast<std::uint32_t>(list.size());
        });
        const auto indexOf = [&ranges](const void* object) {
            const char* at = static_cast<const char*>(object);
            // The division rounds down, so an address inside an object, such as that of a base
            // class part, still finds it. In a list numbered from 5 with objects of 144 bytes,
            // offset 300 gives 5 + 2 = 7.
            for (const auto& r : ranges)
                if (at >= r.begin && at < r.end)
                    return r.first + static_cast<std::uint32_t>((at - r.begin) / r.size);
            QM_ASSERT(!"an inserter's end is an object of the land");
            return std::uint32_t{0};
        };
        std::vector<std::uint32_t> parent(count);
        std::iota(parent.begin(), parent.end(), 0u);
        const auto find = [&parent](std::uint32_t i) {
            while (parent[i] != i) {
                // Points each visited node at its grandparent, which keeps later searches short.
                parent[i] = parent[parent[i]];
                i = parent[i];
            }
            return i;
        };
        const auto unite = [&](const void* a, const void* b) {
            const auto ia = find(indexOf(a));
            const auto ib = find(indexOf(b));
            // The smaller index becomes the root, so a root is also its group's first object. The
            // numbering of the groups further down depends on this.
            if (ia != ib)
                parent[std::max(ia, ib)] = std::min(ia, ib);
        };
        // An inserter may lack either end; it is then linked through the other one alone.
        for (auto& inserter : land.inserters) {
            if (inserter.getInput())
                unite(&inserter, static_cast<const void*>(inserter.getInput()));
            if (inserter.getOutput())
                unite(&inserter, static_cast<const void*>(inserter.getOutput()));
        }
        land.forProcessables([&](auto& list) {
            for (auto& object : list) {
                // An inserter in a queue acts on this object, so the two must share a group
                // whatever the inserter's own ends say.
                for (const Inserter* inserter : object.m_queueInputs)
                    unite(&object, inserter);
                for (const Inserter* inserter : object.m_queueOutputs)
                    unite(&object, inserter);
            }
        });
        // Improvers share one generator and the order of their draws matters, so they all go into
        // one group even if nothing connects them.
        for (std::size_t i = 1; i < land.qualityImprovers.size(); ++i)
            unite(&land.qualityImprovers[0], &land.qualityImprovers[i]);

        std::vector<std::uint32_t> groupOfRoot(count, ~std::uint32_t{0});
        std::size_t nbRoots = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            nbRoots += find(i) == i;
        // Reserving the exact number keeps the groups in place while they are added, as groupOf()
        // hands out references to them.
        m_groups.reserve(nbRoots);
        const auto groupOf = [&](const void* object) -> Group& {
            auto& group = groupOfRoot[find(indexOf(object))];
            if (group == ~std::uint32_t{0}) {
                group = static_cast<std::uint32_t>(m_groups.size());
                m_groups.emplace_back();
            }
            return m_groups[group];
        };
        // Each kind's objects sorted by group, keeping the list order within a group.
        const auto place = [&](auto& list, auto& members, auto Group::*span) {
            using T = typename std::decay_t<decltype(list)>::value_type;
            // A counting sort. For three objects in groups 1, 0, 1 the sizes are 1 and 2, the
            // starts 0, 1 and 3, and the members end up as the second, first and third object.
            std::vector<std::uint32_t> sizes(nbRoots, 0);
            std::vector<std::uint32_t> ofObject(list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                ofObject[i] = static_cast<std::uint32_t>(&groupOf(&list[i]) - m_groups.data());
                ++sizes[ofObject[i]];
            }
            std::vector<std::uint32_t> starts(nbRoots + 1, 0);
            for (std::size_t g = 0; g < nbRoots; ++g)
                starts[g + 1] = starts[g] + sizes[g];
            members.assign(list.size(), nullptr);
            // The next free place of each group; it moves on as objects are placed, while starts
            // stays intact for the spans.
            std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
            for (std::size_t i = 0; i < list.size(); ++i)
                members[next[ofObject[i]]++] = &list[i];
            for (std::size_t g = 0; g < m_groups.size(); ++g)
                m_groups[g].*span = std::span<T*>(members.data() + starts[g], sizes[g]);
        };
        // Groups are numbered in the order of their first object.
        for (std::uint32_t i = 0; i < count; ++i)
            if (find(i) == i)
                groupOfRoot[i] = static_cast<std::uint32_t>(m_groups.size()), m_groups.emplace_back();
        place(land.assMachs, m_members.assMachs, &Group::assMachs);
        place(land.balancers, m_members.balancers, &Group::balancers);
        place(land.beltPaths, m_members.beltPaths, &Group::beltPaths);
        place(land.drills, m_members.drills, &Group::drills);
        place(land.inserters, m_members.inserters, &Group::inserters);
        place(land.itemContainers, m_members.itemContainers, &Group::itemContainers);
        place(land.furnaces, m_members.furnaces, &Group::furnaces);
        place(land.qualityImprovers, m_members.qualityImprovers, &Group::qualityImprovers);
        // At most one group gets the flag, because the improvers were united above.
        for (auto& g : m_groups)
            g.drawing = !g.qualityImprovers.empty();
    }

    Members m_members;
    std::vector<Group> m_groups;
    xoroshiro128plus& m_randomGen;
};

// Which chests only receive and which only give, from the inserters connected to them.
void setFlows(Land& land) {
    // Inserters know their ends as Processable pointers; this map tells which of them are chests.
    std::unordered_map<const Processable*, ItemContainer*> chests;
    for (auto& chest : land.itemContainers)
        chests.emplace(&chest, &chest);
    // First is set when an inserter takes from the chest, second when one puts into it.
    std::unordered_map<ItemContainer*, std::pair<bool, bool>> use;
    for (const auto& inserter : land.inserters) {
        if (!inserter.getInput() || !inserter.getOutput())
            continue;
        if (const auto it = chests.find(inserter.getInput()); it != chests.end())
            use[it->second].first = true;
        if (const auto it = chests.find(inserter.getOutput()); it != chests.end())
            use[it->second].second = true;
    }
    for (auto& chest : land.itemContainers) {
        // A chest without a connected inserter gets a fresh pair of false values here, and so ends
        // up as Both.
        const auto [gives, receives] = use[&chest];
        chest.m_flow = receives && !gives   ? ItemContainer::Flow::ReceivesOnly
                       : gives && !receives ? ItemContainer::Flow::GivesOnly
                                            : ItemContainer::Flow::Both;
    }
}

// Lowers progress to the smallest answer in the list. Zero is ruled out by the assert, so once 1
// is reached nothing can go lower and false tells the caller to stop asking.
template <typename List> bool lowerTo(const List& list, unsigned& progress) {
    for (const auto* object : list) {
        const std::uint32_t nbFrameUntilNewState = object->nbFrameUntilNewState();
        QM_ASSERT(nbFrameUntilNewState != 0);
        if (nbFrameUntilNewState < progress) {
            progress = nbFrameUntilNewState;
            if (progress == 1)
                return false;
        }
    }
    return true;
}

// One iteration's hand-overs and changes of a group; returns the frames until its next change.
unsigned step(Group& g, xoroshiro128plus& randomGen) {
    unsigned progress = never;
    // All inputs are handled before the first output, and the visiting order decides who is served
    // first. Hand-overs may lower progress to 1 on their own.
    g.forProcessables([&progress](auto& list) {
        for (auto* object : list)
            object->handleInputs(progress);
    });
    g.forProcessables([&progress](auto& list) {
        for (auto* object : list)
            handleOutputs(*object, progress);
    });
    // The call stands left of the || in the three loops, so that a change already noted does not
    // skip the remaining machines.
    bool changed = false;
    for (auto* machine : g.assMachs)
        changed = machine->changeState() || changed;
    for (auto* furnace : g.furnaces)
        changed = furnace->changeState() || changed;
    for (auto* improver : g.qualityImprovers)
        changed = improver->changeState(randomGen) || changed;
    // A machine that has just changed may be able to hand over or accept items, so the group must
    // be visited again on the next frame.
    if (changed)
        return 1;
    // The chain is there for its short circuit: it ends at the first list that brings progress
    // down to 1.
    lowerTo(g.assMachs, progress) && lowerTo(g.balancers, progress) && lowerTo(g.beltPaths, progress) &&
        lowerTo(g.drills, progress) && lowerTo(g.inserters, progress) && lowerTo(g.itemContainers, progress) &&
        lowerTo(g.furnaces, progress) && lowerTo(g.qualityImprovers, progress);
    return progress;
}

// Drops the samples as well, so the failed period is not proposed again from the same evidence.
// The snapshots stay allocated for the next check.
void restartSearch(Group& g) {
    g.mode = Group::Mode::Search;
    g.wake = noFrame;
    g.seen.fill({});
    g.kept = {};
    g.keptSpan = 1;
    g.sinceKept = 0;
}

} // namespace

// nbFrameSimu is the frame to stop at, counted on the same scale as frameStart, and not a number
// of frames to add to it.
void runCycleLoop(Land& land, xoroshiro128plus& randomGen, std::uint32_t frameStart, std::uint32_t nbFrameSimu,
                  const Options& options, LoopCounters& counters) {
    setFlows(land);
    Groups groups(land, randomGen);
    counters.nbGroups = static_cast<std::uint32_t>(groups.all().size());

    // At the start of an iteration: the checks and returns due at this frame.
    const auto look = [&](Group& g, std::uint64_t frame) {
        using Mode = Group::Mode;
        if (g.mode == Mode::SittingOut) {
            if (frame != g.wake)
                return;
            // Back from the jump in the phase it left: check the same period again from here.
            groups.take(g, g.first);
            g.mode = Mode::FirstPeriod;
            g.wake = frame + g.period;
            // The jump had cleared this; asking for the current frame gets the group stepped in
            // this same iteration.
            g.asked = frame;
            return;
        }
        if (g.mode == Mode::Search) {
            // Samples are taken only where the group is about to be stepped, so two of them are at
            // the same point of an iteration.
            if (frame != g.asked)
                return;
            const std::uint64_t h = groups.hash(g);
            auto& seen = g.seen[h & (g.seen.size() - 1)];
            if (seen.frame != noFrame && seen.hash == h && seen.frame < frame) {
                // A hash from frame 100 met again at 160 gives a period of 60. The checks fall at
                // 220 and 280 and one jump reaches 340, so nbFrameSimu must be at least 340, which
                // is 160 + 3 * 60.
                const std::uint64_t period = frame - seen.frame;
                // Worth a check only when two checked periods still leave at least one to jump.
                if (frame + 3 * period <= nbFrameSimu) {
                    g.period = static_cast<std::uint32_t>(period);
                    groups.take(g, g.first);
                    g.mode = Mode::FirstPeriod;
                    g.wake = frame + period;
                    return;
                }
            }
            // Reached also when the slot held another hash or the period was too long to be worth
            // it; the newest sample takes the slot.
            seen = {h, frame};
            // Brent's method finds periods longer than the table holds: each sample is compared with one kept
            // sample, replaced after 1, 2, 4, ... samples.
            if (g.kept.frame != noFrame && g.kept.hash == h && frame + 3 * (frame - g.kept.frame) <= nbFrameSimu) {
                g.period = static_cast<std::uint32_t>(frame - g.kept.frame);
                groups.take(g, g.first);
                g.mode = Mode::FirstPeriod;
                g.wake = frame + g.period;
                return;
            }
            // The first sample is kept at once, then the third, the seventh and the fifteenth, as
            // the span doubles from 1 to 2, 4 and 8.
            if (++g.sinceKept >= g.keptSpan || g.kept.frame == noFrame) {
                g.kept = {h, frame};
                g.keptSpan *= 2;
                g.sinceKept = 0;
            }
            return;
        }
        if (frame != g.wake)
            return;
        if (g.mode == Mode::FirstPeriod) {
            if (!groups.samePhase(g, *g.first)) {
                restartSearch(g);
                return;
            }
            // The first snapshot must survive, since the second check compares the chests' changes
            // over both periods.
            groups.take(g, g.second);
            g.mode = Mode::SecondPeriod;
            g.wake = frame + g.period;
            return;
        }
        // Second period: exact phase again, and the same deltas as in the first.
        bool cycle = groups.samePhase(g, *g.second);
        // Chest contents may grow or shrink from period to period without breaking the phase, so
        // what must repeat is the change: from second to now the same as from first to second.
        for (std::size_t i = 0; cycle && i < g.itemContainers.size(); ++i)
            cycle = g.itemContainers[i]->sameDeltas(g.second->itemContainers[i], g.first->itemContainers[i]);
        if (!cycle) {
            restartSearch(g);
            return;
        }
        ++counters.periodsFound;
        // Whole periods that fit before the end: at frame 280 with a period of 60 and an end at
        // 1000, 720 / 60 = 12. The chests below can lower this number.
        std::uint64_t periods = (nbFrameSimu - frame) / g.period;
        for (std::size_t i = 0; i < g.itemContainers.size(); ++i)
            periods = std::min(periods, g.itemContainers[i]->periodsWithin(g.second->itemContainers[i]));
        // Either too little time is left or a chest allows no full period, so the group goes on
        // being stepped normally.
        if (periods == 0) {
            restartSearch(g);
            return;
        }
        // Only the chests need moving forward. The other objects are in the same phase after a
        // whole number of periods and can stay as they are.
        for (std::size_t i = 0; i < g.itemContainers.size(); ++i)
            g.itemContainers[i]->advancePeriods(g.second->itemContainers[i], periods);
        counters.periodsJumped += periods;
        g.mode = Mode::SittingOut;
        // Never beyond nbFrameSimu, because periods was bounded by the frames left.
        g.wake = frame + periods * g.period;
    };

    // A group is stepped only at the frames it asked for, checks or returns at: at any other frame it would
    // hand nothing over and change nothing, so its countdowns are caught up at once when it is next due.
    const auto catchUp = [](Group& g, std::uint32_t frame) {
        // Unsigned, so frame must not lie before g.at; groups are caught up only to the current
        // frame.
        const std::uint32_t frames = frame - g.at;
        if (frames == 0)
            return;
        g.forAll([frames](auto& list) {
            for (auto* object : list)
                object->progress(frames);
        });
        g.at = frame;
    };
    std::uint32_t frameComputed = frameStart;
    for (auto& g : groups.all()) {
        // Makes each group due in the first iteration, whatever its objects would answer.
        g.asked = frameStart;
        g.at = frameStart;
    }
    while (frameComputed < nbFrameSimu) {
        // Tested once per iteration. The exception can leave groups standing at different frames,
        // so the land must not be used as a result.
        if (options.stop && options.stop->load(std::memory_order_relaxed))
            throw Cancelled();
        std::uint64_t next = noFrame;
        for (auto& g : groups.all()) {
            // A group can be due for a check alone; it is then looked at but not stepped, and its
            // own request stays valid.
            const bool due = g.asked == frameComputed || g.wake == frameComputed;
            if (!due) {
                next = std::min(next, std::min(g.asked, g.wake));
                continue;
            }
            // A group sitting out already stands at its wake frame, so progressing it would count
            // those frames twice.
            if (g.mode != Group::Mode::SittingOut)
                catchUp(g, frameComputed);
            // Must come before step(), as hashes and snapshots describe the state before the
            // hand-overs of this frame.
            look(g, frameComputed);
            if (g.mode == Group::Mode::SittingOut) {
                // Its objects stand for the frame it returns at.
                g.at = static_cast<std::uint32_t>(g.wake);
                // Leaves wake as the one frame that can make the group due again.
                g.asked = noFrame;
            } else if (g.asked == frameComputed) {
                const unsigned asked = step(g, randomGen);
                // A group that waits for nothing is not asked again, unless a check is still
                // pending in wake.
                g.asked = asked == never ? noFrame : std::uint64_t{frameComputed} + asked;
            }
            next = std::min(next, std::min(g.asked, g.wake));
        }
        // With no group due any more, next is noFrame and the difference is capped to fit 32 bits;
        // the test below then cuts it to the frames left.
        unsigned progress = static_cast<unsigned>(std::min<std::uint64_t>(next - frameComputed, never));
        // A single frame always fits, as the loop condition guarantees that at least one is left.
        if (progress != 1) {
            const std::uint32_t frameUntilEnd = nbFrameSimu - frameComputed;
            if (frameUntilEnd < progress) {
                counters.lastFrameBeforeJumpToEnd = frameComputed;
                progress = frameUntilEnd;
            }
        }
        frameComputed += progress;
        ++counters.nbLoop;
    }
    // Groups stopped at the last frame they were due and still lack the rest. Those sitting out
    // are skipped: their wake is the end itself, or the loop would have brought them back.
    for (auto& g : groups.all())
        if (g.mode != Group::Mode::SittingOut)
            catchUp(g, frameComputed);
}

} // namespace offlineComp
