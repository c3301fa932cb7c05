/*
 * Brings the sound engine's layers up and down and forwards paths, language and rendering to them.
 * init collects the engine's defaults, lays the scripts' pending settings over them, adds the
 * window handle and hands the lot to initWwise, which raises one flag per started layer. term
 * reads those flags, so it serves a full stop and a start-up that broke off halfway alike. Debug
 * mode, pool count and last error live outside the instance and outlast it.
 */
#include "audio/wwise/WwiseEngine.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "audio/wwise/WwiseSettings.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/window/GLViewImpl.h"
#include "utils/WideText.h"

namespace wwise {

namespace {

WwiseEngine* g_instance = nullptr;
// Read when init gathers the defaults, so a change takes effect at the next start-up; a non-zero
// maxNumPools among the pending settings still overrides it.
std::uint32_t g_maxPools = 50;
int g_debugMode = 0;
char g_lastError[1024] = "";

// The attribute lets the compiler check the arguments against the format; GCC takes it in this
// place on a declaration but not on a definition.
void setError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer messages are cut to the buffer, always with a terminating zero. A later success does
    // not clear the text.
    std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
    va_end(args);
}

unsigned long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<unsigned long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void* windowHandle() {
    engine::Director* director = engine::Director::getInstance();
    // A missing director, a missing view and a view of another type all end up as null here, and
    // init then carries on with a null window handle.
    auto* view = director ? dynamic_cast<engine::GLViewImpl*>(director->getOpenGLView()) : nullptr;
    if (!view) {
        engine::log("WwiseEngine::init view=null");
        return nullptr;
    }
    return view->getWindow();
}

}  // namespace

