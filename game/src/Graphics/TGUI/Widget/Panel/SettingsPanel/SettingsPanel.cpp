/*
 * Builds the options window and passes each change of a control straight to the shared Settings
 * object. The constructor puts a title row on top and stacks the controls in a scroll area below
 * it, through small lambdas that share the last row placed, and connects the handlers at the end.
 * Quitting saves the settings before the game's window closes. The local save button writes the
 * scene's save data to a JSON file named after the local time, which comes from the system or from
 * the clock given to setExportClock.
 */
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"

#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/AtomicFile.hpp"
#include "Utils/OpenLink.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/ComboBox.hpp>
#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/RadioButton.hpp>
#include <gui/Slider.hpp>

#include <iomanip>
#include <sstream>
#include <system_error>

namespace {

constexpr float margin = 10.f;
constexpr int versionMajor = 1;
constexpr int versionMinor = 4;

// One clock for all panels, made at first use. While it is empty, localNow asks the system.
std::function<std::tm()>& exportClock() {
    static std::function<std::tm()> clock;
    return clock;
}

std::tm localNow() {
    if (exportClock())
        return exportClock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, whereas localtime would hand out a buffer shared by
    // the whole process.
    localtime_r(&now, &local);
    return local;
}

// A check box's text wider than the room right of its box, up to `right`, gets smaller, down to three quarters of
// the global text size.
void fitCheckBoxText(gui::CheckBox& box, float right) {
    const unsigned int full = gui::getGlobalTextSize();
    // A global size of 20 gives 15 as the lower limit. The max keeps the limit at 1 or more for
    // tiny sizes, where the integer division gives 0.
    const unsigned int floor = std::max(1u, full * 3 / 4);
    unsigned int size = full;
    // Starts again from the full size at each call, so that a text shrunk in a narrow window grows
    // back in a wider one.
    box.setTextSize(size);
    // The width is measured anew after each step. At the lower limit the loop ends even if the
    // text still reaches past the edge.
    while (box.getPosition().x + box.getFullSize().x > right && size > floor)
        box.setTextSize(--size);
}

} // namespace

