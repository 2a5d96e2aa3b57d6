/*
 * Shows a collector's productions as rows of a scrollable panel and draws its zone and outlines on
 * the map. The info window keeps its panel in m_sp and its widgets in the production entries, so
 * that updateGUI can move the bars without building the rows again. The preview fills the same
 * kind of rows but keeps no pointer to them, which is why it works on a const collector.
 * loadInfoWindow has to come before createGUI, and unloadInfoWindow releases the widgets before
 * the panel.
 */
#include "Components/C_ResourceCollector.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Assert.hpp"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

namespace {

// Items per minute at one item per cdFrame steps (50 steps a second), one decimal; a cooldown of 0 counts as 1.
std::string perMinuteText(std::uint32_t cdFrame) {
    // The longest text is "3000.0/min", for a cooldown of 0 or 1, so 32 characters are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f/min", 3000.0 / static_cast<double>(std::max<std::uint32_t>(1, cdFrame)));
    return text;
}

struct RowWidgets {
    FrameProgressBar::Ptr bar;
    PictureTextWidget::Ptr tile;
    gui::Label::Ptr label;
};

// Builds the widgets of one production, adds them to the row and returns them, leaving it to the
// caller whether to keep them. The info window and the preview share it, so a change here shows in
// both.
RowWidgets fillRow(const C_ResourceCollector::ProductionStruct& p, const std::shared_ptr<gui::Panel>& row) {
    RowWidgets w;
    w.bar = FrameProgressBar::create(FrameProgressBar::DisplayType::Time);
    w.bar->setRenderer(GuiManager::get().getTheme().getRenderer("ProgressBar"));
    w.bar->setOrigin(0.f, 0.5f);
    w.bar->setPosition("10%", "50%");
    w.bar->setSize("50%", "42%");
    w.bar->setMaximum(p.CDFrame);
    // The bar fills up as the countdown falls: with a CDFrame of 150 and 30 steps left it stands
    // at 120. The subtraction is unsigned and relies on nbFrameLeft not exceeding CDFrame.
    w.bar->setValue(p.CDFrame - p.nbFrameLeft);

    w.label = gui::Label::create(gui::String(tr(p.itmdCollected.getIT()->getTypeEnum())));
    w.label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    w.label->setAutoSize(true);
    w.label->setOrigin(0.5f, 1.f);
    // With its origin at the middle of its bottom edge, the label sits centred on top of the bar
    // and follows it when the row is resized.
    w.label->setPosition(gui::bindLeft(w.bar) + gui::bindWidth(w.bar) / 2, gui::bindTop(w.bar));

    PictureText pic = PictureText::fromItemTypeMetaData(p.itmdCollected);
    gui::Text stats;
    stats.setString(gui::String(perMinuteText(p.CDFrame)));
    pic.addText(1, "stats", stats, PictureText::POS_DOWN, std::nullopt);
    w.tile = PictureTextWidget::create(pic);
    w.tile->setOrigin(1.f, 0.5f);
    w.tile->setPosition("90%", "50%");
    // Taking the smaller of the two bounds keeps the picture square and inside the row: a row of
    // 300 by 100 gives min(80, 105) = 80.
    const gui::Layout side = gui::bindMin(gui::bindHeight(row) * 0.8f, gui::bindWidth(row) * 0.35f);
    w.tile->setSize(side, side);

    row->add(w.bar);
    row->add(w.label);
    row->add(w.tile);
    return w;
}

std::shared_ptr<gui::Panel> newRow() {
    auto row = gui::Panel::create();
    row->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    return row;
}

} // namespace

void C_ResourceCollector::ProductionStruct::loadGUI(const std::shared_ptr<gui::Panel>& row) {
    RowWidgets w = fillRow(*this, row);
    progressBar = std::move(w.bar);
    itemWidget = std::move(w.tile);
    label = std::move(w.label);
}

// The returned widgets are dropped here and live on in the row, which is enough for a preview that
// is never updated through this entry.
void C_ResourceCollector::ProductionStruct::loadGuiForPreview(const std::shared_ptr<gui::Panel>& row) const {
    fillRow(*this, row);
}

void C_ResourceCollector::ProductionStruct::unloadGUI() {
    progressBar.reset();
    itemWidget.reset();
}

