// From a model path to a ready sprite: the model cache, the file's records, and the meshes,
// child sprites, plain nodes and bone attachments its node tree asks for.
#include <algorithm>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"
#include "sprite3d/Sprite3DSkin.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";

// The lower-cased extension of the path as the file utilities see it.
std::string extensionOf(const std::string& path) { return FileUtils::getInstance()->getFileExtension(path); }

// A part id counts as present if one of the meshes lists it; null mesh records are passed over.
bool hasMeshPart(const MeshDatas& meshes, const std::string& id) {
    for (const std::unique_ptr<MeshData>& mesh : meshes.meshDatas)
        if (mesh && std::find(mesh->subMeshIds.begin(), mesh->subMeshIds.end(), id) != mesh->subMeshIds.end())
            return true;
    return false;
}

// A node's part whose mesh part no mesh has draws nothing: the file is told once, when it is read.
void reportMissingMeshParts(const std::vector<std::unique_ptr<NodeData>>& nodes, const MeshDatas& meshes,
                            const std::string& file) {
    for (const std::unique_ptr<NodeData>& node : nodes) {
        if (!node) continue;
        for (const std::unique_ptr<ModelData>& part : node->modelNodeDatas) {
            if (!part || hasMeshPart(meshes, part->subMeshId)) continue;
            // Gathers each known id once, in file order, so the message can list what the node
            // could have named. Meshes with ids {a, b} and {b, c} give a, b, c.
            std::vector<std::string> known;
            for (const std::unique_ptr<MeshData>& mesh : meshes.meshDatas)
                if (mesh)
                    for (const std::string& id : mesh->subMeshIds)
                        if (std::find(known.begin(), known.end(), id) == known.end()) known.push_back(id);
            logFileMistake(file, "node " + quotedWord(node->id), "mesh part " + quotedWord(part->subMeshId),
                           "a part of the file's meshes (" + (known.empty() ? std::string("it has none") : joinedNames(known)) +
                               ")");
        }
        // Children are checked too, so a wrong part deep in the tree is also reported. Nothing
        // here stops the load.
        reportMissingMeshParts(node->children, meshes, file);
    }
}

bool readModel(const std::string& fullPath, const std::string& extension, NodeDatas& nodes, MeshDatas& meshes,
               MaterialDatas& materials, bool keepRootTransform) {
    if (extension == ".c3b" || extension == ".c3t") {
        Bundle3D bundle;
        // The steps stop at the first that fails, so after a false the output records may be
        // partly filled and should not be used. Meshes are read before nodes, and the check of
        // part ids below needs both.
        if (!bundle.load(fullPath) || !bundle.loadMeshDatas(meshes) || !bundle.loadMaterials(materials) ||
            !bundle.loadNodes(nodes, keepRootTransform))
            return false;
        reportMissingMeshParts(nodes.nodes, meshes, fullPath);
        reportMissingMeshParts(nodes.skeleton, meshes, fullPath);
        return true;
    }
    // The OBJ reader takes a missing file for an empty model.
    if (extension == ".obj")
        return FileUtils::getInstance()->isFileExist(fullPath) &&
               Bundle3D().loadObj(meshes, materials, nodes, fullPath, nullptr);
    return false;
}

// The first data that knows the id wins, so when two share a part id the order of the list
// decides.
MeshIndexData* findIndexData(const std::vector<MeshVertexData*>& vertexDatas, const std::string& subMeshId) {
    for (MeshVertexData* data : vertexDatas)
        if (MeshIndexData* found = data->getMeshIndexDataById(subMeshId)) return found;
    return nullptr;
}

// The file's first diffuse texture, for parts that name no material of a file that has some; a
// record that names no file (an OBJ material without one) is none.
const TextureData* firstFileDiffuse(const MaterialDatas& materials) {
    if (materials.materials.empty()) return nullptr;
    for (const TextureData& texture : materials.materials.front().textures)
        if (texture.type == kTextureDiffuse && !texture.filename.empty()) return &texture;
    return nullptr;
}

// A part that names a material gets that material, and so does a part of a file without materials,
// whatever getMaterialData gives for it. Only a part with an empty material id in a file that has
// materials falls back to the first material's diffuse texture; without such a texture the mesh is
// left as it was made.
void dressMesh(Mesh* mesh, const ModelData& part, const MaterialDatas& materials) {
    if (!part.materialId.empty() || materials.materials.empty()) {
        Sprite3D::setupMaterialData(mesh, materials.getMaterialData(part.materialId));
    } else if (const TextureData* diffuse = firstFileDiffuse(materials)) {
        mesh->setTextureFile(diffuse->filename);
    }
}

