// Baking records into combined batches: groups by texture, placement by matrix, the index and
// vertex limits of one batch, and the parts that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "sprite3d/Sprite3DCombine.h"
#include "sprite3d/Sprite3DSkin.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Builds small mesh records, materials and node trees in memory, bakes them, and compares the
// resulting batches with hand-worked or recomputed values. A test fills a File from the builder
// functions, passes it to collectCombineFile with a placement matrix, and lets merge turn the
// collected groups into batches. Collection order matters, because groups, the parts inside them
// and the rebased indices follow it. The tests share no state: each has its own files and groups,
// and the last one recomputes whole vertex streams from its record instead of relying on fixed
// numbers.
struct RecordShape {
    bool normals = true;
    bool texCoords = true;
};

// count vertices: position (v, 0, 0), normal (0, 1, 0), coordinate (v, 1); one sub-mesh per id.
std::unique_ptr<MeshData> record(int count, const std::vector<std::pair<std::string, std::vector<std::uint16_t>>>& parts,
                                 RecordShape shape = {}) {
    auto mesh = std::make_unique<MeshData>();
    // The size is given in floats first and in bytes last, so a position is 3 and 12. The order of
    // these calls fixes the layout of a vertex.
    auto attrib = [&](int kind, int size) { mesh->attribs.push_back({size, 0x1406, kind, size * 4}); };
    attrib(kAttribPosition, 3);
    if (shape.normals) attrib(kAttribNormal, 3);
    if (shape.texCoords) attrib(kAttribTexCoord, 2);
    mesh->attribCount = int(mesh->attribs.size());
    // Floats go in the order the attributes were declared, and a switched-off attribute takes no
    // room. With both switches on a vertex is 8 floats, and vertex 2 reads 2, 0, 0, 0, 1, 0, 2, 1.
    for (int v = 0; v < count; ++v) {
        mesh->vertex.insert(mesh->vertex.end(), {float(v), 0, 0});
        if (shape.normals) mesh->vertex.insert(mesh->vertex.end(), {0, 1, 0});
        if (shape.texCoords) mesh->vertex.insert(mesh->vertex.end(), {float(v), 1});
    }
    for (const auto& [id, indices] : parts) {
        mesh->subMeshIds.push_back(id);
        mesh->subMeshIndices.push_back(indices);
        // Every sub-mesh gets the same box, whatever its indices. It ends at x = count, one beyond
        // the last vertex at count - 1, so a test can tell a box taken from here from one measured
        // on the vertices.
        mesh->subMeshAABB.push_back(AABB({0, 0, 0}, {float(count), 0, 0}));
    }
    return mesh;
}

MaterialData material(const std::string& id, const std::string& texture, unsigned wrap = 33071) {
    MaterialData out;
    out.id = id;
    // One wrap value serves both directions. The texture name is what puts materials with
    // different ids into the same group.
    out.textures.push_back({"t", texture, kTextureDiffuse, wrap, wrap});
    return out;
}

std::unique_ptr<NodeData> node(const std::string& id, const std::vector<std::pair<std::string, std::string>>& parts,
                               const std::vector<std::string>& bones = {}) {
    auto out = std::make_unique<NodeData>();
    out->id = id;
    for (const auto& [subMesh, materialId] : parts) {
        auto part = std::make_unique<ModelData>();
        part->subMeshId = subMesh;
        part->materialId = materialId;
        // The same bone list goes to every part of the node.
        part->bones = bones;
        out->modelNodeDatas.push_back(std::move(part));
    }
    return out;
}

struct File {
    MeshDatas meshes;
    NodeDatas nodes;
    MaterialDatas materials;
};

std::vector<std::uint16_t> range(int from, int count) {
    std::vector<std::uint16_t> out;
    // The cast keeps 16 bits, so from + count must not exceed 65536.
    for (int i = 0; i < count; ++i) out.push_back(std::uint16_t(from + i));
    return out;
}

std::vector<CombinedMeshData> merge(CombineGroups& groups) {
    std::vector<CombinedMeshData> out;
    // A group may append more than one batch, so a position in the result is a batch number and
    // not a group number.
    for (const CombineGroup& group : groups.all()) mergeCombineGroup(group, out);
    return out;
}

