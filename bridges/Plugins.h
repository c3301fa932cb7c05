#pragma once
// Plug-ins for store, social and analytics services, made by name and kept by the manager.
// This platform offers none of the services: requests answer at once through the scripts'
// callbacks. The one live path is the "ShareBrisvale" share plug-in, which loads the maker's
// game-platform SDK (setting ZQ_PLATFORM_SDK_LIBRARY, else libZuviZid.so beside the program)
// and starts or stops it. Game thread only.
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "script/ScriptCallbackSlot.h"

namespace engine::plugin {

using StringMap = std::map<std::string, std::string>;

class PluginProtocol : public Ref {
public:
    int kind = 0;  // 100 once a share plug-in is set up as "ShareBrisvale"
    std::string name;
    const char* getSDKVersion() const { return "0.0.0"; }
};

class PluginShare : public PluginProtocol {
public:
    void configDeveloperInfo(const StringMap& info);
    void doMiscFunc(const StringMap& params, PyObject* callback);
    void login(PyObject* callback, const StringMap& info);
    void share(const StringMap& info);
    void setResultListener(PyObject* callback) { resultListener_.set(callback); }

private:
    Python::ScriptCallbackSlot resultListener_, loginCallback_, miscCallback_;
};

class PluginIAP : public PluginProtocol {
public:
    void setResultListener(PyObject* callback) { resultListener_.set(callback); }
    void payForProduct(const StringMap& productInfo);
    void onPayResult(int code, const char* message);
    void getOrderId(const std::string& productId, PyObject* callback);
    void getProductList(PyObject* callback);
    void restoreProducts(PyObject* first, PyObject* second);
    const StringMap& productInfo() const { return productInfo_; }

private:
    StringMap productInfo_;
    Python::ScriptCallbackSlot resultListener_, orderIdCallback_, productListCallback_, restoreFirst_, restoreSecond_;
};

class PluginAnalytics : public PluginProtocol {
public:
    virtual void configDeveloperInfo(const StringMap&) {}
    virtual void startSession() {}
    virtual void stopSession() {}
    virtual void logEvent(const std::string&, const StringMap&) {}
};

class PluginFactory {
public:
    static PluginFactory* getInstance();
    // A new plug-in (one reference) named name, or null for a name that makes none.
    PluginProtocol* createPlugin(const std::string& name, int ignored = 0);
};

class PluginManager {
public:
    static PluginManager* getInstance();
    // The director's purge: deletes the manager (releasing every plug-in) and the factory.
    static void end();
    ~PluginManager();
    // Null for an empty name. Not forced: the kept plug-in of that name, else a new one kept
    // under it (an unknown name keeps an empty entry, so a later call asks the factory again).
    PluginProtocol* loadPlugin(const std::string& name, bool forceNew = false);

private:
    std::map<std::string, PluginProtocol*> plugins_;
};

// Adds PluginManager::end to the director's purge (once).
void installPluginPurgeStep();

}  // namespace engine::plugin
