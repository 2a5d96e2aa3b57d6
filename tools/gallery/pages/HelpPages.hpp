#pragma once

// Shared by the help pages' gallery pages: decodings held until the page says, the widgets of a page's scroll area,
// and probes of the backgrounds and pictures they show.

#include "../Gallery.hpp"
#include "ThemeColours.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/Group.hpp>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gallery::help {

// Every decoding started while it lives waits until release(); the caches are emptied first, so the pages built
// next are first openings whatever ran before. The real decoding is back once it is gone.
class HeldDecodings {
public:
    HeldDecodings() {
        resetHelpAnimationsForTests();
        GifDecodeTask::setDecodeFunction([opened = m_opened](const std::string& path) -> GifDecodeTask::Animation {
            opened.wait();
            return SpriteSheetTGUI::loadFromGIF(path);
        });
    }
    ~HeldDecodings() {
        release();
        GifDecodeTask::setDecodeFunction({});
    }
    HeldDecodings(const HeldDecodings&) = delete;
    HeldDecodings& operator=(const HeldDecodings&) = delete;

    void release() {
        if (!m_released) {
            m_gate.set_value();
            m_released = true;
        }
    }

private:
    std::promise<void> m_gate;
    std::shared_future<void> m_opened = m_gate.get_future().share();
    bool m_released = false;
};

// Frames until the page has installed `count` animations (or collected their failures).
inline void installAll(gui::Widget& page, int count) {
    for (int installed = 0; installed < count;) {
        if (page.updateTime(gui::Duration(sf::milliseconds(16))))
            ++installed;
        else
            std::this_thread::yield();
    }
}

// The page's content widgets of one kind, top to bottom.
template <class W> std::vector<std::shared_ptr<W>> content(const TitleScrollPanel& page) {
    std::vector<std::shared_ptr<W>> found;
    for (const gui::Widget::Ptr& child : page.getWidgets())
        if (auto area = std::dynamic_pointer_cast<MyScrollablePanel>(child))
            for (const gui::Widget::Ptr& w : area->getWidgets())
                if (auto typed = std::dynamic_pointer_cast<W>(w))
                    found.push_back(typed);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a->getPosition().y < b->getPosition().y; });
    return found;
}

inline MyScrollablePanel::Ptr scrollArea(const TitleScrollPanel& page) {
    for (const gui::Widget::Ptr& child : page.getWidgets())
        if (auto area = std::dynamic_pointer_cast<MyScrollablePanel>(child))
            return area;
    return nullptr;
}

inline const sf::Color galleryBackground{40, 44, 52};

// The page's own background, just inside its top-left corner (left of the centred title), over the gallery.
inline void probePanel(PageContext& context, const gui::Widget& page) {
    const gui::Vector2f pos = page.getAbsolutePosition();
    context.probes.push_back({static_cast<int>(pos.x + 8), static_cast<int>(pos.y + 8),
                              backgroundOver(context.manager, "Panel", galleryBackground), 3});
}

// The scroll area's background at its left edge, level with the widget (an animation or a picture, which does not
// reach the left edge), over the page's background.
inline void probeAreaBeside(PageContext& context, const TitleScrollPanel& page, const gui::Widget& widget) {
    const sf::Color panel = backgroundOver(context.manager, "Panel", galleryBackground);
    const gui::Vector2f areaPos = scrollArea(page)->getAbsolutePosition();
    const gui::Vector2f pos = widget.getAbsolutePosition();
    context.probes.push_back({static_cast<int>(areaPos.x + 7), static_cast<int>(pos.y + widget.getSize().y / 2),
                              backgroundOver(context.manager, "MyScrollablePanel", panel), 3});
}

// The image drawn over the widget, at the widget's centre: the colour of the image's middle pixel, within the
// spread of the 9 x 9 pixels around it (the image is drawn scaled). Nothing for a translucent middle.
inline void probeImage(PageContext& context, const gui::Widget& widget, const gui::Texture& texture) {
    const sf::Image* image = texture.getImage();
    if (!image || image->getSize().x < 9 || image->getSize().y < 9)
        return;
    const int cx = static_cast<int>(image->getSize().x / 2);
    const int cy = static_cast<int>(image->getSize().y / 2);
    const sf::Color c = image->getPixel(static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    if (c.a != 255)
        return;
    int spread = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const sf::Color o = image->getPixel(static_cast<unsigned>(cx + dx), static_cast<unsigned>(cy + dy));
            spread = std::max({spread, std::abs(o.r - c.r), std::abs(o.g - c.g), std::abs(o.b - c.b)});
        }
    const gui::Vector2f pos = widget.getAbsolutePosition();
    context.probes.push_back({static_cast<int>(pos.x + widget.getSize().x / 2),
                              static_cast<int>(pos.y + widget.getSize().y / 2), c, spread + 3});
}

// Two pages side by side, both built while their decodings are held: the first as it is during its decodings, the
// second once it has installed its `gifs` animations. With the probes of both pages' backgrounds.
template <class Page>
std::pair<std::shared_ptr<Page>, std::shared_ptr<Page>> decodingAndDecoded(PageContext& context, int gifs) {
    LanguageManager::loadLanguage("english");
    std::shared_ptr<Page> decoding;
    std::shared_ptr<Page> decoded;
    {
        HeldDecodings held;
        decoding = Page::create();
        decoded = Page::create();
        held.release();
        // Only the second page collects: the first keeps showing its decodings.
        installAll(*decoded, gifs);
    }
    auto group = gui::Group::create();
    for (const auto& [page, x] : {std::pair{decoding, 20.f}, std::pair{decoded, 650.f}}) {
        page->setSize({610, 640});
        page->setPosition({x, 60});
        group->add(page);
    }
    context.manager.addLayer(group, true, false, true);
    addCaption(context, "Decoding", {20, 16});
    addCaption(context, "Decoded", {650, 16});

    context.probes.push_back({640, 360, galleryBackground});
    probePanel(context, *decoding);
    probePanel(context, *decoded);
    return {decoding, decoded};
}

} // namespace gallery::help
