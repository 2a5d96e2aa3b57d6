/*
 * Builds an item stack by hand: a form on the left sets item type, count, quality and three
 * further metadata parts, and a preview on the right shows the stack that confirming would emit.
 * The item type lives in the user data of its tile, the metadata in m_metaData and the count in
 * the edit box's text; the preview and the confirm handler both assemble their stack from these
 * three. A choice opens a list over the form, whose handler stores the value, removes the list and
 * ends in refreshPreview, which also decides whether Confirm is enabled.
 */
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemType.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>
#include <string>

namespace {

// The open choice list or item type picker over the form.
const char* const kOverlay = "overlay";
// The quality buttons: none, bronze, silver, gold.
const char* const kQualityButtons[] = {"btnQualityNone", "btnQualityBronze", "btnQualitySilver", "btnQualityGold"};

// Empty is 1; the edit box holds digits only, so a text that does not parse is too large for 32 bits.
std::uint32_t countOf(const gui::String& text) {
    if (text.empty())
        return 1;
    unsigned int value = 0;
    if (text.attemptToUInt(value))
        return value;
    return std::numeric_limits<std::uint32_t>::max();
}

gui::Panel::Ptr listRow(const gui::Layout& y) {
    auto row = gui::Panel::create({"100%", 50});
    row->getRenderer()->setBackgroundColor({0, 0, 0, 0});
    row->setPosition({0, y});
    return row;
}

gui::Label::Ptr rowLabel(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setVerticalAlignment(gui::VerticalAlignment::Center);
    return label;
}

// The width follows the tile's own height, so the tile stays square at any form size: a form 600
// high gives 66 by 66.
PictureTextWidget::Ptr squareTile(const gui::Layout& y) {
    auto tile = PictureTextWidget::create(PictureText());
    tile->setSize({gui::bindHeight(*tile), "11%"});
    tile->setPosition({"40%", y});
    return tile;
}

ComboButton::Ptr squareButton(ComboButton::Ptr button, const gui::Layout2d& position) {
    button->setSize({gui::bindHeight(*button), "11%"});
    button->setPosition(position);
    return button;
}

} // namespace

ItemCreator::ItemCreator(const char* typeName, bool initRenderer) : gui::Panel(typeName, initRenderer) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    build();
}

ItemCreator::~ItemCreator() = default;

ItemCreator::Ptr ItemCreator::create() {
    return std::make_shared<ItemCreator>();
}

ItemCreator::Ptr ItemCreator::copy(const ConstPtr& creator) {
    if (!creator)
        return nullptr;
    return std::static_pointer_cast<ItemCreator>(creator->clone());
}

gui::Widget::Ptr ItemCreator::clone() const {
    // A clone is a newly built creator: the chosen type, count and metadata are not carried over.
    return std::make_shared<ItemCreator>();
}

void ItemCreator::keyPressed(const gui::Event::KeyEvent& event) {
    // A handler of onCancel may release the last owner of this creator; the extra reference keeps
    // it alive until the function returns.
    const auto keepAlive = shared_from_this();
    if (event.code == sf::Keyboard::Escape && isFocused()) {
        // The open list first, then the creator.
        if (const gui::Widget::Ptr overlay = m_form->get(kOverlay))
            m_form->remove(overlay);
        else
            onCancel.emit(this);
        return;
    }
    gui::Panel::keyPressed(event);
}

gui::Signal& ItemCreator::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onCancel.getName()))
        return onCancel;
    if (signalName.equalIgnoreCase(onConfirm.getName()))
        return onConfirm;
    return gui::Panel::getSignal(signalName);
}

