// The text check of the windows opened over a land and of the sign-in form (textfit/TextFit.hpp): one state per
// window, reached from the toolbox pictures' sample land as the scene's buttons and selections reach it, at every
// size and density, in English and in French.

#include "../social/BoardsSupport.hpp"

#include "textfit/TextFit.hpp"

#include "client/SignInTestSupport.hpp"
#include "land/LandFixture.hpp"
#include "panels/ToolboxFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameService.hpp"
#include "Systems/BuildModeEncyclopedia.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using textfit_support::everySize;
using textfit_support::language;
using textfit_support::Shard;

// The server's own successes, the first half achieved and one of those rewarded.
std::string serverSuccesses() {
    std::ifstream in(build_paths::sourceDir() / "server/data/successes.json");
    const nlohmann::json all = nlohmann::json::parse(in).at("successes");
    nlohmann::json data = nlohmann::json::object();
    nlohmann::json progression = nlohmann::json::object();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const nlohmann::json& s = all[i];
        data[s.at("id").get<std::string>()] = {
            {"title", s.at("title")}, {"description", s.at("description")}, {"reward", s.at("reward")}};
        if (2 * i < all.size())
            progression[s.at("id").get<std::string>()] = {{"rewarded", i == 0}};
    }
    return nlohmann::json{{"data", data}, {"progression", progression}}.dump();
}

