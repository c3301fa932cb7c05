// Merged batches, bit for bit, against a plain restatement of combining: files of every vertex
// layout the combiner reads, under node trees and file matrices, over several textures, with
// parts that land exactly on a batch's index or vertex limit and parts one past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "sprite3d/Sprite3DCombine.h"
#include "sprite3d/Sprite3DSkin.h"

namespace engine::testing {
namespace {

using Layout = std::vector<std::pair<int, int>>;  // kind, floats

// The read attributes first, last, between others and missing.
const std::vector<Layout> kLayouts = {
    {{kAttribPosition, 3}, {kAttribNormal, 3}, {kAttribTexCoord, 2}},
    {{kAttribPosition, 3}, {kAttribTexCoord, 2}},
    {{kAttribNormal, 3}, {kAttribPosition, 3}},
    {{kAttribPosition, 3}},
    {{kAttribBlendWeight, 4}, {kAttribBlendIndex, 4}, {kAttribNormal, 3}, {kAttribPosition, 3}, {kAttribTexCoord1, 2},
     {kAttribTexCoord, 2}},
    {{kAttribColor, 4}, {kAttribTexCoord, 2}, {kAttribTangent, 3}, {kAttribPosition, 3}, {kAttribBinormal, 3},
     {kAttribNormal, 3}},
};

// The four inputs that one file hands to the combiner. Parts and groups refer into these records,
// so a file must stay unchanged while its batches are built.
struct File {
    MeshDatas meshes;
    NodeDatas nodes;
    MaterialDatas materials;
    Mat4 matrix;
};

// The bit patterns, so that -0 and 0 differ and a test failure shows where.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> out(values.size());
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (!values.empty()) std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
    return out;
}

std::vector<std::uint32_t> bitsOf(const AABB& box) {
    return bitsOf(std::vector<float>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z});
}

// Source of all random input, repeatable from its seed within one standard library. The two sides
// of the comparison read the same generated files, so the exact values do not matter, only that
// they stay within the ranges the callers rely on.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    float value() { return std::uniform_real_distribution<float>(-8, 8)(random_); }

    // The scales are uneven and can mirror z, so normals need a matrix other than the one for
    // positions. None of them is 0, which keeps the matrix invertible.
    Mat4 placement() {
        return Mat4::translation(value(), value(), value()) * Mat4::rotationX(value()) * Mat4::rotationY(value()) *
               Mat4::scale(0.5f + float(between(0, 6)), 1, between(0, 1) ? -2.0f : 0.25f);
    }

    // At least count indices over [low, low + span), both ends used, in random order.
    std::vector<std::uint16_t> indices(int low, int span, int count) {
        std::vector<std::uint16_t> out{std::uint16_t(low)};
        // With a span of 1 both ends are the same index, and adding it twice would break a request
        // for a single one. Having both ends present fixes the part's vertex range at exactly
        // span, which the limit cases count on.
        if (span > 1) out.push_back(std::uint16_t(low + span - 1));
        while (int(out.size()) < count) out.push_back(std::uint16_t(low + between(0, span - 1)));
        std::shuffle(out.begin(), out.end(), random_);
        return out;
    }

    // Builds interleaved vertices: the floats of one vertex lie together in layout order, and
    // stride counts floats, not bytes. The first layout takes 3 + 3 + 2 = 8 floats a vertex.
    std::unique_ptr<MeshData> record(const Layout& layout, int vertices) {
        auto mesh = std::make_unique<MeshData>();
        int stride = 0;
        for (const auto& [kind, size] : layout) {
            mesh->attribs.push_back({size, 0x1406, kind, size * 4});
            stride += size;
        }
        mesh->attribCount = int(layout.size());
        mesh->vertex.resize(std::size_t(vertices) * std::size_t(stride));
        for (float& v : mesh->vertex) v = value();
        return mesh;
    }

    // Ids, indices and boxes are parallel lists, so one entry goes into each. The box is random
    // and not measured from the vertices; combining has to carry the stored box along, not compute
    // a new one.
    void addSubMesh(MeshData& mesh, const std::string& id, std::vector<std::uint16_t> indices) {
        mesh.subMeshIds.push_back(id);
        mesh.subMeshIndices.push_back(std::move(indices));
        mesh.subMeshAABB.push_back(AABB({value(), value(), value()}, {8 + value(), 8 + value(), 8 + value()}));
    }

private:
    std::mt19937 random_;
};

