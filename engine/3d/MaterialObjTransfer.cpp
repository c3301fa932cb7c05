// Material sends: each pass of a chain goes to the mesh twin by value in one render task, which
// writes it into the twin's holder chain.
#include <algorithm>
#include <array>

#include "engine/3d/MaterialObj.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialHolderChain.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCube.h"

namespace engine {

namespace {

// The order of the names is shared by three places: this list, the initializer of pass.textures in
// transferMaterialObjParamToRT and the slots table in writePass. Change them together; as the
// proxies all have one type, a swapped pair would compile and put a texture into the wrong holder
// field.
enum TextureSlot { kAlbedo, kMetallic, kRoughness, kNormal, kParaboloid, kCube, kSecUV, kSlotCount };

// One pass as it stood when the send was made. Parameters, flags and proxies are copied here, so a
// setter called before the render task runs does not alter the pass already posted. The uniform
// source is the exception: it travels as a pointer, and its program state is looked up inside the
// task.
struct PassPayload {
    MaterialHolderChain* chain = nullptr;
    bool passFlag = false;
    MaterialParamData params;
    std::array<Texture2DProxy*, kSlotCount> textures{};
    bool albedoIsModelTexture = false;
    ShaderCodeContainerProxy* customCode = nullptr;
    ShaderCodeContainerProxy* secUVCode = nullptr;
    std::uint8_t pbrUsed = 0;
    std::uint32_t typeFlags = 0;
    ShaderState* uniformSource = nullptr;
    bool counterChanged = false;
};

Texture2DProxy* proxyOf(Texture2D* texture) { return texture ? texture->getProxy() : nullptr; }
ShaderCodeContainerProxy* proxyOf(ShaderCodeContainer* code) { return code ? code->getProxy() : nullptr; }

// A holder keeps its own copy of code whose copies are per holder.
ShaderCodeContainerProxy* holderCode(ShaderCodeContainerProxy* code) {
    // Null and code without the flag go through as they are, so several holders may share one
    // proxy. Flagged code is cloned, which lets customUniformState fill one pass's uniforms
    // without touching another's.
    return code && code->clonePerHolder ? code->clone() : code;
}

// The program state the custom code carries its uniforms in, made on first use.
GLProgramState* customUniformState(ShaderCodeContainerProxy* code) {
    if (!code->getProgramState()) {
        auto* program = new GLEmptyProgram();
        program->autorelease();
        code->setProgramState(GLEmptyProgramState::create(program));
    }
    return code->getProgramState();
}

// Runs on the render thread. The uniforms are copied last because their destination depends on the
// custom code the holder has received by then.
void writePass(const PassPayload& pass) {
    MaterialHolderRT* target;
    if (pass.passFlag) {
        target = new MaterialHolderRT();
        pass.chain->appendHolder(target);
    } else {
        // The first pass takes the holder the restarted chain hands out instead of making one, so
        // it has to run before the tasks that append.
        target = pass.chain->restartHolders(pass.pbrUsed, pass.counterChanged);
    }
    target->params = pass.params;
    Texture2DProxy** slots[kSlotCount] = {&target->albedo, &target->metallic, &target->roughness,
                                          &target->normal, &target->paraboloid, &target->envCube,
                                          &target->secUV};
    // Empty entries are written as well, so a texture the material no longer has does not stay in
    // the holder.
    for (int i = 0; i < kSlotCount; ++i) MaterialHolderRT::replace(*slots[i], pass.textures[i]);
    target->albedoIsModelTexture = pass.albedoIsModelTexture;
    MaterialHolderRT::replace(target->customCode, holderCode(pass.customCode));
    MaterialHolderRT::replace(target->secUVCode, holderCode(pass.secUVCode));
    // Both marks of an environment map are derived from the textures actually sent. This has to
    // follow the copy of params, which would overwrite hasEnvMap. With type flags 1 and only a
    // cube map, the holder gets 1 | kTypeEnvMap and hasEnvMap 1.
    const bool envMap = pass.textures[kParaboloid] || pass.textures[kCube];
    target->typeFlags = pass.typeFlags | (envMap ? MaterialHolderRT::kTypeEnvMap : 0);
    target->params.hasEnvMap = envMap ? 1 : 0;
    // Without a source, or while the source has no program state, the pass ends here and no
    // uniforms are copied.
    GLProgramState* source = pass.uniformSource ? pass.uniformSource->getProgramState() : nullptr;
    if (!source) return;
    // Custom code has its own program state; any other pass writes into the one of the chain.
    GLProgramState* destination =
        target->customCode ? customUniformState(target->customCode) : pass.chain->getGLProgramState();
    if (destination) source->copyUniformsTo(destination);
}

void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// The automatic passes are drawn after the material they belong to, never as the first pass.
bool refuseFirstPass(bool passFlag, const char* className) {
    // The flag reads the other way round from its name's first impression: true means a later
    // pass, which is the allowed case here.
    if (passFlag) return false;
    logError("ERROR: %s transferMaterialObjParamToRT\xEF\xBC\x9Ashould not be the first Pass!", className);
    return true;
}

}  // namespace

void MaterialObj::transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool counterChanged) {
    PassPayload pass;
    pass.chain = mesh.getHolderChain();
    pass.passFlag = passFlag;
    pass.params = params_;
    Texture2D* albedo = albedoTexture_;
    // The material's own texture wins over the model's. The payload is marked as using the model
    // texture only when the mesh really has one for that usage; with neither, the slot stays null
    // and the mark false.
    if (!albedo && params_.albedoUseModelTex) {
        albedo = mesh.getTexture(MaterialReceiver::kUsageDiffuse);
        pass.albedoIsModelTexture = albedo != nullptr;
    }
    Texture2D* normal = normalTexture_;
    if (!normal && params_.normalUseModelTex) normal = mesh.getTexture(MaterialReceiver::kUsageNormal);
    pass.textures = {proxyOf(albedo),           proxyOf(metallicTexture_), proxyOf(roughnessTexture_),
                     proxyOf(normal),           proxyOf(envParaboloidMap_), proxyOf(envCubeMap_),
                     proxyOf(secUVTexture_)};
    pass.customCode = proxyOf(customShaderCode_);
    pass.secUVCode = proxyOf(secUVShaderCode_);
    pass.pbrUsed = pbrUsed_;
    pass.typeFlags = typeFlags_;
    pass.uniformSource = uniformSource_;
    pass.counterChanged = counterChanged;
    if (!pass.chain) return;
    post([pass] { writePass(pass); });
}

