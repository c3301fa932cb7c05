#include "bindings/PluginBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bridges/Plugins.h"
#include "script/sys/GlobalFunc.h"

namespace engine::bindings {

PyTypeObject CPluginIAPType = blankTypeObject("CPluginIAP", 0);
PyTypeObject CPluginAnalyticsType = blankTypeObject("CPluginAnalytics", 0);
PyTypeObject CPluginShareType = blankTypeObject("CPluginShare", 0);

namespace {

using plugin::PluginAnalytics;
using plugin::PluginIAP;
using plugin::PluginShare;
using plugin::StringMap;

using I = Methods<PluginIAP, "PluginIAP">;
using A = Methods<PluginAnalytics, "PluginAnalytics">;
using S = Methods<PluginShare, "PluginShare">;

// A script dict as text to text. A value that is not a string counts as empty, or, with a
// label, is reported (the exception named by the label printed, the stack logged) and skipped.
StringMap toStringMap(PyObject* dict, const char* label = nullptr) {
    StringMap map;
    if (!dict || !PyDict_Check(dict)) return map;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t at = 0;
    while (PyDict_Next(dict, &at, &key, &value)) {
        const char* k = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        const char* v = PyUnicode_Check(value) ? PyUnicode_AsUTF8(value) : nullptr;
        if (k && v) {
            map[k] = v;
        } else if (label) {
            reportParseFailure(label);
        } else {
            PyErr_Clear();
            if (k) map[k] = "";
        }
    }
    return map;
}

template <class T>
PyObject* created(const char* name, PyTypeObject* type) {
    auto* plugin = dynamic_cast<T*>(plugin::PluginManager::getInstance()->loadPlugin(name));
    if (!plugin) Py_RETURN_NONE;
    return toPython(made(plugin, type));
}

template <class T, PyTypeObject* Type>
PyObject* create(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    if (!parseArgs(args, kwargs, "s", {""}, &name)) return nullptr;
    if constexpr (std::is_same_v<T, PluginAnalytics>) Py_RETURN_NONE;  // no name makes one
    else return created<T>(name, Type);
}

template <class T>
PyObject* ignoreDict(T&, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    toStringMap(dict);
    Py_RETURN_NONE;
}

// --- purchase ---

PyObject* getOrderId(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    const char* productId = nullptr;
    PyObject* callback = nullptr;
    if (!parseArgs(args, kwargs, "sO", {"", ""}, &productId, &callback)) return nullptr;
    iap.getOrderId(productId, callback);
    Py_RETURN_NONE;
}

PyObject* payForProduct(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    iap.payForProduct(toStringMap(dict));
    Py_RETURN_NONE;
}

PyObject* getProductList(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    PyObject *ids = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &ids, &callback)) return nullptr;
    iap.getProductList(callback);
    Py_RETURN_NONE;
}

PyObject* restoreProducts(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    PyObject *first = nullptr, *second = nullptr;
    const char* appUserName = "";
    if (!parseArgs(args, kwargs, "OO|s", {"", "", "appUserName"}, &first, &second, &appUserName)) return nullptr;
    iap.restoreProducts(first, second);
    Py_RETURN_NONE;
}

PyObject* iapMiscFunc(PluginIAP&, PyObject* args, PyObject* kwargs) {
    PyObject *dict = nullptr, *unused = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &dict, &unused)) return nullptr;
    toStringMap(dict);
    Py_RETURN_NONE;
}

PyObject* emptyText(PluginIAP&, PyObject*, PyObject*) { return PyUnicode_FromString(""); }

// --- analytics ---

PyObject* analyticsConfig(PluginAnalytics& a, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    a.configDeveloperInfo(toStringMap(dict, "PluginAnalytics_ConfigDeveloperInfo"));
    Py_RETURN_NONE;
}

PyObject* logEvent(PluginAnalytics& a, PyObject* args, PyObject* kwargs) {
    const char* id = nullptr;
    PyObject* params = Py_None;
    if (!parseArgs(args, kwargs, "s|O", {"", "paramInfo"}, &id, &params)) return nullptr;
    a.logEvent(id, toStringMap(params, "PluginAnalytics_LogEvent"));
    Py_RETURN_NONE;
}

