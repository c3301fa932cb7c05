/*
 * Draws the chat texture into the chat window from the render thread, while the game thread only
 * posts work. The state passes through one heap-allocated RenderSide: the constructor makes it,
 * posted tasks fill it in, and the destructor's flush task deletes it. init must have run before
 * command 201 draws, because its task builds the GL objects and publishes the side in g_active;
 * until then the handler returns at once. Each trip to the chat context ends with a switch back to
 * the game's context, which other render work expects to be current.
 */
#include "windows/ChatWndRenderer.h"

#include "engine/renderer/GLHeaders.h"
// After GLEW, which must come before any GL header.
#include <GLFW/glfw3.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

// Tasks capture a pointer to this struct rather than to the renderer, so they don't depend on the
// renderer's own members. main stays null until init's task runs, and the size stays 0 by 0 until
// setSize's task does.
struct ChatWndRenderer::RenderSide {
    GLFWwindow* chat = nullptr;
    GLFWwindow* main = nullptr;
    GLuint vertexBuffer = 0;
    GLuint program = 0;
    Texture2DProxy* texture = nullptr;
    int width = 0, height = 0;
};

namespace {

// The renderer command 201 draws with: set and cleared by render tasks.
ChatWndRenderer::RenderSide* g_active = nullptr;

constexpr const char* kVertexShader =
    "attribute vec4 attr_position;attribute vec2 attr_txtcoord;varying vec2 var_frag_uv;void main(){    "
    "gl_Position = attr_position;    var_frag_uv = attr_txtcoord;}";
constexpr const char* kFragmentShader =
    "varying vec2 var_frag_uv;uniform sampler2D u_txt;void main(){\tgl_FragColor = texture2D(u_txt, var_frag_uv);}";

// Two triangles over the viewport; v = 0 at the bottom, as render textures keep their rows.
constexpr float kQuad[30] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1,
                             -1, 1,  0, 0, 1, -1, -1, 0, 0, 0, 1, 1, 0, 1, 1};

// The GL error log tells the out-of-memory and frame-buffer errors apart by its first argument,
// so the code must come first: the fixed text goes into the format (it holds no '%').
void logErrorCode(const char* text, GLenum error) {
    const std::string format = std::string(text) + " err code:0x%04X";
    logGLError(format.c_str(), error);
}

// A report kind of command 201: nine GL errors, then its ignore line, then silence.
struct CappedReport {
    const char* text;
    const char* ignoreLine;
    int count = 0;
    void report(GLenum error) {
        ++count;
        if (count < 10)
            logErrorCode(text, error);
        else if (count == 10)
            logError("%s", ignoreLine);
    }
};

// Each place where an error can show up has its own counter, so a flood at one doesn't silence the
// others. The counts are never reset and carry on when another renderer is made.
CappedReport g_beforeChat{"Before MakeContext to ChatWnd has issue error!!",
                          "ERROR_GL:Before MakeContext to ChatWnd glErr is too much, now ignore!!"};
CappedReport g_toChat{"MakeContext to ChatWnd error!!", "ERROR_GL:MakeContext to ChatWnd glErr is too much, now ignore!!"};
CappedReport g_beforeBack{"Before MakeContext back to GameWnd has issue error!!",
                          "ERROR_GL:Before MakeContext back to GameWnd glErr is too much, now ignore!!"};
CappedReport g_toBack{"MakeContext back to GameWnd error!!",
                      "ERROR_GL:MakeContext back to GameWnd glErr is too much, now ignore!!"};

// GL keeps errors per context, so this runs before a switch, while the context that raised the
// error is still current. Reading the error also clears it.
template <class Report>
void reportPending(Report&& report) {
    if (const GLenum error = glGetError()) report(error);
}

