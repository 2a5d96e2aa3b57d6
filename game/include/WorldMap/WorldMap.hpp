#pragma once

// The world map: every land of the shared world, loaded once per run by the three loading tasks that
// initLoading queues, with its land and sea neighbour graphs, the routes and travel times the market asks
// for, the vehicles on the road, the camera and the drawing. The base scene opens it as a screen over its
// land (setEnabled) and hands it its input, steps and drawing while it is open.
//
// Main thread only. The set of lands never changes after loading: lookups never insert. Without a display
// (TextureLoader headless) no texture and no vertex buffer is made; the geometry is kept in vertex arrays
// and the icons have their images' sizes, so everything but the pixels behaves alike.

#include "DataEntity/VehicleType.hpp"
#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/NavigationSources.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Network/LinkedRequests.hpp"
#include "Scenes/PointerGestures.hpp"
#include "Utils/LoadingTask.hpp"
#include "Utils/MyHash.hpp"
#include "Utils/PosPath.hpp"
#include "Utils/StableVector.hpp"
#include "Utils/ngraph.hpp"
#include "WorldMap/I_WorldMapHost.hpp"
#include "WorldMap/LandLayers.hpp"
#include "WorldMap/LandSpans.hpp"
#include "WorldMap/Tile.hpp"
#include "WorldMap/Vehicle.hpp"

#include <gui/Panel.hpp>
#include <gui/Widget.hpp>
#include <gui/String.hpp>

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class SceneBase;
class MyScrollablePanel;
class SearchWorldMap;

class WorldMap : public GestureHandler, public I_NavigationWorldMap {
public:
    using PointGraph = NGraph::tGraph<sf::Vector2i>;

    struct PointPrio {
        sf::Vector2i point;
        double prio;
    };

    // An icon texture (none without a display) with the size of its image.
    struct IconTexture {
        std::optional<sf::Texture> texture;
        sf::Vector2u size;
        TileIcon icon() const { return {texture ? &*texture : nullptr, size}; }
    };

    static constexpr sf::Int64 kTimePerUpdateUs = 20000;

    explicit WorldMap(I_WorldMapHost& appli);
    ~WorldMap() override;
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    // Loading: appends "World map loading textures", "World map loading tiles" and "World map init".
    void initLoading(StableVector<LoadingTask>& loadingTasks, const nlohmann::json& json);
    void loadTextures();
    // Builds everything from a world reply read whole first; false (nothing changed, an Error line) when it
    // does not read.
    bool loadTiles(const nlohmann::json& json);
    void loadVariables();

    std::optional<Tile> cooTileToTile(sf::Vector2i cooTile) const;
    sf::Vector2i cooMapToCooTile(sf::Vector2f cooMap) const;
    std::optional<Tile> cooMapToTile(sf::Vector2f cooMap) const;
    const std::unordered_map<sf::Vector2i, Tile>& getTiles() const { return m_tiles; }
    sf::Vector2i getMainCoo() const { return m_cachedMainLand; }
    const PointGraph& getGraphLandBased() const { return m_graphLandBased; }
    const PointGraph& getGraphNaval() const { return m_graphNaval; }
    // The fill and border triangles as built at load (from the vertex arrays or read back counts).
    std::size_t getNbFillVertices() const;
    std::size_t getNbBorderVertices() const;
    const sf::VertexArray& getFillArray() const { return m_arrayTiles; }
    const sf::VertexArray& getBorderArray() const { return m_arrayBoundaries; }
    bool usesVertexBuffers() const { return m_verticesTiles.has_value(); }
    // How the fills, highlights, border and outlines are drawn: as triangles, or in one shader pass (LandLayers)
    // where it can, the same pixels either way. Auto takes the pass when the view holds so many lands that their
    // triangles would cost more than the pass's pixels, as on a software renderer with the world zoomed out.
    enum class LandsDrawing { Auto, Triangles, OnePass };
    void setLandsDrawing(LandsDrawing how) { m_landsDrawing = how; }
    // Whether the last drawOnTarget took the pass.
    bool drewLandsInOnePass() const { return m_drewLandsInOnePass; }

