/*
 * Makes labels, buttons and sliders styled from the theme and the global text size. Handlers hold
 * the widgets they change weakly, so the caller must add the returned widgets to a container to
 * keep them alive. Slider values are floats, and wholePart turns them into counts for both the
 * step buttons and the shown callback.
 */
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>

#include <cmath>
#include <limits>
#include <utility>

namespace makers {

float textSize() {
    return static_cast<float>(gui::getGlobalTextSize());
}

gui::Label::Ptr outlinedLabel(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    return label;
}

ComboButton::Ptr textButton(const char* textId, const gui::Layout& width) {
    auto button = ComboButton::create(gui::String(tr(textId)));
    button->setSize({width, textSize() * 2.f});
    return button;
}

std::uint64_t wholePart(float value) {
    // Written as a negated test so that NaN gives 0 as well, along with zero and negative values.
    if (!(value > 0.f))
        return 0;
    // The largest 64-bit value has no exact float and rounds up to 2^64. Anything from there on
    // must be caught, as converting it would be undefined.
    constexpr auto kTop = static_cast<float>(std::numeric_limits<std::uint64_t>::max());
    if (value >= kTop)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::floor(value));
}

SliderStepper sliderStepper(float minimum, float maximum, const gui::Layout& buttonHeight,
                            std::function<void(std::uint64_t)> shown) {
    SliderStepper s;
    s.slider = gui::Slider::create(minimum, maximum);
    s.slider->setRenderer(GuiManager::get().getTheme().getRenderer("Slider"));
    s.slider->setStep(1);
    s.less = ComboButton::create(true, TextureGUIEnum::MINUS, 0.07f, {0, 0});
    s.more = ComboButton::create(true, TextureGUIEnum::PLUS, 0.07f, {0, 0});
    for (const ComboButton::Ptr& button : {s.less, s.more})
        button->setSize({gui::bindHeight(*button), buttonHeight});

    // The buttons and the slider are the window's children: the slider is held weakly, as the window owns it.
    const std::weak_ptr<gui::Slider> weak = s.slider;
    const auto step = [weak](float by) {
        return [weak, by] {
            // Steps from the whole part, so 4.6 goes to 5 or 3; the slider itself keeps the result
            // within its range.
            if (const auto slider = weak.lock())
                slider->setValue(static_cast<float>(wholePart(slider->getValue())) + by);
        };
    };
    s.less->onClick.connect(step(-1.f));
    s.more->onClick.connect(step(1.f));
    // An empty callback is not connected, since calling it would throw. The starting value is not
    // reported, only later changes.
    if (shown)
        s.slider->onValueChange.connect([shown = std::move(shown)](float value) { shown(wholePart(value)); });
    return s;
}

PercentageSlider percentageSlider() {
    PercentageSlider p;
    p.slider = gui::Slider::create(0, 100);
    p.slider->setRenderer(GuiManager::get().getTheme().getRenderer("Slider"));
    p.slider->setStep(1);
    // Set before the handler is connected, which is why the label is created with the matching
    // text.
    p.slider->setValue(100);
    p.label = outlinedLabel("100%");
    p.label->setAutoSize(true);
    p.slider->onValueChange.connect([weak = std::weak_ptr<gui::Label>(p.label)](float value) {
        if (const auto label = weak.lock())
            label->setText(gui::String::fromNumberRounded(value, 0) + "%");
    });
    return p;
}

} // namespace makers
