/*
 * Turns a vertex and a fragment source into a linked GL program and sends its uniform values
 * through a per-location cache that drops repeats. createWithByteArrays runs the whole path:
 * compile with a preamble in front of the source, link with fixed attribute locations, read the
 * active names, then find the built-in uniforms and note them as flags. Before a draw, use() has
 * to come before the setters, because glUniform calls write to the program in use;
 * setUniformsForBuiltins then sends the built-in values the flags ask for. Everything here that
 * touches GL needs the context current on the calling thread.
 */
#include "engine/renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/LogFileText.h"
#include "engine/base/Random.h"
#include "engine/renderer/BuiltinMatrices.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "platform/ByteCopy.h"

namespace engine {

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* const GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* const GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";
const char* const GLProgram::ATTRIBUTE_NAME_BONE_OFFSET = "a_BoneOffset";
const char* const GLProgram::ATTRIBUTE_NAME_INSTANCE_MATRIX = "a_instanceMatrix";

namespace {

// Put in front of both stages, so sources can use these names without declaring them. Those a
// shader leaves unused get location -1 after linking. CC_AmbientColor is looked up as a built-in
// but is not declared here, so a shader that wants it declares it itself.
constexpr const char* kBuiltinHeader =
    "uniform mat4 CC_PMatrix;\nuniform mat4 CC_MVMatrix;\nuniform mat4 CC_MVPMatrix;\nuniform mat3 CC_NormalMatrix;\n"
    "uniform mat4 CC_CameraViewMatrix;\nuniform vec4 CC_Time;\nuniform vec4 CC_SinTime;\nuniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\nuniform sampler2D CC_Texture0;\nuniform sampler2D CC_Texture1;\n"
    "uniform sampler2D CC_Texture2;\nuniform sampler2D CC_Texture3;\n//CC INCLUDES END\n\n";
// These macros let sources written with attribute and varying compile as GLSL 3.30. A varying is
// an output of the vertex stage and an input of the fragment stage, hence the two different
// prefixes.
constexpr const char* kVertexPrefix330 = "#version 330\n#define GLES_V3 1\n#define attribute in \n#define varying out \n";
constexpr const char* kFragmentPrefix330 =
    "#version 330\n#define GLES_V3 1\n#define varying in \n#define texture2D texture\n#define textureCube texture\n"
    "#define texture2DLod textureLod\n#define gl_FragColor out_FragColor\n";
// Declares the variable that the fragment prefix substitutes for gl_FragColor.
constexpr const char* kFragmentOutput330 = "out vec4 out_FragColor;\n";

// Indexed by BuiltinUniform, so the order must follow that enum: updateUniforms stores the
// location of entry i in builtins_[i].
constexpr const char* kBuiltinNames[GLProgram::UNIFORM_MAX] = {
    "CC_AmbientColor", "CC_PMatrix",   "CC_MVMatrix",  "CC_MVPMatrix", "CC_NormalMatrix",
    "CC_Time",         "CC_SinTime",   "CC_CosTime",   "CC_Random01",  "CC_Texture0",
    "CC_Texture1",     "CC_Texture2",  "CC_Texture3",  "CC_CameraViewMatrix"};

// The reported length counts the terminating zero while written does not, so the final resize cuts
// the text to its real characters. A length of 0 means there is no log.
std::string readLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    isProgram ? glGetProgramInfoLog(object, length, &written, text.data())
              : glGetShaderInfoLog(object, length, &written, text.data());
    text.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return text;
}

// The directive after which the next line is the source's first: GLSL before 3.30 counts the
// directive's own line as the one it names.
const char* sourceLineReset(bool gl3) { return gl3 ? "#line 1\n" : "#line 0\n"; }

// Reads the GL error in debug-check mode alone. The read clears that error, so a later check
// reports a newer one; line is the caller's own __LINE__, which tells the checks apart.
void checkInitError(int line) {
    if (!isDebugCheckEnabled()) return;
    if (GLenum error = glGetError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/GLProgram",
                   "engine::GLProgram::initWithByteArrays", line);
}

// What failed, behind the GL error the driver has pending when it has one: a failed compile or
// link sets none of its own, and a code 0x0000 would name an error that is not there.
void logShaderFailure(const std::string& what) {
    const GLenum error = glGetError();
    char code[32] = "";
    if (error) std::snprintf(code, sizeof code, "OpenGL error 0x%04X: ", error);
    logGLErrorMessage(error, code + what);
}

}  // namespace

