// Skeleton pose: world transforms by transform mode, constraints, world vertices and clipping,
// each against values computed here from the definitions in the headers.
#include <gtest/gtest.h>

#include <cmath>

#include "SpineTestSupport.h"
#include "spine/SkeletonClipping.h"

namespace spine::test {
namespace {

// The values in the skeleton data are degrees, while the standard trigonometric functions take
// radians.
constexpr float kRad = 3.14159265358979323846f / 180;

// A 2 x 2 matrix with the rows (a, b) and (c, d), laid out like the fields of a bone. The column
// (a, c) is where the x axis points and (b, d) is where the y axis points.
struct M {
    float a, b, c, d;
};
// Applies l first and then p, so the parent goes on the left. Swapping the arguments gives another
// result as soon as rotation meets uneven scale.
M mul(M p, M l) { return {p.a * l.a + p.b * l.c, p.a * l.b + p.b * l.d, p.c * l.a + p.d * l.c, p.c * l.b + p.d * l.d}; }
// Builds each axis from its own angle and length: x at rotation + shx, y at rotation + 90 + shy.
// For example, local(30, 2, 0.5) gives a = 1.732, b = -0.25, c = 1 and d = 0.433.
M local(float rotation, float sx, float sy, float shx = 0, float shy = 0) {
    return {std::cos((rotation + shx) * kRad) * sx, std::cos((rotation + 90 + shy) * kRad) * sy,
            std::sin((rotation + shx) * kRad) * sx, std::sin((rotation + 90 + shy) * kRad) * sy};
}

// Owns one skeleton and disposes it at the end of the scope, so it must not be copied. Declare it
// after the skeleton data: locals are destroyed in reverse order, and the skeleton's bones point
// into that data.
struct SkeletonPtr {
    spSkeleton* s;
    ~SkeletonPtr() { spSkeleton_dispose(s); }
    spSkeleton* operator->() const { return s; }
    operator spSkeleton*() const { return s; }
};

// The index is the number of bones so far, so the order of the calls decides which s->bones[i] a
// test must look at. The returned pointer stays good while more bones are added, because the list
// holds owning pointers and not the bones themselves.
spBoneData* addBone(spSkeletonData* d, const char* name, spBoneData* parent, float x = 0, float y = 0, float rotation = 0,
                    float sx = 1, float sy = 1, float length = 0, spTransformMode mode = SP_TRANSFORMMODE_NORMAL) {
    auto b = std::make_unique<spBoneData>(d->bonesCount(), name, parent);
    b->x = x, b->y = y, b->rotation = rotation, b->scaleX = sx, b->scaleY = sy, b->length = length, b->transformMode = mode;
    return d->bones.emplace_back(std::move(b)).get();
}

// Compares with a tolerance because both sides are float trigonometry. The bone's name in the
// message tells apart the many calls in one test.
void expectMatrix(const spBone* bone, M m, float wx, float wy) {
    EXPECT_NEAR(bone->a, m.a, 1e-4) << bone->data->name;
    EXPECT_NEAR(bone->b, m.b, 1e-4) << bone->data->name;
    EXPECT_NEAR(bone->c, m.c, 1e-4) << bone->data->name;
    EXPECT_NEAR(bone->d, m.d, 1e-4) << bone->data->name;
    EXPECT_NEAR(bone->worldX, wx, 1e-4) << bone->data->name;
    EXPECT_NEAR(bone->worldY, wy, 1e-4) << bone->data->name;
}

// Six children share one parent and one local position and rotation, so that differences between
// them come from the mode or the shear alone. The parent's uneven scale, 2 and 0.5, keeps the
// modes from agreeing by chance.
TEST(SpinePose, WorldTransformsInEveryMode) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr, 5, 6, 30, 2, 0.5f);
    addBone(d.get(), "normal", root, 10, 0, 20, 1.5f, 1);
    addBone(d.get(), "only", root, 10, 0, 20, 1.5f, 1, 0, SP_TRANSFORMMODE_ONLYTRANSLATION);
    addBone(d.get(), "norot", root, 10, 0, 20, 1.5f, 1, 0, SP_TRANSFORMMODE_NOROTATIONORREFLECTION);
    addBone(d.get(), "noscale", root, 10, 0, 20, 1.5f, 1, 0, SP_TRANSFORMMODE_NOSCALE);
    addBone(d.get(), "noscalerefl", root, 10, 0, 20, 1.5f, 1, 0, SP_TRANSFORMMODE_NOSCALEORREFLECTION);
    spBoneData* sheared = addBone(d.get(), "sheared", root, 10, 0, 20, 1.5f, 1);
    sheared->shearX = 5, sheared->shearY = 15;
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    // The root has no parent, so its world matrix is simply its local one.
    M p = local(30, 2, 0.5f);
    expectMatrix(s->bones[0].get(), p, 5, 6);
    M l = local(20, 1.5f, 1);
    // The parent's matrix places the child's (10, 0) at (22.32, 16). This holds in every mode
    // tested, since the mode changes the axes a child inherits and not its position.
    float wx = p.a * 10 + 5, wy = p.c * 10 + 6;
    expectMatrix(s->bones[1].get(), mul(p, l), wx, wy);
    // With translation only, nothing of the parent's matrix reaches the child's axes.
    expectMatrix(s->bones[2].get(), l, wx, wy);
    // Recovers the parent's scale without its rotation: sx is the length of its x axis, 2, and sy
    // is the determinant divided by that, 1 / 2 = 0.5.
    float sx = std::hypot(p.a, p.c), sy = std::fabs(p.a * p.d - p.b * p.c) / sx;
    expectMatrix(s->bones[3].get(), mul({sx, 0, 0, sy}, l), wx, wy);
    // The direction of the parent's x axis, here 30 degrees, gives a pure rotation. The two modes
    // without scale must agree on it as long as the parent does not reflect.
    float r = std::atan2(p.c, p.a);
    M rotation{std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};
    expectMatrix(s->bones[4].get(), mul(rotation, l), wx, wy);
    expectMatrix(s->bones[5].get(), mul(rotation, l), wx, wy);
    expectMatrix(s->bones[6].get(), mul(p, local(20, 1.5f, 1, 5, 15)), wx, wy);

