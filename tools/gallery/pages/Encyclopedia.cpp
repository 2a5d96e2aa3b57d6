#include "Encyclopedia.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace gallery::ency {

void loadCatalogue() {
    static bool loaded = false;
    if (loaded)
        return;
    std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
    if (!file)
        throw std::runtime_error("Couldn't load " +
                                 (build_paths::sourceDir() / "server/data/item_types.json").string());
    DataLoader::loadAll(nlohmann::json::parse(file));
    loaded = true;
}

namespace {

sf::Image loadImage(const char* path) {
    sf::Image image;
    if (!image.loadFromFile(path))
        throw std::runtime_error(std::string("Couldn't load ") + path);
    return image;
}

// The picture's colour at a relative point, with the largest difference of a channel over the
// 9 x 9 pixels around it: the scaled drawing shows a colour within that of it there.
struct Local {
    sf::Color colour;
    int spread = 0;
};

std::optional<Local> localColour(const sf::Image& image, float rx, float ry) {
    const int w = static_cast<int>(image.getSize().x);
    const int h = static_cast<int>(image.getSize().y);
    const int x = static_cast<int>(rx * static_cast<float>(w));
    const int y = static_cast<int>(ry * static_cast<float>(h));
    if (x < 4 || y < 4 || x + 4 >= w || y + 4 >= h)
        return std::nullopt;
    const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
    int spread = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const sf::Color o = image.getPixel(static_cast<unsigned>(x + dx), static_cast<unsigned>(y + dy));
            spread =
                std::max({spread, std::abs(o.r - c.r), std::abs(o.g - c.g), std::abs(o.b - c.b), std::abs(o.a - c.a)});
        }
    return Local{c, spread};
}

// A point of the widget's rectangle (relative coordinates) and the colour of the picture it is drawn with there.
void probePicture(PageContext& context, const gui::Widget& widget, const Local& local, float rx, float ry) {
    const gui::Vector2f pos = widget.getAbsolutePosition();
    const gui::Vector2f size = widget.getSize();
    context.probes.push_back(
        {static_cast<int>(pos.x + rx * size.x), static_cast<int>(pos.y + ry * size.y), local.colour, local.spread + 2});
}

void addProbes(PageContext& context, const Encyclopedia& ency, bool embedded) {
    // Beside the window.
    const gui::Vector2f pos = ency.getAbsolutePosition();
    const gui::Vector2f size = ency.getSize();
    const float besideX = embedded ? pos.x + size.x + 40 : pos.x / 2;
    context.probes.push_back({static_cast<int>(besideX), static_cast<int>(context.size.y / 2), {40, 44, 52}});

    // The book inside the page area, where no page widget covers it: the first flat spot from the
    // bottom up (item pages start some grids at the left edge and fill their rows).
    static const sf::Image book = loadImage("data/ui/open_book.png");
    const auto area = ency.getPageArea();
    const gui::Vector2f areaPos = area->getAbsolutePosition() - pos;
    const gui::Vector2f areaSize = area->getSize();
    const auto covered = [&area, &pos](float x, float y) {
        for (const auto& w : area->getWidgetsRef()) {
            const gui::Vector2f wPos = w->getAbsolutePosition() - pos;
            if (w->isVisible() && x >= wPos.x - 5 && x <= wPos.x + w->getSize().x + 5 && y >= wPos.y - 5 &&
                y <= wPos.y + w->getSize().y + 5)
                return true;
        }
        return false;
    };
    bool found = false;
    // The left margin first, then the right one, then the gaps between the columns of a grid.
    constexpr float columns[] = {0.01f, 0.985f, 0.235f, 0.48f, 0.725f};
    constexpr int rows = 150;
    for (int i = 0; i < rows * static_cast<int>(std::size(columns)) && !found; ++i) {
        const float fx = columns[i / rows];
        const float fy = 0.95f - 0.005f * static_cast<float>(i % rows);
        const float rx = (areaPos.x + fx * areaSize.x) / size.x;
        const float ry = (areaPos.y + fy * areaSize.y) / size.y;
        const std::optional<Local> local = localColour(book, rx, ry);
        if (local && local->spread == 0 && local->colour.a == 255 && !covered(rx * size.x, ry * size.y)) {
            probePicture(context, ency, *local, rx, ry);
            found = true;
        }
    }
    if (!found)
        throw std::runtime_error("no flat spot of the book in the page area's margins");

    // The red of the close button, over the top right corner of the page area.
    if (!embedded) {
        static const sf::Image close = loadImage("data/ui/close_btn.png");
        const auto closeBtn = area->getParent()->getWidgetsRef().back();
        const std::optional<Local> local = localColour(close, 0.2f, 0.5f);
        if (!local)
            throw std::runtime_error("no probe point on the close button");
        probePicture(context, *closeBtn, *local, 0.2f, 0.5f);
    }
}

} // namespace

Encyclopedia::Ptr place(PageContext& context, const Options& options) {
    loadCatalogue();
    LanguageManager::loadLanguage(options.language == Language::French ? "french" : "english");
    auto ency = Encyclopedia::create(options.route, !options.embedded);
    if (options.embedded) {
        ency->setSize("34%", "100%");
        ency->setPosition(0, 0);
    } else {
        ency->setOrigin(0.5f, 0.5f);
        ency->setSize("50%", "95%");
        ency->setPosition("50%", "50%");
    }
    context.manager.addLayer(ency, false, false, false);
    LanguageManager::loadLanguage("english");
    addProbes(context, *ency, options.embedded);
    return ency;
}

void scrollPage(PageContext& context, const Encyclopedia& ency, float delta, int notches) {
    const auto area = ency.getPageArea();
    const gui::Vector2f c = area->getAbsolutePosition() + area->getSize() / 2.f;
    for (int i = 0; i < notches; ++i) {
        sf::Event e{};
        e.type = sf::Event::MouseWheelScrolled;
        e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, static_cast<int>(c.x), static_cast<int>(c.y)};
        send(context, e);
    }
    // The book's probe looks again for a margin spot that the scrolled page leaves free.
    const bool embedded = !area->getParent()->getWidgetsRef().back()->isVisible();
    context.probes.clear();
    addProbes(context, ency, embedded);
}

} // namespace gallery::ency
