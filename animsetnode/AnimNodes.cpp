// The node of every animation type, and the block's size line by type.
#include <string>

#include "animsetnode/AnimEffects.h"
#include "effects/Effect3D.h"
#include "animsetnode/AnimParticles.h"
#include "animsetnode/AnimPicture.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/AnimSprites.h"
#include "animsetnode/OneAnim.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/ScissorNode.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineAnimationManager.h"
#include "sprite3d/Sprite3D.h"
#include "spritex/AdvanceSprite.h"

namespace engine::extension {

namespace {

// Sets naming themselves, or cycles of sets, stop here.
constexpr int kMaxNestedSets = 16;
// The depth of nested loads in progress, not the number of nested sets alive.
int g_nestedSets = 0;

// Bundles the arguments of one createNode call. It holds references, so it must not outlive that
// call or be stored with a node.
struct NodeSpec {
    const std::vector<std::string>& arguments;
    const std::vector<std::string>& sheets;
    const BlendData& blend;
    std::uint32_t flags;
    SetFileLine line;  // the Args line, to report a frame no sheet has

    // Needs at least one argument; node types that read it must not be created from an empty list.
    const std::string& first() const { return arguments.front(); }
    bool shader() const { return (flags & kAnimShaderSprites) != 0; }
    bool async() const { return (flags & kAnimAsync) != 0; }
    std::string frameName() const { return frameNameOf(first(), (flags & kAnimFullFrameNames) != 0); }
    // The picture, for a non-empty frame name.
    void picture(Node* node) const {
        // The name is empty when the path ends in a slash and full names are off: "a/b/" leaves
        // nothing after the last slash. The node then stays without a picture.
        const std::string name = frameName();
        if (!name.empty()) setSpritePicture(node, name, first(), sheets, async(), blend, line);
    }
};

// Passes null through, so a failed create can be handed straight on to the caller.
template <class T>
T* withBlend(T* node, const BlendData& blend) {
    if (node) applyBlendData(node, blend);
    return node;
}

// The picture goes first and the block's blend on top of it. A picture that arrives later carries
// its own copy of the blend, handed over in picture().
template <class T>
T* pictured(T* node, const NodeSpec& spec) {
    if (node) spec.picture(node);
    return withBlend(node, spec.blend);
}

Node* nestedSet(const NodeSpec& spec) {
    // Depths 0 to 15 load and the call that finds 16 is refused, which ends a cycle with a null
    // node and a log line.
    if (g_nestedSets >= kMaxNestedSets) {
        logError("CAnimSet: nested animation sets deeper than %d levels: %s", kMaxNestedSets, spec.first().c_str());
        return nullptr;
    }
    CAnimSet* set = CAnimSet::create();
    // Raised only around the load, so sets side by side do not add up: three siblings under one
    // set all load at the same depth. The decrement must be reached after each load, or later sets
    // would run into the limit early. The set is returned whatever the load gave.
    ++g_nestedSets;
    set->initWithFile(spec.first(), spec.flags);
    --g_nestedSets;
    return set;
}

Node* advanceSprite(const NodeSpec& spec) {
    AdvanceSprite* sprite = AdvanceSprite::create();
    if (!sprite) return nullptr;
    // Set before the configuration is loaded, so that the load already runs under it.
    if (spec.async()) sprite->setAsyncCallback(true, nullptr);
    if (!sprite->loadAnimConfig(spec.first())) return nullptr;  // the pool deletes it
    if (!animSetLimits().noBlend) applyBlendData(sprite, spec.blend);
    return sprite;
}

Node* clippingNode(const NodeSpec& spec) {
    ClippingNode* clip = ClippingNode::create();
    if (!clip) return nullptr;
    // The word "0" asks for a plain opaque white layer as the stencil; other words name a picture
    // whose shape clips.
    if (spec.first() != "0") {
        Sprite* stencil = Sprite::create();
        const std::string name = spec.frameName();
        // The async argument is false whatever the flags say, so the stencil's picture is looked
        // up before the node is handed out.
        if (stencil && !name.empty()) setSpritePicture(stencil, name, spec.first(), spec.sheets, false, spec.blend, spec.line);
        if (stencil) stencil->setIgnoreAnchorPointForPosition(true);
        clip->setStencil(stencil);
        // Lets the picture's alpha shape the clip: stencil pixels at or below 0.3 do not count.
        clip->setAlphaThreshold(0.3f);
    } else {
        clip->setStencil(LayerColor::create(Color4B{255, 255, 255, 255}));
    }
    return clip;
}

// The factory under config["COneAnim"][type] is called with the arguments, the sheets, the
// blend triple and the flags; it must answer a wrapper of a live engine node.
Node* scriptNode(int type, const NodeSpec& spec, PyObject** scriptRef) {
    if (!animPyConfig()) return nullptr;
    Python::PyRef key = Python::PyRef::steal(PyLong_FromLong(type));
    PyObject* factory = animPyFactory("COneAnim", key.get());
    if (!factory) return nullptr;
    auto strings = [](const std::vector<std::string>& words) {
        // The tuple takes over each string's reference. Bytes that are not valid UTF-8 are
        // replaced rather than raising an error, and a tuple that could not be made skips the loop
        // and comes back null.
        PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(words.size()));
        for (std::size_t i = 0; tuple && i < words.size(); ++i)
            PyTuple_SET_ITEM(tuple, i, PyUnicode_DecodeUTF8(words[i].data(), words[i].size(), "replace"));
        return tuple;
    };
    // "N" hands the two tuples over without a further reference, so they must not be released
    // here. The blend values arrive in the factory as one nested tuple, making four arguments in
    // all.
    Python::PyRef result = Python::PyRef::steal(PyObject_CallFunction(
        factory, "NN(kkk)k", strings(spec.arguments), strings(spec.sheets), static_cast<unsigned long>(spec.blend.equation),
        static_cast<unsigned long>(spec.blend.src), static_cast<unsigned long>(spec.blend.des),
        static_cast<unsigned long>(spec.flags)));
    if (!result) {
        PyErr_Print();
        return nullptr;
    }
    // A result that is not a live engine node is refused, and its reference goes with the local
    // PyRef.
    auto* node = dynamic_cast<Node*>(Python::liveRef(result.get()));
    if (!node) return nullptr;
    // Done only once the node is known to be good. The reference then moves to the caller through
    // scriptRef, which must not be null for script types and has to be released by whoever
    // receives it.
    reinterpret_cast<Python::PyRefObject*>(result.get())->entrusted = 1;
    *scriptRef = result.release();
    return node;
}

// Skeleton file, then the atlas when the line has exactly two words; otherwise the first
// ".atlas" sheet. The other sheets hold frames the skeleton's attachments may name.
Node* newSpineNode(const NodeSpec& spec) {
    std::string atlas = spec.arguments.size() == 2 ? spec.arguments[1] : std::string();
    for (const std::string& sheet : spec.sheets) {
        // Runs before the skeleton is initialised below, so the frames are in the cache by then.
        // An atlas given on the line wins over the sheets, and a second ".atlas" sheet is passed
        // over.
        if (sheet.find(".atlas") == std::string::npos) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        else if (atlas.empty()) atlas = sheet;
    }
    spine::SpineAnimationManager* manager = spine::SpineAnimationManager::getInstance();
    spine::SpineAnimation* node = manager->createAnimation(spine::SpineAnimation::kExtended, false);
    if (!node) return nullptr;
    manager->initWithFile(node, spec.first(), atlas, 1, false);
    // One factor other than 0 is enough to replace the node's blend function; the block's equation
    // is not used for skeletons.
    if (!animSetLimits().noBlend && (spec.blend.src != 0 || spec.blend.des != 0))
        node->setBlendFunc({spec.blend.src, spec.blend.des});
    return node;
}

template <class Stretchy>
Node* stretchy(const NodeSpec& spec) {
    return pictured(Stretchy::create(), spec);
}

}  // namespace

