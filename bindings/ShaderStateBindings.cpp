/*
 * Lets scripts create shader program states and set uniforms on them. The setters do not write to
 * the program on the calling thread: they post closures to the render thread through postUniform,
 * and the program is looked up when a closure runs. A state comes from createState, behind the
 * constructor, or from createFromSource, for source texts. Compiling from source happens after the
 * call has returned, so getting a state back does not mean that its shader compiles.
 */
#include "bindings/ShaderStateBindings.h"

#include <array>
#include <functional>

#include "bindings/BindingFrame.h"
#include "bindings/BindingTypes.h"
#include "bindings/BindingValues.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "script/PyRef.h"
#include "script/StackTrace.h"

namespace engine::bindings {

// Blank until defineShaderStateType fills it. createFromSource depends on that, as it wraps its
// result with this type.
PyTypeObject CShaderStateType = blankTypeObject("CShaderState", 0);

namespace {

using S = Methods<ShaderState, "ShaderState">;

// One uniform value for the render thread; tasks of one state run in the order they were set,
// after the state's own creation task. Deferred deletion keeps the state (and a texture)
// alive until then.
void postUniform(ShaderState& state, std::string name, std::function<void(GLProgramState&, const std::string&)> set) {
    ShaderState* target = &state;
    // The name and the setter are moved into the closure, which owns them until it runs; the
    // script's own string may be gone by then.
    ThreadTaskManager::getInstance()->postRenderTask([target, name = std::move(name), set = std::move(set)] {
        // The program is fetched when the task runs, not when the value was posted. A state
        // without a program drops the value with no message.
        if (GLProgramState* program = target->getProgramState()) set(*program, name);
    });
}

// The number is captured by copy and the name comes back as a parameter, so the closure refers to
// nothing on the caller's stack. Setting a name to 1 and then to 2 queues two tasks, and the
// second leaves 2.
void setInt(ShaderState& s, const std::string& name, int v) {
    postUniform(s, name, [v](GLProgramState& p, const std::string& n) { p.setUniformInt(n, v); });
}
void setFloat(ShaderState& s, const std::string& name, float v) {
    postUniform(s, name, [v](GLProgramState& p, const std::string& n) { p.setUniformFloat(n, v); });
}
void setVec2(ShaderState& s, const std::string& name, float x, float y) {
    postUniform(s, name, [x, y](GLProgramState& p, const std::string& n) { p.setUniformVec2(n, x, y); });
}
void setVec3(ShaderState& s, const std::string& name, float x, float y, float z) {
    postUniform(s, name, [x, y, z](GLProgramState& p, const std::string& n) { p.setUniformVec3(n, x, y, z); });
}
// All four components travel in one task and are set by one call, so new and old components don't
// mix.
void setVec4(ShaderState& s, const std::string& name, float x, float y, float z, float w) {
    postUniform(s, name, [x, y, z, w](GLProgramState& p, const std::string& n) { p.setUniformVec4(n, x, y, z, w); });
}

// Sixteen floats in the order given: column-major, as GL takes them.
PyObject* setMatrix(ShaderState& s, PyObject* args, PyObject*) {
    const char* name = nullptr;
    std::array<float, 16> m{};
    // The inner brackets ask for one nested sequence of exactly 16 numbers after the name, so 16
    // loose arguments are refused. Nothing is posted on failure.
    if (!PyArg_ParseTuple(args, "s(ffffffffffffffff)", &name, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7],
                          &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]))
        return nullptr;
    // The array is copied into the closure, and m.data() points at that copy. A captured pointer
    // to the local array would dangle once this function returns.
    postUniform(s, name, [m](GLProgramState& p, const std::string& n) { p.setUniformMat4(n, m.data()); });
    Py_RETURN_NONE;
}

PyObject* setTexture(ShaderState& s, PyObject* args, PyObject*) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &object)) return nullptr;
    Texture2D* texture = engineObject<Texture2D>(object);
    // Returns before anything is posted, so the sampler keeps the texture it had; None does not
    // clear it.
    if (!texture) Py_RETURN_NONE;
    // The proxy is fetched during the script's call, and the task carries that pointer and not the
    // Texture2D.
    Texture2DProxy* twin = texture->getProxy();
    postUniform(s, name, [twin](GLProgramState& p, const std::string& n) { p.setUniformTexture(n, twin); });
    Py_RETURN_NONE;
}

