/*
 * Holds the values a program state passes to GL between the moment they are set and the moment
 * they are applied. UniformValue keeps its data in one small union plus a kind tag, and
 * VertexAttribValue keeps the arguments of one attribute pointer or a callback. In both, the
 * setters fill the fields and apply() comes afterwards. Neither class declares a destructor, so
 * destroying or copying one leaves the reference counts of the objects behind its raw pointers
 * untouched.
 */
#pragma once
// One uniform value and one vertex-attribute binding of a program state. A value is applied
// through its program's cached setters, so an unchanged value reaches no GL call.
#include <cstdint>
#include <functional>

#include "engine/renderer/GLHeaders.h"

namespace engine {

class GLProgram;
class Texture2DProxy;
struct Uniform;
struct VertexAttrib;

class UniformValue {
public:
    enum Kind { kValue = 0, kPointer = 1, kCallback = 2 };

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* program) : uniform_(uniform), program_(program) {}

    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setFloats(const float* values, int count);  // 1 to 4 floats
    void setVec4(const float* values) { setFloats(values, 4); }
    void setMat4(const float* values);
    void setPointer(const float* values, int count);
    void setTexture(Texture2DProxy* texture, GLuint unit);
    void setCallback(std::function<void(GLProgram*, Uniform*)> callback);

    Kind getKind() const { return kind_; }
    Uniform* getUniform() const { return uniform_; }
    // Changes the target only: the stored value, its kind and the program stay as they are.
    void setUniform(Uniform* uniform) { uniform_ = uniform; }
    // The getters below read the union without looking at kind_, so the caller must know which
    // setter ran last.
    int getInt() const { return value_.intValue; }
    const float* getFloats() const { return value_.floats; }
    const float* getPointer() const { return value_.pointer.values; }
    int getPointerCount() const { return value_.pointer.count; }
    Texture2DProxy* getTexture() const { return value_.texture.twin; }
    GLuint getTextureUnit() const { return value_.texture.unit; }

private:
    Uniform* uniform_ = nullptr;
    GLProgram* program_ = nullptr;
    Kind kind_ = kValue;
    // The members share the same bytes, so writing one destroys the others. Sixteen floats are
    // room for a 4x4 matrix held inline, while the pointer member stores only an address and a
    // count: its array must still exist when it is read.
    union Value {
        int intValue;
        float floats[16];
        struct {
            const float* values;
            int count;
        } pointer;
        struct {
            Texture2DProxy* twin;
            GLuint unit;
        } texture;
    } value_{};
    // Kept outside the union because std::function has its own constructor and destructor, which a
    // plain union cannot run.
    std::function<void(GLProgram*, Uniform*)> callback_;
};

class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* attribute) : attribute_(attribute) {}

    void apply();
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
    void setCallback(std::function<void(VertexAttrib*)> callback);

    VertexAttrib* getAttrib() const { return attribute_; }
    void setAttrib(VertexAttrib* attribute) { attribute_ = attribute; }
    bool isEnabled() const { return enabled_; }

private:
    VertexAttrib* attribute_ = nullptr;
    bool useCallback_ = false;
    bool enabled_ = false;
    std::function<void(VertexAttrib*)> callback_;
    // In the parameter order of glVertexAttribPointer. While an array buffer is bound, GL takes
    // the last one as a byte offset into it rather than as an address.
    GLint size_ = 0;
    GLenum type_ = 0;
    GLboolean normalized_ = GL_FALSE;
    GLsizei stride_ = 0;
    const void* pointer_ = nullptr;
};

}  // namespace engine
