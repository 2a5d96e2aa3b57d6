#include "server/App/Instance.hpp"
#include "server/Data/ItemList.hpp"

#include <gtest/gtest.h>

namespace {

// The shared catalogue, built from the shipped item list once per test process as the server builds it at
// start, so the item checks and the world generator find it even where no server runs.
class CatalogueEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const auto file = server::dataFilesDir() / "item_types.json";
        server::data::buildCatalogue(server::data::ItemList::load(file), file.string());
    }
};

[[maybe_unused]] testing::Environment* const catalogue = testing::AddGlobalTestEnvironment(new CatalogueEnvironment);

} // namespace