ShaderState* createState(PyObject* args, PyObject* kwargs) {
    // Empty strings as defaults keep the first-character tests below valid when an argument is
    // left out.
    const char *vert = "", *frag = "", *defines = "";
    unsigned char cacheShader = 0, cacheState = 0;
    if (!parseArgs(args, kwargs, "|ssBBs", {"vertFile", "fragFile", "cacheShader", "cacheState", "compileDefines"},
                   &vert, &frag, &cacheShader, &cacheState, &defines)) {
        reportParseFailure("ShaderState");
        return nullptr;
    }
    ShaderState* state = nullptr;
    // One path is enough for the file route: a vertex file with an empty fragment path is passed
    // on as it is. With both empty, a state with the empty program is made, and the cache flags
    // and defines are not used.
    if (*vert || *frag) {
        state = ShaderState::create(vert, frag, defines, cacheShader != 0, cacheState != 0, Python::GetCurStackTrace());
    } else {
        state = new ShaderState();
        if (!state->initWithEmptyProgram()) {
            // Nothing else holds the object yet, so a failed init is undone by a plain delete;
            // autorelease is for a state that will be handed out.
            delete state;
            state = nullptr;
        } else {
            state->autorelease();
        }
    }
    // Both routes join here, so one log line covers either failure.
    if (!state) logError("ERROR:CShaderState create failed!");
    return state;
}

PyObject* createFromSource(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char *vert = nullptr, *frag = nullptr, *defines = "", *cacheKey = "";
    unsigned char cacheShader = 0, cacheState = 0;
    if (!parseArgs(args, kwargs, "ss|BBss", {"", "", "cacheShader", "cacheState", "compileDefines", "cacheKey"}, &vert,
                   &frag, &cacheShader, &cacheState, &defines, &cacheKey))
        return Python::argumentError("ShaderState");
    // An empty text gives None without a log line, unlike a failed creation below.
    if (!*vert || !*frag) Py_RETURN_NONE;
    // The script stack is taken now, while the script is still inside this call. The compile runs
    // later on the render thread, and needs it to name the script line in its errors.
    ShaderState* state = ShaderState::createWithByteArrays(vert, frag, defines, cacheKey, cacheShader != 0,
                                                           cacheState != 0, Python::GetCurStackTrace());
    if (!state) {
        logError("ERROR:CShaderState create failed!");
        Py_RETURN_NONE;
    }
    return Python::wrapRef(state, state, &CShaderStateType, true);
}

}  // namespace

// The constructor is createState wrapped by initWith, while CreateFromSource is static because it
// makes an object instead of acting on one. The number and vector setters use def with plain
// parameters; the matrix and texture setters parse their own tuples.
void defineShaderStateType() {
    PyMethodDef* table = buildTable(
        {
            S::def<"SetUniformInt", setInt>({"name, value", "Sets an int uniform of the shader"}),
            S::def<"SetUniformFloat", setFloat>({"name, value", "Sets a float uniform of the shader"}),
            S::def<"SetUniformVec2", setVec2>({"name, x, y", "Sets a vec2 uniform of the shader"}),
            S::def<"SetUniformVec3", setVec3>({"name, x, y, z", "Sets a vec3 uniform of the shader"}),
            S::def<"SetUniformVec4", setVec4>({"name, x, y, z, w", "Sets a vec4 uniform of the shader"}),
            S::raw<"SetUniformMatrix", setMatrix>(
                {"name: str, matrix: tuple -> None",
                 "Sets a mat4 uniform from 16 floats, column by column"}),
            S::raw<"SetUniformTexture", setTexture>(
                {"name: str, texture: CTexture2D -> None",
                 "Sets a sampler uniform to a texture (anything else is ignored)"}),
            S::statik<"CreateFromSource", createFromSource>(
                {"vertSource: str, fragSource: str, cacheShader: bool = False, cacheState: bool = False, "
                 "compileDefines: str = '', cacheKey: str = '' -> CShaderState or None",
                 "A shader state compiled from source texts later, on the render thread: a live state comes "
                 "back at once even for a source that does not compile (None for an empty text). That compile "
                 "logs the compiler's lines and 'ERROR:CShaderState shader compile failed!' with the script line "
                 "that made the state, error lines C_debug.SetErrorCallback hears; what draws with the state then "
                 "draws nothing"}),
        },
        {baseSet()});
    defineType(CShaderStateType, "CShaderState", table, initWith<createState>, false, true,
               "CShaderState(vertFile: str = '', fragFile: str = '', cacheShader: bool = False, cacheState: "
               "bool = False, compileDefines: str = '')\nA shader program of a vertex and a fragment shader "
               "file and the values of its uniforms");
}

}  // namespace engine::bindings
