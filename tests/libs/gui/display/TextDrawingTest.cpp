/*
 * Compares drawn text pixel by pixel with a reference rendered on a target of the same kind.
 * render() supplies the black target and copies its pixels, drawOurs() draws with the library on
 * it, and differences() turns a mismatch into a readable message. The references are the library's
 * own drawing of ordinary spaces and SFML's drawing with the font that should have been chosen.
 * The last test has no reference picture and measures how far a label's ink reaches instead.
 */
#include "DisplayTest.hpp"

#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/Font.hpp"
#include "gui/Gui.hpp"
#include "gui/Label.hpp"
#include "gui/Text.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace {
constexpr unsigned int kWidth = 200;
constexpr unsigned int kHeight = 40;
constexpr unsigned int kSize = 24;

// Runs the callback between clear and display(). Whatever it creates, such as a backend on the
// texture, is destroyed before the pixels are finished and copied.
sf::Image render(const std::function<void(sf::RenderTexture&)>& draw) {
    sf::RenderTexture texture;
    EXPECT_TRUE(texture.create(kWidth, kHeight));
    texture.clear(sf::Color::Black);
    draw(texture);
    texture.display();
    return texture.getTexture().copyToImage();
}

sf::Image drawOurs(const gui::String& string, const gui::Font& font) {
    return render([&](sf::RenderTexture& texture) {
        gui::Text text;
        text.setFont(font);
        text.setCharacterSize(kSize);
        text.setColor(gui::Color::White);
        text.setString(string);
        // The SFML references start at (4, 4) too; any other offset would make every glyph differ.
        text.setPosition({4, 4});
        gui::BackendRenderTargetSFML target(texture);
        target.setGuiArea({kWidth, kHeight});
        target.drawText({}, text);
    });
}

// Pixels that differ, each with its place, so a failure shows where.
std::string differences(const sf::Image& a, const sf::Image& b) {
    std::string out;
    int count = 0;
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y) && ++count <= 5)
                out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return count == 0 ? "" : std::to_string(count) + " pixels differ:" + out;
}

// Guards the comparisons: two blank images would be equal without proving anything.
bool anyLit(const sf::Image& image) {
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x)
            if (image.getPixel(x, y).r > 100)
                return true;
    return false;
}

// A no-break space is drawn exactly as a space: no dot on the baseline.
TEST(TextDrawing, NoBreakSpacesDrawAsBlanks) {
    GUI_REQUIRE_DISPLAY();
    const gui::Font font(QM_DEJAVU_SANS);
    const sf::Image spaces = drawOurs(U"Sûr : oui ! non ?", font);
    ASSERT_TRUE(anyLit(spaces));
    for (const char32_t blank : {U'\u00A0', U'\u202F'}) {
        SCOPED_TRACE(static_cast<unsigned>(blank));
        // The blank replaces just the spaces before the punctuation; the ones after ":" and "!"
        // stay ordinary, as in the reference.
        const gui::String text = gui::String(U"Sûr") + blank + U": oui" + blank + U"! non" + blank + U"?";
        const sf::Image noBreak = drawOurs(text, font);
        (void)noBreak.saveToFile("gui_no_break_space_" + std::to_string(static_cast<unsigned>(blank)) + ".png");
        EXPECT_EQ(differences(noBreak, spaces), "");
    }
}

