/*
 * Wraps a picture with text in a clickable widget whose background and border colours can be
 * themed. The widget's size is copied to m_picText whenever the widget is resized or its content
 * replaced, because the content does its own drawing. Colours take another path: a renderer change
 * reaches rendererChanged, which passes the two added properties on to the content.
 */
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"

#include "Graphics/GuiManager.hpp"

#include <gui/BackendRenderTarget.hpp>
#include <gui/Theme.hpp>

std::vector<gui::String> PictureTextWidgetRenderer::getPropertyNames() const {
    auto names = gui::WidgetRenderer::getPropertyNames();
    names.push_back("BackgroundColor");
    names.push_back("BorderColor");
    return names;
}

std::unique_ptr<gui::WidgetRenderer> PictureTextWidgetRenderer::clone() const {
    return std::make_unique<PictureTextWidgetRenderer>(*this);
}

// The base is told not to set up its renderer, because useRenderer installs the class that
// getSharedRenderer and getRenderer cast to.
PictureTextWidget::PictureTextWidget(const PictureText& picText, const char* typeName, bool initRenderer)
    : gui::ClickableWidget(typeName, false), m_picText(picText) {
    useRenderer(std::make_unique<PictureTextWidgetRenderer>(), initRenderer);
    m_picText.setSize(getSize());
}

PictureTextWidget::~PictureTextWidget() = default;

PictureTextWidget::Ptr PictureTextWidget::create(const PictureText& picText) {
    return std::make_shared<PictureTextWidget>(picText);
}

PictureTextWidgetRenderer* PictureTextWidget::getSharedRenderer() {
    return sharedRendererAs<PictureTextWidgetRenderer>();
}

const PictureTextWidgetRenderer* PictureTextWidget::getSharedRenderer() const {
    return sharedRendererAs<PictureTextWidgetRenderer>();
}

PictureTextWidgetRenderer* PictureTextWidget::getRenderer() {
    return rendererAs<PictureTextWidgetRenderer>();
}

// New content brings its own size and colours, so the widget's size is copied again and the theme
// section is applied once more. If the theme has no such section, the content keeps its own
// colours.
void PictureTextWidget::setPictureText(const PictureText& picText) {
    m_picText = picText;
    m_picText.setSize(getSize());
    if (auto section = GuiManager::get().getTheme().getRendererNoThrow("PictureTextWidget"))
        setRenderer(section);
}

void PictureTextWidget::setSize(const gui::Layout2d& size) {
    gui::ClickableWidget::setSize(size);
    m_picText.setSize(getSize());
}

bool PictureTextWidget::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(pos);
}

void PictureTextWidget::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    m_picText.draw(target, states);
}

// Only the content is carried over; size, renderer changes and connected handlers are not.
gui::Widget::Ptr PictureTextWidget::clone() const {
    return std::make_shared<PictureTextWidget>(m_picText);
}

void PictureTextWidget::rendererChanged(const gui::String& property) {
    const bool own = property == "BackgroundColor" || property == "BorderColor";
    if (!own) {
        gui::ClickableWidget::rendererChanged(property);
        return;
    }
    const auto& data = getSharedRenderer()->getData();
    // An unset property leaves the colour the content already has.
    if (!data || !data->getProperty(property).isSet())
        return;
    if (property == "BackgroundColor")
        m_picText.setBackgroundColor(getSharedRenderer()->getBackgroundColor());
    else
        m_picText.setBorderColor(getSharedRenderer()->getBorderColor());
}
