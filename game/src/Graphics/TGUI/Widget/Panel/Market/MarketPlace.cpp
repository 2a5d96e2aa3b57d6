// Provisional: replaced by the market place.
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"

#include "Core/LanguageManager.hpp"

MarketPlace::MarketPlace(SceneBase& scene) : TitledPanel("MarketPlace", tr("Market")), m_scene(scene) {
    (void)m_scene;
}

MarketPlace::Ptr MarketPlace::create(std::reference_wrapper<SceneBase> scene) {
    return std::make_shared<MarketPlace>(scene.get());
}