std::string IntToString(int value) {
    char text[64];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

WwiseEngine::WwiseEngine() : m_lowLevelIO(std::make_unique<CAkFilePackageLowLevelIOBlocking>()) {}

// After shutdown this term returns at once, since the flag it checks is already down.
WwiseEngine::~WwiseEngine() { term(); }

// Hands back the instance even when init failed, so callers learn the outcome from isInited. A
// failed init leaves m_bInited false, which is what makes the next call try again.
WwiseEngine* WwiseEngine::getInstance() {
    if (!g_instance) {
        g_instance = new WwiseEngine();
        g_instance->init();
    } else if (!g_instance->m_bInited) {
        g_instance->init();
    }
    return g_instance;
}

// Does not create anything: null before the first getInstance and after shutdown.
WwiseEngine* WwiseEngine::peekInstance() { return g_instance; }

void WwiseEngine::shutdown() {
    if (!g_instance) return;
    // Must come before the I/O hook is reset: term calls the hook's Term and skips the stream
    // manager altogether when the hook is gone.
    g_instance->term();
    g_instance->m_lowLevelIO.reset();
    WwiseEngine* engine = g_instance;
    // Forgotten before the releases, so peekInstance no longer hands out an object that may be
    // about to be deleted.
    g_instance = nullptr;
    // A script wrapper's reference goes with the wrapper's link.
    const bool wrapped = engine->getPyObject() != nullptr;
    engine->detachPyObject();
    if (wrapped) engine->release();
    engine->release();
}

int WwiseEngine::setDebugMode(int mode) {
    const int previous = g_debugMode;
    g_debugMode = mode;
    return previous;
}
int WwiseEngine::debugMode() { return g_debugMode; }
std::uint32_t WwiseEngine::setMaxPoolNum(std::uint32_t count) {
    const std::uint32_t previous = g_maxPools;
    g_maxPools = count;
    return previous;
}
const char* WwiseEngine::lastError() { return g_lastError; }

// Of the memory settings only the pool count is filled in here; init zeroes the debug flags
// itself. The logged times all count from the start of the call, not from the previous step.
void WwiseEngine::getDefaultSettings(AK::AkMemSettings& memory, AK::AkStreamMgrSettings& stream,
                                     AK::AkDeviceSettings& device, AK::AkInitSettings& initSettings,
                                     AK::AkPlatformInitSettings& platform, AK::AkMusicSettings& music) {
    const auto start = std::chrono::steady_clock::now();
    memory.uMaxNumPools = g_maxPools;
    AK::StreamMgr::GetDefaultSettings(stream);
    if (g_debugMode) engine::log("WwiseEngine::getDefaultSettings 1=%lu, count=%u", millisecondsSince(start), g_maxPools);
    AK::StreamMgr::GetDefaultDeviceSettings(device);
    if (g_debugMode) engine::log("WwiseEngine::getDefaultSettings 2=%lu", millisecondsSince(start));
    AK::SoundEngine::GetDefaultInitSettings(initSettings);
    if (g_debugMode) engine::log("WwiseEngine::getDefaultSettings 3=%lu", millisecondsSince(start));
    AK::SoundEngine::GetDefaultPlatformInitSettings(platform);
    if (g_debugMode) engine::log("WwiseEngine::getDefaultSettings 4=%lu", millisecondsSince(start));
    AK::MusicEngine::GetDefaultInitSettings(music);
    if (g_debugMode) engine::log("WwiseEngine::getDefaultSettings 5=%lu", millisecondsSince(start));
}

int WwiseEngine::init() {
    engine::log("WwiseEngine::init,ambient1100, xcode7 2017.7.27.15:26");
    const std::time_t started = std::time(nullptr);
    AK::AkMemSettings memory;
    AK::AkStreamMgrSettings stream;
    AK::AkDeviceSettings device;
    AK::AkInitSettings initSettings;
    AK::AkPlatformInitSettings platform;
    AK::AkMusicSettings music;
    memory.uDebugFlags = 0;
    getDefaultSettings(memory, stream, device, initSettings, platform, music);

    PendingSettings& pending = pendingSettings();
    // Merging has to follow getDefaultSettings, which would otherwise overwrite the scripts'
    // values. Fields still at their unset value leave the default alone.
    if (pending.memory) applySet(*pending.memory, memory, memoryFields());
    // A size of 0 counts as not given, like the unset values in the field tables.
    if (pending.streamMemorySize && *pending.streamMemorySize != 0) stream.uMemorySize = *pending.streamMemorySize;
    if (pending.device) applySet(*pending.device, device, deviceFields());
    if (pending.init) applySet(*pending.init, initSettings, initFields());
    if (pending.platform) applySet(*pending.platform, platform, platformFields());
    // Emptied before the layers start, so a retry after a failure runs on the defaults unless the
    // scripts give their settings again.
    pending = PendingSettings();

    platform.hWnd = windowHandle();
    engine::log("WwiseEngine::init hWnd=%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(platform.hWnd)));

    // Raised before the layers start because term returns at once without it; a failed start-up
    // could then not take down the layers that did come up.
    m_bInited = true;
    if (initWwise(memory, stream, device, initSettings, platform, music)) {
        if (g_debugMode) engine::log("WwiseEngine::init time=%ld", static_cast<long>(std::time(nullptr) - started));
        return 1;
    }
    engine::logError("WwiseEngine::init error=[%s],%ld", g_lastError, static_cast<long>(std::time(nullptr) - started));
    // Also lowers m_bInited, so the next getInstance starts over.
    term();
    return 0;
}

// Starts memory, streams, low-level I/O, sound and music in that order, since the later layers
// build on the earlier ones. A flag goes up only after its layer reported success; the first
// failure records its text and returns, leaving the clean-up to init.
bool WwiseEngine::initWwise(AK::AkMemSettings& memory, AK::AkStreamMgrSettings& stream, AK::AkDeviceSettings& device,
                            AK::AkInitSettings& initSettings, AK::AkPlatformInitSettings& platform,
                            AK::AkMusicSettings& music) {
    engine::log("WwiseEngine::initWwise 2017.9.7.15.13");
    const auto start = std::chrono::steady_clock::now();
    auto step = [&](int number) {
        if (g_debugMode) engine::log("WwiseEngine::initWwise %d=%lu", number, millisecondsSince(start));
    };
    if (const AK::AKRESULT result = AK::MemoryMgr::Init(&memory); result != AK::AK_Success) {
        setError("AK::MemoryMgr::Init() returned AKRESULT %d", result);
        return false;
    }
    step(1);
    m_bMemoryMgrInited = true;
    if (!AK::StreamMgr::Create(stream)) {
        setError("AK::StreamMgr::Create() failed");
        return false;
    }
    step(2);
    m_bStreamMgrInited = true;
    // Set after the pending device settings were merged, so these three values hold whatever the
    // scripts gave for them.
    device.bUseStreamCache = true;
    device.uIOMemoryAlignment = 4096;
    device.uGranularity = 0x80000;
    if (const AK::AKRESULT result = m_lowLevelIO->Init(device, false); result != AK::AK_Success) {
        setError("m_lowLevelIO.Init() returned AKRESULT %d", result);
        return false;
    }
    step(3);
    m_bLowLevelIOInited = true;
    if (const AK::AKRESULT result = AK::SoundEngine::Init(&initSettings, &platform); result != AK::AK_Success) {
        setError("AK::SoundEngine::Init() returned AKRESULT %d", result);
        return false;
    }
    step(4);
    m_bSoundEngineInited = true;
    if (const AK::AKRESULT result = AK::MusicEngine::Init(&music); result != AK::AK_Success) {
        setError("AK::MusicEngine::Init() returned AKRESULT %d", result);
        return false;
    }
    step(5);
    m_bMusicEngineInited = true;
    step(8);
    return true;
}

// Works backwards through the flags. If AK::SoundEngine::Init failed, the music and sound steps
// are skipped, then low-level I/O, stream manager and memory manager stop in that order. A second
// call does nothing.
void WwiseEngine::term() {
    if (!m_bInited) return;
    if (m_bMusicEngineInited) {
        AK::MusicEngine::Term();
        m_bMusicEngineInited = false;
    }
    if (m_bSoundEngineInited && AK::SoundEngine::IsInitialized()) {
        AK::SoundEngine::Term();
        m_bSoundEngineInited = false;
    }
    if (AK::StreamMgr::GetInstance() && m_lowLevelIO) {
        // The hook ends while the stream manager still exists. Had the hook's own Init failed, the
        // stream manager would still be destroyed below.
        if (m_bLowLevelIOInited) {
            m_lowLevelIO->Term();
            m_bLowLevelIOInited = false;
        }
        if (m_bStreamMgrInited) {
            AK::StreamMgr::Destroy();
            m_bStreamMgrInited = false;
        }
    }
    if (m_bMemoryMgrInited && AK::MemoryMgr::IsInitialized()) {
        AK::MemoryMgr::Term();
        m_bMemoryMgrInited = false;
    }
    m_bInited = false;
}

int WwiseEngine::setBasePath(const std::string& path) {
    if (!m_bInited || !m_lowLevelIO || !m_bLowLevelIOInited) return -1;
    // Kept before the hook answers, so getBasePath returns the new path whatever the result; the
    // -1 above leaves the old one in place.
    m_basePath = path;
    return m_lowLevelIO->SetBasePath(engine::GlobalFunc::AnsiToWide(path));
}

int WwiseEngine::setCurrentLanguage(const std::string& language) {
    if (!m_bInited || !m_bStreamMgrInited) return -1;
    return AK::StreamMgr::SetCurrentLanguage(engine::GlobalFunc::AnsiToWide(language));
}

void WwiseEngine::renderAudio() {
    // Does nothing before a start-up or after term, so a frame loop need not ask first.
    if (m_bInited && m_bSoundEngineInited) AK::SoundEngine::RenderAudio(true);
}

}  // namespace wwise
