/*
 * Keeps the values a draw gives to a program's uniforms and attributes, and sends them on request.
 * Setters refresh the tables if needed, then find the value by name through valueFor or directly
 * by location. Names map to locations and locations to values, so both kinds of setter reach the
 * same entry. apply selects the program, then sends the attributes and last the uniforms.
 * References on the program and the bound textures are held until the destructor.
 */
#include "engine/renderer/GLProgramState.h"

#include <unordered_map>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// Incremented before use, so the first state gets id 1. It is a plain int without a lock, so
// states must be built on one thread.
int g_nextStateId = 0;

// One shared state per program; the cache keeps a reference on each.
// Shared for the life of the process and never destroyed: the render thread may still ask for
// a state while static destructors run.
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
    static auto& states = *new std::unordered_map<GLProgram*, GLProgramState*>();
    return states;
}

}  // namespace

GLProgramState::GLProgramState() : stateId_(++g_nextStateId) {}

GLProgramState::~GLProgramState() {
    for (auto& [name, bound] : boundTextures_)
        if (bound.twin) bound.twin->release();
    if (program_) program_->release();
}

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* state = new GLProgramState();
    state->init(program);
    state->autorelease();
    return state;
}

GLEmptyProgramState* GLEmptyProgramState::create(GLProgram* emptyProgram) {
    if (!emptyProgram) return nullptr;
    auto* state = new GLEmptyProgramState();
    state->emptyProgram_ = true;
    state->init(emptyProgram);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto [entry, added] = sharedStates().try_emplace(program, nullptr);
    if (added) {
        // Unlike in create there is no autorelease, so the creation reference stays with the map.
        // The state retains its program through init, so a key's address cannot pass to another
        // program while its entry exists.
        entry->second = new GLProgramState();
        entry->second->init(program);
    }
    return entry->second;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

// The program must not be null; callers check. dirty_ is still true afterwards, so the first use
// resolves the records again and builds the attribute mask.
bool GLProgramState::init(GLProgram* program) {
    program_ = program;
    program_->retain();
    for (const auto& [name, attribute] : program->getVertexAttribs())
        attributes_[name] = VertexAttribValue(program->getVertexAttrib(name));
    // Bound by reference because the address of the record is handed on; a copy would die with its
    // loop pass.
    for (auto& [name, uniform] : program->userUniforms()) {
        uniforms_[uniform.location] = UniformValue(&uniform, program);
        uniformsByName_[name] = uniform.location;
    }
    return true;
}

// Points each value at the program's current record for its name and rebuilds the mask. dirty_ is
// true from construction and again after valueFor adds a name; otherwise this returns at once.
void GLProgramState::updateUniformsAndAttributes() {
    if (!dirty_) return;
    for (const auto& [name, location] : uniformsByName_) {
        auto it = uniforms_.find(location);
        if (it != uniforms_.end()) it->second.setUniform(program_->getUniform(name));
    }
    attributeMask_ = 0;
    for (auto& [name, attribute] : attributes_) {
        attribute.setAttrib(program_->getVertexAttrib(name));
        // Enabled attributes at indexes 0 and 2 give 1 + 4 = 5. The & 31 keeps the shift inside
        // the 32-bit mask, since shifting by the full width or more is undefined.
        if (attribute.isEnabled() && attribute.getAttrib()) attributeMask_ |= 1u << (attribute.getAttrib()->index & 31);
    }
    dirty_ = false;
}

UniformValue* GLProgramState::valueFor(const std::string& name, GLenum type) {
    updateUniformsAndAttributes();
    auto known = uniformsByName_.find(name);
    if (known != uniformsByName_.end()) {
        auto [entry, added] = uniforms_.try_emplace(known->second, program_->getUniform(name), program_);
        return &entry->second;
    }
    // An ordinary state stops here, so its setters silently drop names the program does not have.
    if (!emptyProgram_) return nullptr;
    // A made-up key, not a GL location: the count of names before this one. With two names present
    // the new one gets 2, so it must be read before the name goes in.
    const auto location = static_cast<GLint>(uniformsByName_.size());
    Uniform& record = program_->userUniforms()[name];
    record.type = type;
    uniformsByName_[name] = location;
    auto [entry, added] = uniforms_.try_emplace(location, &record, program_);
    dirty_ = true;
    return &entry->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    if (UniformValue* v = valueFor(name, GL_INT)) v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = valueFor(name, GL_FLOAT)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, float x, float y) {
    const float values[2] = {x, y};
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC2)) v->setFloats(values, 2);
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z) {
    const float values[3] = {x, y, z};
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC3)) v->setFloats(values, 3);
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC4)) v->setFloats(values, 4);
}

