/*
 * Builds the main on-screen buttons of a land view and places them relative to each other.
 * BaseHud::build has two layouts: the player's own land gets storage, build mode and market
 * buttons, while a visited land gets a banner, a home button and, if it has a price, a buy button.
 * Members for the layout not built stay null, so callers must test them. Positions are bound to
 * other widgets, so the order of creation matters.
 */
#include "Scenes/BaseHud.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <algorithm>

namespace {

const gui::Vector2f noOffset{0.f, 0.f};

// An empty action is not connected, since calling an empty std::function would throw. The lambda
// keeps its own copy because the reference may be gone by the time of a click.
ComboButton::Ptr pictureButton(TextureGUIEnum picture, float padding, const std::function<void()>& action) {
    auto button = ComboButton::create(false, picture, padding, noOffset);
    if (action)
        button->onClick.connect([action] { action(); });
    return button;
}

gui::Label::Ptr visitLabel(const std::string& text) {
    auto label = gui::Label::create(gui::String(text));
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setTextSize(42);
    label->setAutoSize(true);
    label->setOrigin(0.5f, 0.f);
    return label;
}

// The badge starts hidden and follows the button it selects; its owner makes it visible when there
// is something to show.
Notif::Ptr badgeOn(const gui::Group::Ptr& group, const gui::Widget::Ptr& button) {
    auto badge = Notif::create();
    badge->setOrigin(0.5f, 0.5f);
    badge->select(button);
    badge->setVisible(false);
    group->add(badge);
    return badge;
}

} // namespace

BaseHud::Lengths BaseHud::lengths(const gui::Group::Ptr& group, float scaleFactor) {
    // Only 30% of the scale change is applied. With a factor of 2, f is 1.3, so a large button
    // takes 0.18 * 1.3 = 23.4% of the shorter side of the group. A factor of 1 leaves the base
    // shares unchanged.
    const float f = 1.f + (scaleFactor - 1.f) * 0.3f;
    const gui::Layout side = gui::bindMin(gui::bindWidth(group), gui::bindHeight(group));
    return {side * (0.18f * f), side * (0.12f * f), side * (0.08f * f)};
}

