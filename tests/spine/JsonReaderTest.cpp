// JSON readers: the document's defaults, lookups, attachments and animations, and their errors.
#include <gtest/gtest.h>

#include "SpineTestSupport.h"

namespace spine::test {
namespace {

// A skeleton with bones root and hip, slots a, b, c and the given extra top-level members.
std::string doc(const std::string& extra, const char* version = "3.4.02") {
    // The pieces join into one object: the version string lands inside the "skeleton" member, and
    // the second literal starts by closing that member. The extra text must be bare members
    // without outer braces. It gets a leading comma only when it is not empty, so doc("") is still
    // valid JSON. Tests rely on the order here: root is bone 0 and hip is bone 1, while a, b and c
    // are slots 0, 1 and 2.
    return std::string(R"({"skeleton": {"hash": "h", "spine": ")") + version +
           R"("}, "bones": [{"name": "root"}, {"name": "hip", "parent": "root", "length": 2}],
              "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "hip"}])" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// Reads through the 3.4 JSON form, whatever version text the document carries. The scale
// multiplies lengths and positions, so tests that leave it at 1 can compare with the numbers
// written in the JSON.
DataPtr read34(const std::string& json, std::string* error = nullptr, float scale = 1) {
    return readForm(Form::Json34, json, error, scale);
}

// The first document fails only at "Color", which proves that both oddly cased sections were found
// before it. An unmatched "BONES" would have given "Missing member: bones", and an unmatched
// "Slots" would have given "Slot not found: a".
TEST(SpineJsonReader, SectionKeysIgnoreCaseButTimelineNamesDoNot) {
    std::string error;
    DataPtr d = read34(R"({"BONES": [{"name": "root"}], "Slots": [{"name": "a", "bone": "root"}],
                          "animations": {"x": {"slots": {"a": {"Color": []}}}}})",
                       &error);
    // The timeline's frame array is empty, yet the read still fails: the timeline name is checked
    // even when there is no frame to read.
    EXPECT_FALSE(d);
    EXPECT_EQ(error, "Invalid timeline type for a slot: Color");
    // The same two sections without the animation must load, so the failure above came from the
    // timeline name alone.
    d = read34(R"({"BONES": [{"name": "root"}], "Slots": [{"name": "a", "bone": "root"}]})", &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->bones[0]->name, "root");
    EXPECT_EQ(d->slots[0]->name, "a");
}

// Scale 2 doubles the root's x from 2 to 4 and its length from 3 to 6. Bones c and d each switch
// off one kind of inheritance, and the reader turns each flag into a transform mode.
TEST(SpineJsonReader, BonesTransformModesAndScale) {
    std::string error;
    DataPtr d = read34(R"({"bones": [{"name": "root", "x": 2, "length": 3, "rotation": 10},
                                     {"name": "c", "parent": "root", "inheritScale": false},
                                     {"name": "d", "parent": "root", "inheritRotation": 0}]})",
                       &error, 2);
    ASSERT_TRUE(d) << error;
    EXPECT_FLOAT_EQ(d->bones[0]->x, 4);
    EXPECT_FLOAT_EQ(d->bones[0]->length, 6);
    EXPECT_FLOAT_EQ(d->bones[0]->rotation, 10);  // angles are not scaled
    EXPECT_EQ(d->bones[1]->transformMode, SP_TRANSFORMMODE_NOSCALEORREFLECTION);
    // The flag is written as the number 0, not false, and must still switch rotation off.
    EXPECT_EQ(d->bones[2]->transformMode, SP_TRANSFORMMODE_NOROTATIONORREFLECTION);
}