// The index in this table is the attribute location that link() binds, so a_position is 0, a_color
// is 1 and a_instanceMatrix is 12. Reordering it moves the attributes of every program linked
// afterwards, and vertex setup that relies on the numbers must move with it. Out-of-range
// locations give null.
const char* GLProgram::predefinedAttributeName(int location) {
    static const char* const kNames[kPredefinedAttributeCount] = {
        ATTRIBUTE_NAME_POSITION,     ATTRIBUTE_NAME_COLOR,   ATTRIBUTE_NAME_TEX_COORD,  ATTRIBUTE_NAME_TEX_COORD1,
        ATTRIBUTE_NAME_TEX_COORD2,   ATTRIBUTE_NAME_TEX_COORD3, ATTRIBUTE_NAME_NORMAL,  ATTRIBUTE_NAME_BLEND_WEIGHT,
        ATTRIBUTE_NAME_BLEND_INDEX,  ATTRIBUTE_NAME_TANGENT, ATTRIBUTE_NAME_BINORMAL,   ATTRIBUTE_NAME_BONE_OFFSET,
        ATTRIBUTE_NAME_INSTANCE_MATRIX};
    return location >= 0 && location < kPredefinedAttributeCount ? kNames[location] : nullptr;
}

// The shader names are still set only when linking did not succeed or was not reached, since
// link() deletes them and zeroes them. The zero tests let a partly initialised object be
// destroyed.
GLProgram::~GLProgram() {
    if (vertexShader_) glDeleteShader(vertexShader_);
    if (fragmentShader_) glDeleteShader(fragmentShader_);
    if (program_) GL::deleteProgram(program_);
}

std::string GLProgram::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "<GLProgram = %08lX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)), static_cast<int>(program_),
                  static_cast<int>(vertexShader_), static_cast<int>(fragmentShader_));
    return text;
}

// The order is fixed: uniform locations exist only once the program has linked, so updateUniforms
// comes last. It also leaves the new program in use. The result is handed over autoreleased, so a
// caller that keeps it must retain it.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& defines) {
    auto* program = new GLProgram();
    // A program that failed to compile or link is never handed out: callers would draw with
    // program 0 and caches would keep it.
    if (!program->initWithByteArrays(vertexSource, fragmentSource, defines) || !program->link()) {
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

// Turns a semicolon list into #define lines: "A;B 2" becomes "\n#define A\n#define B 2\n". Empty
// parts, as in "A;;B", are skipped. Text is copied as it stands, so a value is written after a
// space, not an equals sign.
std::string GLProgram::buildDefineBlock(const std::string& defines) {
    if (defines.empty()) return {};
    std::string text = defines;
    // A define is written out when its semicolon is met, so without a closing one the last define
    // would be lost.
    if (text.back() != ';') text += ';';
    std::string block, token;
    for (char c : text) {
        if (c != ';') {
            token += c;
            continue;
        }
        if (!token.empty()) block += "\n#define " + token;
        token.clear();
    }
    return block + "\n";
}

// Returns the pieces in the order they must be compiled: #version has to precede everything but
// blanks and comments, and the output declaration follows the macros. Without GL 3 the prefix is
// empty and the output piece is a bare newline.
std::vector<std::string> GLProgram::shaderPreamble(GLenum type, bool gl3) {
    const bool fragment = type == GL_FRAGMENT_SHADER;
    std::string prefix = gl3 ? (fragment ? kFragmentPrefix330 : kVertexPrefix330) : "";
    std::string output = gl3 && fragment ? kFragmentOutput330 : "\n";
    return {prefix, output, kBuiltinHeader};
}

// A null source skips that stage. On failure the names made so far stay in the members, and the
// destructor deletes them.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource, const std::string& defines) {
    program_ = glCreateProgram();
    checkInitError(__LINE__);
    const std::string defineBlock = buildDefineBlock(defines);
    // Cleared before compiling so that an early return leaves either 0 or a real shader name in
    // each member.
    vertexShader_ = fragmentShader_ = 0;
    if (vertexSource && !compileShader(&vertexShader_, GL_VERTEX_SHADER, vertexSource, defineBlock)) {
        logError("engine: ERROR: Failed to compile vertex shader");
        return false;
    }
    if (fragmentSource && !compileShader(&fragmentShader_, GL_FRAGMENT_SHADER, fragmentSource, defineBlock)) {
        logError("engine: ERROR: Failed to compile fragment shader");
        return false;
    }
    if (vertexShader_) glAttachShader(program_, vertexShader_);
    checkInitError(__LINE__);
    if (fragmentShader_) glAttachShader(program_, fragmentShader_);
    checkInitError(__LINE__);
    // A new GL program starts with its own uniform values, so bytes remembered for an earlier one
    // would wrongly suppress the first sends.
    valueCache_.clear();
    return true;
}

