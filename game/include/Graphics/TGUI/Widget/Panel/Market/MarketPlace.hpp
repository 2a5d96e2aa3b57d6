#pragma once

// Provisional: replaced by the market place.
// The window's frame and title; the pages asked are recorded.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include <cstdint>
#include <functional>
#include <vector>

class SceneBase;

class MarketPlace : public TitledPanel {
public:
    using Ptr = std::shared_ptr<MarketPlace>;

    explicit MarketPlace(SceneBase& scene);
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // Shows page `page` (from 0) of every public offer.
    void seeAllMarket(std::uint32_t page) { m_pagesAsked.push_back(page); }
    const std::vector<std::uint32_t>& getPagesAsked() const { return m_pagesAsked; }

private:
    SceneBase& m_scene;
    std::vector<std::uint32_t> m_pagesAsked;
};
