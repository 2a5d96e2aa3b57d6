#pragma once

#include "gui/Container.hpp"

namespace gui {
// A container without a look of its own. It takes the mouse only over its visible children, so a
// full-window group lets clicks on its empty area through.
class Group : public Container {
public:
    using Ptr = std::shared_ptr<Group>;
    using ConstPtr = std::shared_ptr<const Group>;

    Group(const char* typeName = "Group", bool initRenderer = true);
    static Ptr create(const Layout2d& size = {"100%", "100%"});

    Widget::Ptr clone() const override { return std::make_shared<Group>(*this); }

    GroupRenderer* getSharedRenderer() override;
    const GroupRenderer* getSharedRenderer() const override;
    GroupRenderer* getRenderer() override;

    Vector2f getInnerSize() const override;
    Vector2f getChildWidgetsOffset() const override;
    bool isMouseOnWidget(Vector2f pos) const override;

protected:
    void rendererChanged(const String& property) override;

    Padding m_paddingCached;
};
} // namespace gui
