/*
 * Lets scripts use the purchase, analytics and share plug-ins through three Python types. A script
 * gets a plug-in either from Create, which asks the PluginManager by name, or by calling the type,
 * which makes a new object. Script dicts pass through toStringMap on their way to a plug-in, while
 * callbacks are handed over as the Python objects they are. Several methods have no effect beyond
 * checking their arguments, so a script written for another platform can still call them.
 * definePluginTypes ties it together and has to run before scripts use the types.
 */
#include "bindings/PluginBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bridges/Plugins.h"
#include "script/sys/GlobalFunc.h"

namespace engine::bindings {

// Static storage is needed here for a second reason: the addresses of these objects are template
// arguments of create.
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
    // Anything that is not a dict gives an empty map without a report, labelled or not. LogEvent
    // relies on this when paramInfo is left out and stays None.
    if (!dict || !PyDict_Check(dict)) return map;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t at = 0;
    // PyDict_Next lends key and value without adding references, so nothing is released here, and
    // the dict must not gain or lose keys during the loop.
    while (PyDict_Next(dict, &at, &key, &value)) {
        // Null can mean two things: the object is not a str, or it is one that cannot be written
        // as UTF-8, such as a lone surrogate. In the second case Python has also set an exception.
        const char* k = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        const char* v = PyUnicode_Check(value) ? PyUnicode_AsUTF8(value) : nullptr;
        if (k && v) {
            // For {'a': 'x', 'b': 5} the map gets a = x in either mode. Without a label b is added
            // with an empty text; with one, b is reported and left out.
            map[k] = v;
        } else if (label) {
            reportParseFailure(label);
        } else {
            // A failed UTF-8 conversion may have left an exception set. Left standing, it would
            // surface later from a method that returns normally. An entry whose key is not
            // readable as text is dropped.
            PyErr_Clear();
            if (k) map[k] = "";
        }
    }
    return map;
}

// dynamic_cast gives null for a null plug-in and also for one of another kind, so
// CPluginIAP.Create with the name of a share plug-in answers None instead of wrapping the wrong
// class.
template <class T>
PyObject* created(const char* name, PyTypeObject* type) {
    auto* plugin = dynamic_cast<T*>(plugin::PluginManager::getInstance()->loadPlugin(name));
    if (!plugin) Py_RETURN_NONE;
    return toPython(made(plugin, type));
}

// The body of the static Create methods. The Python type passed in is ignored, and the object is
// made with the Type fixed at compile time.
template <class T, PyTypeObject* Type>
PyObject* create(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    if (!parseArgs(args, kwargs, "s", {""}, &name)) return nullptr;
    // The name has been parsed by now, so a wrong call raises for analytics too. With if constexpr
    // the other branch is discarded, and created is not instantiated for PluginAnalytics.
    if constexpr (std::is_same_v<T, PluginAnalytics>) Py_RETURN_NONE;  // no name makes one
    else return created<T>(name, Type);
}

// The O format accepts an object of whatever type, so only the number of arguments is checked. The
// map is thrown away, and without a label no value in it is reported.
template <class T>
PyObject* ignoreDict(T&, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    toStringMap(dict);
    Py_RETURN_NONE;
}

// --- purchase ---

PyObject* getOrderId(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    // The text and the callback are both borrowed from the script's arguments. No reference to the
    // callback is taken here before it is passed on, and the same goes for the other callbacks in
    // these bindings.
    const char* productId = nullptr;
    PyObject* callback = nullptr;
    if (!parseArgs(args, kwargs, "sO", {"", ""}, &productId, &callback)) return nullptr;
    iap.getOrderId(productId, callback);
    Py_RETURN_NONE;
}

// Converts without a label, so a value that is not text goes through silently as empty: {'id':
// 'a', 'price': 6} reaches the plug-in with an empty price. Scripts have to pass numbers as
// strings.
PyObject* payForProduct(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    iap.payForProduct(toStringMap(dict));
    Py_RETURN_NONE;
}

// The list of ids must be given for the call to parse, but only the callback is passed on.
PyObject* getProductList(PluginIAP& iap, PyObject* args, PyObject* kwargs) {
    PyObject *ids = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &ids, &callback)) return nullptr;
    iap.getProductList(callback);
    Py_RETURN_NONE;
}

