/*
 * Gathers the driver's answers into typed fields and, for most of them, a dictionary keyed by
 * text, then lets later settings change both. The version and extension texts are stored before
 * the support checks that search them. A setting is matched by its key's hash or text and ends in
 * a field, an entry, an action supplied by another layer or a render command. Point and spot light
 * limits are also held within what the driver's varyings allow, once that is known. Nothing here
 * takes a lock, so callers must not change the object from two threads at once.
 */
#include "engine/base/Configuration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ConfigurationProbe.h"
#include "engine/base/Director.h"
#include "engine/base/HashResName.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/CrashInfo.h"

namespace engine {

namespace {
constexpr int kCompressedETC1 = 0x8D64;
constexpr int kCompressedETC2RGB = 0x9274;
constexpr int kCompressedETC2RGBA = 0x9278;

// Settings known by the hash of their key.
constexpr std::uint32_t kFlagB = 0x0FC0318D;
constexpr std::uint32_t kAnimate3DQuality = 0x1820D107;
constexpr std::uint32_t kLabelFlag = 0x192658E8;
constexpr std::uint32_t kAlwaysFalseKey = 0x1A0EF05A;
constexpr std::uint32_t kDebugCheck = 0x22900AD9;
constexpr std::uint32_t kMaxPointLights = 0x2BD47875;
constexpr std::uint32_t kFlatSequences = 0x3DC358D8;
constexpr std::uint32_t kMaxSpotLights = 0x76C74E72;
constexpr std::uint32_t kKeepDestAlpha = 0xAF34D7CE;
constexpr std::uint32_t kPackedDepthStencil = 0xBEA62EA3;
constexpr std::uint32_t kFlagA = 0xBFE9A3C4;
constexpr std::uint32_t kEditorMode = 0xC0682C25;
constexpr std::uint32_t kMultisample = 0xD1C4450A;
constexpr std::uint32_t kMaxDirectionalLights = 0xE13514D8;
}  // namespace

Configuration* Configuration::getInstance() {
    static Configuration* configuration = new Configuration();
    return configuration;
}

Configuration::Configuration() { initInfo(); }

void Configuration::initInfo() {
    info_["compiled_with_profiler"] = false;
    info_["compiled_with_gl_state_cache"] = true;
    info_["build_type"] = "RELEASE";
}

// Sets the field and its dictionary entry together, so engine code and scripts get the same
// answer.
void Configuration::store(const char* key, bool& field, bool value) {
    field = value;
    info_[key] = value;
}

// A plain substring search, which lets callers pass a fragment such as "pixel_buffer"; a name that
// is the beginning of a longer one matches too. Before gathering the text is empty and the answer
// is false.
bool Configuration::checkForGLExtension(const std::string& name) const {
    return !extensions_.empty() && extensions_.find(name) != std::string::npos;
}

// Skips to the first digit, so a text prefix does no harm. "4.1 Metal" gives 4 and 1 and passes,
// "3.2" fails on the minor number, and a text without digits is false.
bool Configuration::versionIsGL3(const std::string& version) {
    // Versions are compared as numbers: "10.0" is newer than "3.3".
    const char* text = version.c_str();
    while (*text && (*text < '0' || *text > '9')) ++text;
    char* end = nullptr;
    const long major = std::strtol(text, &end, 10);
    if (end == text) return false;
    long minor = 0;
    if (*end == '.') minor = std::strtol(end + 1, nullptr, 10);
    return major > 3 || (major == 3 && minor >= 3);
}

void Configuration::gatherGPUInfo() {
    if (!probe_) {
        logError("Configuration: no GPU probe installed");
        return;
    }
    gatherGPUInfo(*probe_);
}

// The order matters: the extension text must be stored before the first checkForGLExtension, and
// gl3_ must be set before the checks that accept it in place of an extension. Gathering again
// overwrites the capability fields, including those changed through setters or setConfigInfo
// since.
void Configuration::gatherGPUInfo(ConfigurationProbe& probe) {
    // Takes an error left by earlier GL calls, so that it is not blamed on the queries below.
    if (int error = probe.takeError()) logGLError("before-->collect GPU Info() gl error:0x%04X!", error);
    info_["gl.vendor"] = probe.vendor();
    const std::string renderer = probe.renderer();
    info_["gl.renderer"] = renderer;
    platform::setCrashText(platform::CrashSlot::Renderer, renderer);
    version_ = probe.version();
    extensions_ = probe.extensions();
    info_["gl.version"] = version_;
    info_["gl.extensions"] = extensions_;
    maxTextureSize_ = probe.maxTextureSize();
    info_["gl.max_texture_size"] = maxTextureSize_;
    maxTextureUnits_ = probe.maxCombinedTextureUnits();
    info_["gl.max_texture_units"] = maxTextureUnits_;
    maxTextureUnitsEx_ = probe.maxTextureImageUnits();
    info_["gl.max_texture_units_ex"] = maxTextureUnitsEx_;

    store("gl.supports_S3TC", s3tc_, checkForGLExtension("GL_EXT_texture_compression_s3tc"));
    store("gl.supports_ATITC", atitc_, checkForGLExtension("GL_AMD_compressed_ATC_texture"));
    store("gl.supports_PVRTC", pvrtc_, checkForGLExtension("GL_IMG_texture_compression_pvrtc"));
    store("gl.supports_ASTC", astc_, checkForGLExtension("GL_KHR_texture_compression_astc_ldr"));
    store("gl.supports_NPOT", npot_, true);

    const int count = probe.compressedFormatCount();
    if (int error = probe.takeError())
        logGLError("glGetIntegerv GL_NUM_COMPRESSED_TEXTURE_FORMATS gl error:0x%04X!", error);
    // Cleared first, so a driver that lists no formats answers no to both, also when gathering is
    // repeated.
    etc1_ = etc2_ = false;
    if (count > 0) {
        const std::vector<int> formats = probe.compressedFormats(count);
        if (int error = probe.takeError())
            logGLError("glGetIntegerv GL_COMPRESSED_TEXTURE_FORMATS gl error:0x%04X!", error);
        etc1_ = std::find(formats.begin(), formats.end(), kCompressedETC1) != formats.end();
        // ETC2 needs both the RGB and the RGBA format. The count of at least two relies on the
        // driver listing each format once.
        const auto etc2Entries = std::count_if(formats.begin(), formats.end(), [](int format) {
            return format == kCompressedETC2RGB || format == kCompressedETC2RGBA;
        });
        etc2_ = etc2Entries >= 2;
    }
    info_["gl.supports_ETC1"] = etc1_;
    info_["gl.supports_ETC2"] = etc2_;

    gl3_ = versionIsGL3(version_);
    // From GL 3.3 on these features are taken as present without looking for the older extension
    // names.
    shaderTextureLod_ = gl3_ || checkForGLExtension("GL_ARB_shader_texture_lod") ||
                        checkForGLExtension("GL_ATI_shader_texture_lod") || checkForGLExtension("GL_SGIS_texture_lod");
    sgisTextureLod_ = gl3_ || checkForGLExtension("GL_SGIS_texture_lod");
    textureFloat_ = gl3_ || checkForGLExtension("GL_ARB_texture_float");

    instancing_ = probe.hasInstancing();
    info_["gl.supports_instance"] = instancing_;
    info_["gl.gl3"] = gl3_;

    store("gl.supports_BGRA8888", bgra8888_, false);
    store("gl.supports_discard_framebuffer", discardFramebuffer_, checkForGLExtension("GL_EXT_discard_framebuffer"));
    // Starts off whatever the driver offers; setConfigInfo can switch it on afterwards.
    store("gl.supports_vao", vao_, false);
    store("gl.supports_OES_map_buffer", mapBuffer_, checkForGLExtension("GL_OES_mapbuffer"));
    store("gl.supports_blend_minmax", blendMinMax_, checkForGLExtension("blend_minmax"));
    store("gl.qualcomm_andreno_gpu", qualcomm_, checkForGLExtension("GL_QCOM"));
    store("support32bpp", bpp32_, probe.desktopColorDepth() != 16);
    maxVaryingComponents_ = probe.maxVaryingComponents();
    store("gl.supports_OES_depth24", depth24_, true);
    store("gl.supports_OES_packed_depth_stencil", packedDepthStencil_,
          checkForGLExtension("GL_EXT_packed_depth_stencil") || checkForGLExtension("GL_NV_packed_depth_stencil"));
    store("gl.supports_OES_depth_texture", depthTexture_, checkForGLExtension("depth_texture"));
    store("gl.supports_shadow_sampler", shadowSampler_, checkForGLExtension("GL_ARB_shadow"));
    store("gl.supports_pbo", pbo_, gl3_ || checkForGLExtension("pixel_buffer"));

    // These three are engine settings, not driver answers; they are copied so that the dictionary
    // shows their current values.
    info_["gl.gamma_correct"] = gammaCorrect_;
    info_["etc1_premult_alpha"] = etc1PremultipliedAlpha_;
    info_["ios_new_draw_text"] = newTextDrawing_;
    if (int error = probe.takeError()) logGLError("after-->collect GPU Info() gl error:0x%04X!", error);
}

ConfigValue Configuration::getValue(const std::string& key, const ConfigValue& defaultValue) const {
    const auto it = info_.find(key);
    return it == info_.end() ? defaultValue : it->second;
}

// Returns a reference into the dictionary, or to a shared empty value when the key is absent. The
// entry can change under the caller when the key is set again, so copy the value to keep it.
// Unlike the overload with a default, this one may write: one key is reset to false on each read.
const ConfigValue& Configuration::getValue(const std::string& key) {
    static const ConfigValue none;
    if (HashResName(key.c_str()) == kAlwaysFalseKey) info_[key] = false;
    const auto it = info_.find(key);
    return it == info_.end() ? none : it->second;
}

std::string Configuration::getConfigInfo() const {
    std::string text;
    for (const auto& [key, value] : info_) text += key + ": " + value.asString() + "\n";
    return text;
}

void Configuration::setSupportsDepthTexture(bool on) {
    if (on == depthTexture_) return;
    store("gl.supports_OES_depth_texture", depthTexture_, on);
}

// What is left after the plain lit varyings is divided by the cost of one light: 32 components
// give (32 - 5) / 3 = 9 lights. A driver with fewer than 5 gives 0 and not a negative count, which
// callers would take for "not asked yet".
int Configuration::getDriverLightBound() const {
    if (maxVaryingComponents_ <= 0) return -1;
    return std::max(0, (maxVaryingComponents_ - kPlainLitVaryingFloats) / kLightVaryingFloats);
}

// The field is passed by reference, and its address tells which limit is being set. With a bound
// of 9 and 2 spot lights, a request for 12 point lights is cut to 7. Directional lights are not
// cut, and before gathering nothing is. An unchanged limit writes nothing and asks for no rebuild.
bool Configuration::setLightLimit(int& field, const std::string& key, const ConfigValue& value) {
    int limit = value.asInt();
    // Point and spot lights share the lit shader's varyings; past them its program does not link.
    const int bound = getDriverLightBound();
    if (bound >= 0 && (&field == &maxPointLights_ || &field == &maxSpotLights_)) {
        const int other = &field == &maxPointLights_ ? maxSpotLights_ : maxPointLights_;
        limit = std::min(limit, std::max(0, bound - other));
    }
    if (limit == field) return false;
    field = limit;
    // Keeps the caller's value in its own type when it was not cut; otherwise the dictionary gets
    // the number really in use.
    info_[key] = limit == value.asInt() ? value : ConfigValue(limit);
    ++lightLimitsVersion_;
    return true;
}

// Does nothing without an installed action. The flag stops a nested request made while the task is
// being posted; it is cleared straight after, so each later change of a limit posts again.
void Configuration::requestShaderRebuild() {
    if (rebuildPosting_ || !actions_.purgeNormalPrograms) return;
    rebuildPosting_ = true;
    ThreadTaskManager::getInstance()->postRenderTask(actions_.purgeNormalPrograms);
    rebuildPosting_ = false;
}

// Finds the setting, applies it and then stores the entry unless the branch cleared keep, either
// because it wrote the entry itself or because the dictionary is to stay as it was. A key that
// matches no branch is simply stored, so scripts may add entries of their own.
void Configuration::setConfigInfo(const std::string& key, const ConfigValue& value) {
    const std::uint32_t hash = HashResName(key.c_str());
    bool keep = true;
    bool rebuild = false;
    if (hash == kFlagB) {
        flagB_ = value.asBool();
        keep = false;
    } else if (hash == kAnimate3DQuality) {
        animate3DQuality_ = value.asInt();
    } else if (hash == kLabelFlag) {
        labelFlag_ = value.asBool();
    } else if (hash == kDebugCheck) {
        setDebugCheckEnabled(value.asBool());
    } else if (hash == kMaxPointLights) {
        // setLightLimit writes the entry itself, since the limit in use may be lower than the
        // value given; storing the value below would undo that.
        rebuild = setLightLimit(maxPointLights_, key, value);
        keep = false;
    } else if (hash == kMaxSpotLights) {
        rebuild = setLightLimit(maxSpotLights_, key, value);
        keep = false;
    } else if (hash == kMaxDirectionalLights) {
        rebuild = setLightLimit(maxDirectionalLights_, key, value);
        keep = false;
    } else if (key == "gl.supports_S3TC") {
        s3tc_ = value.asBool();
        keep = false;
    } else if (hash == kFlatSequences) {
        flatSequences_ = value.asBool();
    } else if (key == "gl.supports_vao") {
        // Can be switched on only after gathering, which supplies both the GL version and the
        // extension text.
        vao_ = value.asBool() && gl3_ && checkForGLExtension("vertex_array_object");
    } else if (hash == kKeepDestAlpha) {
        info_[key] = value;
        keep = false;
        if (actions_.setKeepDestAlpha) {
            // Only the low byte is passed on, so 0x1FF arrives as 0xFF.
            const int low8 = value.asInt() & 0xFF;
            // The task gets copies of the action and the number, so it does not read this object
            // on the render thread.
            auto action = actions_.setKeepDestAlpha;
            ThreadTaskManager::getInstance()->postRenderTask([action, low8] { action(low8); });
        }
    } else if (hash == kPackedDepthStencil) {
        packedDepthStencil_ = value.asBool();
    } else if (hash == kFlagA) {
        flagA_ = value.asBool();
    } else if (hash == kEditorMode) {
        if (actions_.setEditorMode) actions_.setEditorMode(value.asBool());
    } else if (hash == kMultisample) {
        multisample_ = value.asBool();
        // Only switching off sends a record; switching on just sets the field, which the window
        // reads when it is created. The hasInstance check keeps an early setting from creating the
        // director.
        if (!multisample_ && Director::hasInstance())
            beginCommandRecord(*Director::getInstance()->getCommandBuffer(), kHeaderOnlyRecordSize,
                               core_command::kSetMultisample, 0, 0);
    } else if (key == "etc1_premult_alpha") {
        etc1PremultipliedAlpha_ = value.asBool();
    } else if (key == "gl.gamma_correct") {
        gammaCorrect_ = value.asBool();
    }
    if (keep) info_[key] = value;
    // Comes last, so the new limits are already in place when the programs are dropped and built
    // again.
    if (rebuild) requestShaderRebuild();
}

}  // namespace engine
