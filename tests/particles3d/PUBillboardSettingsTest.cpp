// Where renderers find their files, and the billboard properties of a "renderer Billboard"
// object with the origin factors.
#include <gtest/gtest.h>

#include "particles3d/PUBillboardSettings.h"
#include "particles3d/PUScriptParser.h"
#include "particles3d/PUTexturePaths.h"

namespace engine {
namespace {

// The texture folder is static state that outlives the test, so it is emptied at the start, where
// the script's own folder has to show, and again at the end, so that no later test inherits
// "a/b/".
TEST(PUTexturePathsTest, TheTextureFolderWinsOverTheScriptsFolder) {
    PUTexturePaths::setTextureFolder("");
    EXPECT_EQ(PUTexturePaths::folderFor("effects/fire/fire.pu"), "effects/fire/");
    // A script path without a slash has no folder part. The empty string lets a file name be
    // appended as it stands.
    EXPECT_EQ(PUTexturePaths::folderFor("fire.pu"), "");
    // The stored folder ends in one slash whichever way it was given: "tex" gains one here, while
    // "a/b/" below does not get a second.
    PUTexturePaths::setTextureFolder("tex");
    EXPECT_EQ(PUTexturePaths::textureFolder(), "tex/");
    EXPECT_EQ(PUTexturePaths::folderFor("effects/fire/fire.pu"), "tex/");
    PUTexturePaths::setTextureFolder("a/b/");
    EXPECT_EQ(PUTexturePaths::folderFor("fire.pu"), "a/b/");
    PUTexturePaths::setTextureFolder("");
}

// The text after the last dot of the file name is replaced, so "a.b.mesh" keeps its inner dot. The
// dot in "dir.v2/rock" belongs to a folder and must not be taken for an extension, and "rock."
// loses its bare dot instead of becoming "rock..c3b".
TEST(PUTexturePathsTest, ModelFilesTakeTheC3bExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"rock.mesh", "rock.c3b"},   {"a.b.mesh", "a.b.c3b"}, {"rock", "rock.c3b"},
        {"dir.v2/rock", "dir.v2/rock.c3b"}, {"rock.", "rock.c3b"},
    };
    for (const auto& [mesh, model] : cases) EXPECT_EQ(PUTexturePaths::modelFileFor(mesh), model) << mesh;
}

// A row lists the full state after one property, so a property that changed a second setting would
// fail too. Values that the property does not name are the defaults: type 0, origin 4, rotation 0
// and a 1 by 1 grid.
TEST(PUBillboardSettingsTest, PropertiesSetTheSettingsAndBadOnesAreSkipped) {
    struct Case {
        const char* property;
        bool applied;
        int type, origin, rotation;
        Vec3 direction, up;
        std::uint16_t rows, columns;
        float rowStep, columnStep;
    } cases[] = {
        {"billboard_type perpendicular_self", true, 5, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_type oriented_shape", true, 3, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_origin bottom_right", true, 0, 8, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_origin top_left", true, 0, 0, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_rotation_type vertex", true, 0, 4, 1, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"common_direction 1 2 3", true, 0, 4, 0, {1, 2, 3}, {0, 1, 0}, 1, 1, 1, 1},
        {"common_up_vector 0.5", true, 0, 4, 0, {0, 0, 1}, {0.5f, 0, 0}, 1, 1, 1, 1},
        {"texture_coords_rows 4", true, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 4, 1, 0.25f, 1},
        {"texture_coords_columns 8", true, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 8, 1, 0.125f},
        // Skipped: unknown words, wrong counts, zero or out-of-range grids, bad numbers.
        {"billboard_type sideways", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_origin center center", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"common_direction 1 2 3 4", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"common_direction 1 x", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"texture_coords_rows 0", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"texture_coords_columns -2", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"texture_coords_rows 65536", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"texture_coords_rows 2.5", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
        {"billboard_width 3", false, 0, 4, 0, {0, 0, 1}, {0, 1, 0}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        std::optional<PUScriptTree> tree = PUScriptParser::parse(c.property, "r.pu");
        ASSERT_TRUE(tree && tree->nodes.size() == 1) << c.property;
        // New settings for each row: a skipped property must leave the defaults whole, which could
        // not be seen on an object that an earlier row had changed.
        PUBillboardSettings settings;
        EXPECT_EQ(settings.apply(*tree->nodes[0]), c.applied) << c.property;
        EXPECT_EQ(settings.type, c.type) << c.property;
        EXPECT_EQ(settings.origin, c.origin) << c.property;
        EXPECT_EQ(settings.rotationType, c.rotation) << c.property;
        EXPECT_EQ(settings.commonDirection, c.direction) << c.property;
        EXPECT_EQ(settings.commonUpVector, c.up) << c.property;
        EXPECT_EQ(settings.rows, c.rows) << c.property;
        EXPECT_EQ(settings.columns, c.columns) << c.property;
        // The steps are the share of the texture one cell takes and must follow the grid: 4 rows
        // give 1 / 4 = 0.25, and 8 columns give 0.125.
        EXPECT_FLOAT_EQ(settings.rowStep, c.rowStep) << c.property;
        EXPECT_FLOAT_EQ(settings.columnStep, c.columnStep) << c.property;
    }
}

// Origins count by rows of three from the top left. The factor times half the quad's size leads
// from the particle's position to the quad's centre: origin 5 is row 1, column 2, the right edge's
// middle, so the centre lies half a width to the left, {-1, 0}.
TEST(PUBillboardSettingsTest, OriginFactorsPerOrigin) {
    const Vec2 expected[] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (int origin = 0; origin < 9; ++origin) {
        EXPECT_EQ(PUBillboardSettings::originFactors(origin), expected[origin]) << origin;
    }
    // Numbers outside 0 to 8 get the centre's factors, so the quad is left unshifted and nothing
    // is read past a table's ends.
    EXPECT_EQ(PUBillboardSettings::originFactors(9), Vec2(0, 0));
    EXPECT_EQ(PUBillboardSettings::originFactors(-1), Vec2(0, 0));
}

}  // namespace
}  // namespace engine
