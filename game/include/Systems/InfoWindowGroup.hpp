#pragma once

// The group a building shows in the information window's bubble, a window of its own: its scope opens what the
// group's buttons open (the encyclopedia, a chest's popup, entity picker and dialog) and asks the group's requests,
// and those windows close with the group, when the bubble stops showing it (InfoWindow::deselectEntity). Busy
// changes nothing of the group: a chest's transfer disables its own controls. Main thread only.

#include "Graphics/WindowScope.hpp"

#include <gui/Group.hpp>
#include <gui/Signal.hpp>

#include <memory>

namespace Systems {

class InfoWindowGroup : public gui::Group {
public:
    using Ptr = std::shared_ptr<InfoWindowGroup>;

    InfoWindowGroup() : gui::Group("Group", true) {}

    // A group with its scope; a derived group makes its own with makeScope once it is held.
    static Ptr create() {
        auto group = std::make_shared<InfoWindowGroup>();
        group->makeScope();
        return group;
    }
    void makeScope() {
        m_scope = std::make_unique<WindowScope>(shared_from_this(), onClose, std::weak_ptr<const void>{},
                                                WindowScope::BusyStyle{.disable = false});
    }

    gui::Signal onClose{"onClose"};
    WindowScope& scope() { return *m_scope; }
    // Its windows first.
    void close() { onClose.emit(this); }

private:
    std::unique_ptr<WindowScope> m_scope;
};

} // namespace Systems
