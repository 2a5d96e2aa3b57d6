// Provisional: replaced by the leaderboards.
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"

#include "Core/LanguageManager.hpp"

LeaderBoards::LeaderBoards() : TitledPanel("LeaderBoards", tr("Leader boards")) {}

LeaderBoards::Ptr LeaderBoards::create(SceneBase& scene) {
    (void)scene;
    return std::make_shared<LeaderBoards>();
}
