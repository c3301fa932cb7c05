/*
 * Keeps one shared, reference-counted map from string key to linked shader program and fills it
 * from a fixed table of defaults when the instance is first requested. Each default is built from
 * two sources, linked and given its uniform data before it enters the map, where lookups by key
 * find it. The map owns one reference per non-null entry, and a second list holds another on each
 * loaded default, which is what the removal methods rely on. The helpers at the end build
 * collision-free keys and splice code into shader source.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ShaderSources.h"

namespace engine {

namespace {

GLProgramCache* g_instance = nullptr;

// One row of the default table. The sources are held as addresses of the string pointers, so the
// text is read when the program is built, not when the table is initialized.
struct DefaultProgram {
    int type;
    const char* key;
    const char* const* vertex;
    const char* const* fragment;
};

using namespace shaders;
namespace key = program_key;
using C = GLProgramCache;

// In load order.
const DefaultProgram kDefaults[] = {
    {C::kPositionTextureColor, key::kPositionTextureColor, &ShaderPositionTextureColor_vert, &ShaderPositionTextureColor_frag},
    {C::kPositionTextureColor_noMVP, key::kPositionTextureColor_noMVP, &ShaderPositionTextureColor_noMVP_vert,
     &ShaderPositionTextureColor_noMVP_frag},
    {C::kPositionTextureColor_noMVP_Map_Color, key::kPositionTextureColor_noMVP_Map_Color,
     &ShaderPositionTextureColor_noMVP_Map_Color_vert, &ShaderPositionTextureColor_noMVP_Map_Color_frag},
    {C::kPositionTextureColorAlphaTest, key::kPositionTextureColorAlphaTest, &ShaderPositionTextureColor_vert,
     &ShaderPositionTextureColorAlphaTest_frag},
    {C::kPositionTextureColorAlphaTestNoMV, key::kPositionTextureColorAlphaTestNoMV,
     &ShaderPositionTextureColor_noMVP_vert, &ShaderPositionTextureColorAlphaTest_frag},
    {C::kPositionColor, key::kPositionColor, &ShaderPositionColor_vert, &ShaderPositionColor_frag},
    {C::kPositionColorTexAsPointsize, key::kPositionColorTexAsPointsize, &ShaderPositionColorTexAsPointsize_vert,
     &ShaderPositionColor_frag},
    {C::kPositionColor_noMVP, key::kPositionColor_noMVP, &ShaderPositionTextureColor_noMVP_vert, &ShaderPositionColor_frag},
    {C::kPositionTexture, key::kPositionTexture, &ShaderPositionTexture_vert, &ShaderPositionTexture_frag},
    {C::kPositionTexture_uColor, key::kPositionTexture_uColor, &ShaderPositionTexture_vert,
     &ShaderPositionTexture_uColor_frag},
    {C::kPositionTextureA8Color, key::kPositionTextureA8Color, &ShaderPositionTextureA8Color_vert,
     &ShaderPositionTextureA8Color_frag},
    {C::kPosition_uColor, key::kPosition_uColor, &ShaderPosition_uColor_vert, &ShaderPositionColor_frag},
    {C::kPositionLengthTextureColor, key::kPositionLengthTextureColor, &ShaderPositionLengthTextureColor_vert,
     &ShaderPositionLengthTextureColor_frag},
    {C::kLabel, key::kLabel, &ShaderPositionTextureA8Color_vert, &ShaderLabel_frag},
    {C::kLabelOutline, key::kLabelOutline, &ShaderPositionTextureA8Color_vert, &ShaderLabelOutline_frag},
    {C::kLabelDFNormal, key::kLabelDFNormal, &ShaderPositionTextureA8Color_vert, &ShaderLabelDFNormal_frag},
    {C::kLabelDFGlow, key::kLabelDFGlow, &ShaderPositionTextureA8Color_vert, &ShaderLabelDFGlow_frag},
    {C::kLabelBatch, key::kLabelBatch, &ShaderPositionTextureA8Color_vert, &ShaderLabelBatch_frag},
    {C::kLabelFreeType, key::kLabelFreeType, &ShaderPositionTextureColor_noMVP_vert, &ShaderLabeLFreeType_frag},
    {C::k3DParticleColor, key::k3DParticleColor, &Shader3DParticle_vert, &Shader3DParticleColor_frag},
    {C::k3DParticleTexture, key::k3DParticleTexture, &Shader3DParticle_vert, &Shader3DParticleTexture_frag},
    {C::kETCPositionTextureColor, key::kETCPositionTextureColor, &ShaderETCPositionTextureColor_vert,
     &ShaderETCPositionTextureColor_frag},
    {C::kETCPositionTextureColor_noMVP, key::kETCPositionTextureColor_noMVP, &ShaderETCPositionTextureColor_noMVP_vert,
     &ShaderETCPositionTextureColor_frag},
};

// Searches by type because the row position does not match the enum value: the enum has gaps, and
// kPositionTextureColor_noMVP_Map_Color (45) sits in the third row.
const DefaultProgram* findDefault(int type) {
    for (const DefaultProgram& entry : kDefaults)
        if (entry.type == type) return &entry;
    return nullptr;
}

void appendEscaped(std::string& key, std::string_view part) {
    for (char c : part) {
        // The backslash must be escaped as well as the delimiter. Otherwise the parts "a\" and "b"
        // would join to a\|b, the same text as the single part "a|b"; with it they give a\\|b.
        if (c == '|' || c == '\\') key += '\\';
        key += c;
    }
}

// The delimiter never occurs unescaped inside a part.
template <class Parts>
std::string joinKey(std::string_view base, const Parts& parts) {
    // The base is copied unescaped, so only the parts are protected. An empty list returns the
    // base alone, while one empty part still adds a delimiter.
    std::string key(base);
    for (std::string_view part : parts) {
        key += '|';
        appendEscaped(key, part);
    }
    return key;
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!g_instance) {
        // The pointer is set before the defaults load, so a nested getInstance during loading gets
        // this object instead of starting another load.
        g_instance = new GLProgramCache();
        g_instance->loadDefaultGLPrograms();
    }
    return g_instance;
}

void GLProgramCache::destroyInstance() {
    if (!g_instance) return;
    GLProgramCache* cache = g_instance;
    // Cleared before the release so the global never refers to a cache being destroyed. A later
    // getInstance builds a new cache and compiles the defaults again.
    g_instance = nullptr;
    cache->release();
}

GLProgramCache::~GLProgramCache() {
    // A default still in the map is released twice here, once per container. Map entries can be
    // null after addGLProgram stored a null; defaults_ holds no nulls.
    for (auto& [key, program] : programs_)
        if (program) program->release();
    for (GLProgram* program : defaults_) program->release();
}

// Returns a borrowed pointer without retaining it. Null means either an absent key or a key stored
// with a null program.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = programs_.find(key);
    if (it != programs_.end() && it->second == program) return;
    // Checked before the old entry is touched, so a failed program leaves the one already under
    // this key in place.
    if (program && program->getProgram() == 0) {
        logError("GLProgramCache: program for key %s did not link; not cached", key.c_str());
        return;
    }
    if (it != programs_.end()) {
        if (it->second) it->second->release();
        // A null program empties an existing entry but keeps its key; for an absent key nothing is
        // added.
        if (!program) {
            it->second = nullptr;
            return;
        }
        programs_.erase(it);
    }
    if (!program) return;
    // The map takes its own reference, so the caller's stays the caller's to release.
    program->retain();
    programs_[key] = program;
}

void GLProgramCache::removeGLProgram(const std::string& key) {
    auto it = programs_.find(key);
    if (it == programs_.end()) return;
    if (it->second) it->second->release();
    programs_.erase(it);
}

void GLProgramCache::removeNormalKeyPrograms() {
    for (auto it = programs_.begin(); it != programs_.end();) {
        // A case-sensitive match anywhere in the key, so "Shader3DPositionNormalTexture" is
        // removed.
        if (it->first.find("Normal") == std::string::npos) {
            ++it;
            continue;
        }
        if (it->second) it->second->release();
        it = programs_.erase(it);
    }
}

void GLProgramCache::removeUnusedPrograms() {
    for (auto it = programs_.begin(); it != programs_.end();) {
        // A count of 1 means only this map entry holds the program. Defaults stay because
        // defaults_ holds a second reference, and so does a program stored under two keys. Null
        // entries are kept.
        if (!it->second || it->second->getReferenceCount() != 1) {
            ++it;
            continue;
        }
        it->second->release();
        it = programs_.erase(it);
    }
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (const DefaultProgram& entry : kDefaults) {
        auto* program = new GLProgram();
        if (!loadDefaultGLProgram(program, entry.type)) {
            // Reported by the program; drawing with it would select program 0.
            logError("GLProgramCache: default program %s failed; not cached", entry.key);
            program->release();
            continue;
        }
        programs_[entry.key] = program;
        // The creation reference belongs to the map entry; this one belongs to defaults_, so
        // removing the key does not destroy the program.
        program->retain();
        defaults_.push_back(program);
    }
}

bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    const DefaultProgram* entry = findDefault(type);
    if (!entry) return false;
    if (!program->initWithByteArrays(*entry->vertex, *entry->fragment)) return false;
    // An attribute binding takes effect only at the next link, so this has to come between
    // initialization and link.
    if (type == kPosition_uColor) program->bindAttribLocation("aVertex", 0);
    if (!program->link()) return false;
    // Needs a linked program, since uniform locations are assigned by linking.
    program->updateUniforms();
    if (isDebugCheckEnabled())
        if (GLenum error = glGetError())
            logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/GLProgramCache",
                       "engine::GLProgramCache::loadDefaultGLProgram", __LINE__);
    return true;
}

std::string GLProgramCache::makeProgramKey(std::string_view base, std::initializer_list<std::string_view> parts) {
    return joinKey(base, parts);
}

std::string GLProgramCache::makeProgramKey(std::string_view base, const std::vector<std::string>& parts) {
    return joinKey(base, parts);
}

// Encloses the part on both sides: appending "a|b" to "X" gives X|a\|b|.
void GLProgramCache::appendDelimitedKeyPart(std::string& key, std::string_view part) {
    key += '|';
    appendEscaped(key, part);
    key += '|';
}

bool InsertShaderCode(std::string& source, const std::string& code, const char* marker) {
    const std::size_t at = marker ? source.find(marker) : std::string::npos;
    if (at == std::string::npos) {
        if (isDebugCheckEnabled()) logError("ERROR: InsertShaderCode can not get: %s", marker ? marker : "");
        return false;
    }
    // The marker stays in the source behind the inserted code, so a second insertion at the same
    // marker lands after the first, provided the first code does not contain the marker itself.
    source.insert(at, code);
    return true;
}

}  // namespace engine