// Two sub-meshes a (vertices 0..2) and b (100..199) over one 200-vertex record.
void twoPartFile(File& file, const std::string& textureA, const std::string& textureB) {
    // Part b starts at index 100, so its indices have to be shifted down as well as up when it is
    // placed behind another part.
    file.meshes.meshDatas.push_back(record(200, {{"a", {0, 1, 2}}, {"b", range(100, 100)}}));
    file.materials.materials = {material("ma", textureA), material("mb", textureB)};
    file.nodes.nodes.push_back(node("left", {{"a", "ma"}}));
    file.nodes.nodes.push_back(node("right", {{"b", "mb"}}));
}

TEST(CombineMerge, PartsGroupByTextureInCollectionOrderAndRebaseTheirIndices) {
    File first, second;
    twoPartFile(first, "wood.png", "wood.png");
    // Only b shares its texture with the first file, so this file's two parts end up in different
    // groups.
    twoPartFile(second, "stone.png", "wood.png");
    CombineGroups groups;
    collectCombineFile(first.meshes, first.nodes, first.materials, Mat4(), groups);
    collectCombineFile(second.meshes, second.nodes, second.materials, Mat4::translation(10, 0, 0), groups);
    const std::vector<CombinedMeshData> merged = merge(groups);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].material->textures[0].filename, "wood.png") << "the group collected first comes first";
    EXPECT_EQ(merged[1].material->textures[0].filename, "stone.png");

    const CombinedMeshData& wood = merged[0];
    // The wood group holds a and b of the first file and b of the second. Just the span from a
    // part's lowest to its highest index is copied, which gives 203 vertices and not 200 per part.
    ASSERT_EQ(wood.positions.size(), (3u + 100u + 100u) * 3);
    EXPECT_EQ(wood.indices[3], 3) << "b's index 100 lands after a's three vertices";
    // The second b starts behind 3 + 100 vertices, and its last index 199 becomes 199 - 100 + 103
    // = 202.
    EXPECT_EQ(wood.indices.back(), 3 + 99 + 100);
    EXPECT_EQ(wood.positions[3 * 3], 100.0f) << "b starts at its lowest index";
    EXPECT_EQ(wood.positions[(3 + 100) * 3], 110.0f) << "the second file's b moved by 10 along x";
    // Coordinates take two floats per vertex, so this is the first one of vertex 3, which was
    // vertex 100 in the record.
    EXPECT_EQ(wood.texCoords[2 * 3], 100.0f);
    EXPECT_EQ(wood.normals[(3 + 100) * 3 + 1], 1.0f) << "a translation leaves normals alone";
    // The batch's box joins the moved sub-mesh boxes: 200 + 10 = 210, while the furthest vertex
    // lies at 199 + 10 = 209.
    EXPECT_EQ(wood.aabb.max.x, 210.0f);
    EXPECT_EQ(merged[1].positions[0], 10.0f);
}

TEST(CombineMerge, NormalsFollowTheInverseTransposeAtUnitLength) {
    File file;
    file.meshes.meshDatas.push_back(record(3, {{"a", {0, 1, 2}}}));
    file.materials.materials = {material("m", "t.png")};
    file.nodes.nodes.push_back(node("n", {{"a", "m"}}));
    CombineGroups groups;
    // The inverse transpose of this scale turns (0, 1, 0) into (0, 0.25, 0), so the expected unit
    // normal also shows that the result is normalized.
    collectCombineFile(file.meshes, file.nodes, file.materials, Mat4::scale(2, 4, 2), groups);
    const std::vector<CombinedMeshData> merged = merge(groups);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ((std::vector<float>(merged[0].normals.begin(), merged[0].normals.begin() + 3)),
              (std::vector<float>{0, 1, 0}));
    // Element 3 is the x of vertex 1, which the scale moves from 1 to 2.
    EXPECT_EQ(merged[0].positions[3], 2.0f);

    // A shear that keeps the y = 0 plane: the plain 3 x 3 would tilt its normal to (1, 1, 0).
    Mat4 shear;
    shear.m[4] = 1;  // x += y
    File slanted;
    slanted.meshes.meshDatas.push_back(record(3, {{"a", {0, 1, 2}}}));
    slanted.materials.materials = {material("m", "t.png")};
    slanted.nodes.nodes.push_back(node("n", {{"a", "m"}}));
    CombineGroups sheared;
    collectCombineFile(slanted.meshes, slanted.nodes, slanted.materials, shear, sheared);
    const std::vector<CombinedMeshData> slantedMerged = merge(sheared);
    const std::vector<float>& n = slantedMerged[0].normals;
    // The inverse takes y away from x again, and its transpose maps (0, 1, 0) to itself. The plain
    // matrix would give about 0.707 for both x and y after normalizing.
    EXPECT_NEAR(n[0], 0.0f, 1e-6f);
    EXPECT_NEAR(n[1], 1.0f, 1e-6f);
}

