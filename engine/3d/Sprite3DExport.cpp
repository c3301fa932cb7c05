/*
 * Turns node, material and mesh records into the export model and writes it as text or binary.
 * saveToFile drives the work: it settles the format, adds nodes, materials and meshes in that
 * order, and runs the writer last. VertexLayout finds where each attribute lies in an interleaved
 * vertex, and both the plain float list and the compact vertices are read through it. For the
 * compact form buildMesh also merges the part boxes into one box, from which frameCompactModel
 * derives the model's bounds. The checks of both functions come before outPath is touched, so a
 * record they refuse leaves the path as it was.
 */
#include "engine/3d/Sprite3DExport.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/C3BWriter.h"
#include "platform/ReplaceFile.h"

namespace engine {

using namespace fbxconv::modeldata;

namespace {

constexpr float kSizeLimit = 16380;

// The mask bit of each engine attribute kind; -1 for kinds the export has no bit for.
int bitOfKind(int kind) {
    // The position in this table is the engine's attribute kind, so the order must follow the
    // engine's numbering: kind 6, for example, gives kNormalBit.
    static const int kBits[] = {kPositionBit,     kColorBit,        kTexCoordBit,    kTexCoordBit + 1, kTexCoordBit + 2,
                                kTexCoordBit + 3, kNormalBit,       kBlendWeightBit, kBlendIndexBit};
    return kind >= 0 && kind < int(std::size(kBits)) ? kBits[kind] : -1;
}

// Where each attribute with a bit lies in one vertex of a record.
struct VertexLayout {
    // Counted in floats, not bytes: position 3, normal 3 and one UV pair give the offsets 0, 3 and
    // 6 and a stride of 8.
    int stride = 0;
    // -1 marks an absent attribute. has() rests on it, so an offset may be used only after has()
    // has said yes.
    int offset[kAttributeBits];
    int size[kAttributeBits] = {};
    int uvCount = 0;

