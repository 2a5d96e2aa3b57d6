/*
 * Plays the frames of a sprite sheet inside a clickable widget. changeSpriteSheet resets the run,
 * updateTime turns elapsed time into whole steps through nextFrame and picks the texture, and draw
 * shows the result. Time counts only while both m_play and m_processing are set. m_waitFinish lets
 * a running cycle reach its end before playback stops.
 */
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/BackendRenderTarget.hpp>

namespace {
unsigned int frameCount(const SpriteSheetTGUI& sheet) {
    const sf::Vector2i grid = sheet.getTileSizeSheet();
    // An empty or negative grid gives 0; without the test, a negative product would become a huge
    // unsigned count.
    return grid.x > 0 && grid.y > 0 ? static_cast<unsigned int>(grid.x * grid.y) : 0;
}
} // namespace

SpriteSheetWidget::SpriteSheetWidget(const char* typeName, bool initRenderer)
    : gui::ClickableWidget(typeName, initRenderer) {}

SpriteSheetWidget::~SpriteSheetWidget() = default;

SpriteSheetWidget::Ptr SpriteSheetWidget::create() {
    return std::make_shared<SpriteSheetWidget>();
}

gui::Widget::Ptr SpriteSheetWidget::clone() const {
    return std::make_shared<SpriteSheetWidget>();
}

void SpriteSheetWidget::changeSpriteSheet(std::shared_ptr<const SpriteSheetTGUI> spriteSheet) {
    m_spriteSheet = std::move(spriteSheet);
    m_indexSpriteSheet = 0;
    m_isReversing = false;
    m_processing = true;
    m_timeSpriteProcessing = sf::Time::Zero;
    m_frameShown = 0;
    // The first texture is set here because updateTime returns before its own texture change when
    // a sheet has a single frame.
    if (m_spriteSheet && frameCount(*m_spriteSheet) > 0) {
        m_sprite.setTexture(m_spriteSheet->getTexture(0));
        m_sprite.setSize(getSize());
    }
}

void SpriteSheetWidget::setSize(const gui::Layout2d& size) {
    gui::ClickableWidget::setSize(size);
    m_sprite.setSize(getSize());
}

// Disabling dims the sprite to half opacity but does not freeze it: nextFrame stops playback at
// the next wrap.
void SpriteSheetWidget::setEnabled(bool enabled) {
    m_sprite.setOpacity(enabled ? 1.f : 0.5f);
    if (!enabled)
        m_waitFinish = true;
}

// The index runs upwards in both directions; at the wrap a bouncing sheet flips the direction flag
// instead. Four frames are thus shown as 0 1 2 3 3 2 1 0, with the end frames held twice as long.
void SpriteSheetWidget::nextFrame(unsigned int nbFrames) {
    ++m_indexSpriteSheet;
    if (m_indexSpriteSheet >= nbFrames) {
        if (m_spriteSheet->isBouncing())
            m_isReversing = !m_isReversing;
        m_indexSpriteSheet = 0;
        if (m_waitFinish) {
            m_play = false;
            m_waitFinish = false;
        }
    }
}

bool SpriteSheetWidget::updateTime(gui::Duration elapsed) {
    const bool changed = gui::ClickableWidget::updateTime(elapsed);
    if (!m_spriteSheet)
        return false;
    const unsigned int nbFrames = frameCount(*m_spriteSheet);
    if (!m_play || !m_processing || nbFrames <= 1)
        return changed;

    m_timeSpriteProcessing += sf::Time(elapsed);
    const sf::Int64 timeEach = m_spriteSheet->getTimeEachSheet().asMicroseconds();
    // This branch also keeps the division below from dividing by zero.
    if (timeEach <= 0) {
        // A frame shorter than a microsecond: one frame per update at most.
        if (m_timeSpriteProcessing > sf::Time::Zero) {
            m_timeSpriteProcessing = sf::Time::Zero;
            nextFrame(nbFrames);
        }
    } else {
        const sf::Int64 steps = m_timeSpriteProcessing.asMicroseconds() / timeEach;
        // The remainder is kept for the next update, so the speed does not depend on the update
        // rate: 250 ms at 100 ms a frame gives 2 steps and leaves 50 ms.
        m_timeSpriteProcessing -= sf::microseconds(steps * timeEach);
        for (sf::Int64 i = 0; i < steps; ++i)
            nextFrame(nbFrames);
    }

    // Mirrors the index when running backwards: with 4 frames, index 1 shows frame 2.
    m_frameShown = m_isReversing ? nbFrames - m_indexSpriteSheet - 1 : m_indexSpriteSheet;
    m_sprite.setTexture(m_spriteSheet->getTexture(m_frameShown));
    m_sprite.setSize(getSize());
    return true;
}

bool SpriteSheetWidget::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(pos);
}

void SpriteSheetWidget::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    if (!m_sprite.isSet())
        return;
    gui::Sprite sprite = m_sprite;
    // Multiplies the widget's own dimming by the inherited opacity, on a copy, so that m_sprite
    // keeps its value for the next draw.
    sprite.setOpacity(m_sprite.getOpacity() * getEffectiveOpacity());
    target.drawSprite(states, sprite);
}
