// One skeleton kept in six forms (3.2.01, 3.4.02 and 3.6 JSON and binary) loads to equal data.
#include <gtest/gtest.h>

#include "SkeletonDump.h"
#include "SpineTestSupport.h"

namespace spine::test {
namespace {

// Reads each version twice, once as JSON and once as binary, and compares the two results as dump
// text, so a mismatch shows up as a readable string difference rather than a failed field check.
TEST(SpineReaderForms, JsonAndBinaryOfEachVersionGiveEqualData) {
    // Only the first element spells out std::pair: it fixes the deduced element type, and the bare
    // braces after it convert to that type.
    for (auto [json, skel] : {std::pair{Form::Json32, Form::Skel32}, {Form::Json34, Form::Skel34}, {Form::Json36, Form::Skel36}}) {
        std::string e1, e2;
        DataPtr a = readFixture(json, &e1), b = readFixture(skel, &e2);
        // ASSERT leaves the test at once, which keeps the dereference of a and b below from
        // meeting a null pointer when a read fails.
        ASSERT_TRUE(a) << fixtureName(json) << ": " << e1;
        ASSERT_TRUE(b) << fixtureName(skel) << ": " << e2;
        // Even for 3.2.01 and 3.4.02 the 3.6 fields are printed, so both readers must leave the
        // same defaults in fields their form lacks.
        DumpScope all{true, true, true};
        EXPECT_EQ(dumpData(*a, all), dumpData(*b, all)) << fixtureName(json);
    }
}

// Compares neighbouring versions after dropping what the older one cannot hold. 3.6 comes from
// JSON here, so the second comparison crosses both version and form.
TEST(SpineReaderForms, VersionsAgreeAsFarAsEachHoldsIt) {
    DataPtr v32 = readFixture(Form::Skel32), v34 = readFixture(Form::Skel34), v36 = readFixture(Form::Json36);
    ASSERT_TRUE(v32 && v34 && v36);
    DumpScope without34{false, false, false};
    EXPECT_EQ(dumpData(*v32, without34), dumpData(*v34, without34));
    // Turning off only36 also hides the slot named clipSlot. Slot indexes are printed as stored,
    // so the extra slot has to come after the shared ones for the dumps to match.
    DumpScope without36{true, true, false};
    EXPECT_EQ(dumpData(*v34, without36), dumpData(*v36, without36));
}

// Checks fixed values, because the comparisons between forms would still pass if two readers made
// the same mistake.
TEST(SpineReaderForms, FixtureHoldsTheSkeletonItDescribes) {
    DataPtr d = readFixture(Form::Skel34);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->hash, "fixturehash0123456789");
    EXPECT_EQ(d->version, "3.4.02");
    EXPECT_FLOAT_EQ(d->width, 120.5f);
    ASSERT_EQ(d->bonesCount(), 6);
    const spBoneData* hip = d->bones[1].get();
    EXPECT_EQ(hip->name, "hip");
    EXPECT_EQ(hip->parent, d->bones[0].get());
    EXPECT_FLOAT_EQ(hip->x, 10);
    EXPECT_FLOAT_EQ(hip->shearY, -4);
    EXPECT_EQ(d->bones[2]->transformMode, SP_TRANSFORMMODE_NOSCALEORREFLECTION);
    EXPECT_EQ(d->bones[3]->transformMode, SP_TRANSFORMMODE_NOROTATIONORREFLECTION);
    EXPECT_EQ(d->bones[4]->transformMode, SP_TRANSFORMMODE_ONLYTRANSLATION);
    ASSERT_EQ(d->slotsCount(), 4);
    EXPECT_EQ(d->slots[1]->blendMode, SP_BLEND_MODE_ADDITIVE);
    EXPECT_EQ(d->slots[2]->blendMode, SP_BLEND_MODE_SCREEN);
    EXPECT_EQ(d->slots[3]->blendMode, SP_BLEND_MODE_MULTIPLY);
    // A colour channel is a byte divided by 255, so 0x80 becomes about 0.50196; the tolerance
    // absorbs float rounding.
    EXPECT_NEAR(d->slots[0]->color.g, 0x80 / 255.f, 1e-6);
    ASSERT_EQ(d->ikConstraints.size(), 1u);
    EXPECT_EQ(d->ikConstraints[0]->bendDirection, -1);
    EXPECT_FLOAT_EQ(d->ikConstraints[0]->mix, 0.8f);
    ASSERT_EQ(d->pathConstraints.size(), 1u);
    EXPECT_EQ(d->pathConstraints[0]->rotateMode, SP_ROTATE_MODE_CHAIN);
    EXPECT_EQ(d->pathConstraints[0]->spacingMode, SP_SPACING_MODE_FIXED);

