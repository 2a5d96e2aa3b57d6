/*
 * Owns the fonts, textures and animations of the GUI, and a stack of layers with toasts and a
 * loading icon above them. loadEssentials comes first and gives the theme, the fonts and the icon;
 * loadTextures brings the rest, and the getters assert that what they are asked for is loaded.
 * Adding or removing a layer goes through updateAllVisibility, which rebuilds the widget list from
 * m_layers. event passes input to the widgets and tells the caller whether it is used up, while
 * updateRPS moves the toasts and the icon on in time.
 */
#include "Graphics/GuiManager.hpp"

#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <gui/Exception.hpp>
#include <gui/Global.hpp>
#include <gui/Layout.hpp>
#include <gui/RichTextLabel.hpp>

#include <SFML/Config.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The full-window group of the toasts and the loading icon. Its time update leaves the icon out:
// only updateRPS advances it, so it runs at its own speed in scenes and stands still in loading frames.
class BroadcastGroup : public gui::Group {
public:
    BroadcastGroup() : gui::Group("Group", true) {}

    gui::Widget::Ptr clone() const override { return std::make_shared<BroadcastGroup>(*this); }

    void setSkipped(const gui::Widget::Ptr& widget) { m_skipped = widget; }

    bool updateTime(gui::Duration elapsed) override {
        // Widget's version is called and not that of Group, and the loop below visits the children
        // itself, so that it can leave one out.
        bool changed = gui::Widget::updateTime(elapsed);
        const gui::Widget::Ptr skipped = m_skipped.lock();
        // The child's update stands before "|| changed": the other way round, the first change
        // would keep the later children from being updated.
        for (const auto& child : getWidgets())
            if (child != skipped && child->isVisible())
                changed = child->updateTime(elapsed) || changed;
        return changed;
    }

private:
    // Weak, because the group already owns the icon as a child. Once the icon is gone, lock gives
    // null, which matches no child.
    std::weak_ptr<gui::Widget> m_skipped;
};

// Bit flags, so a row can ask for both: GUI | SFML is 3 and passes both tests in loadTextures.
enum Copies : unsigned { GUI = 1, SFML = 2 };

// middleRect goes to the GUI copy alone; the SFML copy is made from the whole picture.
struct TextureRow {
    TextureGUIEnum textureEnum;
    const char* file;
    unsigned copies;
    gui::UIntRect middleRect;
};