    // Routes.
    void a_star_search(const PointGraph& graph, sf::Vector2i start, sf::Vector2i goal,
                       std::unordered_map<sf::Vector2i, sf::Vector2i>& came_from,
                       std::unordered_map<sf::Vector2i, double>& cost_so_far) const;
    std::vector<sf::Vector2i> reconstruct_path(sf::Vector2i start, sf::Vector2i goal,
                                               std::unordered_map<sf::Vector2i, sf::Vector2i> came_from) const;
    std::vector<sf::Vector2i> getIndexPath(sf::Vector2i start, sf::Vector2i goal, VehicleBaseEnum vehicleBase);
    sf::Time getTravelTime(const PosPath& path, const std::shared_ptr<const VehicleType>& vehicleType,
                           const std::optional<MetaDataItem::Quality>& quality) const;
    std::pair<std::vector<sf::Vector2i>, sf::Time> getIndexPathAndTime(sf::Vector2i start, sf::Vector2i goal,
                                                                       const ItemTypeMetaData& itmd);

    // Vehicles.
    void reloadVehicles();
    void updateUPS();
    std::optional<std::size_t> cooMapToIndexVehicle(sf::Vector2f cooMap) const;
    void selectVehicle(std::optional<std::size_t> index);
    const std::vector<Vehicle>& getVehicles() const { return m_vehicles; }
    std::optional<std::size_t> getSelectedVehicle() const { return m_vehicleSelected; }
    // Tests and benchmarks: a vehicle built elsewhere.
    void addVehicle(Vehicle vehicle) { m_vehicles.push_back(std::move(vehicle)); }

    // View and navigation.
    void updateRPS(sf::Time onlyIncreasingTime, sf::Time elaspedTime) override;
    bool onClick(const ClickEvent& click) override;
    bool onDragStart(const ClickEvent& click) override;
    bool onDragMoved(const DragEvent& drag) override;
    bool onDragEnd(const ClickEvent& click) override;
    bool onZoomMoved(const ZoomFingerEvent& zoom) override;
    void wheelEventHandler(const sf::Event::MouseWheelScrollEvent& event);
    void resizedEventHandler(const sf::Event::SizeEvent& event);
    void updateViewPos();
    void updateViewSize();
    void selectTile(std::optional<Tile> tile);
    bool isAutoMoving() const override { return m_autoMove; }
    void goToPos(sf::Vector2i cooTile);
    const sf::View& getView() const override { return m_viewMap; }
    sf::FloatRect getWorldViewport() const override { return m_worldViewport; }
    const std::optional<Tile>& getSelectedTile() const { return m_tileSelected; }
    sf::IntRect getTilesOnScreen() const { return m_tilesOnScreen; }
    float getPixelToCoords() const { return m_pixelToCoords; }
    bool isDrawingTileIcons() const { return m_drawTileIcons; }
    // Tests: the glide in progress (total and remaining time).
    sf::Time getTimeToAutoMove() const { return m_timeToAutoMove; }

    // Drawing.
    void drawOnTarget(sf::RenderTarget& target);
    void drawOnTarget(sf::RenderTarget& target, const sf::View& view, bool drawVehicles, bool drawIcons) override;
    void setDisplayedPath(std::vector<sf::Vector2i> cooPath);
    void setHighlightedTile(std::vector<sf::Vector2i> tiles);
    void unhighlight();
    void updatePathVertices();
    void updateHighlightedBoundsVertices();
    void updateMyLandsVertices();
    const std::vector<sf::Vector2i>& getHighlightedCooTiles() const { return m_highlightedCooTiles; }
    const std::vector<sf::Vector2i>& getDisplayedPath() const { return m_displayedCooPath; }
    const sf::VertexArray& getDisplayedPathVertices() const { return m_displayedPathVertices; }
    const sf::VertexArray& getHighlightedTileVertices() const { return m_highlightedTileVertices; }
    const sf::VertexArray& getHighlightedBoundaries() const { return m_highlightedBoundaries; }
    const sf::VertexArray& getMyLandsVertices() const { return m_myLandsVertices; }