    ASSERT_EQ(d->skins.size(), 2u);
    EXPECT_EQ(d->defaultSkin, d->skins[0].get());
    // The static_cast does not check the type but keeps null as null, so the assertion after it
    // still catches a missing attachment.
    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 1, "armMesh"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->hullLength, 4);
    EXPECT_EQ(mesh->triangles, (std::vector<unsigned short>{0, 1, 2, 2, 3, 0}));
    auto* weighted = static_cast<spVertexAttachment*>(spSkin_getAttachment(d->defaultSkin, 1, "armWeighted"));
    ASSERT_TRUE(weighted);
    // The key in the skin ("armWeighted") and the attachment's own name ("armW") are separate, and
    // lookup goes by the key.
    EXPECT_EQ(weighted->name, "armW");
    // Each vertex is a bone count followed by that many bone indexes: 1 3, then 2 3 4, then 1 4,
    // then 2 3 4. That is four vertices, hence a world length of 8, and six influences of x, y and
    // weight, hence 18 values.
    EXPECT_EQ(weighted->bones, (std::vector<int>{1, 3, 2, 3, 4, 1, 4, 2, 3, 4}));
    EXPECT_EQ(weighted->worldVerticesLength, 8);
    EXPECT_EQ(weighted->verticesCount(), 18);
    auto* linked = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->skins[1].get(), 1, "armLinked"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->type, SP_ATTACHMENT_LINKED_MESH);
    // The linked mesh sits in the second skin while its parent is in the default one, so the link
    // has to be resolved across skins, and the triangles come out equal to the parent's.
    EXPECT_EQ(linked->parentMesh, mesh);
    EXPECT_FALSE(linked->inheritDeform);
    EXPECT_EQ(linked->triangles, mesh->triangles);
    auto* path = static_cast<spPathAttachment*>(spSkin_getAttachment(d->defaultSkin, 3, "curve"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->lengths, (std::vector<float>{100, 200}));

    ASSERT_EQ(d->events.size(), 2u);
    EXPECT_EQ(d->events[0]->stringValue, "left");
    EXPECT_EQ(d->events[1]->intValue, -7);

    const spAnimation* walk = spSkeletonData_findAnimation(d.get(), "walk");
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->duration, 2.5f);
    std::vector<int> kinds;
    for (auto& t : walk->timelines) kinds.push_back(t->type);
    // The fixed indexes 0, 11, 12 and 13 used below rely on this order.
    EXPECT_EQ(kinds, (std::vector<int>{SP_TIMELINE_COLOR, SP_TIMELINE_ATTACHMENT, SP_TIMELINE_ROTATE, SP_TIMELINE_TRANSLATE,
                                       SP_TIMELINE_SCALE, SP_TIMELINE_SHEAR, SP_TIMELINE_IKCONSTRAINT,
                                       SP_TIMELINE_TRANSFORMCONSTRAINT, SP_TIMELINE_PATHCONSTRAINTPOSITION,
                                       SP_TIMELINE_PATHCONSTRAINTSPACING, SP_TIMELINE_PATHCONSTRAINTMIX, SP_TIMELINE_DEFORM,
                                       SP_TIMELINE_DRAWORDER, SP_TIMELINE_EVENT}));
    const spTimeline* color = walk->timelines[0].get();
    EXPECT_EQ(spCurveTimeline_getCurveType(color, 0), SP_CURVE_BEZIER);
    EXPECT_EQ(spCurveTimeline_getCurveType(color, 1), SP_CURVE_STEPPED);
    auto* deform = static_cast<const spDeformTimeline*>(walk->timelines[11].get());
    // Frames hold whole positions, not offsets. Frame 1 is the plain 30 by 10 quad; in frame 0
    // only the second vertex differs, moved from (30, 0) by +1.5 and -2.5.
    EXPECT_EQ(deform->frameVertices[0], (std::vector<float>{0, 0, 31.5f, -2.5f, 30, 10, 0, 10}));
    EXPECT_EQ(deform->frameVertices[1], (std::vector<float>{0, 0, 30, 0, 30, 10, 0, 10}));
    auto* order = static_cast<const spDrawOrderTimeline*>(walk->timelines[12].get());
    // Entries are slot indexes in drawing order, so this frame swaps the first two slots and the
    // next one restores them.
    EXPECT_EQ(order->drawOrders[0], (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(order->drawOrders[1], (std::vector<int>{0, 1, 2, 3}));  // binary frames always carry an order
    auto* events = static_cast<const spEventTimeline*>(walk->timelines[13].get());
    EXPECT_EQ(events->events[1]->intValue, 9);
    EXPECT_EQ(events->events[1]->stringValue, "hi");
    EXPECT_EQ(events->events[0]->stringValue, "left");
    const spAnimation* idle = spSkeletonData_findAnimation(d.get(), "idle");
    ASSERT_TRUE(idle);
    // An animation without timelines is still kept and can be found by name, with a duration of
    // exactly zero.
    EXPECT_EQ(idle->duration, 0);
    EXPECT_TRUE(idle->timelineIds.empty());
}

TEST(SpineReaderForms, The36FormsCarryTheir36Features) {
    for (Form form : {Form::Json36, Form::Skel36}) {
        DataPtr d = readFixture(form);
        ASSERT_TRUE(d) << fixtureName(form);
        EXPECT_EQ(d->bones[2]->transformMode, SP_TRANSFORMMODE_NOSCALEORREFLECTION);
        ASSERT_TRUE(d->slots[0]->darkColor);
        EXPECT_NEAR(d->slots[0]->darkColor->g, 0x30 / 255.f, 1e-6);
        // The pointer stays of the base type until the type check has been made; only then is it
        // cast to read endSlot.
        auto* clip = spSkin_getAttachment(d->defaultSkin, 4, "clip");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->type, SP_ATTACHMENT_CLIPPING);
        EXPECT_EQ(static_cast<spClippingAttachment*>(clip)->endSlot, d->slots[2].get());
        EXPECT_EQ(d->ikConstraints[0]->order, 2);
        EXPECT_TRUE(d->transformConstraints[0]->local);
        const spAnimation* walk = spSkeletonData_findAnimation(d.get(), "walk");
        // In the 3.4.02 fixture index 1 is the attachment timeline. The dumper leaves the
        // two-colour timeline out when only36 is off, which lets the two versions still compare
        // equal.
        EXPECT_EQ(walk->timelines[1]->type, SP_TIMELINE_TWOCOLOR);
    }
}

}  // namespace
}  // namespace spine::test
