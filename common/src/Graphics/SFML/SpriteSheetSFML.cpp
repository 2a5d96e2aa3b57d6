/*
 * Shows one cell of a texture sheet and steps through the cells as an animation. The requested
 * size and origin are only recorded at first; they take effect when the sheet is set, directly or
 * through waitLoaded. The sheet is kept by pointer, so it must outlive its use here.
 */
#include "Graphics/SFML/SpriteSheetSFML.hpp"

#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/SheetCells.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <utility>

SpriteSheetSFML::SpriteSheetSFML(std::filesystem::path path) : m_path(std::move(path)) {}

SpriteSheetSFML& SpriteSheetSFML::withScaleForSize(sf::Vector2f size) {
    m_size = size;
    return *this;
}

SpriteSheetSFML& SpriteSheetSFML::withOrigin(sf::Vector2f origin) {
    m_origin = origin;
    return *this;
}

void SpriteSheetSFML::waitLoaded() {
    setTextureSheetSFML(TextureLoader::get().requestTextureSheetSFML(m_path));
}

void SpriteSheetSFML::setTextureSheetSFML(const TextureSheetSFML& sheet) {
    m_textureSheet = &sheet;
    if (const sf::Texture* texture = sheet.tryGetTexture())
        setTexture(*texture);
    // Set even without a texture, because the local bounds read below come from this rectangle.
    setTextureRect(sheet.getSheet(m_numFrame));
    // Origin and scale both from the unscaled cell.
    const sf::FloatRect local = getLocalBounds();
    // The origin is a fraction of the cell: 0.5, 0.5 on a 64 x 32 cell gives 32, 16.
    if (m_origin)
        setOrigin(m_origin->x * local.width, m_origin->y * local.height);
    if (m_size) {
        // A refused picture has cells of size 0: keep the scale rather than make it infinite.
        if (local.width > 0.f && local.height > 0.f)
            setScale(m_size->x / local.width, m_size->y / local.height);
        else
            LOG_WARNING(logger, "picture without size, scale kept: {}", m_path.string());
    }
}

void SpriteSheetSFML::increaseFrame() {
    m_numFrame = SheetCells::getNextFrame(m_numFrame, m_nbFramePerCycle);
    // The frame number has already moved on, so the cycle advances even while there is no sheet.
    if (!m_textureSheet)
        return;
    m_indexTextureRect = SheetCells::getCellOfFrame(m_textureSheet->getNbSheet(), m_numFrame, m_nbFramePerCycle);
    setTextureRect(m_textureSheet->getSheet(m_indexTextureRect));
}

void SpriteSheetSFML::setIndexTexture(unsigned int index) {
    QM_ASSERT(m_textureSheet != nullptr);
    // m_numFrame is left alone, so the next increaseFrame continues from its own count, not from
    // this cell.
    m_indexTextureRect = index;
    setTextureRect(m_textureSheet->getSheet(index));
}