void GLProgramState::setUniformMat4(const std::string& name, const float* matrix16) {
    if (UniformValue* v = valueFor(name, GL_FLOAT_MAT4)) v->setMat4(matrix16);
}

void GLProgramState::setUniformFloatv(const std::string& name, int count, const float* values) {
    if (UniformValue* v = valueFor(name, GL_FLOAT)) v->setPointer(values, count);
}

void GLProgramState::setUniformVec2v(const std::string& name, int count, const float* values) {
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC2)) v->setPointer(values, count);
}

void GLProgramState::setUniformVec3v(const std::string& name, int count, const float* values) {
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC3)) v->setPointer(values, count);
}

void GLProgramState::setUniformVec4v(const std::string& name, int count, const float* values) {
    if (UniformValue* v = valueFor(name, GL_FLOAT_VEC4)) v->setPointer(values, count);
}

// The unit belongs to the name, not the texture: the first sampler bound gets 1, the next 2, and
// rebinding the first keeps 1. A null texture drops the old reference but keeps the unit.
void GLProgramState::setUniformTexture(const std::string& name, Texture2DProxy* texture) {
    UniformValue* value = valueFor(name, GL_SAMPLER_2D);
    if (!value) return;
    auto [entry, added] = boundTextures_.try_emplace(name);
    BoundTexture& bound = entry->second;
    if (added) bound.unit = nextTextureUnit_++;
    // Retain before release: when the same texture is set again, releasing first could destroy it
    // while it is still needed.
    if (texture) texture->retain();
    if (bound.twin) bound.twin->release();
    bound.twin = texture;
    value->setTexture(texture, bound.unit);
}

GLuint GLProgramState::getTextureUnit(const std::string& samplerName) const {
    auto it = boundTextures_.find(samplerName);
    return it == boundTextures_.end() ? 0 : it->second.unit;
}

void GLProgramState::setUniformVec4(GLint location, float x, float y, float z, float w) {
    updateUniformsAndAttributes();
    auto it = uniforms_.find(location);
    const float values[4] = {x, y, z, w};
    if (it != uniforms_.end()) it->second.setVec4(values);
}

void GLProgramState::setUniformVec4v(GLint location, int count, const float* values) {
    updateUniformsAndAttributes();
    auto it = uniforms_.find(location);
    if (it != uniforms_.end()) it->second.setPointer(values, count);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, const void* pointer) {
    updateUniformsAndAttributes();
    auto it = attributes_.find(name);
    if (it == attributes_.end() || !it->second.getAttrib()) return;
    it->second.setPointer(size, type, normalized, stride, pointer);
    // dirty_ is false by now, so no refresh will rebuild the mask; without this line a newly set
    // attribute would stay out of it.
    attributeMask_ |= 1u << (it->second.getAttrib()->index & 31);
}

GLint GLProgramState::getAttribLocation(const std::string& name) const { return program_->getAttribLocation(name); }

// Looks only and never creates, even on an empty-program state. The pointer stays good while
// further names are added, because unordered_map does not move its elements.
UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    updateUniformsAndAttributes();
    auto known = uniformsByName_.find(name);
    if (known == uniformsByName_.end()) return nullptr;
    auto it = uniforms_.find(known->second);
    return it == uniforms_.end() ? nullptr : &it->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    updateUniformsAndAttributes();
    auto it = attributes_.find(name);
    return it == attributes_.end() ? nullptr : &it->second;
}