// Hands GL six strings that it joins in order: prefix, output, built-in declarations, defines,
// line reset, then the caller's source. The shader name is stored before compiling, so the caller
// still owns it when this returns false.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source, const std::string& defineBlock) {
    *shader = glCreateShader(type);
    std::vector<std::string> pieces = shaderPreamble(type, Configuration::getInstance()->isGL3());
    pieces.push_back(defineBlock);
    // Compile errors count the caller's lines, not the ones put in front of them.
    pieces.push_back(sourceLineReset(Configuration::getInstance()->isGL3()));
    // These pointers look into pieces, so the vector must not change between here and
    // glShaderSource. The null lengths argument makes GL read each string up to its terminating
    // zero.
    const char* sources[6] = {pieces[0].c_str(), pieces[1].c_str(), pieces[2].c_str(),
                              pieces[3].c_str(), pieces[4].c_str(), source};
    glShaderSource(*shader, 6, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 1) return true;
    // The text comes back from the driver, so it shows the preamble and defines as well as the
    // caller's source.
    if (getLogEncodeType() != 0) logError("Engine: ERROR: Failed to compile shader:\n%s", getShaderSource(*shader).c_str());
    logError("Engine: %s", readLog(*shader, false).c_str());
    logShaderFailure("shader compile error.");
    return false;
}

// Attribute bindings take effect at the next link, so they must all be made before glLinkProgram.
// Binding a name the shader does not use is harmless. A failed link leaves program_ at 0.
bool GLProgram::link() {
    for (int location = 0; location < kPredefinedAttributeCount; ++location)
        glBindAttribLocation(program_, static_cast<GLuint>(location), predefinedAttributeName(location));
    glLinkProgram(program_);
    GLint status = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    if (status == 1) {
        parseVertexAttribs();
        parseUniforms();
        // Deleting an attached shader only marks it; GL keeps it until the program lets go of it.
        // Zeroing the members stops the destructor from deleting the names again, and makes the
        // shader logs read as empty from now on.
        for (GLuint* shader : {&vertexShader_, &fragmentShader_}) {
            if (*shader) glDeleteShader(*shader);
            *shader = 0;
        }
        return true;
    }
    // Reported before the program is deleted, because the report reads the program's log and name.
    reportLinkFailure();
    GL::deleteProgram(program_);
    program_ = 0;
    return false;
}

void GLProgram::reportLinkFailure() {
    if (getLogEncodeType() != 0) {
        logGLError("Failed to link program, now print src:===============Vertex shader:=====================\n"
                   "==================================================\n %s",
                   getShaderSource(vertexShader_).c_str());
        logGLError("Failed to link program, now print src:===============Fragment shader:=====================\n"
                   "================================================\n %s",
                   getShaderSource(fragmentShader_).c_str());
    }
    logShaderFailure("Failed to link program: " + std::to_string(program_) + "\ninfo:" + readLog(program_, true));
}

namespace {
// Calls visit(index, name buffer, max length) for each active entry; a program reporting none
// gets the debug line of the caller.
template <class Visit>
void forEachActive(GLuint program, GLenum countQuery, GLenum lengthQuery, const char* caller, Visit visit) {
    GLint count = 0;
    glGetProgramiv(program, countQuery, &count);
    if (count <= 0) {
        // A program can have no active entries without having failed to link, so this is a debug
        // line and not an error; the log is cut to 1023 characters.
        logDebug("%s: Error linking shader program: '%s'\n", caller, readLog(program, true).substr(0, 1023).c_str());
        return;
    }
    GLint maxLength = 0;
    glGetProgramiv(program, lengthQuery, &maxLength);
    if (maxLength <= 0) return;
    std::vector<char> name(static_cast<std::size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        visit(static_cast<GLuint>(i), name.data(), maxLength);
        name[static_cast<std::size_t>(maxLength)] = '\0';
    }
}
}  // namespace

