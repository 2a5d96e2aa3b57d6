/*
 * Moves items one at a time between buildings through inserters, and keeps the inserters' state,
 * pictures and the open info windows in step. connectInserter links an inserter to its two
 * buildings and enters it in a queue of each. processingHandleOutputs then lets waiting inserters
 * take items from a building, and processingHandleInputs lets loaded ones deliver once their
 * cooldown has run out. Both walk a queue with walkQueue and choose the building's receiveItem or
 * giveItem by its HandOver kind. setRecipe prepares the empty slots that those functions fill and
 * drain.
 */
#include "Systems/Processing.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Item/ItemType.hpp"
#include "Map/TileSize.hpp"
#include "Scenes/LandCore.hpp"
#include "Scenes/LandPictures.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/RecipeStacks.hpp"
#include "Systems/Sprite.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"
#include "Utils/jsonConverter.hpp"
#include "Utils/vectorUtils.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <type_traits>

namespace {

const sf::Color red(255, 0, 0, 255);
const sf::Color green(0, 255, 0, 255);

// An empty filter accepts everything; otherwise the whole ItemTypeMetaData must be equal, not just
// the item type.
bool matches(const std::optional<ItemTypeMetaData>& filter, const ItemTypeMetaData& itmd) {
    return !filter || *filter == itmd;
}

// The walk of one queue: n attempts, each success moved to the back.
template <class Attempt> void walkQueue(InserterQueue& queue, ecs::registry& reg, Attempt attempt) {
    // The size is fixed at the start so that an inserter moved to the back is not tried again in
    // the same walk. With [A, B, C] where A and C succeed, the queue becomes [B, C, A], then [B,
    // A, C]; B, which failed, is first next time.
    const std::size_t n = queue.size();
    std::size_t i = 0;
    for (std::size_t made = 0; made < n && i < queue.size(); ++made) {
        const ecs::entity e = queue[i];
        C_Inserter* c = reg.try_get<C_Inserter>(e);
        if (c != nullptr && attempt(*c)) {
            // After the erase the next entry sits at index i, so i advances only on a failure. The
            // entity was copied to e beforehand because the erase shifts the elements.
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            queue.push_back(e);
        } else {
            ++i;
        }
    }
}

using HandOver = C_Processing::HandOver;

// The first of the building's components in the hand-over order, found once and kept in its C_Processing.
HandOver handOverOf(const ecs::registry& reg, C_Processing& c) {
    // Unknown means not looked up yet, while None is a result and is kept like the others. A
    // component added after the first lookup is therefore not noticed unless the stored kind is
    // set back to Unknown.
    if (c.getHandOver() != HandOver::Unknown)
        return c.getHandOver();
    const ecs::entity e = c.getEntity();
    HandOver kind = HandOver::None;
    // The order decides for an entity with several of these components: one with both C_Belt and
    // C_ItemContainer is treated as a belt.
    if (reg.all_of<C_Belt>(e))
        kind = HandOver::Belt;
    else if (reg.all_of<C_Balancer>(e))
        kind = HandOver::Balancer;
    else if (reg.all_of<C_ItemContainer>(e))
        kind = HandOver::Container;
    else if (reg.all_of<C_ResourceCollector>(e))
        kind = HandOver::Collector;
    else if (reg.all_of<C_RecipeProcessing>(e))
        kind = HandOver::Assembler;
    else if (reg.all_of<C_Furnace>(e))
        kind = HandOver::Furnace;
    else if (reg.all_of<C_QualityImprover>(e))
        kind = HandOver::Improver;
    c.setHandOver(kind);
    return kind;
}

// The belt must have a C_Belt. The result is null when the assigned entity has no C_BeltPath, and
// callers have to test for that.
C_BeltPath* beltPathOf(ecs::registry& reg, ecs::entity belt) {
    return reg.try_get<C_BeltPath>(reg.get<C_Belt>(belt).m_beltPathAssigned);
}

// The recipe counts are read from the stored stacks (one per merged entry), so a delivery allocates nothing.
template <class Machine>
bool receiveInInputs(Machine& c, const Inventory& recipeInputs, const ItemTypeMetaData& itmd,
                     Systems::InfoWindowHooks& hooks) {
    // Slot i of m_inputs stands for one merged recipe entry, which holds as long as the slots are
    // built from the current recipe, as setRecipeOn does.
    QM_ASSERT(Systems::RecipeStacks::mergedSize(recipeInputs) == c.m_inputs.size());
    for (std::size_t i = 0; i < c.m_inputs.size(); ++i) {
        ItemStack& stack = c.m_inputs[i];
        if (!(stack.getITMD() == itmd))
            continue;
        const std::uint32_t needed = Systems::RecipeStacks::mergedCount(recipeInputs, stack);
        QM_ASSERT(needed > 0);
        // A slot holds at most what one run of the recipe needs. With 3 needed, a stack of 2 goes
        // to 3 and its text turns green; the next such item is refused.
        if (stack.getNb() >= needed)
            continue;
        stack.setNb(stack.getNb() + 1);
        if (c.m_widgetInfoWindow)
            hooks.setTileText(*c.m_widgetInfoWindow, "input" + std::to_string(i), std::to_string(stack.getNb()),
                              stack.getNb() < needed ? red : green);
        return true;
    }
    return false;
}

// Takes one item from the first non-empty slot that passes the filter, so without a filter the
// lower slots are drained first. Returns nullopt when nothing fits.
template <class Machine>
std::optional<ItemTypeMetaData> giveFromOutputs(Machine& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                                Systems::InfoWindowHooks& hooks) {
    for (std::size_t i = 0; i < c.m_outputs.size(); ++i) {
        ItemStack& stack = c.m_outputs[i];
        if (stack.getNb() == 0 || !matches(itmdAsked, stack.getITMD()))
            continue;
        stack.setNb(stack.getNb() - 1);
        if (c.m_widgetInfoWindow) {
            const std::string name = "output" + std::to_string(i);
            // An emptied slot stays in m_outputs with a count of 0, so it keeps its item type. The
            // window shows this as a half transparent image without a number.
            if (stack.getNb() == 0) {
                hooks.setTileText(*c.m_widgetInfoWindow, name, "", std::nullopt);
                hooks.setTileImageOpacity(*c.m_widgetInfoWindow, name, 0.5f);
            } else {
                hooks.setTileText(*c.m_widgetInfoWindow, name, std::to_string(stack.getNb()), std::nullopt);
            }
        }
        return stack.getITMD();
    }
    return std::nullopt;
}

// Tries to deliver the carried item to m_enttOutput and returns true only if the building took it.
// An inserter that is empty or still cooling down returns false without being marked as stuck.
bool inserterTryGiveItemStack(ecs::registry& reg, C_Inserter& c_inserter) {
    if (!c_inserter.m_itmdTransmitting || c_inserter.m_nbFrameLeft > 0)
        return false;
    const ecs::entity target = c_inserter.m_enttOutput;
    const ItemTypeMetaData& itmd = *c_inserter.m_itmdTransmitting;
    bool taken = false;
    if (auto* processing = reg.try_get<C_Processing>(target)) {
        Systems::InfoWindowHooks& hooks = processing->getScene().getInfoWindowHooks();
        switch (handOverOf(reg, *processing)) {
            case HandOver::Belt:
                // A belt without a path leaves taken false, so the inserter keeps its item and
                // becomes stuck.
                if (auto* bp = beltPathOf(reg, target))
                    taken = Systems::BeltPath::receiveItem(*bp, reg, itmd);
                break;
            case HandOver::Balancer:
                taken = Systems::Processing::receiveItem(reg.get<C_Balancer>(target), itmd, hooks);
                break;
            case HandOver::Container:
                taken = Systems::Processing::receiveItem(reg.get<C_ItemContainer>(target), itmd, hooks);
                break;
            case HandOver::Collector:
                taken = reg.get<C_ResourceCollector>(target).receiveItem(itmd);
                break;
            case HandOver::Assembler:
                taken = Systems::Processing::receiveItem(reg.get<C_RecipeProcessing>(target), itmd, hooks);
                break;
            case HandOver::Furnace:
                taken = Systems::Processing::receiveItem(reg.get<C_Furnace>(target), itmd, hooks);
                break;
            case HandOver::Improver:
                taken = Systems::Processing::receiveItem(reg.get<C_QualityImprover>(target), itmd, hooks);
                break;
            case HandOver::Unknown:
            case HandOver::None:
                break;
        }
    }
    // The item is dropped from the inserter only after the building has accepted it, so a refusal
    // never loses it. The full cooldown starts again here, before updateGraphics reads it.
    if (taken) {
        c_inserter.m_itmdTransmitting.reset();
        c_inserter.m_stuck = false;
        c_inserter.m_nbFrameLeft = c_inserter.m_CDFrame;
        Systems::Utils::updateGraphics(c_inserter);
        return true;
    }
    // The graphics are refreshed only when the state turns to stuck, so repeated refusals in later
    // walks cost no redraw work.
    if (!c_inserter.m_stuck) {
        c_inserter.m_stuck = true;
        Systems::Utils::updateGraphics(c_inserter);
    }
    return false;
}

// What a building of the taking queue's owner gives, found once per walk of its queue: the first of its
// components in the hand-over order.
class Source {
public:
    Source(ecs::registry& reg, C_Processing& from) : m_reg(reg), m_processing(from) {}