// The region is an empty object, so its type, size and path all come from defaults. The mesh gives
// 15 vertex numbers for 6 UV numbers, and that difference in length is what makes it weighted.
// Scale 0.5 shows which of the numbers are distances.
TEST(SpineJsonReader, AttachmentsTakeTheirDefaults) {
    std::string error;
    DataPtr d = read34(doc(R"("skins": {"default": {"a": {"r": {}},
        "b": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                    "vertices": [1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0.5]}},
        "nowhere": {"q": {}}}})"),
                       &error, 0.5f);
    ASSERT_TRUE(d) << error;
    // The cast is unchecked, so it depends on an attachment without a "type" being read as a
    // region. The 0 is the index of slot a.
    auto* region = static_cast<spRegionAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "r"));
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->width, 16);  // 32 units times the scale
    EXPECT_FLOAT_EQ(region->height, 16);
    // With no "path" in the JSON, the path falls back to the attachment's own name.
    EXPECT_EQ(region->path, "r");
    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 1, "m"));
    ASSERT_TRUE(mesh);
    // Each vertex in the JSON is a bone count followed by bone, x, y and weight for each of its
    // bones. The three vertices are (1; 0, 0, 0, 1), (1; 1, 1, 1, 1) and (1; 1, 0, 1, 0.5). Counts
    // and bone indices go to this list and the rest goes to the vertices.
    EXPECT_EQ(mesh->bones, (std::vector<int>{1, 0, 1, 1, 1, 1}));  // weighted: longer than the UVs
    // Triples of x, y and weight. Positions are halved by the scale but weights are not: the last
    // vertex's 0, 1, 0.5 becomes 0, 0.5, 0.5.
    EXPECT_EQ(mesh->vertices, (std::vector<float>{0, 0, 1, 0.5f, 0.5f, 1, 0, 0.5f, 0.5f}));
    // Counts the floats of the computed positions, two for each of the three vertices, and not the
    // nine stored above.
    EXPECT_EQ(mesh->worldVerticesLength, 6);
    // The attachment is kept under index -1 and the load succeeds. An animation that names an
    // unknown slot fails instead.
    EXPECT_TRUE(spSkin_getAttachment(d->defaultSkin, -1, "q"));  // a slot name matching no slot
}

// Two things particular to the 3.2 form are read here: a transform constraint with a single "bone"
// string, which must end up as a list of one, and the type word "weightedmesh".
TEST(SpineJsonReader, Version32WeightedMeshAndSingleTransformBone) {
    std::string error;
    DataPtr d = readForm(Form::Json32, doc(R"("transform": [{"name": "t", "bone": "hip", "target": "root"}],
        "skins": {"default": {"a": {"w": {"type": "weightedmesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                                          "vertices": [0, 0, 1, 0, 1, 1]}}}})", "3.2.01"),
                         &error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->transformConstraints.size(), 1u);
    ASSERT_EQ(d->transformConstraints[0]->bones.size(), 1u);
    EXPECT_EQ(d->transformConstraints[0]->bones[0]->name, "hip");
    auto* w = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 0, "w"));
    ASSERT_TRUE(w);
    // The type word does not survive the load: "weightedmesh" becomes a plain mesh, and whether it
    // has weights is decided by comparing the number of floats with the UVs.
    EXPECT_EQ(w->type, SP_ATTACHMENT_MESH);
    EXPECT_TRUE(w->bones.empty());  // as many floats as UVs: unweighted
    // The 3.4 form must refuse the same word. The type is checked before the mesh's members, since
    // this mesh has no UVs or triangles either and the error does not mention them.
    EXPECT_EQ(readForm(Form::Json34, doc(R"("skins": {"default": {"a": {"w": {"type": "weightedmesh"}}}})"), &error), nullptr);
    EXPECT_EQ(error, "Unknown attachment type: weightedmesh");
}

// The child in the first skin names a parent that is only defined in the second, so the link
// cannot be made while the first skin is being read. Resolving at the end of each skin would fail
// here with a missing skin or mesh.
TEST(SpineJsonReader, LinkedMeshesResolveAfterAllSkins) {
    std::string error;
    DataPtr d = read34(doc(R"("skins": {
        "first": {"a": {"child": {"type": "mesh", "parent": "base", "skin": "second", "deform": false}}},
        "second": {"a": {"base": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                                   "vertices": [0, 0, 4, 0, 4, 4], "hull": 3}}}})"),
                       &error);
    ASSERT_TRUE(d) << error;
    // Skins keep the order of the document, so "first" is 0 and "second" is 1. Both attachments
    // sit in slot 0 under their own names.
    auto* child = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->skins[0].get(), 0, "child"));
    auto* base = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->skins[1].get(), 0, "base"));
    ASSERT_TRUE(child && base);
    // A "mesh" that has a "parent" member becomes a linked mesh, although its type word is the
    // ordinary one.
    EXPECT_EQ(child->type, SP_ATTACHMENT_LINKED_MESH);
    EXPECT_EQ(child->parentMesh, base);
    // Compares contents. The child's JSON has no geometry, so its vertices and the hull length
    // below can only have come from the parent.
    EXPECT_EQ(child->vertices, base->vertices);
    EXPECT_EQ(child->hullLength, 3);
    // Turning deform off leaves the parent link and the copied geometry in place.
    EXPECT_FALSE(child->inheritDeform);
}

