// qm_gallery --out DIR [--run-dir DIR] [--page NAME]... [--shard I/N] [--dpi N] [--size WxH]
// qm_gallery --out DIR --contact-sheet [--run-dir DIR] [--page NAME]...
// qm_gallery --list
// qm_gallery --check PROBES
// Renders the gallery pages to DIR/<page>.png, with DIR/contact_sheet.png and DIR/probes.txt. With --shard, only
// every Nth page from the Ith, its probes in DIR/probes-IofN.txt and no contact sheet; --contact-sheet then lays
// out the pages already in DIR. --list prints the pages' names. --check reads back the pictures a probes file names
// (relative to its folder) and lists the pixels that differ from it; it needs no display.

#include "Gallery.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Utils/Logging.hpp"

#include <gui/BackendRenderTargetSFML.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path out;
    fs::path runDir;
    std::vector<std::string> pages;
    // 1-based; 0 of 0 renders every page and the contact sheet.
    unsigned int shard = 0;
    unsigned int shards = 0;
    bool list = false;
    bool contactSheetOnly = false;
    fs::path check;
    int dpi = 96;
    unsigned int width = 1280;
    unsigned int height = 720;
};

const char* const usage =
    "usage: qm_gallery --out DIR [--run-dir DIR] [--page NAME]... [--shard I/N] [--dpi N] [--size WxH]\n"
    "       qm_gallery --out DIR --contact-sheet [--run-dir DIR] [--page NAME]...\n"
    "       qm_gallery --list\n"
    "       qm_gallery --check PROBES";

// Two numbers around `separator` ("2/8", "1280x720"); `expected` says what the option takes.
std::pair<unsigned int, unsigned int> numberPair(const std::string& value, char separator,
                                                 const std::string& expected) {
    const auto at = value.find(separator);
    if (at == std::string::npos)
        throw std::runtime_error(expected + ", got " + value);
    return {static_cast<unsigned int>(std::stoul(value.substr(0, at))),
            static_cast<unsigned int>(std::stoul(value.substr(at + 1)))};
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            options.list = true;
            continue;
        }
        if (arg == "--contact-sheet") {
            options.contactSheetOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            throw std::runtime_error(std::string(usage) + "\nmissing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--out")
            options.out = value;
        else if (arg == "--run-dir")
            options.runDir = value;
        else if (arg == "--page")
            options.pages.push_back(value);
        else if (arg == "--check")
            options.check = value;
        else if (arg == "--shard") {
            std::tie(options.shard, options.shards) = numberPair(value, '/', "--shard takes I/N");
            if (options.shards == 0 || options.shard == 0 || options.shard > options.shards)
                throw std::runtime_error("--shard takes I/N with 1 <= I <= N, got " + value);
        } else if (arg == "--dpi")
            options.dpi = std::stoi(value);
        else if (arg == "--size")
            std::tie(options.width, options.height) = numberPair(value, 'x', "--size takes WxH");
        else
            throw std::runtime_error(std::string(usage) + "\nunknown option " + arg);
    }
    if (options.list || !options.check.empty())
        return options;
    if (options.out.empty())
        throw std::runtime_error(usage);
    if (options.contactSheetOnly && options.shards != 0)
        throw std::runtime_error("--contact-sheet renders no page: it takes no --shard");
    if (options.width == 0 || options.height == 0)
        throw std::runtime_error("--size must be positive");
    return options;
}

std::vector<gallery::Page> namedPages(const Options& options) {
    if (options.pages.empty())
        return gallery::pages();
    std::vector<gallery::Page> selected;
    for (const std::string& name : options.pages) {
        bool found = false;
        for (const gallery::Page& page : gallery::pages())
            if (page.name == name) {
                selected.push_back(page);
                found = true;
            }
        if (!found)
            throw std::runtime_error("no page named " + name);
    }
    return selected;
}

// Every Nth page from the Ith: the shards hold as many pages as each other, give or take one.
std::vector<gallery::Page> selectedPages(const Options& options) {
    std::vector<gallery::Page> named = namedPages(options);
    if (options.shards == 0)
        return named;
    std::vector<gallery::Page> shard;
    for (std::size_t i = options.shard - 1; i < named.size(); i += options.shards)
        shard.push_back(named[i]);
    return shard;
}