void GLProgram::parseVertexAttribs() {
    forEachActive(program_, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, "parseVertexAttribs",
                  [this](GLuint i, char* name, GLint maxLength) {
                      VertexAttrib attribute;
                      GLsizei length = 0;
                      glGetActiveAttrib(program_, i, maxLength, &length, &attribute.size, &attribute.type, name);
                      name[maxLength] = '\0';
                      attribute.name = name;
                      // The active index i is just the driver's listing order and may differ from
                      // the location. For example, a_texCoord may be listed as entry 0 and still
                      // have location 2 from link(), and it is the location that vertex setup
                      // needs.
                      attribute.index = static_cast<GLuint>(glGetAttribLocation(program_, name));
                      attributes_[attribute.name] = attribute;
                  });
}

// Fills userUniforms_, which getUniform reads. Names starting with CC_ are left out, so getUniform
// gives null for them.
void GLProgram::parseUniforms() {
    forEachActive(program_, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, "parseUniforms",
                  [this](GLuint i, char* buffer, GLint maxLength) {
                      Uniform uniform;
                      GLsizei length = 0;
                      glGetActiveUniform(program_, i, maxLength, &length, &uniform.size, &uniform.type, buffer);
                      buffer[maxLength] = '\0';
                      std::string name = buffer;
                      // The built-ins are looked up on their own.
                      if (name.compare(0, 3, "CC_") == 0) return;
                      if (maxLength > 3) {
                          // GL lists an array under its first element, so "u_weights[0]" is stored
                          // as "u_weights". Asking for the bare name gives the location of element
                          // 0, where the array setters start writing.
                          const std::size_t bracket = name.rfind('[');
                          if (bracket != std::string::npos) name.resize(bracket);
                      }
                      uniform.location = glGetUniformLocation(program_, name.c_str());
                      if (GLenum error = glGetError())
                          logGLError("parseUniforms error: 0x%x  uniformName: %s", error, name.c_str());
                      uniform.name = name;
                      userUniforms_[name] = uniform;
                  });
}

