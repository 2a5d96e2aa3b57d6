/*
 * Builds a panel that acts as a single button, holding a label, an icon or picture, or both. The
 * create functions start from makeButton and add children whose sizes are layouts bound to the
 * button, so they follow it when it is resized. The label's text size is instead chosen by
 * fitLabel, which runs on size changes and on setText and starts from the full text kept in
 * m_text. The mouse handlers shrink the button while it is pressed, apply that scale to positions
 * before testing them, and emit onClick on release.
 */
#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Utils/Assert.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Picture.hpp>

#include <algorithm>

namespace {
// Width over height, so 64 by 32 gives 2. An image of zero height counts as square, which avoids a
// division by zero.
float ratioOf(gui::Vector2u size) {
    return size.y == 0 ? 1.f : static_cast<float>(size.x) / static_cast<float>(size.y);
}

// The share of the button's width and height a label may take; what a label shrinks to before it wraps.
constexpr float labelWidthShare = 0.9f;
// A label that shares the button with a picture gets half the height, a lone one nearly all of it.
constexpr float aloneLabelHeightShare = 0.9f;
constexpr float labelUnderPictureHeightShare = 0.5f;
// This share of the global size limits the shrinking of a single line; the absolute size below it
// limits the shrinking of wrapped text.
constexpr float smallestTextShare = 0.75f;
constexpr unsigned int smallestTextSize = 8;

// Whether the label wrapped its text inside a word ("Auc" over "un"), which reads as two words.
bool splitsAWord(const gui::Label& label) {
    // Follows the lines through the text, with "at" as the index just after the current line. For
    // "Go to " over "shop" it is 6 and text[5] is a space, so the break is fine; for "Auc" over
    // "tion" it is 3 and text[2] is a letter. The last line has no break after it and is not
    // tested.
    const gui::String& text = label.getText();
    const auto& lines = label.getLines();
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        for (const gui::Text& piece : lines[i])
            at += piece.getString().length();
        // The newline is in neither line's pieces, so it is stepped over here; otherwise later
        // positions would be one too low.
        if (at < text.length() && text[at] == U'\n')
            ++at;
        else if (at == 0 || text[at - 1] != U' ')
            return true;
    }
    return false;
}
} // namespace

ComboButton::ComboButton(const char* typeName, bool initRenderer) : gui::Panel(typeName, initRenderer) {
    connectFitting();
}

// The handler captures this and so serves one button; clone connects another for its copy.
void ComboButton::connectFitting() {
    onSizeChange.connect([this] { fitLabel(); });
}

// Gives the first label among the children, or null for a button with an icon or picture alone.
gui::Label::Ptr ComboButton::getLabel() const {
    for (const auto& child : getWidgets())
        if (auto label = std::dynamic_pointer_cast<gui::Label>(child))
            return label;
    return nullptr;
}

void ComboButton::setText(const gui::String& text) {
    // Kept apart from the label, whose own text fitLabel may cut, so that a larger button can show
    // the whole text again.
    m_text = text;
    if (const auto label = getLabel()) {
        label->setText(text);
        fitLabel();
    }
}