// A draw order offset is relative to the slot's setup position, and slots that are not listed fill
// the free places in their setup order. A deform frame lists only the values from its offset on,
// and the rest keep the setup vertices.
TEST(SpineJsonReader, DrawOrderOffsetsAndDeformFrames) {
    std::string error;
    DataPtr d = read34(doc(R"("skins": {"default": {"a": {"box": {"type": "boundingbox", "vertexCount": 3,
                                                                    "vertices": [1, 2, 3, 4, 5, 6]}}}},
        "animations": {"x": {
            "drawOrder": [{"time": 0}, {"time": 1, "offsets": [{"slot": "b", "offset": -1}]},
                          {"time": 2, "offsets": [{"slot": "a", "offset": 2}]}],
            "deform": {"default": {"a": {"box": [{"time": 0, "offset": 2, "vertices": [10, 20]}, {"time": 1}]}}}}})"),
                       &error);
    ASSERT_TRUE(d) << error;
    const spAnimation* x = d->animations[0].get();
    // The deform timeline comes first although the document lists drawOrder before it: the order
    // of timelines follows the reader and not the JSON. The casts below depend on that.
    ASSERT_EQ(x->timelinesCount(), 2);
    auto* deform = static_cast<const spDeformTimeline*>(x->timelines[0].get());
    // The box has no weights, so the frame stores whole positions and not differences. Offset 2
    // skips the first point, then 3 + 10 = 13 and 4 + 20 = 24.
    EXPECT_EQ(deform->frameVertices[0], (std::vector<float>{1, 2, 13, 24, 5, 6}));
    // A frame without "vertices" means no deform, which is stored as a copy of the setup vertices.
    EXPECT_EQ(deform->frameVertices[1], (std::vector<float>{1, 2, 3, 4, 5, 6}));
    auto* order = static_cast<const spDrawOrderTimeline*>(x->timelines[1].get());
    EXPECT_TRUE(order->drawOrders[0].empty());  // the setup order
    // Slot b moves from place 1 to place 0, then a and c fill places 1 and 2, which gives b, a, c.
    EXPECT_EQ(order->drawOrders[1], (std::vector<int>{1, 0, 2}));
    // Slot a moves from place 0 to place 2, then b and c take places 0 and 1. The offsets count
    // from the setup order and not from the frame before, which had b first.
    EXPECT_EQ(order->drawOrders[2], (std::vector<int>{1, 2, 0}));
    // The draw order ends at 2 and the deform at 1. The later one sets the duration.
    EXPECT_FLOAT_EQ(x->duration, 2);
}

// The path section skips the unknown timeline "wobble", whereas an unknown bone timeline is an
// error. Its frame at time 9 must not count towards the duration either.
TEST(SpineJsonReader, CurvesPathTimelinesAndDuration) {
    std::string error;
    DataPtr d = read34(doc(R"("path": [{"name": "p", "bones": ["hip"], "target": "a", "positionMode": "fixed"}],
        "animations": {"x": {
            "bones": {"hip": {"rotate": [{"time": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "curve": "stepped"},
                                          {"time": 2, "curve": 3}, {"time": 2.5}]}},
            "paths": {"p": {"mix": [{"time": 0}], "position": [{"time": 0, "position": 4}], "wobble": [{"time": 9}]}}},
          "empty": {}})"),
                       &error, 2);
    ASSERT_TRUE(d) << error;
    const spAnimation* x = d->animations[0].get();
    // One rotate, one mix and one position timeline. A fourth would mean that "wobble" was stored.
    ASSERT_EQ(x->timelinesCount(), 3);
    const spTimeline* rotate = x->timelines[0].get();
    // Curve i shapes the span from frame i to frame i + 1, so the four rotate frames have three
    // curves to check.
    EXPECT_EQ(spCurveTimeline_getCurveType(rotate, 0), SP_CURVE_BEZIER);
    EXPECT_EQ(spCurveTimeline_getCurveType(rotate, 1), SP_CURVE_STEPPED);
    // The curve value 3 is neither an array nor the word "stepped", so it leaves the span linear
    // instead of failing.
    EXPECT_EQ(spCurveTimeline_getCurveType(rotate, 2), SP_CURVE_LINEAR);
    EXPECT_EQ(x->timelines[1]->type, SP_TIMELINE_PATHCONSTRAINTMIX);
    EXPECT_EQ(x->timelines[2]->type, SP_TIMELINE_PATHCONSTRAINTPOSITION);
    // Index 0 holds the frame's time and index 1 its position: 4 times the scale 2.
    EXPECT_FLOAT_EQ(x->timelines[2]->frames[1], 8);  // fixed positions scale
    EXPECT_FLOAT_EQ(x->duration, 2.5f);
    // An animation without timelines loads and has a duration of zero.
    EXPECT_FLOAT_EQ(d->animations[1]->duration, 0);
}

