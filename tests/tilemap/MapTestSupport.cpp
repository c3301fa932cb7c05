#include "tests/tilemap/MapTestSupport.h"

#include <fstream>

#include "engine/base/Director.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine::testing {

void MapTest::SetUp() {
    Director::getInstance()->setWinSize({640, 480});
    CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    settings->setMapResPath(root());
    settings->setMapImgPath(root() + "imgs/");
}

void MapTest::TearDown() {
    CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    settings->setMapResPath("map/");
    settings->setMapImgPath("map/imgs/");
    settings->setMapScale(1.5f);
    settings->setMapUnit(14);
    settings->setOptimizeRoute(true);
    settings->setLoadAllLayers(0);
    settings->setDisplayScope(100);
    settings->setMapOffset({});
}

std::string MapTest::write(const std::string& name, const std::string& bytes) const {
    const std::string path = root() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string gridFile(int width, int height, const std::vector<unsigned char>& cells) {
    std::string bytes;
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
    block->initWithData(cells.data(), static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), 14, 14);
    block->setScale(1.5f);
    return block;
}

Vec2 centre(int column, int row) { return {(column + 0.5f) * 21.0f, (row + 0.5f) * 21.0f}; }

}  // namespace engine::testing
