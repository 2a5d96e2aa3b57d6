// The land save: writing the document from the registry, and rebuilding the registry from a document that may
// come damaged from the server (the player's own lands and other players' alike).

#include "Scenes/LandCore.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "DataEntity/EntityType.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Processing.hpp"
#include "Systems/Serde.hpp"
#include "Systems/Sprite.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using nlohmann::json;

// At most this many entity objects: a belt may add one path entity, and the registry's slots must suffice.
constexpr std::size_t maxSavedEntities = ecs::entity::max_slots / 2;

// Keeps messages short whatever the save holds: up to 80 characters pass unchanged, longer text is
// cut to 77 plus three dots.
std::string shortDump(const json& j) {
    std::string text = j.dump();
    if (text.size() > 80)
        text = text.substr(0, 77) + "...";
    return text;
}

std::string tileText(std::int64_t x, std::int64_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

} // namespace

// Rebuilds a LandCore from one save, in passes that depend on each other. Failures have two
// levels: refuse throws LandLoadError and gives up the whole land, while a skip logs the reason
// and goes on without that entity. In general a member that does not read refuses, and an entity
// that reads well but cannot exist on this land is skipped. An object serves for a single read.
class LandSaveReader {
    // The entity an object describes, for messages: its id once read, else its place in "entities".
    struct Who {
        std::size_t index = 0;
        std::optional<std::uint32_t> id;
        std::string text() const {
            return id ? "entity " + std::to_string(*id) : "entity at index " + std::to_string(index);
        }
    };

public:
    // The registry and tile map are those of the land itself, so changes take effect there
    // directly and not on a copy.
    explicit LandSaveReader(LandCore& sc) : m_sc(sc), m_reg(sc.m_reg), m_tm(sc.m_tileMap) {}

    // Checks what it can before the first change: a save refused up to the test for "tile_map"
    // leaves the land as it was.
    void read(const json& save) {
        if (!save.is_object())
            refuse("the save is not a JSON object");
        const std::array<std::uint64_t, 2> state = readRandomState(save);
        const json* entities = optionalArray(save, "entities");
        const json* beltPaths = optionalArray(save, "belt_paths");
        if (entities != nullptr && entities->size() > maxSavedEntities)
            refuse("\"entities\" holds " + std::to_string(entities->size()) + " objects, more than " +
                   std::to_string(maxSavedEntities));
        if (!save.contains("tile_map"))
            refuse("\"tile_map\" is missing");

        // Comes while the selected entity still exists; clearEntities later just resets the
        // handle.
        m_sc.deselectEntity();
        try {
            // The map is loaded before the entities, which are checked against its size and placed
            // on its tiles.
            m_tm.loadFromJson(save.at("tile_map"));
        } catch (const json::exception& e) {
            refuse(std::string("\"tile_map\": ") + e.what());
        } catch (const std::runtime_error& e) {
            refuse(std::string("\"tile_map\": ") + e.what());
        }
        // Follows the map load, so that the entity layer is reset on the new map.
        clearEntities();
        seed(state);
        m_sc.onGroundLoaded();
        // A save without "entities" is a valid empty land.
        if (entities == nullptr)
            return;
        try {
            // The order is fixed: linking needs all entities to exist, the tint needs their tiles,
            // belts need their neighbours on the map, and the saved path data needs the paths that
            // attachBelts forms.
            readEntities(*entities);
            linkAndRestore();
            m_sc.markResourcesUnderTiled();
            attachBelts();
            if (beltPaths != nullptr)
                readBeltPaths(*beltPaths);
        } catch (const LandLoadError&) {
            // Leaves an empty land rather than a half-read one, then lets the caller see the
            // error.
            clearEntities();
            throw;
        }
        // Waits for the belt paths, since it judges inserters by the ends of those paths. What it
        // removes goes into the pending refund.
        m_sc.removeBadInserters();
        m_sc.sortSpriteProcessing();
    }

private:
    // An entity with more to read once the others exist. The object pointer leads into the
    // caller's document, which has to outlive the read.
    struct Remembered {
        ecs::entity entity;
        const json* object;
        Who who;
    };

    [[noreturn]] static void refuse(const std::string& reason) {
        const std::string text = "Land save refused: " + reason;
        LOG_ERROR(logger, "{}", text);
        throw LandLoadError(text);
    }