fs::path probesPath(const Options& options, const fs::path& out) {
    if (options.shards != 0)
        return out / ("probes-" + std::to_string(options.shard) + "of" + std::to_string(options.shards) + ".txt");
    return out / "probes.txt";
}

void save(const sf::Image& image, const fs::path& path) {
    if (!image.saveToFile(path.string()))
        throw std::runtime_error("Couldn't write " + path.string());
}

// Every page at 320 x 180 in a grid of four columns, its name under it.
void writeContactSheet(const std::vector<std::string>& names, const fs::path& out, const sf::Font& font) {
    const unsigned int cellW = 320, cellH = 180, labelH = 28, margin = 8, columns = 4;
    const unsigned int count = static_cast<unsigned int>(names.size());
    const unsigned int rows = (count + columns - 1) / columns;
    const unsigned int cols = std::min(count, columns);
    sf::RenderTexture sheet;
    if (!sheet.create(margin + cols * (cellW + margin), margin + rows * (cellH + labelH + margin)))
        throw std::runtime_error("Couldn't create the contact sheet");
    sheet.clear(sf::Color(24, 26, 32));
    for (unsigned int i = 0; i < count; ++i) {
        sf::Texture texture;
        const fs::path file = out / (names[i] + ".png");
        if (!texture.loadFromFile(file.string()))
            throw std::runtime_error("Couldn't load " + file.string());
        texture.setSmooth(true);
        sf::Sprite sprite(texture);
        const float x = static_cast<float>(margin + (i % columns) * (cellW + margin));
        const float y = static_cast<float>(margin + (i / columns) * (cellH + labelH + margin));
        sprite.setPosition(x, y);
        sprite.setScale(static_cast<float>(cellW) / static_cast<float>(texture.getSize().x),
                        static_cast<float>(cellH) / static_cast<float>(texture.getSize().y));
        sheet.draw(sprite);
        sf::Text name(names[i], font, 18);
        name.setFillColor(sf::Color(230, 230, 235));
        name.setPosition(x + 4, y + static_cast<float>(cellH) + 3);
        sheet.draw(name);
    }
    sheet.display();
    save(sheet.getTexture().copyToImage(), out / "contact_sheet.png");
}

// Each line of the probes file: "<file.png> x y r g b a tolerance". Returns 1 when a pixel differs.
int checkProbes(const fs::path& probesFile) {
    std::ifstream in(probesFile);
    if (!in)
        throw std::runtime_error("Couldn't read " + probesFile.string());
    std::map<std::string, sf::Image> images;
    int count = 0;
    int differing = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string name;
        int x = 0, y = 0, tolerance = 0;
        int expected[4]{};
        if (!(fields >> name))
            continue;
        if (!(fields >> x >> y >> expected[0] >> expected[1] >> expected[2] >> expected[3] >> tolerance))
            throw std::runtime_error(probesFile.string() + ":" + std::to_string(number) + ": expected 8 fields");
        auto [it, added] = images.try_emplace(name);
        const fs::path picture = probesFile.parent_path() / name;
        if (added && !it->second.loadFromFile(picture.string()))
            throw std::runtime_error("Couldn't read " + picture.string());
        const sf::Vector2u size = it->second.getSize();
        if (x < 0 || y < 0 || static_cast<unsigned int>(x) >= size.x || static_cast<unsigned int>(y) >= size.y)
            throw std::runtime_error(name + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " lies outside");
        const sf::Color c = it->second.getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y));
        const int got[4]{c.r, c.g, c.b, c.a};
        ++count;
        bool same = true;
        for (int i = 0; i < 4; ++i)
            same = same && std::abs(got[i] - expected[i]) <= tolerance;
        if (!same) {
            ++differing;
            std::cout << name << ' ' << x << ',' << y << ": expected " << expected[0] << ' ' << expected[1] << ' '
                      << expected[2] << ' ' << expected[3] << " (±" << tolerance << "), got " << got[0] << ' ' << got[1]
                      << ' ' << got[2] << ' ' << got[3] << '\n';
        }
    }
    if (differing != 0) {
        std::cout << differing << " of " << count << " probes differ\n";
        return 1;
    }
    std::cout << count << " probes match\n";
    return 0;
}

