/*
 * Keeps what a mesh needs on the render side between frames: retained textures, the sub-mesh with
 * its buffers, and a chain of holders pairing a material with a command and a pass. Changes to
 * texture, sub-mesh or program go to the main pass at once, and the material ids are refreshed
 * after them because they are derived from these values. Further holders receive textures and
 * attribute bindings during a rebuild, through refreshDiffuseTextureProxyForRenderpass and
 * bindUsageTextures. A twin can also build its own geometry from arrays and draw it immediately,
 * outside the queues.
 */
#include "engine/3d/MeshProxy.h"

#include "engine/3d/MeshArrays.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/Pass.h"
#include "engine/3d/Sprite3DFrameData.h"
#include "engine/3d/VertexAttribBinding.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShadowTextureProxy.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/VertexBuffer.h"

namespace engine {

namespace {
// Before main, as the buffer handlers: a mesh's records may lead the first frame that draws it.
[[maybe_unused]] const bool kHandlersAdded = (addCommandHandlerInstaller(&installMeshDrawCommandHandlers), true);
}  // namespace

// Takes ownership of the holder. The new pass's creation reference belongs to this object and is
// given back in the destructor, which is why copying is ruled out.
MeshHolder::MeshHolder(MaterialHolderRT* holder) : material(holder), pass(new Pass()) {}

MeshHolder::~MeshHolder() { pass->release(); }

// Premultiplied colour already contains its alpha, so GL_SRC_ALPHA would apply it twice: a white
// texel at alpha 0.5 is stored as 0.5 and would contribute 0.25. Without a texture the block's
// factor stands.
GLenum meshBlendSource(const MaterialParamData& params, const Texture2DProxy* texture) {
    if (params.blendSrc == GL_SRC_ALPHA && texture && texture->hasPremultipliedAlpha()) return GL_ONE;
    return params.blendSrc;
}

// The main holder exists from here on and is never removed, so getMainHolder can take the front
// without a test.
MeshProxy::MeshProxy(Mesh* owner) : mesh(owner) { holders_.push_back(std::make_unique<MeshHolder>(new MaterialHolderRT())); }

// Gives back the one reference held in each slot. The texture loop needs no null test because
// setTextureProxy stores the white texture in place of null. Holders and their passes follow when
// the members are destroyed.
MeshProxy::~MeshProxy() {
    for (auto& [usage, texture] : textures_) texture->release();
    if (indexData_) indexData_->release();
    if (ownVertexData_) ownVertexData_->release();
    if (sharedPalette_) sharedPalette_->release();
    if (castPass_) castPass_->release();
    if (shadowReceiver_) shadowReceiver_->release();
}

void MeshProxy::setTextureProxy(Texture2DProxy* texture, int usage, bool refreshIds) {
    if (!texture) texture = Renderer::getInstance()->getOrCreateWhiteTexProxy();
    // A usage seen for the first time gets a null slot here, which the retained assignment then
    // fills in place.
    Texture2DProxy*& slot = textures_[usage];
    if (slot != texture) assignRetained(slot, texture);
    MeshHolder& main = getMainHolder();
    // Other usages are plain uniforms and take no part in the material id. Only the main pass is
    // updated; further holders get the texture when bindUsageTextures runs in a rebuild.
    if (usage != kUsageDiffuse) {
        setUsageTextureUniform(main.pass, texture, usage);
        return;
    }
    main.pass->setTexture(texture);
    // A main pass showing the model's texture shows the new one, also after the next rebuild.
    if (main.material->albedoIsModelTexture) MaterialHolderRT::replace(main.material->albedo, texture);
    const MaterialParamData& params = main.material->params;
    // The source factor depends on the texture, so it is derived again here. Otherwise a change
    // from a straight to a premultiplied texture would keep the old factor until the next rebuild.
    if (!params.blendFuncOmitPremultipliedAlpha && params.blendSrc == GL_SRC_ALPHA)
        main.pass->getStateBlock()->setBlendFunc({meshBlendSource(params, texture), params.blendDst});
    if (refreshIds) refreshMaterialIds();
}

// Uses find, so asking for a usage that was never set adds no slot and gives null.
Texture2DProxy* MeshProxy::getTextureProxy(int usage) const {
    const auto found = textures_.find(usage);
    return found == textures_.end() ? nullptr : found->second;
}

// A usage other than the three constants sets nothing.
void MeshProxy::setUsageTextureUniform(Pass* pass, Texture2DProxy* texture, int usage) {
    if (!pass) return;
    if (usage == kUsageDiffuse) {
        pass->setTexture(texture);
        return;
    }
    GLProgramState* state = pass->getGLProgramState();
    if (!state) return;
    if (usage == kUsageSpecular) state->setUniformTexture("u_specularTex", texture);
    if (usage == kUsageReflection) state->setUniformTexture("u_reflectTex", texture);
}

// The holder's albedo wins, then the model's diffuse texture if the parameters ask for it, then
// white with a logged error. A holder with neither an albedo nor that request puts null on its
// pass.
void MeshProxy::refreshDiffuseTextureProxyForRenderpass(Pass* pass, const MaterialHolderRT* holder) {
    if (!pass || !holder) return;
    Texture2DProxy* texture = holder->albedo;
    if (!texture && holder->params.albedoUseModelTex) {
        texture = getTextureProxy(kUsageDiffuse);
        if (!texture) {
            texture = Renderer::getInstance()->getOrCreateWhiteTexProxy();
            const std::string material = modelMaterial_.empty() ? "" : " (material '" + modelMaterial_ + "')";
            logResError("engine\\3d\\CCMesh", "engine::MeshProxy::refreshDiffuseTextureProxyForRenderpass", "ERROR_RES",
                        modelFile_.c_str(), kResOther, "not find diffuse texture, use default texture instead!%s",
                        material.c_str());
        }
    }
    pass->setTexture(texture);
}

void MeshProxy::setModelSource(std::string file, std::string material) {
    modelFile_ = std::move(file);
    modelMaterial_ = std::move(material);
}

// Setting the current sub-mesh again does nothing, not even the id refresh.
void MeshProxy::setMeshIndexDataProxy(MeshIndexDataProxy* indexData, bool refreshIds) {
    if (indexData == indexData_) return;
    assignRetained(indexData_, indexData);
    if (refreshIds) refreshMaterialIds();
}

void MeshProxy::resolveIndexData(const MeshVertexDataProxy* vertexData, const std::string& indexId) {
    MeshIndexDataProxy* found = vertexData ? vertexData->getMeshIndexDataProxyById(indexId) : nullptr;
    if (found) setMeshIndexDataProxy(found, true);
}

// The id covers texture, program state, both buffers and the blend factors, so it has to be made
// again after a change to one of them. Without a sub-mesh there are no buffers to describe and the
// old id stays.
void MeshProxy::updateMaterialId(Pass* pass, MeshCommand& command) {
    if (!indexData_ || !pass) return;
    const Texture2DProxy* texture = pass->getTexture();
    const StateBlock* block = pass->getStateBlock();
    command.genMaterialID(texture ? texture->getName() : 0, pass->getGLProgramState(), getVertexBuffer(),
                          getIndexBuffer(), block->blendFunc.src, block->blendFunc.dst);
}

void MeshProxy::refreshMaterialIds() {
    MeshHolder& main = getMainHolder();
    updateMaterialId(main.pass, main.command);
    MeshBloomSettings* bloom = effectSettings_ ? effectSettings_->bloom.get() : nullptr;
    // The bloom id is refreshed only while bloom is switched on and already has its command. It
    // uses the bloom texture, or the main pass's where none is set.
    if (!indexData_ || !bloom || !(bloom->flags & MeshBloomSettings::kOn) || !bloom->command) return;
    const Texture2DProxy* texture = bloom->texture ? bloom->texture : main.pass->getTexture();
    GLProgramState* state = main.pass->getGLProgramState();
    const StateBlock* block = main.pass->getStateBlock();
    bloom->command->genMaterialID(texture ? texture->getName() : 0, state, getVertexBuffer(), getIndexBuffer(),
                                  block->blendFunc.src, block->blendFunc.dst);
    // The bloom command draws with the program state's own attribute pointers.
    bindVertexAttribs(state);
}

// Attributes lie one behind the other in each vertex, so offsets are running sums: sizes of 12, 12
// and 8 bytes give offsets 0, 12 and 24, with a stride of 32 if nothing follows.
void MeshProxy::bindVertexAttribs(GLProgramState* state) {
    if (!state || !indexData_) return;
    const MeshVertexDataProxy* vertexData = indexData_->getMeshVertexData();
    const GLsizei stride = getVertexSizeInBytes();
    std::intptr_t offset = 0;
    for (int i = 0; i < vertexData->getVertexAttribCount(); ++i) {
        const MeshVertexAttrib& attrib = vertexData->getVertexAttrib(i);
        if (const char* name = GLProgram::predefinedAttributeName(attrib.vertexAttrib))
            state->setVertexAttribPointer(name, attrib.size, attrib.type, GL_FALSE, stride,
                                          reinterpret_cast<const void*>(offset));
        // Advances for an attribute without a predefined name too; otherwise all those behind it
        // would be read from the wrong bytes.
        offset += attrib.attribSizeBytes;
    }
}

// The binding belongs to one pairing of sub-mesh and program state, so this must run again when
// either is replaced. The diffuse texture is left out because it is chosen per holder.
void MeshProxy::bindUsageTextures(Pass* pass) {
    if (pass && indexData_ && pass->getGLProgramState())
        pass->setVertexAttribBinding(VertexAttribBinding::create(indexData_, pass->getGLProgramState()));
    for (const auto& [usage, texture] : textures_)
        if (usage != kUsageDiffuse) setUsageTextureUniform(pass, texture, usage);
}

void MeshProxy::setGLProgramState(GLProgramState* state) {
    Pass* pass = getMainHolder().pass;
    if (pass->getGLProgramState() == state) return;
    pass->setGLProgramState(state);
    refreshMaterialIds();
}

// Corners at -1 and 1 span all of clip space for a program that passes positions through
// unchanged.
bool MeshProxy::initAsScreenQuad() {
    const ScreenQuadArrays quad = makeScreenQuadArrays(-1, -1, 1, 1);
    const InterleavedVertices vertices = interleaveVertexArrays(quad.positions, {}, quad.texCoords);
    return initWithArrays(vertices.vertices, vertices.attribs, quad.indices);
}

bool MeshProxy::initWithArrays(const std::vector<float>& vertices, const std::vector<MeshVertexAttrib>& attribs,
                               const std::vector<std::uint16_t>& indices) {
    // Attribute sizes are in bytes and the vertex size in floats: 12 and 8 bytes make 3 + 2 = 5
    // floats.
    int sizeInFloats = 0;
    for (const MeshVertexAttrib& attrib : attribs) sizeInFloats += attrib.attribSizeBytes / 4;
    const std::unique_ptr<MeshData> data = makeMeshData(vertices, sizeInFloats, indices, attribs, AABB());
    auto* vertexData = new MeshVertexDataProxy();
    // The new geometry is complete before the old is touched, so a failure here or below leaves
    // the twin with what it had.
    if (!vertexData->initOnRenderThread(*data)) {
        logError("MeshVertexDataProxy init failed");
        vertexData->release();
        return false;
    }
    MeshIndexDataProxy* index = vertexData->getMeshIndexDataCount() > 0 ? vertexData->getMeshIndexDataByIndex(0) : nullptr;
    if (!index) {
        vertexData->release();
        return false;
    }
    if (ownVertexData_) ownVertexData_->release();
    // Takes over the creation reference, which the destructor or the next successful call gives
    // back.
    ownVertexData_ = vertexData;
    setMeshIndexDataProxy(index, true);
    return true;
}

// Returns silently when texture, program state or sub-mesh is missing.
void MeshProxy::drawNow() {
    MeshHolder& main = getMainHolder();
    Texture2DProxy* texture = main.material->albedo ? main.material->albedo : getTextureProxy(kUsageDiffuse);
    GLProgramState* state = main.pass->getGLProgramState();
    if (!texture || !state || !indexData_) return;
    bindVertexAttribs(state);
    main.command.init(0, texture->getName(), state, main.pass->getStateBlock(), getDrawRange(), dmath::Mat4(), 0);
    main.command.setDisplayColor({1, 1, 1, 1});
    main.command.preBatchDraw();
    main.command.batchDraw();
    main.command.postBatchDraw(true);
}

// Retained because later draws read its rows until another frame is set.
void MeshProxy::setSharedMatrixPalette(Sprite3DFrameData* frame) {
    if (frame != sharedPalette_) assignRetained(sharedPalette_, frame);
}

void MeshProxy::setRenderFlags(bool transparent, bool drawLine) {
    getMainHolder().material->params.transparent = transparent ? 1 : 0;
    drawLine_ = drawLine;
}

// Starts the chain afresh and returns the main material, still owned by the twin, to be filled in.
// materialApplied_ forces a rebuild at the next ordinary draw even if rebuild is false; the main
// pass then keeps an existing program, while further holders get new ones.
MaterialHolderRT* MeshProxy::restartHolders(std::uint8_t pbrUsed, bool rebuild) {
    dropFurtherHolders();
    ensureEffectSettings()->pbrUsed = pbrUsed;
    dirty_ = rebuild;
    materialApplied_ = true;
    return getMainHolder().material.get();
}

// The new holder owns the material from here on.
void MeshProxy::appendHolder(MaterialHolderRT* holder) { holders_.push_back(std::make_unique<MeshHolder>(holder)); }

GLProgramState* MeshProxy::getGLProgramState() { return getMainHolder().pass->getGLProgramState(); }

void MeshProxy::dropFurtherHolders() { holders_.resize(1); }

MeshRenderEffects* MeshProxy::ensureEffectSettings() {
    if (!effectSettings_) effectSettings_ = std::make_unique<MeshRenderEffects>();
    return effectSettings_.get();
}

StateBlock* MeshProxy::getStateBlock() const { return holders_.front()->pass->getStateBlock(); }

// 0 is the name GL reserves for no buffer. The getters below give neutral values in the same way,
// so getDrawRange may be called before a sub-mesh has arrived.
GLuint MeshProxy::getVertexBuffer() const {
    const VertexBuffer* buffer = indexData_ ? indexData_->getVertexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

GLuint MeshProxy::getIndexBuffer() const { return indexData_ ? indexData_->getIndexBuffer()->getVBO() : 0; }
int MeshProxy::getIndexCount() const { return indexData_ ? indexData_->getIndexCount() : 0; }
std::intptr_t MeshProxy::getIndexOffset() const { return indexData_ ? indexData_->getByteOffset() : 0; }
GLenum MeshProxy::getPrimitiveType() const { return indexData_ ? indexData_->getPrimitiveType() : GL_TRIANGLES; }

int MeshProxy::getMeshVertexAttribCount() const {
    return indexData_ && indexData_->getMeshVertexData() ? indexData_->getMeshVertexData()->getVertexAttribCount() : 0;
}

// The index must be below getMeshVertexAttribCount, which is 0 without a sub-mesh.
const MeshVertexAttrib& MeshProxy::getMeshVertexAttrib(int index) const {
    return indexData_->getMeshVertexData()->getVertexAttrib(index);
}

int MeshProxy::getVertexSizeInBytes() const {
    const VertexBuffer* buffer = indexData_ ? indexData_->getVertexBuffer() : nullptr;
    return buffer ? buffer->getSizePerVertex() : 0;
}

bool MeshProxy::hasVertexAttrib(int attrib) const {
    return indexData_ && indexData_->getMeshVertexData() && indexData_->getMeshVertexData()->hasVertexAttrib(attrib);
}

// Indices are 16-bit, so one sub-mesh can address at most 65536 vertices.
MeshDrawRange MeshProxy::getDrawRange() const {
    return {getVertexBuffer(), getIndexBuffer(), getPrimitiveType(), GL_UNSIGNED_SHORT, getIndexCount(), getIndexOffset()};
}

}  // namespace engine
