#pragma once

// The HUD of the base scene: one group the size of the window with the corner buttons, the two badges and, on a
// visited land, the banner, the price and Buy, and the way home in place of the buttons that change the land.
// Every size and place is a bound layout, so a resize moves the widgets with no code of the scene. The scene
// gives what each button does; the HUD holds no behaviour of its own.

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Notif.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct BaseHudActions {
    std::function<void()> worldMap, buy, home, cloudStorage, buildMode, market, encyclopedia, settings, leaderboards,
        successes, chat;
};

struct BaseHud {
    // The three lengths of the square buttons for the group and the GUI scale s: min(W, H) times 0.18, 0.12 and
    // 0.08, each times 1 + (s - 1) * 0.3.
    struct Lengths {
        gui::Layout large, small, extraSmall;
    };
    static Lengths lengths(const gui::Group::Ptr& group, float scaleFactor);

    // Visited when the land has an owner pseudo or a price.
    static BaseHud build(const std::optional<std::string>& ownerPseudo, const std::optional<std::uint64_t>& price,
                         float scaleFactor, const BaseHudActions& actions);

    // The unseen count: hidden at 0, "30+" at 30.
    void setUnseenChat(std::uint32_t n);

    gui::Group::Ptr group;
    gui::Label::Ptr banner;
    gui::Label::Ptr priceLabel;
    ComboButton::Ptr buyButton;
    ComboButton::Ptr homeButton;
    Notif::Ptr successBadge;
    Notif::Ptr chatBadge;
};