// The program goes first because GL uniform calls act on the program in use.
void GLProgramState::apply(const dmath::Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const dmath::Mat4& modelView) {
    updateUniformsAndAttributes();
    program_->use();
    program_->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyMask) {
    updateUniformsAndAttributes();
    // With an empty mask nothing is sent, and the arrays stay switched as they were.
    if (attributeMask_ == 0) return;
    if (applyMask) GL::enableVertexAttribs(attributeMask_);
    for (auto& [name, attribute] : attributes_) attribute.apply();
}

void GLProgramState::applyUniforms() {
    updateUniformsAndAttributes();
    for (auto& [location, value] : uniforms_) value.apply();
}

// Bypasses init and copies the tables, so it takes by hand the references the copy's destructor
// will release: one on the program and one on each bound texture. The copy gets an id of its own,
// and the material holder is not carried over.
GLProgramState* GLProgramState::clone() const {
    auto* copy = emptyProgram_ ? static_cast<GLProgramState*>(new GLEmptyProgramState()) : new GLProgramState();
    copy->emptyProgram_ = emptyProgram_;
    copy->program_ = program_;
    program_->retain();
    copy->attributes_ = attributes_;
    copy->attributeMask_ = attributeMask_;
    copy->uniformsByName_ = uniformsByName_;
    copy->uniforms_ = uniforms_;
    copy->dirty_ = dirty_;
    // Copied with the bound textures so that a sampler new to the copy gets a free unit: with 1
    // and 2 taken, the next is 3.
    copy->nextTextureUnit_ = nextTextureUnit_;
    copy->boundTextures_ = boundTextures_;
    for (auto& [name, bound] : copy->boundTextures_)
        if (bound.twin) bound.twin->retain();
    copy->autorelease();
    return copy;
}

// Replays values through the other state's setters by name, since a name may have another location
// there. Names an ordinary target lacks are dropped, while an empty-program target creates them.
// Values of kinds or types not listed below are skipped.
void GLProgramState::copyUniformsTo(GLProgramState* other) {
    if (!other) return;
    updateUniformsAndAttributes();
    for (const auto& [name, location] : uniformsByName_) {
        auto it = uniforms_.find(location);
        if (it == uniforms_.end() || !it->second.getUniform()) continue;
        const UniformValue& value = it->second;
        const float* f = value.getFloats();
        const GLenum type = value.getUniform()->type;
        if (value.getKind() == UniformValue::kPointer) {
            const float* p = value.getPointer();
            const int n = value.getPointerCount();
            switch (type) {
            case GL_FLOAT: other->setUniformFloatv(name, n, p); break;
            case GL_FLOAT_VEC2: other->setUniformVec2v(name, n, p); break;
            case GL_FLOAT_VEC3: other->setUniformVec3v(name, n, p); break;
            case GL_FLOAT_VEC4: other->setUniformVec4v(name, n, p); break;
            default: break;
            }
        } else if (value.getKind() == UniformValue::kValue) {
            switch (type) {
            case GL_INT: other->setUniformInt(name, value.getInt()); break;
            case GL_FLOAT: other->setUniformFloat(name, f[0]); break;
            case GL_FLOAT_VEC2: other->setUniformVec2(name, f[0], f[1]); break;
            case GL_FLOAT_VEC3: other->setUniformVec3(name, f[0], f[1], f[2]); break;
            case GL_FLOAT_VEC4: other->setUniformVec4(name, f[0], f[1], f[2], f[3]); break;
            case GL_FLOAT_MAT4: other->setUniformMat4(name, f); break;
            // The target picks the unit from its own numbering and takes its own reference.
            case GL_SAMPLER_2D: other->setUniformTexture(name, value.getTexture()); break;
            default: break;
            }
        }
    }
}

}  // namespace engine