// A node keeps position, rotation and scale apart, so the matrix is split into them first. Scale
// is set per axis, which keeps an uneven scale such as (1, 2, 1).
void setTransformFrom(Node* node, const Mat4& transform) {
    Vec3 scale, position;
    Quaternion rotation;
    transform.decompose(&scale, &rotation, &position);
    node->setPosition3D(position);
    node->setRotationQuat(rotation);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setScaleZ(scale.z);
}

}  // namespace

bool Sprite3D::initWithFile(const std::string& path) {
    // Set before anything is built, because makePartMesh hands this path to each mesh as its
    // source.
    modelPath_ = path;
    resetBeforeLoad();
    // True can also mean that a worker has been asked and the sprite is still empty. The file is
    // read at once only when the cache has no entry and async loading is off.
    return buildFromCacheOrWorker(path) || initDataFromFile(path);
}

bool Sprite3D::buildFromCacheOrWorker(const std::string& path) {
    if (loadFromCache(path)) return true;
    // EnableAsync asked for the worker: the sprite fills in on a later frame and tells the
    // script through OnAsyncDone.
    if (!isAsyncEnabled()) return false;
    initWithFileAsync(path, {}, {}, nullptr, false);
    return true;
}

// initDataFromFile does not ask the cache, so the file is read again. The old entry is dropped
// first, and a load that works stores a fresh one under the same path; after a failed load the
// sprite is left without its former model.
bool Sprite3D::reloadWithFile(const std::string& path) {
    resetBeforeLoad();
    Sprite3DCache::getInstance()->removeSpriteData(path);
    return initDataFromFile(path);
}

void Sprite3D::resetBeforeLoad() {
    notReady_ = false;
    aabbDirty_ = true;
    releaseModelAndItsChildren();
}

void Sprite3D::releaseModelAndItsChildren() {
    releaseModel();
    // The previous file's node records made these; the game's own children stay.
    const std::vector<Node*> children = getChildren();
    for (Node* child : children)
        if (child->isOwnBySprite3D()) removeChild(child, true);
}

bool Sprite3D::loadFromFile(const std::string& fullPath, NodeDatas& nodes, MeshDatas& meshes,
                            MaterialDatas& materials) {
    return readModel(fullPath, extensionOf(fullPath), nodes, meshes, materials, false);
}

// Reads the file, builds this sprite from the records and then gives the records to the cache.
// storeInCache must come last: it takes its vertex datas from meshVertexDatas_, which initFrom
// fills, and it takes over the node and material records that initFrom reads.
bool Sprite3D::initDataFromFile(const std::string& path) {
    auto nodes = std::make_unique<NodeDatas>();
    auto materials = std::make_unique<MaterialDatas>();
    MeshDatas meshes;
    bool ok = false;
    {
        // The inner block ends the load record before a failure is logged.
        LoadRecord record("spr3D:initDataFromFile:" + path + "\n");
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
        ok = loadFromFile(fullPath, *nodes, meshes, *materials) && initFrom(*nodes, meshes, *materials);
        if (ok) storeInCache(path, std::move(nodes), std::move(materials), meshes);
    }
    // An unresolved path, an unread file and an unknown extension all end here as one error, and
    // none of them reaches the cache.
    if (!ok)
        logResError(kSource, "engine::Sprite3D::initDataFromFile", "ERROR_RES", path.c_str(), kResLoading,
                    "3d initWithFile failed!");
    return ok;
}

// The second half of a load whose records were already read elsewhere: no file is touched here,
// and the records are used up, moved into the cache once the sprite is built.
bool Sprite3D::initWithLoadedData(const std::string& path, std::unique_ptr<NodeDatas> nodes,
                                  const MeshDatas& meshes, std::unique_ptr<MaterialDatas> materials) {
    LoadRecord record("Spr3D:initWithLoadedData:" + path + "\n");
    initFrom(*nodes, meshes, *materials);
    storeInCache(path, std::move(nodes), std::move(materials), meshes);
    return true;
}