void ComboButton::fitLabel() {
    const auto label = getLabel();
    const gui::Vector2f size = getSize();
    // Without a size there is nothing to fit to; the size change that brings one runs this again.
    if (!label || size.x <= 0 || size.y <= 0)
        return;
    // addLabel gives this name to a label without a picture and an empty name to the others.
    const bool alone = label->getWidgetName() == "label";
    // For a button of 200 by 50 the label may take 180 by 45 when alone, or 180 by 25 under a
    // picture.
    const float maxWidth = labelWidthShare * size.x;
    const float maxHeight = (alone ? aloneLabelHeightShare : labelUnderPictureHeightShare) * size.y;
    const unsigned int full = gui::getGlobalTextSize();
    // A global size of 20 gives a floor of 15. At 10 the share gives 7, so the floor is 8, and at
    // 6 it is 6: the floor does not exceed the global size.
    const unsigned int floor = std::min(
        full, std::max(smallestTextSize, static_cast<unsigned int>(smallestTextShare * static_cast<float>(full))));
    // The global size when it fits; else smaller, down to the floor; then wrapped between words, smaller again only
    // as the height asks or while a word is wider than a line; then wrapped inside a word if no size avoids it.
    label->setMaximumTextWidth(0);
    // Brings back the full text in case an earlier fit cut it.
    label->setText(m_text);
    unsigned int textSize = full;
    label->setTextSize(textSize);
    while (label->getSize().x > maxWidth && textSize > floor)
        label->setTextSize(--textSize);
    // A single line is judged by its width alone; the height counts once the text wraps.
    if (label->getSize().x <= maxWidth)
        return;
    label->setMaximumTextWidth(maxWidth);
    const auto fitsBetweenWords = [&] { return label->getSize().y <= maxHeight && !splitsAWord(*label); };
    // A separate counter, so that textSize still holds the single-line result if no size keeps the
    // words whole.
    unsigned int wordsSize = textSize;
    while (!fitsBetweenWords() && wordsSize > smallestTextSize)
        label->setTextSize(--wordsSize);
    if (fitsBetweenWords())
        return;
    // A word no size fits on a line (a long name without spaces) is split where it has to be.
    label->setTextSize(textSize);
    // Starts again from the single-line size, since wordsSize has by now gone down as far as it
    // may. Here the height alone decides.
    while (label->getSize().y > maxHeight && textSize > smallestTextSize)
        label->setTextSize(--textSize);
    if (label->getSize().y <= maxHeight)
        return;
    // Longer than the lines the button holds (a name from the server): one line at the floor, cut with "…".
    label->setMaximumTextWidth(0);
    label->setTextSize(floor);
    label->setTextElided(m_text, maxWidth);
}

ComboButton::~ComboButton() = default;

// Borders and padding are zero so that the button's full size is available to the child layouts.
ComboButton::Ptr ComboButton::makeButton() {
    auto button = std::make_shared<ComboButton>();
    gui::PanelRenderer* renderer = button->getRenderer();
    renderer->setOpacityDisabled(0.5f);
    renderer->setBorders(0);
    renderer->setPadding(0);
    renderer->setTextureBackground(*GuiManager::get().getTextureTGUI(TextureGUIEnum::BUTTON_BG));
    return button;
}

void ComboButton::addLabel(const gui::String& text, bool alone) {
    // Each setting lays the label's text out again: the text comes last, laid out once. A new label
    // sizes itself to its text already. Made without the theme's default renderer, which the outlined one
    // replaces whole.
    auto label = std::make_shared<gui::Label>("Label", false);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    label->setVerticalAlignment(gui::VerticalAlignment::Center);
    label->setText(text);
    // fitLabel writes m_text into the label, so without this the first size change would empty it.
    m_text = text;
    if (alone) {
        label->setOrigin(0.5f, 0.5f);
        label->setPosition({"50%", "50%"});
        add(label, "label");
    } else {
        // The bottom edge sits at 90% of the height. The 0.1 * h that the icon and picture layouts
        // subtract is this same margin.
        label->setOrigin(0.5f, 1.f);
        label->setPosition({"50%", "90%"});
        add(label, "");
    }
}

// The handlers hold the icon weakly, so they do not keep it alive once the button has let it go.
// Leaving sets m_waitFinish and does not touch m_play; entering again clears that flag.
void ComboButton::connectIcon(const std::shared_ptr<SpriteSheetWidget>& icon) {
    const std::weak_ptr<SpriteSheetWidget> weakIcon = icon;
    onMouseEnter.connect([weakIcon] {
        if (const auto i = weakIcon.lock()) {
            i->m_play = true;
            i->m_waitFinish = false;
        }
    });
    onMouseLeave.connect([weakIcon] {
        if (const auto i = weakIcon.lock())
            i->m_waitFinish = true;
    });
}

void ComboButton::addIcon(std::shared_ptr<const SpriteSheetTGUI> spriteSheet, float padding, gui::Vector2f offsetImg,
                          const std::shared_ptr<gui::Widget>& label) {
    auto icon = SpriteSheetWidget::create();
    // Read before the sheet is moved into the icon, after which the pointer is empty.
    const float r = ratioOf(spriteSheet->getSizeOneSprite());
    icon->changeSpriteSheet(std::move(spriteSheet));
    icon->m_play = false;
    icon->setOrigin(0.5f, 0.5f);
    const gui::Layout w = gui::bindWidth(*this);
    const gui::Layout h = gui::bindHeight(*this);
    if (label) {
        // In a button of 60 by 100 with padding 0.1 and a label 20 high, the side is min(48, 70) =
        // 48. The centre is then at 6 + 24 = 30 down, before the offset.
        const gui::Layout side = gui::bindMin(w - 2 * padding * w, h - gui::bindHeight(*label) - 0.1f * h);
        icon->setSize({side * r, side});
        icon->setPosition(
            {gui::Layout("50%") + offsetImg.x * w, padding * w + gui::bindHeight(*icon) / 2 + offsetImg.y * h});
    } else {
        // With no label, a button of 120 by 60 and padding 0.1 gives min(96, 48) = 48 for the
        // height; the width is that times the ratio.
        const gui::Layout side = gui::bindMin(w - 2 * w * padding, h - 2 * h * padding);
        icon->setSize({side * r, side});
        icon->setPosition({gui::Layout("50%") + offsetImg.x * w, gui::Layout("50%") + offsetImg.y * h});
    }
    connectIcon(icon);
    add(icon, "icon");
}