// Answers null for type 0, for types without a case and when a node cannot be made, so callers
// must expect it. scriptRef is written only for types 100 to 127, and only on success. The shader
// flag picks the class for types 1, 4 and 10, while 9 and 11 are the shader versions whatever the
// flags say.
Node* COneAnim::createNode(int type, const std::vector<std::string>& arguments, const std::vector<std::string>& sheets,
                           const BlendData& blend, std::uint32_t flags, PyObject** scriptRef,
                           const SetFileLine& line) {
    const NodeSpec spec{arguments, sheets, blend, flags, line};
    switch (type) {
    case 1:
        if (spec.shader()) return pictured(ShaderSprite::createEmpty(), spec);
        return pictured(Sprite::create(), spec);
    case 9: return pictured(ShaderSprite::createEmpty(), spec);
    case 4:
        if (spec.shader()) return pictured(CBroShaderSprite::create(), spec);
        return pictured(CBroSprite::create(), spec);
    case 5: {
        CAniSprite* sprite = CAniSprite::create();
        if (!sprite) return nullptr;
        spec.picture(sprite);
        // This class has an additive switch of its own, used for exactly this pair of factors;
        // other pairs are not applied here. The colour is refreshed after the switch changes.
        if (blend.src == 770 && blend.des == 1) {
            sprite->setAdditive(true);
            sprite->updateColor();
        }
        return sprite;
    }
    case 7: return advanceSprite(spec);
    case 8: return nestedSet(spec);
    case 10:
        if (spec.shader()) return stretchy<StretchySpriteOverShader>(spec);
        return stretchy<StretchySpriteOverSprite>(spec);
    case 11: return stretchy<StretchySpriteOverShader>(spec);
    case 2:
    case 3: return createParticleAnim(type == 3, spec.first(), sheets, blend, spec.async());
    case 6: return newSpineNode(spec);
    case 12: return createAnimEffect(spec.arguments);
    case 13: return ScissorNode::create();
    case 14: return clippingNode(spec);
    case 15: return Sprite3D::create(spec.first());
    default:
        if (type >= 100 && type <= 127) return scriptNode(type, spec, scriptRef);
        return nullptr;
    }
}