// Each window over the sample land, its layer taken off between cases.
class LandWindowsText : public panels_support::ToolboxPictures {
protected:
    void SetUp() override {
        ToolboxPictures::SetUp();
        Success::get().resetForTests();
        Tutorial::get().resetForTests();
    }
    void TearDown() override {
        Tutorial::get().resetForTests();
        Success::get().resetForTests();
        ToolboxPictures::TearDown();
    }
    Systems::InfoWindow& infoWindow() { return f.scene->getInfoWindow(); }
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // The window opened by `open` in one state; every layer above the land's own goes after each case.
    void run(const std::string& window, const std::string& lang, const std::string& state,
             const std::function<void()>& open, const std::function<void()>& leave = {}) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard(window, lang);
        everySize(
            shard, state, [&](sf::Vector2u size) { f.scene->resizedEventHandler(size); },
            [&] {
                open();
                settle();
            },
            [&] {
                if (leave)
                    leave();
                keepOnlyTheLandsLayers();
                settle(1);
            });
        shard.expectKnown();
    }
    // As the scene's openers size them.
    template <class W> void openSized(const std::shared_ptr<W>& w, gui::Signal& onClose, const char* x, const char* y) {
        openWindow(w, onClose, {.size = gui::Layout2d{x, y}});
    }

    void customization(const std::string& lang) {
        run("customization", lang, "skinned and dyed machine", [&] {
            const auto panel =
                CustomizationPanel::create(std::ref(*f.scene), std::ref(reg()), entityAt(tiles.customized));
            openSized(panel, panel->onClose, "80%", "80%");
        });
    }
    void itemCreator(const std::string& lang) {
        run("item creator", lang, "initial state", [&] {
            const auto creator = ItemCreator::create();
            openSized(creator, creator->onCancel, "80%", "80%");
        });
    }
    void infoWindow(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("info window", lang);
        const auto resize = [&](sf::Vector2u size) { f.scene->resizedEventHandler(size); };
        // The bubble alone: the toolbox's bar a selection shows has its own check.
        const auto deselect = [&] {
            infoWindow().deselectEntity();
            settle(1);
        };
        for (const auto& [state, tile] :
             {std::pair{"machine", tiles.assembler + sf::Vector2i(1, 1)}, std::pair{"chest", tiles.chest}})
            everySize(
                shard, state, resize,
                [&, tile = tile] {
                    infoWindow().selectEntity(entityAt(tile));
                    settle();
                },
                deselect);
        shard.expectKnown();
    }
    void helpPages(const std::string& lang) {
        run("help pages", lang, "build mode", [&] {
            const auto page = BuildModeExpl::create();
            openSized(page, page->onClose, "85%", "85%");
            // Its animations are decoded on workers: the close button comes back once both are in.
            const auto close = page->template get<ComboButton>("btnClose");
            for (int i = 0; i < 400 && close && !close->isEnabled(); ++i) {
                settle(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The tutorial's panel at its first instruction, alone and over the windows it is kept on top of.
    void tutorial(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("tutorial", lang);
        const auto start = [&] {
            Tutorial::get().restart();
            // The start's help page opens with it; the panel shows again once it closes.
            for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
                if (const auto page = std::dynamic_pointer_cast<HelpPanel>(w))
                    page->onClose.emit(page.get());
            settle();
        };
        const std::vector<std::pair<std::string, std::function<void()>>> under{
            {"first instruction", [] {}},
            {"over the cloud storage",
             [&] {
                 f.scene->launchCloudStorage();
                 replies();
             }},
            {"over the market", [&] {
                 const auto market = MarketPlace::create(std::ref(*f.scene));
                 market->seeAllMarket(0);
                 openWindow(market, market->onClose, {.size = gui::Layout2d{"95%", "95%"}, .layerId = "marketPlace"});
                 replies();
             }}};
        for (const auto& [state, open] : under)
            everySize(
                shard, state, [&](sf::Vector2u size) { f.scene->resizedEventHandler(size); },
                [&, open = open] {
                    open();
                    start();
                },
                [&] {
                    Tutorial::get().resetForTests();
                    keepOnlyTheLandsLayers();
                    settle(1);
                });
        shard.expectKnown();
    }
    void welcome(const std::string& lang) {
        run("welcome", lang, "first run", [&] {
            const auto welcome = WelcomePanel::create();
            openSized(welcome, welcome->onClose, "80%", "80%");
        });
    }
    void successes(const std::string& lang) {
        client.answer(GameService::kGetSuccesses, client_support::reply(200, serverSuccesses()));
        run("successes", lang, "the server's successes", [&] {
            const auto panel = SuccessPanel::create();
            openSized(panel, panel->onClose, "50%", "70%");
            replies();
        });
    }
    void cloudStorage(const std::string& lang) {
        run("cloud storage", lang, "the sample storage", [&] {
            f.scene->launchCloudStorage();
            replies();
        });
    }
    void encyclopedia(const std::string& lang) {
        run("encyclopedia", lang, "the selected machine's page", [&] {
            const auto page = Encyclopedia::create(
                Systems::buildModeEncyclopediaRoute(std::nullopt, reg(), {entityAt(tiles.customized)}), true);
            openSized(page, page->onClose, "50%", "95%");
        });
    }
};

TEST_F(LandWindowsText, CustomizationEnglish) {
    customization("en");
}
TEST_F(LandWindowsText, CustomizationFrench) {
    customization("fr");
}
TEST_F(LandWindowsText, ItemCreatorEnglish) {
    itemCreator("en");
}
TEST_F(LandWindowsText, ItemCreatorFrench) {
    itemCreator("fr");
}
TEST_F(LandWindowsText, InfoWindowEnglish) {
    infoWindow("en");
}
TEST_F(LandWindowsText, InfoWindowFrench) {
    infoWindow("fr");
}
TEST_F(LandWindowsText, HelpPagesEnglish) {
    helpPages("en");
}
TEST_F(LandWindowsText, HelpPagesFrench) {
    helpPages("fr");
}
TEST_F(LandWindowsText, TutorialEnglish) {
    tutorial("en");
}
TEST_F(LandWindowsText, TutorialFrench) {
    tutorial("fr");
}
TEST_F(LandWindowsText, WelcomeEnglish) {
    welcome("en");
}
TEST_F(LandWindowsText, WelcomeFrench) {
    welcome("fr");
}
TEST_F(LandWindowsText, SuccessesEnglish) {
    successes("en");
}
TEST_F(LandWindowsText, SuccessesFrench) {
    successes("fr");
}
TEST_F(LandWindowsText, CloudStorageEnglish) {
    cloudStorage("en");
}
TEST_F(LandWindowsText, CloudStorageFrench) {
    cloudStorage("fr");
}
TEST_F(LandWindowsText, EncyclopediaEnglish) {
    encyclopedia("en");
}
TEST_F(LandWindowsText, EncyclopediaFrench) {
    encyclopedia("fr");
}

// The sign-in form of a run with settings and no token, rebuilt in the language.
class SignInText : public client_support::SignInFixture {
protected:
    void run(const std::string& lang) {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        start(false, std::nullopt);
        ASSERT_EQ(form(), client_support::Form::Signing);
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("sign-in", lang);
        everySize(
            shard, "sign-in form", [](sf::Vector2u) {},
            [&] {
                scene()->loadFormSigning();
                runFrames(2);
            },
            [] {});
        shard.expectKnown();
    }
};

// The form made once at the largest size: a smaller window's form wraps the account text at its own width.
TEST_F(SignInText, TheFormMadeForALargerWindowFitsOnceTheWindowShrinks) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    start(false, std::nullopt);
    ASSERT_EQ(form(), client_support::Form::Signing);
    LanguageManager::loadLanguage(language("fr").name);
    GuiManager::get().getGui().setSize({3840.f, 2160.f});
    scene()->loadFormSigning();
    runFrames(2);
    Shard shard("sign-in", "fr");
    everySize(
        shard, "sign-in form made at 3840 x 2160", [](sf::Vector2u) {}, [&] { runFrames(2); }, [] {});
    shard.expectKnown();
}

TEST_F(SignInText, English) {
    run("en");
}
TEST_F(SignInText, French) {
    run("fr");
}

// The program of a sign-in case frees the process's textures as it ends; the land windows' cases after it in the
// same process (the whole binary run at once) find the item pictures again.
TEST_F(SignInText, TheLandFixturesAfterItStillHaveTheItemPictures) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    // As the land windows' cases before it in the binary; the sign-in case runs in its own folder.
    const std::filesystem::path folder = std::filesystem::current_path();
    land_support::prepareDisplayProcess();
    std::filesystem::current_path(folder);
    start(false, std::nullopt);
    app.reset();
    land_support::LandFixture land(4, 4);
    ASSERT_TRUE(TextureLoader::get().hasTextureItems());
    EXPECT_FALSE(TextureLoader::get().isHeadless());
    EXPECT_NE(TextureLoader::get().getTextureItemsSFML().tryGetTexture(), nullptr);
}

} // namespace