ComboButton::Ptr ComboButton::create(const gui::String& text) {
    auto button = makeButton();
    button->addLabel(text, true);
    return button;
}

ComboButton::Ptr ComboButton::create(const gui::String& text, SpriteSheetTGUIEnum ssEnum, float padding,
                                     gui::Vector2f offsetImg) {
    return create(text, GuiManager::get().getSpriteSheetTGUI(ssEnum), padding, offsetImg);
}

ComboButton::Ptr ComboButton::create(const gui::String& text, std::shared_ptr<const SpriteSheetTGUI> spriteSheet,
                                     float padding, gui::Vector2f offsetImg) {
    QM_ASSERT(spriteSheet);
    auto button = makeButton();
    // The label first, so that the icon can be laid out from its height; it is added after the icon.
    button->addLabel(text, false);
    // addLabel has just added the label, so it is the last child. This pointer keeps it alive
    // while it is out of the panel.
    const gui::Widget::Ptr label = button->getWidgets().back();
    button->remove(label);
    button->addIcon(std::move(spriteSheet), padding, offsetImg, label);
    button->add(label, "");
    return button;
}

ComboButton::Ptr ComboButton::create(const gui::String& text, TextureGUIEnum textureEnum, float padding,
                                     gui::Vector2f offsetImg) {
    const auto texture = GuiManager::get().getTextureTGUI(textureEnum);
    QM_ASSERT(texture);
    return create(text, *texture, padding, offsetImg);
}

ComboButton::Ptr ComboButton::create(const gui::String& text, const gui::Texture& texture, float padding,
                                     gui::Vector2f offsetImg) {
    auto button = makeButton();
    button->addLabel(text, false);
    const gui::Widget::Ptr label = button->getWidgets().back();
    button->remove(label);

    auto picture = gui::Picture::create(texture);
    picture->setOrigin(0.5f, 0.5f);
    const float r = ratioOf(texture.getImageSize());
    const gui::Layout w = gui::bindWidth(*button);
    const gui::Layout h = gui::bindHeight(*button);
    // The height above the label. With a button of 100 by 100, a label 20 high and padding 0.1 it
    // is 70, so the side is min(80, 50) = 50, centred 35 + 10 = 45 down.
    const gui::Layout free = h - gui::bindHeight(*label) - 0.1f * h;
    const gui::Layout side = gui::bindMin(w - 2 * padding * w, free - 2 * padding * h);
    picture->setSize({side * r, side});
    picture->setPosition({gui::Layout("50%") + offsetImg.x * w, free / 2 + padding * h});
    button->add(picture, "picture");
    button->add(label, "");
    return button;
}

// Needed for string literals: a const char* converts to bool by a standard conversion, which C++
// prefers to building a gui::String, so the call would pick the isBackground overload.
ComboButton::Ptr ComboButton::create(const char* text, TextureGUIEnum textureEnum, float padding,
                                     gui::Vector2f offsetImg) {
    return create(gui::String(text), textureEnum, padding, offsetImg);
}

// Exists for the same reason as the const char* overload for TextureGUIEnum.
ComboButton::Ptr ComboButton::create(const char* text, const gui::Texture& texture, float padding,
                                     gui::Vector2f offsetImg) {
    return create(gui::String(text), texture, padding, offsetImg);
}

ComboButton::Ptr ComboButton::create(SpriteSheetTGUIEnum ssEnum, float padding, gui::Vector2f offsetImg) {
    return create(GuiManager::get().getSpriteSheetTGUI(ssEnum), padding, offsetImg);
}