    // A reflecting parent: noScale keeps the reflection, noScaleOrReflection drops it.
    s->bones[0]->scaleY = -0.5f;
    // The scale was changed on the skeleton's own bone, not on the data, and reaches the world
    // matrices only through another update.
    spSkeleton_updateWorldTransform(s);
    // Only the y column changes sign. The x axis stays as it was, so the angle r and the matrix
    // made from it still apply.
    M pr = local(30, 2, -0.5f);
    // The rotation with its y column negated.
    M reflected{std::cos(r), std::sin(r), std::sin(r), -std::cos(r)};
    expectMatrix(s->bones[4].get(), mul(reflected, l), pr.a * 10 + 5, pr.c * 10 + 6);
    expectMatrix(s->bones[5].get(), mul(rotation, l), pr.a * 10 + 5, pr.c * 10 + 6);
}

// The target lies at (10, 10) from the arm's origin, a direction of 45 degrees. The arm's length
// of 5 does not reach it, and only the angle is checked.
TEST(SpinePose, OneBoneIkPointsTheBoneAtItsTarget) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr);
    spBoneData* arm = addBone(d.get(), "arm", root, 0, 0, 0, 1, 1, 5);
    spBoneData* target = addBone(d.get(), "target", root, 10, 10);
    auto ik = std::make_unique<spIkConstraintData>("ik");
    ik->bones = {arm};
    ik->target = target;
    ik->mix = 1;
    ik->bendDirection = 1;
    // The constraint has to be in the data before the skeleton is created, since the skeleton
    // makes its own constraints from it.
    d->ikConstraints.push_back(std::move(ik));
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    EXPECT_NEAR(spBone_getWorldRotationX(s->bones[1].get()), 45, 1e-4);
    s->ikConstraints[0]->mix = 0.5f;
    spSkeleton_updateWorldTransform(s);
    // Half of the way from the arm's own rotation, 0, to 45. The update starts from the local pose
    // each time; starting from the previous result would leave the arm at 45.
    EXPECT_NEAR(spBone_getWorldRotationX(s->bones[1].get()), 22.5, 1e-4);
}

