// Binary readers: encodings, layout details and the checks on indices and the end of data.
#include <gtest/gtest.h>

#include "SpineTestSupport.h"
#include "spine/BinaryInput.h"

namespace spine::test {
namespace {

using Input = BinaryInput;

// Passes pointer and size, so zero bytes inside the string count as data. Callers keep the string
// in a variable of their own, so that the bytes outlive the reader.
Input over(const std::string& s) { return Input(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

TEST(SpineBinaryInput, DecodesStringsAndVarints) {
    {
        Bytes b;
        // The prefix is the length plus one: 0 means no string, 1 an empty one, and 4 announces
        // the three characters "abc".
        b.byte(0x00).byte(0x01).byte(0x04).byte('a').byte('b').byte('c');
        Input in = over(b.b);
        EXPECT_FALSE(in.readString().has_value());
        EXPECT_EQ(in.readString().value(), "");
        EXPECT_EQ(in.readString().value(), "abc");
        EXPECT_EQ(in.remaining(), 0u);
    }
    // A varint carries seven bits per byte, lowest first: 0x96 0x01 is 22 + (1 << 7) = 150. The
    // signed form halves even numbers and maps odd ones below zero, so 150 is 75 and 3 is -2. The
    // single zero byte is built by count, because a literal would end at it.
    struct Case {
        std::string bytes;
        uint32_t plain;
        int32_t zigzag;
    } cases[] = {
        {"\x96\x01", 150, 75},
        {"\x03", 3, -2},
        {std::string(1, '\0'), 0, 0},
        {"\x01", 1, -1},
        {"\xff\xff\xff\xff\x0f", 0xFFFFFFFFu, INT32_MIN},
        {"\xff\xff\xff\xff\xff", 0xFFFFFFFFu, INT32_MIN},  // the fifth byte's high bits fall off
        {"\x80\x80\x80\x80\x01", 1u << 28, 1 << 27},
    };
    for (const Case& c : cases) {
        // Two readers over the same bytes, since reading moves the position on.
        Input a = over(c.bytes), z = over(c.bytes);
        EXPECT_EQ(a.readVarint(), c.plain) << testing::PrintToString(c.bytes);
        EXPECT_EQ(z.readVarintSigned(), c.zigzag) << testing::PrintToString(c.bytes);
        // Holds for the run of five 0xFF bytes too: the last still has its continuation bit set,
        // yet no sixth byte is asked for.
        EXPECT_EQ(a.remaining(), 0u);
    }
}

TEST(SpineBinaryInput, ReadsBigEndianNumbersAndStopsAtTheEnd) {
    Bytes b;
    b.f32(-2.5f).i32(0x01020304).byte(0xFF).byte(0x80).byte(0x40).byte(0x00);
    Input in = over(b.b);
    EXPECT_FLOAT_EQ(in.readFloat(), -2.5f);
    EXPECT_EQ(in.readInt(), 0x01020304);
    spColor c;
    // The four bytes are red, green, blue and alpha, each divided by 255, so 0x80 gives 128 / 255.
    in.readColor(&c);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_NEAR(c.g, 128 / 255.f, 1e-6);
    EXPECT_FLOAT_EQ(c.a, 0);
    // The data ends at a different place each time: before the length, inside a varint, inside a
    // string that promises four characters but has two, and inside the integer after a valid empty
    // string. The literal "\x05" "ab" is split because a and b would otherwise be read as hex
    // digits of the escape.
    for (const char* bytes : {"", "\x80", "\x05" "ab", "\x01\x02"}) {
        std::string held(bytes);
        Input short_ = over(held);
        EXPECT_THROW(
            {
                short_.readString();
                short_.readInt();
            },
            reader::ReadError)
            << testing::PrintToString(std::string(bytes));
    }
}

TEST(SpineBinaryHeader, ReadsHashAndVersion) {
    Bytes b;
    b.str("0123456789abcdefghij").str("3.4.02").f32(1);
    std::string version, hash;
    ASSERT_TRUE(readSkeletonBinaryHeader(reinterpret_cast<const unsigned char*>(b.b.data()), b.b.size(), &version, &hash));
    EXPECT_EQ(version, "3.4.02");
    EXPECT_EQ(hash, "0123456789abcdefghij");

    Bytes absent;
    // Missing strings still make a valid header; they come out as empty text and overwrite what
    // the earlier call left in the variables.
    absent.str(nullptr).str(nullptr);
    ASSERT_TRUE(readSkeletonBinaryHeader(reinterpret_cast<const unsigned char*>(absent.b.data()), absent.b.size(), &version, &hash));
    EXPECT_EQ(version, "");
    EXPECT_EQ(hash, "");

    Bytes tooLong;
    tooLong.str("h").str("a version string of many bytes");
    // Marker values, to show that a refused header leaves the caller's version as it was.
    version = hash = "kept";
    EXPECT_FALSE(readSkeletonBinaryHeader(reinterpret_cast<const unsigned char*>(tooLong.b.data()), tooLong.b.size(), &version, &hash));
    EXPECT_EQ(version, "kept");
    EXPECT_FALSE(readSkeletonBinaryHeader(nullptr, 0, &version, &hash));
}

// A 3.4.02 skeleton: bone "root", slots "a", "b", "c" on it, then the given skins, events and
// animation sections.
std::string skeleton34(const Bytes& skins, const Bytes& events, const Bytes& animations, const char* hash = "h",
                       bool inheritRotation = true, bool inheritScale = true) {
    // The sections follow each other without tags or sizes, so each field has to be written in
    // exactly the order it is read. One byte too many or too few shifts all that comes after it.
    Bytes b;
    b.str(hash).str("3.4.02").f32(10).f32(20).boolean(false);
    // The first bone is written without a parent index; from the second on, the index follows the
    // name. The last two booleans of the child are the inherit flags a test can choose.
    b.varint(2).str("root").floats({0, 0, 0, 1, 1, 0, 0, 0}).boolean(true).boolean(true);
    b.str("child").varint(0).floats({0, 0, 0, 1, 1, 0, 0, 5}).boolean(inheritRotation).boolean(inheritScale);
    b.varint(3);
    for (const char* name : {"a", "b", "c"}) b.str(name).varint(0).i32(0xFFFFFFFF).str(nullptr).varint(0);
    // No IK or transform constraints and one path constraint, which gives the path timelines an
    // index 0 to refer to.
    b.varint(0).varint(0).varint(1);
    b.str("path").varint(1).varint(0).varint(0).varint(0).varint(0).varint(0).floats({0, 0, 0, 1, 1});
    // The parts are joined as they are, so each must bring its own count; an empty Bytes would let
    // the next section be read in its place.
    b.b += skins.b + events.b + animations.b;
    return b.b;
}

// An empty default skin and no further skins.
Bytes noSkins() { return Bytes().varint(0).varint(0); }
// A lone count of 0.
Bytes noEvents() { return Bytes().varint(0); }

// An animation "anim" holding only the given parts; empty parts are written as counts of 0.
Bytes animation34(const Bytes& slots, const Bytes& bones, const Bytes& paths, const Bytes& deform, const Bytes& drawOrder) {
    Bytes b;
    b.varint(1).str("anim");
    // One zero byte is a varint of 0. It is built by count because the literal "\0" would append
    // nothing.
    b.b += slots.b.empty() ? std::string(1, '\0') : slots.b;
    b.b += bones.b.empty() ? std::string(1, '\0') : bones.b;
    b.varint(0).varint(0);  // IK, transform
    b.b += paths.b.empty() ? std::string(1, '\0') : paths.b;
    b.b += deform.b.empty() ? std::string(1, '\0') : deform.b;
    b.b += drawOrder.b.empty() ? std::string(1, '\0') : drawOrder.b;
    b.varint(0);  // events
    return b;
}

TEST(SpineBinaryReader, HeaderAndTransformModes) {
    struct Case {
        bool rotation, scale;
        spTransformMode mode;
    } cases[] = {{true, true, SP_TRANSFORMMODE_NORMAL},
                 {true, false, SP_TRANSFORMMODE_NOSCALEORREFLECTION},
                 {false, true, SP_TRANSFORMMODE_NOROTATIONORREFLECTION},
                 {false, false, SP_TRANSFORMMODE_ONLYTRANSLATION}};
    // The flags go to the child, bones[1]; root keeps both set in each case.
    for (const Case& c : cases) {
        std::string error;
        DataPtr d = readForm(Form::Skel34, skeleton34(noSkins(), noEvents(), Bytes().varint(0), "", c.rotation, c.scale), &error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->bones[1]->transformMode, c.mode);
        EXPECT_FALSE(d->hasHash);  // an empty hash stays unset
        EXPECT_EQ(d->version, "3.4.02");
        // A default skin with a slot count of 0 is not created at all, so both the list and the
        // pointer stay empty.
        EXPECT_TRUE(d->skins.empty());
        EXPECT_EQ(d->defaultSkin, nullptr);
    }
}

TEST(SpineBinaryReader, MeshHullDoublesAndColourCurvesSkipTheLastFrame) {
    Bytes skin;
    skin.varint(1).varint(0).varint(1).str("m").str(nullptr).byte(2).str(nullptr).i32(0xFFFFFFFF).varint(4);
    // Four vertices take eight UV floats. The three triangle indices follow as two bytes each,
    // high byte first: 0, 1, 2.
    skin.floats({0, 0, 1, 0, 1, 1, 0, 1}).varint(3).byte(0).byte(0).byte(0).byte(1).byte(0).byte(2);
    skin.boolean(false).floats({0, 0, 10, 0, 10, 10, 0, 10}).varint(4);
    skin.varint(0);  // no further skins
    Bytes slots;
    slots.varint(1).varint(2).varint(1).byte(1).varint(2);
    // Curve byte 2 announces a Bezier curve and is followed by its four control values.
    slots.f32(0).i32(0xFF0000FF).byte(2).floats({0.25f, 0, 0.75f, 1});
    slots.f32(1).i32(0x00FF00FF);  // last frame: no curve byte follows
    Bytes bones;
    // This single key is also the last one, so it has no curve byte either. If one were read after
    // the colour frames above, it would swallow the leading count of this section.
    bones.varint(1).varint(1).varint(1).byte(0).varint(1).f32(0.5f).f32(45);
    std::string error;
    DataPtr d = readForm(Form::Skel34, skeleton34(skin, noEvents(), animation34(slots, bones, {}, {}, {})), &error);
    ASSERT_TRUE(d) << error;
    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "m"));
    ASSERT_TRUE(mesh);
    // The file gives the hull as 4 vertices, while the mesh counts coordinates, hence 8.
    EXPECT_EQ(mesh->hullLength, 8);
    EXPECT_EQ(mesh->uvs.size(), 8u);
    const spAnimation* anim = d->animations[0].get();
    ASSERT_EQ(anim->timelinesCount(), 2);
    EXPECT_EQ(spCurveTimeline_getCurveType(anim->timelines[0].get(), 0), SP_CURVE_BEZIER);
    EXPECT_EQ(anim->timelines[1]->type, SP_TIMELINE_ROTATE);
    // A rotate frame is stored as time and angle side by side, so index 1 is the angle of the
    // first key.
    EXPECT_FLOAT_EQ(anim->timelines[1]->frames[1], 45);
    // The longest timeline decides: the colour keys end at 1, the rotation at 0.5.
    EXPECT_FLOAT_EQ(anim->duration, 1);
}

TEST(SpineBinaryReader, UnknownPathTimelineTypeIsSkippedWithoutItsFrames) {
    Bytes paths;
    // One constraint, index 0, announcing two timelines, of which only the second is kept.
    paths.varint(1).varint(0).varint(2);
    paths.byte(7).varint(3);                              // no frames follow
    paths.byte(2).varint(1).f32(0.5f).f32(0.25f).f32(0.75f);  // a mix timeline right after
    std::string error;
    DataPtr d = readForm(Form::Skel34, skeleton34(noSkins(), noEvents(), animation34({}, {}, paths, {}, {})), &error);
    ASSERT_TRUE(d) << error;
    const spAnimation* anim = d->animations[0].get();
    // Had the reader looked for three frames after type 7, it would have consumed the mix timeline
    // and failed or read nonsense.
    ASSERT_EQ(anim->timelinesCount(), 1);
    EXPECT_EQ(anim->timelines[0]->type, SP_TIMELINE_PATHCONSTRAINTMIX);
    EXPECT_EQ(anim->timelines[0]->frames, (std::vector<float>{0.5f, 0.25f, 0.75f}));
}

TEST(SpineBinaryReader, DrawOrderFramesAlwaysCarryAnOrder) {
    Bytes order;
    order.varint(2);
    order.f32(0).varint(0);                                   // no offsets: identity
    // The offset is stored unsigned and 0xFFFFFFFF acts as -1: slot 1 goes to position 1 - 1 = 0.
    // The slots without an offset fill the free places in their old order, giving 1, 0, 2.
    order.f32(1).varint(1).varint(1).varint(0xFFFFFFFFu);     // b moves back by one
    std::string error;
    DataPtr d = readForm(Form::Skel34, skeleton34(noSkins(), noEvents(), animation34({}, {}, {}, {}, order)), &error);
    ASSERT_TRUE(d) << error;
    auto* t = static_cast<const spDrawOrderTimeline*>(d->animations[0]->timelines[0].get());
    EXPECT_EQ(t->drawOrders[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t->drawOrders[1], (std::vector<int>{1, 0, 2}));
}

TEST(SpineBinaryReader, DeformFramesPlaceValuesAndAddTheSetupVertices) {
    Bytes skin;
    skin.varint(1).varint(0).varint(1).str("box").str(nullptr).byte(1).varint(3).boolean(false).floats({1, 2, 3, 4, 5, 6});
    skin.varint(0);
    Bytes deform;
    deform.varint(1).varint(0).varint(1).varint(0).varint(1).str("box").varint(2);
    // Two values starting at coordinate 2; they are differences, so 3 and 4 become 13 and 24 and
    // the rest keep their setup values. The byte after them is the curve.
    deform.f32(0).varint(2).varint(2).f32(10).f32(20).byte(0);
    // A count of 0 yields a full copy of the setup vertices, not an empty frame.
    deform.f32(1).varint(0);
    std::string error;
    DataPtr d = readForm(Form::Skel34, skeleton34(skin, noEvents(), animation34({}, {}, {}, deform, {})), &error);
    ASSERT_TRUE(d) << error;
    auto* t = static_cast<const spDeformTimeline*>(d->animations[0]->timelines[0].get());
    EXPECT_EQ(t->frameVertices[0], (std::vector<float>{1, 2, 13, 24, 5, 6}));
    EXPECT_EQ(t->frameVertices[1], (std::vector<float>{1, 2, 3, 4, 5, 6}));
    auto* box = static_cast<spVertexAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "box"));
    // Three vertices with two coordinates each.
    EXPECT_EQ(box->worldVerticesLength, 6);
}

TEST(SpineBinaryReader, NamedSkinWithoutSlotsIsKeptEmpty) {
    Bytes skins;
    // The leading 0 is the empty default skin. Two named skins follow, and the first of them has
    // no slots.
    skins.varint(0).varint(2).str("empty").varint(0).str("full").varint(1).varint(0).varint(1).str("r").str(nullptr).byte(0);
    skins.str(nullptr).floats({0, 0, 0, 1, 1, 4, 4}).i32(0xFFFFFFFF);
    std::string error;
    DataPtr d = readForm(Form::Skel34, skeleton34(skins, noEvents(), Bytes().varint(0)), &error);
    ASSERT_TRUE(d) << error;
    // The missing default skin takes up no place, so the named skins begin at index 0.
    ASSERT_EQ(d->skins.size(), 2u);
    EXPECT_EQ(d->skins[0]->name, "empty");
    EXPECT_TRUE(d->skins[0]->entries.empty());
    EXPECT_EQ(d->skins[1]->name, "full");
    EXPECT_TRUE(spSkin_getAttachment(d->skins[1].get(), 0, "r"));
}

// 3.2.01: a skeleton with one bone, one slot, then the given default skin.
std::string skeleton32(const Bytes& defaultSkin) {
    // Differs from the 3.4 layout in that the constraints stand before the slots and there are no
    // path constraints.
    Bytes b;
    b.str("h").str("3.2.01").f32(0).f32(0).boolean(false);
    b.varint(1).str("root").floats({0, 0, 0, 1, 1, 0, 0, 0}).boolean(true).boolean(true);
    b.varint(0).varint(0);  // IK, transform
    b.varint(1).str("s").varint(0).i32(0xFFFFFFFF).str(nullptr).varint(0);
    b.b += defaultSkin.b;
    b.varint(0).varint(0).varint(0);  // skins, events, animations
    return b.b;
}

TEST(SpineBinaryReader, Version32SkipsUnknownTypesAndSizesBoundingBoxes) {
    Bytes skin;
    skin.varint(1).varint(0).varint(2);
    // Type 6 has no reader here. The entry is kept under its name with a null attachment and no
    // further bytes are consumed, so the record for "box" must follow directly.
    skin.str("odd").str(nullptr).varint(6);  // no attachment; the next record starts right here
    skin.str("box").str(nullptr).varint(1).varint(4).floats({0, 0, 2, 2});
    std::string error;
    DataPtr d = readForm(Form::Skel32, skeleton32(skin), &error);
    ASSERT_TRUE(d) << error;
    const spSkin* s = d->defaultSkin;
    ASSERT_EQ(s->entries.size(), 2u);
    EXPECT_EQ(s->entries[0].name, "odd");
    EXPECT_EQ(s->entries[0].attachment, nullptr);
    auto* box = static_cast<spVertexAttachment*>(s->entries[1].attachment.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->type, SP_ATTACHMENT_BOUNDING_BOX);
    // In this layout the count before a bounding box is the number of floats, so 4 stays 4; the
    // 3.4 reader doubles a vertex count.
    EXPECT_EQ(box->worldVerticesLength, 4);
    EXPECT_EQ(box->vertices, (std::vector<float>{0, 0, 2, 2}));
}

TEST(SpineBinaryReader, Version32WeightedMeshTakesFloatCountsAndIndices) {
    Bytes skin;
    skin.varint(1).varint(0).varint(1).str("w").str(nullptr).varint(3).str(nullptr).i32(0xFFFFFFFF).varint(1);
    // One vertex has two UV floats and there are no triangles. Then come bone count 1, bone index
    // 0, x 3, y 4 and weight 1, all as floats; the reader turns the first two into integers and
    // sorts them into bones.
    skin.floats({0.5f, 0.5f}).varint(0).floats({1, 0, 3, 4, 1}).varint(0);
    std::string error;
    DataPtr d = readForm(Form::Skel32, skeleton32(skin), &error);
    ASSERT_TRUE(d) << error;
    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "w"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->bones, (std::vector<int>{1, 0}));
    EXPECT_EQ(mesh->vertices, (std::vector<float>{3, 4, 1}));
    // Counts the coordinates of the one resulting vertex, not the three stored floats.
    EXPECT_EQ(mesh->worldVerticesLength, 2);
}