    // The screen and the player's lands.
    void setEnabled(bool act, SceneBase* sc);
    bool isEnabled() const override { return m_enabled; }
    void setGuiEnabled(bool enabled);
    bool isGuiEnabled() const { return m_guiEnabled; }
    // Appends the request of the player's lands; only a reply read whole replaces the cache. A refusal or an
    // unusable reply stops the chain and calls onStopped when given.
    void fetchAvailableLands(LinkedRequests& lr, std::function<void()> onStopped = {});
    // The reply of the player's lands, read whole; throws Reply::Malformed for an unusable one.
    struct AvailableLands {
        sf::Vector2i mainLand;
        std::vector<std::pair<sf::Vector2i, gui::String>> lands;
    };
    static AvailableLands readAvailableLands(const Reply::Body& body);
    const std::vector<std::pair<sf::Vector2i, gui::String>>& getAvailableLands() const {
        return m_cachedAvailableLands;
    }
    SceneBase* getScene() const { return m_sc; }
    const CloseableGroup::Ptr& getGroup() const { return m_groupWorldMap; }
    // Lists the lands of one owner (every owned land for an empty pseudo) as the search would: the chat and
    // the leaderboards open the screen first. The search window must exist (after loading).
    void setFilterLands(const std::string& pseudo);

    // Tests and openers: the screen's parts, null while the screen is closed (the search window and the
    // results panel excepted, which outlive openings).
    const CloseableGroup::Ptr& getGroupWorldMap() const { return m_groupWorldMap; }
    const std::shared_ptr<MyScrollablePanel>& getPanelMyLands() const { return m_panelMyLands; }
    const gui::Panel::Ptr& getPanelInfoMap() const { return m_panelInfoMap; }
    const gui::Panel::Ptr& getPanelInfoVeh() const { return m_panelInfoVeh; }
    const gui::Panel::Ptr& getPanelSearchLands() const { return m_panelSearchLands; }
    const std::shared_ptr<SearchWorldMap>& getSearchPanel() const { return m_searchPanel; }
    // The chains of the open screen take it as owner; empty while the screen is closed.
    std::weak_ptr<const void> getScreenToken() const { return m_screenToken; }

private:
    void loadGUI();
    void unloadGUI();
    void loadPanelInfoVeh();
    void refreshPanelInfoVeh();
    void loadPanelInfoMap(sf::Vector2i cooTile);
    void fillPanelInfoMap(sf::Vector2i cooTile, const std::optional<std::string>& name, bool owned,
                          const std::optional<std::string>& ownerPseudo);
    void clearPanelInfoMap();
    // The land panel's rows follow the lock, but the leaving buttons stay disabled on the land the player is in.
    void enablePanelInfoMap(bool enabled);
    void launchChangeName(sf::Vector2i cooLand);
    void launchLeaveLand(sf::Vector2i cooLand);
    // The go-to and visit buttons: refuses leaving for the land the player is in or while a request is queued.
    void leaveTo(sf::Vector2i target, const VisitParam& visit);
    // Rename and abandon: actions whose `effects` run even once the screen is closed; accepted with the screen
    // open, the lands are fetched again, then the panel.
    void askLandAction(std::string_view route, std::function<http::PendingResponse()> send,
                       std::function<void()> effects);
    // Fetches the lands, rebuilds the list, then runs `then`.
    void loadPanelMyMaps(std::function<void()> then = {});
    void setAvailableLands(AvailableLands lands);
    void buildPanelMyLands();
    // Makes the search window and wires its close and results; a new loading replaces it.
    void loadSearchWindow();
    void showSearchResults(const std::vector<sf::Vector2i>& lands);
    void resetModel();
    void chooseOwnerIcons();
    const IconTexture& ownerIcon(Tile::OwnerIcon kind) const;
    float computePixelToCoords();
    void zoomAbout(sf::Vector2i pixel, float factor);
    void endGlide();
    void keepKeyboard();
    // Every land of the rectangle, through whichever of the rectangle and the lands is smaller.
    void forEachTileIn(sf::IntRect rect, const std::function<void(Tile&)>& fn);
    bool onScreen(sf::IntRect rect, sf::Vector2i coo) const;
    // The lands of `spans` that may show in `area`, from the buffer when there is one, else from the array.
    void drawTriangles(sf::RenderTarget& target, const std::optional<sf::VertexBuffer>& buffer,
                       const sf::VertexArray& array, const LandSpans& spans, const sf::FloatRect& area, float pad,
                       const sf::BlendMode& blend) const;
    // The vehicles that may show in `area` (map pixels), batched by picture and shader.
    void drawVehicleSprites(sf::RenderTarget& target, const sf::FloatRect& area);
    // Rebuilds an outline array for the lands of `spans` at the current pixel factor.
    void rebuildOutlines(sf::VertexArray& array, LandSpans& spans, std::vector<sf::Vector2i> coos, sf::Color color);

