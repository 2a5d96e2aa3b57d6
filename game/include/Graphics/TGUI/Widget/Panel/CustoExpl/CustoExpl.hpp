#pragma once

// The customization panel's help page: one explanation text followed by an animation played from
// "data/ui/custo.gif", in the scroll area of a titled window.
//
// Contract:
// - The GIF is decoded as for build mode's help page (BuildModeExpl): on a worker of its own while the class cache
//   is empty, polled with a zero wait in updateTime, the close button disabled until it is collected, the cache
//   serving every later page. No loading icon: the text shows alone until the animation is installed.
// - Escape still closes a page mid-decoding: the destructor returns at once and the next page decodes again. A GIF
//   that fails to decode is logged at Error level; the close button is enabled, the page keeps its text alone and
//   the cache stays empty.
// - The text wraps at 94 % of the page's width. The opener sizes, places and layers the page and removes its layer
//   on onClose. Main thread only.

#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/Duration.hpp>

#include <memory>

class CustoExpl : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<CustoExpl>;

    // The widget type is "TitleScrollPanel" whatever typeName says.
    CustoExpl(const char* typeName = "CustoExpl", bool initRenderer = true);
    static Ptr create();

    // Installs the finished decoding or advances the animation; the children's own updates are not run.
    bool updateTime(gui::Duration elapsed) override;

private:
    friend void resetHelpAnimationsForTests();

    SpriteSheetWidget::Ptr m_gif;
    GifDecodeTask m_future;
    static GifDecodeTask::Animation m_textureGIF;
};