void ItemCreator::build() {
    gui::Theme& theme = GuiManager::get().getTheme();

    auto title = gui::Label::create(tr("Item creator"));
    title->setRenderer(theme.getRenderer("LabelOutline"));
    title->setTextSize(static_cast<unsigned int>(1.5f * static_cast<float>(gui::getGlobalTextSize())));
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", "2%"});
    add(title, "labelTitle");

    auto preview = gui::Group::create({"50%", "100%"});
    preview->setPosition({"50%", 0});
    add(preview, "groupPreview");
    m_itemVisu = PictureTextWidget::create(PictureText());
    m_itemVisu->setSize({"50%", gui::bindWidth(*m_itemVisu)});
    m_itemVisu->setOrigin(0.5f, 0.5f);
    m_itemVisu->setPosition({"50%", "50%"});
    preview->add(m_itemVisu, "itemVisu");
    auto cancel = ComboButton::create(gui::String(tr("Cancel")));
    cancel->setSize({"30%", "8%"});
    cancel->setOrigin(0.5f, 0.f);
    // Both buttons hang below the picture and are centred on their x position: Cancel spans 15 %
    // to 45 % of the preview, Confirm 55 % to 85 %.
    cancel->setPosition({"30%", gui::bindBottom(m_itemVisu) + gui::Layout("5%")});
    cancel->onClick.connect([this] { onCancel.emit(this); });
    preview->add(cancel, "btnCancel");
    m_confirm = ComboButton::create(gui::String(tr("Confirm")));
    m_confirm->setSize({"30%", "8%"});
    m_confirm->setOrigin(0.5f, 0.f);
    m_confirm->setPosition({"70%", gui::bindBottom(m_itemVisu) + gui::Layout("5%")});
    // No item type is chosen yet; refreshPreview enables the button once the tile carries one.
    m_confirm->setEnabled(false);
    m_confirm->onClick.connect([this] {
        // Holds because the button is enabled only after the tile has received its user data,
        // which is not taken away again.
        QM_ASSERT(m_itemTypeTile->hasUserData());
        const auto type = m_itemTypeTile->getUserData<std::shared_ptr<const ItemType>>();
        onConfirm.emit(this, ItemStack(ItemTypeMetaData(type, m_metaData), countOf(m_editBoxNumber->getText())));
    });
    preview->add(m_confirm, "btnConfirm");

    // The form takes the height left under the title: with a panel 600 high and a title ending at
    // 42, it gets 558. Percentages inside the form refer to that height.
    m_form = gui::Panel::create({"50%", gui::Layout("100%") - gui::bindBottom(title)});
    // Borders run left, top, right, bottom, so this draws just the one-pixel line between form and
    // preview.
    m_form->getRenderer()->setBorders({0, 0, 1, 0});
    m_form->getRenderer()->setBorderColor({50, 50, 50, 255});
    m_form->getRenderer()->setBackgroundColor({0, 0, 0, 0});
    m_form->setPosition({0, gui::bindBottom(title)});
    add(m_form, "panelForm");

    m_itemTypeTile = squareTile("2%");
    m_itemTypeTile->onClick.connect([this] { chooseItemType(); });
    m_form->add(m_itemTypeTile, "tileItemType");

    m_editBoxNumber = gui::EditBox::create();
    m_editBoxNumber->setRenderer(theme.getRenderer("EditBox"));
    m_editBoxNumber->setDefaultText(tr("Number"));
    m_editBoxNumber->setInputValidator(gui::EditBox::Validator::UInt);
    // 100 digits are far more than 32 bits can hold; countOf turns such a text into the largest
    // count.
    m_editBoxNumber->setMaximumCharacters(100);
    m_editBoxNumber->setSize({"50%", "8%"});
    m_editBoxNumber->setPosition({"40%", gui::bindBottom(m_itemTypeTile) + gui::Layout("2%")});
    m_editBoxNumber->onTextChange.connect([this] { refreshPreview(); });
    m_form->add(m_editBoxNumber, "editBoxNumber");

    // The order matters: index 0 clears the quality, and the same index picks the widget name from
    // kQualityButtons and, less one, the entry of allQualities.
    m_qualityButtons = {
        squareButton(ComboButton::create(gui::String(tr("None"))),
                     {"40%", gui::bindBottom(m_editBoxNumber) + gui::Layout("2%")}),
    };
    for (const TextureGUIEnum star :
         {TextureGUIEnum::BRONZE_STAR, TextureGUIEnum::SILVER_STAR, TextureGUIEnum::GOLD_STAR}) {
        // The reference points into the vector that the next statement grows. It is used only
        // while the arguments are evaluated, before push_back can move the elements.
        const ComboButton::Ptr& left = m_qualityButtons.back();
        m_qualityButtons.push_back(squareButton(ComboButton::create(false, star, 0.07f, {0.f, 0.f}),
                                                {gui::bindRight(left) + gui::Layout("2%"), gui::bindTop(left)}));
    }
    // The disabled button marks the current quality, and the metadata starts without one.
    m_qualityButtons.front()->setEnabled(false);
    for (std::size_t i = 0; i < m_qualityButtons.size(); ++i) {
        m_qualityButtons[i]->onClick.connect([this, i] { chooseQuality(i); });
        m_form->add(m_qualityButtons[i], kQualityButtons[i]);
    }

    auto entityTile = squareTile(gui::bindBottom(m_qualityButtons.back()) + gui::Layout("2%"));
    auto skinTile = squareTile(gui::bindBottom(entityTile) + gui::Layout("2%"));
    auto dyeTile = squareTile(gui::bindBottom(skinTile) + gui::Layout("2%"));
    // A list per metadata part: the values in array order with their item types; the part's record is set
    // from the value. The tiles live in the form, their handlers reach them weakly.
    const auto connectList = [this](const PictureTextWidget::Ptr& tile, const auto& values, auto lookup, auto part) {
        // The handler outlives build, so it keeps its own copies of the values, the lookup
        // function and the member pointer. The member pointer says which optional part of the
        // metadata to write, and Record is the type stored in it.
        tile->onClick.connect([this, weak = std::weak_ptr<PictureTextWidget>(tile), values, lookup, part] {
            using Record = typename std::remove_reference_t<decltype(MetaDataItem{}.*part)>::value_type;
            // The list is put together anew on every click. A value whose lookup finds no item
            // type still gets an entry here; chooseFrom leaves it out.
            std::vector<Choice> choices;
            for (const auto value : values)
                choices.push_back({lookup(value), [part, value](MetaDataItem& md) { md.*part = Record{value}; }});
            chooseFrom(weak.lock(), choices, [part](MetaDataItem& md) { (md.*part).reset(); });
        });
    };
    connectList(entityTile, allPresetEntities, &DataLoader::tryGetItemTypeFromPresetEntity,
                &MetaDataItem::m_entityTarget);
    connectList(skinTile, allSkins, &DataLoader::tryGetItemTypeFromSkinEnum, &MetaDataItem::m_skinInside);
    connectList(dyeTile, allDyes, &DataLoader::tryGetItemTypeFromDyeEnum, &MetaDataItem::m_dyeInside);
    m_form->add(entityTile, "tileEntityTarget");
    m_form->add(skinTile, "tileSkin");
    m_form->add(dyeTile, "tileDye");

    const std::tuple<const char*, gui::Widget::Ptr, const char*> labels[] = {
        {"Item type", m_itemTypeTile, "labelItemType"},
        {"Number", m_editBoxNumber, "labelNumber"},
        {"Quality", m_qualityButtons.front(), "labelQuality"},
        {"Entity target", entityTile, "labelEntityTarget"},
        {"Skin", skinTile, "labelSkin"},
        {"Dye", dyeTile, "labelDye"},
    };
    for (const auto& [id, control, name] : labels) {
        auto label = gui::Label::create(tr(id) + " :");
        label->setRenderer(theme.getRenderer("LabelOutline"));
        // Centres the label on its control: beside a control 66 high, a label 20 high starts 23
        // below the control's top.
        label->setPosition({"2%", gui::bindTop(control) + (gui::bindHeight(control) - gui::bindHeight(*label)) * 0.5f});
        m_form->add(label, name);
    }
}