TEST(CombineMerge, BatchesAreCutBeforeTheIndexOrVertexLimit) {
    // 70,000 indices: 35,000 + 30,000 fit, the third part starts the second batch.
    File many;
    // All indices of a part are equal, so each part spans a single vertex and the index count
    // alone forces the cut.
    many.meshes.meshDatas.push_back(record(300, {{"a", std::vector<std::uint16_t>(35000, 1)},
                                                 {"b", std::vector<std::uint16_t>(30000, 2)},
                                                 {"c", std::vector<std::uint16_t>(5000, 3)}}));
    many.materials.materials = {material("m", "t.png")};
    many.nodes.nodes.push_back(node("n", {{"a", "m"}, {"b", "m"}, {"c", "m"}}));
    CombineGroups groups;
    collectCombineFile(many.meshes, many.nodes, many.materials, Mat4(), groups);
    std::vector<CombinedMeshData> merged = merge(groups);
    ASSERT_EQ(merged.size(), 2u);
    // The cut falls between parts: c moves whole into the next batch instead of filling up the
    // first with some of its indices.
    EXPECT_EQ(merged[0].indices.size(), 65000u);
    EXPECT_EQ(merged[1].indices.size(), 5000u);

    // Few indices over wide vertex ranges: 40,000 + 40,000 vertices would wrap the 16-bit base.
    File wide;
    // The limit on vertices is met with just six indices. In one batch the last vertex of b would
    // be 40,000 + 39,999 = 79,999, which 16 bits would store as 14,463.
    wide.meshes.meshDatas.push_back(record(40000, {{"a", {0, 39999, 1}}, {"b", {0, 39999, 2}}}));
    wide.materials.materials = {material("m", "t.png")};
    wide.nodes.nodes.push_back(node("n", {{"a", "m"}, {"b", "m"}}));
    CombineGroups wideGroups;
    collectCombineFile(wide.meshes, wide.nodes, wide.materials, Mat4(), wideGroups);
    merged = merge(wideGroups);
    ASSERT_EQ(merged.size(), 2u);
    // A new batch counts its vertices from zero again, so b keeps the indices it had in the
    // record.
    EXPECT_EQ(merged[1].indices, (std::vector<std::uint16_t>{0, 39999, 2}));
}

TEST(CombineMerge, UnreadablePartsAreLeftOutWithAMessageAndMissingCoordinatesAreZero) {
    File file;
    // Ten vertices allow indices 0 to 9, so "past" reaches one too far. The indices of "huge" are
    // all valid, and its count of 65,536 is what rules it out.
    file.meshes.meshDatas.push_back(record(10, {{"past", {0, 1, 10}}, {"huge", std::vector<std::uint16_t>(65536, 0)}}));
    file.meshes.meshDatas.push_back(record(3, {{"plain", {0, 1, 2}}}, {false, false}));
    file.materials.materials = {material("m", "t.png"), material("bare", "")};
    // Emptying the list leaves "bare" as a material that exists but has no texture entry, unlike
    // "none", which matches no material.
    file.materials.materials[1].textures.clear();
    file.nodes.nodes.push_back(node("n", {{"past", "m"}, {"huge", "m"}, {"plain", "m"}, {"plain", "bare"}, {"plain", "none"}}));
    // Created before both steps, so that a message from collecting or from merging can be counted.
    CapturedErrors errors;
    CombineGroups groups;
    collectCombineFile(file.meshes, file.nodes, file.materials, Mat4(), groups);
    const std::vector<CombinedMeshData> merged = merge(groups);
    EXPECT_EQ(errors.count("uses vertices its record does not hold"), 1);
    EXPECT_EQ(errors.count("more than one mesh holds"), 1);
    ASSERT_EQ(merged.size(), 1u) << "only the plain part, once: no texture and no material add nothing";
    // Three vertices with two zeros each: the coordinate stream stays as long as the vertex count
    // demands even though the record has none.
    EXPECT_EQ(merged[0].texCoords, (std::vector<float>(6, 0.0f)));
    EXPECT_TRUE(merged[0].normals.empty());
}