    std::optional<ItemTypeMetaData> give(const std::optional<ItemTypeMetaData>& filter) {
        // The lookup waits for the first request, so a walk whose inserters are all loaded
        // resolves nothing.
        if (!m_resolved)
            resolve();
        switch (m_kind) {
            case HandOver::Belt:
                return Systems::BeltPath::giveItem(*m_beltPath, m_reg, filter);
            case HandOver::Balancer:
                return Systems::Processing::giveItem(*m_balancer, filter, *m_hooks);
            case HandOver::Container:
                return Systems::Processing::giveItem(*m_container, filter, *m_hooks);
            case HandOver::Collector:
                return m_collector->giveItem(filter);
            case HandOver::Assembler:
                return Systems::Processing::giveItem(*m_assembler, filter, *m_hooks);
            case HandOver::Furnace:
                return Systems::Processing::giveItem(*m_furnace, filter, *m_hooks);
            case HandOver::Improver:
                return Systems::Processing::giveItem(*m_improver, filter, *m_hooks);
            case HandOver::Unknown:
            case HandOver::None:
                break;
        }
        return std::nullopt;
    }

private:
    // Fills only the pointer that belongs to m_kind; the other component pointers stay null and
    // give must not touch them. The pointers refer to storage of the registry, so a Source must
    // not outlive the walk it was made for.
    void resolve() {
        m_resolved = true;
        m_hooks = &m_processing.getScene().getInfoWindowHooks();
        const ecs::entity from = m_processing.getEntity();
        m_kind = handOverOf(m_reg, m_processing);
        switch (m_kind) {
            case HandOver::Belt:
                m_beltPath = beltPathOf(m_reg, from);
                // Only the local kind becomes None. The C_Processing still says Belt, so the next
                // walk looks for the path again.
                if (m_beltPath == nullptr)
                    m_kind = HandOver::None;
                break;
            case HandOver::Balancer:
                m_balancer = &m_reg.get<C_Balancer>(from);
                break;
            case HandOver::Container:
                m_container = &m_reg.get<C_ItemContainer>(from);
                break;
            case HandOver::Collector:
                m_collector = &m_reg.get<C_ResourceCollector>(from);
                break;
            case HandOver::Assembler:
                m_assembler = &m_reg.get<C_RecipeProcessing>(from);
                break;
            case HandOver::Furnace:
                m_furnace = &m_reg.get<C_Furnace>(from);
                break;
            case HandOver::Improver:
                m_improver = &m_reg.get<C_QualityImprover>(from);
                break;
            case HandOver::Unknown:
            case HandOver::None:
                break;
        }
    }

