/*
 * Runs a machine that consumes a recipe's ingredients to reroll the quality of one item at a time.
 * The item waits in m_inputToImprove, moves to m_saveItmdToImprove while the improvement runs, and
 * ends in m_output with its new quality, from where giveItem takes it. Each of the three places is
 * an optional whose absence means empty, both here and in the save.
 */
#include "QualityImprover.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <bit>
#include <stdexcept>

namespace offlineComp {

namespace {

// Only a missing key means an empty slot; a key that holds null or another non-object value fails
// the load.
std::optional<ItemStack> readOptionalStack(const nlohmann::json& record, const char* key, const Where& where) {
    if (!record.contains(key))
        return std::nullopt;
    const auto& value = record.at(key);
    if (!value.is_object())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not a stack");
    return value.get<ItemStack>();
}

} // namespace

QualityImprover::QualityImprover(unsigned id, nlohmann::json& entity)
    : QualityImprover(id, entity, resolveKind(entity, Where{"entity", id})) {}

QualityImprover::QualityImprover(unsigned id, nlohmann::json& entity, const EntityKind& kind)
    : BatchMachine(id, entity) {
    const Where where{"entity", id};
    const auto& record = requireObject(entity, "c_quality_improver", where);
    if (!record.contains("recipe"))
        return;
    // As for an unset recipe, one that raises invalid_argument leaves the machine idle, and the
    // slots are not read.
    try {
        m_recipe = DataLoader::getQualityRecipe(record.at("recipe").get<QualityRecipeEnum>());
    } catch (const std::invalid_argument& e) {
        LOG_ERROR(logger, "{}", e.what());
        return;
    }
    const auto info = kind.type ? kind.type->getQualityImproverInfo() : nullptr;
    if (!info)
        failKey(where, "itmd_built_from", "names no quality improver kind");
    loadCraft(record, *m_recipe, where);
    m_nbFrameProduction = m_recipe->getNbFrame(info->getFactorSpeed(kind.quality));
    m_factorChance = info->getFactorChance(kind.quality);
    m_output = readOptionalStack(record, "output", where);
    m_saveItmdToImprove = readOptionalItmd(record, "save_itmd_to_improve", where);
    m_inputToImprove = readOptionalStack(record, "input_to_improve", where);
    // changeState dereferences the saved item when an improvement ends, so a record that is
    // producing without one is refused here.
    if (m_producing && !m_saveItmdToImprove)
        failKey(where, "save_itmd_to_improve", "is missing while an improvement is under way");
}

std::optional<ItemTypeMetaData> QualityImprover::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked, unsigned&) {
    if (!m_output || m_output->getNb() == 0 || (itmdAsked && !(*itmdAsked == m_output->getITMD())))
        return std::nullopt;
    std::optional<ItemTypeMetaData> item = std::move(m_output->getITMD());
    // The slot is emptied rather than left as a stack of 0, since changeState ends the next
    // improvement only when m_output is absent.
    m_output.reset();
    return item;
}

bool QualityImprover::receiveItem(const ItemTypeMetaData& itmd, unsigned&) {
    if (!m_recipe)
        return false;
    if (receiveInput(itmd))
        return true;
    // Only the item type is compared, so the item may arrive with any quality. The slot holds one
    // item and is freed when an improvement starts, so the next item can wait during the current
    // one.
    if (!m_inputToImprove && itmd.getIT() == m_recipe->getItToImprove()) {
        m_inputToImprove = ItemStack(itmd, 1);
        return true;
    }
    return false;
}

bool QualityImprover::changeState(xoroshiro128plus& randomGen) {
    if (!m_recipe)
        return false;
    bool changed = false;
    // While the output is occupied, the finished improvement waits and no roll is made, so the
    // generator is not advanced early.
    if (m_producing && m_nbFrameLeft == 0 && !m_output) {
        ItemTypeMetaData item = std::move(*m_saveItmdToImprove);
        m_saveItmdToImprove.reset();
        const auto& quality = item.m_metaData.m_quality;
        const auto rolled = QualityRecipe::rollQuality(quality ? std::optional(quality->quality) : std::nullopt,
                                                       m_factorChance, randomGen);
        // An empty roll leaves the item with the quality it came with. The old quality is read
        // through a reference into item, so this write must come after the roll.
        if (rolled)
            item.m_metaData.m_quality = MetaDataItem::Quality{*rolled};
        m_output = ItemStack(std::move(item), 1);
        // The countdown is refilled at the end of an improvement, ready for the next start, which
        // only sets m_producing.
        m_nbFrameLeft = m_nbFrameProduction;
        m_producing = false;
        changed = true;
    }
    // An occupied output does not prevent a start: with one item just put in m_output and another
    // waiting, the same call begins the second improvement, which can then end only once m_output
    // is taken.
    if (!m_producing && m_inputToImprove && inputsReady()) {
        consumeInputs();
        m_saveItmdToImprove = m_inputToImprove->getITMD();
        m_inputToImprove.reset();
        m_producing = true;
        changed = true;
    }
    return changed;
}

void QualityImprover::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& record = m_mutableJson->at("c_quality_improver");
    if (!m_recipe) {
        saveIdle(record);
    } else {
        saveCraft(record);
    }
    // An empty slot must lose its key: a null in its place would be refused at the next load, and
    // an old value would bring back an item that has left.
    const auto writeOrErase = [&record](const char* key, const auto& value) {
        if (value)
            record[key] = *value;
        else
            record.erase(key);
    };
    writeOrErase("output", m_output);
    writeOrErase("save_itmd_to_improve", m_saveItmdToImprove);
    writeOrErase("input_to_improve", m_inputToImprove);
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size. The
// land's generator is part of the phase of the group every improver belongs to.
static_assert(sizeof(QualityImprover) == 368, "a field is missing from the phase");

void QualityImprover::hashPhase(PhaseHash& hash) const {
    hashCraft(hash);
    hash.add(m_recipe.get());
    // The bit pattern is used here and in samePhase so that both agree: 0.0 and -0.0 compare equal
    // as floats but would hash differently.
    hash.add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(m_factorChance)));
    hash.add(m_inputToImprove);
    hash.add(m_saveItmdToImprove);
    hash.add(m_output);
}

bool QualityImprover::samePhase(const QualityImprover& other) const {
    return sameCraft(other) && m_recipe == other.m_recipe &&
           std::bit_cast<std::uint32_t>(m_factorChance) == std::bit_cast<std::uint32_t>(other.m_factorChance) &&
           sameStack(m_inputToImprove, other.m_inputToImprove) && m_saveItmdToImprove == other.m_saveItmdToImprove &&
           sameStack(m_output, other.m_output);
}

} // namespace offlineComp
