/*
 * Advances the game by one step in updateUPS and refreshes time-driven visuals in updateRPS. The
 * step goes through the registry in a set order: sprites, input queues, output queues, belt paths,
 * then collectors, machines, balancers and inserters. Machines with a recipe share a cycle kept in
 * m_producing and m_nbFrameLeft: a batch starts when its inputs suffice, counts down, waits at
 * zero until the output is empty, then emits and reloads the counter. Info windows are written
 * through InfoWindowHooks, and only while m_widgetInfoWindow is set.
 */
#include "Systems/Update.hpp"

#include "Components/C_BeltPath.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Scenes/LandPictures.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Processing.hpp"
#include "Systems/RecipeStacks.hpp"
#include "Systems/Sprite.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

namespace Systems::Update {

namespace {

// Progress bars are green while a batch counts down and red once its counter has reached zero,
// whether it emitted or is still waiting.
const sf::Color barGreen(0, 255, 0, 255);
const sf::Color barRed(255, 0, 0, 255);

InfoWindowHooks& noHooks() {
    static InfoWindowHooks hooks;
    return hooks;
}

std::string indexed(const char* name, std::size_t i) {
    return name + std::to_string(i);
}

std::uint8_t blinkAlpha(sf::Time t) {
    // The sine is mapped from -1..1 to 0..255, so the cast stays in range: t = 0 gives 127, the
    // crest 255.
    return static_cast<std::uint8_t>(127.5 * (std::sin(4.0 * t.asSeconds()) + 1.0));
}

using Systems::RecipeStacks::mergedCount;
using Systems::RecipeStacks::mergedSize;

// Block A of an assembling machine or furnace: count down, emit when the outputs are empty.
template <class Machine>
void countDownAndEmit(Machine& c, C_Sprite& c_sprite, std::uint32_t batchLength, InfoWindowHooks& hooks) {
    // With a batch of 60 steps, the counter starts at 60, reaches 0 on the 60th call, and the
    // outputs are filled in that same call. If any output still holds items, the counter stays at
    // 0 with m_producing true, and the test is repeated each step until they are taken.
    if (c.m_nbFrameLeft > 0) {
        --c.m_nbFrameLeft;
        if (c.m_widgetInfoWindow)
            hooks.setProgressBar(*c.m_widgetInfoWindow, batchLength - c.m_nbFrameLeft, batchLength, barGreen);
    }
    if (c.m_nbFrameLeft != 0)
        return;
    bool outputsEmpty = true;
    for (const ItemStack& s : c.m_outputs)
        outputsEmpty = outputsEmpty && s.getNb() == 0;
    if (outputsEmpty) {
        const Inventory& recipeOutputs = c.m_recipe->getOutputs();
        QM_ASSERT(mergedSize(recipeOutputs) == c.m_outputs.size());
        for (std::size_t i = 0; i < c.m_outputs.size(); ++i) {
            const std::uint32_t nb = mergedCount(recipeOutputs, c.m_outputs[i]);
            QM_ASSERT(nb > 0);
            c.m_outputs[i].setNb(nb);
            if (c.m_widgetInfoWindow) {
                hooks.setTileImageOpacity(*c.m_widgetInfoWindow, indexed("output", i), 1.f);
                hooks.setTileText(*c.m_widgetInfoWindow, indexed("output", i), std::to_string(c.m_outputs[i].getNb()),
                                  std::nullopt);
            }
        }
        // Starting a batch does not set the counter, so it must be reloaded here for the next one.
        // This also brings the red bar below back to zero.
        c.m_nbFrameLeft = batchLength;
        c.m_producing = false;
    }
    if (c.m_widgetInfoWindow)
        hooks.setProgressBar(*c.m_widgetInfoWindow, batchLength - c.m_nbFrameLeft, batchLength, barRed);
    // Clearing the animation lets startDistortion install a new one, with the current speed, when
    // the next batch begins.
    if (c_sprite.m_animation)
        Systems::Sprite::setAnimation(c_sprite, std::nullopt);
}

// Whether every input holds its recipe count.
template <class Machine> bool hasAllInputs(const Machine& c, const Inventory& recipeInputs) {
    QM_ASSERT(mergedSize(recipeInputs) == c.m_inputs.size());
    for (std::size_t i = 0; i < c.m_inputs.size(); ++i) {
        // A needed count of zero would mean a slot whose item the recipe lacks, and would let the
        // test below pass without any stock.
        const std::uint32_t needed = mergedCount(recipeInputs, c.m_inputs[i]);
        QM_ASSERT(needed > 0);
        if (c.m_inputs[i].getNb() < needed)
            return false;
    }
    return true;
}

template <class Machine>
void consumeInputs(Machine& c, const Inventory& recipeInputs, InfoWindowHooks& hooks, bool writeZero) {
    for (std::size_t i = 0; i < c.m_inputs.size(); ++i) {
        // Relies on hasAllInputs having passed just before; otherwise the subtraction would go
        // below zero. writeZero changes the text shown, not the count kept.
        c.m_inputs[i].setNb(c.m_inputs[i].getNb() - mergedCount(recipeInputs, c.m_inputs[i]));
        if (c.m_widgetInfoWindow)
            hooks.setTileText(*c.m_widgetInfoWindow, indexed("input", i),
                              writeZero ? "0" : std::to_string(c.m_inputs[i].getNb()), barRed);
    }
}

// The cell a belt shows at a time, for its sheet's cell count: the same for every belt of one sheet, so the step
// computes it once per cell count.
class BeltCell {
public:
    explicit BeltCell(sf::Time timeUPSRelative) : m_seconds(timeUPSRelative.asSeconds()) {}

