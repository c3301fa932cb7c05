#pragma once
// Meshes drawn the way a 3D sprite draws them, on the shared GL window: a node in the running
// scene that calls Mesh::draw for its meshes, cube model files (text and binary) and the
// projection that looks at the cube's +z face in normalised device coordinates.
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Bundle3D.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshLightData.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Pass.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/engine/renderer/MaterialDrawSupport.h"

namespace engine::testing {

// Draws its meshes as a 3D sprite would, with the sprite's lit switch, light mask, colour and key.
class MeshTestNode : public Node {
public:
    ~MeshTestNode() override {
        for (Mesh* mesh : meshes_) mesh->release();
    }
    void addMesh(Mesh* mesh) {
        mesh->retain();
        meshes_.push_back(mesh);
    }
    const std::vector<Mesh*>& meshes() const { return meshes_; }
    void draw(const Mat4& transform, std::uint32_t flags) override {
        // A casting sprite marks the light camera's visit as its shadow-map pass.
        if (castsShadow && isShadowPassActive()) flags |= MeshProxy::kFlagShadowMapPass;
        if (in3DQueues) flags |= RenderCommand::kFlag3D;
        for (Mesh* mesh : meshes_) mesh->draw(getGlobalZOrder(), transform, flags, lit, lightMask, colour, drawOrderKey, 0);
    }

    bool lit = true;
    bool castsShadow = false;
    bool in3DQueues = false;
    std::uint32_t lightMask = 0xFFFFFFFFu;
    Vec4 colour{1, 1, 1, 1};
    std::uint32_t drawOrderKey = 0;

private:
    std::vector<Mesh*> meshes_;
};

// A cube of side 1 around the origin: per face 4 vertices of position, normal and uv, wound
// counter-clockwise seen from outside.
struct CubeArrays {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint16_t> indices;
};
inline CubeArrays cubeArrays() {
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    CubeArrays cube;
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint16_t>(cube.positions.size() / 3);
        for (const auto& [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
            const Vec3 p = f.n * 0.5f + f.u * (0.5f * su) + f.v * (0.5f * sv);
            cube.positions.insert(cube.positions.end(), {p.x, p.y, p.z});
            cube.normals.insert(cube.normals.end(), {f.n.x, f.n.y, f.n.z});
            cube.uvs.insert(cube.uvs.end(), {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
        }
        cube.indices.insert(cube.indices.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base,
                                                 std::uint16_t(base + 2), std::uint16_t(base + 3)});
    }
    return cube;
}

// Interleaved position (+ normal) + uv of the cube.
inline std::vector<float> cubeVertices(bool normals) {
    const CubeArrays c = cubeArrays();
    std::vector<float> out;
    for (std::size_t v = 0; v < c.positions.size() / 3; ++v) {
        out.insert(out.end(), c.positions.begin() + std::ptrdiff_t(3 * v), c.positions.begin() + std::ptrdiff_t(3 * v + 3));
        if (normals) out.insert(out.end(), c.normals.begin() + std::ptrdiff_t(3 * v), c.normals.begin() + std::ptrdiff_t(3 * v + 3));
        out.insert(out.end(), c.uvs.begin() + std::ptrdiff_t(2 * v), c.uvs.begin() + std::ptrdiff_t(2 * v + 2));
    }
    return out;
}

template <class T>
std::string jsonList(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

// The cube as a ".c3t" text model, sub-mesh "cube".
inline std::string writeCubeC3t(const std::string& name, bool normals) {
    std::string attributes = R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"})";
    if (normals) attributes += R"(, {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"})";
    attributes += R"(, {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"})";
    const std::string text = R"({"version": "1.10", "meshes": [{"attributes": [)" + attributes +
                             R"(], "vertices": )" + jsonList(cubeVertices(normals)) +
                             R"(, "parts": [{"id": "cube", "indices": )" + jsonList(cubeArrays().indices) +
                             R"(, "aabb": [-0.5, -0.5, -0.5, 0.5, 0.5, 0.5]}]}]})";
    return test3d::writeTempText(name, text);
}

