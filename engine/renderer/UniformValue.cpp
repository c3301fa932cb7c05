/*
 * Stores values for shader uniforms and vertex attributes and sends them to GL later, when apply
 * runs. For a uniform, kind_ tells apply whether to run a callback, read through a stored pointer
 * or use the stored value, and the uniform's own GL type then picks the upload call. The setters
 * do not check that type, so a caller has to use the setter that matches it. An attribute holds
 * either a pointer layout or a callback, and the last setter called wins.
 */
#include "engine/renderer/UniformValue.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

void UniformValue::setInt(int value) {
    kind_ = kValue;
    value_.intValue = value;
}

void UniformValue::setFloat(float value) { setFloats(&value, 1); }

// The floats are copied, so the caller's array may go away at once; count must fit in
// value_.floats.
void UniformValue::setFloats(const float* values, int count) {
    kind_ = kValue;
    std::memcpy(value_.floats, values, static_cast<std::size_t>(count) * sizeof(float));
}

void UniformValue::setMat4(const float* values) { setFloats(values, 16); }

// Only the address is kept, so the array must stay alive and in place until the last apply that
// reads it.
void UniformValue::setPointer(const float* values, int count) {
    kind_ = kPointer;
    value_.pointer = {values, count};
}

void UniformValue::setTexture(Texture2DProxy* texture, GLuint unit) {
    kind_ = kValue;
    value_.texture = {texture, unit};
}

void UniformValue::setCallback(std::function<void(GLProgram*, Uniform*)> callback) {
    kind_ = kCallback;
    callback_ = std::move(callback);
}

void UniformValue::apply() {
    if (!uniform_ || !program_) return;
    const GLint location = uniform_->location;
    GLProgram& p = *program_;
    if (kind_ == kCallback) {
        if (callback_) callback_(program_, uniform_);
        return;
    }
    if (kind_ == kPointer) {
        const float* v = value_.pointer.values;
        // A negative count is cut to 0 before the cast, since -1 would otherwise become
        // 4294967295.
        const auto n = static_cast<unsigned>(value_.pointer.count > 0 ? value_.pointer.count : 0);
        switch (uniform_->type) {
        case GL_FLOAT: p.setUniformLocationWith1fv(location, v, n); break;
        case GL_FLOAT_VEC2: p.setUniformLocationWith2fv(location, v, n); break;
        case GL_FLOAT_VEC3: p.setUniformLocationWith3fv(location, v, n); break;
        case GL_FLOAT_VEC4: p.setUniformLocationWith4fv(location, v, n); break;
        // Types outside the four float ones, matrices included, upload nothing from a pointer.
        default: break;
        }
        return;
    }
    const float* f = value_.floats;
    switch (uniform_->type) {
    case GL_INT: p.setUniformLocationWith1i(location, value_.intValue); break;
    case GL_FLOAT: p.setUniformLocationWith1f(location, f[0]); break;
    case GL_FLOAT_VEC2: p.setUniformLocationWith2f(location, f[0], f[1]); break;
    case GL_FLOAT_VEC3: p.setUniformLocationWith3f(location, f[0], f[1], f[2]); break;
    case GL_FLOAT_VEC4: p.setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]); break;
    case GL_FLOAT_MAT4: p.setUniformLocationWithMatrix4fv(location, f, 1); break;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        // The sampler uniform receives the unit number, not the texture name; the texture is bound
        // to that same unit separately.
        p.setUniformLocationWith1i(location, static_cast<GLint>(value_.texture.unit));
        if (value_.texture.twin)
            GL::bindTexture2DN(value_.texture.unit, value_.texture.twin->getName());
        else if (isDebugCheckEnabled())
            logError("ERROR:shader have not set texture uniform:%s!", uniform_->name.c_str());
        break;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_MULTISAMPLE:
        p.setUniformLocationWith1i(location, static_cast<GLint>(value_.texture.unit));
        // A cube or multisampled sampler without a twin binds nothing, as the 2D path does.
        if (value_.texture.twin)
            GL::bindTextureN(value_.texture.unit, value_.texture.twin->getName(),
                             uniform_->type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D_MULTISAMPLE);
        break;
    default: break;
    }
}

// Nothing reaches GL here. By GL's rules the pointer is a byte offset if an array buffer is bound
// when apply runs.
void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer) {
    size_ = size;
    type_ = type;
    normalized_ = normalized;
    stride_ = stride;
    pointer_ = pointer;
    useCallback_ = false;
    enabled_ = true;
}

void VertexAttribValue::setCallback(std::function<void(VertexAttrib*)> callback) {
    callback_ = std::move(callback);
    useCallback_ = true;
    enabled_ = true;
}

void VertexAttribValue::apply() {
    // enabled_ stays off until a setter has run, so an attribute that was never set leaves the GL
    // state alone.
    if (!enabled_ || !attribute_) return;
    if (useCallback_) {
        if (callback_) callback_(attribute_);
        return;
    }
    glApi().vertexAttribPointer(attribute_->index, size_, type_, normalized_, stride_, pointer_);
}

}  // namespace engine