    ecs::registry& m_reg;
    C_Processing& m_processing;
    // Kept apart from m_kind because None is also a valid result of the lookup.
    bool m_resolved = false;
    HandOver m_kind = HandOver::None;
    Systems::InfoWindowHooks* m_hooks = nullptr;
    C_BeltPath* m_beltPath = nullptr;
    C_Balancer* m_balancer = nullptr;
    C_ItemContainer* m_container = nullptr;
    C_ResourceCollector* m_collector = nullptr;
    C_RecipeProcessing* m_assembler = nullptr;
    C_Furnace* m_furnace = nullptr;
    C_QualityImprover* m_improver = nullptr;
};

// Loads an empty inserter with one item that passes its filter. It does not touch m_nbFrameLeft,
// so picking up an item does not start a cooldown; delivery does that.
bool inserterTryReceiveItemStack(C_Inserter& c_inserter, ecs::entity from, Source& source) {
    if (c_inserter.m_itmdTransmitting)
        return false;
    QM_ASSERT(from == c_inserter.m_enttInput);
    const std::optional<ItemTypeMetaData>& filter = c_inserter.m_itmdAccepted;
    std::optional<ItemTypeMetaData> given = source.give(filter);
    if (!given)
        return false;
    // With a filter the carried item equals the filter, whose picture was already set by
    // connectInserter or changeItmd. Without one, the picture has to follow each item taken.
    if (!filter)
        Systems::Utils::showItem(c_inserter.m_spriteItem.picture(), *given, 48.f);
    c_inserter.m_itmdTransmitting = std::move(given);
    return true;
}

// Centres the origin and scales each axis on its own, so a picture of 48 by 24 shown at size 24
// gets the factors 0.5 and 1 and fills a square.
void showPicture(LandPictures& pictures, sf::Sprite& sprite, LandPicture picture, float size) {
    pictures.show(sprite, picture);
    const sf::FloatRect l = sprite.getLocalBounds();
    sprite.setOrigin(l.width / 2.f, l.height / 2.f);
    // An empty picture has bounds of 0, and dividing by them would give an infinite scale.
    if (l.width > 0.f && l.height > 0.f)
        sprite.setScale(size / l.width, size / l.height);
}

// The filter icon and its star at the middle of the arrow.
void setFilterIcon(C_Inserter& c, LandPictures& pictures, sf::Vector2f center) {
    // Cleared first so that the star of an earlier filter disappears when the new one has no
    // quality.
    c.m_drawStar = false;
    if (c.m_itmdAccepted) {
        Systems::Utils::showItem(c.m_spriteItemDetailedVisu, *c.m_itmdAccepted, 24.f);
        if (const auto& q = c.m_itmdAccepted->m_metaData.m_quality) {
            c.m_drawStar = true;
            // Any quality other than BRONZE or SILVER gets the gold star.
            const LandPicture star = q->quality == QualityEnum::BRONZE   ? LandPicture::BronzeStar
                                     : q->quality == QualityEnum::SILVER ? LandPicture::SilverStar
                                                                         : LandPicture::GoldStar;
            showPicture(pictures, c.m_spriteStarDetailedVisu, star, 12.f);
            c.m_spriteStarDetailedVisu.setColor(sf::Color(255, 255, 255, 200));
            c.m_spriteStarDetailedVisu.setPosition(center);
        }
    } else {
        showPicture(pictures, c.m_spriteItemDetailedVisu, LandPicture::AllItmd, 24.f);
    }
    c.m_spriteItemDetailedVisu.setColor(sf::Color(255, 255, 255, 150));
    c.m_spriteItemDetailedVisu.setPosition(center);
}

// setRecipe for each machine kind: a quality improver has no output list but an item being improved.
template <class Machine, class R>
void setRecipeOn(Machine& c, C_Sprite& c_sprite, const std::shared_ptr<const R>& recipe, float speedFactor) {
    // The shared pointers are compared, not the contents. Setting the same recipe again keeps the
    // stock and the progress of the machine.
    if (c.m_recipe == recipe)
        return;
    // From here on, everything that belonged to the old recipe is discarded, including items
    // already delivered. A furnace keeps its m_energy, which this function does not touch.
    c.m_recipe = recipe;
    c.m_producing = false;
    c.m_inputs.clear();
    if constexpr (std::is_same_v<Machine, C_QualityImprover>) {
        c.m_inputToImprove.reset();
        c.m_saveItmdToImprove.reset();
        c.m_output.reset();
    } else {
        c.m_outputs.clear();
    }
    // Without a recipe the slot lists stay empty, and the receiveItem functions of the machines
    // refuse every item until one is set.
    if (!recipe) {
        Systems::Sprite::setAnimation(c_sprite, std::nullopt);
        return;
    }
    c.m_nbFrameLeft = recipe->getNbFrame(speedFactor);
    // Copies the recipe's stacks with a count of 0, so the machine has a typed slot for each entry
    // before the first item arrives. A recipe input of 3 becomes a slot holding 0, and
    // receiveInInputs fills it up to 3.
    const auto emptied = [](const Inventory& from, std::vector<ItemStack>& to) {
        for (ItemStack s : from.getItemsWithoutConstraint()) {
            s.setNb(0);
            to.push_back(s);
        }
    };
    emptied(recipe->getInputs(), c.m_inputs);
    if constexpr (!std::is_same_v<Machine, C_QualityImprover>)
        emptied(recipe->getOutputs(), c.m_outputs);
}

} // namespace