// The cube as a plain ".c3b" binary model, sub-mesh "cube".
inline std::string writeCubeC3b(const std::string& name, bool normals) {
    std::vector<std::pair<std::string, int>> attributes = {{"VERTEX_ATTRIB_POSITION", 3}};
    if (normals) attributes.push_back({"VERTEX_ATTRIB_NORMAL", 3});
    attributes.push_back({"VERTEX_ATTRIB_TEX_COORD", 2});
    test3d::PlainPart part{"cube", cubeArrays().indices, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
    const test3d::Bytes mesh = test3d::plainMeshSection(17, attributes, cubeVertices(normals), {part});
    const test3d::Bytes box = test3d::Writer().u8(1).floats({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}).bytes;
    return test3d::writeTemp(name,
                             test3d::c3bFile(0, 17, {{Bundle3D::kModelAABB, "box", box}, {Bundle3D::kMeshes, "m", mesh}}));
}

// The records of mesh frames written into the buffer from offset on (ids 51, 52 and 54 only).
struct SeenMeshRecord {
    std::uint16_t id;
    std::uint32_t lightCounts = 0;  // 52
    std::uint32_t rows = 0;         // 54
    const std::uint8_t* bytes = nullptr;
};
inline std::vector<SeenMeshRecord> meshFrameRecords(const ZQCommandBuffer& buffer, std::uint32_t offset) {
    std::vector<SeenMeshRecord> seen;
    while (offset < buffer.getUsedSize()) {
        const std::uint8_t* record = buffer.writtenAt(offset);
        SeenMeshRecord r{readCommandHeader(record).id};
        r.bytes = record;
        if (r.id == mesh_command::kMeshSetLights) {
            using L = MeshSetLightsRecord;
            r.lightCounts = readCommandField<std::uint32_t>(record, L::kCounts);
            const LightCounts n = LightCounts::unpack(r.lightCounts);
            offset += L::kArrays + 4 * L::arrayFloats(n.directional, n.point, n.spot);
        } else if (r.id == mesh_command::kMeshSetMatrixPalette) {
            r.rows = readCommandField<std::uint32_t>(record, MeshSetMatrixPaletteRecord::kRows);
            offset += MeshSetMatrixPaletteRecord::sizeFor(r.rows);
        } else if (r.id == mesh_command::kMeshDraw) {
            offset += MeshDrawRecord::kSize;
        } else {
            ADD_FAILURE() << "record " << r.id << " among a mesh's frame records";
            break;
        }
        seen.push_back(r);
    }
    return seen;
}

class MeshDrawTest : public MaterialDrawTest {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        MaterialDrawTest::SetUp();
        // Looks down -z at the unit cube: x and y as they are, z turned so that +z is near.
        projectionMatrix().m[10] = -1.0f;
        scene_ = Scene::create();
        director()->runWithScene(scene_->asDirectorScene(), true);
        node_ = createNode<MeshTestNode>();
        scene_->addChild(node_);
    }
    void TearDown() override {
        setLightLimits(1, 0, 0);
        for (Ref* object : kept_) object->release();
        kept_.clear();
        runFrameAndWait();
        MaterialDrawTest::TearDown();
    }
    static void setLightLimits(int directional, int point, int spot) {
        Configuration* config = Configuration::getInstance();
        config->setConfigInfo(Configuration::kMaxDirectionalLightsKey, directional);
        config->setConfigInfo(Configuration::kMaxPointLightsKey, point);
        config->setConfigInfo(Configuration::kMaxSpotLightsKey, spot);
    }
    // What read answers of the mesh's twin, read on the render thread.
    template <class Read>
    auto onTwin(Mesh* mesh, Read read) {
        decltype(read(*mesh->getProxy())) value{};
        onRenderThread([&] { value = read(*mesh->getProxy()); });
        return value;
    }
    template <class T>
    T* keep(T* object) {
        if (object) object->retain(), kept_.push_back(object);
        return object;
    }
    // The model's sub-mesh "cube" as a mesh of the node.
    Mesh* loadCube(const std::string& path) {
        Bundle3D bundle;
        MeshDatas datas;
        EXPECT_TRUE(bundle.load(path)) << path;
        EXPECT_TRUE(bundle.loadMeshDatas(datas)) << path;
        if (datas.meshDatas.empty()) return nullptr;
        MeshVertexData* vertexData = keep(MeshVertexData::create(*datas.meshDatas[0]));
        if (!vertexData) return nullptr;
        Mesh* mesh = keep(Mesh::create("cube", "cube", vertexData->getMeshIndexDataById("cube"), nullptr));
        node_->addMesh(mesh);
        return mesh;
    }
    // A game-side texture of one pixel.
    Texture2D* solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        const std::uint8_t pixel[4] = {r, g, b, a};
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, {1, 1}));
        runFrameAndWait();
        texture->autorelease();
        return keep(texture);
    }
    BaseLight* addLight(LightType type, std::uint8_t r, std::uint8_t g, std::uint8_t b, float intensity = 1.0f) {
        BaseLight* light = keep(BaseLight::create(type));
        light->setColor(Color3B(r, g, b));
        light->setIntensity(intensity);
        // As a child, so that it joins the running scene's list and its moves are seen.
        scene_->addChild(light);
        return light;
    }
    // The records of one draw of the mesh as the node would make it, not handed off.
    std::vector<SeenMeshRecord> drawRecords(Mesh* mesh) {
        const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        const std::uint32_t start = buffer.getUsedSize();
        mesh->draw(0, Mat4(), 0, node_->lit, node_->lightMask, node_->colour, node_->drawOrderKey, 0);
        return meshFrameRecords(buffer, start);
    }
    GLProgramState* mainProgram(Mesh* mesh) {
        GLProgramState* state = nullptr;
        onRenderThread([&] { state = mesh->getProxy()->getMainHolder().pass->getGLProgramState(); });
        return state;
    }
    // Whether the transparent list was to sort stably in the frame drawn now, read by a command
    // that runs after the lists were sorted.
    bool stableTransparentSortOfAFrame() {
        auto seen = std::make_shared<bool>(false);
        auto probe = std::make_shared<CustomCommand>();
        probe->func = [seen] { *seen = RenderQueues::isStableSortTransparent(); };
        ThreadTaskManager::getInstance()->postRenderTask([probe] {
            probe->init(0);
            RenderQueues::getInstance()->addCommand(probe.get());
        });
        runFrameAndWait();
        onRenderThread([probe] {});
        return *seen;
    }
    // The +z face's pixel under normalised device coordinates, as the frame shows it.
    Pixel frameAt(float x = 0, float y = 0) {
        runFrameAndWait();
        return pixelAt(x, y);
    }

    Scene* scene_ = nullptr;
    MeshTestNode* node_ = nullptr;
    std::vector<Ref*> kept_;
};

}  // namespace engine::testing