// In loading order.
const TextureRow textureRows[] = {
    {TextureGUIEnum::ARROW, "arrow.png", GUI | SFML, {20, 0, 51, 120}},
    {TextureGUIEnum::DOUBLE_ARROW, "double_arrow.png", GUI, {}},
    {TextureGUIEnum::NO_RECIPE, "noRecipe.png", SFML, {}},
    {TextureGUIEnum::LOCK, "lock.png", GUI, {}},
    {TextureGUIEnum::MINUS, "minus.png", GUI, {}},
    {TextureGUIEnum::PLUS, "plus.png", GUI, {}},
    {TextureGUIEnum::BUTTON_BG, "bg_button.png", GUI, {5, 5, 188, 188}},
    {TextureGUIEnum::BUTTON_BG_UNCHECKED, "bg_button_unchecked.png", GUI, {}},
    {TextureGUIEnum::CLOSE_BTN, "close_btn.png", GUI, {}},
    {TextureGUIEnum::MONEY, "money.png", GUI, {}},
    {TextureGUIEnum::HOUSE_SIGN, "houseSign.png", SFML, {}},
    {TextureGUIEnum::FLAG, "flag.png", SFML, {}},
    {TextureGUIEnum::SELECTOR, "selector.png", GUI | SFML, {30, 30, 40, 40}},
    {TextureGUIEnum::LOW_POLY_WORLD, "low_poly_world.png", GUI, {}},
    {TextureGUIEnum::RED_CROSS, "redCross.png", SFML, {}},
    {TextureGUIEnum::PARAMETER, "parameter.png", GUI, {}},
    {TextureGUIEnum::BUILD_MODE, "build_mode.png", GUI, {}},
    {TextureGUIEnum::NEW_PRODUCT, "new_product.png", GUI, {}},
    {TextureGUIEnum::SHOPPING_CART_WORLD, "shopping_cart.png", GUI, {}},
    {TextureGUIEnum::HELP, "help.png", GUI, {}},
    {TextureGUIEnum::ALL_ITMD, "all_itmd.png", GUI | SFML, {}},
    {TextureGUIEnum::BACK_ARROW, "back_arrow.png", GUI, {}},
    {TextureGUIEnum::GOLD_STAR, "gold_star.png", GUI | SFML, {}},
    {TextureGUIEnum::SILVER_STAR, "silver_star.png", GUI | SFML, {}},
    {TextureGUIEnum::BRONZE_STAR, "bronze_star.png", GUI | SFML, {}},
    {TextureGUIEnum::UNSALABLE, "unsalable.png", GUI, {}},
    {TextureGUIEnum::FILTER, "filter.png", GUI, {}},
    {TextureGUIEnum::FILTER_SET, "filter_set.png", GUI, {}},
    {TextureGUIEnum::FLAT_HOME, "flat_home.png", GUI, {}},
    {TextureGUIEnum::OPEN_BOOK, "open_book.png", GUI, {}},
    {TextureGUIEnum::CLOSED_BOOK, "closed_book.png", GUI, {}},
    {TextureGUIEnum::PROFIT_CUP, "profit_cup.png", GUI, {}},
    {TextureGUIEnum::CUSTOMIZE, "customize.png", GUI, {}},
    {TextureGUIEnum::CONFIGURE, "configure.png", GUI, {}},
    {TextureGUIEnum::SUGGEST_TRADE, "suggest_trade.png", GUI, {}},
    {TextureGUIEnum::MEDAL, "medal.png", GUI, {}},
    {TextureGUIEnum::EMPTY_MEDAL, "empty_medal.png", GUI, {}},
    {TextureGUIEnum::CHEST_TO_CLOUD, "chest_to_cloud.png", GUI, {}},
    {TextureGUIEnum::CLOUD_TO_CHEST, "cloud_to_chest.png", GUI, {}},
    {TextureGUIEnum::CHEST_TO_CHEST, "chest_to_chest.png", GUI, {}},
    {TextureGUIEnum::DESTROY_ITEMS, "destroy_items.png", GUI, {}},
    {TextureGUIEnum::SELL_ITEMS, "sell_items.png", GUI, {}},
    {TextureGUIEnum::TRANSFER_ITEMS, "transfer_items.png", GUI, {}},
    {TextureGUIEnum::CHAT, "chat.png", GUI, {}},
    {TextureGUIEnum::REWARD_LOCKED, "reward_locked.png", GUI, {}},
    {TextureGUIEnum::REWARD_UNLOCKED, "reward_unlocked.png", GUI, {}},
    {TextureGUIEnum::REWARD_REWARDED, "reward_rewarded.png", GUI, {}},
    {TextureGUIEnum::SEARCH_WORLD_MAP, "search_world_map.png", GUI, {}},
    {TextureGUIEnum::TICK, "tick.png", GUI, {}},
    {TextureGUIEnum::OFF_DEM, "filter.png", GUI, {}},
    {TextureGUIEnum::ADD_BTN, "add_btn.png", GUI, {}},
    {TextureGUIEnum::REMOVE_BTN, "remove_btn.png", GUI, {}},
    {TextureGUIEnum::PERSON, "person.png", GUI, {}},
    {TextureGUIEnum::HEXA_COO, "hexa_coo.png", GUI, {}},
    {TextureGUIEnum::EDIT_ITEM, "edit_item.png", GUI, {}},
    {TextureGUIEnum::SEND, "send.png", GUI, {}},
    {TextureGUIEnum::GO_BACK_HOME, "back_home.png", GUI, {}},
    {TextureGUIEnum::DISCORD, "discord.png", GUI, {}},
    {TextureGUIEnum::TWITTER, "twitter.png", GUI, {}},
};

struct AnimationRow {
    SpriteSheetTGUIEnum ssEnum;
    const char* path;
    sf::Vector2i grid;
};