void ItemCreator::refreshPreview() {
    // Without an item type there is no stack to show, whatever the count and metadata say, so the
    // preview is emptied.
    if (!m_itemTypeTile->hasUserData()) {
        m_confirm->setEnabled(false);
        m_itemVisu->setPictureText(PictureText());
        return;
    }
    const auto type = m_itemTypeTile->getUserData<std::shared_ptr<const ItemType>>();
    m_confirm->setEnabled(true);
    const ItemStack stack(ItemTypeMetaData(type, m_metaData), countOf(m_editBoxNumber->getText()));
    m_itemVisu->setPictureText(PictureText::fromItemStack(stack, false));
}

void ItemCreator::chooseQuality(std::size_t button) {
    // The buttons act as a radio group: all are enabled, then the chosen one is disabled, which
    // also keeps it from being clicked again.
    for (const auto& b : m_qualityButtons)
        b->setEnabled(true);
    m_qualityButtons[button]->setEnabled(false);
    // Button 0 removes the quality; the others are shifted by one, so button 2 takes
    // allQualities[1].
    if (button == 0)
        m_metaData.m_quality.reset();
    else
        m_metaData.m_quality = MetaDataItem::Quality{allQualities[button - 1]};
    refreshPreview();
}

void ItemCreator::chooseItemType() {
    auto overlay = MyScrollablePanel::create({"100%", "100%"});
    overlay->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    auto picker = ItemTypePicker::create(4);
    picker->setSize({"100%", "100%"});
    overlay->add(picker, "itemTypePicker");
    // The overlay holds the picker, which holds this handler.
    picker->onSelect.connect(
        [this, weak = std::weak_ptr<MyScrollablePanel>(overlay)](const std::shared_ptr<const ItemType>& type) {
            m_itemTypeTile->setPictureText(PictureText::fromItemTypeMetaData(ItemTypeMetaData(type)));
            // Readers ask for exactly std::shared_ptr<const ItemType>, so the stored type must
            // stay the same as theirs. It has to be set before refreshPreview, which looks for it.
            m_itemTypeTile->setUserData(type);
            if (const auto o = weak.lock())
                m_form->remove(o);
            refreshPreview();
        });
    // Added last, the overlay covers the form's controls; the fixed name is how keyPressed finds
    // it on Escape.
    m_form->add(overlay, kOverlay);
}

