#pragma once

// Provisional: replaced by the successes.
// The window's frame and title only.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

class SuccessPanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<SuccessPanel>;

    SuccessPanel();
    static Ptr create();
};