// The handlers use the scene and the application long after construction, so both must outlive the
// panel.
SettingsPanel::SettingsPanel(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<Application> appli,
                             const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(scene), m_appli(appli) {
    auto& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));
    const float T = static_cast<float>(gui::getGlobalTextSize());
    Settings& settings = Settings::get();

    auto label = makers::outlinedLabel(tr(QM_TEXT_ID("Options")));
    label->setTextSize(static_cast<unsigned int>(2 * T));
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", "2%"});
    add(label, "");

    auto discord = ComboButton::create(false, TextureGUIEnum::DISCORD, 0.1f, {0, 0});
    discord->setSize({gui::bindHeight(*discord), 3 * T});
    discord->setOrigin(0.f, 0.5f);
    // Origin 0.5 on the y axis and the middle of the title as position put the button's centre
    // level with the title's.
    discord->setPosition({gui::bindRight(label) + gui::Layout("2%"), gui::bindTop(label) + gui::bindHeight(label) / 2});
    add(discord, "");

    auto twitter = ComboButton::create(false, TextureGUIEnum::TWITTER, 0.1f, {0, 0});
    twitter->setSize({gui::bindHeight(*twitter), 3 * T});
    twitter->setOrigin(1.f, 0.5f);
    twitter->setPosition({gui::bindLeft(label) - gui::Layout("2%"), gui::bindTop(label) + gui::bindHeight(label) / 2});
    add(twitter, "");

    // Below the title row: its buttons are higher than the title and would reach into the scroll area.
    const gui::Layout titleRowBottom = gui::bindMax(gui::bindBottom(label), gui::bindBottom(*discord));
    auto sp = MyScrollablePanel::create({"100%", gui::Layout("100%") - titleRowBottom});
    sp->setPosition({0, titleRowBottom});
    add(sp, "");

    // Each row is bound to the bottom of the one before, and row() moves this pointer on, so the
    // order of the calls below is the order on screen.
    gui::Widget::Ptr last;
    // What the last row draws past its bottom, and the next row's top past its own: a slider's thumb.
    float lastOverhang = 0;
    const auto row = [&](const gui::Widget::Ptr& widget, const gui::String& name, float gap, float overhang = 0) {
        // With a gap of 10 and a slider that reaches 6 past its edges, the slider gets 10 + 0 + 6
        // = 16 above it, and the text after it 10 + 6 + 0 = 16.
        const float room = gap + lastOverhang + overhang;
        widget->setPosition({"2%", last ? gui::bindBottom(last) + room : gui::Layout(room)});
        sp->add(widget, name);
        last = widget;
        lastOverhang = overhang;
    };
    const auto textButton = [&](const char* textId, const gui::String& name, float gap) {
        auto button = ComboButton::create(tr(textId));
        button->setSize({"25%", 2.5f * T});
        row(button, name, gap);
        return button;
    };
    const auto checkBox = [&](const char* textId, const gui::String& name, bool checked) {
        auto box = gui::CheckBox::create(tr(textId));
        box->setSize({gui::bindHeight(*box), 2 * T});
        box->setChecked(checked);
        row(box, name, margin);
        // The handler is stored in the scroll panel's own signal. A shared pointer to the panel in
        // there would keep it alive for ever, so raw ones are held; the box is the panel's child.
        sp->onSizeChange.connect([b = box.get(), panel = sp.get()] {
            fitCheckBoxText(*b, panel->getInnerSize().x - panel->getScrollbarWidth());
        });
        return box;
    };
    const auto text = [&](const gui::String& content) {
        auto l = gui::Label::create(content);
        l->setAutoSize(true);
        row(l, "", margin);
    };
    // An item's text is also its stored value: the handlers below hand it to Settings, and the
    // next panel looks it up here. Changing a text therefore loses the selection of players who
    // stored the old one.
    const auto comboBox = [&](std::initializer_list<const char*> items, const std::string& stored,
                              const gui::String& name) {
        auto box = gui::ComboBox::create();
        for (const char* item : items)
            box->addItem(item, "");
        box->setSize({"30%", 1.5f * T});
        // An unknown stored value leaves no selection.
        box->setSelectedItem(gui::String(stored));
        row(box, name, margin);
        return box;
    };
    const auto slider = [&](float value, const gui::String& name) {
        auto s = gui::Slider::create(0, 100);
        s->setStep(1);
        s->setRenderer(theme.getRenderer("Slider"));
        s->setSize({"30%", 2 * T});
        s->setValue(value);
        // The thumb is thumbThickness times as thick as the slider, which is 2 * T high, and half
        // of the excess lies on each side. A thickness of 1.5 with T = 20 would give 0.25 * 40 =
        // 10.
        row(s, name, margin, (gui::Slider::thumbThickness - 1) / 2 * 2 * T);
        return s;
    };

    auto btnQuit = textButton(QM_TEXT_ID("Quit game"), "btnQuit", margin);
    auto btnTuto = textButton(QM_TEXT_ID("Launch tutorial"), "", margin);
    auto btnDetailedIO = checkBox(QM_TEXT_ID("Detailed IO: show all connection between buildings"), "btnDetailedIO",
                                  settings.isDetailedMode());
    auto btnDebugMode =
        checkBox(QM_TEXT_ID("Debug mode: show game performance data"), "btnDebugMode", settings.isDebugMode());
    auto btnFullScreen = checkBox(QM_TEXT_ID("Full screen (need restart)"), "btnFullScreen", settings.isFullScreen());
    text(tr(QM_TEXT_ID("RPS")));
    auto cbRPSLimit = comboBox({"VSync", "30", "60", "120", "144"}, settings.getRPS(), "cbRPSLimit");
    text(tr(QM_TEXT_ID("Language")));
    auto cbLanguage = comboBox({"English", "Français"}, settings.getLanguage(), "cbLanguage");
    text(tr(QM_TEXT_ID("Music volume")));
    auto sliderMusicVolume = slider(settings.getMusicVolume(), "sliderMusicVolume");
    text(tr(QM_TEXT_ID("Ambient volume (birds, wind, waves)")));
    auto sliderAmbientVolume = slider(settings.getAmbientVolume(), "sliderAmbientVolume");
    text(tr(QM_TEXT_ID("Fx volume (buttons, notifications)")));
    auto sliderFxVolume = slider(settings.getFxVolume(), "sliderFxVolume");
    auto btnLogOut = textButton(QM_TEXT_ID("Log out"), "", 2 * margin);
    auto btnLocalSave = textButton(QM_TEXT_ID("Local save"), "", 2 * margin);
    text(tr(QM_TEXT_ID("Version")) + ": " + std::to_string(versionMajor) + "." + std::to_string(versionMinor));
    // Keeps room below the version, so that scrolling to the end shows it whole.
    auto voidGroup = gui::Group::create({10, 20});
    voidGroup->setPosition({0, gui::bindBottom(last)});
    sp->add(voidGroup, "");

    // Handlers only now: the initial states above ran none. The panel owns every control, so `this` outlives them.
    discord->onClick.connect([] {
        openLink(communityChatAddress);
        Success::get().receiveSuccess("Discord");
    });
    twitter->onClick.connect([] { openLink(socialPageAddress); });
    btnQuit->onClick.connect([this] {
        Settings::get().saveSettings();
        m_sc.get().getRenderWindow().close();
    });
    btnTuto->onClick.connect([] { Tutorial::get().restart(); });
    btnDetailedIO->onChange.connect([this](bool on) { Settings::get().setDetailedMode(on, m_sc.get()); });
    btnDebugMode->onChange.connect([this](bool on) { Settings::get().setDebugMode(on, m_sc.get()); });
    btnFullScreen->onChange.connect([](bool on) { Settings::get().setFullScreen(on); });
    cbRPSLimit->onItemSelect.connect([this](const gui::String& item) { Settings::get().setRPS(item, m_sc.get()); });
    cbLanguage->onItemSelect.connect([](const gui::String& item) {
        Settings::get().setLanguage(item.toStdString(), true);
        // The tutorial's panel stays open over this one: it speaks the new language at once.
        if (Tutorial::get().isRunning())
            Tutorial::get().updatePanel();
    });
    sliderMusicVolume->onValueChange.connect([](float v) { Settings::get().setMusicVolume(v); });
    sliderAmbientVolume->onValueChange.connect([](float v) { Settings::get().setAmbientVolume(v); });
    sliderFxVolume->onValueChange.connect([](float v) { Settings::get().setFxVolume(v); });
    // Changing the scene is the last step, so nothing here touches the panel after it.
    btnLogOut->onClick.connect([this] {
        GameClient::get()->logOut();
        m_appli.get().launchSceneLogin();
    });
    btnLocalSave->onClick.connect([this] { exportSave(); });
}