    unsigned int of(unsigned int nbSheet) {
        // The empty optional differs from any count, so the first call computes. The cells go
        // round once per second of the given time: 8 cells at 2.3 s give 18, and 18 % 8 is cell 2.
        // nbSheet is the divisor and must not be zero.
        if (nbSheet != m_nbSheet) {
            m_nbSheet = nbSheet;
            const auto cell = static_cast<std::int32_t>(static_cast<float>(nbSheet) * m_seconds);
            m_index = static_cast<unsigned int>(cell) % nbSheet;
        }
        return m_index;
    }

private:
    float m_seconds;
    std::optional<unsigned int> m_nbSheet;
    unsigned int m_index = 0;
};

// A belt shows the time's cell of its sheet, through the cell it remembers, so that most steps leave its sprite
// unread. A belt has no animation.
void updateBeltSprite(C_Belt& c_belt, C_Sprite& c_sprite, BeltCell& beltCell) {
    // A remembered count of zero means that nothing is remembered yet. Code that changes the
    // sprite's cell or sheet elsewhere should zero m_nbCellShown, or this early return hides the
    // change until the time's cell moves on.
    if (c_belt.m_nbCellShown != 0 && beltCell.of(c_belt.m_nbCellShown) == c_belt.m_cellShown)
        return;
    SpriteSheetSFML& s = c_sprite.m_sprite;
    const TextureSheetSFML* ts = s.getTextureSheetSFML();
    QM_ASSERT(ts);
    const unsigned int index = beltCell.of(ts->getNbSheet());
    if (index != s.getIndexTexture())
        s.setIndexTexture(index);
    c_belt.m_cellShown = index;
    c_belt.m_nbCellShown = ts->getNbSheet();
}

// Any other sprite: its next cell while processing, and its animation.
void updateSprite(C_Sprite& c_sprite) {
    SpriteSheetSFML& s = c_sprite.m_sprite;
    if (c_sprite.m_processing)
        s.increaseFrame();
    if (!c_sprite.m_animation)
        return;
    const C_Sprite::Animation& anim = *c_sprite.m_animation;
    ++c_sprite.m_numFrameAnim;
    if (c_sprite.m_numFrameAnim >= anim.framePerCycle)
        c_sprite.m_numFrameAnim = 0;
    if (anim.type == C_Sprite::Animation::Type::VIBRATION) {
        // The sprite jumps only when the counter wraps: with framePerCycle 3, once every three
        // steps.
        if (c_sprite.m_numFrameAnim != 0)
            return;
        // A rand value of 1073741824 gives an angle of pi, which shifts the sprite left by its
        // width times the amplitude. Offsets start from m_savePos, so the jumps do not add up to a
        // drift.
        const float a = static_cast<float>(std::rand()) / 2147483648.f * 2.f * std::numbers::pi_v<float>;
        const sf::FloatRect b = s.getGlobalBounds();
        s.setPosition(c_sprite.m_savePos.x + std::cos(a) * b.width * anim.amplitude,
                      c_sprite.m_savePos.y + std::sin(a) * b.height * anim.amplitude);
    } else {
        const float x = static_cast<float>(c_sprite.m_numFrameAnim) /
                        static_cast<float>(std::max<std::uint32_t>(1, anim.framePerCycle));
        const float amplitude = anim.amplitude > 0.f ? anim.amplitude : 0.f;
        const float twoPiX = 2.f * std::numbers::pi_v<float> * x;
        const float s1 = std::sin(twoPiX) * amplitude;
        // A cosine moved by a quarter turn is minus the sine, so the sprite widens while it
        // flattens and the reverse. A quarter into the cycle, with amplitude 0.05, the width is
        // scaled by 1.05 and the height by 0.95, both from m_saveScale so that nothing
        // accumulates.
        const float s2 = std::cos(twoPiX + std::numbers::pi_v<float> / 2.f) * amplitude;
        s.setScale(c_sprite.m_saveScale.x * (1.f + s1), c_sprite.m_saveScale.y * (1.f + s2));
    }
}

void startDistortion(C_Sprite& c_sprite, float base, float speed, float amplitude) {
    // An animation already running is left alone. Faster machines get shorter cycles: base 150 at
    // speed 1.5 gives 100 steps, any fraction being cut, so speed has to be above zero.
    if (!c_sprite.m_animation)
        Systems::Sprite::setAnimation(c_sprite,
                                      C_Sprite::Animation{C_Sprite::Animation::Type::DISTORTION,
                                                          static_cast<std::uint32_t>(base / speed), amplitude});
}

} // namespace

void updateUPS(ecs::registry& reg, sf::Time timeUPSRelative, xoroshiro128plus& randomGen) {
    updateUPS(reg, timeUPSRelative, randomGen, noHooks());
}

// Nothing in the step adds or removes components, so the loops walk their views with each(). The belts' sprites
// are walked apart from the others, through their belts: a belt never has an animation, so the other sprites still
// draw from rand in their storage order.
void updateUPS(ecs::registry& reg, sf::Time timeUPSRelative, xoroshiro128plus& randomGen, InfoWindowHooks& hooks) {
    BeltCell beltCell(timeUPSRelative);
    // Sprites come before the machines, so an animation that a machine sets in this step is first
    // advanced by updateSprite in the next one.
    reg.view<C_Belt, C_Sprite>().each([&](C_Belt& b, C_Sprite& s) { updateBeltSprite(b, s, beltCell); });
    reg.view<C_Sprite>(ecs::exclude<C_Belt>).each([&](C_Sprite& s) { updateSprite(s); });
    // Most buildings have no inserter on a side: such a side costs one read.
    reg.view<C_Processing>().each([&](C_Processing& c) {
        if (!c.inputsQueue().empty())
            Systems::Processing::processingHandleInputs(reg, c);
    });
    // A second pass, so that the inputs of all buildings are handled before the outputs of any.
    // Merging the two loops would change the order of transfers between buildings.
    reg.view<C_Processing>().each([&](C_Processing& c) {
        if (!c.outputsQueue().empty())
            Systems::Processing::processingHandleOutputs(reg, c);
    });
    reg.view<C_BeltPath>().each([&](C_BeltPath& c) { Systems::BeltPath::updateItems(c, reg); });
    // Entities with C_Preview are kept out of this loop and the ones below, so they produce
    // nothing, though their sprites were updated above.
    reg.view<C_ResourceCollector, C_Sprite>(ecs::exclude<C_Preview>).each([&](C_ResourceCollector& c, C_Sprite& s) {
        updateUPS(c, s);
    });
    reg.view<C_RecipeProcessing, C_Sprite>(ecs::exclude<C_Preview>)
        .each([&](ecs::entity e, C_RecipeProcessing& c, C_Sprite& s) { updateUPS(c, s, qualityOf(reg, e), hooks); });
    reg.view<C_Furnace, C_Sprite>(ecs::exclude<C_Preview>).each([&](ecs::entity e, C_Furnace& c, C_Sprite& s) {
        updateUPS(c, s, qualityOf(reg, e), hooks);
    });
    reg.view<C_QualityImprover, C_Sprite>(ecs::exclude<C_Preview>)
        .each([&](ecs::entity e, C_QualityImprover& c, C_Sprite& s) {
            updateUPS(c, s, qualityOf(reg, e), randomGen, hooks);
        });
    reg.view<C_Balancer>(ecs::exclude<C_Preview>).each([&](C_Balancer& c) { updateUPS(c); });
    reg.view<C_Inserter>(ecs::exclude<C_Preview>).each([&](C_Inserter& c) { updateUPS(c); });
}

// Nothing here adds or removes components either: the views are walked with each().
void updateRPS(ecs::registry& reg, sf::Time onlyIncreasingTime, sf::Time elaspedTime, LandPictures& pictures) {
    // onlyIncreasingTime is a point on a clock, from which the blinking is computed without stored
    // state. elaspedTime is a duration, taken off the star cooldown.
    reg.view<C_Outline>().each([&](C_Outline& c) { updateRPS(c, onlyIncreasingTime); });
    reg.view<C_RecipeProcessing>().each([&](C_RecipeProcessing& c) { updateRPS(c, onlyIncreasingTime); });
    reg.view<C_Furnace>().each([&](C_Furnace& c) { updateRPS(c, onlyIncreasingTime); });
    reg.view<C_QualityImprover>().each([&](C_QualityImprover& c) { updateRPS(c, onlyIncreasingTime); });
    reg.view<C_Quality, C_Sprite>().each(
        [&](C_Quality& c, const C_Sprite& s) { updateRPS(c, s, elaspedTime, pictures); });
}

void updateUPS(C_Sprite& c_sprite, C_Belt* c_belt, sf::Time timeUPSRelative) {
    if (c_belt != nullptr) {
        BeltCell beltCell(timeUPSRelative);
        updateBeltSprite(*c_belt, c_sprite, beltCell);
    } else {
        updateSprite(c_sprite);
    }
}

void updateUPS(C_ResourceCollector& c, C_Sprite& c_sprite) {
    bool decreased = false;
    for (C_ResourceCollector::ProductionStruct& p : c.getProds()) {
        if (p.nbFrameLeft > 0) {
            --p.nbFrameLeft;
            decreased = true;
        }
    }
    // The step that takes the last running counter from 1 to 0 still counts as decreased, so the
    // animation is removed one step later.
    if (!decreased && c_sprite.m_animation)
        Systems::Sprite::setAnimation(c_sprite, std::nullopt);
    else if (decreased && !c_sprite.m_animation)
        Systems::Sprite::setAnimation(c_sprite, C_Sprite::Animation{C_Sprite::Animation::Type::VIBRATION, 3, 0.005f});
    c.updateGUI();
}

// Runs the batch in progress of a machine with a recipe; the speed when the machine is idle and holds every input
// of its recipe, so it may start the next batch.
template <class Machine>
std::optional<float> readyForNextBatch(Machine& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality,
                                       InfoWindowHooks& hooks) {
    if (!c.m_recipe)
        return std::nullopt;
    const float speed = c.m_info->getFactorSpeed(quality);
    // Running the batch first lets a machine that emits now start its next batch in the same step,
    // since m_producing is read again below.
    if (c.m_producing)
        countDownAndEmit(c, c_sprite, c.m_recipe->getNbFrame(speed), hooks);
    if (c.m_producing || !hasAllInputs(c, c.m_recipe->getInputs()))
        return std::nullopt;
    return speed;
}

void updateUPS(C_RecipeProcessing& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality, InfoWindowHooks& hooks) {
    const std::optional<float> speed = readyForNextBatch(c, c_sprite, quality, hooks);
    if (!speed)
        return;
    consumeInputs(c, c.m_recipe->getInputs(), hooks, false);
    c.m_producing = true;
    startDistortion(c_sprite, 150.f, *speed, 0.05f);
}

void updateUPS(C_Furnace& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality, InfoWindowHooks& hooks) {
    const std::optional<float> speed = readyForNextBatch(c, c_sprite, quality, hooks);
    if (!speed)
        return;
    const std::uint32_t consumed = c.m_recipe->getConsumedEnergy();
    // Tested before anything is taken: with 20 energy for a recipe of 30, the inputs stay and the
    // test is repeated next step; with 45, the batch starts and 15 remain.
    if (c.m_energy < consumed)
        return;
    c.m_energy -= consumed;
    if (c.m_widgetInfoWindow)
        hooks.setEnergy(*c.m_widgetInfoWindow, c.m_energy, consumed);
    consumeInputs(c, c.m_recipe->getInputs(), hooks, false);
    c.m_producing = true;
    startDistortion(c_sprite, 200.f, *speed, 0.025f);
}

void updateUPS(C_QualityImprover& c, C_Sprite& c_sprite, std::optional<QualityEnum> quality,
               xoroshiro128plus& randomGen, InfoWindowHooks& hooks) {
    if (!c.m_recipe)
        return;
    const float speed = c.m_info->getFactorSpeed(quality);
    const std::uint32_t batchLength = c.m_recipe->getNbFrame(speed);
    // The same cycle as countDownAndEmit, for a single optional output whose quality is rolled.
    // m_saveItmdToImprove is filled when a batch starts and cleared when it emits, which the
    // assertion below relies on.
    if (c.m_producing) {
        if (c.m_nbFrameLeft > 0) {
            --c.m_nbFrameLeft;
            if (c.m_widgetInfoWindow)
                hooks.setProgressBar(*c.m_widgetInfoWindow, batchLength - c.m_nbFrameLeft, batchLength, barGreen);
        }
        if (c.m_nbFrameLeft == 0) {
            if (!c.m_output) {
                QM_ASSERT(c.m_saveItmdToImprove);
                ItemTypeMetaData improved = *c.m_saveItmdToImprove;
                std::optional<QualityEnum> current;
                if (improved.m_metaData.m_quality)
                    current = improved.m_metaData.m_quality->quality;
                // An empty roll leaves the item with the quality it came with, so one item comes
                // out either way.
                const std::optional<QualityEnum> rolled =
                    QualityRecipe::rollQuality(current, c.m_info->getFactorChance(quality), randomGen);
                if (rolled)
                    improved.m_metaData.m_quality = MetaDataItem::Quality{*rolled};
                c.m_output = ItemStack(improved, 1);
                c.m_saveItmdToImprove.reset();
                c.m_nbFrameLeft = batchLength;
                c.m_producing = false;
                if (c.m_widgetInfoWindow)
                    hooks.showStack(*c.m_widgetInfoWindow, "output", c.m_output);
            }
            if (c.m_widgetInfoWindow)
                hooks.setProgressBar(*c.m_widgetInfoWindow, batchLength - c.m_nbFrameLeft, batchLength, barRed);
            if (c_sprite.m_animation)
                Systems::Sprite::setAnimation(c_sprite, std::nullopt);
        }
    }
    if (c.m_producing)
        return;
    const Inventory& recipeInputs = c.m_recipe->getInputs();
    if (!hasAllInputs(c, recipeInputs) || !c.m_inputToImprove)
        return;
    consumeInputs(c, recipeInputs, hooks, true);
    // Saved before the slot is reset, because this is the machine's only record of the item while
    // the batch runs. The freed slot can take the next item meanwhile.
    c.m_saveItmdToImprove = c.m_inputToImprove->getITMD();
    c.m_inputToImprove.reset();
    if (c.m_widgetInfoWindow) {
        hooks.showStack(*c.m_widgetInfoWindow, "inputToImprove", std::nullopt);
        if (!c.m_output)
            hooks.showItemKind(*c.m_widgetInfoWindow, "output", *c.m_saveItmdToImprove, 0.5f);
        hooks.setProgressBar(*c.m_widgetInfoWindow, batchLength - c.m_nbFrameLeft, batchLength, barGreen);
    }
    c.m_producing = true;
    startDistortion(c_sprite, 200.f, speed, 0.025f);
}

void updateUPS(C_Balancer& c) {
    if (!c.m_itmdInside)
        return;
    if (c.m_nbFrameLeftNewItem > 0)
        --c.m_nbFrameLeftNewItem;
    // The bar shows the share of the wait still left, so it runs down: 15 of 60 steps gives 0.25.
    // A wait length of zero shows 0 and avoids the division.
    c.m_circleProgressBar.setProgress(c.m_CDFrameNewItem == 0 ? 0.f
                                                              : static_cast<float>(c.m_nbFrameLeftNewItem) /
                                                                    static_cast<float>(c.m_CDFrameNewItem));
}

void updateUPS(C_Inserter& c) {
    // At zero the item stays held and the graphics are left as they are; handing the item over is
    // not done here.
    if (!c.m_itmdTransmitting || c.m_nbFrameLeft == 0)
        return;
    --c.m_nbFrameLeft;
    Systems::Utils::updateGraphics(c);
}

void updateRPS(C_Outline& c, sf::Time onlyIncreasingTime) {
    if (!c.m_highlighted)
        return;
    const double t = onlyIncreasingTime.asSeconds();
    // Thickness swings between 4 and 12 on the same sine as the alpha, so a line is thickest when
    // it is most opaque.
    const auto thickness = static_cast<float>(4.0 + (1.0 + std::sin(4.0 * t)) * 4.0);
    const std::uint8_t alpha = blinkAlpha(onlyIncreasingTime);
    for (Line& line : c.m_lines) {
        sf::Color color = line.getFillColor();
        color.a = alpha;
        line.setThickness(thickness);
        line.setFillColor(color);
    }
}

template <class Machine> void blinkNoRecipe(Machine& c, sf::Time t) {
    if (c.m_recipe)
        return;
    sf::Color color = c.m_visuNoRecipe.getColor();
    color.a = blinkAlpha(t);
    c.m_visuNoRecipe.setColor(color);
}

void updateRPS(C_RecipeProcessing& c, sf::Time onlyIncreasingTime) {
    blinkNoRecipe(c, onlyIncreasingTime);
}
void updateRPS(C_Furnace& c, sf::Time onlyIncreasingTime) {
    blinkNoRecipe(c, onlyIncreasingTime);
}
void updateRPS(C_QualityImprover& c, sf::Time onlyIncreasingTime) {
    blinkNoRecipe(c, onlyIncreasingTime);
}

void updateRPS(C_Quality& c, const C_Sprite& c_sprite, sf::Time elaspedTime, LandPictures& pictures) {
    for (auto it = c.m_stars.begin(); it != c.m_stars.end();) {
        sf::Sprite& s = it->sprite;
        s.move(0.f, -1.f);
        const float y = s.getPosition().y;
        // The star climbs one pixel per call and is erased on reaching its goal. This also
        // protects the division below: a star that started at its goal is erased on its first
        // move, before startY - objY could be a zero divisor.
        if (it->objY >= y) {
            it = c.m_stars.erase(it);
            continue;
        }
        const float x = (it->startY - y) / (it->startY - it->objY);
        // x runs from 0 at the start to 1 at the goal. Alpha is 0 at both ends and 255 halfway,
        // with steep fades: x = 0.1 already gives 188.
        const auto alpha = static_cast<std::uint8_t>(255.f * (1.f - std::pow(1.f - 2.f * x, 6.f)));
        s.setColor(sf::Color(255, 255, 255, alpha));
        ++it;
    }
    c.m_coolDownNewStar -= elaspedTime;
    // At most one star is born per call, however long the elapsed time, and the next waits one to
    // two seconds.
    if (c.m_coolDownNewStar > sf::Time::Zero)
        return;
    c.m_coolDownNewStar = sf::seconds(MyMaths::rand_a_b_float(1.f, 2.f));
    C_Quality::Star star;
    const LandPicture picture = c.m_quality == QualityEnum::BRONZE   ? LandPicture::BronzeStar
                                : c.m_quality == QualityEnum::SILVER ? LandPicture::SilverStar
                                                                     : LandPicture::GoldStar;
    pictures.show(star.sprite, picture);
    const sf::FloatRect l = star.sprite.getLocalBounds();
    star.sprite.setOrigin(l.width / 2.f, l.height / 2.f);
    // Stretches the picture to 48 by 48, a 96 by 96 one being scaled by 0.5, and skips pictures
    // without a size, which would divide by zero.
    if (l.width > 0.f && l.height > 0.f)
        star.sprite.setScale(48.f / l.width, 48.f / l.height);
    const sf::FloatRect b = c_sprite.m_sprite.getGlobalBounds();
    // The star starts at a random height within the building's bounds and climbs to their top
    // edge. Its alpha of 0 matches x = 0, so it fades in from nothing.
    star.startY = MyMaths::rand_a_b_float(b.top, b.top + b.height);
    const float x = MyMaths::rand_a_b_float(b.left, b.left + b.width);
    star.sprite.setPosition(x, star.startY);
    star.sprite.setColor(sf::Color(255, 255, 255, 0));
    star.objY = b.top;
    c.m_stars.push_back(std::move(star));
}

} // namespace Systems::Update
