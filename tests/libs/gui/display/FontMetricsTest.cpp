/*
 * Checks the library's font measurements against SFML's for the same font file. Line spacing,
 * advances and kerning are compared one by one at four sizes, then the width of a whole string,
 * where errors in advances and kerning would add up.
 */
#include "DisplayTest.hpp"

#include "gui/Font.hpp"
#include "gui/Text.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>

namespace {
TEST(FontMetrics, EqualToSfmlFontForDejaVuSans) {
    GUI_REQUIRE_DISPLAY();
    const gui::Font ours(QM_DEJAVU_SANS);
    sf::Font theirs;
    ASSERT_TRUE(theirs.loadFromFile(QM_DEJAVU_SANS));
    const std::u32string sample = U"Quellmark é → ↓ AVAT Wo 1.5%";
    for (unsigned int size : {8u, 13u, 18u, 36u}) {
        EXPECT_FLOAT_EQ(ours.getLineSpacing(size), theirs.getLineSpacing(size)) << size;
        // 0 stands for no previous character; SFML gives no kerning for it.
        char32_t previous = 0;
        for (char32_t c : sample) {
            for (bool bold : {false, true})
                EXPECT_FLOAT_EQ(ours.getGlyphAdvance(c, size, bold), theirs.getGlyph(c, size, bold).advance)
                    << "size " << size << " code point " << static_cast<unsigned>(c) << " bold " << bold;
            EXPECT_FLOAT_EQ(ours.getKerning(previous, c, size), theirs.getKerning(previous, c, size))
                << "size " << size << " pair " << static_cast<unsigned>(previous) << "," << static_cast<unsigned>(c);
            previous = c;
        }
        // the measured width equals the advance of the last character's right side as SFML lays it out
        gui::Text text;
        text.setFont(ours);
        text.setCharacterSize(size);
        text.setString(gui::String(sample));
        // The cast relies on both types being 32 bits wide, and sf::String reads up to the
        // terminating zero that c_str() supplies.
        sf::Text sfText(sf::String(reinterpret_cast<const sf::Uint32*>(sample.c_str())), theirs, size);
        // The index one past the last character gives the end of the line.
        EXPECT_FLOAT_EQ(text.getSize().x, sfText.findCharacterPos(sample.size()).x) << size;
    }
}
} // namespace
