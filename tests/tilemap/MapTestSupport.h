#pragma once
// Shared by the map tests: a temporary map root set as the scene manager's resource and image
// roots, files written into it, grids drawn as text, and the scene manager's defaults restored.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kit/Math.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
class CCSwMapBlock;
}

namespace engine::testing {

// The map root of one test: the scene manager's roots point into it while it lives, and its
// settings are back at their defaults afterwards.
class MapRoot {
public:
    MapRoot();
    ~MapRoot();
    // Writes root/name and answers the full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string root() const { return folder_.path() + "/"; }

private:
    platform::test::TempFolder folder_;
};

// Nodes made by a test are released and deleted at its end, as the end of a frame would.
void releaseFrameObjects();

class MapTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { releaseFrameObjects(); }
    std::string write(const std::string& name, const std::string& bytes) const { return files_.write(name, bytes); }
    std::string root() const { return files_.root(); }

    CapturedErrors errors;

private:
    MapRoot files_;
};

// Little-endian form-1 grid file: width, height, then the cells.
std::string gridFile(int width, int height, const std::vector<unsigned char>& cells);
// Rows from row 0 up: '#' a blocked cell (1), anything else free (0).
std::vector<unsigned char> cellsFromRows(const std::vector<std::string>& rows);
// A block grid of the drawn cells with the default map unit and scale.
CCSwMapBlock* blockFromRows(const std::vector<std::string>& rows);
// The centre of a cell with the default map unit and scale (21 points a cell).
Vec2 centre(int column, int row);
// A layer file of rows x columns 256-pixel tiles named <prefix>RRCC<extension>, row 0 at the top.
std::string tileLayer(int rows, int columns, const std::string& extension = ".png", const std::string& prefix = "ab00");

}  // namespace engine::testing