// The LOADING row has to stay at the index equal to its enum value, because loadEssentials picks
// it from the table by that number. loadTextures walks the table and would accept another order.
const AnimationRow animationRows[] = {
    {SpriteSheetTGUIEnum::TRASH, "data/ui/ss_trash.png", {5, 8}},
    {SpriteSheetTGUIEnum::ROTATE_ANIM, "data/ui/rotate_anim.png", {11, 11}},
    {SpriteSheetTGUIEnum::OK_ANIM, "data/ui/ok_anim.png", {3, 13}},
    {SpriteSheetTGUIEnum::SWAP_ANIM, "data/ui/swap_anim.png", {8, 6}},
    {SpriteSheetTGUIEnum::LOADING, "data/ui/loading.png", {6, 7}},
};

const char* const itemsTGUIPath = "data/item/items.png";

const char* const fontDejaVu = "data/fonts/DejaVuSans.ttf";
const char* const fontKomigo = "data/fonts/Komigo.ttf";
// Asked in this order for what DejaVu lacks: CJK, then emoji and symbols.
const char* const fallbackFonts[] = {"data/fonts/DroidSansFallback.ttf", "data/fonts/Symbola.ttf"};

std::runtime_error couldNotLoad(const std::string& path) {
    return std::runtime_error("Couldn't load " + path);
}

std::shared_ptr<sf::Font> loadFontSFML(const std::string& path) {
    auto font = std::make_shared<sf::Font>();
    if (!font->loadFromFile(path))
        throw couldNotLoad(path);
    return font;
}

// Uses the pixels that decodeAtOnce left, if there are any, and otherwise reads the file again.
// For a file that failed to decode, this second attempt settles whether the load throws.
std::shared_ptr<const sf::Texture> loadTextureSFML(const std::string& path, const gui::Texture& decoded) {
    auto texture = std::make_shared<sf::Texture>();
    const bool loaded =
        decoded.getImage() != nullptr ? texture->loadFromImage(*decoded.getImage()) : texture->loadFromFile(path);
    if (!loaded)
        throw couldNotLoad(path);
    return texture;
}

// Decodes the files on a few threads (decoding needs no GL context). The pictures stay in gui::Texture's cache while
// the result lives, so that the loads that follow, in their order, find them there; a file that does not decode is
// left unset, for its load to report.
std::vector<gui::Texture> decodeAtOnce(const std::vector<std::string>& paths) {
    // Given its full size before the threads start. Each thread writes to elements that no other
    // thread touches and the vector never grows, so no lock is needed.
    std::vector<gui::Texture> decoded(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic next++ gives each index to one thread. With 3 paths and 4 threads, 0, 1 and 2
        // are each handed out once, and a thread that gets 3 or more ends its loop.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            // An exception that leaves a std::thread ends the whole program, so it is stopped
            // here.
            try {
                decoded[i] = gui::Texture(paths[i]);
            } catch (const std::exception&) {
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1. The calling
    // thread does its share too, so a machine with 8 threads gets 4 workers, of which 3 are
    // helpers.
    const unsigned int threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> helpers;
    for (unsigned int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    // The helpers use local variables of this function by reference, so they have to end before it
    // returns. Destroying a thread that was not joined would also end the program.
    for (std::thread& helper : helpers)
        helper.join();
    return decoded;
}

std::shared_ptr<const SpriteSheetTGUI> loadAnimation(const AnimationRow& row) {
    return SpriteSheetTGUI::loadFromSpriteSheet(row.path, false, row.grid, 1.f);
}

} // namespace

GuiManager& GuiManager::get() {
    static GuiManager manager;
    return manager;
}

// The theme becomes the default while it is still empty. loadEssentials later loads into this same
// object, so the default does not have to be set again.
GuiManager::GuiManager() : m_themeGUI(std::make_shared<gui::Theme>()) {
    gui::Theme::setDefault(m_themeGUI);
    gui::setWarningHandler([](const gui::String& message) { LOG_WARNING(logger, "{}", message.toStdString()); });
}

GuiManager::~GuiManager() = default;

void GuiManager::setRenderWindow(sf::RenderWindow& window) {
    m_gui.setWindow(window);
}

void GuiManager::addLayer(const gui::Widget::Ptr& widget, bool seeOnly, bool acceptEventBackground, bool blurBackground,
                          const gui::String& id, bool stayOnTop) {
    QM_ASSERT(widget);
    Layer layer{widget, id, seeOnly, acceptEventBackground, blurBackground, stayOnTop};
    // Ordinary layers stay in front of the kept-on-top ones in the list, whose end is the top of
    // the stack. With layers 1, 2 and a kept-on-top 3, a new layer 4 gives 1, 2, 4, 3, even if 4
    // is to be kept on top itself.
    const auto firstOnTop = std::find_if(m_layers.begin(), m_layers.end(), [](const Layer& l) { return l.stayOnTop; });
    m_layers.insert(firstOnTop, std::move(layer));
    updateAllVisibility();
}

// A widget that is not in the stack removes nothing, but the widget list is still rebuilt.
void GuiManager::removeLayer(const gui::Widget::Ptr& widget) {
    const auto it = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layer& l) { return l.widget == widget; });
    if (it != m_layers.end())
        m_layers.erase(it);
    updateAllVisibility();
}

