// The compact encodings on hand-packed bytes: tables, layouts, record lengths and field
// positions, packed vectors and quaternions, skin records, and compact mesh sections.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/TinyVertex.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

// Sets just the two values that the layout choice depends on. Tests that check positions fill in
// the minimum themselves.
TinyVertexHeader header(int extent, float uvMax) {
    TinyVertexHeader h;
    h.extent = extent;
    h.uvMaximum = uvMax;
    return h;
}

TEST(CompactEncoding, TablesAreUnitVectorsBuiltBeforeMain) {
    const float* large = TinyVertex::largeTable();
    const float* small = TinyVertex::smallTable();
    EXPECT_EQ(Vec3(large[0], large[1], large[2]), Vec3(0, 1, 0));
    // The large table covers a single octant, from straight up at entry 0 to the equator's end.
    // That is why the samples below must have x and z of at least zero.
    const int last = TinyVertex::kLargeTableSize - 1;
    EXPECT_NEAR(large[last * 3 + 0], 0, 1e-6);  // the equator's last vector points along z
    EXPECT_NEAR(large[last * 3 + 2], 1, 1e-6);
    // Samples the table at a stride instead of checking each entry.
    for (int i = 0; i < TinyVertex::kLargeTableSize; i += 997) {
        const float* v = large + i * 3;
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1, 1e-5) << i;
        EXPECT_GE(v[0], 0);
        EXPECT_GE(v[2], 0);
    }
    // Octant 5 (bits 0 and 2) mirrors x and z of octant 0; slots 491..511 stay zero.
    for (int i : {1, 100, 490}) {
        // A small-table code is the octant times 512 plus a slot, with one octant bit per mirrored
        // axis: bit 0 for x, bit 1 for y, bit 2 for z.
        EXPECT_EQ(small[(5 * 512 + i) * 3 + 0], -small[i * 3 + 0]);
        EXPECT_EQ(small[(5 * 512 + i) * 3 + 1], small[i * 3 + 1]);
        EXPECT_EQ(small[(5 * 512 + i) * 3 + 2], -small[i * 3 + 2]);
    }
    for (int slot : {491, 511, 512 + 500})
        EXPECT_EQ(Vec3(small[slot * 3], small[slot * 3 + 1], small[slot * 3 + 2]), Vec3()) << slot;
}

TEST(CompactEncoding, LayoutsAndRecordLengths) {
    // Layout 0 stands for no fitting layout and goes with a record length of 0. The second case
    // adds up as 30 position bits, 36 direction bits and 44 UV bits: 110 bits, so 14 bytes.
    struct Case { int extent; float uv; int layout; bool normal, tangent; int uvSets; int bytes; } cases[] = {
        {1000, 1.0f, 1, true, false, 1, 8},   {1000, 1.0f, 1, true, true, 2, 14}, {1000, 1.5f, 2, false, false, 1, 8},
        {1600, 2.04f, 2, true, false, 0, 6},  {4000, 20, 3, false, false, 1, 9},  {16000, 20, 4, true, true, 1, 14},
        {65000, 32, 5, false, false, 2, 14},  {262143, 1, 6, true, false, 4, 25}, {1000, 40, 0, true, false, 1, 0},
        {262144, 1, 0, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TinyVertex::chooseLayout(header(c.extent, c.uv)).number, c.layout) << c.extent << " " << c.uv;
        EXPECT_EQ(TinyVertex::recordBytes(header(c.extent, c.uv), c.normal, c.tangent, c.uvSets), c.bytes)
            << c.extent << " " << c.uv;
    }
    TinyVertexHeader h;
    const float size[3] = {100, 10, -20}, centre[3] = {1, 2, 3};
    // At 16 steps per unit the sizes become 1600, 160 and -320 steps, and the extent is the
    // largest of them. Each minimum is the centre in steps less half the size: 1 x 16 - 1600 / 2 =
    // -784 for x.
    h.init(size, centre, 16, 1, 2);
    EXPECT_EQ(h.extent, 1600);
    EXPECT_EQ(h.minimum[0], 16 - 800);
    EXPECT_EQ(h.minimum[2], 48 + 159);  // trunc(-319.5) = -319, halved toward zero
    // Converting such floats straight to int is undefined in C++, yet the header must still end up
    // with layout 0 and not with a layout that happens to match a garbage extent.
    const float huge[3] = {1e12f, NAN, 1}, zero[3] = {0, 0, 0};
    h.init(huge, zero, 16, 1, 1);
    EXPECT_EQ(TinyVertex::chooseLayout(h).number, 0);
}

