// Shader sprites whose one material has nothing to post take the lean visit, and their parent
// keeps and copies their draw records while nothing changed. Each scene below holds the same
// layer twice: of shader sprites, and of shader sprites of a subclass, which take the general
// visit in every pass. Both layers must write the same records, byte for byte (pointers named by
// their sprite).
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/MaterialObj2D.h"
#include "spritex/MaterialRecords.h"
#include "spritex/ShaderSprite.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/SceneRecordSizes.h"

namespace engine::testing {
namespace {

// Not exactly a shader sprite: the general visit in every pass.
class GeneralShaderSprite : public ShaderSprite {};

// A record of one frame, its twin named by the sprite's index (-1: no sprite's).
struct Record {
    std::uint16_t id;
    int sprite;
    std::vector<std::uint8_t> bytes;  // after the twin, pointers to other objects left out
    bool operator==(const Record& other) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << "id " << record.id << " sprite " << record.sprite << " bytes";
    for (std::uint8_t b : record.bytes) *out << ' ' << int(b);
}

// A layer of shader sprites sharing a grey material, with a few others among them: one with a
// light material of its own, a plain sprite, one without material, one with a child and one
// with a material without effects.
struct World {
    static constexpr int kSprites = 20, kOwn = 5, kPlain = 9, kBare = 12, kParent = 16, kNoEffects = 18;
    Node* layer = nullptr;
    std::vector<Sprite*> sprites;
    ShaderSprite* child = nullptr;
    MaterialObj2D* shared = nullptr;
    MaterialObj2D* own = nullptr;
    bool general = false;

    ShaderSprite* shader(int i) const { return static_cast<ShaderSprite*>(sprites[std::size_t(i)]); }
    ShaderSprite* makeShader(Texture2D* texture) const {
        if (!general) return ShaderSprite::createWithTexture(texture);
        ShaderSprite* sprite = new GeneralShaderSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    // The twins' sprite indices; the child is kSprites.
    void nameTwins(std::map<const void*, int>& index) const {
        for (std::size_t i = 0; i < sprites.size(); ++i) index[sprites[i]->getProxy()] = int(i);
        index[child->getProxy()] = kSprites;
    }
};

// A scene with the shader sprites' layer, then the subclass's.
struct Worlds {
    Scene* scene = nullptr;
    World lean, general;
};

// What one pass wrote for each layer.
struct Frame {
    std::vector<Record> lean, general;
};

// Sizes of the records a frame of these worlds writes; 0 for any other.
std::uint32_t recordSize(const std::uint8_t* record) {
    const std::uint16_t id = readCommandHeader(record).id;
    switch (id) {
        case 0: return RegistrationRecord::kSize;
        case ShaderSpriteDrawRecord::kId: return ShaderSpriteDrawRecord::kSize;
        case MaterialRecord::kId: return MaterialRecord::kSize;
        case MaterialTargetRecord::kUniformsId: return MaterialTargetRecord::kSize;
        case 100: return kHeaderOnlyRecordSize;
        case 96: return DataBlockRecord::kSize + alignCommandSize(readCommandField<std::uint32_t>(record, 4));
        default: return sceneRecordSize(id);
    }
}

class ShaderSpriteKeptRecords : public GLTestFixture {
public:  // the change table's functions act on the worlds
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        GLTestFixture::SetUp();
        texture = new Texture2D();
        static const std::uint8_t kPixels[16] = {200, 100, 50, 255, 200, 100, 50, 255,
                                                 200, 100, 50, 255, 200, 100, 50, 255};
        texture->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 2, 2, {2, 2});
    }
    void TearDown() override {
        for (Worlds& w : scenes) {
            w.scene->onExit();
            w.scene->release();
            for (World* world : {&w.lean, &w.general}) world->shared->release(), world->own->release();
        }
        scenes.clear();
        texture->release();
        GLTestFixture::TearDown();
    }
    void fill(Scene* scene, World& w, bool general) {
        w.general = general;
        w.layer = Node::create();
        scene->addChild(w.layer);
        w.shared = MaterialObj2D::create();
        w.shared->retain();
        w.shared->setGrey(true);
        w.own = MaterialObj2D::create();
        w.own->retain();
        w.own->setLight(12);
        for (int i = 0; i < World::kSprites; ++i) {
            Sprite* sprite = i == World::kPlain ? Sprite::createWithTexture(texture) : w.makeShader(texture);
            sprite->setPosition(4.0f + 3 * float(i), 20);
            // The plain sprite is no shader sprite: only the others are cast.
            if (i == World::kNoEffects)
                static_cast<ShaderSprite*>(sprite)->setMaterialObj(MaterialObj2D::create());
            else if (i != World::kPlain && i != World::kBare)
                static_cast<ShaderSprite*>(sprite)->setMaterialObj(i == World::kOwn ? w.own : w.shared);
            w.layer->addChild(sprite);
            w.sprites.push_back(sprite);
        }
        w.child = w.makeShader(texture);
        w.child->setMaterialObj(w.shared);
        w.child->setPosition(2, 2);
        w.sprites[World::kParent]->addChild(w.child);
    }
    Worlds& build() {
        Worlds& w = scenes.emplace_back();
        w.scene = Scene::create();
        w.scene->retain();
        w.scene->onEnter();
        fill(w.scene, w.lean, false);
        fill(w.scene, w.general, true);
        return w;
    }
    // What one pass wrote: a camera pass of the scene, or the layers' visits in a render-target
    // pass. Records of no sprite are left out.
    Frame frame(Worlds& w, bool renderTarget = false) {
        ZQCommandBuffer* buffer = director()->getCommandBuffer();
        const std::uint32_t start = buffer->getUsedSize();
        if (renderTarget) {
            setRenderTargetActive(true);
            for (World* world : {&w.lean, &w.general}) world->layer->visit(Mat4::identity(), 0);
            setRenderTargetActive(false);
        } else {
            w.scene->render();
        }
        std::map<const void*, int> leanTwins, generalTwins;
        w.lean.nameTwins(leanTwins);
        w.general.nameTwins(generalTwins);
        Frame result;
        const std::uint8_t* bytes = buffer->writtenAt(start);
        for (std::uint32_t at = start; at < buffer->getUsedSize();) {
            const std::uint8_t* record = bytes + (at - start);
            const std::uint16_t id = readCommandHeader(record).id;
            const std::uint32_t size = recordSize(record);
            if (size == 0) {
                ADD_FAILURE() << "a record of id " << id;
                break;
            }
            at += size;
            if (id != sprite_command::kDraw && id != sprite_command::kSetQuad && id != ShaderSpriteDrawRecord::kId &&
                id != MaterialRecord::kId && id != MaterialTargetRecord::kUniformsId)
                continue;
            const auto* twin = readCommandField<const void*>(record, 4);
            const bool lean = leanTwins.count(twin) != 0;
            if (!lean && !generalTwins.count(twin)) {
                ADD_FAILURE() << "a record of id " << id << " for no sprite";
                continue;
            }
            Record r{id, (lean ? leanTwins : generalTwins).at(twin), {record + 12, record + size}};
            if (id == MaterialRecord::kId) {
                // The material's object id is its own; the bytes after the rebuild flag are
                // reserved.
                std::fill_n(r.bytes.begin() + (MaterialRecord::kBlock + MaterialBlock::kObjectId - 12), 4, 0);
                r.bytes.resize(MaterialRecord::kRebuild + 1 - 12);
            }
            if (id == MaterialTargetRecord::kUniformsId) r.bytes.resize(MaterialTargetRecord::kTarget - 12);
            (lean ? result.lean : result.general).push_back(std::move(r));
        }
        // The records run, and what the pass made settles on the render thread.
        runFrameAndWait();
        return result;
    }
    std::vector<Record> expectSameFrame(Worlds& w, const std::string& what, bool renderTarget = false) {
        Frame f = frame(w, renderTarget);
        EXPECT_EQ(f.lean, f.general) << what;
        return f.lean;
    }
    static int count(const std::vector<Record>& records, std::uint16_t id) {
        int n = 0;
        for (const Record& r : records) n += r.id == id;
        return n;
    }