void GuiManager::updateAllVisibility() {
    // A copy: an unfocus handler below may change the stack (it can only schedule, but stay safe).
    const std::vector<Layer> layers = m_layers;
    // Taking the layers off unfocuses what they hold: a visible layer gets its focused widget back.
    std::vector<gui::Widget::Ptr> focusedLeaves;
    for (const Layer& layer : layers) {
        const auto container = std::dynamic_pointer_cast<gui::Container>(layer.widget);
        // A layer that is not a container adds a null, so that the list has one entry per layer
        // and its indexes match those of layers.
        focusedLeaves.push_back(container ? container->getFocusedLeaf() : nullptr);
    }
    m_gui.removeAllWidgets();
    for (const Layer& layer : layers)
        m_gui.add(layer.widget, layer.widgetId);
    bool hidden = false;
    // Walks from the top layer down. A seeOnly layer is shown itself and hides what lies below it:
    // with layers 1, 2, 3 and 2 being seeOnly, 3 and 2 are visible and 1 is hidden.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const bool visible = !hidden;
        it->widget->setVisible(visible);
        it->widget->setFocused(visible);
        // Turns the reverse position into a forward index: with three layers the first step gives
        // 3 - 1 = 2, the top layer's entry. The leaf is checked again below because it may have
        // been hidden or disabled.
        const gui::Widget::Ptr& leaf = focusedLeaves[static_cast<std::size_t>(layers.rend() - it - 1)];
        if (visible && leaf && leaf->isVisible() && leaf->isEnabled())
            leaf->setFocused(true);
        if (it->seeOnly)
            hidden = true;
    }
    // removeAllWidgets took the toasts off as well. Adding them after the layers puts them above.
    if (m_broadcastGroup)
        m_gui.add(m_broadcastGroup, "groupToasts");
}

void GuiManager::clear() {
    // The stack is emptied before its windows are released: a window that takes its children off the stack as it
    // goes finds none there.
    std::vector<Layer> layers = std::move(m_layers);
    m_layers.clear();
    // The toast group goes too, which is why it is added again at the end.
    m_gui.removeAllWidgets();
    layers.clear();
    if (m_broadcastGroup)
        m_gui.add(m_broadcastGroup, "groupToasts");
}

void GuiManager::focusInnermostWindow() {
    // A click beside a window that lets the background take input moves the focus to a layer below it (or to
    // nothing); Escape still belongs to the topmost window. Layers kept on top (the tutorial panel) are no window
    // Escape closes.
    const auto top = std::find_if(m_layers.rbegin(), m_layers.rend(), [](const Layer& l) { return !l.stayOnTop; });
    // Does nothing when there is no ordinary layer, when the topmost one already has the focus, or
    // when a seeOnly layer kept on top hides it.
    if (top == m_layers.rend() || top->widget->isFocused() || !top->widget->isVisible())
        return;
    top->widget->setFocused(true);
}

// The top layer alone decides, whatever the ones below allow. The test for an empty stack has to
// come first, since back() may not be called on an empty vector.
bool GuiManager::acceptEventBackground() const {
    return m_layers.empty() || m_layers.back().acceptEventBackground;
}

// Follows the same rule as acceptEventBackground: the top layer decides, and an empty stack gives
// true.
bool GuiManager::needBlurBackground() const {
    return m_layers.empty() || m_layers.back().blurBackground;
}