// A character DejaVu lacks is drawn with the first fallback font that has it, exactly as that font draws it.
TEST(TextDrawing, MissingGlyphsComeFromTheFallbackFonts) {
    GUI_REQUIRE_DISPLAY();
    const gui::Font dejaVu(QM_DEJAVU_SANS);
    const gui::Font cjk(QM_FONT_CJK);
    const gui::Font symbols(QM_FONT_SYMBOLS);
    // The list is shared by all fonts, so it is emptied again at the end of the test.
    gui::Font::setFallbackFonts({cjk, symbols});
    struct Case {
        const char32_t* text;
        const char* fontPath; // the font that has every character of text
    };
    // The second text lies outside the 16-bit range, but each character is still a single
    // char32_t.
    const Case cases[] = {{U"中文字", QM_FONT_CJK}, {U"\U0001F44D\U0001F914", QM_FONT_SYMBOLS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontPath);
        sf::Font theirs;
        ASSERT_TRUE(theirs.loadFromFile(c.fontPath));
        const sf::Image expected = render([&](sf::RenderTexture& texture) {
            sf::Text text(sf::String(reinterpret_cast<const sf::Uint32*>(c.text)), theirs, kSize);
            text.setFillColor(sf::Color::White);
            text.setPosition(4, 4);
            texture.draw(text);
        });
        ASSERT_TRUE(anyLit(expected));
        EXPECT_EQ(differences(drawOurs(c.text, dejaVu), expected), "");
    }
    // Mixed in a line: the Latin part stays DejaVu's, the CJK part follows it at the measured pen position.
    const sf::Image mixed = drawOurs(U"ab中", dejaVu);
    (void)mixed.saveToFile("gui_fallback_glyphs.png");
    const sf::Image latin = drawOurs(U"ab", dejaVu);
    gui::Text ab;
    ab.setFont(dejaVu);
    ab.setCharacterSize(kSize);
    ab.setString(U"ab");
    // The column where the CJK glyph should start: the left margin of 4 plus the rounded width of
    // "ab". A width of 29.6 would give 34.
    const auto split = static_cast<unsigned int>(4 + std::lround(ab.getSize().x));
    sf::Font theirs;
    ASSERT_TRUE(theirs.loadFromFile(QM_FONT_CJK));
    const sf::Image cjkAlone = render([&](sf::RenderTexture& texture) {
        sf::Text text(sf::String(static_cast<sf::Uint32>(U'中')), theirs, kSize);
        text.setFillColor(sf::Color::White);
        text.setPosition(static_cast<float>(split), 4);
        texture.draw(text);
    });
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x) {
            const sf::Color& part = x < split - 1 ? latin.getPixel(x, y) : cjkAlone.getPixel(x, y);
            // Columns split - 1 to split + 1 are left out, since ink of both parts may meet there.
            // Left of them the picture has to equal "ab" alone, right of them the CJK glyph alone.
            if (x < split - 1 || x > split + 1) {
                ASSERT_EQ(mixed.getPixel(x, y), part) << x << "," << y;
            }
        }
    gui::Font::setFallbackFonts({});
}
// An auto-sized label is as tall as its text: the tallest capital and the deepest descender of its lines are drawn
// inside it (an outline may add its thickness on each side), so that a widget placed against its edge is not
// touched.
TEST(TextDrawing, ALabelsInkStaysInsideItsBox) {
    GUI_REQUIRE_DISPLAY();
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    for (const unsigned int size : {13u, 18u, 27u, 36u, 42u, 54u})
        for (const float outline : {0.f, 1.f, 2.f}) {
            SCOPED_TRACE(testing::Message() << size << " px, outline " << outline);
            gui::Gui gui;
            gui.setSize({400, 200});
            // Accented capitals reach highest and g, j, p, q, y lowest, and both lines have some
            // of each, so the first line tests the top edge and the second the bottom one.
            auto label = gui::Label::create(U"Équipé jgpqy\nÀ gauche");
            label->getRenderer()->setTextColor(gui::Color::White);
            label->getRenderer()->setTextOutlineColor(gui::Color::Red);
            label->getRenderer()->setTextOutlineThickness(outline);
            label->setTextSize(size);
            label->setPosition({10, 20});
            gui.add(label);
            sf::RenderTexture texture;
            ASSERT_TRUE(texture.create(400, 200));
            texture.clear(sf::Color::Black);
            {
                gui::BackendRenderTargetSFML target(texture);
                gui.draw(target);
            }
            texture.display();
            const sf::Image image = texture.getTexture().copyToImage();
            // Rows of the ink: top keeps the first row that isn't black, bottom ends one past the
            // last. Ink in rows 22 to 60 gives 22 and 61, so bottom compares directly with the
            // label's lower edge.
            int top = -1, bottom = -1;
            for (unsigned int y = 0; y < 200; ++y)
                for (unsigned int x = 0; x < 400; ++x)
                    if (image.getPixel(x, y) != sf::Color::Black) {
                        top = top < 0 ? static_cast<int>(y) : top;
                        bottom = static_cast<int>(y) + 1;
                    }
            // Still -1 if nothing was drawn, in which case the bounds below would mean nothing.
            ASSERT_GE(top, 0);
            // One pixel of slack beyond the outline: with an outline of 2, ink may start at row 17
            // for a label placed at 20.
            const float allowed = outline + 1;
            EXPECT_GE(static_cast<float>(top), 20 - allowed);
            EXPECT_LE(static_cast<float>(bottom), 20 + label->getSize().y + allowed);
        }
    gui::Font::setGlobalFont(gui::Font());
}
} // namespace
