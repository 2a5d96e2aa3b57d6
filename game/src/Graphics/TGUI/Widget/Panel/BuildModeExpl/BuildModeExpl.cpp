/*
 * Builds the help page for build mode: two texts and two animations, stacked in a scroll panel.
 * The animations are decoded in the background and kept in static caches, so a page opened later
 * can show them at once. Until then a loading icon stands in, the close button is disabled and
 * m_nbAsyncTask counts the pending decodings. updateTime collects the results and passes them to
 * install, so it must keep being called for the page to become closable.
 */
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "../HelpPageLayout.hpp"

#include <gui/Group.hpp>
#include <gui/Layout.hpp>
#include <gui/Scrollbar.hpp>

GifDecodeTask::Animation BuildModeExpl::m_textureGIF0;
GifDecodeTask::Animation BuildModeExpl::m_textureGIF1;

BuildModeExpl::BuildModeExpl(const char* /*typeName*/, bool /*initRenderer*/)
    : TitleScrollPanel(tr("Build mode - help"), "TitleScrollPanel", true) {
    GifDecodeTask::dropFinishedAbandoned();
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    auto text0 = help_page::explanation(tr("_explanation_build_mode_0"));
    text0->setPosition({"2%", "2%"});
    m_sp->add(text0, "");

    m_gif0 = SpriteSheetWidget::create();
    m_gif0->setOrigin(0.5f, 0.f);
    // Positions are chained from one element's bottom to the next, so a text that wraps anew or an
    // animation that changes size pushes down everything below it.
    m_gif0->setPosition({"50%", gui::bindBottom(text0) + gui::Layout("2%")});

    auto text1 = help_page::explanation(tr("_explanation_build_mode_1"));
    text1->setPosition({"2%", gui::bindBottom(m_gif0) + gui::Layout("2%")});
    m_sp->add(text1, "");

    m_gif1 = SpriteSheetWidget::create();
    m_gif1->setOrigin(0.5f, 0.f);
    m_gif1->setPosition({"50%", gui::bindBottom(text1) + gui::Layout("2%")});

    auto spacer = gui::Group::create({"10%", "3%"});
    spacer->setPosition({0, gui::bindBottom(m_gif1)});
    m_sp->add(spacer, "");

    const auto prepare = [this](SpriteSheetWidget& gif, const GifDecodeTask::Animation& cache, const char* path,
                                GifDecodeTask& future) {
        if (cache) {
            gif.changeSpriteSheet(cache);
            help_page::sizeDecoded(gif, *cache);
        } else {
            const auto loading = GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING);
            gif.changeSpriteSheet(loading);
            help_page::sizeLoading(gif, *loading);
            m_btnClose->setEnabled(false);
            ++m_nbAsyncTask;
            future = GifDecodeTask(path);
        }
    };
    prepare(*m_gif0, m_textureGIF0, "data/ui/build_mode.gif", m_futureGIF0);
    m_sp->add(m_gif0, "");
    prepare(*m_gif1, m_textureGIF1, "data/ui/inserter.gif", m_futureGIF1);
    m_sp->add(m_gif1, "");

    help_page::wrapOnResize(*this, {text0, text1});
}

BuildModeExpl::Ptr BuildModeExpl::create() {
    return std::make_shared<BuildModeExpl>();
}

bool BuildModeExpl::updateTime(gui::Duration elapsed) {
    GifDecodeTask::dropFinishedAbandoned();
    // The outer value tells that the task has ended, the inner one whether it gave an animation.
    // At most one result is installed per call; a second waits for the next.
    if (const auto animation = m_futureGIF0.collect()) {
        install(m_gif0, *animation, m_textureGIF0);
        return true;
    }
    if (const auto animation = m_futureGIF1.collect()) {
        install(m_gif1, *animation, m_textureGIF1);
        return true;
    }
    m_gif0->updateTime(elapsed);
    m_gif1->updateTime(elapsed);
    return false;
}

void BuildModeExpl::install(const SpriteSheetWidget::Ptr& gif, const GifDecodeTask::Animation& animation,
                            GifDecodeTask::Animation& cache) {
    // Counted down on failure too, or the page could never be closed. With two decodings pending,
    // the first result leaves 1 and the button disabled, the second leaves 0 and enables it.
    --m_nbAsyncTask;
    // A failed decoding (logged) keeps the loading icon; a later page tries again.
    if (animation) {
        cache = animation;
        m_sp->remove(gif);
        gif->changeSpriteSheet(cache);
        help_page::sizeDecoded(*gif, *cache);
        m_sp->add(gif, "");
    }
    if (m_nbAsyncTask == 0)
        m_btnClose->setEnabled(true);
}