    // Runs read on the member; the JSON library's errors and names that name nothing refuse the land.
    template <class Read> static void member(const json& object, const char* key, const Who& who, Read read) {
        // A missing key counts as well: at throws a JSON exception for it, so a member read this
        // way is mandatory.
        try {
            read(object.at(key));
        } catch (const json::exception& e) {
            refuse(who.text() + ", \"" + key + "\": " + e.what());
        } catch (const std::invalid_argument& e) {
            refuse(who.text() + ", \"" + key + "\": " + e.what());
        }
    }

    // Absent is allowed and gives a null pointer; present with another type, JSON null included,
    // refuses the land.
    static const json* optionalArray(const json& save, const char* key) {
        if (!save.contains(key))
            return nullptr;
        const json& v = save.at(key);
        if (!v.is_array())
            refuse(std::string("\"") + key + "\" is a " + v.type_name() + ", not an array");
        return &v;
    }

    static std::array<std::uint64_t, 2> readRandomState(const json& save) {
        if (!save.contains("random_state"))
            refuse("\"random_state\" is missing");
        const json& v = save.at("random_state");
        const auto word = [](const json& w) {
            // The unsigned test comes first because a value such as 2^63 would turn negative when
            // read as a signed number. The second half accepts non-negative numbers that are
            // stored as signed.
            return w.is_number_unsigned() || (w.is_number_integer() && w.get<std::int64_t>() >= 0);
        };
        if (!v.is_array() || v.size() != 2 || !word(v[0]) || !word(v[1]))
            refuse("\"random_state\" is not two unsigned 64-bit integers: " + shortDump(v));
        return {v[0].get<std::uint64_t>(), v[1].get<std::uint64_t>()};
    }

    // Deterministic: the same land gets the same replacement state on each load.
    void seed(std::array<std::uint64_t, 2> state) {
        if (state[0] == 0 && state[1] == 0) {
            // A generator of zeros draws 0 for ever: every quality roll would succeed.
            const sf::Vector2i coo = m_sc.getCooLand();
            // Packs x into the upper 32 bits and y into the lower. The casts to 32 bits stop a
            // negative y from spreading its sign into x: (1, -1) becomes 0x00000001FFFFFFFF.
            std::uint64_t x =
                (std::uint64_t{static_cast<std::uint32_t>(coo.x)} << 32) | static_cast<std::uint32_t>(coo.y);
            state = {splitmix64(x), splitmix64(x)};
            // Makes sure that the state handed to the generator has at least one bit set, whatever
            // the mixing returned.
            if (state[0] == 0 && state[1] == 0)
                state[1] = 1;
            LOG_WARNING(logger, "\"random_state\" of the save is all zeros: replaced by one made from the land's "
                                "coordinates");
        }
        m_sc.m_randomGen.seed(state);
    }

    // Resets everything here that stores entity handles together with the registry. A leftover
    // handle or id could otherwise be taken for one of the new entities.
    void clearEntities() {
        m_reg.clear();
        m_sc.m_idIndex.clear();
        m_sc.m_lowestFreeId = 0;
        m_sc.m_entitySelected = ecs::null;
        m_tm.initEntityTileable();
    }

    // An entity that is not part of the land (yet): no tile, no queue.
    void discard(ecs::entity e) {
        // The id is read from the component, so this precedes the destroy. It does nothing when
        // the entity was dropped before it got its id.
        m_sc.releaseId(e);
        m_reg.destroy(e);
    }