// The first event frame gives only a name, so its values come from the event's definition. The
// second overrides the int and the string, which shows that each value falls back on its own.
TEST(SpineJsonReader, EventsTakeTheirDataDefaults) {
    std::string error;
    DataPtr d = read34(doc(R"("events": {"e": {"int": 4, "float": 0.5, "string": "s"}},
        "animations": {"x": {"events": [{"time": 0.5, "name": "e"}, {"time": 1, "name": "e", "int": 7, "string": "t"}]}})"),
                       &error);
    ASSERT_TRUE(d) << error;
    auto* t = static_cast<const spEventTimeline*>(d->animations[0]->timelines[0].get());
    EXPECT_EQ(t->events[0]->intValue, 4);
    EXPECT_FLOAT_EQ(t->events[0]->floatValue, 0.5f);
    EXPECT_EQ(t->events[0]->stringValue, "s");
    EXPECT_EQ(t->events[1]->intValue, 7);
    EXPECT_EQ(t->events[1]->stringValue, "t");
}

// Each row breaks one thing, and the message must name it. The "Invalid index" rows step outside a
// range or an order: triangle corner 5 of 3 vertices, bone 9 of 2, slot c at place 2 + 3 of 3
// slots, offsets listed for b before a, and a deform that covers values 1 and 2 of a box that has
// only 0 and 1.
TEST(SpineJsonReader, FailuresNameWhatIsWrong) {
    struct Case {
        // Owns its text, since doc() returns a temporary string.
        std::string json;
        const char* error;
    } cases[] = {
        {"{", "Invalid skeleton JSON: "},
        {R"({"slots": []})", "Missing member: bones"},
        {R"({"bones": [{"name": "a", "parent": "zz"}]})", "Parent bone not found: zz"},
        {R"({"bones": [{"x": 1}]})", "Missing member: name"},
        {doc(R"("ik": [{"name": "k", "bones": ["hip"], "target": "nope"}])"), "Target bone not found: nope"},
        {doc(R"("ik": [{"name": "k", "bones": ["bad"], "target": "root"}])"), "IK bone not found: bad"},
        {doc(R"("transform": [{"name": "t", "bones": ["bad"], "target": "root"}])"), "Transform bone not found: bad"},
        {doc(R"("path": [{"name": "p", "bones": ["hip"], "target": "zz"}])"), "Target slot not found: zz"},
        {doc(R"("path": [{"name": "p", "bones": ["zz"], "target": "a"}])"), "Path bone not found: zz"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "sprite"}}}})"), "Unknown attachment type: sprite"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "uvs": [0, 0]}}}})"), "Missing member: triangles"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 5],
                                               "vertices": [0, 0, 1, 0, 1, 1]}}}})"),
         "Invalid index: x"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "uvs": [0, 0], "triangles": [],
                                               "vertices": [1, 9, 0, 0, 1]}}}})"),
         "Invalid index: x"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "parent": "zz"}}}})"), "Parent mesh not found: zz"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "parent": "y", "skin": "other"}}}})"), "Skin not found: other"},
        {doc(R"("animations": {"x": {"slots": {"zz": {}}}})"), "Slot not found: zz"},
        {doc(R"("animations": {"x": {"bones": {"zz": {}}}})"), "Bone not found: zz"},
        {doc(R"("animations": {"x": {"bones": {"hip": {"spin": []}}}})"), "Invalid timeline type for a bone: spin"},
        {doc(R"("animations": {"x": {"ik": {"nope": []}}})"), "IK constraint not found: nope"},
        {doc(R"("animations": {"x": {"transform": {"nope": []}}})"), "Transform constraint not found: nope"},
        {doc(R"("animations": {"x": {"paths": {"nope": {}}}})"), "Path constraint not found: nope"},
        {doc(R"("animations": {"x": {"deform": {"nope": {}}}})"), "Skin not found: nope"},
        {doc(R"("skins": {"default": {}}, "animations": {"x": {"deform": {"default": {"a": {"m": []}}}}})"),
         "Attachment not found: m"},
        {doc(R"("animations": {"x": {"events": [{"name": "zz"}]}})"), "Event not found: zz"},
        {doc(R"("animations": {"x": {"drawOrder": [{"offsets": [{"slot": "c", "offset": 3}]}]}})"), "Invalid index: drawOrder"},
        {doc(R"("animations": {"x": {"drawOrder": [{"offsets": [{"slot": "b"}, {"slot": "a"}]}]}})"), "Invalid index: drawOrder"},
        {doc(R"("skins": {"default": {"a": {"box": {"type": "boundingbox", "vertexCount": 1, "vertices": [0, 0]}}}},
                "animations": {"x": {"deform": {"default": {"a": {"box": [{"offset": 1, "vertices": [1, 2]}]}}}}})"),
         "Invalid index: box"},
    };
    // The "unset" start value makes a failure that writes no message show up as a mismatch.
    for (const Case& c : cases) {
        std::string error = "unset";
        EXPECT_FALSE(read34(c.json, &error)) << c.json;
        // Only the start of a parse error is fixed, because detail about the position or cause
        // follows it. For that row the text must begin with the prefix and be longer than it; the
        // other rows must match exactly.
        if (std::string(c.error) == "Invalid skeleton JSON: ") {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_GT(error.size(), std::strlen(c.error));
        } else {
            EXPECT_EQ(error, c.error) << c.json;
        }
    }
}