TEST(CombineMerge, APartWithoutNormalsDropsThemForItsBatchAndRepeatSpreadsToTheGroup) {
    File file;
    file.meshes.meshDatas.push_back(record(3, {{"lit", {0, 1, 2}}}));
    // This record lacks normals but keeps its coordinates, while "lit" has both.
    file.meshes.meshDatas.push_back(record(3, {{"flat", {0, 1, 2}}}, {false, true}));
    // Both materials name t.png, so their parts share one group despite the different ids and wrap
    // values.
    file.materials.materials = {material("m", "t.png"), material("r", "t.png", 10497)};
    file.materials.materials[1].specularFactor = 3;
    file.materials.materials[1].shininess = 8;
    // The first material collected has the lower shininess, so the 8 expected below cannot come
    // from simply keeping the first material's values.
    file.materials.materials[0].shininess = 2;
    file.nodes.nodes.push_back(node("lamp", {{"lit", "m"}}, {"bone"}));
    file.nodes.nodes.push_back(node("floor", {{"flat", "r"}}));
    CombineGroups groups;
    collectCombineFile(file.meshes, file.nodes, file.materials, Mat4(), groups);
    const std::vector<CombinedMeshData> merged = merge(groups);
    ASSERT_EQ(merged.size(), 1u);
    // Normals exist for three of the six vertices. A half-filled stream would no longer match the
    // positions vertex by vertex, so the batch carries none.
    EXPECT_TRUE(merged[0].normals.empty());
    EXPECT_EQ(merged[0].positions.size(), 18u) << "the boned part combines too";
    const TextureData& diffuse = merged[0].material->textures[0];
    // The wrap value of "r" holds for the whole group, although "m" was collected first with
    // 33071.
    EXPECT_EQ((std::pair{diffuse.wrapS, diffuse.wrapT}), (std::pair{10497u, 10497u}));
    EXPECT_EQ(merged[0].material->specularFactor, 3.0f);
    EXPECT_EQ(merged[0].material->shininess, 8.0f);
}

