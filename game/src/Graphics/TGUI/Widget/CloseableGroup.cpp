#include "Graphics/TGUI/Widget/CloseableGroup.hpp"

CloseableGroup::CloseableGroup(const char* typeName, bool initRenderer) : gui::Group(typeName, initRenderer) {}

CloseableGroup::~CloseableGroup() = default;

CloseableGroup::Ptr CloseableGroup::create(const gui::Layout2d& size) {
    auto group = std::make_shared<CloseableGroup>();
    group->setSize(size);
    return group;
}

void CloseableGroup::keyPressed(const gui::Event::KeyEvent& event) {
    const auto keepAlive = shared_from_this();
    // An Escape a focused child uses (an open drop-down list closes on it) is the child's only.
    if (event.code == sf::Keyboard::Escape && !gui::Group::canHandleKeyPress(event))
        onClose.emit(this);
    gui::Group::keyPressed(event);
}

gui::Signal& CloseableGroup::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onClose.getName()))
        return onClose;
    return gui::Group::getSignal(signalName);
}
