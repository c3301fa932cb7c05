// The tile map's files from outside bytes: ZQ_FUZZ_MAP picks the parser. 0 a map description,
// 1 a grid file with an extra grid read from the same bytes, 2 a jump file, 3 a layer file
// (its tiles must stay inside the 100 x 100 index). Nodes made by a run are deleted after it.
#include "fuzz/FuzzSupport.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/MapTokens.h"

#include <cstdlib>

namespace {

void parse(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchPath("map");
#if ZQ_FUZZ_MAP == 0
    (void)path;
    std::array<std::string, 6> tokens;
    engine::splitConfigTokens(data, size, tokens);
#elif ZQ_FUZZ_MAP == 1
    if (!fuzz::writeFile(path, data, size)) return;
    engine::CCSwMapBlock* grid = engine::CCSwMapBlock::create();
    if (!grid->loadFile(path, 14, 14)) return;
    grid->addExtraGrid(path);
    for (int y = -1; y <= grid->getHeight() && y < 64; ++y)
        for (int x = -1; x <= grid->getWidth() && x < 64; ++x) {
            grid->addValue(x, y, 1);
            grid->getFreeNeighbourMask(x, y);
        }
#elif ZQ_FUZZ_MAP == 2
    if (fuzz::writeFile(path, data, size)) engine::CCSwMapJump::create()->loadFile(path, 512, 512, 14, 14);
#else
    (void)path;
    engine::MapTileData tiles;
    if (!engine::CCSwMapMap::parseLayerData(data, size, tiles)) return;
    for (const engine::MapTile& tile : tiles.tiles)
        if (tile.row < 0 || tile.column < 0 || tile.row >= engine::kMaxTileGrid || tile.column >= engine::kMaxTileGrid)
            std::abort();
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parse(data, size);
    return 0;
}
