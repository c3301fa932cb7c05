/*
 * Translates a renderer object of a particle script into the renderer of the system that encloses
 * it. The system must already be translated, since its material name and script file decide the
 * texture path, and its node's context is how it is reached. A creator from a replaceable table
 * makes the renderer, which then takes depth and blend settings from the material and is given to
 * the system. Missing materials and textures are logged but do not by themselves stop the
 * translation.
 */
#include "particles3d/PURendererTranslator.h"

#include <map>

#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PURendererCreators.h"
#include "particles3d/PURender.h"
#include "particles3d/PUScriptValues.h"
#include "particles3d/PUTexturePaths.h"

namespace engine {
namespace {

// The table is filled on first use and returned by reference, so setCreator changes the same map
// that create searches.
std::map<std::string, PURendererCreator>& creators() {
    static std::map<std::string, PURendererCreator> table = DefaultPURendererCreators();
    return table;
}

bool isKnownType(const std::string& type) {
    for (const char* name : {"Billboard", "Entity", "Box", "Sphere", "Beam", "RibbonTrail"})
        if (type == name) return true;
    return false;
}

PURender* create(const std::string& type, const PURendererRequest& request) {
    auto it = creators().find(type);
    return it == creators().end() ? nullptr : it->second(request);
}

// The texture loader names the image it could not load; this names the material line that asked.
void reportTextureNotLoaded(const PUMaterial& material, const std::string& texturePath) {
    // The texture cache is the evidence here, so this must run after the creator has had its
    // chance to load the image.
    if (material.textureFile.empty() || TextureCache::getInstance()->getTextureForKey(texturePath)) return;
    const bool there = FileUtils::getInstance()->isFileExist(texturePath);
    logFileMistake(material.fileName, "line " + std::to_string(material.textureLine),
                   "texture " + quotedWord(material.textureFile),
                   "an image file (" + texturePath + (there ? " does not read as an image)" : " is not there)"));
}

// A material name no loaded material file defines: the renderer goes without texture and blend.
void reportMaterialNotFound(const PUScriptTree& tree, const PUScriptNode& renderer, const std::string& name) {
    if (name.empty()) return;
    // Falls back to the renderer's own line; a material property in the enclosing system gives a
    // better one, the last if there are several.
    int line = renderer.line;
    for (const auto& child : renderer.parent->children)
        if (!child->isObject() && child->name == "material") line = child->line;
    const std::vector<std::string> known = PUMaterialCache::getInstance()->materialNames();
    logFileMistake(tree.file, "line " + std::to_string(line), "material " + quotedWord(name),
                   nearestKnownKey(known, [](const std::string& known) { return std::string_view(known); }, name,
                                   "a material of the material files loaded (" +
                                       (known.empty() ? std::string("none is") : joinedNames(known)) + ")"));
}

}  // namespace

// Replaces an existing entry or adds one, for later translations only. A type outside isKnownType
// is still refused before the table is searched.
void PURendererTranslator::setCreator(const std::string& type, PURendererCreator creator) {
    creators()[type] = std::move(creator);
}

PURender* PURendererTranslator::translate(const PUScriptTree& tree, PUScriptNode& node) {
    // Cleared first so that every early return leaves the node marked as having no renderer.
    node.context = nullptr;
    if (node.values.empty() || !node.parent || !node.parent->context) return nullptr;
    const std::string& type = node.values[0];
    if (!isKnownType(type)) return nullptr;
    // The cast is unchecked: the parent's context must hold a particle system.
    auto& system = *static_cast<PUParticleSystem3D*>(node.parent->context);

    PUMaterial* material = PUMaterialCache::getInstance()->getMaterial(system.getMaterialName());
    if (!material) reportMaterialNotFound(tree, node, system.getMaterialName());
    const std::string folder = PUTexturePaths::folderFor(system.getScriptFile());
    PURendererRequest request{node, system, material ? folder + material->textureFile : std::string(), {}};
    if (type == "Entity") {
        const PUScriptNode* mesh = nullptr;
        for (const auto& child : node.children)
            if (!child->isObject() && child->name == "mesh_name") mesh = child.get();
        // The last mesh_name counts, and without exactly one value in it there is no model to
        // load, so no renderer is made.
        if (!mesh || !singleValue(*mesh)) return nullptr;
        request.modelPath = folder + PUTexturePaths::modelFileFor(mesh->values[0]);
    }

    PURender* render = nullptr;
    if (type == "Entity" || !material) {
        render = create(type, request);
    } else if (system.isUseOldTexture()) {
        render = create(type, request);
        Texture2D* texture = TextureCache::getInstance()->addImage(request.texturePath);
        // Premultiplied colour already contains its alpha: red at half alpha is stored as 0.5, and
        // a source-alpha factor would halve it again to 0.25. GL_ONE avoids that, and being
        // written into the material it also reaches the renderer's setBlendFunc below.
        if (texture && texture->hasPremultipliedAlpha()) {
            material->blendSrc = GL_ONE;
            system.setOpacityModifyRGB(true);
            system.setBlendFunc({material->blendSrc, material->blendDst});
        }
    } else {
        Configuration* config = Configuration::getInstance();
        // The switch belongs to the shared configuration, so it is off only while the creator runs
        // and must be on again before other images load.
        config->setImageNeedPremultipliedAlpha(false);
        render = create(type, request);
        config->setImageNeedPremultipliedAlpha(true);
    }
    // The model renderer loads its texture with each particle's model, later.
    if (material && type != "Entity") reportTextureNotLoaded(*material, request.texturePath);
    if (!render) return nullptr;

    if (material) {
        render->setDepthTest(material->depthTest);
        render->setDepthWrite(material->depthWrite);
        render->setBlendFunc({material->blendSrc, material->blendDst});
        render->setRenderType(type);
    }
    system.setRender(render);
    // The first render_queue_group that reads as an unsigned number sets the order; unreadable
    // ones are passed over and later ones ignored.
    for (const auto& child : node.children) {
        if (child->isObject() || child->name != "render_queue_group") continue;
        const std::string* word = singleValue(*child);
        if (auto order = word ? parseScriptUnsigned(*word) : std::nullopt) {
            system.setLocalZOrder(int(*order));
            break;
        }
    }
    node.context = render;
    return render;
}

}  // namespace engine