// IK is defined here for one or two bones. Lists of none and of three must still load, and the
// solver must leave them alone.
TEST(SpinePose, IkConstraintsOfOtherBoneCountsLoadAndMoveNothing) {
    std::string error;
    DataPtr d = readForm(Form::Json34, R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root", "rotation": 10},
        {"name": "b", "parent": "a"}, {"name": "c", "parent": "b"}, {"name": "t", "parent": "root", "x": 5, "y": 5}],
        "ik": [{"name": "none", "bones": [], "target": "t"}, {"name": "three", "bones": ["a", "b", "c"], "target": "t"}]})",
                         &error);
    ASSERT_TRUE(d) << error;
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    // Bone a keeps its own 10 degrees. Aiming at the target (5, 5) would have turned it to 45.
    EXPECT_NEAR(spBone_getWorldRotationX(s->bones[1].get()), 10, 1e-4);
}

// The target is 13.42 from the root, between 10 - 8 = 2 and 10 + 8 = 18, so the two bones can
// reach it exactly. There are two such elbow positions, mirrored across the line to the target,
// and the bend direction picks one.
TEST(SpinePose, TwoBoneIkReachesTheTargetOnTheBendSide) {
    for (int bend : {1, -1}) {
        DataPtr d(spSkeletonData_create());
        spBoneData* root = addBone(d.get(), "root", nullptr);
        spBoneData* upper = addBone(d.get(), "upper", root, 0, 0, 10, 1, 1, 10);
        spBoneData* lower = addBone(d.get(), "lower", upper, 10, 0, 0, 1, 1, 8);
        spBoneData* target = addBone(d.get(), "target", root, 12, 6);
        auto ik = std::make_unique<spIkConstraintData>("ik");
        ik->bones = {upper, lower};
        ik->target = target;
        ik->mix = 1;
        ik->bendDirection = bend;
        d->ikConstraints.push_back(std::move(ik));
        SkeletonPtr s{spSkeleton_create(d.get())};
        spSkeleton_updateWorldTransform(s);
        const spBone* u = s->bones[1].get();
        const spBone* l = s->bones[2].get();
        // The lower bone's tip is on the target, the elbow 10 from the root.
        EXPECT_NEAR(l->worldX + l->a * 8, 12, 1e-3) << bend;
        // The tip is the bone's origin plus its x axis times its length of 8.
        EXPECT_NEAR(l->worldY + l->c * 8, 6, 1e-3) << bend;
        // Checks that the joint held: the upper bone must turn without stretching or pulling away
        // from the lower one.
        EXPECT_NEAR(std::hypot(l->worldX - u->worldX, l->worldY - u->worldY), 10, 1e-3);
        // Negative means that the elbow lies clockwise from the line to the target, with y
        // pointing up. A bend of 1 must give that side and -1 the other.
        float side = 12 * l->worldY - 6 * l->worldX;  // cross(target, elbow)
        EXPECT_TRUE(bend > 0 ? side < 0 : side > 0) << bend;
    }
}