    Texture2D* texture = nullptr;
    std::deque<Worlds> scenes;  // references to its scenes stay valid as it grows
};

TEST_F(ShaderSpriteKeptRecords, SteadyFramesWriteWhatTheGeneralVisitWrites) {
    Worlds& w = build();
    // The first frame posts the materials: one material record per shader sprite, then its draw.
    const std::vector<Record> first = expectSameFrame(w, "first");
    EXPECT_EQ(count(first, MaterialRecord::kId), World::kSprites - 1);
    for (int i = 0; i < 4; ++i) expectSameFrame(w, "frame " + std::to_string(i));
    // Steady: each sprite's one draw record in the tree's order, the plain and the bare one as
    // plain sprites.
    const std::vector<Record> steady = expectSameFrame(w, "steady");
    std::vector<std::pair<std::uint16_t, int>> draws;
    for (const Record& r : steady) draws.emplace_back(r.id, r.sprite);
    std::vector<std::pair<std::uint16_t, int>> expected;
    for (int i = 0; i < World::kSprites; ++i) {
        const bool plain = i == World::kPlain || i == World::kBare;
        expected.emplace_back(plain ? sprite_command::kDraw : ShaderSpriteDrawRecord::kId, i);
        if (i == World::kParent) expected.emplace_back(ShaderSpriteDrawRecord::kId, World::kSprites);
    }
    EXPECT_EQ(draws, expected);
    // The draw record of sprite 3: unmoved, at its place less half its 2 x 2 size, no colour.
    using R = ShaderSpriteDrawRecord;
    const Record& third = steady[3];
    ASSERT_EQ(third.bytes.size(), R::kSize - 12u);
    const std::uint8_t* b = third.bytes.data() - 12;
    EXPECT_EQ(readCommandField<const void*>(b, R::kCanvas), nullptr);
    EXPECT_EQ(readCommandField<float>(b, R::kTransform + 48), 12.0f);
    EXPECT_EQ(readCommandField<float>(b, R::kTransform + 52), 19.0f);
    EXPECT_EQ(readCommandField<std::uint32_t>(b, R::kFlags), 0u);
    EXPECT_EQ(readCommandField<std::uint32_t>(b, R::kColor), 0u);
    EXPECT_EQ(b[R::kTransformChanged], 0);
    EXPECT_EQ(b[R::kColorPresent], 0);
    EXPECT_EQ(expectSameFrame(w, "again"), steady);
}

// Each change made after the records were kept shows in the next frame and the frames after.
TEST_F(ShaderSpriteKeptRecords, EveryChangeShowsInTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
    };
    const std::vector<Case> cases = {
        {"shared material grey off", [](World& w) { w.shared->setGrey(false); }},
        {"shared material light", [](World& w) { w.shared->setLight(3); }},
        {"own material blur", [](World& w) { w.own->setBlur(true, 2, 3); }},
        {"shared material blend", [](World& w) { w.shared->setBlendFunc(1, 1); }},
        {"to the 3D queue", [](World& w) { w.shared->setForce3DQueue(true); }},
        {"next material", [](World& w) { w.shared->setNextMaterialObj(MaterialObj2D::create()); }},
        {"effects cleared and handed out",
         [](World& w) {
             w.shader(World::kOwn)->clearEffects();
             w.shader(World::kOwn)->getMaterialObj();
         }},
        // Handed out, a material without effects is dropped: the sprite draws as a plain one.
        {"material without effects handed out", [](World& w) { w.shader(World::kNoEffects)->getMaterialObj(); }},
        {"material replaced", [](World& w) { w.shader(7)->setMaterialObj(w.own); }},
        {"material removed", [](World& w) { w.shader(8)->setMaterialObj(nullptr); }},
        {"material given to the bare one", [](World& w) { w.shader(World::kBare)->setMaterialObj(w.shared); }},
        {"sprite grey through its setter", [](World& w) { w.shader(World::kBare)->setGrey(true); }},
        {"position", [](World& w) { w.sprites[4]->setPosition(30, 30); }},
        {"hidden", [](World& w) { w.sprites[6]->setVisible(false); }},
        {"global z", [](World& w) { w.sprites[10]->setGlobalZOrder(5); }},
        {"local z", [](World& w) { w.sprites[11]->setLocalZOrder(-1); }},
        {"colour", [](World& w) { w.sprites[13]->setColor({255, 0, 0}); }},
        {"texture rect", [](World& w) { w.sprites[14]->setTextureRect(Rect(0, 0, 1, 1)); }},
        {"camera mask", [](World& w) { w.sprites[15]->setCameraMask(2, false); }},
        {"child moved", [](World& w) { w.child->setPosition(7, 7); }},
        // Gone with its parent's reference at the next frame: the world forgets it too.
        {"removed",
         [](World& w) {
             w.sprites[17]->removeFromParent();
             w.sprites.erase(w.sprites.begin() + 17);
         }},
        {"layer moved", [](World& w) { w.layer->setPosition(0, 9); }},
        {"layer clips and moves",
         [](World& w) {
             w.layer->setClipRect(Rect(0, 0, 30, 30));
             w.layer->setPosition(0, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worlds& w = build();
        for (int i = 0; i < 3; ++i) expectSameFrame(w, "before");
        const std::vector<Record> before = expectSameFrame(w, "steady");
        c.change(w.lean);
        c.change(w.general);
        EXPECT_NE(expectSameFrame(w, "next"), before);
        for (int i = 0; i < 2; ++i) expectSameFrame(w, "after");
    }
}

// Moving in every frame, and in a render-target pass (whose draws carry their colour).
TEST_F(ShaderSpriteKeptRecords, MovingSpritesAndRenderTargetPassesWriteTheSame) {
    Worlds& w = build();
    for (int i = 0; i < 2; ++i) expectSameFrame(w, "before");
    for (int step = 1; step <= 3; ++step) {
        for (World* world : {&w.lean, &w.general})
            for (Sprite* sprite : world->sprites) sprite->setPosition(sprite->getPosition().x, 20.0f + float(step));
        const std::vector<Record> moved = expectSameFrame(w, "step " + std::to_string(step));
        ASSERT_EQ(moved.size(), std::size_t(World::kSprites + 1));
        EXPECT_EQ(moved[3].bytes[ShaderSpriteDrawRecord::kTransformChanged - 12], 1);
    }
    for (World* world : {&w.lean, &w.general}) world->sprites[2]->setOpacity(128);
    const std::vector<Record> target = expectSameFrame(w, "render target", true);
    using R = ShaderSpriteDrawRecord;
    const auto second =
        std::find_if(target.begin(), target.end(), [](const Record& r) { return r.sprite == 2 && r.id == R::kId; });
    ASSERT_NE(second, target.end());
    const std::uint8_t* b = second->bytes.data() - 12;
    EXPECT_EQ(b[R::kColor + 3], 128);
    EXPECT_EQ(b[R::kTransformChanged], 1);
    EXPECT_EQ(b[R::kColorPresent], 1);
    for (int i = 0; i < 2; ++i) expectSameFrame(w, "after");
}

}  // namespace
}  // namespace engine::testing