// Each pair names a sub-mesh and a material. The sub-mesh is only an id here, to be looked up
// later in whichever record holds it.
std::unique_ptr<NodeData> node(const std::string& id, const Mat4& transform,
                               const std::vector<std::pair<std::string, std::string>>& parts) {
    auto out = std::make_unique<NodeData>();
    out->id = id;
    out->transform = transform;
    for (const auto& [subMesh, materialId] : parts) {
        auto part = std::make_unique<ModelData>();
        part->subMeshId = subMesh;
        part->materialId = materialId;
        out->modelNodeDatas.push_back(std::move(part));
    }
    return out;
}

// Three materials over two textures; a record of each layout with a few small sub-meshes; a node
// tree whose parts use them in shuffled order under random transforms.
void variedFile(Generator& make, int number, File& file) {
    file.matrix = make.placement();
    file.materials.materials.resize(3);
    // m0 and m1 share one texture, so grouping by material instead of by texture would show.
    // wood.png has the same name in each varied file, which lets one group take parts from several
    // files.
    for (int m = 0; m < 3; ++m) {
        file.materials.materials[std::size_t(m)].id = "m" + std::to_string(m);
        file.materials.materials[std::size_t(m)].textures.push_back(
            {"t", m == 2 ? "wood.png" : "stone" + std::to_string(number) + ".png", kTextureDiffuse, 0, 0});
    }
    std::vector<std::string> subMeshes;
    for (std::size_t l = 0; l < kLayouts.size(); ++l) {
        const int vertices = make.between(300, 3000);
        auto mesh = make.record(kLayouts[l], vertices);
        for (int s = make.between(1, 3); s > 0; --s) {
            // The span is at most 200 and a record has at least 300 vertices, so low + span never
            // passes the record's end.
            const int span = make.between(1, 200);
            const std::string id = "r" + std::to_string(l) + "s" + std::to_string(s);
            make.addSubMesh(*mesh, id, make.indices(make.between(0, vertices - span), span, make.between(1, 3 * span)));
            subMeshes.push_back(id);
        }
        file.meshes.meshDatas.push_back(std::move(mesh));
    }
    // Picks with repetition, so a sub-mesh can be used several times, under different matrices and
    // textures.
    auto uses = [&](int count) {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(subMeshes[std::size_t(make.between(0, int(subMeshes.size()) - 1))],
                             "m" + std::to_string(make.between(0, 2)));
        return out;
    };
    // Two trees of three levels, so a leaf's matrix is a product of the file's matrix and three
    // node transforms.
    for (int n = 0; n < 2; ++n) {
        auto root = node("root" + std::to_string(n), make.placement(), uses(make.between(1, 4)));
        root->children.push_back(node("child", make.placement(), uses(make.between(1, 4))));
        root->children[0]->children.push_back(node("leaf", make.placement(), uses(2)));
        file.nodes.nodes.push_back(std::move(root));
    }
}

// A texture of its own whose parts meet the limits: 65535 indices alone, two that hold 65536
// vertices together and one vertex more, three that fill 65535 indices together and one index
// more; 65536 indices are left out.
void limitsFile(Generator& make, File& file) {
    file.materials.materials.resize(1);
    file.materials.materials[0].id = "m";
    file.materials.materials[0].textures.push_back({"t", "limits.png", kTextureDiffuse, 0, 0});
    // 65536 vertices are as many as 16-bit indices can reach, from 0 to 65535.
    auto full = make.record(kLayouts[0], 65536);
    make.addSubMesh(*full, "indexLimit", make.indices(10, 500, 65535));
    make.addSubMesh(*full, "lower", make.indices(0, 40000, 3));
    // Starts where lower ends: 40000 + 25536 = 65536 vertices, exactly full. The single vertex
    // that follows must open a new batch.
    make.addSubMesh(*full, "upper", make.indices(40000, 25536, 3));
    make.addSubMesh(*full, "oneVertex", {7});
    make.addSubMesh(*full, "tooMany", make.indices(0, 100, 65536));
    make.addSubMesh(*full, "first", make.indices(20000, 30000, 40000));
    // 1 index from oneVertex, 40000 from first and 25534 from here make 65535, so overByOne no
    // longer fits. The three parts have only 1 + 30000 + 36 vertices, so it is the index limit
    // that cuts.
    make.addSubMesh(*full, "second", make.indices(100, 36, 25534));
    make.addSubMesh(*full, "overByOne", make.indices(60000, 1, 1));
    file.meshes.meshDatas.push_back(std::move(full));
    file.nodes.nodes.push_back(node("big", make.placement(),
                                    {{"indexLimit", "m"}, {"tooMany", "m"}, {"lower", "m"}, {"upper", "m"},
                                     {"oneVertex", "m"}, {"first", "m"}, {"second", "m"}, {"overByOne", "m"}}));
}

