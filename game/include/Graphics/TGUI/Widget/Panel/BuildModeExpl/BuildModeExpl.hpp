#pragma once

// Provisional: replaced by the build-mode help page.
// The window's frame and title only; "onClose" on its close button and on Escape.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

class BuildModeExpl : public TitledPanel {
public:
    using Ptr = std::shared_ptr<BuildModeExpl>;

    BuildModeExpl();
    static Ptr create();
};
