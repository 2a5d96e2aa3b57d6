#pragma once

// The cloud storage's help page: three explanation texts, the lock picture after the first and the unsalable mark
// after the second, in the scroll area of a titled window. The texts wrap at 94 % of the page's width; the pictures
// keep their textures' proportions. No state and no input beyond the base's: the opener sizes, places and layers
// the page and removes its layer on onClose. Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <memory>

class CloudStorageExpl : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<CloudStorageExpl>;

    // The widget type is "TitleScrollPanel" whatever typeName says.
    CloudStorageExpl(const char* typeName = "CloudStorageExpl", bool initRenderer = true);
    ~CloudStorageExpl() override;
    static Ptr create();
};
