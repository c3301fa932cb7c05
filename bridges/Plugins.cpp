#include "bridges/Plugins.h"

#include <dlfcn.h>

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "platform/OutsideLibrary.h"
#include "script/PyRef.h"

namespace engine::plugin {
namespace {

using Python::PyRef;

constexpr int kPurgePlugins = 21;
constexpr int kKindBrisvale = 100;

PluginManager* g_manager = nullptr;
PluginFactory* g_factory = nullptr;

// The game-platform SDK's two entry points, kept for the process.
struct PlatformSdk {
    void* library = nullptr;
    unsigned char (*init)() = nullptr;
    void (*shutdown)() = nullptr;
    bool ready() const { return library && init && shutdown; }
} g_sdk;

void loadPlatformSdk() {
    if (!g_sdk.library) g_sdk.library = platform::openOutsideLibrary("ZQ_PLATFORM_SDK_LIBRARY", "libZuviZid.so");
    if (!g_sdk.library) {
        logError("ZuviZid.dll not exist!");
        return;
    }
    g_sdk.init = reinterpret_cast<unsigned char (*)()>(::dlsym(g_sdk.library, "BVAPI_Init"));
    g_sdk.shutdown = reinterpret_cast<void (*)()>(::dlsym(g_sdk.library, "BVAPI_Shutdown"));
    if (!g_sdk.init || !g_sdk.shutdown) logError("s_zuviZIDInitFunc or s_zuviZIDShutdownFunc is nullptr!");
}

// A dict of one text entry.
PyRef oneEntry(const char* key, const char* value) {
    PyRef dict = PyRef::steal(PyDict_New());
    PyRef text = PyRef::steal(PyUnicode_FromString(value));
    PyDict_SetItemString(dict.get(), key, text.get());
    return dict;
}

const char kNotSupported[] = "Win32 not support!";

}  // namespace

void PluginShare::configDeveloperInfo(const StringMap&) {
    if (name != "ShareBrisvale") return;
    kind = kKindBrisvale;
    loadPlatformSdk();
}

void PluginShare::doMiscFunc(const StringMap& params, PyObject* callback) {
    miscCallback_.set(callback);
    const auto type = params.find("type");
    if (kind == kKindBrisvale && type != params.end() && (type->second == "initSDK" || type->second == "shutdownSDK")) {
        const bool init = type->second == "initSDK";
        bool started = false;
        if (g_sdk.ready()) {
            if (init) started = g_sdk.init() != 0;
            else g_sdk.shutdown();
        } else {
            logError("ZuviZid.dll not exist or s_zuviZIDInitFunc or s_zuviZIDShutdownFunc is nullptr!");
        }
        PyRef result = oneEntry("type", type->second.c_str());
        miscCallback_.call("(iO)", init && !started ? 1 : 0, result.get());
        return;
    }
    PyRef result = oneEntry("errMsg", kNotSupported);
    miscCallback_.call("(iO)", 1, result.get());
}

void PluginShare::login(PyObject* callback, const StringMap&) {
    loginCallback_.set(callback);
    PyRef result = oneEntry("errMsg", kNotSupported);
    loginCallback_.call("(iO)", 1, result.get());
}

void PluginShare::share(const StringMap&) { resultListener_.call("(is)", 1, "Win32 can not share!"); }

void PluginIAP::payForProduct(const StringMap& productInfo) {
    if (&productInfo != &productInfo_) productInfo_ = productInfo;
    if (!resultListener_.empty()) onPayResult(1, "Win32 can not pay!");
}

void PluginIAP::onPayResult(int code, const char* message) {
    if (!resultListener_.empty()) {
        PyRef dict = PyRef::steal(PyDict_New());
        for (const auto& [key, value] : productInfo_) {
            PyRef text = PyRef::steal(PyUnicode_FromString(value.c_str()));
            PyDict_SetItemString(dict.get(), key.c_str(), text.get());
        }
        resultListener_.call("(isO)", code, message, dict.get());
    }
    productInfo_.clear();
}

void PluginIAP::getOrderId(const std::string&, PyObject* callback) {
    orderIdCallback_.set(callback);
    orderIdCallback_.call("(Bz)", 0, "win32 can not GetOrderId.");
}

void PluginIAP::getProductList(PyObject* callback) {
    productListCallback_.set(callback);
    PyRef list = PyRef::steal(PyList_New(0));
    productListCallback_.call("(BO)", 0, list.get());
}

void PluginIAP::restoreProducts(PyObject* first, PyObject* second) {
    restoreFirst_.set(first);
    restoreSecond_.set(second);
    restoreSecond_.call("(Bs)", 0, "win32 not support");
}

PluginFactory* PluginFactory::getInstance() {
    if (!g_factory) g_factory = new PluginFactory;
    return g_factory;
}

PluginProtocol* PluginFactory::createPlugin(const std::string& name, int) {
    PluginProtocol* made = nullptr;
    if (name == "ShareBrisvale" || name == "ShareWeibo" || name == "ShareWechat" || name == "ShareQQ")
        made = new PluginShare;
    else if (name == "IAPIOS" || name == "IAPAlipay" || name == "IAPShenZhouFu")
        made = new PluginIAP;
    if (made) made->name = name;
    return made;
}

PluginManager* PluginManager::getInstance() {
    if (!g_manager) g_manager = new PluginManager;
    return g_manager;
}

void PluginManager::end() {
    delete g_manager;
    g_manager = nullptr;
    delete g_factory;
    g_factory = nullptr;
}

PluginManager::~PluginManager() {
    for (auto& [name, plugin] : plugins_)
        if (plugin) plugin->release();
    plugins_.clear();
}

PluginProtocol* PluginManager::loadPlugin(const std::string& name, bool forceNew) {
    if (name.empty()) return nullptr;
    PluginProtocol*& kept = plugins_[name];
    if (kept && !forceNew) return kept;
    PluginProtocol* made = PluginFactory::getInstance()->createPlugin(name);
    if (kept) kept->release();
    kept = made;
    return made;
}

void installPluginPurgeStep() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    addDirectorPurgeStep(kPurgePlugins, "plug-in manager", [](bool) { PluginManager::end(); });
}

}  // namespace engine::plugin