void ItemCreator::chooseFrom(const std::shared_ptr<PictureTextWidget>& tile, const std::vector<Choice>& choices,
                             const std::function<void(MetaDataItem&)>& clear) {
    // The caller passes a locked weak pointer, which is null once the tile is gone.
    if (!tile)
        return;
    auto overlay = MyScrollablePanel::create({"100%", "100%"});
    overlay->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    // The rows inside the overlay hold the handler below. A strong pointer to the overlay there
    // would form a cycle and keep the overlay alive after its removal.
    const std::weak_ptr<MyScrollablePanel> weakOverlay = overlay;
    const std::weak_ptr<PictureTextWidget> weakTile = tile;
    // Shared by all rows: it shows the choice on the tile, changes the metadata and closes the
    // list. The refresh comes last because it reads the changed metadata.
    const auto choose = [this, weakOverlay, weakTile](const PictureText& shown,
                                                      const std::function<void(MetaDataItem&)>& change) {
        if (const auto t = weakTile.lock())
            t->setPictureText(shown);
        change(m_metaData);
        if (const auto o = weakOverlay.lock())
            m_form->remove(o);
        refreshPreview();
    };

    // The first row undoes a choice: it empties the tile's picture and resets the metadata part
    // through clear.
    auto none = listRow(0);
    auto noneLabel = rowLabel(tr("None"));
    noneLabel->setSize({"100%", "100%"});
    none->add(noneLabel, "rowLabel");
    none->onClick.connect([choose, clear] { choose(PictureText(), clear); });
    overlay->add(none, "rowNone");

    gui::Widget::Ptr previous = none;
    for (const Choice& choice : choices) {
        // A skipped choice leaves previous as it is, so the next row closes up without a gap.
        if (!choice.type)
            continue;
        auto row = listRow(gui::bindBottom(previous));
        auto picture = gui::Picture::create(PictureText::itemTexture(choice.type));
        // The picture is a square at the right end and the label fills the rest: in a row 400 wide
        // and 50 high, the picture starts at 350 and the label is 350 wide.
        picture->setSize({gui::bindHeight(*picture), "100%"});
        picture->setPosition({gui::Layout("100%") - gui::bindWidth(*picture), 0});
        row->add(picture, "rowPicture");
        auto label = rowLabel(tr(choice.type->getTypeEnum()));
        label->setSize({gui::Layout("100%") - gui::bindWidth(picture), "100%"});
        row->add(label, "rowLabel");
        // The picture and the change are copied into the handler, since the choices belong to the
        // caller and are gone by the time a row is clicked.
        row->onClick.connect([choose, shown = PictureText::fromItemTypeMetaData(ItemTypeMetaData(choice.type)),
                              apply = choice.apply] { choose(shown, apply); });
        overlay->add(row);
        previous = row;
    }
    m_form->add(overlay, kOverlay);
}