int run(const Options& options) {
    if (!options.check.empty())
        return checkProbes(options.check);
    if (options.list) {
        for (const gallery::Page& page : gallery::pages())
            std::cout << page.name << '\n';
        return 0;
    }
    const fs::path out = fs::absolute(options.out);
    const fs::path probesFile = probesPath(options, out);
    if (!options.runDir.empty())
        fs::current_path(options.runDir);
    fs::create_directories(out);
    const std::vector<gallery::Page> selected = selectedPages(options);

    sf::RenderTexture texture;
    if (!texture.create(options.width, options.height))
        throw std::runtime_error("Couldn't create a render texture (is there a display?)");
    // Drawn once before any page: a page that draws into render textures of its own first (the chart's canvases)
    // left every later page blank when it came first.
    texture.clear();
    texture.display();

    GuiManager& manager = GuiManager::get();
    const sf::Vector2f size(static_cast<float>(options.width), static_cast<float>(options.height));
    manager.getGui().setSize({size.x, size.y});
    manager.getGui().setDrawingUpdatesTime(false);
    manager.loadEssentials();
    manager.applyScaleForDpi(options.dpi);
    manager.loadTextures();

    std::vector<std::string> names;
    for (const gallery::Page& page : selected)
        names.push_back(page.name);
    if (options.contactSheetOnly) {
        writeContactSheet(names, out, *manager.getFontSFML(FontEnum::DEJA_VU));
        return 0;
    }

    // Also when a page throws: what the pages set up for the process goes before the globals it uses.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { gallery::runAtEnd(); }
    } releaseAtEnd;
    std::vector<SoundEnum> sounds;
    SoundManager::setPlayHook([&sounds](SoundEnum sound) { sounds.push_back(sound); });

    std::ofstream probes(probesFile);
    if (!probes)
        throw std::runtime_error("Couldn't write " + probesFile.string());
    for (const gallery::Page& page : selected) {
        // A clean stage: no layer, no toast, the icon hidden, the page's scale, and rand() seeded afresh so that a
        // page draws the same whichever pages ran before it in its process.
        std::srand(1);
        manager.clear();
        manager.updateRPS(sf::Time::Zero, sf::seconds(4));
        manager.setVisibleLoadingIcon(false);
        manager.applyScaleForDpi(options.dpi);
        sounds.clear();

        // English unless the page is a French twin, whichever page ran before.
        LanguageManager::loadLanguage("english");
        gallery::PageContext context{manager, size, options.dpi, sounds, {}, {}, {}};
        page.build(context);

        texture.clear(sf::Color(40, 44, 52, 255));
        if (context.drawBeforeGui) {
            context.drawBeforeGui(texture);
            texture.setView(texture.getDefaultView());
        }
        {
            gui::BackendRenderTargetSFML target(texture);
            manager.getGui().draw(target);
        }
        if (context.drawAfterGui)
            context.drawAfterGui(texture);
        texture.display();
        save(texture.getTexture().copyToImage(), out / (page.name + ".png"));

        for (const gallery::Probe& p : context.probes)
            probes << page.name << ".png " << p.x << ' ' << p.y << ' ' << int(p.color.r) << ' ' << int(p.color.g) << ' '
                   << int(p.color.b) << ' ' << int(p.color.a) << ' ' << p.tolerance << '\n';
    }
    probes.close();
    if (!probes)
        throw std::runtime_error("Couldn't write " + probesFile.string());
    manager.clear();
    if (options.shards == 0)
        writeContactSheet(names, out, *manager.getFontSFML(FontEnum::DEJA_VU));
    SoundManager::setPlayHook({});
    return 0;
}

// The warnings and errors logged during the run, on standard error.
void printLogged(const Logging::Capture& capture) {
    for (const Logging::Record& record : capture.records())
        if (record.level == Logging::Level::Warning || record.level == Logging::Level::Error)
            std::cerr << Logging::levelName(record.level) << ' ' << record.message << '\n';
}

} // namespace

int main(int argc, char** argv) {
    Logging::Capture capture;
    try {
        const int status = run(parseOptions(argc, argv));
        printLogged(capture);
        return status;
    } catch (const std::exception& e) {
        printLogged(capture);
        std::cerr << e.what() << '\n';
        return 1;
    }
}
