// A parent copies the draw records of children that did not change since the previous pass.
// Each world below is built twice: of plain sprites, whose records the layer keeps, and of
// sprites of a subclass, which the layer visits in every pass. Both must write the same.
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

#include "SceneGraphTestSupport.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

namespace engine::testing {
namespace {

// Not a plain sprite: its parent visits it in every pass.
class OwnSprite : public Sprite {};

Texture2D* makeTexture() {
    auto* texture = new Texture2D();
    static const std::uint8_t kPixels[16] = {};
    texture->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 2, 2, {2, 2});
    return texture;
}

// A record of one frame, its sprite twin named by the sprite's index.
struct Record {
    std::uint16_t id;
    int sprite;
    std::vector<std::uint8_t> bytes;  // without the twin and the padding
    bool operator==(const Record& other) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << "id " << record.id << " sprite " << record.sprite << " bytes";
    for (std::uint8_t b : record.bytes) *out << ' ' << int(b);
}

// A scene whose layer holds a row of sprites; the one at kNestedIn holds one more.
struct World {
    static constexpr int kNestedIn = 16, kNestedIndex = 100;
    Scene* scene = nullptr;
    Node* layer = nullptr;
    std::vector<Sprite*> sprites;
    Sprite* nested = nullptr;
    Texture2D* texture = nullptr;
    // Sprites at these indices are of the subclass (all of them with `allOwn`).
    bool allOwn = false;
    int ownAt = -1;

    Sprite* makeSprite(bool own) {
        if (!own) return Sprite::createWithTexture(texture);
        Sprite* sprite = new OwnSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    Sprite* addSprite() {
        Sprite* sprite = makeSprite(allOwn || static_cast<int>(sprites.size()) == ownAt);
        sprite->setPosition(10.0f + 20 * static_cast<float>(sprites.size()), 50);
        layer->addChild(sprite);
        sprites.push_back(sprite);
        return sprite;
    }
};

class KeptRecords : public SceneGraphTest {
public:  // the change table's functions act on the fixture
    static constexpr int kSprites = 20;

    void SetUp() override {
        SceneGraphTest::SetUp();
        texture = makeTexture();
        spare = makeTexture();
    }
    World build(bool allOwn, int ownAt = -1) {
        World world;
        world.texture = texture;
        world.allOwn = allOwn;
        world.ownAt = ownAt;
        world.scene = Scene::create();
        world.scene->onEnter();
        world.layer = Node::create();
        world.scene->addChild(world.layer);
        for (int i = 0; i < kSprites; ++i) world.addSprite();
        world.nested = world.makeSprite(allOwn);
        world.nested->setPosition(5, 5);
        world.sprites[World::kNestedIn]->addChild(world.nested);
        return world;
    }
    // One frame's records; also checks that the buffer counted every record it holds.
    std::vector<Record> frame(World& world) {
        clearRecords();
        ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
        const std::int32_t recordsBefore = buffer->getRecordCount();
        world.scene->render();
        const std::vector<std::uint16_t> ids = recordIds();
        EXPECT_EQ(buffer->getRecordCount() - recordsBefore, static_cast<std::int32_t>(ids.size()));
        std::map<const void*, int> index;
        for (std::size_t i = 0; i < world.sprites.size(); ++i) index[world.sprites[i]->getProxy()] = int(i);
        index[world.nested->getProxy()] = World::kNestedIndex;
        std::vector<Record> records;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::uint8_t* record = recordAt(i);
            if (ids[i] == sprite_command::kSetQuad) {
                const auto* twin = readCommandField<SpriteProxy*>(record, SpriteSetQuadRecord::kProxy);
                records.push_back({ids[i], index.at(twin), {record + SpriteSetQuadRecord::kQuad, record + 108}});
            } else if (ids[i] == sprite_command::kDraw) {
                const auto* twin = readCommandField<SpriteProxy*>(record, SpriteDrawRecord::kProxy);
                records.push_back({ids[i], index.at(twin),
                                   {record + SpriteDrawRecord::kGlobalZ, record + SpriteDrawRecord::kColorPresent + 1}});
            }
        }
        return records;
    }
    // Frames of both worlds must match.
    void expectSameFrame(World& kept, World& visited, const std::string& what) {
        const std::vector<Record> expected = frame(visited);
        EXPECT_EQ(frame(kept), expected) << what;
    }
    // A texture's state change: nothing kept is copied in the next pass.
    void changeATexture() {
        static const std::uint8_t kPixels[16] = {};
        spare->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 2, 2, {2, 2});
    }

