#include "Gallery.hpp"

#include <gui/Label.hpp>

#include <algorithm>

namespace gallery {

std::vector<Page>& pages() {
    static std::vector<Page> all;
    return all;
}

PageRegistration::PageRegistration(const char* name, std::function<void(PageContext&)> build, bool frenchTwin) {
    auto& all = pages();
    if (frenchTwin)
        all.push_back({std::string(name) + "-fr", [build](PageContext& context) {
                           context.language = "french";
                           build(context);
                       }});
    all.push_back({name, std::move(build)});
    std::sort(all.begin(), all.end(), [](const Page& a, const Page& b) { return a.name < b.name; });
}

void addCaption(PageContext& context, const gui::String& text, gui::Vector2f position) {
    auto label = gui::Label::create(text);
    label->setRenderer(context.manager.getTheme().getRenderer("LabelOutline"));
    label->setPosition(position);
    auto group = context.manager.getWidget<gui::Group>("captions");
    if (!group) {
        group = gui::Group::create();
        context.manager.addLayer(group, false, true, false, "captions");
    }
    group->add(label);
}

void send(PageContext& context, const sf::Event& event) {
    context.manager.event(event);
}

sf::Event mouseMove(int x, int y) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {x, y};
    return e;
}

sf::Event mouseButton(bool pressed, int x, int y) {
    sf::Event e{};
    e.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
    e.mouseButton = {sf::Mouse::Left, x, y};
    return e;
}

} // namespace gallery