// The same constraint is solved twice, first on world transforms and then on local ones. The
// follower's own values differ from the target's in rotation, position and scale, so each mix has
// something visible to change.
TEST(SpinePose, TransformConstraintsWorldAndLocal) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr);
    spBoneData* follower = addBone(d.get(), "follower", root, 1, 2, 10);
    spBoneData* target = addBone(d.get(), "target", root, 20, 30, 60, 2, 2);
    auto c = std::make_unique<spTransformConstraintData>("tc");
    c->bones = {follower};
    c->target = target;
    c->rotateMix = 1, c->translateMix = 0.5f, c->scaleMix = 1, c->shearMix = 0;
    c->offsetRotation = 5, c->offsetX = 1;
    d->transformConstraints.push_back(std::move(c));
    {
        // The scope ends this skeleton before the data changes. The second one must be created
        // afterwards, because the update order is worked out when a skeleton is created.
        SkeletonPtr s{spSkeleton_create(d.get())};
        spSkeleton_updateWorldTransform(s);
        const spBone* f = s->bones[1].get();
        // Rotation to the target's plus the offset; halfway to the target's world point of (1, 0);
        // x axis as long as the target's (2).
        EXPECT_NEAR(spBone_getWorldRotationX(f), 65, 1e-3);
        // The offset of 1 is applied in the target's own axes, rotated by 60 degrees and doubled,
        // which gives (21, 31.73). Halfway from the follower's (1, 2) is then (11, 16.87).
        float tx = 20 + 2 * std::cos(60 * kRad), ty = 30 + 2 * std::sin(60 * kRad);
        EXPECT_NEAR(f->worldX, 1 + (tx - 1) * 0.5f, 1e-3);
        EXPECT_NEAR(f->worldY, 2 + (ty - 2) * 0.5f, 1e-3);
        EXPECT_NEAR(spBone_getWorldScaleX(f), 2, 1e-3);
        // The constraint runs after both bones in the update cache.
        ASSERT_EQ(s->updateCache.size(), 4u);
        // Three bones and one constraint make the four entries, so a bone in place 2 means that
        // all bones come before the constraint.
        EXPECT_EQ(s->updateCache[2].type, SP_UPDATE_BONE);
        EXPECT_EQ(s->updateCache[3].type, SP_UPDATE_TRANSFORM_CONSTRAINT);
        EXPECT_TRUE(s->updateCacheReset.empty());
    }
    d->transformConstraints[0]->local = true;
    SkeletonPtr s{spSkeleton_create(d.get())};
    // The local constraint's bone is not sorted before it, so it enters the reset list.
    EXPECT_EQ(s->updateCacheReset, (std::vector<spBone*>{s->bones[1].get()}));
    spSkeleton_updateWorldTransform(s);
    const spBone* f = s->bones[1].get();
    // A local constraint writes the applied values, so these are read here and not the bone's own
    // rotation and position. The rotation is 60 + 5.
    EXPECT_NEAR(f->arotation, 65, 1e-3);
    // Here the offset is added to the target's local x without being rotated: 20 + 1 = 21, and
    // halfway from 1 gives 11.
    EXPECT_NEAR(f->ax, 1 + (20 + 1 - 1) * 0.5f, 1e-3);
    EXPECT_NEAR(f->ascaleX, 2, 1e-3);
}

// The constrained bone is the parent of the target. Sorting the target puts its parent into the
// update cache first, so the bone is already there when the constraint comes to it and needs no
// reset entry.
TEST(SpinePose, LocalConstraintBoneAlreadyCachedStaysOffTheResetList) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr);
    spBoneData* a = addBone(d.get(), "a", root);
    spBoneData* t = addBone(d.get(), "t", a);  // sorting the target sorts a
    auto c = std::make_unique<spTransformConstraintData>("tc");
    c->bones = {a};
    c->target = t;
    c->local = true;
    d->transformConstraints.push_back(std::move(c));
    SkeletonPtr s{spSkeleton_create(d.get())};
    EXPECT_TRUE(s->updateCacheReset.empty());
}

// A path attachment of two points on the x axis from 0 to 100, handles on the line.
spPathAttachment* straightPath(bool weightedToBone, int bone) {
    // Returned as a raw pointer for the caller to hand over; the tests here pass it straight to a
    // skin.
    auto* p = new spPathAttachment("path");
    // Six points of two floats. This counts computed positions, so it stays 12 in the weighted
    // form, which stores 18 floats.
    p->worldVerticesLength = 12;
    // The points go handle, anchor, handle, handle, anchor, handle. With the inner handles at one
    // third and two thirds, x runs evenly from 0 to 100, so a distance along the path can be read
    // directly as an x value.
    float v[] = {-10, 0, 0, 0, 100.f / 3, 0, 200.f / 3, 0, 100, 0, 110, 0};
    if (weightedToBone) {
        for (int i = 0; i < 6; ++i) {
            // One bone for each point: its count and index go to the bones, and x, y and a weight
            // of 1 go to the vertices.
            p->bones.insert(p->bones.end(), {1, bone});
            p->vertices.insert(p->vertices.end(), {v[2 * i], v[2 * i + 1], 1});
        }
    } else {
        p->vertices.assign(v, v + 12);
    }
    // The path is a single curve, so it has one length.
    p->lengths = {100};
    return p;
}

