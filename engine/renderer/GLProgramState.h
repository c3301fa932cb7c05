#pragma once
// A program with the values to give its uniforms and attributes when drawing with it. Values are
// kept by name over the program's tables; sampler names get texture units of their own (from 1,
// in the order they are first bound) and the state holds a reference on every bound twin.
// GLEmptyProgramState sits on a program without GL code: its setters create uniforms on
// demand, so it carries values to be copied into real states. Render thread only.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"
#include "engine/renderer/UniformValue.h"

namespace engine {

class GLProgram;
struct MaterialHolderRT;
class Texture2DProxy;

class GLProgramState : public RefProxy {
public:
    ~GLProgramState() override;

    static GLProgramState* create(GLProgram* program);
    // The one shared state of the program, made on first request.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);
    GLProgramState* clone() const;
    void copyUniformsTo(GLProgramState* other);

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const float* matrix16);
    void setUniformFloatv(const std::string& name, int count, const float* values);
    void setUniformVec2v(const std::string& name, int count, const float* values);
    void setUniformVec3v(const std::string& name, int count, const float* values);
    void setUniformVec4v(const std::string& name, int count, const float* values);
    void setUniformTexture(const std::string& name, Texture2DProxy* texture);
    void setUniformVec4(GLint location, float x, float y, float z, float w);
    void setUniformVec4v(GLint location, int count, const float* values);

    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* pointer);
    GLint getAttribLocation(const std::string& name) const;
    std::uint32_t getVertexAttribsFlags() const { return attributeMask_; }
    const std::unordered_map<std::string, VertexAttribValue>& getVertexAttribValues() const { return attributes_; }
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    void apply(const dmath::Mat4& modelView);
    void applyGLProgram(const dmath::Mat4& modelView);
    void applyAttributes(bool applyMask);
    void applyUniforms();

    GLProgram* getGLProgram() const { return program_; }
    // Ids of program states count on their own (1, 2, 3 ...); material ids hash them.
    int getProgramStateId() const { return stateId_; }
    bool isEmptyProgramState() const { return emptyProgram_; }
    // The material pass the state was built for (not owned), read by the mesh twin.
    MaterialHolderRT* getMaterialHolder() const { return materialHolder_; }
    void setMaterialHolder(MaterialHolderRT* holder) { materialHolder_ = holder; }
    std::size_t getUniformCount() const { return uniformsByName_.size(); }
    GLuint getTextureUnit(const std::string& samplerName) const;

protected:
    GLProgramState();
    bool init(GLProgram* program);
    void updateUniformsAndAttributes();
    // Finds the value of a name, or on an empty-program state creates it with the GL type.
    UniformValue* valueFor(const std::string& name, GLenum type);

    bool emptyProgram_ = false;

private:
    struct BoundTexture {
        Texture2DProxy* twin = nullptr;
        GLuint unit = 0;
    };

    int stateId_;
    bool dirty_ = true;
    std::unordered_map<std::string, GLint> uniformsByName_;
    std::unordered_map<GLint, UniformValue> uniforms_;
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    std::unordered_map<std::string, BoundTexture> boundTextures_;
    GLuint nextTextureUnit_ = 1;
    std::uint32_t attributeMask_ = 0;
    GLProgram* program_ = nullptr;
    MaterialHolderRT* materialHolder_ = nullptr;
};

class GLEmptyProgramState : public GLProgramState {
public:
    static GLEmptyProgramState* create(GLProgram* emptyProgram);
    ~GLEmptyProgramState() override = default;
};

}  // namespace engine