// The counter argument is unused because this pass appends a new holder on each send and has no
// earlier one to compare with.
void MaterialObjOutline::transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool) {
    if (refuseFirstPass(passFlag, "MaterialObjOutline")) return;
    MaterialHolderChain* chain = mesh.getHolderChain();
    if (!chain) return;
    post([chain, params = params_, width = outlineWidth, color = outlineColor, type = outlineType,
          keep = keepDisplayWidth, flags = getTypeFlags()] {
        auto* holder = new MaterialHolderOutline();
        holder->params = params;
        holder->typeFlags = flags;
        holder->width = width;
        holder->color = color;
        holder->outlineType = type;
        holder->keepDisplayWidth = keep;
        chain->appendHolder(holder);
    });
}

void MaterialObjGroundShadow::transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool) {
    if (refuseFirstPass(passFlag, "MaterialObjGroundShadow")) return;
    MaterialHolderChain* chain = mesh.getHolderChain();
    if (!chain) return;
    // The arrays are turned into std::array so that the task holds their values; a plain capture
    // by name would decay to a pointer into the material.
    post([chain, params = params_, flags = getTypeFlags(), color = std::to_array(shadowColor),
          dir = std::to_array(lightDir), height = groundHeight, x = offsetX, z = offsetZ] {
        auto* holder = new MaterialHolderGroundShadow();
        holder->params = params;
        holder->typeFlags = flags;
        std::copy(color.begin(), color.end(), holder->shadowColor);
        std::copy(dir.begin(), dir.end(), holder->lightDir);
        holder->groundHeight = height;
        holder->offsetX = x;
        holder->offsetZ = z;
        chain->appendHolder(holder);
    });
}

void MaterialObj::sendChain(const MaterialReceiver& mesh, MaterialSendRecord& record, bool resend) {
    if (isChainUnchanged(record, resend)) return;
    // Taken before the walk: a change the walk or the send makes is looked at next time.
    const std::uint64_t epoch = s_changeEpoch.load(std::memory_order_relaxed);
    // Has to precede the comparisons, which look at the head alone. A change in the third pass
    // marks the second, which in turn marks the head within the same walk.
    propagateChainChanges();
    // A chain not sent before counts as changed even if its counter happens to equal the record's
    // initial 0.
    const bool counterChanged = !record.sent || getChangeCount() != record.changeCount;
    if (!counterChanged && !isUniformsVersionDifferent(record.uniformsVersion) && !resend) {
        // Some other material moved the shared count. Storing the count lets the next call return
        // at the top without walking this chain again.
        record.chainEpoch = epoch;
        return;
    }
    // Posted ahead of the later passes, since it restarts the holder chain they append to.
    transferMaterialObjParamToRT(false, mesh, counterChanged);
    record = {getChangeCount(), uniformsVersion_, true, epoch};
    // Follows next_ directly, so outline and ground-shadow passes are sent too; getNextMaterialObj
    // would skip them.
    for (MaterialObj* entry = next_; entry; entry = entry->next_)
        entry->transferMaterialObjParamToRT(true, mesh, counterChanged);
}

}  // namespace engine