namespace Systems::Processing {

// Serves the inserters that bring items to this building. Each successful one goes to the back of
// the queue, which shares limited room among them.
void processingHandleInputs(ecs::registry& reg, C_Processing& c_processing) {
    walkQueue(c_processing.inputsQueue(), reg, [&](C_Inserter& c) { return inserterTryGiveItemStack(reg, c); });
}

void processingHandleOutputs(ecs::registry& reg, C_Processing& c_processing) {
    const ecs::entity owner = c_processing.getEntity();
    // Nothing in the step adds or removes components, so what the owner gives is found once per walk.
    Source source(reg, c_processing);
    walkQueue(c_processing.outputsQueue(), reg,
              [&](C_Inserter& c) { return inserterTryReceiveItemStack(c, owner, source); });
}

// Sets up an inserter between the buildings on two tiles and registers it with both. Both tiles
// must hold a valid entity with C_Processing and C_Tileable, and the inserter entity must already
// have a C_Inserter with m_info set. loadInserter checks the tiles itself before it calls this.
void connectInserter(ecs::registry& reg, ecs::entity inserterEntt, sf::Vector2i tileFrom, sf::Vector2i tileTo,
                     const std::optional<ItemTypeMetaData>& itmdAccepted, const TileMapTerrain& tm) {
    const ecs::entity source = tm.getEntityAt(tileFrom);
    const ecs::entity target = tm.getEntityAt(tileTo);
    QM_ASSERT((reg.valid(source) && reg.all_of<C_Processing, C_Tileable>(source)));
    QM_ASSERT((reg.valid(target) && reg.all_of<C_Processing, C_Tileable>(target)));
    QM_ASSERT(reg.all_of<C_Inserter>(inserterEntt));
    const std::optional<QualityEnum> quality = qualityOf(reg, inserterEntt);
    LandPictures& pictures = reg.get<C_Processing>(source).getScene().getPictures();

    C_Inserter& c = reg.get<C_Inserter>(inserterEntt);
    c.m_tileFrom = tileFrom;
    c.m_tileTo = tileTo;
    c.m_enttInput = source;
    c.m_enttOutput = target;
    c.m_itmdAccepted = itmdAccepted;
    // Linking starts from an empty inserter with a full cooldown, so an item it may have carried
    // is discarded.
    c.m_itmdTransmitting.reset();
    c.m_CDFrame = c.m_info->getCDFrame(quality);
    c.m_nbFrameLeft = c.m_CDFrame;
    c.m_stuck = false;
    if (itmdAccepted)
        Systems::Utils::showItem(c.m_spriteItem.picture(), *itmdAccepted, 48.f);
    showPicture(pictures, c.m_spriteStuck.picture(), LandPicture::RedCross, 24.f);

    const auto& srcTileable = reg.get<C_Tileable>(source);
    const auto& dstTileable = reg.get<C_Tileable>(target);
    // The position inside the tile is in tile units, with the centre as default: tile {3, 2} with
    // {0.5, 0.5} gives {3.5, 2.5} * tilePx. It is looked up by the tile's place relative to the
    // building, since a building can cover several tiles.
    const sf::Vector2f start = reg.get<C_Processing>(source)
                                   .getPosProcessing()
                                   .getCustomPosOutputStart(srcTileable.getRelativeCooTile(tileFrom))
                                   .value_or(sf::Vector2f(0.5f, 0.5f));
    const sf::Vector2f end = reg.get<C_Processing>(target)
                                 .getPosProcessing()
                                 .getCustomPosInputEnd(dstTileable.getRelativeCooTile(tileTo))
                                 .value_or(sf::Vector2f(0.5f, 0.5f));
    c.m_posStartItem = (sf::Vector2f(tileFrom) + start) * tilePx;
    c.m_posEndItem = (sf::Vector2f(tileTo) + end) * tilePx;

    // Hand-over points closer than the circle leave the arrow ending at the item's end.
    const std::vector<sf::Vector2f> crossings =
        MyMaths::getIntersectionLineCircle(c.m_posStartItem, c.m_posEndItem, c.m_posEndItem, 16.f);
    // A start 64 away from the item's end crosses the circle once, so the arrow is 48 long and
    // stops 16 short. The item itself still travels the full way to m_posEndItem.
    const sf::Vector2f arrowEnd = crossings.size() == 1 ? crossings.front() : c.m_posEndItem;
    const float dist = MyMaths::getDistance(c.m_posStartItem, arrowEnd);
    // The fourth argument grows with the arrow up to a cap: a length of 48 gives 14.4, and from
    // 150 on it stays at 45.
    c.m_arrowDetailedVisu = Arrow(c.m_posStartItem, arrowEnd, 45, std::min(0.3f * dist, 45.f), 8.f,
                                  c.m_info->getColor(), 4.f, sf::Color::Black);
    const sf::Vector2f center = MyMaths::getMiddle(c.m_posStartItem, arrowEnd);
    setFilterIcon(c, pictures, center);
    c.m_CDDetailedVisu = CircleProgressBar(center, 12.f, 14.f, sf::Color(50, 50, 50, 255),
                                           sf::Color(100, 150, 100, 255), sf::Color(100, 100, 100, 255), 20);
    // This must come after the end points and the progress bar are set, because it places the
    // sprites between those points and writes its progress into the new bar.
    Systems::Utils::updateGraphics(c);

    reg.get<C_Processing>(source).addOutput(inserterEntt);
    reg.get<C_Processing>(target).addInput(inserterEntt);
}

// Restores the link of an inserter from saved data. Returns false and leaves the inserter
// unchanged when a tile does not hold the expected building. Only the filter is optional: at
// throws for any other key that is absent.
bool loadInserter(LandCore& sc, const nlohmann::json& json, ecs::registry& reg, ecs::entity inserterEntt,
                  const TileMapTerrain& tm) {
    std::optional<ItemTypeMetaData> itmdAccepted;
    if (json.contains("itmd_accepted"))
        itmdAccepted = json.at("itmd_accepted").get<ItemTypeMetaData>();
    const auto tileFrom = json.at("tile_from").get<sf::Vector2i>();
    const auto tileTo = json.at("tile_to").get<sf::Vector2i>();
    const auto idFrom = json.at("entity_from").get<std::uint32_t>();
    const auto idTo = json.at("entity_to").get<std::uint32_t>();

    // The building on the tile, when it is the one with that id and an inserter can attach to it.
    const auto holds = [&](sf::Vector2i tile, std::uint32_t id) {
        const ecs::entity e = tm.getEntityAt(tile);
        // The tile and the saved id must lead to the same entity. The component test matches what
        // connectInserter asserts, so bad data ends in a log entry instead of a failed assertion.
        return reg.valid(e) && reg.all_of<C_Processing, C_Tileable>(e) && sc.getEntityById(id) == e;
    };
    if (!holds(tileFrom, idFrom) || !holds(tileTo, idTo)) {
        const auto* c = reg.try_get<C_FromPresetEntity>(inserterEntt);
        // The log shows -1 for an inserter that has no id.
        const long long id = c != nullptr && c->m_id ? static_cast<long long>(*c->m_id) : -1;
        LOG_ERROR(logger, "Inserter {} not linked: tiles [{}, {}] and [{}, {}] do not hold the entities {} and {}", id,
                  tileFrom.x, tileFrom.y, tileTo.x, tileTo.y, idFrom, idTo);
        return false;
    }
    connectInserter(reg, inserterEntt, tileFrom, tileTo, itmdAccepted, tm);
    return true;
}

// Lists the item types the entity can hand out, without changing it. Recipe machines and furnaces
// list their output slots even at a count of 0, whereas a balancer or container lists only what it
// holds now. A quality improver gives an empty list, as does an invalid entity.
std::vector<ItemTypeMetaData> getPossibleITMDOutput(const ecs::registry& reg, ecs::entity entt) {
    std::vector<ItemTypeMetaData> result;
    if (!reg.valid(entt))
        return result;
    if (const auto* c = reg.try_get<C_RecipeProcessing>(entt)) {
        for (const ItemStack& s : c->m_outputs)
            result.push_back(s.getITMD());
    } else if (const auto* f = reg.try_get<C_Furnace>(entt)) {
        for (const ItemStack& s : f->m_outputs)
            result.push_back(s.getITMD());
    } else if (reg.all_of<C_QualityImprover>(entt)) {
    } else if (const auto* b = reg.try_get<C_Belt>(entt)) {
        if (const auto* bp = reg.try_get<C_BeltPath>(b->m_beltPathAssigned))
            result = Systems::BeltPath::getPossibleITMDOutputs(*bp);
    } else if (const auto* bal = reg.try_get<C_Balancer>(entt)) {
        if (bal->m_itmdInside)
            result.push_back(*bal->m_itmdInside);
    } else if (const auto* ic = reg.try_get<C_ItemContainer>(entt)) {
        for (const ItemStack& s : ic->m_inv.getItemsWithoutConstraint())
            result.push_back(s.getITMD());
    } else if (const auto* rc = reg.try_get<C_ResourceCollector>(entt)) {
        result = rc->getPossibleITMDOutputs();
    }
    return result;
}

bool receiveItem(C_RecipeProcessing& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks) {
    if (!c.m_recipe)
        return false;
    return receiveInInputs(c, c.m_recipe->getInputs(), itmd, hooks);
}

// Recipe inputs come before fuel, so an item that is both fills its input slot first and is burnt
// only once that slot is full.
bool receiveItem(C_Furnace& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks) {
    if (!c.m_recipe)
        return false;
    if (receiveInInputs(c, c.m_recipe->getInputs(), itmd, hooks))
        return true;
    const std::uint32_t consumed = c.m_recipe->getConsumedEnergy();
    // Fuel is refused as soon as the energy covers one run, but a single item may overshoot: with
    // 100 consumed, 90 stored and a fuel worth 50, the energy rises to 140 and the next fuel is
    // refused.
    if (c.m_energy >= consumed || !itmd.getIT()->isFuel())
        return false;
    // The sum is made in float and cut back to an integer, so a fraction is lost. The dereference
    // relies on a fuel item having an energy value.
    c.m_energy = static_cast<std::uint32_t>(static_cast<float>(c.m_energy) + *itmd.getIT()->getEnergy());
    if (c.m_widgetInfoWindow)
        hooks.setEnergy(*c.m_widgetInfoWindow, c.m_energy, consumed);
    return true;
}

bool receiveItem(C_QualityImprover& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks) {
    if (!c.m_recipe)
        return false;
    if (receiveInInputs(c, c.m_recipe->getInputs(), itmd, hooks))
        return true;
    // Only one item to improve is held at a time. It is compared by item type alone, so its
    // quality does not matter here, unlike for the recipe inputs above.
    if (c.m_inputToImprove || itmd.getIT() != c.m_recipe->getItToImprove())
        return false;
    c.m_inputToImprove = ItemStack(itmd, 1);
    if (c.m_widgetInfoWindow)
        hooks.showStack(*c.m_widgetInfoWindow, "inputToImprove", c.m_inputToImprove);
    return true;
}

bool receiveItem(C_ItemContainer& c, const ItemTypeMetaData& itmd, InfoWindowHooks& hooks) {
    ItemStack stack(itmd, 1);
    // The inventory takes what fits out of the stack, so a remaining count of 1 means there was no
    // room and the item stays with the inserter.
    c.m_inv.addAllYouCanOf(stack);
    if (stack.getNb() != 0)
        return false;
    if (c.m_widgetInfoWindow)
        hooks.resyncContainer(*c.m_widgetInfoWindow, c.m_inv);
    return true;
}

// Holds a single item. The cooldown is not checked here, so a new item may enter while giveItem is
// still waiting for m_nbFrameLeftNewItem to reach 0.
bool receiveItem(C_Balancer& c, const ItemTypeMetaData& itmd, InfoWindowHooks&) {
    if (c.m_itmdInside)
        return false;
    c.m_itmdInside = itmd;
    return true;
}

std::optional<ItemTypeMetaData> giveItem(C_RecipeProcessing& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks) {
    return giveFromOutputs(c, itmdAsked, hooks);
}

std::optional<ItemTypeMetaData> giveItem(C_Furnace& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks) {
    return giveFromOutputs(c, itmdAsked, hooks);
}

std::optional<ItemTypeMetaData> giveItem(C_QualityImprover& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks) {
    if (!c.m_output || !matches(itmdAsked, c.m_output->getITMD()))
        return std::nullopt;
    // The item is copied out before reset destroys the stack it comes from.
    ItemTypeMetaData given = c.m_output->getITMD();
    c.m_output.reset();
    if (c.m_widgetInfoWindow) {
        // After the output is taken, the window shows the saved item type faintly if there is one,
        // and otherwise an empty tile.
        if (c.m_saveItmdToImprove)
            hooks.showItemKind(*c.m_widgetInfoWindow, "output", *c.m_saveItmdToImprove, 0.5f);
        else
            hooks.showStack(*c.m_widgetInfoWindow, "output", std::nullopt);
    }
    return given;
}

std::optional<ItemTypeMetaData> giveItem(C_ItemContainer& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks& hooks) {
    // The inventory applies the filter and picks the item; the window is refreshed only if
    // something really left.
    std::optional<ItemTypeMetaData> given = c.m_inv.giveItem(itmdAsked);
    if (given && c.m_widgetInfoWindow)
        hooks.resyncContainer(*c.m_widgetInfoWindow, c.m_inv);
    return given;
}

std::optional<ItemTypeMetaData> giveItem(C_Balancer& c, const std::optional<ItemTypeMetaData>& itmdAsked,
                                         InfoWindowHooks&) {
    if (!c.m_itmdInside || c.m_nbFrameLeftNewItem != 0 || !matches(itmdAsked, *c.m_itmdInside))
        return std::nullopt;
    std::optional<ItemTypeMetaData> given = std::move(c.m_itmdInside);
    // Moving from an optional leaves it engaged, so without this reset the balancer would still
    // count as full.
    c.m_itmdInside.reset();
    // The wait begins when an item leaves, which spaces out the items the balancer hands on.
    c.m_nbFrameLeftNewItem = c.m_CDFrameNewItem;
    return given;
}

} // namespace Systems::Processing