    // First pass: makes each entity, reads its own members and places it. Whatever refers to other
    // entities is put off to linkAndRestore through m_remembered.
    void readEntities(const json& entities) {
        m_remembered.reserve(entities.size() / 2);
        for (std::size_t index = 0; index < entities.size(); ++index) {
            const json& object = entities[index];
            Who who{index, std::nullopt};
            if (!object.is_object() || !object.contains("c_fromPresetEntity")) {
                LOG_ERROR(logger, "Land save: {} skipped: no \"c_fromPresetEntity\"", who.text());
                continue;
            }
            const json& from = object.at("c_fromPresetEntity");
            // The id is read before the rest, so that the messages after this point can name the
            // entity by it.
            member(object, "c_fromPresetEntity", who,
                   [&](const json& v) { who.id = Systems::Serde::readU32(v, "id"); });
            // The first holder of an id keeps it. Without this test setEntityId would redirect the
            // index to the later entity.
            if (m_sc.m_idIndex.contains(*who.id)) {
                LOG_ERROR(logger, "Land save: {} skipped: an earlier entity holds that id", who.text());
                continue;
            }
            std::variant<PresetEntity, ItemTypeMetaData> kind;
            // The item wins over the preset when both are saved, because it carries the quality,
            // skin and dye that createEntity works from.
            if (from.contains("itmd_built_from")) {
                member(from, "itmd_built_from", who, [&](const json& v) { kind = v.get<ItemTypeMetaData>(); });
            } else if (from.contains("preset_entity")) {
                // An unknown preset name costs just this entity, whereas an unknown name inside
                // the item above goes through member and refuses the land.
                try {
                    kind = from.at("preset_entity").get<PresetEntity>();
                } catch (const std::invalid_argument& e) {
                    LOG_ERROR(logger, "Land save: {} skipped: {}", who.text(), e.what());
                    continue;
                }
            } else {
                LOG_ERROR(logger, "Land save: {} skipped: neither \"itmd_built_from\" nor \"preset_entity\"",
                          who.text());
                continue;
            }
            ecs::entity e = ecs::null;
            try {
                e = m_sc.createEntity(kind);
            } catch (const std::runtime_error& err) {
                LOG_ERROR(logger, "Land save: {} skipped: {}", who.text(), err.what());
                continue;
            }
            if (e == ecs::null) {
                LOG_ERROR(logger, "Land save: {} skipped: its item places no entity", who.text());
                continue;
            }
            if (const std::optional<std::string> why = readEntity(e, object, who)) {
                LOG_ERROR(logger, "Land save: {} skipped: {}", who.text(), *why);
                // At this point the entity is not on the map: readEntity fills tiles after its
                // last check.
                discard(e);
                continue;
            }
            // These three have data that depends on other entities: the resources in reach, the
            // linked ends and the queues.
            if (m_reg.any_of<C_ResourceCollector, C_Inserter, C_Processing>(e))
                m_remembered.push_back({e, &object, who});
        }
    }

    // Reads the members of a new entity, checks that it can stand on this land and places it. Returns why it
    // cannot; a member that does not read refuses the land.
    std::optional<std::string> readEntity(ecs::entity e, const json& object, const Who& who) {
        // createEntity has already set the quality from the item; the speeds and the collection
        // area below depend on it.
        const std::optional<QualityEnum> quality = Systems::qualityOf(m_reg, e);
        if (auto* c = m_reg.try_get<C_Resource>(e))
            member(object, "c_resource", who, [&](const json& v) { Systems::Serde::loadFromJson(*c, v); });
        std::optional<Orientation> orientation;
        if (auto* c = m_reg.try_get<C_Orientation>(e)) {
            // A missing "c_ori" is accepted and means S_N, unlike the other members here, which
            // have to be present.
            if (object.contains("c_ori"))
                member(object, "c_ori", who, [&](const json& v) { c->loadFromJson(v); });
            else
                c->setOrientation(Orientation::S_N);
            orientation = c->getOrientation();
        }
        if (auto* c = m_reg.try_get<C_Tileable>(e)) {
            member(object, "c_tileable", who, [&](const json& v) { c->loadFromJson(v); });
            // Handed on after "c_tileable" was read and before any tile is checked, so that
            // checkPlace and the placing see the entity as it is turned.
            if (orientation)
                c->setOrientation(*orientation);
        }
        if (auto* c = m_reg.try_get<C_Customizable>(e))
            member(object, "c_customizable", who, [&](const json& v) { Systems::Serde::loadFromJson(*c, v); });
        if (auto* c = m_reg.try_get<C_ItemContainer>(e))
            member(object, "c_item_container", who, [&](const json& v) { Systems::Serde::loadFromJson(*c, v); });
        if (auto* c = m_reg.try_get<C_Balancer>(e))
            member(object, "c_balancer", who, [&](const json& v) { Systems::Serde::loadFromJson(*c, v); });
        // m_info was set by createEntity and is not part of what is read here. The speed for this
        // quality is passed along because the saved progress is read against it.
        if (auto* c = m_reg.try_get<C_RecipeProcessing>(e))
            member(object, "c_recipe_processing", who,
                   [&](const json& v) { Systems::Serde::loadFromJson(*c, c->m_info->getFactorSpeed(quality), v); });
        if (auto* c = m_reg.try_get<C_Furnace>(e))
            member(object, "c_furnace", who,
                   [&](const json& v) { Systems::Serde::loadFromJson(*c, c->m_info->getFactorSpeed(quality), v); });
        if (auto* c = m_reg.try_get<C_QualityImprover>(e))
            member(object, "c_quality_improver", who,
                   [&](const json& v) { Systems::Serde::loadFromJson(*c, c->m_info->getFactorSpeed(quality), v); });
        if (auto* c = m_reg.try_get<C_Belt>(e))
            member(object, "c_belt", who, [&](const json& v) { Systems::Serde::loadFromJson(*c, v); });

        // Both checks run before the entity gets an id or a tile, so on failure the caller can
        // drop it without touching the map.
        if (std::optional<std::string> why = checkLookups(e, orientation, quality))
            return why;
        if (std::optional<std::string> why = checkPlace(e))
            return why;

        // From here on nothing is rejected. The id was tested in readEntities and the tiles in
        // checkPlace, so neither call displaces another entity.
        m_sc.setEntityId(e, *who.id);
        if (const auto* t = m_reg.try_get<C_Tileable>(e))
            m_tm.setEnttInTileMap(t->getTileSheet().getRelativesTiles(), t->getPosTile(), e);
        if (auto* s = m_reg.try_get<C_Sprite>(e)) {
            // Has to precede placeMachineVisuals, which works from the sprite's bounds.
            Systems::Sprite::updatePos(e, m_reg);
            placeMachineVisuals(e, *s, quality);
        }
        return std::nullopt;
    }