void Sprite3D::storeInCache(const std::string& path, std::unique_ptr<NodeDatas> nodes,
                            std::unique_ptr<MaterialDatas> materials, const MeshDatas& meshes) {
    auto entry = std::make_unique<Sprite3DCache::Sprite3DData>();
    entry->nodeDatas = std::move(nodes);
    entry->materialDatas = std::move(materials);
    // The entry shares the vertex datas this sprite already holds, so a later sprite of the same
    // path does not create them again from the mesh records.
    for (MeshVertexData* data : meshVertexDatas_) entry->addVertexData(data);
    entry->fileAABB = meshes.aabb;
    entry->hasFileAABB = meshes.useAABBMesh;
    Sprite3DCache::getInstance()->addSpriteData(path, std::move(entry));
}

bool Sprite3D::loadFromCache(const std::string& path) {
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    if (!entry) return false;
    LoadRecord record("Spr3D::loadFromCache:" + path + "\n");
    // The vertex datas must be in place before buildFromRecords, which looks up each part's index
    // data among them.
    for (MeshVertexData* data : entry->meshVertexDatas) addVertexData(data);
    buildFromRecords(entry->nodeDatas->skeleton, entry->nodeDatas->nodes, *entry->materialDatas);
    useFileAABB(entry->fileAABB, entry->hasFileAABB);
    return true;
}

bool Sprite3D::initFrom(const NodeDatas& nodes, const MeshDatas& meshes, const MaterialDatas& materials) {
    for (const std::unique_ptr<MeshData>& record : meshes.meshDatas)
        if (record)
            if (MeshVertexData* data = MeshVertexData::create(*record)) addVertexData(data);
    buildFromRecords(nodes.skeleton, nodes.nodes, materials);
    useFileAABB(meshes.aabb, meshes.useAABBMesh);
    return true;
}

// The order matters: the skeleton first, since skinned meshes bind to it, then the node tree, and
// last the models that hang on bones, which need the skeleton for their attach nodes.
void Sprite3D::buildFromRecords(const std::vector<std::unique_ptr<NodeData>>& skeleton,
                                const std::vector<std::unique_ptr<NodeData>>& nodes, const MaterialDatas& materials) {
    skeleton_ = Skeleton3D::create(skeleton);
    if (skeleton_) skeleton_->retain();
    // Counts the top-level records of the file. With exactly one, its meshes may go straight into
    // this sprite instead of into a child sprite.
    const bool singleSprite = nodes.size() == 1;
    for (const std::unique_ptr<NodeData>& record : nodes)
        if (record) createNode(*record, this, materials, singleSprite, meshVertexDatas_, 0);
    for (const std::unique_ptr<NodeData>& record : skeleton)
        if (record) createAttachSprite3DNode(*record, materials);
}

void Sprite3D::useFileAABB(const AABB& box, bool valid) {
    // A file without a box leaves the present box and flag untouched.
    if (!valid) return;
    fileAABB_ = box;
    useFileAABB_ = true;
    aabbDirty_ = true;
}

// Makes one mesh for one part of a node, or null when no vertex data has the part. The skin is
// always bound to this sprite's skeleton_, even when createSprite3DNode wants the mesh for a child
// sprite.
Mesh* Sprite3D::makePartMesh(const NodeData& record, const ModelData& part, const MaterialDatas& materials,
                             const std::vector<MeshVertexData*>& vertexDatas, bool bindSkin) {
    MeshIndexData* indexData = findIndexData(vertexDatas, part.subMeshId);
    if (!indexData) return nullptr;
    Mesh* mesh = Mesh::create(record.id, part.subMeshId, indexData, nullptr);
    if (!mesh) return nullptr;
    // A part with bones in a sprite without a skeleton is treated as a plain mesh and gets its own
    // box.
    if (bindSkin && skeleton_)
        mesh->setSkin(createSkinForSkeleton(*skeleton_, part.bones, part.invBindPose), true);
    else
        mesh->calculateAABB();
    dressMesh(mesh, part, materials);
    const MaterialData* material = materials.getMaterialData(part.materialId);
    // The source names the material by its name, else by its id, else by an empty string when
    // there is no material. Name "" with id "m1" gives "m1".
    mesh->setModelSource(modelPath_, !material ? "" : material->name.empty() ? material->id : material->name);
    return mesh;
}

