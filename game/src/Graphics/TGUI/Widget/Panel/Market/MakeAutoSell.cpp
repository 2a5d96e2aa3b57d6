// Provisional: replaced by the automatic-sale panel.
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

#include <cstddef>

MakeAutoSell::MakeAutoSell(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet,
                           const char* /*typeName*/, bool /*initRenderer*/)
    : CloseableGroup("Group", true), m_market(market) {
    auto title = gui::Label::create(tr("Auto sale"));
    title->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    title->setTextSize(2 * gui::getGlobalTextSize());
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", "2%"});
    add(title, "");

    const auto& stacks = invAlreadySet.getItemsWithConstraint();
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        auto tile = PictureTextWidget::create(PictureText::fromItemStack(stacks[i], false));
        tile->setSize({"8%", gui::bindWidth(*tile)});
        tile->setPosition({gui::Layout("2%") + (gui::bindWidth(*tile) + gui::Layout("2%")) * static_cast<float>(i),
                           gui::bindBottom(title) + gui::Layout("2%")});
        add(tile, "");
    }
}

MakeAutoSell::~MakeAutoSell() = default;

MakeAutoSell::Ptr MakeAutoSell::create(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet) {
    return std::make_shared<MakeAutoSell>(market, invAlreadySet);
}

gui::Signal& MakeAutoSell::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onAskEnabled.getName()))
        return onAskEnabled;
    return CloseableGroup::getSignal(signalName);
}