// Both bones start away from the path, at x = 0 and pointing up, so a constraint that did nothing
// would fail every check. The path lies on the x axis, which makes the expected y and angle zero.
TEST(SpinePose, PathConstraintPlacesBonesAlongThePath) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr);
    spBoneData* b1 = addBone(d.get(), "b1", root, 0, 50, 90, 1, 1, 10);
    spBoneData* b2 = addBone(d.get(), "b2", b1, 10, 0, 0, 1, 1, 10);
    auto slot = std::make_unique<spSlotData>(0, "s", root);
    // The slot needs both the name and the flag to show the path, and the default skin set below
    // is where that name is looked up.
    slot->attachmentName = "path", slot->hasAttachmentName = true;
    spSlotData* slotData = d->slots.emplace_back(std::move(slot)).get();
    spSkin* skin = d->skins.emplace_back(spSkin_create("default")).get();
    d->defaultSkin = skin;
    spSkin_addAttachment(skin, 0, "path", straightPath(false, 0));
    auto c = std::make_unique<spPathConstraintData>("pc");
    c->bones = {b1, b2};
    c->target = slotData;
    c->positionMode = SP_POSITION_MODE_FIXED;
    c->spacingMode = SP_SPACING_MODE_LENGTH;
    c->position = 20;
    c->spacing = 5;
    c->rotateMix = 1, c->translateMix = 1, c->offsetRotation = 0;
    d->pathConstraints.push_back(std::move(c));
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    const spBone* first = s->bones[1].get();
    const spBone* second = s->bones[2].get();
    EXPECT_NEAR(first->worldX, 20, 1e-2);
    EXPECT_NEAR(first->worldY, 0, 1e-3);
    EXPECT_NEAR(spBone_getWorldRotationX(first), 0, 1e-3);  // the tangent
    // 20 for the first bone, plus its length of 10, plus the spacing of 5.
    EXPECT_NEAR(second->worldX, 35, 1e-2);                   // one bone length plus the spacing on
    EXPECT_NEAR(second->worldY, 0, 1e-3);

    // Percent position and fixed spacing; chain rotation points at the next bone's point.
    s->pathConstraints[0]->position = 0.5f;
    // The constraint refers to its data as const, but the object itself was created non-const
    // above, so changing it is allowed. The modes take effect without building a new skeleton, as
    // they are read during the update.
    const_cast<spPathConstraintData*>(s->pathConstraints[0]->data)->positionMode = SP_POSITION_MODE_PERCENT;
    const_cast<spPathConstraintData*>(s->pathConstraints[0]->data)->spacingMode = SP_SPACING_MODE_FIXED;
    spSkeleton_updateWorldTransform(s);
    // Half of the path's length of 100.
    EXPECT_NEAR(first->worldX, 50, 1e-2);
    // Fixed spacing leaves out the bone's length, so the second bone is 5 further on and not 15.
    EXPECT_NEAR(second->worldX, 55, 1e-2);
}

// The slot shows no attachment and the default skin is empty, so the path can be found only by
// going through the other skins. Its bone must be up to date before the constraint reads the path.
TEST(SpinePose, PathConstraintSortsTheBonesOfPathsInEverySkin) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr);
    spBoneData* moved = addBone(d.get(), "moved", root);
    addBone(d.get(), "holder", root);  // index 2: weights the path in another skin
    spSlotData* slotData = d->slots.emplace_back(std::make_unique<spSlotData>(0, "s", root)).get();
    d->defaultSkin = d->skins.emplace_back(spSkin_create("default")).get();
    spSkin* other = d->skins.emplace_back(spSkin_create("other")).get();
    spSkin_addAttachment(other, 0, "path", straightPath(true, 2));
    auto c = std::make_unique<spPathConstraintData>("pc");
    c->bones = {moved};
    c->target = slotData;
    d->pathConstraints.push_back(std::move(c));
    SkeletonPtr s{spSkeleton_create(d.get())};
    std::vector<void*> order;
    // Entries are compared by address, which identifies bones and constraints alike.
    for (auto& u : s->updateCache) order.push_back(u.object);
    // holder (with its parent) comes before the constraint; without the skin scan it would come last.
    std::vector<void*> expected = {s->bones[0].get(), s->bones[2].get(), s->bones[1].get(), s->pathConstraints[0].get()};
    EXPECT_EQ(order, expected);
}

