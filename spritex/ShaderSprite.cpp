/*
 * Draws a sprite through an optional material whose effects take the place of the plain sprite
 * program. Effect setters create the material on demand and change its parameters; at the next
 * draw its shader and parameter counters are compared with the posted ones, and the differences go
 * to the render-thread twin ahead of the draw record. Without a material the sprite falls back on
 * the default program of Sprite. sharing_ records where the material came from: 0 made here, 1
 * handed out by getMaterialObj, 2 given by setMaterialObj. A steady sprite takes a short visit
 * that skips these checks until some draw state changes.
 */
#include "spritex/ShaderSprite.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/2d/Canvas.h"
#include "engine/2d/NodeRetained.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/SpriteLeafVisit.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/MaterialRecords.h"
#include "spritex/ShaderSpriteProxy.h"

namespace engine {

namespace {

template <class Init>
ShaderSprite* makeShaderSprite(Init init) {
    ensureMaterialCommandHandlers();
    using R = ShaderSpriteDrawRecord;
    // A function-local static is initialised once, so the record kind is registered at the first
    // creation and not again.
    static const bool kept = (registerKeptDrawKind({R::kId, R::kSize, R::kTransformChanged, R::kColorPresent}), true);
    (void)kept;
    return makeNode<ShaderSprite>(init);
}

// The program state a chain member's uniforms go to: the head's pass draws with the twin's
// state, a chained pass with its own holder's.
GLProgramState* chainState(ShaderSpriteProxy& twin, int index) {
    // Index 0 is the twin's own holder, and index 2 follows next twice. A chain shorter than the
    // index gives null, and the caller then skips its work.
    MaterialHolderRT2D* holder = &twin.holder();
    for (int i = 0; i < index && holder; ++i) holder = holder->next.get();
    if (!holder) return nullptr;
    if (index > 0) return holder->programState;
    return holder->programState ? holder->programState : twin.getGLProgramState();
}

void postToChainState(ShaderSpriteProxy* twin, int index, std::function<void(GLProgramState&)> work) {
    ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
    // The material records written so far run before the task.
    tasks->postRenderCommandFlush();
    // The state is looked up when the task runs, not when it is posted, because the records
    // flushed just before may still build or replace the holders.
    tasks->postRenderTask([twin, index, work = std::move(work)] {
        if (GLProgramState* state = chainState(*twin, index)) work(*state);
    });
}

constexpr std::uint32_t kGLOne = 1, kGLSrcAlpha = 770, kGLOneMinusSrcAlpha = 771;

}  // namespace

// ---- creation ----

ShaderSprite* ShaderSprite::create(const std::string& file) {
    return makeShaderSprite([&](ShaderSprite* s) { return s->initWithFile(file); });
}

ShaderSprite* ShaderSprite::createWithFileAndRect(const std::string& file, const Rect& rect) {
    return makeShaderSprite([&](ShaderSprite* s) { return s->initWithFile(file, rect); });
}

ShaderSprite* ShaderSprite::createEmpty() {
    return makeShaderSprite([](ShaderSprite* s) { return s->init(); });
}

ShaderSprite* ShaderSprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return makeShaderSprite([&](ShaderSprite* s) { return s->initWithSpriteFrame(frame); });
}