SettingsPanel::~SettingsPanel() = default;

SettingsPanel::Ptr SettingsPanel::create(std::reference_wrapper<SceneBase> scene,
                                         std::reference_wrapper<Application> appli) {
    return std::make_shared<SettingsPanel>(scene, appli);
}

// Day, month, hour, minute and second are padded to two digits, so a time at 9 seconds ends in
// "_09.json". Two exports within the same second get the same name.
std::string SettingsPanel::exportFileName(const std::tm& localTime) {
    std::ostringstream name;
    name << std::put_time(&localTime, "save_%d_%m_%Y_%H_%M_%S.json");
    return name.str();
}

// Takes effect for every panel, as the clock is shared. An empty function brings the system's time
// back.
void SettingsPanel::setExportClock(std::function<std::tm()> clock) {
    exportClock() = std::move(clock);
}

void SettingsPanel::exportSave() {
    // Made before the try block, so that the error message can still name the file.
    const std::string name = exportFileName(localNow());
    // Only std::system_error is handled here: any other exception goes on to the caller.
    try {
        writeFileAtomically(name, dumpBody(m_sc.get().getJsonSave()));
    } catch (const std::system_error& e) {
        // The technical reason goes to the log, while the player gets a translated message without
        // it.
        LOG_ERROR(logger, "Can't write {}: {}", name, e.code().message());
        Reply::toastError(tr(QM_TEXT_ID("Can't write the local save")));
    }
}
