/*
 * Plays all animations through one skeleton and one animation state, so each starts from the pose
 * and tracks its predecessors left. World transforms feed the vertex computation, whose output
 * feeds the clipper in draw order. Track entries are collected along the way and released after
 * the state.
 */
#pragma once
// Shared by the Spine harnesses: poses what a reader built, so that data a reader accepts is
// also played: every animation applied at a few times, constraints run, vertices computed.
#include <vector>

#include "spine/AnimationState.h"
#include "spine/SkeletonClipping.h"

namespace fuzz {

inline void poseEverything(const spine::spSkeletonData* data) {
    using namespace spine;
    spSkeleton* skeleton = spSkeleton_create(data);
    spAnimationStateData* stateData = spAnimationStateData_create(data);
    stateData->defaultMix = 0.25f;
    spAnimationState* state = spAnimationState_create(stateData);
    std::vector<spTrackEntry*> entries;
    std::vector<float> world;
    spSkeletonClipping* clipper = spSkeletonClipping_create();
    for (const auto& animation : data->animations) {
        // The size is read before the push, so tracks alternate 0, 1, 0, 1. The third animation
        // therefore replaces the first on track 0 and mixes with it. The steps reach 0, 0.2 and
        // 0.9 seconds, on both sides of the 0.25 second mix.
        entries.push_back(spAnimationState_setAnimation(state, (int)(entries.size() % 2), animation.get(), true));
        for (float dt : {0.f, 0.2f, 0.7f}) {
            spAnimationState_update(state, dt);
            spAnimationState_apply(state, skeleton);
            spSkeleton_updateWorldTransform(skeleton);
        }
        for (spSlot* slot : skeleton->drawOrder) {
            const spAttachment* a = slot->attachment;
            // Region and point attachments are not vertex attachments, so the cast below would be
            // invalid for them.
            if (!a || a->type == SP_ATTACHMENT_REGION || a->type == SP_ATTACHMENT_POINT) continue;
            auto* v = static_cast<const spVertexAttachment*>(a);
            world.assign((size_t)v->worldVerticesLength + 2, 0.f);
            spVertexAttachment_computeWorldVertices(v, slot, 0, v->worldVerticesLength, world.data(), 0, 2);
            if (a->type == SP_ATTACHMENT_CLIPPING) spSkeletonClipping_clipStart(clipper, slot, static_cast<const spClippingAttachment*>(a));
            if (a->type == SP_ATTACHMENT_MESH || a->type == SP_ATTACHMENT_LINKED_MESH) {
                auto* mesh = static_cast<const spMeshAttachment*>(a);
                // The clipper reads a UV pair for each vertex it is given, so a mesh with fewer
                // UVs than vertex coordinates is not clipped.
                if (spSkeletonClipping_isClipping(clipper) && mesh->uvs.size() >= (size_t)v->worldVerticesLength)
                    spSkeletonClipping_clipTriangles(clipper, world.data(), v->worldVerticesLength, mesh->triangles.data(),
                                                     (int)mesh->triangles.size(), mesh->uvs.data(), 2);
            }
            spSkeletonClipping_clipEnd(clipper, slot);
        }
        // Ends a clip whose end slot was never reached, so it can't carry over into the next
        // animation.
        spSkeletonClipping_clipEnd2(clipper);
    }
    spAnimationState_clearTracks(state);
    spAnimationState_dispose(state);
    for (spTrackEntry* entry : entries) _spAnimationState_disposeTrackEntry(entry);
    spSkeletonClipping_dispose(clipper);
    spAnimationStateData_dispose(stateData);
    spSkeleton_dispose(skeleton);
}

}  // namespace fuzz