ShaderSprite* ShaderSprite::createWithSpriteFrameName(const std::string& name) {
    // A null frame from the cache is caught by createWithSpriteFrame, so the result is null and no
    // sprite is made.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

ShaderSprite* ShaderSprite::createWithTexture(Texture2D* texture) {
    return makeShaderSprite([&](ShaderSprite* s) { return s->initWithTexture(texture); });
}

ShaderSprite* ShaderSprite::createWithTextureAndRect(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeShaderSprite([&](ShaderSprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

ShaderSprite::~ShaderSprite() {
    if (material_) material_->release();
}

// Installing this twin type is what makes the static_cast in getShaderProxy and writeDrawRecord
// valid.
bool ShaderSprite::initProxy() {
    installProxy(new ShaderSpriteProxy());
    return true;
}

ShaderSpriteProxy* ShaderSprite::getShaderProxy() const { return static_cast<ShaderSpriteProxy*>(proxy_); }

// ---- material ----

MaterialObj2D* ShaderSprite::getOrCreateMaterialObj() {
    if (material_) return material_;
    setMaterialObj(MaterialObj2D::create());
    // The sprite's blend function goes in first, since updateBlendFunc reads the explicit flag and
    // the factors back from the material.
    material_->setBlendFunc(blendFunc_.src, blendFunc_.dst);
    if (keepBlendFunc_) material_->setBlendFuncOmitPremultipliedAlpha(true);
    updateBlendFunc();
    // setMaterialObj has just marked the material as given from outside (2). This one is the
    // sprite's own, so the mark returns to 0 and the material may be dropped once it has no
    // effects.
    sharing_ = 0;
    noteOwnStateChange();
    return material_;
}

void ShaderSprite::setMaterialObj(MaterialObj2D* material) {
    if (material == material_) return;
    // The new material is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (material) material->retain();
    if (material_) material_->release();
    material_ = material;
    sharing_ = 2;
    // The stored counter belongs to the previous material; a chance match with the new one's would
    // make the draw skip building its programs.
    postedShader_ = 0;
    noteOwnStateChange();
    if (material) {
        material->setDirty(true);
        return;
    }
    // Queued ahead of the default program below, so the twin has let go of the old material's
    // holder by the time the plain program arrives.
    if (ShaderSpriteProxy* twin = getShaderProxy())
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->holder().reset(); });
    // Without material the sprite draws as a plain sprite: its default program again.
    updateShader();
}

// More than a getter: it also turns the mark 2 of a material set from outside into 1, which ends
// that material's protection from being dropped.
MaterialObj2D* ShaderSprite::getMaterialObj() {
    // A handed-out material without effects is dropped at the next draw.
    if (material_ && sharing_ != 1) sharing_ = 1, noteOwnStateChange();
    return material_;
}

void ShaderSprite::resetMaterialObj() {
    if (material_) material_->release();
    material_ = nullptr;
    noteOwnStateChange();
    updateShader();
}

// An effectless material is given back unless it draws instances or was set from outside, where
// the owner may still add effects. Returns true whenever the sprite ends up without a material,
// including when it had none before.
bool ShaderSprite::dropUnusedMaterialObj() {
    if (material_ && material_->flags() == kEffectNone && !material_->isInstanceRender() && sharing_ != 2) {
        material_->release();
        material_ = nullptr;
        noteOwnStateChange();
        updateShader();
    }
    return material_ == nullptr;
}

void ShaderSprite::clearEffects() {
    if (!material_) {
        updateShader();
        return;
    }
    // The material stays for now, with no effect kept. If it is the sprite's own, the next draw
    // drops it.
    material_->clearMode(0);
}

// The argument is the mask of effects that survive. material_ must exist, so the setters call
// getOrCreateMaterialObj first.
void ShaderSprite::resetKeeping(std::uint32_t keep) { material_->clearMode(keep); }

// ---- effects ----

void ShaderSprite::setGrey(bool on) {
    getOrCreateMaterialObj();
    // Switching grey clears the other effects except the colour table one; repeating the current
    // value clears nothing.
    if (material_->isGrey() != on) resetKeeping(kEffectTColor);
    material_->setGrey(on);
}

void ShaderSprite::setLight(int32_t level) {
    getOrCreateMaterialObj();
    // Clamped before the comparison, so that asking for 20 twice sets 16 once and returns early
    // the second time.
    level = std::clamp(level, 0, 16);
    if (level == material_->effects().light) return;
    resetKeeping(kEffectTColor);
    material_->setLight(level);
}

void ShaderSprite::setHSL(bool on, int32_t hue, int32_t saturation, int32_t brightness) {
    getOrCreateMaterialObj();
    // Zeroed when off, so that leftover values in the arguments do not look like a change and
    // clear the other effects.
    if (!on) hue = saturation = brightness = 0;
    const auto current = material_->getHSL();
    if (bool(current[0]) != on || current[1] != hue || current[2] != saturation || current[3] != brightness)
        resetKeeping(0);
    material_->setHSL(on, hue, saturation, brightness);
}

// Reads without creating a material; a sprite that lacks the effect reports four zeros.
std::array<int32_t, 4> ShaderSprite::getHSL() const {
    if (!material_ || !(material_->flags() & kEffectHSL)) return {0, 0, 0, 0};
    return material_->getHSL();
}

void ShaderSprite::setBlur(bool on, float radius, float samples) {
    getOrCreateMaterialObj();
    if (!on) radius = 4.0f, samples = 3.0f;
    const bool was = material_->flags() & kEffectBlur;
    // Turning blur on or off clears every other effect. A change of radius or samples while it
    // stays on clears none.
    if (was != on) {
        resetKeeping(0);
    } else {
        const MaterialEffectParams& e = material_->effects();
        // Both the stored values and their whole parts count as unchanged. With 4.5 and 3 stored,
        // calls with (4.5, 3) and (4, 3) return here, while (5, 3) goes on to setBlur.
        if ((radius == std::trunc(e.blurRadius) && samples == std::trunc(e.blurSamples)) ||
            (radius == e.blurRadius && samples == e.blurSamples))
            return;
    }
    material_->setBlur(on, radius, samples);
}

void ShaderSprite::setRepeat(bool on, int32_t type) {
    getOrCreateMaterialObj();
    if (!on) type = 0;
    // A new type while repeat stays on keeps the other effects; switching it on or off keeps grey
    // alone.
    if (bool(material_->flags() & kEffectRepeat) != on) resetKeeping(kEffectGrey);
    material_->setRepeat(on, type);
}

void ShaderSprite::setLowColor(bool on) { getOrCreateMaterialObj()->setLowColor(on); }

bool ShaderSprite::setSimplePal(bool on, const std::array<float, 9>& c) {
    getOrCreateMaterialObj();
    // Clears on each call, even for the same palette or when turning it off. Grey and light
    // survive.
    resetKeeping(kEffectGrey | kEffectLight);
    return material_->setSimplePal(on, c);
}

void ShaderSprite::setTColor(const std::string& name, int32_t r, int32_t g, int32_t b) {
    getOrCreateMaterialObj();
    resetKeeping(kEffectGrey | kEffectLight);
    material_->setTColor(name, r, g, b, isAsyncEnabled());
}

bool ShaderSprite::setTColorEx(const std::string& maskFile, Texture2D* mask, const std::string& name, int32_t r,
                               int32_t g, int32_t b) {
    getOrCreateMaterialObj();
    resetKeeping(kEffectGrey | kEffectLight);
    return material_->setTColorEx(maskFile, mask, name, r, g, b);
}

void ShaderSprite::setCustomEffect(ShaderState* state, bool enableBatchDraw) {
    getOrCreateMaterialObj()->setCustomShader(state, enableBatchDraw);
}

// A key that the cache does not know removes the custom code from an existing material but creates
// none for it. The result is true either way.
bool ShaderSprite::setCustomShaderCode(const std::string& key) {
    if (ShaderCodeContainer* container = ShaderCodeContainer::getShaderCodeFromCache(key))
        getOrCreateMaterialObj()->setCustomShaderCode(container);
    else if (material_)
        material_->setCustomShaderCode(nullptr);
    return true;
}

void ShaderSprite::transferShaderStateUniforms(ShaderState* state) {
    if (state) getOrCreateMaterialObj()->transferShaderStateUniforms(state);
}

void ShaderSprite::setInstanceRender(bool on) { getOrCreateMaterialObj()->setInstanceRender(on); }

void ShaderSprite::updateInstanceMatrices(const std::vector<Mat4>& matrices, bool drawSelf) {
    getOrCreateMaterialObj()->setInstanceMatrices(matrices, drawSelf);
    // The geometry is not posted here; draw does it once and clears the flag, so several updates
    // between two draws cost one upload.
    instanceMatricesChanged_ = true;
}

void ShaderSprite::setPalTexture(Texture2D* texture) {
    // Clearing a palette must not create a material just to hold nothing.
    if (!texture && !material_) return;
    getOrCreateMaterialObj()->setPalTexture(texture);
}

// ---- sprite overrides ----

void ShaderSprite::setTexture(Texture2D* texture) {
    // Read before Sprite::setTexture replaces texture_. The alpha comparison below needs the old
    // texture too, so it also comes before that call.
    const bool wasETC = texture_ && texture_->isETC();
    if (material_ && texture &&
        (texture->getResState() != Texture2D::kResLoaded ||
         (texture_ && texture->hasPremultipliedAlpha() != texture_->hasPremultipliedAlpha())))
        material_->setDirty(true);
    Sprite::setTexture(texture);
    if (texture_ && texture_->getResState() == Texture2D::kResLoaded && texture_->isETC() != wasETC) clearEffects();
}

void ShaderSprite::setBlendFunc(const SpriteBlendFunc& blend) {
    Sprite::setBlendFunc(blend);
    // Remembered even without a material, so that one created later takes over the explicit choice
    // instead of deriving its own factors.
    keepBlendFunc_ = true;
    if (!material_) return;
    material_->setBlendFunc(blend.src, blend.dst);
    material_->setBlendFuncOmitPremultipliedAlpha(true);
}

// The material decides: an explicit blend function is left alone, otherwise the source factor
// follows the texture. Premultiplied colours already contain their alpha and use factor 1; others
// are multiplied by source alpha. The factors are then read back, so sprite and material agree.
void ShaderSprite::updateBlendFunc() {
    Sprite::updateBlendFunc();
    if (!material_) return;
    keepBlendFunc_ = material_->params().explicitBlendFunc != 0;
    if (keepBlendFunc_) return;
    const bool premultiplied = texture_ && texture_->hasPremultipliedAlpha();
    material_->adoptBlendFunc(premultiplied ? kGLOne : kGLSrcAlpha, kGLOneMinusSrcAlpha);
    setOpacityModifyRGB(premultiplied);
    blendFunc_ = {material_->getBlendFunc()[0], material_->getBlendFunc()[1]};
}

void ShaderSprite::syncProxy() {
    // A material posts its own programs; the default one would replace the variant.
    if (!material_) Sprite::syncProxy();
}

// Calls the base version directly and so passes by the material test in syncProxy. Used where the
// default program is wanted again.
void ShaderSprite::updateShader() { Sprite::syncProxy(); }

// ---- drawing ----

bool ShaderSprite::checkShaderTextureReady() {
    // State 2 means that the loaded texture has been applied. Until then each call looks whether
    // loading has finished, and the first one that finds it so does the set-up that needs the real
    // texture.
    if (resState_ != 2) {
        if (spriteFrame_) {
            Texture2D* texture = spriteFrame_->getTexture();
            if (!texture || texture->getResState() != Texture2D::kResLoaded) return false;
            resState_ = 2;
            setSpriteFrame(spriteFrame_);
        } else {
            if (!texture_ || texture_->getResState() != Texture2D::kResLoaded) return false;
            resState_ = 2;
            // An empty rectangle stands for the whole texture, whose size could not be known
            // before it was loaded.
            const Rect rect = rect_.size.isZero() ? textureRectOf(texture_) : rect_;
            setTextureRect(rect, rectRotated_, rect.size);
        }
        contentSizeDirty_ = true;
        updateBlendFunc();
        // Blur and repeat uniforms depend on the texture's pixel size, so they are sent now that
        // it is known.
        if (material_)
            postEffectUniforms();
        else
            updateShader();
        if (isAsyncEnabled()) notifyAsyncDone();
    }
    bool ready = texture_ && texture_->getResState() == Texture2D::kResLoaded;
    if (material_ && (material_->flags() & kEffectTColor)) {
        const MaterialPalState* pal = material_->palStateIfAny();
        // The call stands on the left of the && so that the pending colour table is worked on even
        // while the texture is not ready.
        if (pal && !pal->imageSourced) ready = material_->applyPendingTColor(isAsyncEnabled()) && ready;
    }
    return ready;
}

bool ShaderSprite::materialsForce3DQueue() const {
    for (const MaterialObj2D* m = material_; m; m = m->getNextMaterialObj()) {
        if (m->isForce3DQueue()) return true;
        // Materials can form a ring. For A, B, A the loop looks at A and B and stops, where a
        // plain null test would go round forever.
        if (m->getNextMaterialObj() == material_) break;
    }
    return false;
}

// Compares the exact class: a derived class may override visit or draw, which the short visit
// would pass over.
bool ShaderSprite::hasOwnLeanVisit() const { return typeid(*this) == typeid(ShaderSprite); }

// Each condition rules out work that the short visit leaves undone: chains, colour tables,
// instances, the 3D queue, unposted counters, and dropping an effectless material.
bool ShaderSprite::materialAllowsLeanVisit() const {
    const MaterialObj2D* m = material_;
    return m && !m->getNextMaterialObj() && !(m->flags() & kEffectTColor) && !m->isInstanceRender() &&
           !m->isForce3DQueue() && m->shaderCounter() == postedShader_ && m->paramCounter() == postedParams_ &&
           !(m->flags() == kEffectNone && sharing_ != 2);
}

LeanVisit ShaderSprite::visitOwnLean(SpriteVisitRun& run) {
    // The material and the sprite's own fields are looked at again only after a change of any
    // material or of those fields: in a steady frame the visit reads none of them.
    const std::uint32_t epoch = sharedDrawStateEpoch();
    // The epoch is stored on success alone, so a declined sprite is tested again at its next
    // visit. Code that changes material_, sharing_ or the posted counters must call
    // noteOwnStateChange, or an outdated answer stays in use.
    if (ownLeanEpoch_ != epoch) {
        if (!materialAllowsLeanVisit()) return LeanVisit::kDeclined;
        ownLeanEpoch_ = epoch;
    }
    // Linked to no canvas (a lean candidate): no sink to record.
    auto draw = [this](const Mat4& transform, std::uint32_t flags, const SpriteDrawPass& pass)
                    __attribute__((always_inline)) {
        flushPolygonToProxy();
        updateInsideBounds(transform, flags, pass.frustum);
        writeDrawRecord(transform, flags, *pass.buffer, pass.rtPass, nullptr);
    };
    // A plain camera pass, as the children loop does for plain sprites: without the pass's tests.
    return run.isPlainPass() ? visitLeanWith<true>(run, draw) : visitLeanWith<false>(run, draw);
}

void ShaderSprite::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (visitAloneLean(parentTransform, parentFlags)) return;
    // This road's records are never kept.
    retainable_ = false;
    // Done before the visibility test, so a hidden sprite still finishes its set-up and reports
    // the end of an asynchronous load.
    const bool ready = checkShaderTextureReady();
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (flags & visit_flag::kDirtyMask) {
        updateClipCulling();
        onVisitTransformDirty();
    }
    const bool visitable = isVisitableByVisitingCamera();
    // Set before updateVisitFlags and the children's visit, so that both see the sprite as depth
    // sorted.
    if (visitable && materialsForce3DQueue()) flags |= visit_flag::kDepthSorted;
    if (!updateVisitFlags(visitable, flags)) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    visitChildrenAndDraw(visitable && clipVisible_ && ready, flags);
    director->popMatrix(MatrixStack::ModelView);
}

void ShaderSprite::draw(const Mat4& transform, std::uint32_t flags) {
    if (!texture_ || texture_->getResState() != Texture2D::kResLoaded) return;
    if (!material_ || !material_->isInstanceRender()) {
        flushPolygonToProxy();
        // This may set material_ to null, which is why it is tested again below to choose the way
        // of drawing.
        dropUnusedMaterialObj();
    } else if (instanceMatricesChanged_) {
        PolygonInfo quad;
        // A sprite without a polygon of its own offers its quad's corners as the base shape, which
        // is posted together with the matrices.
        if (polygon_.vertCount == 0) quad.setQuad(&quad_.tl);
        (polygon_.vertCount ? polygon_ : quad).postTriangles(&proxy_->polygon(), *material_->instanceMatrices());
        instanceMatricesChanged_ = false;
    }
    // Has to come before the draw record, which is left out according to the result.
    updateInsideBounds(transform, flags);
    if (material_)
        drawWithMaterial(transform, flags);
    else
        addDrawCommand(transform, flags);
}

void ShaderSprite::postMaterialChain(bool rebuild) {
    // The head is posted with false and the chained materials with true. The counters are taken
    // from the head after posting and stand for the whole chain.
    material_->postToRenderThread(false, this, rebuild);
    postedShader_ = material_->shaderCounter();
    postedParams_ = material_->paramCounter();
    noteOwnStateChange();
    // A script-made ring is posted once round.
    for (MaterialObj2D* m = material_->getNextMaterialObj(); m && m != material_; m = m->getNextMaterialObj())
        m->postToRenderThread(true, this, rebuild);
}

void ShaderSprite::drawWithMaterial(const Mat4& transform, std::uint32_t flags) {
    if (!texture_ || texture_->getResState() != Texture2D::kResLoaded) return;
    // Only the head's counters are compared below, so the chain has to be folded into them first.
    material_->foldChainCounters();
    // With shader counter 3 posted and still 3, but parameters gone from 7 to 8, the chain is
    // posted without a rebuild. A changed shader counter rebuilds as well.
    const bool rebuild = material_->shaderCounter() != postedShader_;
    if (rebuild || material_->paramCounter() != postedParams_) {
        postMaterialChain(rebuild);
        // Comes after the chain, because the uniforms are written into the program states that the
        // posted chain sets up.
        postEffectUniforms();
    }
    writeDrawRecord(transform, flags, *getCommandBuffer(), isRenderTargetActive(), connectedCanvasSink(this));
}

inline void ShaderSprite::writeDrawRecord(const Mat4& transform, std::uint32_t flags, ZQCommandBuffer& buffer,
                                          bool rtPass, const void* canvas) {
    using R = ShaderSpriteDrawRecord;
    // The bounds test speaks for the camera's view, so a sprite drawn into a render target is
    // recorded whatever it says.
    if (!rtPass && !insideBounds_) return;
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    // Leaving here keeps transformChanged_ set, so the change is still reported by the next record
    // that gets written.
    if (!record) return;
    writeCommandField(record, R::kTwin, static_cast<ShaderSpriteProxy*>(proxy_));
    writeCommandField(record, R::kCanvas, canvas);
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kDrawOrderKey, drawOrderKey_);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
    writeCommandField(record, R::kColor, rtPass ? renderTargetColour() : std::array<std::uint8_t, 4>{});
    const bool changed = rtPass || transformChanged_;
    // A render-target pass reports a change each time but leaves the flag alone; clearing it there
    // would hide the move from the following camera pass.
    if (!rtPass) transformChanged_ = false;
    writeCommandField(record, R::kTransformChanged, std::uint32_t(changed ? 1 : 0));
    // The colour bytes count in a render-target pass only; otherwise they are zero and marked
    // absent.
    record[R::kColorPresent] = rtPass ? 1 : 0;
}