namespace Systems::Utils {

// Places the item and the stuck mark along the way according to the elapsed cooldown: with
// m_CDFrame 40 and 10 frames left, d is 0.75. The min keeps d from dropping below 0 if more frames
// are left than the cooldown has. Call it after changing m_nbFrameLeft, m_stuck or the end points.
void updateGraphics(C_Inserter& c) {
    // A cooldown of 0 shows the item at its end.
    const float d = c.m_CDFrame == 0 ? 1.f
                                     : static_cast<float>(c.m_CDFrame - std::min(c.m_nbFrameLeft, c.m_CDFrame)) /
                                           static_cast<float>(c.m_CDFrame);
    const sf::Vector2f pos = MyMaths::linInterpolate(c.m_posStartItem, c.m_posEndItem, d);
    c.m_spriteItem.setPosition(pos);
    c.m_spriteStuck.setPosition(pos);
    c.m_CDDetailedVisu.setProgressColor(c.m_stuck ? sf::Color(255, 0, 0, 255) : sf::Color(100, 150, 100, 255));
    c.m_CDDetailedVisu.setProgress(d);
}

bool isMouseOn(const C_Inserter& c, sf::Vector2f mousePos) {
    return c.m_CDDetailedVisu.isMouseOn(mousePos) || c.m_arrowDetailedVisu.isMouseOn(mousePos);
}

// Covers the arrow and the progress circle together; the outline of an inserter is drawn around
// this rectangle.
sf::FloatRect getBounds(const C_Inserter& c) {
    return MyMaths::getOutBounds(c.m_arrowDetailedVisu.getBounds(), c.m_CDDetailedVisu.getBounds());
}

// Changes the filter of an inserter that is already connected. Any carried item is discarded,
// since it may not pass the new filter, and the cooldown starts over with the given quality.
void changeItmd(C_Inserter& c, std::optional<QualityEnum> quality, const std::optional<ItemTypeMetaData>& itmdAccepted,
                LandPictures& pictures) {
    c.m_itmdAccepted = itmdAccepted;
    c.m_CDFrame = c.m_info->getCDFrame(quality);
    c.m_nbFrameLeft = c.m_CDFrame;
    c.m_stuck = false;
    c.m_itmdTransmitting.reset();
    if (itmdAccepted)
        showItem(c.m_spriteItem.picture(), *itmdAccepted, 48.f);
    // The icon already stands at the middle of the arrow, where connectInserter put it, so its own
    // position serves as the centre for the icon and the star.
    setFilterIcon(c, pictures, c.m_spriteItemDetailedVisu.getPosition());
    updateGraphics(c);
}

void showItem(sf::Sprite& sprite, const ItemTypeMetaData& itmd, float size) {
    const TextureSheetSFML& sheet = TextureLoader::get().getTextureItemsSFML();
    if (const sf::Texture* texture = sheet.tryGetTexture())
        sprite.setTexture(*texture);
    // The rectangle has to be set before the bounds are read, because the local bounds of a sprite
    // follow its texture rectangle.
    sprite.setTextureRect(sheet.getSheet(itmd.getIT()->getIndexTexture()));
    const sf::FloatRect l = sprite.getLocalBounds();
    sprite.setOrigin(l.width / 2.f, l.height / 2.f);
    if (l.width > 0.f && l.height > 0.f)
        sprite.setScale(size / l.width, size / l.height);
}

} // namespace Systems::Utils

namespace Systems {

// Returns nullopt for an entity without a C_Quality, which callers pass on as having no quality.
std::optional<QualityEnum> qualityOf(const ecs::registry& reg, ecs::entity e) {
    if (const auto* q = reg.try_get<C_Quality>(e))
        return q->m_quality;
    return std::nullopt;
}

void setRecipe(C_RecipeProcessing& c, C_Sprite& c_sprite, const std::shared_ptr<const Recipe>& recipe,
               float speedFactor) {
    setRecipeOn(c, c_sprite, recipe, speedFactor);
}

void setRecipe(C_Furnace& c, C_Sprite& c_sprite, const std::shared_ptr<const FurnaceRecipe>& recipe,
               float speedFactor) {
    setRecipeOn(c, c_sprite, recipe, speedFactor);
}

// Unlike the other two overloads, this one prepares no output slots, but clears the item being
// improved and the finished one.
void setRecipe(C_QualityImprover& c, C_Sprite& c_sprite, const std::shared_ptr<const QualityRecipe>& recipe,
               float speedFactor) {
    setRecipeOn(c, c_sprite, recipe, speedFactor);
}

} // namespace Systems