// Fields at their bit positions: layout 1 with a normal, a tangent and two UV sets.
TEST(CompactEncoding, DecodeReadsEveryFieldAtItsPosition) {
    TinyVertexHeader h = header(1000, 1.0f);
    h.minimum[0] = -10, h.minimum[1] = 0, h.minimum[2] = 5;
    BitPacker bits;
    // Each position field is an offset from the minimum: 100 on top of -10 gives 90 steps, and
    // 1023 is the largest value that 10 bits hold.
    bits.put(100, 10), bits.put(1023, 10), bits.put(0, 10);
    // The normal is slot 7 in octant 1, so just x is mirrored. The tangent is slot 3 in octant 7,
    // with all three axes mirrored. The binormal uses slot 491, one past the last filled slot, and
    // decodes to a zero vector.
    bits.put(512 + 7, 12), bits.put(7 * 512 + 3, 12), bits.put(491, 12);
    bits.put(2000, 11), bits.put(1, 11), bits.put(0, 11), bits.put(2047, 11);
    ASSERT_EQ(bits.bytes.size(), 14u);
    // A byte beyond the record, which must be neither consumed nor counted: the reader has to stop
    // at 14.
    bits.bytes.push_back(0xEE);
    BundleReader reader;
    reader.init(bits.bytes.data(), bits.bytes.size());
    TinyVertexData v;
    ASSERT_TRUE(TinyVertex::decode(v, h, reader, 0.0625f, fourCC('M', 'B', '0', '1'), true, true, 2));
    EXPECT_EQ(reader.tell(), 14);
    EXPECT_EQ(v.position, Vec3(90 * 0.0625f, 1023 * 0.0625f, 5 * 0.0625f));
    const float* small = TinyVertex::smallTable();
    EXPECT_EQ(v.normal, Vec3(-small[7 * 3], small[7 * 3 + 1], small[7 * 3 + 2]));
    EXPECT_EQ(v.tangent, Vec3(-small[3 * 3], -small[3 * 3 + 1], -small[3 * 3 + 2]));
    EXPECT_EQ(v.binormal, Vec3());
    EXPECT_FLOAT_EQ(v.u[0], 2000 * 0.0005f);
    EXPECT_FLOAT_EQ(v.v[0], 0.0005f);
    EXPECT_FLOAT_EQ(v.u[1], 0);
    EXPECT_FLOAT_EQ(v.v[1], 2047 * 0.0005f);

    // A tag with another version, an unknown tag, a tangent without a normal, and more UV sets
    // than the format allows. Each has to be refused before anything is read, so the reader stays
    // at 0.
    struct Refused { uint32_t tag; bool normal, tangent; int uvSets; } refused[] = {
        {fourCC('M', 'H', '0', '2'), true, false, 1}, {fourCC('X', 'X', '0', '1'), true, false, 1},
        {fourCC('M', 'B', '0', '1'), false, true, 1}, {fourCC('M', 'B', '0', '1'), true, false, 5}};
    for (const Refused& r : refused) {
        reader.init(bits.bytes.data(), bits.bytes.size());
        EXPECT_FALSE(TinyVertex::decode(v, h, reader, 0.0625f, r.tag, r.normal, r.tangent, r.uvSets));
        EXPECT_EQ(reader.tell(), 0);
    }
    // Here the arguments are good but 5 bytes cannot hold the 14-byte record.
    reader.init(bits.bytes.data(), 5);
    EXPECT_FALSE(TinyVertex::decode(v, h, reader, 0.0625f, fourCC('M', 'B', '0', '1'), true, true, 2));
}

