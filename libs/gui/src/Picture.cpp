/*
 * Implements two simple widgets, one showing an image and one filling its area with a flat colour.
 * On a property change, rendererChanged looks the name up in a static table and copies the
 * renderer's value into a member; names the table does not know go to the base class. Drawing
 * works from those members and from the current size and opacity. The image widget can also take
 * its size from the texture and limit clicks to pixels that are not transparent.
 */
#include "gui/Picture.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

namespace gui {
std::vector<String> PictureRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Texture");
    return names;
}

Picture::Picture(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    // The base is told false and initRenderer is passed on here, together with the renderer type
    // that the getters below cast to.
    useRenderer(std::make_unique<PictureRenderer>(), initRenderer);
}

Picture::Ptr Picture::create(const Texture& texture, bool fullyClickable) {
    auto picture = std::make_shared<Picture>();
    picture->m_fullyClickable = fullyClickable;
    // An unset texture is not passed on, so the picture keeps whatever its renderer already holds.
    if (texture.isSet())
        picture->getRenderer()->setTexture(texture);
    return picture;
}

PictureRenderer* Picture::getSharedRenderer() {
    return sharedRendererAs<PictureRenderer>();
}

const PictureRenderer* Picture::getSharedRenderer() const {
    return sharedRendererAs<PictureRenderer>();
}

PictureRenderer* Picture::getRenderer() {
    return rendererAs<PictureRenderer>();
}

void Picture::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Picture, PictureRenderer>;
    static const Table table{
        Table::call("Texture",
                    [](Picture& picture, const PictureRenderer& r) {
                        picture.m_sprite.setTexture(r.getTexture());
                        // The size follows the image until the program sets one.
                        const Layout2d& size = picture.getSizeLayout();
                        // Both axes must be constant and zero: a size of 100 by 0, or one bound to
                        // a layout expression, is left alone.
                        if (size.x.isConstant() && size.y.isConstant() && size.x.getValue() == 0 &&
                            size.y.getValue() == 0)
                            picture.setSize(Layout2d(Vector2f(picture.m_sprite.getTexture().getImageSize())));
                    }),
    };
    if (!table.apply(*this, property))
        ClickableWidget::rendererChanged(property);
}

bool Picture::isMouseOnWidget(Vector2f pos) const {
    if (!FloatRect(getPosition(), getSize()).contains(pos))
        return false;
    if (m_fullyClickable)
        return true;
    // The stored sprite does not carry the widget's size, so a copy is stretched the way draw()
    // does it. With the position made relative to the top-left corner, the pixel tested is the one
    // shown under the mouse.
    Sprite sized = m_sprite;
    sized.setSize(getSize());
    return !sized.isTransparentPixel(pos - getPosition());
}

void Picture::draw(BackendRenderTarget& target, RenderStates states) const {
    if (!m_sprite.isSet())
        return;
    // Size and opacity go into a copy at draw time, so m_sprite need not be updated when either
    // changes.
    Sprite sprite = m_sprite;
    sprite.setSize(getSize());
    sprite.setOpacity(getEffectiveOpacity());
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
    return sharedRendererAs<SeparatorLineRenderer>();
}

const SeparatorLineRenderer* SeparatorLine::getSharedRenderer() const {
    return sharedRendererAs<SeparatorLineRenderer>();
}

SeparatorLineRenderer* SeparatorLine::getRenderer() {
    return rendererAs<SeparatorLineRenderer>();
}

void SeparatorLine::rendererChanged(const String& property) {
    using Table = detail::RendererTable<SeparatorLine, SeparatorLineRenderer>;
    // draw() reads m_colorCached, not the renderer, so the colour has to arrive through this
    // entry.
    static const Table table{
        Table::cache("Color", &SeparatorLine::m_colorCached, &SeparatorLineRenderer::getColor),
    };
    if (!table.apply(*this, property))
        Widget::rendererChanged(property);
}

void SeparatorLine::draw(BackendRenderTarget& target, RenderStates states) const {
    target.drawFilledRect(states, getSize(), m_colorCached.applyOpacity(getEffectiveOpacity()));
}
} // namespace gui
