/*
 * Scoped enumerations that name where content sits on each axis and which effect accompanies
 * showing something.
 */
#pragma once

namespace gui {
enum class HorizontalAlignment { Left, Center, Right };

enum class VerticalAlignment { Top, Center, Bottom };

enum class ShowEffectType {
    Fade,
    Scale,
    SlideFromLeft,
    SlideFromRight,
    SlideFromTop,
    SlideFromBottom,
    SlideToLeft,
    SlideToRight,
    SlideToTop,
    SlideToBottom
};
} // namespace gui
