/*
 * Feeds text to the measure-file parser and its records to the mesh mapper, checking both against
 * values worked out by hand. A record holds two weights and four landmark indices, and the mapper
 * turns one record per vertex into that vertex's texture coordinate. The cases meet at the record
 * list: its numbers must be in range when parsed, and its length must suit the mesh when applied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "sprite3d/MeasureFile.h"

namespace engine::testing {
namespace {

bool parse(const std::string& text, MeasureFile& out) {
    return parseMeasureFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}


TEST(MeasureFile, ReadsTheIdThenSixSpaceEndedNumbersPerRecord) {
    MeasureFile file;
    // The last number of a line also needs its space before the line end. The order is u weight, v
    // weight, then the four landmarks.
    ASSERT_TRUE(parse("head_face\r\n0.5 0.25 10 20 30 40 \r\n1 -2.5 12.9 -0.5 67.99 0 \r\n", file));
    EXPECT_EQ(file.faceNodeId, "head_face");
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].uWeight, 0.5f);
    EXPECT_EQ(file.records[0].vWeight, 0.25f);
    EXPECT_EQ(file.records[0].landmarks, (std::array<int, 4>{10, 20, 30, 40}));
    EXPECT_EQ(file.records[1].vWeight, -2.5f);
    // Landmarks are cut toward zero.
    EXPECT_EQ(file.records[1].landmarks, (std::array<int, 4>{12, 0, 67, 0}));

    struct Case {
        const char* what;
        std::string text;
        std::size_t records;
    };
    const std::vector<Case> valid = {
        {"the id alone", "face\r\n", 0},
        {"records on one line", "face\r\n0 0 1 2 3 4 1 1 5 6 7 8 ", 2},
        {"text after the last space ends the reading", "face\r\n0 0 1 2 3 4 5", 1},
    };
    for (const Case& c : valid) {
        SCOPED_TRACE(c.what);
        // The file still holds two records from the first parse, so the count of 0 for the id
        // alone also shows that a parse replaces old records.
        ASSERT_TRUE(parse(c.text, file));
        EXPECT_EQ(file.faceNodeId, "face");
        EXPECT_EQ(file.records.size(), c.records);
    }
}

TEST(MeasureFile, RefusesTextThatBreaksTheForm) {
    // The cut record's three numbers each end in a space, so they count and leave it incomplete,
    // whereas the unended 5 above is dropped. Landmarks run from 0 to 67 after cutting: 67.99
    // passes as 67 and -0.5 as 0.
    const std::vector<std::pair<const char*, std::string>> invalid = {
        {"empty", ""},
        {"no line end after the id", "face 0 0 1 2 3 4 "},
        {"a line feed without carriage return", "face\n0 0 1 2 3 4 "},
        {"a cut last record", "face\r\n0 0 1 2 3 4 0.5 0.5 1 "},
        {"landmark 68", "face\r\n0 0 1 2 68 4 "},
        {"landmark -1", "face\r\n0 0 -1 2 3 4 "},
        {"a landmark that is no number", "face\r\nnan 0 nan 2 3 4 "},
        {"a word", "face\r\n0 0 one 2 3 4 "},
        {"two spaces", "face\r\n0 0 1  2 3 4 "},
    };
    for (const auto& [what, text] : invalid) {
        SCOPED_TRACE(what);
        MeasureFile file;
        EXPECT_FALSE(parse(text, file));
    }
}

TEST(MeasureFile, PathReplacesTheLastExtension) {
    // The last dot of the whole path counts, even one in a folder name, so "pack.v2/model" loses
    // "/model" too.
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"m.c3b", "m.measure"},
        {"models/hero.face.c3t", "models/hero.face.measure"},
        {"pack.v2/model", "pack.measure"},
        {"model", "model.measure"},
    };
    for (const auto& [model, measure] : paths) EXPECT_EQ(measurePathFor(model), measure) << model;
}

MeshVertexAttrib floats(int kind, int size) { return {size, 0x1406, kind, size * 4}; }

// Two vertices of position, colour, blend weights and texture coordinate; float c of vertex v
// is 20v + c. The weights' four floats count as four, not three.
MeshData colouredRecord() {
    MeshData record;
    // The stride is 3 + 4 + 4 + 2 = 13 floats, with u at offset 3 + 4 + 4 = 11 and v at 12.
    record.attribs = {floats(kAttribPosition, 3), floats(kAttribColor, 4), floats(kAttribBlendWeight, 4),
                      floats(kAttribTexCoord, 2)};
    for (int v = 0; v < 2; ++v)
        for (int c = 0; c < 13; ++c) record.vertex.push_back(float(20 * v + c));
    return record;
}

// Landmark k at (k / 100, k / 50 + 1).
FaceLandmarks testLandmarks() {
    FaceLandmarks landmarks;
    for (int k = 0; k < kFaceLandmarkCount; ++k) landmarks[std::size_t(k)] = {k / 100.0f, k / 50.0f + 1};
    return landmarks;
}

TEST(MeasureFile, MapsEachVertexBetweenItsLandmarksPastTheAttributesBefore) {
    MeshData record = colouredRecord();
    const std::vector<MeasureRecord> records = {{0.5f, 0.25f, {10, 20, 30, 40}}, {1, 0, {0, 67, 2, 3}}};
    ASSERT_EQ(texCoordOffset(record), 11);
    ASSERT_TRUE(applyMeasureTexCoords(record, records, testLandmarks()));
    std::vector<float> expected = colouredRecord().vertex;
    // u halfway from landmark 30 to 40, v a quarter of the way from landmark 10 to 20.
    expected[11] = 0.30f + (0.40f - 0.30f) * 0.5f;
    expected[12] = 1.20f + (1.40f - 1.20f) * 0.25f;
    // Vertex 1 starts at float 13, so its u is at 13 + 11 = 24. Weight 1 gives landmark 3's x, and
    // weight 0 gives v the y of landmark 0.
    expected[24] = 0.02f + (0.03f - 0.02f) * 1;
    expected[25] = 1.0f;
    ASSERT_EQ(record.vertex.size(), expected.size());
    // Comparing the whole array also shows that position, colour and weights stay untouched.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(record.vertex[i], expected[i]) << i;
}

TEST(MeasureFile, RecordsThatDoNotFitLeaveTheMeshAlone) {
    const std::vector<MeasureRecord> one = {{0, 0, {1, 2, 3, 4}}};
    MeshData record = colouredRecord();
    // One record cannot serve two vertices.
    EXPECT_FALSE(measureFits(record, 1));
    EXPECT_FALSE(applyMeasureTexCoords(record, one, testLandmarks()));
    EXPECT_EQ(record.vertex, colouredRecord().vertex);

    MeshData untextured;
    untextured.attribs = {floats(kAttribPosition, 3), floats(kAttribNormal, 3)};
    // Six floats make one vertex, so the record count fits and only the missing texture coordinate
    // causes the refusal.
    untextured.vertex.assign(6, 1.0f);
    EXPECT_EQ(texCoordOffset(untextured), -1);
    EXPECT_FALSE(applyMeasureTexCoords(untextured, one, testLandmarks()));
    EXPECT_EQ(untextured.vertex, std::vector<float>(6, 1.0f));
}

}  // namespace
}  // namespace engine::testing