// Both objects go to the plug-in in the order given. appUserName is parsed, so that scripts may
// pass it by position or by name, and then goes no further.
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

// Serves two methods of the purchase type. The arguments are not looked at, so extra ones are not
// refused here.
PyObject* emptyText(PluginIAP&, PyObject*, PyObject*) { return PyUnicode_FromString(""); }

// --- analytics ---

PyObject* analyticsConfig(PluginAnalytics& a, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    // The label turns on reporting: an entry that is not text is reported and skipped, the
    // remaining ones are still passed on, and the script gets None as usual.
    a.configDeveloperInfo(toStringMap(dict, "PluginAnalytics_ConfigDeveloperInfo"));
    Py_RETURN_NONE;
}

// paramInfo may be left out or be None; both give an empty map, so the plug-in receives a map in
// every case. Entries that are not text are reported under the label and skipped.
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

// The outcome does not come back through the return value, which is None. A script that wants it
// sets a result listener before it calls Share.
PyObject* share(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject* dict = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &dict)) return nullptr;
    s.share(toStringMap(dict, "PluginShare_Share"));
    Py_RETURN_NONE;
}

// The plug-in takes the callback first and the map second, the reverse of the script's order.
PyObject* login(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject *dict = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &dict, &callback)) return nullptr;
    s.login(callback, toStringMap(dict, "PluginShare_Login"));
    Py_RETURN_NONE;
}

// Here the plug-in takes the map first and the callback second, as the script gives them and
// unlike in login.
PyObject* shareMiscFunc(PluginShare& s, PyObject* args, PyObject* kwargs) {
    PyObject *dict = nullptr, *callback = nullptr;
    if (!parseArgs(args, kwargs, "OO", {"", ""}, &dict, &callback)) return nullptr;
    s.doMiscFunc(toStringMap(dict, "PluginShare_DoMiscFunc"), callback);
    Py_RETURN_NONE;
}

// Makes a new object for each construction from a script, directly and not by way of the
// PluginManager. The arguments are not looked at. initOwned receives the pointer.
template <class T>
T* createOwned(PyObject*, PyObject*) {
    return new T();
}

}  // namespace

