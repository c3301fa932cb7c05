#pragma once
// JSON skeleton readers of the editor versions 3.2.01, 3.4.02 and 3.6.
//
// The 3.6 reader reads the 3.4.02 document with these changes: a bone's "transform" word
// ("normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection") in
// place of "inheritRotation" and "inheritScale"; a slot's "dark" colour (six hex digits, RGB);
// "order" on IK, transform and path constraints and "local" and "relative" on transform
// constraints; "clipping" attachments ("end" slot name, "vertexCount", "vertices", "color");
// "twoColor" slot timelines whose frames hold "light" (eight hex digits) and "dark" (six).
// Point attachments are not supported: the read fails naming them.
//
// Missing required members fail with "Missing member: "; indices that do not fit their tables
// (draw-order offsets, deform offsets, triangles, weighted bones) with "Invalid index: ".
#include "spine/Json.h"
#include "spine/SkeletonReader.h"

namespace spine {

struct SkeletonJsonCompatible3_2_01 {
    static spSkeletonData* readSkeletonData(spSkeletonJson* reader, const Json* root);
};

struct SkeletonJsonCompatible3_4_02 {
    static spSkeletonData* readSkeletonData(spSkeletonJson* reader, const Json* root);
};

// The 3.6 reader on a parsed document, and on JSON text.
spSkeletonData* spSkeletonJson_readSkeletonDataRoot(spSkeletonJson* reader, const Json* root);
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* reader, const char* json, size_t length);

}  // namespace spine