// Up to seven attempts, 10 ms apart, while the switch leaves a GL error.
template <class Report>
void makeCurrentWithRetry(GLFWwindow* window, Report&& report) {
    for (int attempt = 1;; ++attempt) {
        glfwMakeContextCurrent(window);
        const GLenum error = glGetError();
        // The seventh attempt returns whatever its outcome and without a report, so the worst case
        // is six reports and 60 ms of sleep on the render thread. The caller isn't told whether
        // the switch worked.
        if (error == GL_NO_ERROR || attempt == 7) return;
        report(error);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Only logs a mismatch; the caller carries on and still switches contexts.
void checkMainIsCurrent(const ChatWndRenderer::RenderSide& side, const char* function, int line) {
    GLFWwindow* current = glfwGetCurrentContext();
    if (current != side.main) log("%s %d, lst_ctx<%p> != mainctx<%p>", function, line, current, side.main);
}

GLuint compileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint buildProgram() {
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Locations must be bound before linking to take effect; draw relies on 0 being the
        // position and 1 the texture coordinate.
        glBindAttribLocation(program, 0, "attr_position");
        glBindAttribLocation(program, 1, "attr_txtcoord");
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // GL keeps an attached shader alive until its program is deleted, so dropping these handles
    // here doesn't harm a linked program.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) {
        logError("CEngineExtrawindow::_init_shaders() failed!");
        return 0;
    }
    glUseProgram(program);
    // glUniform1i acts on the program in use, hence glUseProgram first. Unit 0 matches the
    // GL_TEXTURE0 that draw activates.
    glUniform1i(glGetUniformLocation(program, "u_txt"), 0);
    return program;
}

void setBlending() {
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_BLEND);
    // Expects colours already multiplied by alpha. Over the opaque black clear, a texel (0.5, 0,
    // 0, 0.5) gives (0.5, 0, 0, 1).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
}