// The mesh mixes a vertex on one bone with a vertex shared by two, so that the walk through the
// packed lists must advance by a different amount for each.
TEST(SpinePose, WeightedAndDeformedMeshWorldVertices) {
    DataPtr d(spSkeletonData_create());
    spBoneData* root = addBone(d.get(), "root", nullptr, 0, 0, 0, 1, 1);
    addBone(d.get(), "a", root, 10, 0, 90);
    addBone(d.get(), "b", root, 0, 20, 0, 2, 2);
    d->slots.push_back(std::make_unique<spSlotData>(0, "s", root));
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    spMeshAttachment mesh("m");
    // Vertex 0: bone a (1, 0) weight 1. Vertex 1: bone a (0, 1) 0.5 and bone b (1, 1) 0.5.
    mesh.bones = {1, 1, 2, 1, 2};
    // Triples of x, y and weight, one for each bone entry. Each position is in its own bone's
    // space, which is why vertex 1 is (0, 1) for bone a and (1, 1) for bone b.
    mesh.vertices = {1, 0, 1, 0, 1, 0.5f, 1, 1, 0.5f};
    mesh.worldVerticesLength = 4;
    spSlot* slot = s->slots[0].get();
    spSlot_setAttachment(slot, &mesh);
    float out[4];
    spVertexAttachment_computeWorldVertices(&mesh, slot, 0, 4, out, 0, 2);
    // a: rotated 90 at (10, 0): (x, y) -> (10 - y, x). b: scale 2 at (0, 20).
    EXPECT_NEAR(out[0], 10, 1e-4);
    EXPECT_NEAR(out[1], 1, 1e-4);
    // Bone a puts its part at (9, 0) and bone b at (2, 22). Half of each gives (5.5, 11).
    EXPECT_NEAR(out[2], 0.5f * 9 + 0.5f * 2, 1e-4);
    EXPECT_NEAR(out[3], 0.5f * 0 + 0.5f * 22, 1e-4);
    // A deform moves weighted vertices by offsets per bone entry.
    slot->attachmentVertices = {1, 0, 0, 0, 0, 1};
    spVertexAttachment_computeWorldVertices(&mesh, slot, 0, 4, out, 0, 2);
    EXPECT_NEAR(out[0], 10, 1e-4);
    // The first offset pair turns (1, 0) into (2, 0) in bone a's space, which the bone's rotation
    // shows as one more in world y.
    EXPECT_NEAR(out[1], 2, 1e-4);
    // The last pair moves only bone b's entry, to (1, 2). That lands at y = 24, and half of it is
    // 12.
    EXPECT_NEAR(out[3], 0.5f * 0 + 0.5f * 24, 1e-4);
    // Stride 4 leaves room for UVs; start skips whole vertices.
    float wide[4] = {-1, -1, -1, -1};
    spVertexAttachment_computeWorldVertices(&mesh, slot, 2, 4, wide, 0, 4);
    EXPECT_NEAR(wide[0], out[2], 1e-4);
    EXPECT_EQ(wide[2], -1);
}

// The bone's rotation of 90 degrees swaps the axes, so a mixed-up x and y or a wrong corner order
// cannot pass.
TEST(SpinePose, RegionCornersFollowTheBone) {
    DataPtr d(spSkeletonData_create());
    addBone(d.get(), "root", nullptr, 100, 50, 90);
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    spRegionAttachment region("r");
    region.width = 20, region.height = 10, region.x = 5;
    // Recomputes the corners from the size and position, so it must follow any change to them and
    // come before the world vertices are computed.
    spRegionAttachment_updateOffset(&region);
    // Corners in the order lower left, upper left, upper right, lower right. The centre is at x =
    // 5, so x runs from 5 - 10 to 5 + 10 and y from -5 to 5.
    EXPECT_EQ(std::vector<float>(region.offset, region.offset + 8), (std::vector<float>{-5, -5, -5, 5, 15, 5, 15, -5}));
    float out[8];
    spRegionAttachment_computeWorldVertices(&region, s->bones[0].get(), out, 0, 2);
    // Rotated 90: (x, y) -> (100 - y, 50 + x).
    EXPECT_NEAR(out[0], 105, 1e-4);
    EXPECT_NEAR(out[1], 45, 1e-4);
    EXPECT_NEAR(out[4], 95, 1e-4);
    EXPECT_NEAR(out[5], 65, 1e-4);
}

