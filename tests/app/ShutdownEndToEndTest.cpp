// The program ends while work is still in flight: an asynchronous texture load, a 3D model load,
// a download and an HTTP request. Each run ends cleanly and soon after main.Loop asked to quit.
// Transfers (the server holds them for 30 s) are stopped and report nothing after the quit;
// loads are waited for, and their callbacks run in the end's purge. In the sanitized builds a
// report from the program fails the run as well.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// main.Loop asks to quit at the first frame where some of the work started(count) counted has
// not called back; 'quit <seconds>' is the wall-clock time of that frame, and each callback's
// line ends with its own time.
constexpr const char* kQuitWhileBusy = R"(
_pending = [0]
def started(count):
    _pending[0] = count
def ended(text):
    _pending[0] -= 1
    event('callback %s at %.3f' % (text, time.time()))
_prelude_loop = Loop
def Loop(t):
    if _pending[0] > 0:
        event('quit %.3f' % time.time())
        return 1
    return _prelude_loop(t)
)";

class ShutdownEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ready());
        folder_ = fs::path(root_.path()) / "work";
        fs::create_directories(folder_);
    }

    // Runs the script and checks the end: exit code 0 within 20 s of the quit or, when loads
    // the end waits for called back after it, of the last of them (a loaded machine or a
    // sanitizer makes the loads themselves slow, and the end itself took 13 s on a processor
    // shared with six busy ones; an end that waited for a transfer would come after the
    // server's 30 s hold). Answers the events after the quit.
    std::vector<std::string> runAndExpectPromptEnd(const std::string& body) {
        root_.writeScript("init.py", "");
        root_.writeScript("main.py", networkPrelude(server_) + kQuitWhileBusy + "FOLDER = r'" + folder_.string() +
                                         "'\n" + body);
        const RunResult result = root_.run();
        const double ended =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
        EXPECT_EQ(linesContaining(result.output, "no director").size(), 0u) << result.output;
        const std::vector<std::string> events = root_.events();
        for (auto quit = events.begin(); quit != events.end(); ++quit) {
            if (quit->rfind("quit ", 0) != 0) continue;
            double workDone = std::stod(quit->substr(5));
            for (auto line = quit + 1; line != events.end(); ++line)
                if (const std::size_t at = line->rfind(" at "); line->rfind("callback ", 0) == 0 && at != std::string::npos)
                    workDone = std::max(workDone, std::stod(line->substr(at + 4)));
            EXPECT_LT(ended - workDone, 20.0) << "the end waited for more than the work";
            return {quit + 1, events.end()};
        }
        ADD_FAILURE() << "no quit\n" << result.output;
        return {};
    }

    std::size_t eventsStartingWith(const std::string& prefix) const {
        std::size_t count = 0;
        for (const std::string& line : root_.events()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    zqtest::TestHttpServer server_;
    GameRoot root_;
    fs::path folder_;
};

TEST_F(ShutdownEndToEnd, QuitDuringAnHttpRequest) {
    const std::vector<std::string> afterQuit = runAndExpectPromptEnd(R"(
import C_object, os
def Start():
    global request
    request = C_object.CHttpRequestObject()
    request.SetCallback(lambda *args: ended('http %r' % (args[0],)))
    request.SendRequest(HTTP + '/stall/100000', [], b'', 60, 'GET', None)
# The quit waits until the server has the request: the idle-priority transfer may not have
# sent it by the next frame.
_busy_loop = Loop
def Loop(t):
    if os.path.exists(REQUESTS) and '/stall/100000' in open(REQUESTS).read():
        started(1)
    return _busy_loop(t)
)");
    EXPECT_EQ(afterQuit, std::vector<std::string>{});
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(ShutdownEndToEnd, QuitDuringADownload) {
    const std::vector<std::string> afterQuit = runAndExpectPromptEnd(R"(
import C_object, C_sys
def Start():
    global downloader
    downloader = C_object.CDownloader()
    downloader.SetCallbackFunc(lambda name: ended('done ' + name), lambda name, error, code: ended('failed ' + name),
                               None)
    downloader.PerformDownload(HTTP + '/stall/100000/one.bin', FOLDER)
    C_sys.DownLoadByQueue([HTTP + '/stall/100000/two.bin', HTTP + '/file/10/three.bin'],
                          lambda name: ended('queue file ' + name), lambda: ended('queue all done'),
                          lambda name, error, code: ended('queue failed ' + name), None, FOLDER)
    started(2)
)");
    EXPECT_EQ(afterQuit, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder_ / "three.bin")) << "the queue went on after the end";
}

TEST_F(ShutdownEndToEnd, QuitDuringAnAsynchronousTextureLoad) {
    // Four 2048 x 2048 pictures keep the image worker busy past the first frame.
    const std::vector<std::string> afterQuit = runAndExpectPromptEnd(R"(
import struct, zlib, C_object
def png(path, side):
    row = b'\x00' + bytes(range(256)) * (side * 4 // 256)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(row * side, 1)) + chunk(b'IEND', b''))
def Start():
    for index in range(4):
        path = FOLDER + '/big%d.png' % index
        png(path, 2048)
        C_object.CTextureCache.GetInstance().AddImageAsync(path, lambda texture, param: ended('texture %d' % param),
                                                           index)
    started(4)
)");
    // Every load ended and called back, the last ones within the end.
    EXPECT_EQ(eventsStartingWith("callback texture "), 4u);
    EXPECT_FALSE(afterQuit.empty()) << "every load had ended before the quit";
}

TEST_F(ShutdownEndToEnd, QuitDuringA3DModelLoad) {
    // Eight text models of 16,000 quads each keep worker 0 busy past the first frame. The model
    // is made once (Python makes it slowly on a loaded machine) and written eight times.
    const std::vector<std::string> afterQuit = runAndExpectPromptEnd(R"(
import json, C_object
def model(quads):
    attrs = [{'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_POSITION'},
             {'size': 2, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_TEX_COORD'}]
    verts, indices = [], []
    for q in range(quads):
        x = q % 300
        verts += [x, 0, 0, 0, 0,  x + 1, 0, 0, 1, 0,  x + 1, 1, 0, 1, 1,  x, 1, 0, 0, 1]
        b = q * 4
        indices += [b, b + 1, b + 2, b, b + 2, b + 3]
    data = {'version': '1.10', 'animations': [],
            'meshes': [{'attributes': attrs, 'vertices': verts,
                        'parts': [{'id': 'a', 'indices': indices, 'aabb': [0, 0, 0, 300, 1, 0]}]}],
            'materials': [{'id': 'm', 'textures': []}],
            'nodes': [{'id': 'body', 'parts': [{'meshpartid': 'a', 'materialid': 'm', 'bones': []}]}]}
    return json.dumps(data)
sprites = []
def Start():
    text = model(16000)
    for index in range(8):
        path = FOLDER + '/big%d.c3t' % index
        with open(path, 'w') as f:
            f.write(text)
        sprite = C_object.CSprite3D()
        sprite.InitWithFileAsync(path, None, None, lambda ok, arg: ended('model %d %r' % (arg, ok)), index)
        sprites.append(sprite)
    started(8)
)");
    EXPECT_EQ(eventsStartingWith("callback model "), 8u);
    EXPECT_FALSE(afterQuit.empty()) << "every load had ended before the quit";
}

}  // namespace
}  // namespace apptest
