/*
 * Keeps the list of gallery pages and a stack of clean-up functions, and builds captions and mouse
 * events for the pages. PageRegistration objects fill the list; the runner then reads it and calls
 * runAtEnd after the last page.
 */
#include "Gallery.hpp"

#include <gui/Label.hpp>

#include <algorithm>
#include <utility>

namespace gallery {

// Built on first use, so static registrations in other source files can arrive in whatever order
// they are initialised.
std::vector<Page>& pages() {
    static std::vector<Page> all;
    return all;
}

PageRegistration::PageRegistration(const char* name, std::function<void(PageContext&)> build, bool frenchTwin) {
    auto& all = pages();
    // The twin copies build, so it has to come before the move below.
    if (frenchTwin)
        all.push_back({std::string(name) + "-fr", [build](PageContext& context) {
                           context.language = "french";
                           build(context);
                       }});
    all.push_back({name, std::move(build)});
    // Sorting after each registration makes the order follow the names, not the link order.
    std::sort(all.begin(), all.end(), [](const Page& a, const Page& b) { return a.name < b.name; });
}

namespace {

std::vector<std::function<void()>>& releases() {
    static std::vector<std::function<void()>> all;
    return all;
}

} // namespace

void atEnd(std::function<void()> release) {
    releases().push_back(std::move(release));
}

void runAtEnd() {
    auto& all = releases();
    while (!all.empty()) {
        // Taken off the stack before it runs, so a release may itself call atEnd; that one runs
        // next.
        const std::function<void()> release = std::move(all.back());
        all.pop_back();
        release();
    }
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