    I_WorldMapHost& m_appli;
    SceneBase* m_sc = nullptr;
    bool m_enabled = false;
    std::unordered_map<sf::Vector2i, Tile> m_tiles;
    std::vector<Vehicle> m_vehicles;
    std::optional<Tile> m_tileSelected;
    std::optional<std::size_t> m_vehicleSelected;
    CloseableGroup::Ptr m_groupWorldMap;
    std::shared_ptr<MyScrollablePanel> m_panelMyLands;
    std::vector<std::pair<sf::Vector2i, gui::String>> m_cachedAvailableLands;
    sf::Vector2i m_cachedMainLand;
    gui::Panel::Ptr m_panelSearchLands;
    gui::Panel::Ptr m_panelInfoMap;
    // The panel's handler that fits its labels to its width again when it changes; 0: none.
    std::uint64_t m_panelInfoFit = 0;
    gui::Panel::Ptr m_panelInfoVeh;
    std::shared_ptr<SearchWorldMap> m_searchPanel;
    sf::View m_viewMap;
    float m_minSizeX = 384.f;
    sf::FloatRect m_worldViewport;
    float m_ratioView = 1.f;
    float m_pixelToCoords = 1.f;
    bool m_autoMove = false;
    sf::Time m_timeToAutoMove;
    sf::Time m_timeLeftToAutoMove;
    sf::Vector2f m_startCooAutoMove;
    sf::Vector2f m_objCooAutoMove;
    float m_startSizeX = 384.f;
    float m_objSizeX = 384.f;
    bool m_drawTileIcons = false;
    std::optional<sf::VertexBuffer> m_verticesTiles;
    std::optional<sf::VertexBuffer> m_verticesBoundaries;
    std::vector<sf::Vector2i> m_displayedCooPath;
    sf::VertexArray m_displayedPathVertices{sf::Triangles};
    std::vector<sf::Vector2i> m_highlightedCooTiles;
    sf::VertexArray m_highlightedTileVertices{sf::Triangles};
    sf::VertexArray m_highlightedBoundaries{sf::Triangles};
    sf::VertexArray m_myLandsVertices{sf::Triangles};
    PointGraph m_graphLandBased;
    PointGraph m_graphNaval;
    sf::IntRect m_tilesOnScreen;
    std::unordered_map<BiomeEnum, IconTexture> m_biomeIconTextures;
    IconTexture m_textureOwned;
    IconTexture m_textureSaleable;
    IconTexture m_textureOwnedByPlayer;

    // Without vertex buffers (no display, or none on this machine) the static geometry stays here.
    sf::VertexArray m_arrayTiles{sf::Triangles};
    sf::VertexArray m_arrayBoundaries{sf::Triangles};
    std::size_t m_nbFillVertices = 0;
    std::size_t m_nbBorderVertices = 0;
    // Each triangle list's lands in row order, so that a draw takes only the rows and columns a view can show.
    LandSpans m_fillSpans;
    LandSpans m_borderSpans;
    LandSpans m_highlightedSpans;
    LandSpans m_highlightedBoundarySpans;
    LandSpans m_myLandsSpans;
    LandLayers m_landLayers;
    LandsDrawing m_landsDrawing = LandsDrawing::Auto;
    bool m_drewLandsInOnePass = false;
    // The highlighted lands' pulse, as updateRPS last set it.
    sf::Uint8 m_highlightAlpha = 255;
    // The vehicles' triangles of one draw, kept between frames.
    sf::VertexArray m_vehicleTriangles{sf::Triangles};
    // Each land's owner id as read, and the signed-in id the owner icons were chosen for.
    std::unordered_map<sf::Vector2i, std::optional<std::uint64_t>> m_ownerIds;
    std::uint64_t m_ownerIconsFor = 0;
    bool m_guiEnabled = true;
    bool m_warnedPixelFactor = false;
    std::shared_ptr<int> m_screenToken;
    // The open screen's requests, lock and child windows; made by loadGUI, released at the close.
    std::unique_ptr<WindowScope> m_scope;
    // The land panel shows the land the player is in.
    bool m_panelOnCurrentLand = false;
    // Lives as long as the world map; reply handlers of chains it does not own hold it weakly.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