// --- share ---

PyObject* shareConfig(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    s.configDeveloperInfo(toStringMap(dict, "PluginShare_ConfigDeveloperInfo"));
    Py_RETURN_NONE;
}

PyObject* share(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    s.share(toStringMap(dict, "PluginShare_Share"));
    Py_RETURN_NONE;
}

PyObject* login(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject *dict = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &dict, &callback)) return nullptr;
    s.login(callback, toStringMap(dict, "PluginShare_Login"));
    Py_RETURN_NONE;
}

PyObject* shareMiscFunc(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject *dict = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &dict, &callback)) return nullptr;
    s.doMiscFunc(toStringMap(dict, "PluginShare_DoMiscFunc"), callback);
    Py_RETURN_NONE;
}

template <class T>
T* createOwned(PyObject*, PyObject*) {
    return new T();
}

}  // namespace

void definePluginTypes() {
    plugin::installPluginPurgeStep();
    PyMethodDef* iapTable = buildTable(
        {
            I::statik<"Create", create<PluginIAP, &CPluginIAPType>>(),
            I::def<"SetDebugMode", [](PluginIAP&, bool) {}>(),
            I::def<"GetSDKVersion", [](PluginIAP& p) { return std::string(p.getSDKVersion()); }>(),
            I::raw<"ConfigDeveloperInfo", ignoreDict<PluginIAP>>(),
            I::raw<"GetOrderID", getOrderId>(),
            I::def<"SetResultListener", &PluginIAP::setResultListener>(),
            I::raw<"PayForProduct", payForProduct>(),
            I::raw<"GetProductList", getProductList>(),
            I::raw<"RestoreProducts", restoreProducts>(),
            I::raw<"DoMiscFunc", iapMiscFunc>(),
            I::raw<"GetRestoredReceipt", emptyText>(),
            I::raw<"GetStoreFrontInfo", emptyText>(),
        },
        {baseSet()});
    PyMethodDef* analyticsTable = buildTable(
        {
            A::statik<"Create", create<PluginAnalytics, &CPluginAnalyticsType>>(),
            A::def<"SetDebugMode", [](PluginAnalytics&, bool) {}>(),
            A::def<"GetSDKVersion", [](PluginAnalytics& p) { return std::string(p.getSDKVersion()); }>(),
            A::raw<"ConfigDeveloperInfo", analyticsConfig>(),
            A::def<"StartSession", [](PluginAnalytics& p) { p.startSession(); }, "startSession">(),
            A::def<"StopSession", [](PluginAnalytics& p) { p.stopSession(); }, "stopSession">(),
            A::raw<"LogEvent", logEvent, "logEvent">(),
        },
        {baseSet()});
    PyMethodDef* shareTable = buildTable(
        {
            S::statik<"Create", create<PluginShare, &CPluginShareType>>(),
            S::def<"SetDebugMode", [](PluginShare&, bool) {}>(),
            S::def<"GetSDKVersion", [](PluginShare& p) { return std::string(p.getSDKVersion()); }>(),
            S::raw<"ConfigDeveloperInfo", shareConfig>(),
            S::def<"SetResultListener", &PluginShare::setResultListener>(),
            S::raw<"Share", share>(),
            S::raw<"Login", login>(),
            S::def<"Logout", [](PluginShare&) {}>(),
            S::raw<"DoMiscFunc", shareMiscFunc>(),
        },
        {baseSet()});
    defineType(CPluginIAPType, "CPluginIAP", iapTable, initOwned<createOwned<PluginIAP>>, false);
    defineType(CPluginAnalyticsType, "CPluginAnalytics", analyticsTable, initOwned<createOwned<PluginAnalytics>>,
               false);
    defineType(CPluginShareType, "CPluginShare", shareTable, initOwned<createOwned<PluginShare>>, false);
}

}  // namespace engine::bindings