// Combining as plainly as it can be said: parts in collection order, grouped by texture in the
// order the textures were first met, batches cut before they pass 65535 indices or 65536
// vertices, each vertex placed by the kit's transforms.
struct Part {
    const MeshData* record;
    const std::vector<std::uint16_t>* indices;
    AABB box;
    Mat4 matrix;
};

// Walks the tree for one record at a time: a node's own parts first, then its children. The caller
// repeats the walk for each record, so the parts of a group are ordered by file, then record, then
// place in the tree.
void collect(const File& file, const NodeData& node, const Mat4& parent, const MeshData& record,
             std::vector<std::string>& textures, std::map<std::string, std::vector<Part>>& groups) {
    const Mat4 matrix = parent * node.transform;
    for (const std::unique_ptr<ModelData>& part : node.modelNodeDatas) {
        const std::string& texture = file.materials.getMaterialData(part->materialId)->textures[0].filename;
        // Done before the sub-mesh is looked up, so a texture takes its place in the order even
        // when this record does not hold the part. A group can therefore stay empty.
        if (!groups.count(texture)) textures.push_back(texture);
        std::vector<Part>& group = groups[texture];
        const auto id = std::find(record.subMeshIds.begin(), record.subMeshIds.end(), part->subMeshId);
        // The sub-mesh belongs to another record and is picked up in that record's walk.
        if (id == record.subMeshIds.end()) continue;
        const std::size_t s = std::size_t(id - record.subMeshIds.begin());
        // Too many indices for any batch, even one of its own, so the part is left out.
        if (record.subMeshIndices[s].size() > 65535) continue;
        AABB box = record.subMeshAABB[s];
        box.transform(matrix);
        group.push_back({&record, &record.subMeshIndices[s], box, matrix});
    }
    for (const std::unique_ptr<NodeData>& child : node.children)
        collect(file, *child, matrix, record, textures, groups);
}

struct Expected {
    std::vector<float> positions, normals, texCoords;
    std::vector<std::uint16_t> indices;
    AABB box;
    std::string texture;
};

// Builds one batch from parts already known to fit together. Normals are kept only if the record
// of each part has them; one part without them drops them for the whole batch.
Expected placed(const std::vector<Part>& batch, const std::string& texture) {
    Expected out;
    out.texture = texture;
    bool normals = true;
    for (const Part& part : batch)
        normals = normals && std::any_of(part.record->attribs.begin(), part.record->attribs.end(),
                                         [](const MeshVertexAttrib& a) { return a.vertexAttrib == kAttribNormal; });
    for (const Part& part : batch) {
        // Offsets in floats within a vertex, with -1 for an attribute that is missing. In the
        // fifth layout the normal is at 8, the position at 11, the texture coordinates at 16,
        // after the second set at 14, and the stride is 18.
        int stride = 0, position = 0, normal = -1, texCoord = -1;
        for (const MeshVertexAttrib& attrib : part.record->attribs) {
            if (attrib.vertexAttrib == kAttribPosition) position = stride;
            if (attrib.vertexAttrib == kAttribNormal) normal = stride;
            if (attrib.vertexAttrib == kAttribTexCoord) texCoord = stride;
            stride += attrib.size;
        }
        const auto [low, high] = std::minmax_element(part.indices->begin(), part.indices->end());
        const int base = int(out.positions.size() / 3);
        // Moves the part's lowest index to the first free vertex. For upper, base is 40000 and the
        // lowest index 40000, so 65535 stays 65535, the highest value that 16 bits hold.
        for (std::uint16_t index : *part.indices) out.indices.push_back(std::uint16_t(base + index - *low));
        const Mat4 normalMatrix = normalMatrixOf(part.matrix);
        // Takes the whole range, including vertices no index names, or the shifted indices would
        // point at the wrong ones. v is an int because a 16-bit counter could never pass 65535 and
        // end the loop.
        for (int v = *low; v <= *high; ++v) {
            const float* in = part.record->vertex.data() + std::size_t(v) * std::size_t(stride);
            const Vec3 p = part.matrix.transformPoint({in[position], in[position + 1], in[position + 2]});
            out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
            // Missing texture coordinates become zeros, so that each vertex of the batch still has
            // its pair.
            out.texCoords.insert(out.texCoords.end(),
                                 {texCoord < 0 ? 0.0f : in[texCoord], texCoord < 0 ? 0.0f : in[texCoord + 1]});
            if (!normals) continue;
            const Vec3 n = normalMatrix.transformVector({in[normal], in[normal + 1], in[normal + 2]});
            // The comparison is by bits, so the order of these operations matters: multiplying by
            // 1 / length, for example, can round differently from dividing by it.
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            out.normals.insert(out.normals.end(), {n.x / length, n.y / length, n.z / length});  // never 0 here
        }
        out.box.merge(part.box);
    }
    return out;
}