ComboButton::Ptr ComboButton::create(std::shared_ptr<const SpriteSheetTGUI> spriteSheet, float padding,
                                     gui::Vector2f offsetImg) {
    QM_ASSERT(spriteSheet);
    auto button = makeButton();
    button->addIcon(std::move(spriteSheet), padding, offsetImg, nullptr);
    return button;
}

ComboButton::Ptr ComboButton::create(bool isBackground, const gui::Texture& texture, float padding,
                                     gui::Vector2f offsetImg) {
    auto button = makeButton();
    // The texture replaces the background set by makeButton, and padding and offset are not used.
    if (isBackground) {
        button->getRenderer()->setTextureBackground(texture);
        return button;
    }
    auto picture = gui::Picture::create(texture);
    picture->setOrigin(0.5f, 0.5f);
    const float r = ratioOf(texture.getImageSize());
    const gui::Layout w = gui::bindWidth(*button);
    const gui::Layout h = gui::bindHeight(*button);
    const gui::Layout side = gui::bindMin(w - 2 * w * padding, h - 2 * h * padding);
    picture->setSize({side * r, side});
    picture->setPosition({gui::Layout("50%") + offsetImg.x * w, gui::Layout("50%") + offsetImg.y * h});
    button->add(picture, "picture");
    return button;
}

ComboButton::Ptr ComboButton::create(bool isBackground, TextureGUIEnum textureEnum, float padding,
                                     gui::Vector2f offsetImg) {
    return create(isBackground, *GuiManager::get().getTextureTGUI(textureEnum), padding, offsetImg);
}

// Reaches the children present at the time of the call, not those added later.
void ComboButton::setEnabled(bool enabled) {
    gui::Panel::setEnabled(enabled);
    for (const auto& child : getWidgets())
        child->setEnabled(enabled);
}

// Multiplies the distance from the origin point by the scale. At 0.9, a position 55 to the right
// of the origin becomes 49.5, which is still inside a button 100 wide with its origin in the
// middle. At scale 1 the position is unchanged.
gui::Vector2f ComboButton::unscaled(gui::Vector2f pos) const {
    const gui::Vector2f size = getSize();
    const gui::Vector2f origin = getOrigin();
    const gui::Vector2f scale = getScale();
    const gui::Vector2f pivot(getPosition().x + origin.x * size.x, getPosition().y + origin.y * size.y);
    return {pivot.x + (pos.x - pivot.x) * scale.x, pivot.y + (pos.y - pivot.y) * scale.y};
}

bool ComboButton::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(unscaled(pos));
}

bool ComboButton::leftMousePressed(gui::Vector2f pos) {
    setScale(0.9f);
    gui::Panel::leftMousePressed(pos);
    return true;
}

// While the button is held, the pressed look follows the pointer: full size when it leaves, shrunk
// again when it returns.
void ComboButton::mouseMoved(gui::Vector2f pos) {
    if (isMouseDown())
        setScale(isMouseOnWidget(pos) ? 0.9f : 1.f);
    else
        setScale(1.f);
    gui::Panel::mouseMoved(pos);
}

void ComboButton::leftMouseReleased(gui::Vector2f pos) {
    // A click handler may drop the last other reference to the button, and members are still used
    // after the emit.
    const auto keepAlive = shared_from_this();
    // Computed before the scale is reset, because unscaled reads the current scale.
    const gui::Vector2f clickPos = unscaled(pos) - getPosition();
    setScale(1.f);
    if (isMouseDown()) {
        // Cleared before the panel's own handling, which would emit "Clicked" a second time.
        gui::Widget::leftMouseButtonNoLongerDown();
        onClick.emit(this, clickPos);
        SoundManager::playRandom(m_sound);
    }
    gui::Panel::leftMouseReleased(pos);
}

// Also restores the size when the press ends without a release on this button.
void ComboButton::leftMouseButtonNoLongerDown() {
    gui::Panel::leftMouseButtonNoLongerDown();
    setScale(1.f);
}

gui::Widget::Ptr ComboButton::clone() const {
    auto copy = std::make_shared<ComboButton>(*this);
    copy->getRenderer();
    // The fitting handler of the source button captured that button, so the copy needs one that
    // fits its own label.
    copy->connectFitting();
    // The hover handlers are tied to one icon, so they are connected again for the copy's icons.
    for (const auto& child : copy->getWidgets())
        if (auto icon = std::dynamic_pointer_cast<SpriteSheetWidget>(child))
            copy->connectIcon(icon);
    return copy;
}
