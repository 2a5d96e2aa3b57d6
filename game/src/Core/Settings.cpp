#include "Core/Settings.hpp"

Settings& Settings::get() {
    static Settings settings;
    return settings;
}