TEST(SpineBinaryReader, RefusesIndicesBeyondTheirTables) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    Bytes badSlot;
    // Slot 7, where the skeleton has slots 0 to 2.
    badSlot.varint(1).varint(7).varint(0).varint(0);
    Bytes badOrder;
    // Slot 0 is moved by 5, to a position beyond the three in the draw order.
    badOrder.varint(1).f32(0).varint(1).varint(0).varint(5);
    Bytes badDeform;
    // Skin 3 is named although the skeleton is built without skins.
    badDeform.varint(1).varint(3).varint(0);
    Bytes badBoneTimeline;
    // Timeline type 9 on bone 0. Here an unknown type ends the reading, whereas an unknown path
    // timeline type is passed over.
    badBoneTimeline.varint(1).varint(0).varint(1).byte(9).varint(0);
    Bytes badTriangle;
    badTriangle.varint(1).varint(0).varint(1).str("m").str(nullptr).byte(2).str(nullptr).i32(0).varint(1).floats({0, 0});
    // With a single vertex only index 0 is valid, and the third index is 9. The message names the
    // attachment.
    badTriangle.varint(3).byte(0).byte(0).byte(0).byte(0).byte(0).byte(9).boolean(false).floats({0, 0}).varint(0).varint(0);
    Case cases[] = {
        {"skin slot", skeleton34(badSlot, noEvents(), Bytes().varint(0)), "Invalid index: skin slot"},
        {"draw order", skeleton34(noSkins(), noEvents(), animation34({}, {}, {}, {}, badOrder)), "Invalid index: draw order"},
        {"deform skin", skeleton34(noSkins(), noEvents(), animation34({}, {}, {}, badDeform, {})), "Invalid index: skin"},
        {"bone timeline", skeleton34(noSkins(), noEvents(), animation34({}, badBoneTimeline, {}, {}, {})),
         "Invalid timeline type for a bone: root"},
        {"triangles", skeleton34(badTriangle, noEvents(), Bytes().varint(0)), "Invalid index: m"},
        {"truncated", skeleton34(noSkins(), noEvents(), Bytes().varint(1)), "Unexpected end of data"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refused file gives no data at all, and the text must match exactly, so that a case
        // cannot pass by failing at some other check.
        EXPECT_FALSE(readForm(Form::Skel34, c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(SpineBinaryReader, ErrorTextIsCutAt255Characters) {
    std::string longName(400, 'x');
    Bytes slots;
    Bytes b;
    b.str("h").str("3.4.02").f32(0).f32(0).boolean(false);
    b.varint(1).str(longName.c_str()).floats({0, 0, 0, 1, 1, 0, 0, 0}).boolean(true).boolean(true);
    // Seven empty counts: slots, IK, transform and path constraints, default skin, further skins,
    // events.
    b.varint(0).varint(0).varint(0).varint(0).varint(0).varint(0).varint(0);
    // Provokes the message that quotes the bone's name, which makes the text as long as the test
    // needs.
    b.varint(1).str("anim").varint(0).varint(1).varint(0).varint(1).byte(9).varint(0);
    std::string error;
    EXPECT_FALSE(readForm(Form::Skel34, b.b, &error));
    ASSERT_EQ(error.size(), 255u);
    // The fixed part has 34 characters, so 221 of the 400 letters remain.
    EXPECT_EQ(error, ("Invalid timeline type for a bone: " + longName).substr(0, 255));
}

}  // namespace
}  // namespace spine::test