void definePluginTypes() {
    // Comes before the types are defined, so the step is in place by the time a script can make a
    // plug-in.
    plugin::installPluginPurgeStep();
    // The lambdas with empty bodies still declare their parameters, which keeps the signature a
    // script has to match. ConfigDeveloperInfo goes to ignoreDict, so the purchase plug-in is not
    // told of it.
    PyMethodDef* iapTable = buildTable(
        {
            I::statik<"Create", create<PluginIAP, &CPluginIAPType>>(
                {"name: str -> CPluginIAP or None",
                 "The store plug-in of the name, or None (this platform offers none)"}),
            I::def<"SetDebugMode", [](PluginIAP&, bool) {}>({"enabled", "Does nothing on this platform"}),
            I::def<"GetSDKVersion", [](PluginIAP& p) { return std::string(p.getSDKVersion()); }>(
                {nullptr,
                 "The plug-in's SDK version (\"0.0.0\" here)"}),
            I::raw<"ConfigDeveloperInfo", ignoreDict<PluginIAP>>(
                {"info: dict -> None",
                 "Does nothing on this platform"}),
            I::raw<"GetOrderID", getOrderId>(
                {"productId: str, callback: object -> None",
                 "Calls callback(0, message) at once (no store on this platform)"}),
            I::def<"SetResultListener", &PluginIAP::setResultListener>(
                {"callback",
                 "Sets the callback(code, message) of payments"}),
            I::raw<"PayForProduct", payForProduct>(
                {"productInfo: dict -> None",
                 "Answers the result listener with (1, message) at once (no payment on this platform)"}),
            I::raw<"GetProductList", getProductList>(
                {"productIds: object, callback: object -> None",
                 "Calls callback(0, []) at once"}),
            I::raw<"RestoreProducts", restoreProducts>(
                {"first: object, second: object, appUserName: str = '' -> None",
                 "Calls second(0, message) at once"}),
            I::raw<"DoMiscFunc", iapMiscFunc>(
                {"params: dict, unused: object -> None",
                 "Does nothing on this platform"}),
            I::raw<"GetRestoredReceipt", emptyText>({"-> str", "Always '' on this platform"}),
            I::raw<"GetStoreFrontInfo", emptyText>({"-> str", "Always '' on this platform"}),
        },
        {baseSet()});
    // ConfigDeveloperInfo and LogEvent use functions of their own and not ignoreDict, because they
    // report values that are not text and hand the map to the plug-in.
    PyMethodDef* analyticsTable = buildTable(
        {
            A::statik<"Create", create<PluginAnalytics, &CPluginAnalyticsType>>(
                {"name: str -> None",
                 "Always None (no analytics plug-in on this platform)"}),
            A::def<"SetDebugMode", [](PluginAnalytics&, bool) {}>({"enabled", "Does nothing on this platform"}),
            A::def<"GetSDKVersion", [](PluginAnalytics& p) { return std::string(p.getSDKVersion()); }>(
                {nullptr,
                 "The plug-in's SDK version (\"0.0.0\" here)"}),
            A::raw<"ConfigDeveloperInfo", analyticsConfig>(
                {"info: dict -> None",
                 "Does nothing on this platform (only checks the values are texts)"}),
            A::def<"StartSession", [](PluginAnalytics& p) { p.startSession(); }, "startSession">(
                {nullptr,
                 "Does nothing on this platform"}),
            A::def<"StopSession", [](PluginAnalytics& p) { p.stopSession(); }, "stopSession">(
                {nullptr,
                 "Does nothing on this platform"}),
            A::raw<"LogEvent", logEvent, "logEvent">(
                {"eventId: str, paramInfo: dict = None -> None",
                 "Does nothing on this platform (only checks the values are texts)"}),
        },
        {baseSet()});
    // Unlike in the purchase table, ConfigDeveloperInfo reaches the plug-in here and sets it up,
    // so a script calls it before it relies on the other methods. Logout and SetDebugMode never
    // touch the plug-in.
    PyMethodDef* shareTable = buildTable(
        {
            S::statik<"Create", create<PluginShare, &CPluginShareType>>(
                {"name: str -> CPluginShare or None",
                 "The share plug-in of the name, or None"}),
            S::def<"SetDebugMode", [](PluginShare&, bool) {}>({"enabled", "Does nothing on this platform"}),
            S::def<"GetSDKVersion", [](PluginShare& p) { return std::string(p.getSDKVersion()); }>(
                {nullptr,
                 "The plug-in's SDK version (\"0.0.0\" here)"}),
            S::raw<"ConfigDeveloperInfo", shareConfig>(
                {"info: dict -> None",
                 "Sets the plug-in up (\"ShareBrisvale\" loads the game platform's library)"}),
            S::def<"SetResultListener", &PluginShare::setResultListener>(
                {"callback",
                 "Sets the callback(code, message) of sharing"}),
            S::raw<"Share", share>(
                {"info: dict -> None",
                 "Answers the result listener with (1, message) at once (no sharing on this platform)"}),
            S::raw<"Login", login>(
                {"info: dict, callback: object -> None",
                 "Calls callback(1, {'errMsg': ...}) at once (no login on this platform)"}),
            S::def<"Logout", [](PluginShare&) {}>({nullptr, "Does nothing on this platform"}),
            S::raw<"DoMiscFunc", shareMiscFunc>(
                {"params: dict, callback: object -> None",
                 "Runs a named request (type 'initSDK' or 'shutdownSDK' starts or stops the game platform's library); "
                 "answers callback"}),
        },
        {baseSet()});
    // For each type the class must be the same in three places: the method table, the create entry
    // inside it and createOwned here. The methods treat the wrapped object as that class.
    defineType(CPluginIAPType, "CPluginIAP", iapTable, initOwned<createOwned<PluginIAP>>, false, true,
               "CPluginIAP()\nThe in-app purchase plug-in of mobile platforms; this platform has no store, so its calls answer at once with failures or empty lists");
    defineType(CPluginAnalyticsType, "CPluginAnalytics", analyticsTable, initOwned<createOwned<PluginAnalytics>>,
               false, true,
               "CPluginAnalytics()\nThe analytics plug-in of mobile platforms; this platform has none (Create answers None)");
    defineType(CPluginShareType, "CPluginShare", shareTable, initOwned<createOwned<PluginShare>>, false, true,
               "CPluginShare()\nA share plug-in, set up by ConfigDeveloperInfo (Create(name) answers the one of the name)");
}

}  // namespace engine::bindings
