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

void TColorManager::setShaderProgram(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !fragmentSource) return;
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