    // The kind's geometry and pictures for the saved orientation, underground type and variant.
    std::optional<std::string> checkLookups(ecs::entity e, std::optional<Orientation> orientation,
                                            std::optional<QualityEnum> quality) {
        // The lookups throw runtime_error for a combination the kind does not have. Here that
        // becomes a reason for skipping one entity instead of an error later in play.
        try {
            // The path itself is not needed, just the exception when the kind has none for this
            // orientation and underground type.
            if (const auto* c = m_reg.try_get<C_Belt>(e))
                (void)c->m_beltInfo->getPosPath(orientation.value_or(Orientation::S_N), c->m_undergroundType);
            if (auto* c = m_reg.try_get<C_Processing>(e))
                c->updateCurrentPosProcessing();
            if (m_reg.all_of<C_Sprite>(e))
                Systems::Sprite::updateSprites(e, m_reg);
        } catch (const std::runtime_error& err) {
            return err.what();
        }
        if (orientation && m_reg.all_of<C_Tileable>(e)) {
            // An empty result means that the kind cannot be turned this way, which would leave the
            // sprite without a picture.
            if (const auto* s = m_reg.try_get<C_Sprite>(e);
                s != nullptr && !s->m_spriteInfo->getNb90RotWithRef(*orientation))
                return "no picture of the kind turns to " + orientation->getString();
        }
        if (const auto* c = m_reg.try_get<C_ResourceCollector>(e); c != nullptr && orientation) {
            const auto area = c->getResourceCollectorInfo()->getParamAreaCollected(quality);
            // Of the possible area types just the tiled matrix has to be turned with the entity;
            // the others are not tested.
            if (std::holds_alternative<MatrixResourceCollectorTiled>(area) &&
                !Orientation::S_N.getNb90Rot(*orientation))
                return "the collection area does not turn to " + orientation->getString();
        }
        return std::nullopt;
    }