// Turns a node record and its children into meshes of this sprite, child sprites or plain nodes. A
// part with bones, or the parts of a lone top-level node unless singleMeshBeChild_ is set, become
// meshes of this sprite; other parts become child sprites of their own. A record without parts
// becomes a plain node that only carries its transform.
void Sprite3D::createNode(const NodeData& record, Node* parent, const MaterialDatas& materials, bool singleSprite,
                          const std::vector<MeshVertexData*>& vertexDatas, std::uint8_t priority) {
    const bool mergeIntoThis = singleSprite && !singleMeshBeChild_;
    bool hasBones = false;
    Node* current = nullptr;
    for (const std::unique_ptr<ModelData>& part : record.modelNodeDatas) {
        if (!part) continue;
        // Once set, this holds for the rest of the record. Of three parts where only the second
        // has bones, the first becomes a child sprite, and the second and third become meshes of
        // this sprite.
        if (!part->bones.empty()) hasBones = true;
        if (!hasBones && !mergeIntoThis) {
            Sprite3D* child = createSprite3DNode(record, *part, materials);
            if (child) {
                if (parent) {
                    parent->addChild(child);
                    // The child takes the parent's camera mask and global order as they are now,
                    // so that it is drawn with the parent.
                    child->setCameraMask(parent->getCameraMask(), true);
                    child->setGlobalZOrder(parent->getGlobalZOrder());
                }
                // The mark lets releaseModelAndItsChildren tell nodes made from the file from
                // children the game added.
                child->setOwnBySprite3D(true);
            }
            current = child;
            continue;
        }
        if (singleSprite && parent) parent->setName(record.id);
        if (Mesh* mesh = makePartMesh(record, *part, materials, vertexDatas, hasBones)) {
            // The priority is 0 for the base model and the skin id for an extra skin;
            // removeSkinsWhere finds the meshes by it.
            mesh->setDrawPriority(priority);
            // Showing or hiding a mesh marks the sprite's box as out of date.
            mesh->setVisibilityCallback([this] { aabbDirty_ = true; });
            addMesh(mesh);
        }
        current = this;
    }
    // Meshes merged into this sprite have no node of their own, so the record's transform is
    // applied to the sprite itself, beside the position the game gives it.
    if (mergeIntoThis || hasBones) setAdditionalTransform(&record.transform);
    if (record.modelNodeDatas.empty()) {
        Node* node = Node::create();
        node->setName(record.id);
        setTransformFrom(node, record.transform);
        if (parent) parent->addChild(node);
        node->setOwnBySprite3D(true);
        current = node;
    }
    // Children hang on what the last part produced, or on the plain node. They are passed
    // singleSprite as false, so a child record without bones does not merge into this sprite.
    for (const std::unique_ptr<NodeData>& child : record.children)
        if (child) createNode(*child, current, materials, false, vertexDatas, priority);
}

// Builds a sprite with a single mesh that shares this sprite's vertex data. Skinned parts still
// follow the skeleton of the sprite that makes it, since the new sprite is given none.
Sprite3D* Sprite3D::createSprite3DNode(const NodeData& record, const ModelData& part, const MaterialDatas& materials) {
    auto* sprite = new Sprite3D();
    // Done before the mesh is made, so the early return on a missing mesh leaves nothing to free
    // by hand.
    sprite->autorelease();
    sprite->setName(record.id);
    Mesh* mesh = makePartMesh(record, part, materials, meshVertexDatas_, !part.bones.empty());
    if (!mesh) return nullptr;
    setTransformFrom(sprite, record.transform);
    sprite->addVertexData(mesh->getMeshIndexData()->getMeshVertexData());
    sprite->addMesh(mesh);
    return sprite;
}

void Sprite3D::createAttachSprite3DNode(const NodeData& record, const MaterialDatas& materials) {
    for (const std::unique_ptr<ModelData>& part : record.modelNodeDatas) {
        if (!part) continue;
        // Asked for only inside the loop over parts, so a bone that carries no model gets no
        // attach node from here. Two parts on one bone give two sprites under the same node.
        if (AttachNode* attach = getAttachNode(record.id))
            if (Sprite3D* sprite = createSprite3DNode(record, *part, materials)) attach->addChild(sprite);
    }
    for (const std::unique_ptr<NodeData>& child : record.children)
        if (child) createAttachSprite3DNode(*child, materials);
}

