// Shader programs and the program cache on Mesa: every default program links, broken sources
// and failed links give no program and leave nothing cached, uniform values reach GL only when
// they change.
#include "engine/renderer/GLProgram.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/GLConfigurationProbe.h"
#include "engine/renderer/GLProgramCache.h"
#include "tests/engine/renderer/CountingGL.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine {
namespace {

using testing::glCalls;

// The 23 default keys, written out by hand. The first test looks up each of them and also compares
// the cache's own count with 23, so a default program added to the cache needs a line here too.
const char* const kDefaultKeys[] = {
    program_key::kPositionTextureColor,           program_key::kPositionTextureColor_noMVP,
    program_key::kPositionTextureColor_noMVP_Map_Color, program_key::kPositionTextureColorAlphaTest,
    program_key::kPositionTextureColorAlphaTestNoMV, program_key::kPositionColor,
    program_key::kPositionColorTexAsPointsize,    program_key::kPositionColor_noMVP,
    program_key::kPositionTexture,                program_key::kPositionTexture_uColor,
    program_key::kPositionTextureA8Color,         program_key::kPosition_uColor,
    program_key::kPositionLengthTextureColor,     program_key::kLabel,
    program_key::kLabelOutline,                   program_key::kLabelBatch,
    program_key::kLabelDFNormal,                  program_key::kLabelDFGlow,
    program_key::kLabelFreeType,                  program_key::k3DParticleColor,
    program_key::k3DParticleTexture,              program_key::kETCPositionTextureColor,
    program_key::kETCPositionTextureColor_noMVP};

// CC_MVPMatrix is not declared here: the preamble that GLProgram puts in front of the source
// supplies it, so this text would not compile on its own.
constexpr const char* kPlainVertex =
    "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }\n";

// The real driver's answers, except for the version text.
class VersionProbe : public GLConfigurationProbe {
public:
    // The string stands in for the driver's version, which lets one machine run both the GL 3 path
    // and the older one.
    explicit VersionProbe(std::string version) : version_(std::move(version)) {}
    std::string version() override { return version_; }

private:
    std::string version_;
};

// GL work goes through onRenderThread(), and the lambdas copy their results into locals of the
// test. Those locals mostly start with the value the test does not expect, so a step that never
// ran shows up as a failure.
class GLProgramTest : public testing::RenderThreadTest {};

// Goes through all default programs twice, once for each kind of preamble. The version text alone
// selects the kind: the one starting with 4 must make isGL3() true, the one starting with 2 must
// leave it false.
TEST_F(GLProgramTest, EveryDefaultProgramLinksWithAndWithoutTheGLSL330Preamble) {
    for (const char* version : {"4.5 (Compatibility Profile) Mesa", "2.1 Mesa"}) {
        std::vector<std::string> failed;
        bool gl3 = false;
        std::size_t count = 0;
        onRenderThread([&] {
            VersionProbe probe(version);
            Configuration::getInstance()->gatherGPUInfo(probe);
            gl3 = Configuration::getInstance()->isGL3();
            // The order matters: the version is gathered first and the old cache dropped after it,
            // so that the new instance builds its programs for the version of this round and not
            // for the last one.
            GLProgramCache::destroyInstance();
            GLProgramCache* cache = GLProgramCache::getInstance();
            count = cache->defaultCount();
            for (const char* key : kDefaultKeys) {
                GLProgram* program = cache->getGLProgram(key);
                // Failed keys are collected instead of asserted on, so one broken program does not
                // hide the state of the others.
                if (!program || program->getProgram() == 0) failed.push_back(key);
            }
        });
        EXPECT_EQ(gl3, std::string(version).front() == '4');
        // The message is evaluated only when the expectation fails, that is when the list has an
        // entry, so front() is not called on an empty vector.
        EXPECT_TRUE(failed.empty()) << version << ": " << failed.front();
        EXPECT_EQ(count, 23u) << version;
    }
}

TEST_F(GLProgramTest, ABrokenSourceGivesTheCompilerLinesAndNoProgram) {
    bool initialised = true;
    std::string log;
    // A non-null marker that is never dereferenced. Only a real null from createWithByteArrays()
    // can satisfy the check at the end.
    GLProgram* created = reinterpret_cast<GLProgram*>(1);
    onRenderThread([&] {
        // The object is built by hand here because the log has to be read from it after the
        // failure; the create function hands back only null. The reference from new is given back
        // by release() once the log is copied.
        auto* program = new GLProgram();
        initialised = program->initWithByteArrays("void main() { this is not glsl; }", nullptr);
        log = program->getVertexShaderLog();
        program->release();
        created = GLProgram::createWithByteArrays("void main() { broken", "void main() {}");
    });
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(created, nullptr);
}

// The compiler counts the caller's lines, whatever the preamble put in front of them.
TEST_F(GLProgramTest, ACompileErrorNamesTheLineOfTheSourceAsGiven) {
    const char* fragment = "varying vec2 v_uv;\nvoid main() {\n    gl_FragColor = vec4(nosuch);\n}\n";
    for (const char* version : {"4.5 (Compatibility Profile) Mesa", "2.1 Mesa"}) {
        std::string log;
        onRenderThread([&] {
            VersionProbe probe(version);
            Configuration::getInstance()->gatherGPUInfo(probe);
            auto* program = new GLProgram();
            // Two defines add lines of their own between the preamble and the source. If the
            // numbering were not reset after them, the reported line would move away from 3.
            program->initWithByteArrays(kPlainVertex, fragment, "ONE;TWO");
            log = program->getFragmentShaderLog();
            program->release();
        });
        EXPECT_EQ(log.rfind("0:3(", 0), 0u) << version << ": " << log;
    }
}

TEST_F(GLProgramTest, AFailedLinkGivesNoProgramAndCachesNothing) {
    // The fragment stage compiles but has no main, so the program cannot link.
    const char* fragment = "void notMain() { gl_FragColor = vec4(1.0); }\n";
    // These four start as the opposite of what is expected below: a non-null pointer, true, a
    // non-zero id and true.
    GLProgram* created = reinterpret_cast<GLProgram*>(1);
    bool linked = true;
    GLuint programId = 1;
    bool cached = true;
    onRenderThread([&] {
        // The failure is seen from two sides: the create function, which gives null, and then the
        // separate steps on an object that still exists after link() has failed.
        created = GLProgram::createWithByteArrays(kPlainVertex, fragment);
        auto* program = new GLProgram();
        program->initWithByteArrays(kPlainVertex, fragment);
        linked = program->link();
        programId = program->getProgram();
        // Offers the cache an object whose link failed. The lookup under the same key must find
        // nothing, so later callers cannot be handed a program with id 0.
        GLProgramCache::getInstance()->addGLProgram(program, "unlinked");
        cached = GLProgramCache::getInstance()->getGLProgram("unlinked") != nullptr;
        program->release();
    });
    EXPECT_EQ(created, nullptr);
    EXPECT_FALSE(linked);
    EXPECT_EQ(programId, 0u);
    EXPECT_FALSE(cached);
}

TEST_F(GLProgramTest, UniformValuesReachGLOnlyWhenTheyChange) {
    // The shader reads element 18, the last one, because a GL implementation may cut a uniform
    // array down to the highest element in use. With a lower index the 19 vectors sent below might
    // not all be active.
    const char* fragment =
        "uniform vec4 u_color;\nuniform vec4 u_big[19];\n"
        "void main() { gl_FragColor = u_color + u_big[18]; }\n";
    int sameTwice = -1, changed = -1, bigTwice = -1;
    bool cachedFlags[4] = {};
    bool baseName = false;
    onRenderThread([&] {
        GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, fragment);
        // A fatal assertion leaves only the lambda. The test then goes on to the checks below with
        // the starting values, and most of those fail as well.
        ASSERT_NE(program, nullptr);
        baseName = program->getUniform("u_big") != nullptr;
        const GLint color = program->getUniformLocation("u_color");
        const GLint big = program->getUniformLocation("u_big");
        std::vector<float> values(19 * 4, 0.5f);  // 304 bytes: never cached
        // glUniform calls act on the current program, so it is made current first, and before
        // counting starts.
        program->use();
        testing::CountingGL counting(true);
        cachedFlags[0] = program->setUniformLocationWith4f(color, 1, 2, 3, 4);
        cachedFlags[1] = program->setUniformLocationWith4f(color, 1, 2, 3, 4);
        sameTwice = glCalls().count("uniform4f");
        // Only the last component differs from the cached value, 5 instead of 4. This must count
        // as a change, so the comparison has to cover the whole vector: the call count goes from 1
        // to 2.
        cachedFlags[2] = program->setUniformLocationWith4f(color, 1, 2, 3, 5);
        changed = glCalls().count("uniform4f");
        program->setUniformLocationWith4fv(big, values.data(), 19);
        // The same data a second time still reports true and reaches GL again, since a value of
        // this size is not kept for comparison. That makes bigTwice 2, where the small uniform
        // stayed at 1.
        cachedFlags[3] = program->setUniformLocationWith4fv(big, values.data(), 19);
        bigTwice = glCalls().count("uniform4fv");
        // A location the program lacks is skipped without a call.
        program->setUniformLocationWith1f(-1, 1);
    });
    EXPECT_TRUE(baseName) << "an array uniform is stored under its base name";
    EXPECT_EQ(sameTwice, 1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(bigTwice, 2);
    EXPECT_TRUE(cachedFlags[0]);
    EXPECT_FALSE(cachedFlags[1]);
    EXPECT_TRUE(cachedFlags[2]);
    EXPECT_TRUE(cachedFlags[3]);
    EXPECT_EQ(glCalls().count("uniform1f"), 0);
}

// The three attributes are declared in an order that differs from their locations, so numbering by
// declaration would give other results than 11, 12 and 0. All three add to gl_Position, because
// the linker drops unused attributes and their locations would then be -1.
TEST_F(GLProgramTest, PredefinedAttributesLandOnTheirFixedLocations) {
    const char* vertex =
        "attribute vec4 a_instanceMatrix;\nattribute vec4 a_BoneOffset;\nattribute vec4 a_position;\n"
        "void main() { gl_Position = a_position + a_BoneOffset + a_instanceMatrix; }\n";
    GLint bone = -1, instance = -1, position = -1;
    std::uint32_t flags = 0;
    onRenderThread([&] {
        GLProgram* program = GLProgram::createWithByteArrays(vertex, "void main() { gl_FragColor = vec4(1.0); }");
        ASSERT_NE(program, nullptr);
        bone = program->getAttribLocation("a_BoneOffset");
        instance = program->getAttribLocation("a_instanceMatrix");
        position = static_cast<GLint>(program->getVertexAttrib("a_position")->index);
        flags = program->getBuiltinFlags();
    });
    EXPECT_EQ(bone, 11);
    EXPECT_EQ(instance, 12);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(flags, 0u) << "the program uses no built-in uniform";
}

// Follows the reference count through the cache: an entry goes when the cache is its last holder,
// but a default program stays although the test holds no reference to it.
TEST_F(GLProgramTest, UnusedProgramsGoButDefaultsStay) {
    bool keptWhileHeld = false, keptAfterRelease = true;
    int countAfterReAdd = 0;
    bool defaultKept = false;
    onRenderThread([&] {
        GLProgramCache* cache = GLProgramCache::getInstance();
        GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, "void main() { gl_FragColor = vec4(1.0); }");
        program->retain();  // another holder besides the cache
        cache->addGLProgram(program, "extra");
        cache->addGLProgram(program, "extra");
        // Drops the reference that creation left with the render pool. What remains is the
        // retain() above and one reference of the cache, hence 2; a second reference from the
        // repeated add would make it 3.
        PoolManager::getInstance()->getRenderPool()->clearRenderPool();
        countAfterReAdd = program->getReferenceCount();
        cache->removeUnusedPrograms();
        keptWhileHeld = cache->getGLProgram("extra") != nullptr;
        program->release();
        // After release() the cache's reference is the only one left, so this second pass removes
        // what the first one had to keep.
        cache->removeUnusedPrograms();
        keptAfterRelease = cache->getGLProgram("extra") != nullptr;
        defaultKept = cache->getGLProgram(program_key::kPositionTextureColor) != nullptr;
    });
    EXPECT_EQ(countAfterReAdd, 2) << "adding the stored program again takes no reference";
    EXPECT_TRUE(keptWhileHeld);
    EXPECT_FALSE(keptAfterRelease);
    EXPECT_TRUE(defaultKept);
}