// Types without a case ignore the size line, so their nodes keep the size their content gives
// them.
void COneAnim::setSizeForType(int type, Node* node, Size size, std::uint32_t flags) {
    if (!node) return;
    switch (type) {
    case 0:
    case 13: node->setContentSize(size); break;
    case 10:
        // Type 10 may be either stretchy class. The shader one takes the size only while the
        // shader flag is set, the same flag that made createNode choose it.
        if (auto* s = dynamic_cast<StretchySpriteOverSprite*>(node)) s->setTargetSize(size);
        else if (auto* h = dynamic_cast<StretchySpriteOverShader*>(node); h && (flags & kAnimShaderSprites))
            h->setTargetSize(size);
        break;
    case 11:
        if (auto* h = dynamic_cast<StretchySpriteOverShader*>(node)) h->setTargetSize(size);
        break;
    case 14:
        node->setContentSize(size);
        // The stencil gets the size too, so the clipped area follows the node and not the size the
        // stencil was created with.
        if (auto* clip = dynamic_cast<ClippingNode*>(node); clip && clip->getStencil())
            clip->getStencil()->setContentSize(size);
        break;
    default: break;
    }
}

// Changes the two factors only and leaves the equation as it was. Modes outside 1 to 3 clear both
// factors.
void BlendData::setMode(int mode) {
    switch (mode) {
    case 1: src = 770, des = 1; break;
    case 2: src = 1, des = 1; break;
    case 3: src = 768, des = 771; break;
    default: src = des = 0; break;
    }
}

// A stretchy node is not a sprite itself, so the blend goes to its inner sprite; nodes of other
// classes are left alone. An equation of 0 keeps the sprite's own, and the factors are judged
// separately, so a block may set one without the other.
void applyBlendData(Node* node, const BlendData& blend) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) {
        if (auto* s = dynamic_cast<StretchySpriteOverSprite*>(node)) sprite = s->getInner();
        else if (auto* h = dynamic_cast<StretchySpriteOverShader*>(node)) sprite = h->getInner();
    }
    if (!sprite) return;
    if (blend.equation != 0) sprite->setBlendEquation(blend.equation);
    if (blend.hasFactors()) sprite->setBlendFunc({blend.src, blend.des});
}

}  // namespace engine::extension
