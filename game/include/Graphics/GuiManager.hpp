#pragma once

// The one GUI root of the process and its layer stack, the GUI resources (theme, fonts, pictures,
// animated icons, item icon sheet), the screen scale, the toasts and the loading icon.
// Main thread only.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/TextureSheetTGUI.hpp"

#include <gui/Font.hpp>
#include <gui/Group.hpp>
#include <gui/Gui.hpp>
#include <gui/Panel.hpp>
#include <gui/String.hpp>
#include <gui/Texture.hpp>
#include <gui/Theme.hpp>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sf {
class RenderWindow;
}

class SpriteSheetWidget;

enum class FontEnum { DEJA_VU = 0, DEJA_VU_NO_SMOOTH = 1, KOMIGO = 2 };

enum class TextureGUIEnum {
    ARROW = 0,
    DOUBLE_ARROW = 1,
    NO_RECIPE = 2,
    LOCK = 3,
    MINUS = 4,
    PLUS = 5,
    BUTTON_BG = 6,
    BUTTON_BG_UNCHECKED = 7,
    CLOSE_BTN = 8,
    MONEY = 9,
    HOUSE_SIGN = 10,
    FLAG = 11,
    SELECTOR = 12,
    LOW_POLY_WORLD = 13,
    RED_CROSS = 14,
    PARAMETER = 15,
    BUILD_MODE = 16,
    NEW_PRODUCT = 17,
    SHOPPING_CART_WORLD = 18,
    HELP = 19,
    ALL_ITMD = 20,
    BACK_ARROW = 21,
    GOLD_STAR = 22,
    SILVER_STAR = 23,
    BRONZE_STAR = 24,
    UNSALABLE = 25,
    FILTER = 26,
    FILTER_SET = 27,
    FLAT_HOME = 28,
    OPEN_BOOK = 29,
    CLOSED_BOOK = 30,
    PROFIT_CUP = 31,
    CUSTOMIZE = 32,
    CONFIGURE = 33,
    SUGGEST_TRADE = 34,
    LOADING_BG = 35,
    MEDAL = 36,
    EMPTY_MEDAL = 37,
    CHEST_TO_CLOUD = 38,
    CLOUD_TO_CHEST = 39,
    CHEST_TO_CHEST = 40,
    DESTROY_ITEMS = 41,
    SELL_ITEMS = 42,
    TRANSFER_ITEMS = 43,
    CHAT = 44,
    REWARD_LOCKED = 45,
    REWARD_UNLOCKED = 46,
    REWARD_REWARDED = 47,
    SEARCH_WORLD_MAP = 48,
    TICK = 49,
    OFF_DEM = 50,
    ADD_BTN = 51,
    REMOVE_BTN = 52,
    PERSON = 53,
    HEXA_COO = 54,
    EDIT_ITEM = 55,
    SEND = 56,
    GO_BACK_HOME = 57,
    DISCORD = 58,
    TWITTER = 59,
};

enum class SpriteSheetTGUIEnum { TRASH = 0, ROTATE_ANIM = 1, OK_ANIM = 2, SWAP_ANIM = 3, LOADING = 4 };

class GuiManager {
public:
    // One window on the stack, identified by its widget pointer.
    struct Layer {
        gui::Widget::Ptr widget;
        gui::String widgetId;
        bool seeOnly = false;
        bool acceptEventBackground = false;
        bool blurBackground = false;
        bool stayOnTop = false;
    };

    enum class MessageType { Announce = 0, Error = 1 };

    struct Message {
        gui::Panel::Ptr panel;
        sf::Time timeLeft;
        bool finished = false;
    };

    // The process-wide instance, used by the program and every game widget.
    static GuiManager& get();

    // Makes its theme the default one and routes the toolkit's warnings to the log. Tests build their
    // own managers; the program uses get().
    GuiManager();
    ~GuiManager();
    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;