TEST(GLProgramSourceTest, DefineStringsBecomeDefineLines) {
    struct Case {
        const char* defines;
        const char* block;
    };
    // The block starts with a line break and each name gets its own line. Empty pieces between or
    // after semicolons give no line, so A;;B; yields two defines, and text after a space, as in
    // VALUE 3, passes through as the value.
    for (const Case& c : {Case{"", ""}, Case{"A", "\n#define A\n"}, Case{"A;;B;", "\n#define A\n#define B\n"},
                          Case{"USE_ETC1;VALUE 3", "\n#define USE_ETC1\n#define VALUE 3\n"}})
        EXPECT_EQ(GLProgram::buildDefineBlock(c.defines), c.block) << c.defines;
}

TEST(GLProgramSourceTest, ThePreambleHasThe330RewriteOnlyOnGL3) {
    const auto gl3Fragment = GLProgram::shaderPreamble(GL_FRAGMENT_SHADER, true);
    // GLSL wants #version before anything else but comments and white space, so it must open the
    // first piece of the preamble.
    EXPECT_EQ(gl3Fragment[0].rfind("#version 330\n", 0), 0u);
    EXPECT_EQ(gl3Fragment[1], "out vec4 out_FragColor;\n");
    const auto oldVertex = GLProgram::shaderPreamble(GL_VERTEX_SHADER, false);
    EXPECT_EQ(oldVertex[0], "");
    EXPECT_EQ(oldVertex[1], "\n");
    EXPECT_NE(oldVertex[2].find("uniform mat4 CC_MVPMatrix;"), std::string::npos);
}

