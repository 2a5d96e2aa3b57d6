#pragma once

// A drill or pump: its collection zone, what it finds there and one production entry per collected item.
// Holds the scene through a reference_wrapper (assignable component). The information-window rows are
// refreshed through the land's InfoWindowHooks.

#include "DataEntity/MachineInfo.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LandCore;
class MyScrollablePanel;
class FrameProgressBar;
class PictureTextWidget;
namespace gui {
class Label;
class Panel;
class Widget;
} // namespace gui

class C_ResourceCollector {
public:
    struct ProductionStruct {
        ItemTypeMetaData itmdCollected;
        std::uint32_t CDFrame = 0;
        // 0: one finished item waits.
        std::uint32_t nbFrameLeft = 0;
        std::shared_ptr<FrameProgressBar> progressBar;
        std::shared_ptr<PictureTextWidget> itemWidget;
        std::shared_ptr<gui::Label> label;

        // Fills one row of the window and keeps its widgets.
        void loadGUI(const std::shared_ptr<gui::Panel>& row);
        // The same row, keeping nothing.
        void loadGuiForPreview(const std::shared_ptr<gui::Panel>& row) const;
        // Drops the bar and the tile; the label stays.
        void unloadGUI();
        // Maximum and value of the bar, when the row's widgets are kept.
        void updateGUI();
    };

    C_ResourceCollector(std::shared_ptr<const ResourceCollectorInfo> info, std::optional<QualityEnum> quality,
                        ecs::entity entity, std::reference_wrapper<LandCore> sc);

    const std::shared_ptr<const ResourceCollectorInfo>& getResourceCollectorInfo() const {
        return m_resourceCollectorInfo;
    }
    // The zone from the current reference tile, footprint and orientation.
    void updateBGResourceCollected();
    // Rescans the zone and rebuilds the entries; progress of items already collected is kept.
    void updateAllResourceIn();
    // Strictly inside the circle.
    bool isInRadius(float radius, sf::Vector2f point) const;
    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked);
    bool receiveItem(const ItemTypeMetaData&) { return false; }
    std::vector<ItemTypeMetaData> getPossibleITMDOutputs() const;
    // The rows of the information window, through the land's hooks.
    void updateGUI();
    void reloadGUI();
    // The window's scrollable panel, made and filled; unloading empties and releases it.
    std::shared_ptr<gui::Widget> loadInfoWindow();
    void unloadInfoWindow();
    // One row per entry in the panel, or the "No resource collected" label; the panel must exist.
    void createGUI();
    void deleteGUI();
    // A new panel listing the entries for build mode; size (0, 0) without entries.
    std::shared_ptr<gui::Widget> getGuiForPreview() const;
    // The zone (circle or squares), and the outlines of what the zone holds, red under green.
    void drawResourceCollectorZone(sf::RenderTarget& target) const;
    void drawResourceCollected(sf::RenderTarget& target) const;

    // {"prods": [{"itmd", "nb_frame_left", "CD_frame"}, ...]} in list order.
    void saveToJson(nlohmann::json& j) const;
    // After the entries were recomputed from the land: restores their progress, never their items or cooldowns.
    void loadProgressFromJson(const nlohmann::json& j);

    ecs::entity getEntity() const { return m_entity; }
    std::optional<QualityEnum> getQuality() const { return m_quality; }
    std::vector<ProductionStruct>& getProds() { return m_prods; }
    const std::vector<ProductionStruct>& getProds() const { return m_prods; }
    const std::vector<sf::RectangleShape>& getInShapes() const { return m_inShapes; }
    const std::vector<sf::RectangleShape>& getOutShapes() const { return m_outShapes; }
    sf::Vector2f getOriginAreaRadiusMode() const { return m_originAreaRadiusMode; }
    const sf::CircleShape& getCircleShape() const { return m_circleShapeRadiusMode; }
    const std::vector<sf::RectangleShape>& getListRSBgCollected() const { return m_listRSBgCollected; }
    const std::shared_ptr<MyScrollablePanel>& getPanel() const { return m_sp; }
    void setPanel(std::shared_ptr<MyScrollablePanel> sp) { m_sp = std::move(sp); }

private:
    std::reference_wrapper<LandCore> m_sc;
    ecs::entity m_entity;
    std::shared_ptr<const ResourceCollectorInfo> m_resourceCollectorInfo;
    std::optional<QualityEnum> m_quality;
    std::vector<ProductionStruct> m_prods;
    std::shared_ptr<MyScrollablePanel> m_sp;
    std::vector<sf::RectangleShape> m_inShapes;
    std::vector<sf::RectangleShape> m_outShapes;
    sf::Vector2f m_originAreaRadiusMode;
    sf::CircleShape m_circleShapeRadiusMode;
    std::vector<sf::RectangleShape> m_listRSBgCollected;
};