// Collects over all files before cutting anything, since a texture can come back in a later file.
// Within a group, parts keep their order and are never moved into an earlier batch that still has
// room.
std::vector<Expected> expectedBatches(const std::vector<File>& files) {
    std::vector<std::string> textures;
    std::map<std::string, std::vector<Part>> groups;
    for (const File& file : files)
        for (const std::unique_ptr<MeshData>& record : file.meshes.meshDatas)
            for (const std::unique_ptr<NodeData>& root : file.nodes.nodes)
                collect(file, *root, file.matrix, *record, textures, groups);
    std::vector<Expected> out;
    for (const std::string& texture : textures) {
        std::vector<Part> batch;
        std::size_t indices = 0, vertices = 0;
        for (const Part& part : groups[texture]) {
            const auto [low, high] = std::minmax_element(part.indices->begin(), part.indices->end());
            // Counts the whole range from lowest to highest index, just as placed copies it.
            const std::size_t count = std::size_t(*high - *low + 1);
            // The sums are compared before the part is added, and reaching a limit exactly is
            // allowed. An empty batch takes any part: its indices were checked in collect, and
            // 16-bit indices cannot span more than 65536 vertices.
            if (!batch.empty() && (indices + part.indices->size() > 65535 || vertices + count > 65536)) {
                out.push_back(placed(batch, texture));
                batch.clear();
                indices = vertices = 0;
            }
            batch.push_back(part);
            indices += part.indices->size();
            vertices += count;
        }
        // Closes the last batch; a texture whose group stayed empty adds none.
        if (!batch.empty()) out.push_back(placed(batch, texture));
    }
    return out;
}

TEST(CombineBatchesAgree, EveryBatchIsThePlainCombineBitForBit) {
    for (unsigned seed : {3u, 41u, 977u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Generator make(seed);
        std::vector<File> files(3);
        variedFile(make, 0, files[0]);
        // The limits file stands between the varied ones, so a texture the last file shares with
        // the first has its group resumed after another texture came in between.
        limitsFile(make, files[1]);
        variedFile(make, 1, files[2]);
        CombineGroups groups;
        for (const File& file : files)
            collectCombineFile(file.meshes, file.nodes, file.materials, file.matrix, groups);
        std::vector<CombinedMeshData> merged;
        for (const CombineGroup& group : groups.all()) mergeCombineGroup(group, merged);

        const std::vector<Expected> expected = expectedBatches(files);
        // Stops here on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(merged.size(), expected.size());
        std::size_t withNormals = 0;
        std::vector<std::size_t> limits;
        for (std::size_t b = 0; b < expected.size(); ++b) {
            SCOPED_TRACE(::testing::Message() << "batch " << b);
            EXPECT_EQ(merged[b].material->textures[0].filename, expected[b].texture);
            EXPECT_EQ(bitsOf(merged[b].positions), bitsOf(expected[b].positions));
            EXPECT_EQ(bitsOf(merged[b].normals), bitsOf(expected[b].normals));
            EXPECT_EQ(bitsOf(merged[b].texCoords), bitsOf(expected[b].texCoords));
            EXPECT_EQ(merged[b].indices, expected[b].indices);
            EXPECT_EQ(bitsOf(merged[b].aabb), bitsOf(expected[b].box));
            withNormals += !expected[b].normals.empty();
            if (expected[b].texture == "limits.png") limits.push_back(expected[b].indices.size());
        }
        // The inputs reach what they are meant to: batches with and without normals, and both
        // limits met exactly.
        EXPECT_GT(withNormals, 0u);
        EXPECT_LT(withNormals, expected.size());
        // indexLimit fills the first batch alone, lower and upper hold 3 indices each in the
        // second, oneVertex, first and second make up the third, and overByOne is left for the
        // fourth. tooMany appears in none.
        EXPECT_EQ(limits, (std::vector<std::size_t>{65535, 6, 65535, 1}));
    }
}

}  // namespace
}  // namespace engine::testing