void ShaderSprite::postEffectUniforms() {
    ShaderSpriteProxy* twin = getShaderProxy();
    if (!twin || !texture_) return;
    const float W = float(texture_->getPixelsWide()), H = float(texture_->getPixelsHigh());
    int index = 0;
    // index counts along with the materials, so that chainState finds the holder at the same place
    // in the twin's chain.
    for (MaterialObj2D* m = material_; m; m = m->getNextMaterialObj(), ++index) {
        if (m->flags() & kEffectBlur)
            postToChainState(twin, index, [W, H](GLProgramState& s) { s.setUniformVec2("resolution", W, H); });
        // The size test guards the divisions by W and H below.
        if ((m->flags() & kEffectRepeat) && W > 0 && H > 0) {
            const float f = Director::getInstance()->getContentScaleFactor();
            // A frame gives its rectangle in pixels, while the sprite's own is in points and is
            // scaled: a width of 32 at factor 2 becomes 64.
            Rect r = spriteFrame_ ? spriteFrame_->getRectInPixels()
                                  : Rect(rect_.origin.x * f, rect_.origin.y * f, rect_.size.width * f, rect_.size.height * f);
            // Copied before the strip is narrowed, so u_contentSize keeps the full size.
            const Size size = r.size;
            // A rotated region lies on its side in the texture, so its width is measured against
            // the texture's height and its height against the width.
            const float D = rectRotated_ ? H : W, E = rectRotated_ ? W : H;
            // A thin strip is pulled half a texel in at each end so that repeats do not bleed.
            if (r.size.width / D < 0.4f && r.size.width >= 2) r.origin.x += 0.5f, r.size.width -= 1;
            if (r.size.height / E < 0.4f && r.size.height >= 2) r.origin.y += 0.5f, r.size.height -= 1;
            const int rotated = rectRotated_ ? 1 : 0;
            // Unrotated, with W 256 and a strip 64 wide at x 0: 64 / 256 = 0.25 is below 0.4, so x
            // becomes 0.5 and the width 63. The shader gets 0.5 / 256 as start and 63 / 256 as
            // extent. The values are captured by copy, since the task runs later on the render
            // thread.
            postToChainState(twin, index, [r, size, W, H, D, E, rotated](GLProgramState& s) {
                s.setUniformVec4("u_texCoords", r.origin.x / W, r.origin.y / H, r.size.width / D, r.size.height / E);
                s.setUniformVec2("u_contentSize", size.width, size.height);
                s.setUniformInt("u_isTexRotated", rotated);
            });
        }
        if (m->getNextMaterialObj() == material_) break;
    }
}

}  // namespace engine
