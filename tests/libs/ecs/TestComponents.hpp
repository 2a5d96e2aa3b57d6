/*
 * Small component types for the registry and view tests, some with a value and some empty, plus
 * Names, which turns the sequence of a view into one comparable string.
 */
#pragma once

#include "ecs/registry.hpp"

#include <map>
#include <string>

namespace ecs_test {

struct Pos {
    int y = 0;
};
struct Vel {
    int v = 0;
};
struct Hidden {};
struct Preview {};
struct Marked {};

// Names entities so that orders read as text ("a b c").
class Names {
public:
    void add(ecs::entity e, std::string name) { m_names[e] = std::move(name); }

    std::string of(ecs::entity e) const {
        auto it = m_names.find(e);
        // An entity without a name shows as "?" and does not throw.
        return it != m_names.end() ? it->second : "?";
    }

    template <class View> std::string order(const View& view) const {
        std::string out;
        for (ecs::entity e : view) {
            out += (out.empty() ? "" : " ") + of(e);
        }
        return out;
    }

private:
    std::map<ecs::entity, std::string> m_names;
};

} // namespace ecs_test
