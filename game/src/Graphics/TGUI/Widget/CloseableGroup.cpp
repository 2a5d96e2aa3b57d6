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
    if (event.code == sf::Keyboard::Escape)
        onClose.emit(this);
    gui::Group::keyPressed(event);
}

gui::Signal& CloseableGroup::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onClose.getName()))
        return onClose;
    return gui::Group::getSignal(signalName);
}