// A run of records read at once gives each record's decode, also where the data ends right
// after the last record, and is refused whole when the data holds fewer records.
TEST(CompactEncoding, RecordRunsDecodeAsSingleRecords) {
    TinyVertexHeader h = header(1000, 1.0f);
    h.minimum[0] = -10, h.minimum[1] = 3, h.minimum[2] = 5;
    // The shapes give record lengths of 7, 8, 14 and 6 bytes in layout 1, so records begin at
    // changing alignments within the run.
    struct Shape { bool normal, tangent; int uvSets; uint32_t tag; } shapes[] = {
        {false, false, 1, fourCC('M', 'B', '0', '1')}, {true, false, 1, fourCC('M', 'B', '0', '1')},
        {true, true, 2, fourCC('M', 'H', '0', '1')}, {true, false, 0, fourCC('M', 'B', '0', '1')}};
    for (const Shape& shape : shapes) {
        const int bytes = TinyVertex::recordBytes(h, shape.normal, shape.tangent, shape.uvSets);
        const uint32_t count = 9;
        Bytes data;
        for (uint32_t i = 0; i < count; ++i) {
            BitPacker bits;
            // The multipliers spread the values over the records, while the modulo keeps each one
            // inside its field's width. The last position field counts down from 1023 to stay near
            // the top of its range.
            bits.put(i * 101 % 1024, 10), bits.put(i * 37 % 1024, 10), bits.put(1023 - i, 10);
            if (shape.normal) bits.put(i * 455 % 4096, 12);
            if (shape.tangent) bits.put(i * 911 % 4096, 12), bits.put(4095 - i, 12);
            for (int s = 0; s < shape.uvSets; ++s) bits.put(i * 227 % 2048, 11), bits.put(2047 - i * 3, 11);
            bits.bytes.resize(size_t(bytes));
            data.insert(data.end(), bits.bytes.begin(), bits.bytes.end());
        }
        // This stride equals the floats decoded per record, so the rows lie back to back and row i
        // starts at i * perVertex.
        const size_t perVertex = 3 + 3 * shape.normal + 6 * shape.tangent + 2 * size_t(shape.uvSets);
        std::vector<float> run(count * perVertex, -1);
        BundleReader reader;
        reader.init(data.data(), data.size());
        ASSERT_TRUE(TinyVertex::decodeRecords(h, reader, count, 0.0625f, shape.tag, shape.normal, shape.tangent,
                                              shape.uvSets, run.data(), perVertex));
        EXPECT_EQ(reader.tell(), long(data.size()));
        reader.init(data.data(), data.size());
        for (uint32_t i = 0; i < count; ++i) {
            TinyVertexData v;
            ASSERT_TRUE(TinyVertex::decode(v, h, reader, 0.0625f, shape.tag, shape.normal, shape.tangent, shape.uvSets));
            std::vector<float> one = {v.position.x, v.position.y, v.position.z};
            if (shape.normal) one.insert(one.end(), {v.normal.x, v.normal.y, v.normal.z});
            if (shape.tangent)
                one.insert(one.end(), {v.tangent.x, v.tangent.y, v.tangent.z, v.binormal.x, v.binormal.y, v.binormal.z});
            for (int s = 0; s < shape.uvSets; ++s) one.insert(one.end(), {v.u[s], v.v[s]});
            EXPECT_EQ(one, std::vector<float>(run.begin() + i * perVertex, run.begin() + (i + 1) * perVertex)) << i;
        }
        // With one byte missing, eight of the nine records are still complete, yet the run must
        // fail as a whole and leave the reader at the start.
        reader.init(data.data(), data.size() - 1);
        EXPECT_FALSE(TinyVertex::decodeRecords(h, reader, count, 0.0625f, shape.tag, shape.normal, shape.tangent,
                                               shape.uvSets, run.data(), perVertex));
        EXPECT_EQ(reader.tell(), 0);
    }
}