// A name that matches nothing the document defines, or a word the reader does not know, says
// where it stands and what it expected,
// as the line a load logs after the file's name; other failures leave the three empty.
std::string placedFailure(const std::string& json) {
    // Drives the 3.4 reader directly, because the place is kept in the reader's own fields and
    // readForm hands back only the error text. The loader is declared first so that it outlives
    // the reader that points to it.
    spAttachmentLoader loader;
    spSkeletonJson reader(&loader, false);
    // The deleter releases the parsed tree on every way out, including the early return.
    std::unique_ptr<Json, void (*)(Json*)> root(Json_create(json.data(), json.size()), Json_dispose);
    DataPtr data(SkeletonJsonCompatible3_4_02::readSkeletonData(&reader, root.get()));
    EXPECT_FALSE(data) << json;
    // A place counts as absent only if all three parts are empty, so a reader that fills just one
    // of them still produces a line that fails the comparison.
    if (reader.where.empty() && reader.found.empty() && reader.expected.empty()) return "";
    return reader.where + ": " + reader.found + ", expected " + reader.expected;
}

// The expected part lists the names known at that moment. In the first row only root is listed,
// because bone a is itself still being read when its parent is looked up. A kind with no names is
// listed as "none", and a timeline's type is named only when the document gives one.
TEST(SpineJsonReader, NamesAndWordsThatMatchNothingSayWhereAndWhatWasExpected) {
    const std::string bones = "a bone of the skeleton (root, hip)", slots = "a slot of the skeleton (a, b, c)";
    struct Case {
        std::string json;
        std::string placed;
    } cases[] = {
        {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "zz"}]})",
         "bone 'a': an unknown bone, expected a bone of the skeleton (root)"},
        {doc(R"("ik": [{"name": "k", "bones": ["hip"], "target": "nope"}])"), "IK constraint 'k': an unknown bone, expected " + bones},
        {doc(R"("transform": [{"name": "t", "bones": ["bad"], "target": "root"}])"),
         "transform constraint 't': an unknown bone, expected " + bones},
        {doc(R"("path": [{"name": "p", "bones": ["hip"], "target": "zz"}])"), "path constraint 'p': an unknown slot, expected " + slots},
        {doc(R"("animations": {"walk": {"bones": {"amr": {"rotate": []}}}})"),
         "animation 'walk', timeline 'rotate' of bone 'amr': an unknown bone, expected " + bones},
        {doc(R"("animations": {"walk": {"bones": {"amr": {}}}})"), "animation 'walk', timeline of bone 'amr': an unknown bone, expected " + bones},
        {doc(R"("animations": {"walk": {"slots": {"zz": {"color": []}}}})"),
         "animation 'walk', timeline 'color' of slot 'zz': an unknown slot, expected " + slots},
        {doc(R"("animations": {"walk": {"ik": {"nope": []}}})"),
         "animation 'walk', timeline of IK constraint 'nope': an unknown IK constraint, expected an IK constraint of the skeleton (none)"},
        {doc(R"("animations": {"walk": {"deform": {"nope": {}}}})"),
         "animation 'walk', deform timeline of skin 'nope': an unknown skin, expected a skin of the skeleton (none)"},
        {doc(R"("skins": {"default": {}}, "animations": {"walk": {"deform": {"default": {"zz": {}}}}})"),
         "animation 'walk', deform timeline of skin 'default', slot 'zz': an unknown slot, expected " + slots},
        {doc(R"("animations": {"walk": {"drawOrder": [{"offsets": [{"slot": "zz", "offset": 1}]}]}})"),
         "animation 'walk', draw order timeline: an unknown slot, expected " + slots},
        {doc(R"("events": {"hit": {}}, "animations": {"idle": {}, "walk": {"events": [{"name": "hti"}]}})"),
         "animation 'walk', event timeline: an unknown event, expected an event of the skeleton (hit)"},
        {doc(R"("animations": {"walk": {"bones": {"hip": {"rotate": [], "rotation": []}}}})"),
         "animation 'walk', timeline 'rotation' of bone 'hip': an unknown timeline type, expected rotate, translate, "
         "scale or shear"},
        {doc(R"("animations": {"walk": {"slots": {"a": {"colour": []}}}})"),
         "animation 'walk', timeline 'colour' of slot 'a': an unknown timeline type, expected color or attachment"},
        {doc(R"("skins": {"default": {"a": {"x": {"type": "sprite"}}}})"),
         "skin 'default', slot 'a', attachment 'x': type 'sprite', expected region, mesh, linkedmesh, boundingbox or path"},
        // Not a name the author wrote wrong: the reader's error alone.
        {doc(R"("skins": {"default": {"a": {"x": {"type": "mesh", "uvs": [0, 0]}}}})"), ""},
        {doc(R"("animations": {"walk": {"drawOrder": [{"offsets": [{"slot": "c", "offset": 3}]}]}})"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(placedFailure(c.json), c.placed) << c.json;
    // A later read that succeeds, or fails elsewhere, leaves nothing of the earlier place.
    spAttachmentLoader loader;
    // One reader serves both documents on purpose. The first read fails and fills in the place,
    // the second succeeds and must clear it.
    spSkeletonJson reader(&loader, false);
    for (const std::string& json : {doc(R"("animations": {"walk": {"bones": {"amr": {}}}})"), doc("")}) {
        std::unique_ptr<Json, void (*)(Json*)> root(Json_create(json.data(), json.size()), Json_dispose);
        DataPtr data(SkeletonJsonCompatible3_4_02::readSkeletonData(&reader, root.get()));
    }
    // Joining the four strings tests them all at once: the sum is empty only if each part is.
    EXPECT_EQ(reader.where + reader.found + reader.expected + reader.error, "");
}

// "Bone not found: " takes 16 characters, so 239 of the 300 letters fit before the limit of 255.
TEST(SpineJsonReader, ErrorTextIsCutAt255Characters) {
    std::string name(300, 'q');
    std::string error;
    EXPECT_FALSE(read34(doc(R"("animations": {"x": {"bones": {")" + name + R"(": {}}}})"), &error));
    EXPECT_EQ(error, ("Bone not found: " + name).substr(0, 255));
}

// The two documents are the same except for the skins, so the point attachment alone causes the
// first failure.
TEST(SpineJsonReader, Json36ReadsItsChangesAndRefusesPoints) {
    std::string error;
    DataPtr d = readForm(Form::Json36, R"({"bones": [{"name": "root"}, {"name": "n", "parent": "root", "transform": "noScale"}],
        "slots": [{"name": "s", "bone": "root", "dark": "ff0000"}],
        "skins": {"default": {"s": {"p": {"type": "point"}}}}})",
                         &error);
    EXPECT_FALSE(d);
    EXPECT_EQ(error, "Point attachments are not supported: p");
    d = readForm(Form::Json36, R"({"bones": [{"name": "root"}, {"name": "n", "parent": "root", "transform": "noScale"}],
        "slots": [{"name": "s", "bone": "root", "dark": "ff0000"}]})",
                 &error);
    ASSERT_TRUE(d) << error;
    // Version 3.6 names the mode directly with "transform", where the 3.4 bones above used the two
    // inherit flags.
    EXPECT_EQ(d->bones[1]->transformMode, SP_TRANSFORMMODE_NOSCALE);
    // The dark colour is optional and held by pointer, so it must be checked before it is read.
    // The six hex digits carry no alpha.
    ASSERT_TRUE(d->slots[0]->darkColor);
    EXPECT_FLOAT_EQ(d->slots[0]->darkColor->r, 1);
    EXPECT_FLOAT_EQ(d->slots[0]->darkColor->g, 0);
}

}  // namespace
}  // namespace spine::test
