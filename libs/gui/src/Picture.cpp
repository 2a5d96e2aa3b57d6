#include "gui/Picture.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

namespace gui {
std::vector<String> PictureRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Texture");
    return names;
}

Picture::Picture(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    useRenderer(std::make_unique<PictureRenderer>(), initRenderer);
}

Picture::Ptr Picture::create(const Texture& texture, bool fullyClickable) {
    auto picture = std::make_shared<Picture>();
    picture->m_fullyClickable = fullyClickable;
    if (texture.isSet())
        picture->getRenderer()->setTexture(texture);
    return picture;
}

PictureRenderer* Picture::getSharedRenderer() {
    return static_cast<PictureRenderer*>(Widget::getSharedRenderer());
}

const PictureRenderer* Picture::getSharedRenderer() const {
    return static_cast<const PictureRenderer*>(Widget::getSharedRenderer());
}

PictureRenderer* Picture::getRenderer() {
    return static_cast<PictureRenderer*>(Widget::getRenderer());
}

void Picture::rendererChanged(const String& property) {
    if (property == "Texture") {
        m_sprite.setTexture(getSharedRenderer()->getTexture());
        // The size follows the image until the program sets one.
        if (m_sizeLayout.x.isConstant() && m_sizeLayout.y.isConstant() && m_sizeLayout.x.getValue() == 0 &&
            m_sizeLayout.y.getValue() == 0)
            setSize(Layout2d(Vector2f(m_sprite.getTexture().getImageSize())));
    } else
        ClickableWidget::rendererChanged(property);
}

bool Picture::isMouseOnWidget(Vector2f pos) const {
    if (!FloatRect(m_position, m_size).contains(pos))
        return false;
    if (m_fullyClickable)
        return true;
    Sprite sized = m_sprite;
    sized.setSize(m_size);
    return !sized.isTransparentPixel(pos - m_position);
}

void Picture::draw(BackendRenderTarget& target, RenderStates states) const {
    if (!m_sprite.isSet())
        return;
    Sprite sprite = m_sprite;
    sprite.setSize(m_size);
    sprite.setOpacity(m_opacityCached);
    target.drawSprite(states, sprite);
}

std::vector<String> SeparatorLineRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Color");
    return names;
}

SeparatorLine::SeparatorLine(const char* typeName, bool initRenderer) : Widget(typeName, false) {
    useRenderer(std::make_unique<SeparatorLineRenderer>(), initRenderer);
}

SeparatorLine::Ptr SeparatorLine::create(const Layout2d& size) {
    auto line = std::make_shared<SeparatorLine>();
    line->setSize(size);
    return line;
}

SeparatorLineRenderer* SeparatorLine::getSharedRenderer() {
    return static_cast<SeparatorLineRenderer*>(Widget::getSharedRenderer());
}

const SeparatorLineRenderer* SeparatorLine::getSharedRenderer() const {
    return static_cast<const SeparatorLineRenderer*>(Widget::getSharedRenderer());
}

SeparatorLineRenderer* SeparatorLine::getRenderer() {
    return static_cast<SeparatorLineRenderer*>(Widget::getRenderer());
}

void SeparatorLine::rendererChanged(const String& property) {
    if (property == "Color")
        m_colorCached = getSharedRenderer()->getColor();
    else
        Widget::rendererChanged(property);
}

void SeparatorLine::draw(BackendRenderTarget& target, RenderStates states) const {
    target.drawFilledRect(states, m_size, m_colorCached.applyOpacity(m_opacityCached));
}
} // namespace gui