TEST(CompactEncoding, PackedVectorsQuaternionsAndSkinRecords) {
    // The low bits hold a length in steps of the second argument: 1 x 2.0 along table entry 0,
    // which points up. Bit 12 mirrors y.
    EXPECT_EQ(decodePackedVector(1, 2.0f), Vec3(0, 2, 0));
    EXPECT_EQ(decodePackedVector(1 | 1u << 12, 2.0f), Vec3(0, -2, 0));
    // The index field starts at bit 14 and is all ones here. It is held at the last table entry,
    // which points along z, so a length of 3 gives z = 3.
    const Vec3 clamped = decodePackedVector(0xFFFFC000u | 3, 1.0f);  // index past the table
    EXPECT_NEAR(clamped.z, 3, 1e-5);
    // Three components take 10 bits each. The fourth joins the top two bits of the word with the
    // extra byte: 3 + (0x7F << 2) = 511, which stands for 1.
    EXPECT_EQ(decodePackedQuaternion(511u | 511u << 10 | 511u << 20 | 3u << 30, 0x7F), Quaternion(1, 1, 1, 1));
    // A field of 512 has its sign bit set and no magnitude. It must decode to zero, where two's
    // complement would make it the lowest value.
    EXPECT_EQ(decodePackedQuaternion(1u << 9 | 1u << 19 | 1u << 29, 0x80), Quaternion(-0.0f, -0.0f, -0.0f, -0.0f));

    // Four weight bytes in units of 1/200, then four bone bytes. The weights 2 and 0 are dropped
    // with their bones 9 and 7. The others move to the front as 1.0 and 0.2 with bones 8 and 6,
    // and are not scaled to sum to 1.
    const uint8_t records[] = {2, 200, 0, 40, 9, 8, 7, 6};
    BundleReader reader;
    reader.init(records, sizeof records);
    ZQExtends::CSkeletalVertexOp skin;
    ASSERT_EQ(skin.read(reader, 1), 0);
    float out[8];
    skin.expand(0, out);
    const float expected[8] = {1.0f, 0.2f, 0, 0, 8, 6, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    // One byte short of the 8-byte record. A read returns 0 on success, so any other value is a
    // refusal.
    reader.init(records, 7);
    EXPECT_NE(skin.read(reader, 1), 0);
}

// A compact (major 1) mesh section of one mesh with two vertices in the layout its header picks.
struct CompactMesh {
    float extent[3], centre[3], uvMax;
    bool normal, tangent, skinned;
    int uvSets;
    // Written for both vertices. compactFile indexes four entries, so a replacement list needs at
    // least four.
    std::vector<uint8_t> bones = {1, 2, 3, 0};
};

// Builds the section in the order the reader takes it: bounds, attribute list, vertex count, UV
// set count, packed records, skin records, parts. Nothing marks where one block ends, so a wrong
// size anywhere shifts all that follows.
Bytes compactFile(const CompactMesh& m, int minor = 9) {
    Writer w;
    w.u32(1).floats({m.extent[0], m.extent[1], m.extent[2], m.centre[0], m.centre[1], m.centre[2], m.uvMax});
    w.u8(m.skinned ? 2 : 1);
    std::vector<std::pair<uint8_t, uint32_t>> attributes = {{0, 3}};
    if (m.normal) attributes.push_back({6, 3});
    if (m.tangent) attributes.push_back({9, 3}), attributes.push_back({10, 3});
    for (int i = 0; i < m.uvSets; ++i) attributes.push_back({uint8_t(2 + i), 2});
    if (m.skinned) attributes.push_back({7, 4}), attributes.push_back({8, 4});
    w.u32(uint32_t(attributes.size()));
    for (auto [index, size] : attributes) w.u32(size).u8(7).u8(index);
    w.u32(2);
    // The UV set count is present from minor 9 on. Writing it for an older minor would push the
    // records one byte along.
    if (minor >= 9) w.u8(uint8_t(m.uvSets));
    TinyVertexHeader h;
    // Bounds go through the same init that the header's users call, since the file stores no
    // layout number and the field widths have to be worked out from the extent and UV maximum.
    h.init(m.extent, m.centre, 16, m.uvMax, m.skinned ? 2 : 1);
    const TinyVertexLayout layout = TinyVertex::chooseLayout(h);
    for (uint32_t q = 0; q < 2; ++q) {
        BitPacker bits;
        // Vertex 0 gets offsets 0, 1, 2 and vertex 1 gets 3, 4, 5, so that a swapped axis or a
        // wrong record length shows up in the second vertex.
        for (int a = 0; a < 3; ++a) bits.put(q * 3 + a, layout.positionBits);
        if (m.normal) bits.put(5, 12);
        if (m.tangent) bits.put(6, 12), bits.put(7, 12);
        for (int i = 0; i < m.uvSets; ++i) bits.put(1000 + i, layout.uvBits), bits.put(q, layout.uvBits);
        w.raw(bits.bytes);
    }
    // Skin records come after all the packed records and are not interleaved with them. Weights of
    // 100 are 0.5 each, and the two zero weights make the last two bones drop out.
    if (m.skinned)
        for (int q = 0; q < 2; ++q) w.u8(100).u8(100).u8(0).u8(0).u8(m.bones[0]).u8(m.bones[1]).u8(m.bones[2]).u8(m.bones[3]);
    writeParts(w, minor, {{"p", {0, 1, 1}}});
    return c3bFile(1, uint8_t(minor), {{Bundle3D::kMeshes, "m", w.bytes}});
}

TEST(CompactEncoding, CompactMeshesOfEveryLayout) {
    // Extents in grid units of 1/16: 50 x 16 = 800 (layout 1 or 2), 200 x 16 = 3200, 900, 4000, 16000.
    struct Case { float size; float uvMax; int layout; } sizes[] = {
        {50, 1.0f, 1}, {50, 1.5f, 2}, {200, 20, 3}, {900, 20, 4}, {4000, 20, 5}, {16000, 20, 6}};
    for (const Case& c : sizes)
        for (int shape = 0; shape < 4; ++shape) {
            // Shape 0 has position and UV, shape 1 adds a normal, shape 2 a tangent and binormal,
            // and shape 3 skin data and a second UV set.
            CompactMesh m{{c.size, 1, 1}, {0, 0, 0}, c.uvMax, shape >= 1, shape >= 2, shape == 3, shape == 3 ? 2 : 1};
            TinyVertexHeader h;
            h.init(m.extent, m.centre, 16, m.uvMax, 1);
            ASSERT_EQ(TinyVertex::chooseLayout(h).number, c.layout) << c.size;
            Bundle3D bundle;
            ASSERT_TRUE(bundle.load(writeTemp("compact.c3b", compactFile(m)))) << c.size;
            MeshDatas meshes;
            ASSERT_TRUE(bundle.loadMeshDatas(meshes)) << c.size << " shape " << shape;
            const MeshData& mesh = *meshes.meshDatas.at(0);
            // Eight floats for skin are four weights and four bone indices, so shape 3 has 3 + 3 +
            // 6 + 4 + 8 = 24 floats per vertex.
            const size_t perVertex = 3 + 3 * m.normal + 6 * m.tangent + 2 * m.uvSets + 8 * m.skinned;
            ASSERT_EQ(mesh.vertex.size(), 2 * perVertex);
            // Checking the second vertex also tests the record length and the stride, which the
            // first vertex would not reveal.
            const float* second = mesh.vertex.data() + perVertex;
            EXPECT_EQ(Vec3(second[0], second[1], second[2]),
                      Vec3((h.minimum[0] + 3) * 0.0625f, (h.minimum[1] + 4) * 0.0625f, (h.minimum[2] + 5) * 0.0625f));
            const float* small = TinyVertex::smallTable();
            size_t at = 3;
            if (m.normal) {
                EXPECT_EQ(second[at], small[5 * 3]);
                at += 3;
            }
            if (m.tangent) {
                EXPECT_EQ(second[at], small[6 * 3]);
                EXPECT_EQ(second[at + 3], small[7 * 3]);
                at += 6;
            }
            for (int i = 0; i < m.uvSets; ++i, at += 2) {
                EXPECT_FLOAT_EQ(second[at], (1000 + i) * 0.0005f);
                EXPECT_FLOAT_EQ(second[at + 1], 0.0005f);
            }
            if (m.skinned) {
                const float skin[8] = {0.5f, 0.5f, 0, 0, 1, 2, 0, 0};
                for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(second[at + i], skin[i]) << i;
            }
        }
}

TEST(CompactEncoding, MeshesTheDecoderCannotLayOutAreRefused) {
    const CompactMesh cases[] = {
        {{50, 1, 1}, {0, 0, 0}, 40, true, false, false, 1},                  // UVs beyond every layout
        {{50, 1, 1}, {0, 0, 0}, 1, false, true, false, 1},                   // tangent without normal
        {{50, 1, 1}, {0, 0, 0}, 1, true, false, false, 5},                   // five UV sets
        {{50, 1, 1}, {0, 0, 0}, 1, true, false, true, 1, {1, 60, 0, 0}},     // bone past the palette
    };
    for (const CompactMesh& m : cases) {
        Bundle3D bundle;
        // Loading the file itself succeeds. The refusal comes only when the mesh section is
        // decoded, and it must leave no half-built mesh in the result.
        ASSERT_TRUE(bundle.load(writeTemp("refused.c3b", compactFile(m))));
        MeshDatas meshes;
        EXPECT_FALSE(bundle.loadMeshDatas(meshes));
        EXPECT_TRUE(meshes.meshDatas.empty());
    }
    // Minor 8 has no UV set count: one set.
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeTemp("minor8.c3b", compactFile({{50, 1, 1}, {0, 0, 0}, 1, true, false, false, 1}, 8))));
    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshDatas(meshes));
    // Two vertices of 3 + 3 + 2 floats.
    EXPECT_EQ(meshes.meshDatas[0]->vertex.size(), 16u);
}

}  // namespace
}  // namespace engine