    explicit VertexLayout(const MeshData& record) {
        std::fill(std::begin(offset), std::end(offset), -1);
        // A negative attribCount counts as 0, and one beyond the list is cut to the list's length.
        const size_t count = std::min(record.attribs.size(), size_t(std::max(record.attribCount, 0)));
        for (size_t i = 0; i < count; ++i) {
            const MeshVertexAttrib& entry = record.attribs[i];
            const int bit = bitOfKind(entry.vertexAttrib);
            // When a kind occurs twice the first one wins; the second still takes up room in the
            // vertex.
            if (bit >= 0 && offset[bit] < 0) {
                offset[bit] = stride, size[bit] = entry.size;
                if (bit >= kTexCoordBit && bit < kTexCoordBit + 4) ++uvCount;
            }
            // Advances for skipped entries too, or the offsets of all later attributes would point
            // too far forward.
            stride += entry.size;
        }
    }
    bool has(int bit) const { return offset[bit] >= 0; }
    uint32_t mask() const {
        uint32_t m = 0;
        for (int bit = 0; bit < kAttributeBits; ++bit)
            if (has(bit)) m |= 1u << bit;
        return m;
    }
};

bool refuse(const char* what) {
    std::printf("ERROR:%s, can not export!\n", what);
    std::fflush(stdout);
    return false;
}

// The floats of the attributes in the order the files list them (ascending bits), each vertex
// whole, so the declared attributes describe the written floats.
std::vector<float> listedOrder(const MeshData& record, const VertexLayout& layout) {
    // The caller has refused a stride of 0, by which this divides. Floats after the last whole
    // vertex are dropped: 20 floats at stride 8 give 2 vertices. Attributes without a bit are left
    // out, so the result can be shorter than the reserved size.
    std::vector<float> out;
    const size_t vertices = record.vertex.size() / size_t(layout.stride);
    out.reserve(vertices * size_t(layout.stride));
    for (size_t v = 0; v < vertices; ++v) {
        const float* vertex = record.vertex.data() + v * size_t(layout.stride);
        for (int bit = 0; bit <= kBlendIndexBit; ++bit)
            if (layout.has(bit)) out.insert(out.end(), vertex + layout.offset[bit], vertex + layout.offset[bit] + layout.size[bit]);
    }
    return out;
}

// A blend index float truncated to its low byte; one no integer holds gives 0.
uint8_t lowByte(float value) {
    // The step through int64_t makes negative and large values wrap instead of being undefined:
    // 300.7 gives 44 and -1 gives 255. NaN fails the comparison and so gives 0.
    return std::fabs(value) < 1e9f ? static_cast<uint8_t>(static_cast<int64_t>(value)) : 0;
}

bool fillCompactVertices(const MeshData& record, const VertexLayout& layout, Mesh& mesh) {
    // An absent attribute passes. One that is present must hold as many floats as the loop below
    // reads, or the reads would run into the next attribute or past the last vertex.
    auto fits = [&](int bit, int floats) { return !layout.has(bit) || layout.size[bit] >= floats; };
    if (!fits(kPositionBit, 3) || !fits(kNormalBit, 3) || !fits(kBlendWeightBit, 4) || !fits(kBlendIndexBit, 4))
        return refuse("Vertex attribute is shorter than its kind");
    for (int k = 0; k < 4; ++k)
        if (!fits(kTexCoordBit + k, 2)) return refuse("Vertex attribute is shorter than its kind");
    const size_t vertices = record.vertex.size() / size_t(layout.stride);
    mesh.compactVertices.resize(vertices);
    for (size_t i = 0; i < vertices; ++i) {
        const float* f = record.vertex.data() + i * size_t(layout.stride);
        CompactVertex& v = mesh.compactVertices[i];
        auto vec3 = [&](int bit) { const float* p = f + layout.offset[bit]; return Vec3{p[0], p[1], p[2]}; };
        if (layout.has(kPositionBit)) v.position = vec3(kPositionBit);
        if (layout.has(kNormalBit)) v.normal = vec3(kNormalBit);
        for (int k = 0; k < mesh.uvCount; ++k) {
            if (!layout.has(kTexCoordBit + k)) continue;
            v.u[k] = f[layout.offset[kTexCoordBit + k]];
            v.v[k] = f[layout.offset[kTexCoordBit + k] + 1];
        }
        for (int j = 0; j < 4; ++j) {
            if (layout.has(kBlendWeightBit)) v.blendWeights[j] = f[layout.offset[kBlendWeightBit] + j];
            if (layout.has(kBlendIndexBit))
                v.blendIndices[j] = lowByte(f[layout.offset[kBlendIndexBit] + j]);
        }
        v.vertexNumber = static_cast<int32_t>(i);
    }
    return true;
}

// The mesh joins the model only at the very end, so a refused record adds nothing to it. The box
// is widened for the compact form only.
bool buildMesh(const MeshData& record, bool compact, AABB& box, Model& model) {
    const VertexLayout layout(record);
    if (layout.stride <= 0) return refuse("Vertex size is 0");
    // A negative part count gives a mesh without parts. Ids and boxes are required for each part,
    // while a part without an index list is kept with no indices.
    const size_t parts = size_t(std::max(record.numIndex, 0));
    if (parts > record.subMeshIds.size() || parts > record.subMeshAABB.size())
        return refuse("Mesh has more parts than part ids or boxes");
    auto mesh = std::make_unique<Mesh>();
    mesh->attributes.mask = layout.mask();
    for (int bit = 0; bit <= kBlendIndexBit; ++bit) {
        auto info = mesh->attributes.infos.find(attributeName(bit));
        if (layout.has(bit) && info != mesh->attributes.infos.end()) info->second.size = layout.size[bit];
    }
    // Must be set before fillCompactVertices, which loops over this count.
    mesh->uvCount = static_cast<uint8_t>(layout.uvCount);
    if (compact) {
        if (!fillCompactVertices(record, layout, *mesh)) return false;
    } else {
        mesh->vertices = listedOrder(record, layout);
        // The number of floats in the whole mesh, not in one vertex.
        mesh->vertexSize = static_cast<int32_t>(mesh->vertices.size());
    }
    for (size_t k = 0; k < parts; ++k) {
        auto part = std::make_unique<MeshPart>();
        part->id = record.subMeshIds[k];
        part->type = MeshPart::kTriangles;
        if (k < record.subMeshIndices.size()) part->indices = record.subMeshIndices[k];
        const AABB& partBox = record.subMeshAABB[k];
        const float corners[6] = {partBox.min.x, partBox.min.y, partBox.min.z, partBox.max.x, partBox.max.y, partBox.max.z};
        std::copy(corners, corners + 6, part->aabb);
        if (compact) box.merge(partBox);
        mesh->parts.push_back(std::move(part));
    }
    model.meshes.push_back(std::move(mesh));
    return true;
}

// The quantisation frame of the compact form; false when the model lies outside it.
bool frameCompactModel(Model& model, const AABB& box) {
    // Widens whatever UV range the model already holds, so the values it starts with take part in
    // the result.
    for (const auto& mesh : model.meshes)
        for (const CompactVertex& v : mesh->compactVertices)
            for (int k = 0; k < mesh->uvCount; ++k) {
                model.uvMin = {std::min(model.uvMin.x, v.u[k]), std::min(model.uvMin.y, v.v[k])};
                model.uvMax = {std::max(model.uvMax.x, v.u[k]), std::max(model.uvMax.y, v.v[k])};
            }
    if (model.uvMin.x >= -0.001f && model.uvMin.x < 0) model.uvMin.x = 0;
    if (model.uvMin.y >= -0.001f && model.uvMin.y < 0) model.uvMin.y = 0;
    // No part: the accumulator never moved and the frame would not be finite.
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        return refuse("Compact model has no part");
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    float size[3], centre[3];
    for (int a = 0; a < 3; ++a) {
        // Goes up to the next half unit strictly above the extent, so the size is always larger
        // than the box: 3.3 gives (1 + 6) / 2 = 3.5, and so does 3.0.
        size[a] = (1 - std::trunc(-2 * (hi[a] - lo[a]))) * 0.5f;
        // Puts the centre on a grid of sixteenths: a midpoint of 1.04 gives 16.64 + 0.5, cut to
        // 17, and so 1.0625.
        centre[a] = std::trunc(16 * ((hi[a] + lo[a]) / 2) + 0.5f) / 16;
    }
    model.boundsSize = {size[0], size[1], size[2]};
    model.boundsCenter = {centre[0], centre[1], centre[2]};
    // The limit applies to the corners, not to the size, so a small model far from the origin is
    // refused as well. The comparisons are negated so that a NaN corner fails too.
    for (int a = 0; a < 3; ++a)
        if (!(lo[a] >= -kSizeLimit) || !(hi[a] <= kSizeLimit)) {
            std::fputs("ERROR:Mesh size is too big, can not support!", stdout);
            std::fflush(stdout);
            return false;
        }
    return true;
}

}  // namespace

Sprite3DExport::Form Sprite3DExport::formOf(const std::string& format) {
    if (format == "c3b" || format == "C3B") return Form::kBinary;
    if (format == "c3t" || format == "C3T") return Form::kText;
    return Form::kNone;
}

// saveToFile adds only the textures to this, so the colours here are what it exports for each
// material record.
std::unique_ptr<Material> Sprite3DExport::defaultMaterial(const std::string& id) {
    auto material = std::make_unique<Material>();
    material->id = id;
    material->diffuse.set({0.5882f, 0.5882f, 0.5882f});
    material->ambient.set({0.5882f, 0.5882f, 0.5882f});
    material->emissive.set({0, 0, 0});
    material->specular.set({0.9f, 0.9f, 0.9f});
    material->shininess.set({2.0f});
    material->opacity.set({1.0f});
    return material;
}

std::string Sprite3DExport::textureFileName(const std::string& path) {
    // A backslash counts only when there is no slash at all: "a/b\c.png" gives "b\c.png". A path
    // that ends in its separator gives an empty name.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Any mode other than repeat, mirrored repeat included, comes out as clamp.
int32_t Sprite3DExport::wrapMode(unsigned glWrap) {
    return glWrap == kGLRepeat ? Material::Texture::kRepeat : Material::Texture::kClamp;
}

void Sprite3DExport::convertNodes(const std::vector<std::unique_ptr<NodeData>>& list,
                                  std::vector<std::unique_ptr<Node>>& destination, bool skeleton) {
    // Appends to the destination, so two calls can fill one list, as saveToFile does with nodes
    // and skeleton.
    for (const auto& record : list) {
        auto node = std::make_unique<Node>(record->id);
        node->skeleton = skeleton;
        std::copy(std::begin(record->transform.m), std::end(record->transform.m), node->transform.begin());
        for (const auto& source : record->modelNodeDatas) {
            auto part = std::make_unique<NodePart>();
            part->meshpartid = source->subMeshId;
            part->materialid = source->materialId;
            for (size_t j = 0; j < source->bones.size(); ++j) {
                // A bone beyond the end of invBindPose keeps the transform that {} gives it, so a
                // short pose list is accepted.
                NodePart::BoneRef bone{source->bones[j], {}};
                if (j < source->invBindPose.size())
                    std::copy(std::begin(source->invBindPose[j].m), std::end(source->invBindPose[j].m),
                              bone.transform.begin());
                part->bones.push_back(std::move(bone));
            }
            node->parts.push_back(std::move(part));
        }
        convertNodes(record->children, node->children, false);
        destination.push_back(std::move(node));
    }
}

// The model is owned here and dies on return, so one left half filled by a failure is never seen
// by the caller. A null record set is skipped.
bool Sprite3DExport::saveToFile(std::unique_ptr<Model> model, const MaterialDatas* materials, const MeshDatas* meshes,
                                const NodeDatas* nodes, std::string& outPath, const std::string& format,
                                bool compress) {
    const Form form = formOf(format);
    if (form == Form::kNone) return false;
    if (!model) model = std::make_unique<Model>();
    // For text, compress changes only the version number; vertices stay plain floats.
    const bool compact = compress && form == Form::kBinary;
    // Starts inside out so that the first merged part sets both corners. With no part, min stays
    // above max, which frameCompactModel looks for.
    AABB box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};

    // Nodes already in the model win over the records, whereas materials and meshes are added to
    // those present.
    if (nodes && model->nodes.empty()) {
        convertNodes(nodes->nodes, model->nodes, false);
        convertNodes(nodes->skeleton, model->nodes, true);
    }
    if (materials) {
        for (const MaterialData& record : materials->materials) {
            auto material = defaultMaterial(record.id);
            for (const TextureData& source : record.textures) {
                auto texture = std::make_unique<Material::Texture>();
                texture->id = "Map #0";
                texture->filename = textureFileName(source.filename);
                texture->usage = source.type;
                texture->wrapModeU = wrapMode(source.wrapS);
                texture->wrapModeV = wrapMode(source.wrapT);
                material->textures.push_back(std::move(texture));
            }
            model->materials.push_back(std::move(material));
        }
    }
    if (meshes) {
        for (const auto& record : meshes->meshDatas)
            if (!buildMesh(*record, compact, box, *model)) return false;
        if (meshes->useAABBMesh) {
            model->aabbMesh = true;
            const AABB& fixed = meshes->aabb;
            const float lo[3] = {fixed.min.x, fixed.min.y, fixed.min.z}, hi[3] = {fixed.max.x, fixed.max.y, fixed.max.z};
            std::copy(lo, lo + 3, model->customAABBMin);
            std::copy(hi, hi + 3, model->customAABBMax);
        }
    }
    // Needs the merged box and all compact vertices, so it has to follow the mesh loop.
    if (compact && !frameCompactModel(*model, box)) return false;

    if (form == Form::kBinary) {
        outPath += ".c3b";
        fbxconv::C3BWriter writer;
        // Comes after the last change to the model, so the references cover every node, material
        // and mesh.
        writer.buildReferences(*model);
        return writer.write(outPath, compress);
    }
    outPath += ".c3t";
    // Has to precede serialize, which writes the model out.
    if (compress) model->version[0] = 3;
    std::string text;
    // The whole text is built in memory first, so the file is replaced in one call.
    json::JSONWriter writer(text);
    model->serialize(writer);
    return platform::writeReplacement(outPath, text.data(), text.size());
}

}  // namespace engine