// Needs a linked program. A location of -1 means the uniform is absent or was optimised away; the
// flags sum this up so that setUniformsForBuiltins skips the work for values the shader does not
// read.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) builtins_[i] = glGetUniformLocation(program_, kBuiltinNames[i]);
    auto has = [this](BuiltinUniform which) { return builtins_[which] != -1; };
    flags_ = 0;
    if (has(UNIFORM_TIME) || has(UNIFORM_SIN_TIME) || has(UNIFORM_COS_TIME)) flags_ |= kFlagTime;
    if (has(UNIFORM_NORMAL_MATRIX)) flags_ |= kFlagNormalMatrix;
    if (has(UNIFORM_MVP_MATRIX)) flags_ |= kFlagMVP;
    if (has(UNIFORM_MV_MATRIX)) flags_ |= kFlagMV;
    if (has(UNIFORM_P_MATRIX)) flags_ |= kFlagP;
    if (has(UNIFORM_RANDOM01)) flags_ |= kFlagRandom;
    if (has(UNIFORM_CAMERA_VIEW_MATRIX)) flags_ |= kFlagCameraView;
    // The sampler values below go to the program in use, so it must be this one.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Ties CC_Texture0 to CC_Texture3 to texture units 0 to 3. This relies on the four sampler
        // values of the enum being consecutive.
        const GLint location = builtins_[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

void GLProgram::use() { GL::useProgram(program_); }

void GLProgram::setUniformsForBuiltins() { setUniformsForBuiltins(builtinMatrices().modelView()); }

// Takes the model-view matrix from the caller, while projection and camera view come from
// builtinMatrices(). The program must already be in use. Unchanged values are dropped by the
// cache, so calling this for each draw costs few GL calls.
void GLProgram::setUniformsForBuiltins(const dmath::Mat4& modelView) {
    const dmath::Mat4& projection = builtinMatrices().projection();
    if (flags_ & kFlagP) setUniformLocationWithMatrix4fv(builtins_[UNIFORM_P_MATRIX], projection.m.data(), 1);
    if (flags_ & kFlagMV) setUniformLocationWithMatrix4fv(builtins_[UNIFORM_MV_MATRIX], modelView.m.data(), 1);
    if (flags_ & kFlagMVP) {
        // Projection stands on the left, so a vertex is transformed by the model-view matrix
        // first.
        const dmath::Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(builtins_[UNIFORM_MVP_MATRIX], mvp.m.data(), 1);
    }
    if (flags_ & kFlagCameraView)
        setUniformLocationWithMatrix4fv(builtins_[UNIFORM_CAMERA_VIEW_MATRIX],
                                        builtinMatrices().cameraView().m.data(), 1);
    if (flags_ & kFlagNormalMatrix) {
        dmath::Mat4 rotation = modelView;
        // Elements 12 to 14 are the translation of a column-major matrix; normals are directions
        // and must not be moved by it.
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
        const dmath::Mat4 inverse = rotation.inverse();
        // The transpose of the inverse, upper-left 3x3.
        const float* i = inverse.m.data();
        // Each group of three is one column for GL and takes one row of the inverse, which makes
        // the transpose. With a scale of 2 along x, i[0] is 0.5, so normals shrink along x and
        // stay perpendicular to the stretched surface.
        const GLfloat normal[9] = {i[0], i[4], i[8], i[1], i[5], i[9], i[2], i[6], i[10]};
        setUniformLocationWithMatrix3fv(builtins_[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (flags_ & kFlagTime) {
        const double running = Director::hasInstance() ? Director::getInstance()->getRunningTime() : 0.0;
        // Wraps the time every hour: a running time of 3725.5 seconds gives t = 125.5, and CC_Time
        // becomes 12.55, 125.5, 251, 502. Without a Director the time is 0.
        const auto t = static_cast<float>(std::fmod(static_cast<double>(static_cast<float>(running)), 3600.0));
        setUniformLocationWith4f(builtins_[UNIFORM_TIME], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(builtins_[UNIFORM_SIN_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::sin(t));
        setUniformLocationWith4f(builtins_[UNIFORM_COS_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::cos(t));
    }
    if (flags_ & kFlagRandom) {
        auto next = [] { return static_cast<float>(rand15() / 32767.0); };
        // Drawn into named values first, because the order in which function arguments are
        // evaluated is not fixed and the components could otherwise swap between compilers.
        const float a = next(), b = next(), c = next(), d = next();
        setUniformLocationWith4f(builtins_[UNIFORM_RANDOM01], a, b, c, d);
    }
}

// Returns true when the caller must send the value to GL, and has by then recorded it as sent.
// False means either a location of -1 or bytes equal to the last ones. The cache stays right only
// while all writes to this program's uniforms go through the setters here.
bool GLProgram::updateUniformLocation(GLint location, const void* data, unsigned bytes) {
    if (location < 0) return false;
    if (bytes > kMaxCachedUniformBytes) {
        // Large values are sent each time and not stored. The old entry has to go, or a later
        // small write could match bytes that GL no longer holds.
        valueCache_.erase(location);
        return true;
    }
    auto [entry, added] = valueCache_.try_emplace(location);
    std::vector<std::uint8_t>& stored = entry->second;
    // A first write or a longer one than before has nothing complete to compare with, so it is
    // stored and sent.
    if (added || stored.size() < bytes) {
        stored.resize(bytes);
        copyBytes(stored.data(), data, bytes);
        return true;
    }
    // Compares raw bytes over the new length, so 0.0 and -0.0 count as different. After a shorter
    // array write the stored tail stays, just as GL keeps the later elements.
    if (sameBytes(stored.data(), data, bytes)) return false;
    copyBytes(stored.data(), data, bytes);
    return true;
}

// Like the other setters, returns true only when a GL call was made, so false is also the normal
// answer for an unchanged value.
bool GLProgram::setUniformLocationWith1i(GLint location, GLint value) {
    if (!updateUniformLocation(location, &value, sizeof value)) return false;
    glApi().uniform1i(location, value);
    return true;
}

bool GLProgram::setUniformLocationWith1f(GLint location, GLfloat value) {
    if (!updateUniformLocation(location, &value, sizeof value)) return false;
    glApi().uniform1f(location, value);
    return true;
}

bool GLProgram::setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b) {
    const GLfloat values[2] = {a, b};
    if (!updateUniformLocation(location, values, sizeof values)) return false;
    glApi().uniform2f(location, a, b);
    return true;
}

bool GLProgram::setUniformLocationWith3f(GLint location, GLfloat a, GLfloat b, GLfloat c) {
    const GLfloat values[3] = {a, b, c};
    if (!updateUniformLocation(location, values, sizeof values)) return false;
    glApi().uniform3f(location, a, b, c);
    return true;
}

bool GLProgram::setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    const GLfloat values[4] = {a, b, c, d};
    if (!updateUniformLocation(location, values, sizeof values)) return false;
    glApi().uniform4f(location, a, b, c, d);
    return true;
}

namespace {
// The array setters share one shape: the cache decides, then the GL entry sends.
template <class Send>
bool sendArray(GLProgram& program, GLint location, const GLfloat* values, unsigned count, unsigned floatsEach,
               Send send) {
    if (!values || count == 0) return false;
    // Computed in 64 bits and capped, so a huge count cannot wrap to a small size: 0x4000000
    // matrices of 64 bytes would be 0 in 32 bits.
    const unsigned long long bytes = 4ull * floatsEach * count;
    const unsigned capped = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(bytes);
    if (!program.updateUniformLocation(location, values, capped)) return false;
    send(location, static_cast<GLsizei>(count), values);
    return true;
}
}  // namespace

bool GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* values, unsigned count) {
    // The entry is read from the table on each call, so a replaced one takes effect at once.
    return sendArray(*this, location, values, count, 1, glApi().uniform1fv);
}
bool GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* values, unsigned count) {
    return sendArray(*this, location, values, count, 2, glApi().uniform2fv);
}
bool GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* values, unsigned count) {
    return sendArray(*this, location, values, count, 3, glApi().uniform3fv);
}
bool GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* values, unsigned count) {
    return sendArray(*this, location, values, count, 4, glApi().uniform4fv);
}
bool GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* values, unsigned count) {
    // The matrix entries take an extra transpose argument, so a lambda fits them to the common
    // shape. GL_FALSE means the values are already in column-major order.
    return sendArray(*this, location, values, count, 9,
                     [](GLint l, GLsizei n, const GLfloat* v) { glApi().uniformMatrix3fv(l, n, GL_FALSE, v); });
}
bool GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* values, unsigned count) {
    return sendArray(*this, location, values, count, 16,
                     [](GLint l, GLsizei n, const GLfloat* v) { glApi().uniformMatrix4fv(l, n, GL_FALSE, v); });
}