bool GuiManager::event(const sf::Event& event) {
    // Done before the event is handed on, so that the topmost window has the focus when the key
    // arrives.
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape)
        focusInnermostWindow();
    const bool used = m_gui.handleEvent(event);
    // Under a layer that keeps input from the background, an event counts as used even if no
    // widget took it, such as a click beside the window.
    if (!acceptEventBackground())
        return true;
    return used;
}

void GuiManager::draw() {
    m_gui.draw();
}

void GuiManager::loadEssentials() {
    // A theme that fails to load is logged and the start goes on, while a DejaVu or Komigo file
    // that SFML can't read throws and ends the loading.
    try {
        m_themeGUI->load("data/themes/classic.txt");
    } catch (const gui::Exception& e) {
        LOG_ERROR(logger, "Can't load theme: {}", e.what());
    }

    m_mapFontSFML[FontEnum::DEJA_VU] = loadFontSFML(fontDejaVu);
    auto dejaVu = std::make_shared<gui::Font>(fontDejaVu);
    m_mapFontTGUI[FontEnum::DEJA_VU] = dejaVu;
    gui::Font::setGlobalFont(*dejaVu);
    m_gui.setFont(*dejaVu);
    // A second copy of the same file, because smoothing belongs to the font object: turning it off
    // on the shared one would change the text of its other users.
    auto noSmooth = loadFontSFML(fontDejaVu);
    // sf::Font::setSmooth exists from SFML 2.6 on; with 2.5 this copy stays smooth.
#if SFML_VERSION_MAJOR > 2 || (SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR >= 6)
    noSmooth->setSmooth(false);
#endif
    m_mapFontSFML[FontEnum::DEJA_VU_NO_SMOOTH] = noSmooth;
    m_mapFontSFML[FontEnum::KOMIGO] = loadFontSFML(fontKomigo);
    m_mapFontTGUI[FontEnum::KOMIGO] = std::make_shared<gui::Font>(fontKomigo);
    std::vector<gui::Font> fallbacks;
    for (const char* path : fallbackFonts)
        fallbacks.emplace_back(path);
    gui::Font::setFallbackFonts(std::move(fallbacks));

    m_mapTextureTGUI[TextureGUIEnum::LOADING_BG] =
        std::make_shared<gui::Texture>("data/ui/loading_bg.png", gui::UIntRect{}, gui::UIntRect{}, true);

    // Loaded here, ahead of the other animations, because the icon built below needs it before
    // loadTextures has run. A second call keeps the one already there.
    if (!m_mapSpriteSheetTGUI.contains(SpriteSheetTGUIEnum::LOADING))
        m_mapSpriteSheetTGUI[SpriteSheetTGUIEnum::LOADING] =
            loadAnimation(animationRows[static_cast<int>(SpriteSheetTGUIEnum::LOADING)]);

    // Built once, so a later call keeps the group together with the toasts in it.
    if (!m_broadcastGroup) {
        auto group = std::make_shared<BroadcastGroup>();
        group->setSize({"100%", "100%"});
        m_iconLoading = SpriteSheetWidget::create();
        m_iconLoading->changeSpriteSheet(m_mapSpriteSheetTGUI.at(SpriteSheetTGUIEnum::LOADING));
        m_iconLoading->setVisible(false);
        m_iconLoading->setSize({"5%", "5%"});
        m_iconLoading->setPosition({0, 0});
        group->add(m_iconLoading, "iconLoading");
        group->setSkipped(m_iconLoading);
        m_broadcastGroup = group;
        // Added by hand, since no layer changes here and updateAllVisibility is not called.
        m_gui.add(m_broadcastGroup, "groupToasts");
        m_broadcastGroup->moveToFront();
    }
}

