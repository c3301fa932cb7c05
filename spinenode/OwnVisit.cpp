/*
 * Prepares a node's visit and leaves its model-view matrix on the director's stack.
 */
#include "spinenode/OwnVisit.h"

#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"

namespace spine {

// Call endOwnVisit once after true and not after false, since a false return comes before the
// push. The flags and camera result are filled in either way.
bool beginOwnVisit(engine::Node& node, const engine::Mat4& parentTransform, std::uint32_t parentFlags, OwnVisit* visit) {
    visit->flags = node.processParentFlags(parentTransform, parentFlags);
    if (visit->flags & engine::visit_flag::kDirtyMask) node.updateClipCulling();
    visit->visibleByCamera = node.isVisitableByVisitingCamera();
    if (!node.updateVisitFlags(visit->visibleByCamera, visit->flags)) return false;
    engine::Director::getInstance()->pushMatrix(engine::MatrixStack::ModelView,
                                                engine::toDirectorMatrix(node.getModelViewTransform()));
    return true;
}

void endOwnVisit() { engine::Director::getInstance()->popMatrix(engine::MatrixStack::ModelView); }

}  // namespace spine
