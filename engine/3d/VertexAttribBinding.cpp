/*
 * Matches the interleaved vertex attributes of a mesh to the inputs of a program state and binds
 * them for drawing, through a vertex array object where these are supported and through plain
 * buffer and pointer calls elsewhere. create looks the pair up in a shared cache and sets up a new
 * binding on a miss. bind builds the VAO on its first call and afterwards only rebinds it; unbind
 * chooses its path by the same vao_ field. A command handler can also build the VAO from a render
 * record.
 */
#include "engine/3d/VertexAttribBinding.h"

#include <algorithm>
#include <vector>

#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine/renderer/CCVertexAttribBinding";

// Holds plain pointers that keep nothing alive; the destructor takes its binding out, so a lookup
// never meets a destroyed one.
std::vector<VertexAttribBinding*>& bindingCache() {
    static std::vector<VertexAttribBinding*> cache;
    return cache;
}

GLint maxVertexAttribs() {
    static GLint count = -1;
    // Asks the driver once and keeps the answer; a count still at -1 is asked for again at the
    // next call.
    if (count < 0) glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    return count;
}

[[maybe_unused]] const bool kHandlerAdded = (addCommandHandlerInstaller([] {
    installCommandHandler(mesh_command::kAttribBindingInitVAO, &RCMD_VertexAttribBindingInitVAO_impl);
}), true);
}  // namespace

VertexAttribBinding* VertexAttribBinding::create(MeshIndexDataProxy* indexData, GLProgramState* state) {
    for (VertexAttribBinding* binding : bindingCache())
        if (binding->indexData_ == indexData && binding->state_ == state) return binding;
    auto* binding = new VertexAttribBinding();
    if (!binding->init(indexData, state)) {
        binding->release();
        return nullptr;
    }
    binding->autorelease();
    bindingCache().push_back(binding);
    return binding;
}

std::size_t VertexAttribBinding::getCachedCount() { return bindingCache().size(); }

VertexAttribBinding::~VertexAttribBinding() {
    auto& cache = bindingCache();
    cache.erase(std::remove(cache.begin(), cache.end(), this), cache.end());
    if (indexData_) indexData_->release();
    if (state_) state_->release();
    if (vao_) {
        glApi().deleteVertexArrays(1, &vao_);
        GL::bindVAO(0);
    }
}

bool VertexAttribBinding::init(MeshIndexDataProxy* indexData, GLProgramState* state) {
    if (maxVertexAttribs() <= 0) {
        logErrorDebug("The maximum number of vertex attributes supported by OpenGL on the current device is 0 or less.");
        return false;
    }
    // Checked before anything is retained, so the destructor of a refused binding finds null
    // pointers and releases nothing.
    if (!indexData || !state || !indexData->getMeshVertexData() || !indexData->getVertexBuffer()) return false;
    indexData->retain(), state->retain();
    indexData_ = indexData, state_ = state;
    attributes_ = state->getVertexAttribValues();
    enabledMask_ = 0;
    const MeshVertexDataProxy* vertexData = indexData->getMeshVertexData();
    const GLsizei stride = indexData->getVertexBuffer()->getSizePerVertex();
    std::intptr_t offset = 0;
    // Offsets follow the mesh's order, not the program's. With a 12-byte position, a 12-byte
    // normal and then a UV, a program without the normal input still reads the UV at offset 24.
    for (int i = 0; i < vertexData->getVertexAttribCount(); ++i) {
        const MeshVertexAttrib& attrib = vertexData->getVertexAttrib(i);
        const char* name = GLProgram::predefinedAttributeName(attrib.vertexAttrib);
        const auto found = name ? attributes_.find(name) : attributes_.end();
        if (found != attributes_.end() && found->second.getAttrib()) {
            found->second.setPointer(attrib.size, attrib.type, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
            // The mask has 32 bits, so the attribute index must stay below 32.
            enabledMask_ |= 1u << found->second.getAttrib()->index;
        }
        offset += attrib.attribSizeBytes;  // a skipped attribute still takes its bytes
    }
    checkGLErrorInDebug(kSource, "engine::VertexAttribBinding::init", 149);
    vaoMade_ = false;
    return true;
}

void VertexAttribBinding::bindBuffers() const {
    glApi().bindBuffer(GL_ARRAY_BUFFER, indexData_->getVertexBuffer()->getVBO());
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexData_->getIndexBuffer()->getVBO());
}

void VertexAttribBinding::applyAttributes() {
    for (auto& [name, value] : attributes_) value.apply();
}

void VertexAttribBinding::initVAO() {
    glApi().genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    bindBuffers();
    // Inside the VAO: the state cache's switches describe VAO 0, so they are set directly.
    for (std::uint32_t i = 0; i < 32; ++i)
        if (enabledMask_ & (1u << i)) glApi().enableVertexAttribArray(i);
    applyAttributes();
    // The VAO is unbound first because it records the element buffer binding: clearing that buffer
    // while the VAO is bound would leave it without indices.
    GL::bindVAO(0);
    glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::VertexAttribBinding::initVAO", 182);
}

void VertexAttribBinding::bind() {
    if (!vaoMade_) {
        if (GL::isVAOSupported()) {
            if (vao_) glApi().deleteVertexArrays(1, &vao_), vao_ = 0;
            initVAO();
        }
        vaoMade_ = true;
    }
    if (vao_) {
        GL::bindVAO(vao_);
        return;
    }
    // Without a VAO nothing is remembered between draws, so all of this is set again at each bind.
    // The buffers come first because an attribute pointer refers to the buffer bound to
    // GL_ARRAY_BUFFER when it is set.
    bindBuffers();
    GL::enableVertexAttribs(enabledMask_);
    applyAttributes();
}

void VertexAttribBinding::unbind() {
    if (vao_) {
        GL::bindVAO(0);
        return;
    }
    glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// A null binding skips the work but still answers the record size, which the executor needs to
// step to the next record.
std::uint32_t RCMD_VertexAttribBindingInitVAO_impl(const std::uint8_t* record) {
    if (auto* binding = readCommandField<VertexAttribBinding*>(record, AttribBindingInitVAORecord::kBinding))
        binding->initVAO();
    return AttribBindingInitVAORecord::kSize;
}

}  // namespace engine