// With false the map of SFML textures is left as it is, so getTextureSFML fails its assertion
// unless an earlier call has filled the map.
void GuiManager::loadTextures(bool withSfmlCopies) {
    if (withSfmlCopies)
        LOG_INFO(logger, "max size Texture: {}", sf::Texture::getMaximumSize());
    // The texture rows come first, so that paths[i] and decoded[i] belong to textureRows[i] in the
    // loop below. The animations and the items follow only to be decoded ahead of their own loads.
    std::vector<std::string> paths;
    for (const TextureRow& row : textureRows)
        paths.push_back(std::string("data/ui/") + row.file);
    for (const AnimationRow& row : animationRows)
        paths.emplace_back(row.path);
    paths.emplace_back(itemsTGUIPath);
    // Has to live until the loads below are over. The GUI loads do not read it directly, but
    // dropping it early would let its pictures leave the cache and have them decoded again.
    const std::vector<gui::Texture> decoded = decodeAtOnce(paths);

    for (std::size_t i = 0; i < std::size(textureRows); ++i) {
        const TextureRow& row = textureRows[i];
        if (row.copies & GUI)
            m_mapTextureTGUI[row.textureEnum] =
                std::make_shared<gui::Texture>(paths[i], gui::UIntRect{}, row.middleRect, true);
        if ((row.copies & SFML) && withSfmlCopies)
            m_mapTextureSFML[row.textureEnum] = loadTextureSFML(paths[i], decoded[i]);
    }
    for (const AnimationRow& row : animationRows)
        m_mapSpriteSheetTGUI[row.ssEnum] = loadAnimation(row);
    m_textureSheetItemsTGUI.emplace(itemsTGUIPath, sf::Vector2u(11, 11));
}

std::shared_ptr<const sf::Font> GuiManager::getFontSFML(FontEnum fontEnum) const {
    QM_ASSERT(m_mapFontSFML.contains(fontEnum));
    return m_mapFontSFML.at(fontEnum);
}

std::shared_ptr<const gui::Font> GuiManager::getFontTGUI(FontEnum fontEnum) const {
    QM_ASSERT(m_mapFontTGUI.contains(fontEnum));
    return m_mapFontTGUI.at(fontEnum);
}

// Holds just the rows marked SFML: asking for LOCK, which is marked GUI alone, fails the
// assertion.
std::shared_ptr<const sf::Texture> GuiManager::getTextureSFML(TextureGUIEnum textureEnum) const {
    QM_ASSERT(m_mapTextureSFML.contains(textureEnum));
    return m_mapTextureSFML.at(textureEnum);
}

// The reverse holds here: FLAG has an SFML copy alone and is not found.
std::shared_ptr<const gui::Texture> GuiManager::getTextureTGUI(TextureGUIEnum textureEnum) const {
    QM_ASSERT(m_mapTextureTGUI.contains(textureEnum));
    return m_mapTextureTGUI.at(textureEnum);
}

std::shared_ptr<const SpriteSheetTGUI> GuiManager::getSpriteSheetTGUI(SpriteSheetTGUIEnum ssEnum) const {
    QM_ASSERT(m_mapSpriteSheetTGUI.contains(ssEnum));
    return m_mapSpriteSheetTGUI.at(ssEnum);
}

// Needs loadTextures, as loadEssentials does not load the items sheet.
const TextureSheetTGUI& GuiManager::getTextureItemsTGUI() const {
    QM_ASSERT(m_textureSheetItemsTGUI);
    return *m_textureSheetItemsTGUI;
}

// Settings::loadSettings has to have run, because getDensityDpi asserts it.
void GuiManager::callbackChangeDPI() {
    applyScaleForDpi(Settings::get().getDensityDpi());
}

// The factor grows in a straight line from 1 at 96 dpi to 2 at 450 dpi and is not limited outside
// that range. At 273 dpi it is 1 + 177 / 354 = 1.5, which gives a text size of 27 and scroll bars
// 24 wide.
void GuiManager::applyScaleForDpi(int dpi) {
    m_scaleFactor = 1.f + (2.f - 1.f) * static_cast<float>(dpi - 96) / (450.f - 96.f);
    LOG_INFO(logger, "Scale factor: {}", m_scaleFactor);
    // Signed first: a very low density must not wrap around.
    const int scaledTextSize = static_cast<int>(18.f * m_scaleFactor);
    const unsigned int textSize = static_cast<unsigned int>(std::max(1, scaledTextSize));
    gui::setGlobalTextSize(textSize);
    // Integer division keeps the outline to whole steps: a text size of 27 gives 1 and 36 gives 2,
    // while a size below 18 gives 0 and so no outline.
    getTheme().getRenderer("LabelOutline")->setProperty("TextOutlineThickness", textSize / 18);
    for (const char* section :
         {"ScrollablePanel", "ScrollablePanelBorderLight", "ScrollablePanelBorder", "MyScrollablePanel"})
        getTheme().getRenderer(section)->setProperty("ScrollbarWidth", 16.f * m_scaleFactor);
}