TEST(GLProgramSourceTest, KeysFromDifferentPartsNeverCollide) {
    using C = GLProgramCache;
    // Plain concatenation would turn both lists into ABC, so the boundary between parts has to
    // show in the key.
    EXPECT_NE(C::makeProgramKey("M", {"A", "BC"}), C::makeProgramKey("M", {"AB", "C"}));
    // A bar inside a part must not read as the boundary between two parts.
    EXPECT_NE(C::makeProgramKey("M", {"A|B"}), C::makeProgramKey("M", {"A", "B"}));
    // The escape character needs care too: joined by a plain bar, both lists would read A\|B.
    EXPECT_NE(C::makeProgramKey("M", {"A\\", "B"}), C::makeProgramKey("M", {"A\\|B"}));
    EXPECT_NE(C::makeProgramKey("M", {}), C::makeProgramKey("M", {""}));
    EXPECT_EQ(C::makeProgramKey("M", {"A", "B"}), C::makeProgramKey("M", std::vector<std::string>{"A", "B"}));
}

// The marker begins with a line break, so inserted code lands at the end of the line before it. As
// the marker stays, the second insert finds it again and lands after the first: a, then ax;, then
// ax;y;. An unknown marker returns false and leaves the source untouched.
TEST(GLProgramSourceTest, CodeGoesInFrontOfTheMarkerBlockWhichStays) {
    std::string source = "a\n#ifdef CUSTOM_CODE_END\n#endif\nb";
    EXPECT_TRUE(InsertShaderCode(source, "x;", "\n#ifdef CUSTOM_CODE_END"));
    EXPECT_TRUE(InsertShaderCode(source, "y;", "\n#ifdef CUSTOM_CODE_END"));
    EXPECT_EQ(source, "ax;y;\n#ifdef CUSTOM_CODE_END\n#endif\nb");
    EXPECT_FALSE(InsertShaderCode(source, "z;", "\n#ifdef MISSING_END"));
    EXPECT_EQ(source, "ax;y;\n#ifdef CUSTOM_CODE_END\n#endif\nb");
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count too: aa
    // occurs twice in aaa.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(GLProgramSourceTest, LightCodeFollowsTheLightCounts) {
    const std::string markers =
        "\n#ifdef DIR_LIGHT_0_END\n#endif\n\n#ifdef DIR_LIGHT_N_END\n#endif\n\n#ifdef PT_LIGHT_0_END\n#endif\n"
        "\n#ifdef PT_LIGHT_N_END\n#endif\n\n#ifdef SPOT_LIGHT_0_END\n#endif\n\n#ifdef SPOT_LIGHT_N_END\n#endif\n";
    std::string vertex = markers, fragment = markers;
    GLProgramCache::insertLightCode(0, vertex, fragment);
    EXPECT_EQ(vertex, markers);
    EXPECT_EQ(fragment, markers);

    // Two point lights in bits 8 and up, one spot light in bits 16 and up, no directional light.
    // The strings can be reused because the call with 0 left them unchanged.
    GLProgramCache::insertLightCode((1u << 16) | (2u << 8), vertex, fragment);
    EXPECT_EQ(occurrences(vertex, "v_vertexToPointLightDirection[ptLightId] ="), 2);
    EXPECT_EQ(occurrences(vertex, "v_vertexToSpotLightDirection[spotLightId] ="), 1);
    // The first point light carries the specular variant; the spot light uses computeLighting.
    EXPECT_EQ(occurrences(fragment, "u_specPower"), 1);
    EXPECT_NE(fragment.find("computeLighting(normal, vertexToSpotLightDirection"), std::string::npos);
    // With two point lights the ids are 0 and 1, so the assignment of 1 belongs to the second
    // light and appears once.
    EXPECT_EQ(occurrences(fragment, "ptrLightId = 1;"), 1);
}

}  // namespace
}  // namespace engine
