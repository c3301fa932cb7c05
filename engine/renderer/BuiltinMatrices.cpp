/*
 * Holds one shared table of matrix accessors, returned by reference so that callers can replace
 * them; the default projection asks the renderer at each call.
 */
#include "engine/renderer/BuiltinMatrices.h"

#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
const dmath::Mat4& identityMatrix() {
    static const dmath::Mat4 identity;
    return identity;
}
const dmath::Mat4& rendererProjection() { return Renderer::getInstance()->getProjectionMatrix(); }
}  // namespace

BuiltinMatrices& builtinMatrices() {
    static BuiltinMatrices matrices{&rendererProjection, &identityMatrix, &identityMatrix};
    return matrices;
}

}  // namespace engine
