#pragma once

// Build mode's help page: two explanation texts, each followed by an animation played from a GIF ("data/ui/
// build_mode.gif", then "data/ui/inserter.gif"), in the scroll area of a titled window.
//
// Contract:
// - The GIFs are never decoded on the main thread. A page that finds an animation missing from the class cache
//   decodes it on a worker of its own (GifDecodeTask), plays the loading icon in its place meanwhile and keeps its
//   close button disabled until every decoding it started is collected. updateTime polls them with a zero wait and
//   installs at most one per frame, the first GIF first; the cache then serves every later page of the run.
// - Escape still closes a page mid-decoding: the destructor returns at once, the worker's result reaches no cache
//   and the next page decodes that GIF again. A GIF that fails to decode is logged at Error level and counts as
//   collected; its place keeps the loading icon and the cache stays empty.
// - The texts wrap at 94 % of the page's width. The page sends no request and emits nothing of its own; its opener
//   sizes, places and layers it and removes its layer on onClose. Main thread only.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/Duration.hpp>

#include <memory>

class BuildModeExpl : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<BuildModeExpl>;

    // The widget type is "TitleScrollPanel" whatever typeName says.
    BuildModeExpl(const char* typeName = "BuildModeExpl", bool initRenderer = true);
    static Ptr create();

    // Installs a finished decoding or advances both animations; the children's own updates are not run.
    bool updateTime(gui::Duration elapsed) override;

private:
    friend void resetHelpAnimationsForTests();

    void install(const SpriteSheetWidget::Ptr& gif, const GifDecodeTask::Animation& animation,
                 GifDecodeTask::Animation& cache);

    SpriteSheetWidget::Ptr m_gif0;
    SpriteSheetWidget::Ptr m_gif1;
    static GifDecodeTask::Animation m_textureGIF0;
    static GifDecodeTask::Animation m_textureGIF1;
    GifDecodeTask m_futureGIF0;
    GifDecodeTask m_futureGIF1;
    // Decodings started by this page and not yet collected.
    unsigned int m_nbAsyncTask = 0;
};