bool Sprite3D::initWithMeshData(const std::vector<float>& positions, const std::vector<float>& normals,
                                const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                                Texture2D* texture, const std::string& name) {
    // The old contents go first, so when no mesh can be made from the arrays the sprite stays
    // empty.
    releaseContents();
    Mesh* mesh = addArrayMesh(positions, normals, texCoords, indices, AABB(), name);
    if (!mesh) return false;
    if (texture) mesh->setDiffuseTexture(texture);
    return true;
}

Mesh* Sprite3D::makeArrayMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                              const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                              const AABB& box, const std::string& name) {
    Mesh* mesh = Mesh::createWithArrays(positions, normals, texCoords, indices, box);
    if (!mesh) return nullptr;
    mesh->calculateAABB();
    // Priority 0 puts the mesh with the base model, so removeAllSkins leaves it alone.
    mesh->setDrawPriority(0);
    mesh->setName(name);
    return mesh;
}

Mesh* Sprite3D::addArrayMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                             const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                             const AABB& box, const std::string& name) {
    Mesh* mesh = makeArrayMesh(positions, normals, texCoords, indices, box, name);
    if (!mesh) return nullptr;
    // Cleared only once the mesh exists; after a failure the sprite keeps its former state.
    notReady_ = false;
    addMesh(mesh);
    addVertexData(mesh->getMeshIndexData()->getMeshVertexData());
    return mesh;
}

std::string Sprite3D::get3DFileType(const std::string& path) { return Bundle3D::getFileType(path); }

// Gives the caller the records alone, without building a sprite or touching the cache. Unlike
// loadFromFile it asks for the root transform to be kept, because that transform is worked into
// the vertices below.
bool Sprite3D::getMeshDatas(const std::string& path, NodeDatas& nodes, MeshDatas& meshes, MaterialDatas& materials) {
    LoadRecord record("Spr3D::getMeshDatas:" + path + "\n");
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!readModel(fullPath, extensionOf(path), nodes, meshes, materials, true)) {
        logResError(kSource, "engine::Sprite3D::getMeshDatas", "ERROR_RES", path.c_str(), kResLoading,
                    "Sprite3D::getMeshDatas file not found!");
        return false;
    }
    Mat4 m;
    NodeDatas::getSkinnedNodeTransform(nodes, m);
    // Normals need a matrix of their own, since under an uneven scale the position matrix would
    // tilt them off the surface.
    const Mat4 n = normalMatrixOf(m);
    for (const std::unique_ptr<MeshData>& mesh : meshes.meshDatas) transformMeshRecord(*mesh, m, n);
    // The transform now sits in the vertices, so the top-level nodes are set to identity;
    // otherwise a scale of 2 would be applied twice and come out as 4. With a matrix near identity
    // the nodes keep theirs.
    if (!isNearIdentity(m))
        for (const std::unique_ptr<NodeData>& node : nodes.nodes) node->transform = Mat4();
    return true;
}

// Appends one triple per vertex to each list without clearing it first. Only the first three
// values of an attribute are read, and a fourth weight or index is left out.
void Sprite3D::getBlendWeightsAndIndices(const MeshData& record, std::vector<std::vector<float>>& weights,
                                         std::vector<std::vector<float>>& indices) {
    const VertexLayout layout = vertexLayoutOf(record);
    // With a stride of 0 the loop below would never reach its end.
    if (layout.floatsPerVertex == 0) return;
    const std::size_t stride = static_cast<std::size_t>(layout.floatsPerVertex);
    auto readTriples = [&](int offset, std::vector<std::vector<float>>& out) {
        // A negative offset is skipped as an attribute the layout lacks, and a triple must fit
        // inside one vertex: with 16 floats per vertex, offset 13 is the last that does.
        if (offset < 0 || static_cast<std::size_t>(offset) + 3 > stride) return;
        // Only whole vertices are read: 165 floats at a stride of 16 give 10 triples, and the last
        // 5 floats are ignored.
        for (std::size_t v = 0; (v + 1) * stride <= record.vertex.size(); ++v) {
            const float* at = record.vertex.data() + v * stride + std::size_t(offset);
            out.push_back({at[0], at[1], at[2]});
        }
    };
    readTriples(layout.offsetOf(kAttribBlendWeight), weights);
    readTriples(layout.offsetOf(kAttribBlendIndex), indices);
}

}  // namespace engine