// Looks in the names recorded at link time and makes no GL call. The pointer refers into this
// program's own map, so it must not outlive the program.
Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = userUniforms_.find(name);
    return it == userUniforms_.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? nullptr : &it->second;
}

// Asks the driver each time, so unlike getUniform this also finds the CC_ built-ins; an unknown
// name gives -1.
GLint GLProgram::getUniformLocation(const std::string& name) const { return glGetUniformLocation(program_, name.c_str()); }
GLint GLProgram::getUniformLocationForName(const char* name) const { return name ? glGetUniformLocation(program_, name) : -1; }
GLint GLProgram::getAttribLocation(const std::string& name) const { return glGetAttribLocation(program_, name.c_str()); }
// Has no effect on a program that is already linked until it is linked again.
void GLProgram::bindAttribLocation(const std::string& name, GLuint index) { glBindAttribLocation(program_, index, name.c_str()); }
// Empty after a successful link, since the shader name is 0 by then.
std::string GLProgram::getVertexShaderLog() const { return vertexShader_ ? readLog(vertexShader_, false) : std::string(); }
std::string GLProgram::getFragmentShaderLog() const { return fragmentShader_ ? readLog(fragmentShader_, false) : std::string(); }
std::string GLProgram::getProgramLog() const { return program_ ? readLog(program_, true) : std::string(); }

// Gives the joined text of all the strings passed to glShaderSource. As with the logs, the
// reported length includes the terminating zero, and the resize removes it.
std::string GLProgram::getShaderSource(GLuint shader) const {
    if (!shader) return {};
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderSource(shader, length, &written, text.data());
    text.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return text;
}

}  // namespace engine