    // ---- Layer stack ----
    void setRenderWindow(sf::RenderWindow& window);
    // Inserts directly below the lowest stay-on-top layer, else on top.
    void addLayer(const gui::Widget::Ptr& widget, bool seeOnly, bool acceptEventBackground, bool blurBackground,
                  const gui::String& id = "", bool stayOnTop = false);
    // Erases the lowest layer holding the widget, if any; rebuilds the root in every case.
    void removeLayer(const gui::Widget::Ptr& widget);
    // Every layer goes; the toasts and the loading icon stay.
    void clear();
    bool acceptEventBackground() const;
    bool needBlurBackground() const;
    // True when the scene must ignore the event. Escape goes to the topmost layer not kept on top, wherever the
    // focus was.
    bool event(const sf::Event& event);
    void draw();
    template <typename T> std::shared_ptr<T> getWidget(const gui::String& name) const { return m_gui.get<T>(name); }
    // The root, for tests and tools that run it without a window.
    gui::Gui& getGui() { return m_gui; }
    const gui::Gui& getGui() const { return m_gui; }

    // ---- Resources ----
    // Theme, fonts, the loading background and animation, then the toast group and the loading icon.
    // Needs no display. Throws std::runtime_error "Couldn't load <path>" at the first missing file.
    void loadEssentials();
    // Every other picture, the animations and the item icon sheet. The SFML copies need a GL context;
    // without them (tests) only the GUI side is loaded.
    void loadTextures(bool withSfmlCopies = true);
    gui::Theme& getTheme() { return *m_themeGUI; }
    std::shared_ptr<const sf::Font> getFontSFML(FontEnum fontEnum) const;
    std::shared_ptr<const gui::Font> getFontTGUI(FontEnum fontEnum) const;
    std::shared_ptr<const sf::Texture> getTextureSFML(TextureGUIEnum textureEnum) const;
    std::shared_ptr<const gui::Texture> getTextureTGUI(TextureGUIEnum textureEnum) const;
    std::shared_ptr<const SpriteSheetTGUI> getSpriteSheetTGUI(SpriteSheetTGUIEnum ssEnum) const;
    const TextureSheetTGUI& getTextureItemsTGUI() const;

    // ---- Scale, toasts, loading icon ----
    // Applies the density measured by the settings.
    void callbackChangeDPI();
    // Scale, global text size, label outline and scroll bar widths for a density.
    void applyScaleForDpi(int dpi);
    float getScaleFactor() const { return m_scaleFactor; }
    // The text is shown literally: markup in it takes no effect.
    void broadcastAnnounce(const gui::String& text);
    // The text is shown literally: markup in it takes no effect.
    void broadcastError(const gui::String& text);
    void setVisibleLoadingIcon(bool visible);
    // Counts the toasts down and advances the loading icon; once per scene frame.
    void updateRPS(sf::Time runningTime, sf::Time elapsed);

private:
    void focusInnermostWindow();
    void updateAllVisibility();
    void addBroadcastMsg(MessageType type, const gui::String& text);
    void rearrangeBroadcastPosition();

    gui::Gui m_gui;
    std::vector<Layer> m_layers;
    float m_scaleFactor = 1.f;
    std::shared_ptr<gui::Theme> m_themeGUI;
    std::optional<TextureSheetTGUI> m_textureSheetItemsTGUI;
    std::unordered_map<FontEnum, std::shared_ptr<const sf::Font>> m_mapFontSFML;
    std::unordered_map<FontEnum, std::shared_ptr<const gui::Font>> m_mapFontTGUI;
    std::unordered_map<TextureGUIEnum, std::shared_ptr<const sf::Texture>> m_mapTextureSFML;
    std::unordered_map<TextureGUIEnum, std::shared_ptr<const gui::Texture>> m_mapTextureTGUI;
    std::unordered_map<SpriteSheetTGUIEnum, std::shared_ptr<const SpriteSheetTGUI>> m_mapSpriteSheetTGUI;
    std::shared_ptr<gui::Group> m_broadcastGroup;
    std::shared_ptr<SpriteSheetWidget> m_iconLoading;
    std::vector<Message> m_messages;
};
