#pragma once

// Process-wide settings; here only the screen density the GUI scale is derived from.

class Settings {
public:
    static Settings& get();

    int getDensityDpi() const { return m_dpi; }

private:
    Settings() = default;

    int m_dpi = 96;
};
