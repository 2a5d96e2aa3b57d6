/*
 * Builds a scrolling help page about the cloud storage: three translated texts with two pictures
 * between them. The constructor does the whole layout, and each widget takes its position from the
 * bottom of the one before it, so they are created in reading order. A text that wraps onto more
 * lines therefore pushes down what stands under it.
 */
#include "Graphics/TGUI/Widget/Panel/CloudStorageExpl/CloudStorageExpl.hpp"

#include "../HelpPageLayout.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <gui/Group.hpp>
#include <gui/Layout.hpp>
#include <gui/Picture.hpp>
#include <gui/Scrollbar.hpp>

namespace {

// 15 % of the scroll area wide, the texture's proportions kept.
gui::Picture::Ptr picture(TextureGUIEnum texture) {
    const auto& tex = *GuiManager::get().getTextureTGUI(texture);
    const float ratio = static_cast<float>(tex.getImageSize().y) / static_cast<float>(tex.getImageSize().x);
    auto pic = gui::Picture::create(tex);
    // The height is bound to the picture's own width, so it follows each resize: a texture of 200
    // by 100 has a ratio of 0.5 and stands 60 high when it is 120 wide.
    pic->setSize({"15%", gui::bindWidth(*pic) * ratio});
    return pic;
}

} // namespace

CloudStorageExpl::CloudStorageExpl(const char* /*typeName*/, bool /*initRenderer*/)
    : TitleScrollPanel(tr("Cloud storage - help"), "TitleScrollPanel", true) {
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    auto label0 = help_page::explanation(tr("_explanation_cloud_storage_0"));
    label0->setPosition({"2%", "2%"});
    m_sp->add(label0, "");

    auto picLock = picture(TextureGUIEnum::LOCK);
    picLock->setPosition({"2%", gui::bindBottom(label0) + gui::Layout("2%")});
    m_sp->add(picLock, "");

    auto label1 = help_page::explanation(tr("_explanation_cloud_storage_1"));
    label1->setPosition({"2%", gui::bindBottom(picLock) + gui::Layout("2%")});
    m_sp->add(label1, "");

    auto picUnsalable = picture(TextureGUIEnum::UNSALABLE);
    picUnsalable->setPosition({"2%", gui::bindBottom(label1) + gui::Layout("2%")});
    m_sp->add(picUnsalable, "");

    auto label2 = help_page::explanation(tr("_explanation_cloud_storage_2"));
    label2->setPosition({"2%", gui::bindBottom(picUnsalable) + gui::Layout("2%")});
    m_sp->add(label2, "");

    // An empty group holds a small margin open under the last text, so that the page can scroll a
    // little past it.
    auto space = gui::Group::create({"10%", "3%"});
    space->setPosition({0, gui::bindBottom(label2)});
    m_sp->add(space, "");

    help_page::wrapOnResize(*this, {label0, label1, label2});
}

CloudStorageExpl::~CloudStorageExpl() = default;

CloudStorageExpl::Ptr CloudStorageExpl::create() {
    return std::make_shared<CloudStorageExpl>();
}
