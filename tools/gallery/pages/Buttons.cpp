// Every form of the combo button at 200 x 100 and 100 x 100, a pressed one, a disabled one and an
// animated icon hovered mid-cycle.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Group.hpp>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// Builds a page that shows ComboButton in eight forms at two sizes, then a pressed, a disabled and
// a hovered one. The forms are functions rather than widgets, so the page can call each one twice
// and get two separate buttons. All the buttons join one group on a manager layer. The input
// events and the clock step come last, because they act on buttons that must already be in place.
std::vector<std::function<ComboButton::Ptr()>> forms(GuiManager& manager) {
    // These are copies, and the makers below capture them by value, so the makers stay usable
    // after this function returns.
    const gui::Texture money = *manager.getTextureTGUI(TextureGUIEnum::MONEY);
    const gui::Texture close = *manager.getTextureTGUI(TextureGUIEnum::CLOSE_BTN);
    const gui::Texture help = *manager.getTextureTGUI(TextureGUIEnum::HELP);
    return {
        [] { return ComboButton::create("Play"); },
        [] {
            return ComboButton::create("Destroy", SpriteSheetTGUIEnum::TRASH, 0.07f, {0, -0.1f});
        },
        [] {
            return ComboButton::create("Locked", TextureGUIEnum::LOCK, 0.07f, {0, 0});
        },
        [money] {
            return ComboButton::create("Money", money, 0.07f, {0, 0});
        },
        [] {
            return ComboButton::create(SpriteSheetTGUIEnum::ROTATE_ANIM, 0.1f, {0, 0});
        },
        [close] {
            return ComboButton::create(true, close, 0.07f, {0, 0});
        },
        [help] {
            return ComboButton::create(false, help, 0.07f, {0, 0});
        },
        [] {
            return ComboButton::create(false, TextureGUIEnum::SEND, 0.07f, {0, 0});
        },
    };
}

void buildButtons(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, true, false, false);

    const auto makers = forms(manager);
    const float gap = 20;
    gallery::addCaption(context, "the eight forms at 200 x 100", {40, 20});
    for (std::size_t i = 0; i < makers.size(); ++i) {
        auto wide = makers[i]();
        wide->setSize({200, 100});
        // Four to a row: i = 5 gives column 1 and row 1, so x = 260 and y = 180.
        wide->setPosition({40 + static_cast<float>(i % 4) * (200 + gap), 60 + static_cast<float>(i / 4) * 120});
        group->add(wide);
        // A second call makes a new widget; resizing the first one would change the wide button
        // already in the group.
        auto square = makers[i]();
        square->setSize({100, 100});
        square->setPosition({40 + static_cast<float>(i) * (100 + gap), 340});
        group->add(square);
    }
    gallery::addCaption(context, "and at 100 x 100", {40, 300});

    gallery::addCaption(context, "pressed", {40, 470});
    auto pressed = ComboButton::create("Pressed");
    pressed->setSize({200, 100});
    pressed->setPosition({40, 510});
    group->add(pressed);

    gallery::addCaption(context, "disabled", {280, 470});
    auto disabled = ComboButton::create("Disabled", SpriteSheetTGUIEnum::OK_ANIM, 0.07f, {0, 0});
    disabled->setSize({200, 100});
    disabled->setPosition({280, 510});
    disabled->setEnabled(false);
    group->add(disabled);

    gallery::addCaption(context, "hovered, mid-cycle", {520, 470});
    auto hovered = ComboButton::create(SpriteSheetTGUIEnum::TRASH, 0.1f, {0, 0});
    hovered->setSize({100, 100});
    hovered->setPosition({520, 510});
    group->add(hovered);

    // Hovering starts the icon; the press that follows elsewhere lets it finish its cycle.
    gallery::send(context, gallery::mouseMove(570, 560));
    // The point is the centre of the "Pressed" button, and no release follows, so the button stays
    // down. Moving that button means moving this point too.
    gallery::send(context, gallery::mouseButton(true, 140, 560));
    // Half the icon's one-second cycle.
    manager.getGui().updateTime(std::chrono::milliseconds(500));
}

} // namespace

QM_GALLERY_PAGE("buttons", buildButtons);
