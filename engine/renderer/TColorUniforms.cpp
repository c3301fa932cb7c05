/*
 * Hands colour matrices to shader programs and builds the T-colour program. The 2D path converts
 * the matrices for mask texels first, while the mesh path passes them as they are together with
 * the alpha rows. Building the program is posted to the render thread, where the result enters the
 * program cache under kTColorProgramKey.
 */
#include "engine/renderer/TColorUniforms.h"

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TColorManager.h"

namespace engine {

void setTColorUniforms(GLProgramState* state, const TColorMatrices& matrices) {
    if (!state) return;
    const TColorMatrices converted = convertTColorMatrices(matrices);
    state->setUniformMat4("u_T_ColorR", converted.matrix[0]);
    state->setUniformMat4("u_T_ColorG", converted.matrix[1]);
    state->setUniformMat4("u_T_ColorB", converted.matrix[2]);
}

// Unlike setTColorUniforms, this has no null check: the state must be valid.
void setMeshTColorUniforms(GLProgramState* state, const TColorMatrices& matrices, int mode, float bloom) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    state->setUniformInt("i_mode", mode);
    state->setUniformFloat("f_bloom", bloom);
    state->setUniformMat4("m_tcolorRed", matrices.matrix[0]);
    state->setUniformMat4("m_tcolorGreen", matrices.matrix[1]);
    state->setUniformMat4("m_tcolorBlue", matrices.matrix[2]);
    state->setUniformMat4("m_tcolorAlpha", kIdentity);
    const char* alphaRows[3] = {"v_alpha_tcolorRed", "v_alpha_tcolorGreen", "v_alpha_tcolorBlue"};
    for (int i = 0; i < 3; ++i) {
        const float* v = matrices.vector[i];
        // The first three components are c9 to c11 of the red, green or blue record; the fourth is
        // zero for matrices built from records.
        state->setUniformVec4(alphaRows[i], v[0], v[1], v[2], v[3]);
    }
}

void TColorManager::setShaderProgram(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !fragmentSource) return;
    // The sources are copied into the task because it runs later, when the caller's buffers may be
    // gone.
    ThreadTaskManager::getInstance()->postRenderTask([vertex = std::string(vertexSource),
                                                      fragment = std::string(fragmentSource)] {
        GLProgram* program = GLProgram::createWithByteArrays(vertex.c_str(), fragment.c_str());
        if (!program) {
            logError("TColorManager::setShaderProgram failed!");
            return;
        }
        GLProgramCache::getInstance()->addGLProgram(program, kTColorProgramKey);
    });
}

}  // namespace engine
