#pragma once
// One compiled and linked shader program (render thread). Every shader gets the same preamble
// (the GLSL 330 rewrite on GL 3.3 contexts, the built-in CC_ uniform header, the #define block
// of the defines string); thirteen attribute names are bound to fixed locations before
// linking. Uniform values go through a per-program cache of the last bytes sent to each
// location, so a value equal to the last one costs no GL call.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public RefProxy {
public:
    enum BuiltinUniform {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_CAMERA_VIEW_MATRIX,
        UNIFORM_MAX,
    };
    enum BuiltinFlag : std::uint32_t {
        kFlagTime = 0x01,
        kFlagNormalMatrix = 0x02,
        kFlagMVP = 0x04,
        kFlagMV = 0x08,
        kFlagP = 0x10,
        kFlagRandom = 0x20,
        kFlagCameraView = 0x40,
    };
    // Values larger than this are sent every time, never cached.
    static constexpr unsigned kMaxCachedUniformBytes = 288;
    // Predefined attribute locations: a_position 0 ... a_instanceMatrix 12.
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* const ATTRIBUTE_NAME_TANGENT;
    static const char* const ATTRIBUTE_NAME_BINORMAL;
    static const char* const ATTRIBUTE_NAME_BONE_OFFSET;
    static const char* const ATTRIBUTE_NAME_INSTANCE_MATRIX;
    static constexpr int kPredefinedAttributeCount = 13;
    static const char* predefinedAttributeName(int location);

    GLProgram() = default;
    ~GLProgram() override;
    virtual std::string getDescription() const;

    // Null when a shader does not compile or the program does not link (autoreleased otherwise).
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& defines = {});
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource, const std::string& defines = {});
    bool link();
    void updateUniforms();
    void use();
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const dmath::Mat4& modelView);

    bool setUniformLocationWith1i(GLint location, GLint value);
    bool setUniformLocationWith1f(GLint location, GLfloat value);
    bool setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b);
    bool setUniformLocationWith3f(GLint location, GLfloat a, GLfloat b, GLfloat c);
    bool setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d);
    bool setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned count);
    bool setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned count);
    bool setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned count);
    bool setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned count);
    bool setUniformLocationWithMatrix3fv(GLint location, const GLfloat* values, unsigned count);
    bool setUniformLocationWithMatrix4fv(GLint location, const GLfloat* values, unsigned count);
    // The value cache: true when the bytes differ from the last ones sent (GL must be called).
    bool updateUniformLocation(GLint location, const void* data, unsigned bytes);

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    GLint getUniformLocation(const std::string& name) const;
    GLint getUniformLocationForName(const char* name) const;
    GLint getAttribLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& name, GLuint index);
    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    std::string getProgramLog() const;
    std::string getShaderSource(GLuint shader) const;

    GLuint getProgram() const { return program_; }
    GLint getBuiltinLocation(BuiltinUniform which) const { return builtins_[which]; }
    std::uint32_t getBuiltinFlags() const { return flags_; }
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return userUniforms_; }
    std::unordered_map<std::string, Uniform>& userUniforms() { return userUniforms_; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return attributes_; }

    // The source pieces compileShader hands GL, in order (for a GL 3.3 context or not).
    static std::vector<std::string> shaderPreamble(GLenum type, bool gl3);
    // The block of "#define" lines built from a ';'-separated string.
    static std::string buildDefineBlock(const std::string& defines);

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defineBlock);
    void parseVertexAttribs();
    void parseUniforms();
    void reportLinkFailure();

    GLuint program_ = 0;
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLint builtins_[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> userUniforms_;
    std::unordered_map<std::string, VertexAttrib> attributes_;
    std::unordered_map<GLint, std::vector<std::uint8_t>> valueCache_;
    std::uint32_t flags_ = 0;
};

}  // namespace engine