// Sets the maximum as well as the value, as CDFrame may have changed since the bar was made.
// Entries without widgets are passed over, for instance those of a collector with no open window.
void C_ResourceCollector::ProductionStruct::updateGUI() {
    if (!progressBar || !itemWidget)
        return;
    progressBar->setMaximum(CDFrame);
    progressBar->setValue(CDFrame - nbFrameLeft);
}

// m_sp has to be set before createGUI, which adds its rows to it. From here on updateGUI and
// reloadGUI of the collector have an effect.
std::shared_ptr<gui::Widget> C_ResourceCollector::loadInfoWindow() {
    m_sp = MyScrollablePanel::create({"30%", "50%"});
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);
    createGUI();
    return m_sp;
}

void C_ResourceCollector::unloadInfoWindow() {
    // Has to precede the reset of m_sp: deleteGUI returns at once without a panel, and the
    // production entries would then hold on to their bars.
    deleteGUI();
    m_sp.reset();
}

// Fills an empty panel with one row per production, each placed below the one before it by 5% of
// the panel's height. Calling it twice without deleteGUI in between would lay new rows over the
// old ones.
void C_ResourceCollector::createGUI() {
    QM_ASSERT(m_sp != nullptr);
    if (m_prods.empty()) {
        auto label = gui::Label::create(gui::String(tr("No resource collected")));
        label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
        label->setAutoSize(true);
        label->setOrigin(0.5f, 0.5f);
        label->setPosition("50%", "50%");
        m_sp->add(label);
        return;
    }
    const auto scrollbar = static_cast<int>(m_sp->getRenderer()->getScrollbarWidth());
    std::shared_ptr<gui::Panel> previous;
    for (ProductionStruct& p : m_prods) {
        auto row = newRow();
        // The width leaves room for the vertical scrollbar, which would otherwise cover the right
        // end of the rows.
        row->setSize(gui::Layout("100%") - gui::Layout(static_cast<float>(scrollbar)), "30%");
        row->setPosition(0, previous ? gui::bindBottom(previous) + gui::bindHeight(m_sp) * 0.05f : gui::Layout(0));
        p.loadGUI(row);
        m_sp->add(row);
        previous = row;
    }
}

void C_ResourceCollector::deleteGUI() {
    if (!m_sp)
        return;
    m_sp->removeAllWidgets();
    for (ProductionStruct& p : m_prods)
        p.unloadGUI();
}

// Builds a panel that belongs to the caller alone. A collector without productions gets a panel of
// size 0, so that the preview takes no room, whereas the info window shows a message in that case.
std::shared_ptr<gui::Widget> C_ResourceCollector::getGuiForPreview() const {
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);
    if (m_prods.empty()) {
        sp->setSize(0, 0);
        return sp;
    }
    std::shared_ptr<gui::Panel> previous;
    for (const ProductionStruct& p : m_prods) {
        auto row = newRow();
        row->setSize(gui::bindWidth(sp), 0);
        // The height follows the row's own width, 120 px for a row of 400, and not the panel's
        // height. The panel's height is bound below to the last row, so a percentage of it would
        // make the two depend on each other.
        row->setSize(gui::bindWidth(sp), gui::bindWidth(row) * 0.3f);
        row->setPosition(0, previous ? gui::bindBottom(previous) + gui::bindWidth(sp) * 0.02f : gui::Layout(0));
        p.loadGuiForPreview(row);
        sp->add(row);
        previous = row;
    }
    sp->setSize("30%", gui::bindBottom(previous));
    return sp;
}

// Draws the shapes as updateBGResourceCollected last left them. The kind of zone is asked for
// again because the shapes of both kinds are separate members.
void C_ResourceCollector::drawResourceCollectorZone(sf::RenderTarget& target) const {
    if (std::holds_alternative<float>(m_resourceCollectorInfo->getParamAreaCollected(m_quality))) {
        target.draw(m_circleShapeRadiusMode);
        return;
    }
    for (const sf::RectangleShape& square : m_listRSBgCollected)
        target.draw(square);
}

// The green outlines are drawn last, so they stay visible where they overlap red ones.
void C_ResourceCollector::drawResourceCollected(sf::RenderTarget& target) const {
    for (const sf::RectangleShape& shape : m_outShapes)
        target.draw(shape);
    for (const sf::RectangleShape& shape : m_inShapes)
        target.draw(shape);
}