    // Inside the map, and on tiles no other entity holds.
    std::optional<std::string> checkPlace(ecs::entity e) const {
        // Tiled entities need all their tiles on the map and unheld, and the first failing tile is
        // the one reported. A resource needs its position on the map, and may lie on a tile that
        // something holds. Entities are placed in file order, so of two that overlap the earlier
        // one stays.
        const sf::Vector2i n = m_tm.getNbTile();
        if (const auto* t = m_reg.try_get<C_Tileable>(e)) {
            const sf::Vector2i p = t->getPosTile();
            for (const sf::Vector2i& r : t->getTileSheet().getRelativesTiles()) {
                // Added in 64 bits, since a saved position near the int limit would overflow:
                // 2147483647 + 1 becomes 2147483648 and is reported as outside. Once past the
                // range test the value fits an int again.
                const std::int64_t x = std::int64_t{p.x} + r.x;
                const std::int64_t y = std::int64_t{p.y} + r.y;
                if (x < 0 || y < 0 || x >= n.x || y >= n.y)
                    return "tile " + tileText(x, y) + " lies outside the map";
                const ecs::entity holder = m_tm.getEntityAt({static_cast<int>(x), static_cast<int>(y)});
                if (holder != ecs::null)
                    return "tile " + tileText(x, y) + " is already held by another entity";
            }
        } else if (const auto* r = m_reg.try_get<C_Resource>(e)) {
            const sf::Vector2f size = m_tm.getFullSize();
            // Written as a negated "inside" test so that NaN, which fails every comparison, is
            // rejected too.
            if (!(r->m_pos.x >= 0.f && r->m_pos.y >= 0.f && r->m_pos.x < size.x && r->m_pos.y < size.y))
                return "position " +
                       tileText(static_cast<std::int64_t>(r->m_pos.x), static_cast<std::int64_t>(r->m_pos.y)) +
                       " lies outside the map";
        }
        return std::nullopt;
    }

    // Shared by the three machine components; a null pointer means that the entity does not have
    // this one.
    template <class Machine> void placeMachineVisual(Machine* c, C_Sprite& s, std::optional<QualityEnum> quality) {
        if (c == nullptr)
            return;
        // A machine saved while producing gets its animation back. The cast drops the fraction:
        // speed 2 gives 200 / 2 = 100, and speed 3 gives 66, so a faster machine gets a smaller
        // number.
        if (c->m_producing) {
            const float speed = c->m_info->getFactorSpeed(quality);
            Systems::Sprite::setAnimation(s, C_Sprite::Animation{C_Sprite::Animation::Type::DISTORTION,
                                                                 static_cast<std::uint32_t>(200.f / speed), 0.025f});
        }
        Systems::Sprite::setPosVisuNoRecipe(*c, s);
    }

    void placeMachineVisuals(ecs::entity e, C_Sprite& s, std::optional<QualityEnum> quality) {
        placeMachineVisual(m_reg.try_get<C_RecipeProcessing>(e), s, quality);
        placeMachineVisual(m_reg.try_get<C_Furnace>(e), s, quality);
        placeMachineVisual(m_reg.try_get<C_QualityImprover>(e), s, quality);
        // The same ring as in LandCore::buildEntity, which loading does not go through. A change
        // to one belongs in the other as well.
        if (auto* b = m_reg.try_get<C_Balancer>(e)) {
            const sf::FloatRect bounds = s.m_sprite.getGlobalBounds();
            b->m_circleProgressBar = CircleProgressBar(MyMaths::getMiddle(bounds), bounds.width / 6.f,
                                                       bounds.width / 6.f + 5.f, sf::Color(100, 100, 150, 255),
                                                       sf::Color(0, 0, 255, 255), sf::Color(100, 100, 100, 255), 50);
        }
    }

    // Once every entity exists: collectors restore their progress and inserters are linked; then the queues.
    void linkAndRestore() {
        // Later steps follow the entity handles and not the order in the file; the two may differ
        // when a discarded entity's slot is used again.
        std::sort(m_remembered.begin(), m_remembered.end(),
                  [](const Remembered& a, const Remembered& b) { return a.entity < b.entity; });
        for (const Remembered& r : m_remembered) {
            if (auto* c = m_reg.try_get<C_ResourceCollector>(r.entity)) {
                // Both lists are rebuilt from the land first, and the saved progress is then
                // loaded on top of them.
                c->updateBGResourceCollected();
                c->updateAllResourceIn();
                member(*r.object, "c_resource_collector", r.who, [&](const json& v) { c->loadProgressFromJson(v); });
            }
            if (m_reg.all_of<C_Inserter>(r.entity)) {
                // An inserter that cannot be linked is dropped and the land still loads, but a
                // malformed member refuses it from within the call.
                if (const std::optional<std::string> why = loadInserter(r.entity, *r.object, r.who)) {
                    LOG_ERROR(logger, "Land save: {} skipped: {}", r.who.text(), *why);
                    discard(r.entity);
                }
            }
        }
        // A loop of its own, so that no queue is read before every inserter has been linked or
        // discarded.
        for (const Remembered& r : m_remembered)
            if (auto* c = m_reg.try_get<C_Processing>(r.entity))
                member(*r.object, "c_processing", r.who, [&](const json& v) { c->loadQueuesFromJson(v); });
    }