// Adds up half the absolute cross product of each triangle, so winding does not matter. Triangles
// that overlap are counted twice, which lets the sum reveal duplicated pieces. Indices count
// points, hence the factor of 2, and no triangles give 0.
double area(const std::vector<float>& v, const std::vector<unsigned short>& tris) {
    double total = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const float* a = &v[2 * tris[i]];
        const float* b = &v[2 * tris[i + 1]];
        const float* c = &v[2 * tris[i + 2]];
        total += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return total;
}

// The clipped square covers the whole L, so the result must be the L itself: 100 - 36 = 64. The
// area check catches gaps and overlaps, and the check of each point catches anything left outside.
TEST(SpinePose, TrianglesClipAgainstAConcavePolygon) {
    DataPtr d(spSkeletonData_create());
    addBone(d.get(), "root", nullptr);
    d->slots.push_back(std::make_unique<spSlotData>(0, "clip", d->bones[0].get()));
    SkeletonPtr s{spSkeleton_create(d.get())};
    spSkeleton_updateWorldTransform(s);
    spClippingAttachment clip("clip");
    // An L: the square 0..10 without its upper right 6 x 6 corner, given clockwise.
    std::vector<float> l = {0, 0, 10, 0, 10, 4, 4, 4, 4, 10, 0, 10};
    // Inserting each point at the front reverses the list, which runs counterclockwise as written.
    for (size_t i = 0; i < l.size() / 2; ++i) clip.vertices.insert(clip.vertices.begin(), {l[2 * i], l[2 * i + 1]});
    clip.worldVerticesLength = 12;
    spSkeletonClipping* clipper = spSkeletonClipping_create();
    // Clipping works on convex pieces, and an L is not convex, so it must be split into at least
    // two.
    EXPECT_GE(spSkeletonClipping_clipStart(clipper, s->slots[0].get(), &clip), 2);
    EXPECT_TRUE(spSkeletonClipping_isClipping(clipper));
    // The square -5..15 as two triangles, UVs over it 0..1.
    float vertices[] = {-5, -5, 15, -5, 15, 15, -5, 15};
    float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    unsigned short tris[] = {0, 1, 2, 2, 3, 0};
    // The lengths count floats for the vertices and single indices for the triangles: 8 for four
    // points and 6 for two triangles.
    spSkeletonClipping_clipTriangles(clipper, vertices, 8, tris, 6, uvs, 2);
    EXPECT_NEAR(area(clipper->clippedVertices, clipper->clippedTriangles), 64, 1e-3);
    // The loop below reads both lists with one index, so a difference in size has to stop the test
    // here.
    ASSERT_EQ(clipper->clippedVertices.size(), clipper->clippedUVs.size());
    for (size_t i = 0; i < clipper->clippedVertices.size(); i += 2) {
        float x = clipper->clippedVertices[i], y = clipper->clippedVertices[i + 1];
        // The point must lie in the 10 x 10 square and in either the left or the lower arm. The
        // small margin allows for rounding where edges are cut.
        bool inL = x >= -1e-3f && x <= 10 + 1e-3f && y >= -1e-3f && y <= 10 + 1e-3f && (x <= 4 + 1e-3f || y <= 4 + 1e-3f);
        EXPECT_TRUE(inL) << x << "," << y;
        // Cut points need UVs interpolated from the triangle's corners. The square is 20 wide and
        // starts at -5, so x = 4 must get u = 9 / 20 = 0.45.
        EXPECT_NEAR(clipper->clippedUVs[i], (x + 5) / 20, 1e-4);
        EXPECT_NEAR(clipper->clippedUVs[i + 1], (y + 5) / 20, 1e-4);
    }
    // A triangle wholly outside yields nothing.
    float far[] = {20, 20, 30, 20, 20, 30};
    unsigned short one[] = {0, 1, 2};
    // The positions double as UVs because their values do not matter here. The clipper still holds
    // the polygon from the start call, and the earlier triangles must be gone from its output.
    spSkeletonClipping_clipTriangles(clipper, far, 6, one, 3, far, 2);
    EXPECT_TRUE(clipper->clippedTriangles.empty());
    // Ends clipping without naming a slot. Until then the clipper stays active across any number
    // of triangle calls.
    spSkeletonClipping_clipEnd2(clipper);
    EXPECT_FALSE(spSkeletonClipping_isClipping(clipper));
    spSkeletonClipping_dispose(clipper);
}

}  // namespace
}  // namespace spine::test
