#pragma once

#include "assetgen/AssetSink.hpp"
#include "assetgen/Raster.hpp"

namespace assetgen {

// One picture of every generated picture, grouped by folder: thumbnails on a checkerboard with
// their names, the item sheet at full size with its grid and numbers, animated sheets with grid
// lines, and the first six frames of each GIF. At most 2560 px wide.
Canvas paintContactSheet(const MemorySink& assets);

} // namespace assetgen