    Texture2D* texture = nullptr;
    Texture2D* spare = nullptr;
};

TEST_F(KeptRecords, SteadyFramesWriteWhatAFullVisitWrites) {
    World kept = build(false), visited = build(true);
    for (int i = 0; i < 4; ++i) expectSameFrame(kept, visited, "frame " + std::to_string(i));
    const std::vector<Record> steady = frame(kept);
    std::vector<int> order;
    for (const Record& r : steady) order.push_back(r.sprite);
    std::vector<int> expected;
    for (int i = 0; i < kSprites; ++i) expected.push_back(i);
    expected.insert(expected.begin() + World::kNestedIn + 1, World::kNestedIndex);
    EXPECT_EQ(order, expected);
    changeATexture();
    EXPECT_EQ(frame(kept), steady);
    EXPECT_EQ(frame(kept), steady);
}

// Each change made after the records were kept shows in the next frame and the frames after.
TEST_F(KeptRecords, EveryChangeShowsInTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
    };
    const std::vector<Case> cases = {
        {"position", [](World& w) { w.sprites[7]->setPosition(300, 300); }},
        {"hidden", [](World& w) { w.sprites[3]->setVisible(false); }},
        {"global z", [](World& w) { w.sprites[4]->setGlobalZOrder(5); }},
        {"blend", [](World& w) { w.sprites[5]->setBlendFunc({1, 1}); }},
        {"blend equation", [](World& w) { w.sprites[6]->setBlendEquation(6); }},
        {"colour", [](World& w) { w.sprites[8]->setColor({255, 0, 0}); }},
        {"layer opacity", [](World& w) {
             w.layer->setCascadeOpacityEnabled(true);
             w.layer->setOpacity(100);
         }},
        {"removed", [](World& w) { w.sprites[9]->removeFromParent(); }},
        {"local z", [](World& w) { w.sprites[12]->setLocalZOrder(-1); }},
        {"added", [](World& w) { w.addSprite(); }},
        {"scaled", [](World& w) { w.sprites[0]->setScale(2); }},
        {"layer moved", [](World& w) { w.layer->setPosition(0, 40); }},
        {"moved and back",
         [](World& w) {
             w.sprites[2]->setPosition(1, 1);
             w.sprites[2]->setPosition(50, 50);
         }},
        {"transform flag", [](World& w) { w.sprites[11]->setTransformChanged(true); }},
        {"camera mask", [](World& w) { w.sprites[13]->setCameraMask(2, false); }},
        {"nested moved", [](World& w) { w.nested->setPosition(9, 9); }},
        {"nested parent moved", [](World& w) { w.sprites[World::kNestedIn]->setPosition(9, 9); }},
        {"flipped", [](World& w) { w.sprites[14]->setFlippedX(true); }},
        {"texture rect", [](World& w) { w.sprites[15]->setTextureRect(Rect(0, 0, 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World kept = build(false), visited = build(true);
        for (int i = 0; i < 3; ++i) expectSameFrame(kept, visited, "before");
        const std::vector<Record> before = frame(kept);
        c.change(kept);
        c.change(visited);
        const std::vector<Record> next = frame(kept);
        EXPECT_NE(next, before);
        EXPECT_EQ(next, frame(visited));
        for (int i = 0; i < 2; ++i) expectSameFrame(kept, visited, "after");
    }
}

// A sprite visited in every pass, one that moves in every frame and one whose child moves in
// every frame keep their place between the copied records of their siblings.
TEST_F(KeptRecords, ChildrenVisitedInEveryPassKeepTheirPlace) {
    World kept = build(false, 5), visited = build(true);
    for (int i = 0; i < 2; ++i) expectSameFrame(kept, visited, "before");
    for (int step = 1; step <= 4; ++step) {
        for (World* w : {&kept, &visited}) {
            w->sprites[5]->setPosition(100, 10.0f * static_cast<float>(step));
            w->sprites[14]->setPosition(200, 10.0f * static_cast<float>(step));
            w->nested->setPosition(3, 10.0f * static_cast<float>(step));
        }
        expectSameFrame(kept, visited, "step " + std::to_string(step));
    }
    for (int i = 0; i < 2; ++i) expectSameFrame(kept, visited, "steady");
}

}  // namespace
}  // namespace engine::testing
