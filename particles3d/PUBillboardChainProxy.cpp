/*
 * Sets up the state a billboard chain is drawn with and turns each draw record into one mesh
 * submission. init picks the program by whether a texture exists and sets the culling and starting
 * depth state. draw combines these with the buffers, the blend and transform in the record, and
 * the depth key, global z and flags. The record's handler has to store those last three in the
 * twin before it calls draw.
 */
#include "particles3d/PUBillboardChainProxy.h"

#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2DProxy.h"
#include "particles3d/PUBillboardChainRecords.h"
#include "particles3d/Particle3DRenderProxy.h"

namespace engine {

PUBillboardChainProxy::~PUBillboardChainProxy() {
    if (stateBlock) stateBlock->release();
    if (programState) programState->release();
}

bool PUBillboardChainProxy::init(Texture2DProxy* textureTwin) {
    // Kept across repeated init calls, so the destructor's single release stays matched.
    if (!stateBlock) stateBlock = new StateBlock();
    stateBlock->setBlend(true);
    texture = textureTwin;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(texture ? program_key::k3DParticleTexture
                                                                             : program_key::k3DParticleColor);
    if (GLProgramState* state = GLProgramState::create(program)) {
        assignRetained(programState, state);
        bindParticle3DVertexAttributes(state);
    }
    meshCommand.setSkipBatching(true);
    meshCommand.setTransparent(true);
    stateBlock->setDepthTest(true);
    stateBlock->setDepthWrite(false);
    stateBlock->setCullFaceSide(GL_BACK);
    stateBlock->setCullFace(true);
    return true;
}

void PUBillboardChainProxy::draw(const std::uint8_t* r) {
    using R = BillboardChainDrawRecord;
    // init returns true even without a program state, so that case is caught here and nothing is
    // submitted.
    if (!hasBuffers() || !programState) return;
    stateBlock->setBlendFunc(
        {readCommandField<std::uint32_t>(r, R::kBlendSrc), readCommandField<std::uint32_t>(r, R::kBlendDst)});
    programState->setUniformVec4("u_color", 1, 1, 1, 1);
    Particle3DMeshDraw d;
    d.texture = texture ? texture->getName() : 0;
    d.state = programState;
    d.block = stateBlock;
    d.range = drawRange(readCommandField<std::uint32_t>(r, R::kIndexCount));
    d.transform = readCommandField<Mat4>(r, R::kTransform);
    d.globalZ = globalZOrder;
    d.depth = depthKey;
    d.renderFlags = renderFlags;
    d.drawLate = r[R::kDrawLate] != 0;
    SubmitParticle3DMesh(meshCommand, d);
}

}  // namespace engine