void initialise(ChatWndRenderer::RenderSide& side) {
    checkMainIsCurrent(side, "CEngineExtrawindow::init", __LINE__);
    reportPending([](GLenum e) { logErrorCode("CEngineExtrawindow::init----->Before MakeContext to ChatWnd has issue error!!", e); });
    makeCurrentWithRetry(side.chat, [](GLenum e) {
        logErrorCode("CEngineExtrawindow::init----->MakeContext to ChatWnd has issue error!!", e);
    });
    setBlending();
    glGenBuffers(1, &side.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, side.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    if (!side.program) side.program = buildProgram();
    makeCurrentWithRetry(side.main, [](GLenum e) {
        logErrorCode("CEngineExtrawindow::init----->MakeContext back to GameWnd has issue error!!", e);
    });
    // Published last, once the objects exist and the game's context has been asked for again. If
    // the program failed to build, the handler sees program 0 and skips drawing.
    g_active = &side;
}

void cleanUp(ChatWndRenderer::RenderSide& side) {
    // Unpublished before anything is deleted, so a later command 201 can't reach this side. The
    // comparison leaves another renderer's registration in place.
    if (g_active == &side) g_active = nullptr;
    side.texture = nullptr;
    if (!side.chat) return;
    checkMainIsCurrent(side, "~CEngineExtrawindow", __LINE__);
    reportPending([](GLenum e) { logErrorCode("~CEngineExtrawindow----->Before MakeContext to ChatWnd has issue error!!", e); });
    makeCurrentWithRetry(side.chat, [](GLenum e) {
        logErrorCode("~CEngineExtrawindow----->MakeContext to ChatWnd has issue error!!", e);
    });
    if (side.vertexBuffer) glDeleteBuffers(1, &side.vertexBuffer);
    if (side.program) glDeleteProgram(side.program);
    makeCurrentWithRetry(side.main, [](GLenum e) {
        logErrorCode("~CEngineExtrawindow----->MakeContext back to GameWnd has issue error!!", e);
    });
}

// Needs the chat context current, as the viewport, blending and attribute state set here belong to
// that context.
void draw(const ChatWndRenderer::RenderSide& side) {
    glViewport(0, 0, side.width, side.height);
    setBlending();
    glUseProgram(side.program);
    glBindBuffer(GL_ARRAY_BUFFER, side.vertexBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    // A vertex is five floats, 20 bytes: x, y, z, then u, v starting at byte 12. With a buffer
    // bound, the pointer argument is an offset into it.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    glActiveTexture(GL_TEXTURE0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Without a texture or its GL name the clear above has still happened, so the window shows
    // plain black rather than old content.
    if (side.texture && side.texture->getName() && side.vertexBuffer) {
        glBindTexture(GL_TEXTURE_2D, side.texture->getName());
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    }
}

// Returns the same record size whether or not it draws, since the command has no payload.
uint32_t renderChatWindow(const uint8_t*) {
    const ChatWndRenderer::RenderSide* side = g_active;
    if (!side || !side->chat || !side->program) return kHeaderOnlyRecordSize;
    checkMainIsCurrent(*side, "RCMD_ChatWindowRender_impl", __LINE__);
    reportPending([](GLenum e) { g_beforeChat.report(e); });
    makeCurrentWithRetry(side->chat, [](GLenum e) { g_toChat.report(e); });
    // A failed switch is only logged here; drawing and swapping go on regardless.
    if (glfwGetCurrentContext() != side->chat) {
        log("---- %s %d", "RCMD_ChatWindowRender_impl", __LINE__);
        log("---- ctx = %p", static_cast<void*>(side->chat));
    }
    draw(*side);
    glfwSwapBuffers(side->chat);
    // Picks up errors from the drawing and the swap while the chat context is still current, so
    // they aren't put down to the switch back.
    reportPending([](GLenum e) { g_beforeBack.report(e); });
    makeCurrentWithRetry(side->main, [](GLenum e) { g_toBack.report(e); });
    return kHeaderOnlyRecordSize;
}

void installHandler() { installCommandHandler(ChatWndRenderer::kRenderCommand, &renderChatWindow); }

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

}  // namespace

void installChatWndRenderCommand() { installCommandHandlersOnce(&installHandler); }

ChatWndRenderer::ChatWndRenderer(GLFWwindow* chatWindow) : chatWindow_(chatWindow), render_(new RenderSide) {
    // Written directly from the game thread, which works because no render task holds this pointer
    // yet.
    render_->chat = chatWindow;
    installChatWndRenderCommand();
}

ChatWndRenderer::~ChatWndRenderer() {
    if (chatWindow_) glfwHideWindow(chatWindow_);
    RenderSide* side = render_;
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // The side is deleted on the render thread, after its GL objects. The flush below waits for
    // that, so the window, which isn't destroyed here, is no longer used by this renderer
    // afterwards.
    manager->postRenderFlushTask([side] {
        cleanUp(*side);
        delete side;
    });
    manager->flushRenderThread();
}

// The window is resized at once, while the GL set-up waits for the render thread. The size isn't
// kept for drawing: the viewport comes from setSize alone, so that must be called too.
void ChatWndRenderer::init(int width, int height, GLFWwindow* mainWindow) {
    if (chatWindow_) glfwSetWindowSize(chatWindow_, width, height);
    RenderSide* side = render_;
    postRender([side, mainWindow] {
        side->main = mainWindow;
        initialise(*side);
    });
}

// Only the raw pointer is kept, so the twin must outlive its use here; posting null makes the
// window draw black.
void ChatWndRenderer::setTexture(Texture2DProxy* texture) {
    RenderSide* side = render_;
    postRender([side, texture] { side->texture = texture; });
}

void ChatWndRenderer::setSize(int width, int height) {
    RenderSide* side = render_;
    // Both values change in one task, so a draw never sees a new width with an old height.
    postRender([side, width, height] {
        side->width = width;
        side->height = height;
    });
}

void ChatWndRenderer::postRenderCommand() {
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    // Without a command buffer nothing is written and the chat window keeps its last picture for
    // that frame.
    if (buffer) beginCommandRecord(*buffer, alignCommandSize(kCommandHeaderSize), kRenderCommand, 0);
}

}  // namespace engine