// The sound is asked for even if there is no toast group yet and addBroadcastMsg drops the text.
void GuiManager::broadcastAnnounce(const gui::String& text) {
    addBroadcastMsg(MessageType::Announce, text);
    SoundManager::playRandom(SoundEnum::SUCCESS);
}

void GuiManager::broadcastError(const gui::String& text) {
    addBroadcastMsg(MessageType::Error, text);
    SoundManager::playRandom(SoundEnum::S_ERROR);
}

void GuiManager::addBroadcastMsg(MessageType type, const gui::String& text) {
    // The group is built by loadEssentials; a message sent before that is dropped and not kept for
    // later.
    if (!m_broadcastGroup)
        return;
    const char* section = "LabelOutline";
    if (type == MessageType::Announce)
        section = "LabelAnnounce";
    else if (type == MessageType::Error)
        section = "LabelError";

    // Toast texts may come from outside (an untranslated server id): no tag may take effect.
    auto label = gui::RichTextLabel::create(gui::RichTextLabel::escape(text));
    label->setRenderer(getTheme().getRenderer(section));
    label->setOrigin(0.5f, 0.5f);
    label->setPosition({"50%", "50%"});

    auto panel = gui::Panel::create();
    panel->setRenderer(getTheme().getRenderer("Panel"));
    panel->add(label, "labelToast");
    // The origin is the middle of the top edge, so "50%" centres the panel from left to right and
    // the vertical position sets where its top lies.
    panel->setOrigin(0.5f, 0.f);
    // Bound to the label and not computed once, so the panel follows if the label's size changes.
    // A label of 200 x 20 gives a panel of 250 x 30.
    panel->setSize({gui::bindWidth(label) * 1.25f, gui::bindHeight(label) * 1.5f});
    // The first toast hangs near the top of the window and each later one 20 below the bottom of
    // the one before. That binding ties a toast to its neighbour, so the toasts have to be placed
    // again when one is removed.
    if (m_messages.empty())
        panel->setPosition({"50%", "2%"});
    else
        panel->setPosition({"50%", gui::bindBottom(m_messages.back().panel) + 20});

    m_broadcastGroup->add(panel, "");
    panel->showWithEffect(gui::ShowEffectType::SlideFromTop, std::chrono::milliseconds(400));
    // The four seconds begin now and are counted down by updateRPS, so they include the 0.4
    // seconds of sliding in.
    m_messages.push_back({panel, sf::seconds(4), false});
}

// Drops the finished toasts and closes the gaps they leave. When the first of three ends, the
// second moves up to "2%" and the third is bound to the second.
void GuiManager::rearrangeBroadcastPosition() {
    std::vector<Message> kept;
    for (Message& message : m_messages) {
        if (message.finished)
            m_broadcastGroup->remove(message.panel);
        else
            kept.push_back(std::move(message));
    }
    m_messages = std::move(kept);
    // The survivors are all placed again, because the panel a position was bound to may be one of
    // those just removed.
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        if (i == 0)
            m_messages[i].panel->setPosition({"50%", "2%"});
        else
            m_messages[i].panel->setPosition({"50%", gui::bindBottom(m_messages[i - 1].panel) + 20});
    }
}

// Before loadEssentials there is no icon and the call has no effect.
void GuiManager::setVisibleLoadingIcon(bool visible) {
    if (m_iconLoading)
        m_iconLoading->setVisible(visible);
}

// Toasts are only marked inside the loop and removed after it, since rearrangeBroadcastPosition
// replaces m_messages, which must not happen while it is being walked. The list is rearranged
// once, however many toasts end in the same step.
void GuiManager::updateRPS(sf::Time, sf::Time elapsed) {
    bool anyFinished = false;
    for (Message& message : m_messages) {
        message.timeLeft -= elapsed;
        // Zero counts as over: a toast with 0.5 seconds left ends on a step of exactly 0.5
        // seconds.
        if (message.timeLeft <= sf::Time::Zero) {
            message.finished = true;
            anyFinished = true;
        }
    }
    if (anyFinished)
        rearrangeBroadcastPosition();
    // A hidden icon is not advanced, so its animation does not run on unseen.
    if (m_iconLoading && m_iconLoading->isVisible())
        m_iconLoading->updateTime(elapsed);
}
