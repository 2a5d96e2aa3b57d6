#pragma once

// "Collect items", the tutorial's help page on moving a chest's items to the cloud storage: page 1 is a text and
// the animation of "data/ui/move_items_tuto_help.gif", page 2 a text and the picture NEW_PRODUCT.
//
// Contract:
// - The GIF is decoded once per run, never on the main thread: a page 1 that finds the class cache empty plays the
//   loading icon and starts one decoding (GifDecodeTask) unless this page already runs one; turning back to page 1
//   while it runs builds the page anew and keeps that decoding. The close button is disabled until the decoding
//   is collected, success or failure; Escape still closes the page.
// - updateTime polls with a zero wait whatever page is shown. A result always fills the cache; it is installed only
//   into page 1's own animation, only while page 1 is shown, at 85 % of the scroll area's width.
// - A failed decoding is logged once at Error level; page 1 then shows its text only and the cache stays empty, so
//   a later page 1 tries again.
// - Destroying the page mid-decoding returns at once; that decoding reaches no cache.
// The texts wrap at 94 % of the page's width. The opener sizes, places and layers it and removes its layer on
// onClose. Main thread only.

#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/Duration.hpp>

#include <cstdint>
#include <memory>

class MoveItemsTutoHelp : public HelpPanel {
public:
    using Ptr = std::shared_ptr<MoveItemsTutoHelp>;

    static constexpr const char* gifPath = "data/ui/move_items_tuto_help.gif";

    MoveItemsTutoHelp(const char* typeName = "HelpPanel", bool initRenderer = true);
    static Ptr create();

    void loadPage(unsigned int page) override;
    // Collects a finished decoding, else advances page 1's animation; no other child gets the time.
    bool updateTime(gui::Duration elapsed) override;

private:
    friend void resetHelpAnimationsForTests();

    void addAnimation(const gui::Widget::Ptr& above);

    // Page 1's animation; empty on page 2 and after a failed decoding.
    SpriteSheetWidget::Ptr m_gif0;
    GifDecodeTask m_futureGIF0;
    static GifDecodeTask::Animation m_textureGIF0;
    std::uint64_t m_wrapHandler = 0;
};