    // Links the inserter between the entities on its saved tiles when they carry the saved persistent ids. Every
    // member is read and the ends checked here first, so the skip names its reason.
    std::optional<std::string> loadInserter(ecs::entity e, const json& object, const Who& who) {
        sf::Vector2i tileFrom;
        sf::Vector2i tileTo;
        std::uint32_t idFrom = 0;
        std::uint32_t idTo = 0;
        // Reads everything once without changing the inserter, so that a malformed value refuses
        // the land before any link is made.
        member(object, "c_inserter", who, [&](const json& v) {
            tileFrom = Systems::Serde::readTile(v, "tile_from");
            tileTo = Systems::Serde::readTile(v, "tile_to");
            idFrom = Systems::Serde::readU32(v, "entity_from");
            idTo = Systems::Serde::readU32(v, "entity_to");
            // The value is thrown away; the conversion is run for the exception it raises on a bad
            // item.
            if (v.contains("itmd_accepted"))
                (void)v.at("itmd_accepted").get<ItemTypeMetaData>();
        });
        // Tile and id must agree: a live building stands on the tile, it can take part in
        // processing, and the index leads from the saved id back to that same building. If entity
        // 7 was skipped and its tile is now empty, inserters pointing at 7 fail here.
        const auto endOk = [&](sf::Vector2i tile, std::uint32_t id) {
            const ecs::entity end = m_tm.getEntityAt(tile);
            return m_reg.valid(end) && m_reg.all_of<C_Processing, C_Tileable>(end) && m_sc.getEntityById(id) == end;
        };
        if (!endOk(tileFrom, idFrom))
            return "its source tile " + tileText(tileFrom.x, tileFrom.y) + " holds no building with id " +
                   std::to_string(idFrom);
        if (!endOk(tileTo, idTo))
            return "its target tile " + tileText(tileTo.x, tileTo.y) + " holds no building with id " +
                   std::to_string(idTo);
        // Does the actual linking. It has its own say: false here still skips the inserter,
        // although both ends passed above.
        bool linked = false;
        member(object, "c_inserter", who,
               [&](const json& v) { linked = Systems::Processing::loadInserter(m_sc, v, m_reg, e, m_tm); });
        if (!linked)
            return "its ends do not match the saved tiles and ids";
        // The rest of the inserter's state goes onto the component after the link has been made.
        member(object, "c_inserter", who,
               [&](const json& v) { Systems::Serde::loadFromJson(m_reg.get<C_Inserter>(e), v); });
        return std::nullopt;
    }

    // Joins the belts into paths after readEntities has put them all on the map, so neighbours are
    // found whatever their order in the file.
    void attachBelts() {
        // The handles are copied first, because addBelt works on the registry that the view walks.
        std::vector<ecs::entity> belts;
        for (const ecs::entity e : m_reg.view<C_Belt>())
            belts.push_back(e);
        for (const ecs::entity e : belts)
            Systems::BeltPath::addBelt(m_sc, m_reg, e);
    }

    // Works on the paths that attachBelts has just formed. A save without "belt_paths" skips this
    // and keeps those paths as they are.
    void readBeltPaths(const json& beltPaths) {
        try {
            Systems::BeltPath::loadFromJson(m_sc, m_reg, beltPaths);
        } catch (const json::exception& e) {
            refuse(std::string("\"belt_paths\": ") + e.what());
        }
    }

    LandCore& m_sc;
    ecs::registry& m_reg;
    TileMapTerrain& m_tm;
    // Filled by readEntities and used by linkAndRestore. It may still list inserters that were
    // discarded in the meantime.
    std::vector<Remembered> m_remembered;
};

