/*
 * Builds the input of the map tests and puts the scene manager's settings back afterwards. A
 * MapRoot points the manager's paths into its own folder when constructed and writes the defaults
 * when destroyed; as a member of MapTest it does the latter after TearDown. Drawn rows become
 * cells, which fill a block grid directly, while gridFile and tileLayer produce file contents for
 * a test to write under that root.
 */
#include "tests/tilemap/MapTestSupport.h"

#include <cstdio>
#include <fstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine::testing {

MapRoot::MapRoot() {
    CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    settings->setMapResPath(root());
    settings->setMapImgPath(root() + "imgs/");
}

MapRoot::~MapRoot() {
    CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    settings->setMapResPath("map/");
    settings->setMapImgPath("map/imgs/");
    settings->setMapScale(1.5f);
    settings->setMapUnit(14);
    settings->setOptimizeRoute(true);
    settings->setLoadAllLayers(0);
    settings->setDisplayScope(100);
    settings->setMapOffset({});
    settings->setMapPixelFormat(2);
}

std::string MapRoot::write(const std::string& name, const std::string& bytes) const {
    const std::string path = root() + name;
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // path is returned. It creates no folders: a name under imgs/ needs that folder first.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void releaseFrameObjects() {
    // The pool is cleared first so that objects losing their last reference here can still be
    // deleted by the purge.
    PoolManager::getInstance()->getCurrentPool()->clear();
    getDeleteQueue().purge();
}

void MapTest::SetUp() { Director::getInstance()->setWinSize({640, 480}); }

std::string gridFile(int width, int height, const std::vector<unsigned char>& cells) {
    std::string bytes;
    // Low byte first: a width of 300 is written as 44, then 1. Sizes must fit in 16 bits.
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(height >> 8);
    bytes.append(cells.begin(), cells.end());
    return bytes;
}

std::vector<unsigned char> cellsFromRows(const std::vector<std::string>& rows) {
    std::vector<unsigned char> cells;
    for (const std::string& row : rows)
        for (char c : row) cells.push_back(c == '#' ? 1 : 0);
    return cells;
}

CCSwMapBlock* blockFromRows(const std::vector<std::string>& rows) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    const std::vector<unsigned char> cells = cellsFromRows(rows);
    // The first row sets the width, so there must be at least one row and all must be equally
    // long.
    block->initWithData(cells.data(), static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), 14, 14);
    block->setScale(1.5f);
    return block;
}

Vec2 centre(int column, int row) { return {(column + 0.5f) * 21.0f, (row + 0.5f) * 21.0f}; }

std::string tileLayer(int rows, int columns, const std::string& extension, const std::string& prefix) {
    std::string text = std::to_string(columns * 256) + " " + std::to_string(rows * 256) + "\n";
    char name[32];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::snprintf(name, sizeof name, "%02d%02d", r, c);
            // Positions are tile centres with y pointing up: of two rows, row 0 gets y 384 and row
            // 1 gets 128.
            text += std::to_string(c * 256 + 128) + " " + std::to_string((rows - r) * 256 - 128) + " 0 " + prefix +
                    name + extension + "\n";
        }
    return text;
}

}  // namespace engine::testing