BaseHud BaseHud::build(const std::optional<std::string>& ownerPseudo, const std::optional<std::uint64_t>& price,
                       float scaleFactor, const BaseHudActions& actions) {
    BaseHud hud;
    hud.group = gui::Group::create({"100%", "100%"});
    const gui::Group::Ptr& group = hud.group;
    const Lengths l = lengths(group, scaleFactor);
    // Either value alone is enough, so a land for sale without an owner is also shown as a visit.
    const bool visiting = ownerPseudo.has_value() || price.has_value();

    auto worldMap = pictureButton(TextureGUIEnum::LOW_POLY_WORLD, 0.15f, actions.worldMap);
    worldMap->setSize(l.large, l.large);
    worldMap->setOrigin(0.5f, 0.5f);
    // The origin is the centre, so half the size is added to keep the button's edge, not its
    // middle, 5% from the border.
    worldMap->setPosition(gui::Layout("5%") + l.large / 2, gui::Layout("100%") - l.large / 2 - gui::Layout("5%"));
    group->add(worldMap, "btnWorldMap");

    ComboButton::Ptr cornerButton;
    if (visiting) {
        std::string bannerText = tr("You are visiting a land");
        if (ownerPseudo)
            bannerText += " " + tr("of") + " " + *ownerPseudo;
        hud.banner = visitLabel(bannerText);
        hud.banner->setPosition("50%", "5%");
        group->add(hud.banner);
        // This tests for the presence of a price, so a price of 0 still shows the label and the
        // button.
        if (price) {
            hud.priceLabel = visitLabel(tr("This land is for sale") + ": " + std::to_string(*price));
            // The label hangs below the banner and the buy button below the label, so a taller
            // text pushes the rest down.
            hud.priceLabel->setPosition("50%", gui::bindBottom(hud.banner) + gui::Layout("2%"));
            group->add(hud.priceLabel);
            hud.buyButton = ComboButton::create(gui::String(tr("Buy")));
            if (actions.buy)
                hud.buyButton->onClick.connect([buy = actions.buy] { buy(); });
            hud.buyButton->setSize("20%", "5%");
            hud.buyButton->setOrigin(0.5f, 0.f);
            hud.buyButton->setPosition("50%", gui::bindBottom(hud.priceLabel) + gui::Layout("2%"));
            group->add(hud.buyButton);
        }
        hud.homeButton =
            ComboButton::create(gui::String(tr("Go back home")), TextureGUIEnum::GO_BACK_HOME, 0.07f, noOffset);
        if (actions.home)
            hud.homeButton->onClick.connect([home = actions.home] { home(); });
        hud.homeButton->setSize(l.large * 1.2f, l.large);
        cornerButton = hud.homeButton;
    } else {
        cornerButton = pictureButton(TextureGUIEnum::NEW_PRODUCT, 0.07f, actions.cloudStorage);
        cornerButton->setSize(l.large, l.large);
    }
    cornerButton->setOrigin(0.5f, 0.5f);
    // Bound to the button's own size, so the wider home button and the square storage button both
    // end 5% from the right and bottom edges.
    cornerButton->setPosition(gui::Layout("100%") - gui::bindWidth(cornerButton) / 2 - gui::Layout("5%"),
                              gui::Layout("100%") - gui::bindHeight(cornerButton) / 2 - gui::Layout("5%"));
    group->add(cornerButton, visiting ? "" : "btnCloudStorage");

    if (!visiting) {
        auto buildMode = pictureButton(TextureGUIEnum::BUILD_MODE, 0.1f, actions.buildMode);
        buildMode->setSize(l.small, l.small);
        buildMode->setOrigin(1.f, 0.5f);
        // The right edges line up, and the centre sits one small length above the world map
        // button, which leaves a gap of half a button.
        buildMode->setPosition(gui::bindRight(cornerButton), gui::bindTop(worldMap) - l.small);
        group->add(buildMode, "btnBuildMode");
        auto market = pictureButton(TextureGUIEnum::SHOPPING_CART_WORLD, 0.2f, actions.market);
        market->setSize(l.small, l.small);
        market->setOrigin(0.5f, 1.f);
        // Shares its bottom edge with the world map button, and stands half a button's width clear
        // of the corner button.
        market->setPosition(gui::bindLeft(cornerButton) - l.small, gui::bindBottom(worldMap));
        group->add(market, "btnMarket");
    }

    auto encyclopedia = pictureButton(TextureGUIEnum::CLOSED_BOOK, 0.2f, actions.encyclopedia);
    encyclopedia->setSize(l.small, l.small);
    encyclopedia->setOrigin(0.f, 0.5f);
    encyclopedia->setPosition(gui::bindLeft(worldMap), gui::bindTop(worldMap) - l.small);
    group->add(encyclopedia);

    auto settings = ComboButton::create(true, TextureGUIEnum::PARAMETER, 0.07f, noOffset);
    if (actions.settings)
        settings->onClick.connect([a = actions.settings] { a(); });
    settings->setSize(l.extraSmall, l.extraSmall);
    settings->setOrigin(0.5f, 0.5f);
    settings->setPosition(l.extraSmall, l.extraSmall);
    group->add(settings);

    auto leaderboards = pictureButton(TextureGUIEnum::PROFIT_CUP, 0.07f, actions.leaderboards);
    leaderboards->setSize(l.extraSmall, l.extraSmall);
    leaderboards->setOrigin(0.5f, 0.5f);
    leaderboards->setPosition(gui::Layout("100%") - l.extraSmall, l.extraSmall);
    group->add(leaderboards);

    auto successes = pictureButton(TextureGUIEnum::MEDAL, 0.07f, actions.successes);
    successes->setSize(l.extraSmall, l.extraSmall);
    successes->setOrigin(0.5f, 0.5f);
    // Centres are one button width plus 2% apart, so the visible gap is 2%. The height of the
    // leaderboards button equals its centre's y position, which puts both on one row.
    successes->setPosition(gui::bindPosX(leaderboards) - l.extraSmall - gui::Layout("2%"),
                           gui::bindHeight(leaderboards));
    group->add(successes);
    hud.successBadge = badgeOn(group, successes);
    hud.successBadge->setString("!");

    auto chat = pictureButton(TextureGUIEnum::CHAT, 0.07f, actions.chat);
    chat->setSize(l.extraSmall, l.extraSmall);
    chat->setOrigin(0.5f, 0.5f);
    chat->setPosition(gui::bindPosX(successes) - l.extraSmall - gui::Layout("2%"), gui::bindPosY(successes));
    group->add(chat, "btnChat");
    hud.chatBadge = badgeOn(group, chat);
    return hud;
}

// Needs the badge created by build. A count of 7 reads "7" and 30 reads "30+"; 0 hides the badge.
void BaseHud::setUnseenChat(std::uint32_t n) {
    chatBadge->setString(gui::String(std::to_string(n) + (n == 30 ? "+" : "")));
    chatBadge->setVisible(n != 0);
}