// Writes the whole land into j, replacing its content. The member names have to match those
// LandSaveReader asks for. Not const, because it sorts the registry's storage; thanks to that,
// entities come out by id and not in the order they were built or destroyed.
void LandCore::saveToJson(nlohmann::json& j) {
    // Ascending persistent id; an entity without one would sort first.
    std::vector<std::optional<std::uint32_t>> keys;
    for (const ecs::entity e : m_reg.view<C_FromPresetEntity>()) {
        // Indexed by entity slot: an entity in slot 5 makes the table six long, and slots with no
        // entity stay empty. The comparison then looks at this table alone.
        if (keys.size() <= e.index())
            keys.resize(e.index() + 1);
        keys[e.index()] = m_reg.get<C_FromPresetEntity>(e).m_id;
    }
    m_reg.sort<C_FromPresetEntity>([&](ecs::entity a, ecs::entity b) { return keys[a.index()] < keys[b.index()]; });

    j = json::object();
    json& entities = j["entities"] = json::array();
    // Entities with a C_Preview are not part of the land and stay out.
    for (const ecs::entity e : m_reg.view<C_FromPresetEntity>(ecs::exclude<C_Preview>)) {
        const C_FromPresetEntity& from = m_reg.get<C_FromPresetEntity>(e);
        // Neither could be read back, and one such object would make the whole land unreadable.
        if (!from.m_id) {
            LOG_WARNING(logger, "entity without persistent id left out of the save");
            continue;
        }
        const auto* inserter = m_reg.try_get<C_Inserter>(e);
        // Its ends are saved as tiles and ids, so an inserter that lacks one has nothing to write
        // for it.
        if (inserter != nullptr && !Systems::Serde::hasSaveForm(*inserter, m_reg)) {
            LOG_WARNING(logger, "inserter {} without two built ends left out of the save", *from.m_id);
            continue;
        }
        // The reference points into the array and is good until the next emplace_back, so it must
        // not be kept beyond this round.
        json& object = entities.emplace_back(json::object());
        Systems::Serde::saveToJson(from, object["c_fromPresetEntity"]);
        // One member per component that the entity has. The reader demands the member for nearly
        // every component that createEntity gives the kind, so a component saved here needs its
        // counterpart there, and leaving one out makes the land refuse to load.
        if (const auto* c = m_reg.try_get<C_Resource>(e))
            Systems::Serde::saveToJson(*c, object["c_resource"]);
        if (const auto* c = m_reg.try_get<C_Orientation>(e))
            c->saveToJson(object["c_ori"]);
        if (const auto* c = m_reg.try_get<C_Tileable>(e))
            c->saveToJson(object["c_tileable"]);
        if (const auto* c = m_reg.try_get<C_ResourceCollector>(e))
            c->saveToJson(object["c_resource_collector"]);
        if (const auto* c = m_reg.try_get<C_ItemContainer>(e))
            Systems::Serde::saveToJson(*c, object["c_item_container"]);
        if (const auto* c = m_reg.try_get<C_Balancer>(e))
            Systems::Serde::saveToJson(*c, object["c_balancer"]);
        if (const auto* c = m_reg.try_get<C_RecipeProcessing>(e))
            Systems::Serde::saveToJson(*c, object["c_recipe_processing"]);
        if (const auto* c = m_reg.try_get<C_QualityImprover>(e))
            Systems::Serde::saveToJson(*c, object["c_quality_improver"]);
        if (const auto* c = m_reg.try_get<C_Furnace>(e))
            Systems::Serde::saveToJson(*c, object["c_furnace"]);
        if (const auto* c = m_reg.try_get<C_Processing>(e))
            c->saveToJson(object["c_processing"]);
        if (const auto* c = m_reg.try_get<C_Customizable>(e))
            Systems::Serde::saveToJson(*c, object["c_customizable"]);
        // Needs the registry to translate the handles of its two ends, which mean nothing after a
        // load, into tiles and persistent ids.
        if (inserter != nullptr)
            Systems::Serde::saveToJson(*inserter, object["c_inserter"], m_reg);
        if (const auto* c = m_reg.try_get<C_Belt>(e))
            Systems::Serde::saveToJson(*c, object["c_belt"]);
    }
    // Paths have no place in "entities": the reader forms them again from the belts and then
    // applies this data.
    Systems::BeltPath::saveToJson(m_reg, j["belt_paths"]);
    m_tileMap.saveToJson(j["tile_map"]);
    // Saved so that the random draws go on after a load from where they stopped. The reader
    // insists on exactly two unsigned words.
    const std::array<std::uint64_t, 2> state = m_randomGen.getState();
    j["random_state"] = json::array({state[0], state[1]});
}

nlohmann::json LandCore::getJsonSave() {
    nlohmann::json j;
    saveToJson(j);
    return j;
}

// Replaces the current land. Throws LandLoadError when the save is refused; skipped entities show
// up just in the log.
void LandCore::loadFromJson(const nlohmann::json& save) {
    LandSaveReader(*this).read(save);
}
