#pragma once

#include "gui/Widget.hpp"

#include <cstdint>
#include <functional>
#include <memory>

// Runs a callback whenever the followed widget changes size or position. Following another widget,
// or none, first drops the handlers left on the previous one.
class WidgetFollower {
public:
    void follow(const gui::Widget::Ptr& widget, const std::function<void()>& onChange);

    // The followed widget, null once it is gone or when none is followed.
    gui::Widget::Ptr target() const { return m_target.lock(); }
    bool hasTarget() const { return !m_target.expired(); }

private:
    std::weak_ptr<gui::Widget> m_target;
    std::uint64_t m_idSizeHandler = 0;
    std::uint64_t m_idPositionHandler = 0;
};