// Attribute layouts with the read attributes anywhere in the stride, sub-meshes over scattered
// index ranges and a child node under its own matrix: every vertex of the batch is its record's,
// placed by the kit's transforms, bit for bit.
TEST(CombineMerge, EveryLayoutPlacesTheRecordsVerticesUnderTheirNodesMatrices) {
    using Layout = std::vector<std::pair<int, int>>;  // kind, floats
    // The layouts differ in what a reader could get wrong: in the second, the position starts 11
    // floats in and another coordinate set comes before the one that is read. The third has no
    // normals and the fourth no coordinates.
    const std::vector<Layout> layouts = {
        {{kAttribPosition, 3}, {kAttribNormal, 3}, {kAttribTexCoord, 2}},
        {{kAttribBlendWeight, 4}, {kAttribBlendIndex, 4}, {kAttribNormal, 3}, {kAttribPosition, 3},
         {kAttribTexCoord1, 2}, {kAttribTexCoord, 2}},
        {{kAttribTexCoord, 2}, {kAttribColor, 4}, {kAttribPosition, 3}},
        {{kAttribTangent, 3}, {kAttribPosition, 3}, {kAttribNormal, 3}},
    };
    // The second matrix scales unevenly, so normals turned by the plain matrix would come out
    // differently from those turned by the inverse transpose.
    const std::vector<Mat4> matrices = {Mat4(), Mat4::translation(1, -2, 3) * Mat4::rotationX(0.7f) * Mat4::scale(2, 3, 0.5f)};
    // One generator with a fixed seed runs through all cases. The expected streams are computed
    // from the same record, so no check depends on particular values.
    std::mt19937 random(78);
    std::uniform_real_distribution<float> value(-4, 4);
    for (std::size_t l = 0; l < layouts.size(); ++l)
        for (const Mat4& matrix : matrices) {
            SCOPED_TRACE(::testing::Message() << "layout " << l << ", matrix " << (&matrix - matrices.data()));
            const Layout& layout = layouts[l];
            // Offsets count floats from the start of a vertex, and -1 marks an attribute the
            // layout does not have.
            int stride = 0, position = -1, normal = -1, texCoord = -1;
            auto mesh = std::make_unique<MeshData>();
            for (const auto& [kind, size] : layout) {
                if (kind == kAttribPosition) position = stride;
                if (kind == kAttribNormal) normal = stride;
                if (kind == kAttribTexCoord) texCoord = stride;
                mesh->attribs.push_back({size, 0x1406, kind, size * 4});
                stride += size;
            }
            mesh->attribCount = int(layout.size());
            const int count = 500;
            for (int i = 0; i < count * stride; ++i) mesh->vertex.push_back(value(random));
            // The first part spans vertices 7 to 311 and the second 260 to 499, giving 305 + 240
            // vertices. Those from 260 to 311 appear twice, since the two parts lie under
            // different matrices.
            const std::vector<std::vector<std::uint16_t>> indices = {{40, 7, 311, 7, 120}, {499, 260, 300, 499}};
            for (std::size_t s = 0; s < indices.size(); ++s) {
                mesh->subMeshIds.push_back("s" + std::to_string(s));
                mesh->subMeshIndices.push_back(indices[s]);
                mesh->subMeshAABB.push_back(AABB({0, 0, 0}, {1, 1, 1}));
            }
            File file;
            file.meshes.meshDatas.push_back(std::move(mesh));
            file.materials.materials = {material("m", "t.png")};
            file.nodes.nodes.push_back(node("parent", {{"s0", "m"}}));
            file.nodes.nodes[0]->transform = Mat4::rotationY(1.1f) * Mat4::translation(0, 5, 0);
            file.nodes.nodes[0]->children.push_back(node("child", {{"s1", "m"}}));
            // The negative factor mirrors the child, so its placement differs from the parent's by
            // more than a move or a turn.
            file.nodes.nodes[0]->children[0]->transform = Mat4::scale(1, 1, -2);
            CombineGroups groups;
            collectCombineFile(file.meshes, file.nodes, file.materials, matrix, groups);
            const std::vector<CombinedMeshData> merged = merge(groups);
            ASSERT_EQ(merged.size(), 1u);

            std::vector<float> positions, normals, texCoords;
            std::vector<std::uint16_t> rebased;
            const Mat4 parentMatrix = matrix * file.nodes.nodes[0]->transform;
            // Listed in the order of the sub-meshes, s0 then s1. Float products depend on
            // grouping, so the child multiplies the finished parent product to allow an exact
            // comparison.
            const Mat4 placements[] = {parentMatrix, parentMatrix * file.nodes.nodes[0]->children[0]->transform};
            const float* vertices = file.meshes.meshDatas[0]->vertex.data();
            for (std::size_t s = 0; s < indices.size(); ++s) {
                const auto [low, high] = std::minmax_element(indices[s].begin(), indices[s].end());
                // The indices must be rebased before this part's vertices are appended, because
                // the current size of positions is the part's base. For s1 the base is 305, and
                // index 499 becomes 305 + 499 - 260 = 544, the last vertex.
                for (std::uint16_t index : indices[s])
                    rebased.push_back(std::uint16_t(positions.size() / 3 + index - *low));
                const Mat4 normalMatrix = normalMatrixOf(placements[s]);
                // The whole span is copied, including vertices no index names, such as 8 to 39 in
                // the first part.
                for (int v = *low; v <= *high; ++v) {
                    const float* in = vertices + v * stride;
                    const Vec3 p = placements[s].transformPoint({in[position], in[position + 1], in[position + 2]});
                    positions.insert(positions.end(), {p.x, p.y, p.z});
                    texCoords.insert(texCoords.end(), {texCoord < 0 ? 0 : in[texCoord], texCoord < 0 ? 0 : in[texCoord + 1]});
                    // Skips just the normal, so it has to come after position and coordinate are
                    // stored.
                    if (normal < 0) continue;
                    const Vec3 n = normalMatrix.transformVector({in[normal], in[normal + 1], in[normal + 2]});
                    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    // Dividing each component can round differently from multiplying by 1 /
                    // length, which matters because the vectors are compared without tolerance.
                    normals.insert(normals.end(), {n.x / length, n.y / length, n.z / length});
                }
            }
            EXPECT_EQ(merged[0].positions, positions);
            EXPECT_EQ(merged[0].normals, normals);
            EXPECT_EQ(merged[0].texCoords, texCoords);
            EXPECT_EQ(merged[0].indices, rebased);
        }
}

}  // namespace
}  // namespace engine::testing
