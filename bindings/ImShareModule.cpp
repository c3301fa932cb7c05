#include "bindings/ImShareModule.h"

#include "bridges/ImShareLibrary.h"

namespace engine::bindings {
namespace {

using namespace imshare;

struct CIMShare {
    PyObject_HEAD
    Message message;
};

Message messageOf(PyObject* self) { return reinterpret_cast<CIMShare*>(self)->message; }

PyObject* truth(std::uint8_t value) { return PyLong_FromLong(value ? 1 : 0); }
PyObject* text(const char* value) {
    if (!value) Py_RETURN_NONE;
    return PyUnicode_FromString(value);
}
PyObject* none() { Py_RETURN_NONE; }

// Results of the library's value types.
PyObject* toPython(std::int32_t v) { return PyLong_FromLong(v); }
PyObject* toPython(std::uint32_t v) { return PyLong_FromUnsignedLong(v); }
PyObject* toPython(std::int64_t v) { return PyLong_FromLongLong(v); }
PyObject* toPython(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }
PyObject* toPython(const char* v) { return text(v); }

// --- module functions ---

template <int Number>
PyObject* intNoArgs(PyObject*, PyObject*) {
    return PyLong_FromLong(call<NoArgsInt>(Number));
}

template <int Number>
PyObject* truthNoArgs(PyObject*, PyObject*) {
    return truth(call<Truth>(Number));
}

template <int Number>
PyObject* textNoArgs(PyObject*, PyObject*) {
    return text(call<Text>(Number));
}

PyObject* initAgentWithKey(PyObject*, PyObject* args) {
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key)) return nullptr;
    return PyLong_FromLong(call<TextInt>(2, key));
}

PyObject* initAgentWithIds(PyObject*, PyObject* args) {
    int a = 0, b = 0, c = 0, d = 0;
    if (!PyArg_ParseTuple(args, "iiii", &a, &b, &c, &d)) return nullptr;
    return PyLong_FromLong(call<FourIntsInt>(3, a, b, c, d));
}

PyObject* unInitAgent(PyObject*, PyObject*) {
    call<NoArgs>(4);
    return none();
}

template <int Number>
PyObject* keyTruth(PyObject*, PyObject* args) {
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key)) return nullptr;
    return truth(call<KeyTruth>(Number, key));
}

// "s" plus one value of the parser's format Format into the library's type Value.
template <int Number, class Function, class Parsed, char Format>
PyObject* keySet(PyObject*, PyObject* args) {
    const char* key = nullptr;
    Parsed value{};
    const char format[3] = {'s', Format, '\0'};
    if (!PyArg_ParseTuple(args, format, &key, &value)) return nullptr;
    call<Function>(Number, key, value);
    return none();
}

template <int Number, class Function>
PyObject* keyGet(PyObject*, PyObject* args) {
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key)) return nullptr;
    return toPython(call<Function>(Number, key));
}

PyObject* openLauncher(PyObject*, PyObject* args) {
    const char *a = nullptr, *b = nullptr;
    if (!PyArg_ParseTuple(args, "|ss", &a, &b)) return nullptr;
    return truth(call<TwoTextsTruth>(47, a, b));
}

// --- CIMShare ---

template <int Number, class Function>
PyObject* messageTruth(PyObject* self, PyObject*) {
    if constexpr (std::is_same_v<Function, MessagePairTruth>) return truth(call<Function>(Number, messageOf(self), messageOf(self)));
    else return truth(call<Function>(Number, messageOf(self)));
}

template <int Number, class Function, class Parsed, char Format>
PyObject* messageWrite(PyObject* self, PyObject* args) {
    Parsed value{};
    const char format[2] = {Format, '\0'};
    if (!PyArg_ParseTuple(args, format, &value)) return nullptr;
    call<Function>(Number, messageOf(self), value);
    return none();
}

template <int Number, class Function>
PyObject* messageRead(PyObject* self, PyObject*) {
    return toPython(call<Function>(Number, messageOf(self)));
}

PyObject* newMessage(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self) reinterpret_cast<CIMShare*>(self)->message = call<CreateMessage>(11);
    return self;
}

void freeMessage(PyObject* self) {
    call<MessageOnly>(12, messageOf(self));
    Py_TYPE(self)->tp_free(self);
}

using LL = long long;
using ULL = unsigned long long;

PyMethodDef kMessageMethods[] = {
    {"PutMsgToIM", messageTruth<6, MessageTruth>, METH_NOARGS,
     "PutMsgToIM() -> int\nPosts the message to the chat program; 1 when done, 0 otherwise and without the messaging library"},
    {"PutMsgToLauncher", messageTruth<7, MessageTruth>, METH_NOARGS,
     "PutMsgToLauncher() -> int\nPosts the message to the launcher; 1 when done, 0 otherwise and without the messaging library"},
    {"SendMsgToIM", messageTruth<8, MessagePairTruth>, METH_NOARGS,
     "SendMsgToIM() -> int\nSends the message to the chat program and puts its answer into the message; 1 when done, 0 otherwise and without the messaging library"},
    {"SendMsgToLauncher", messageTruth<9, MessagePairTruth>, METH_NOARGS,
     "SendMsgToLauncher() -> int\nSends the message to the launcher and puts its answer into the message; 1 when done, 0 otherwise and without the messaging library"},
    {"GetShareAgentMsg", messageTruth<10, MessageTruth>, METH_NOARGS,
     "GetShareAgentMsg() -> int\nTakes the next message for this program into the message; 1 when there was one, 0 otherwise and without the messaging library"},
    {"SetShareMsgType", messageWrite<13, MessageSetInt, int, 'i'>, METH_VARARGS,
     "SetShareMsgType(type: int) -> None\nSets the message's type"},
    {"GetShareMsgType", messageRead<14, MessageInt>, METH_NOARGS,
     "GetShareMsgType() -> int\nThe message's type; 0 without the messaging library"},
    {"WriteShareMsgInt", messageWrite<15, MessageSetInt, int, 'i'>, METH_VARARGS,
     "WriteShareMsgInt(value: int) -> None\nAppends a 32-bit whole number to the message"},
    {"WriteShareMsgUInt", messageWrite<16, MessageSetUInt, unsigned int, 'I'>, METH_VARARGS,
     "WriteShareMsgUInt(value: int) -> None\nAppends an unsigned 32-bit whole number to the message"},
    {"WriteShareMsgInt64", messageWrite<17, MessageSetInt64, LL, 'L'>, METH_VARARGS,
     "WriteShareMsgInt64(value: int) -> None\nAppends a 64-bit whole number to the message"},
    {"WriteShareMsgUInt64", messageWrite<18, MessageSetUInt64, ULL, 'K'>, METH_VARARGS,
     "WriteShareMsgUInt64(value: int) -> None\nAppends an unsigned 64-bit whole number to the message"},
    {"WriteShareMsgStr", messageWrite<19, MessageSetText, const char*, 's'>, METH_VARARGS,
     "WriteShareMsgStr(text: str) -> None\nAppends a text to the message"},
    {"WriteShareMsgStrToWStr", messageWrite<20, MessageSetText, const char*, 's'>, METH_VARARGS,
     "WriteShareMsgStrToWStr(text: str) -> None\nAppends a text to the message (as wide characters)"},
    {"ReadShareMsgInt", messageRead<21, MessageInt>, METH_NOARGS,
     "ReadShareMsgInt() -> int\nReads the next 32-bit whole number of the message; 0 without the messaging library"},
    {"ReadShareMsgUInt", messageRead<22, MessageUInt>, METH_NOARGS,
     "ReadShareMsgUInt() -> int\nReads the next unsigned 32-bit whole number of the message; 0 without the messaging library"},
    {"ReadShareMsgInt64", messageRead<23, MessageInt64>, METH_NOARGS,
     "ReadShareMsgInt64() -> int\nReads the next 64-bit whole number of the message; 0 without the messaging library"},
    {"ReadShareMsgUInt64", messageRead<24, MessageUInt64>, METH_NOARGS,
     "ReadShareMsgUInt64() -> int\nReads the next unsigned 64-bit whole number of the message; 0 without the messaging library"},
    {"ReadShareMsgStr", messageRead<25, MessageText>, METH_NOARGS,
     "ReadShareMsgStr() -> str or None\nReads the next text of the message; None without the messaging library"},
    {"ReadShareMsgWStrToStr", messageRead<26, MessageText>, METH_NOARGS,
     "ReadShareMsgWStrToStr() -> str or None\nReads the next wide-character text of the message; None without the messaging library"},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject g_messageType = [] {
    PyTypeObject type = blankTypeObject("C_imshare.CIMShare", sizeof(CIMShare));
    type.tp_flags |= Py_TPFLAGS_BASETYPE;
    type.tp_new = newMessage;
    type.tp_dealloc = freeMessage;
    type.tp_methods = kMessageMethods;
    type.tp_doc = "CIMShare()\nA message for the chat program or the launcher";
    return type;
}();

PyMethodDef kFunctions[] = {
    {"InitAgent", intNoArgs<1>, METH_NOARGS,
     "InitAgent() -> int\nConnects to the sharing agent of the chat program and launcher (the library ZQ_IMSHARE_LIBRARY names, else libZaVarivIvid.so); 0 without the messaging library"},
    {"InitAgentWithKey", initAgentWithKey, METH_VARARGS,
     "InitAgentWithKey(key: str) -> int\nConnects to the sharing agent under the key; 0 without the messaging library"},
    {"InitAgentWithIds", initAgentWithIds, METH_VARARGS,
     "InitAgentWithIds(a: int, b: int, c: int, d: int) -> int\nConnects to the sharing agent under four ids; 0 without the messaging library"},
    {"UnInitAgent", unInitAgent, METH_NOARGS,
     "UnInitAgent() -> None\nDisconnects from the sharing agent"},
    {"IsAgentInit", truthNoArgs<5>, METH_NOARGS,
     "IsAgentInit() -> int\nWhether the sharing agent is connected: 1 or 0, 0 without the messaging library"},
    {"GetAgentName", textNoArgs<49>, METH_NOARGS,
     "GetAgentName() -> str or None\nThe sharing agent's name; None without the messaging library"},
    {"HasShareValue", keyTruth<27>, METH_VARARGS,
     "HasShareValue(key: str) -> int\nWhether a shared value is stored under the key: 1 or 0, 0 without the messaging library"},
    {"DelShareValue", keyTruth<28>, METH_VARARGS,
     "DelShareValue(key: str) -> int\nDeletes the shared value of the key; 1 when there was one, 0 otherwise and without the messaging library"},
    {"SetShareValueInt", keySet<29, KeySetInt, int, 'i'>, METH_VARARGS,
     "SetShareValueInt(key: str, value: int) -> None\nStores a 32-bit whole number under the key"},
    {"SetShareValueUInt", keySet<30, KeySetUInt, unsigned int, 'I'>, METH_VARARGS,
     "SetShareValueUInt(key: str, value: int) -> None\nStores an unsigned 32-bit whole number under the key"},
    {"SetShareValueInt64", keySet<31, KeySetInt64, LL, 'L'>, METH_VARARGS,
     "SetShareValueInt64(key: str, value: int) -> None\nStores a 64-bit whole number under the key"},
    {"SetShareValueUInt64", keySet<32, KeySetUInt64, LL, 'L'>, METH_VARARGS,
     "SetShareValueUInt64(key: str, value: int) -> None\nStores an unsigned 64-bit whole number under the key"},
    {"SetShareValueStr", keySet<33, KeySetText, const char*, 's'>, METH_VARARGS,
     "SetShareValueStr(key: str, value: str) -> None\nStores a text under the key"},
    {"SetShareValueStrToWStr", keySet<34, KeySetText, const char*, 's'>, METH_VARARGS,
     "SetShareValueStrToWStr(key: str, value: str) -> None\nStores a text under the key (as wide characters)"},
    {"GetShareValueInt", keyGet<35, KeyInt>, METH_VARARGS,
     "GetShareValueInt(key: str) -> int\nThe 32-bit whole number stored under the key; 0 without the messaging library"},
    {"GetShareValueUInt", keyGet<36, KeyUInt>, METH_VARARGS,
     "GetShareValueUInt(key: str) -> int\nThe unsigned 32-bit whole number stored under the key; 0 without the messaging library"},
    {"GetShareValueInt64", keyGet<37, KeyInt64>, METH_VARARGS,
     "GetShareValueInt64(key: str) -> int\nThe 64-bit whole number stored under the key; 0 without the messaging library"},
    {"GetShareValueUInt64", keyGet<38, KeyUInt64>, METH_VARARGS,
     "GetShareValueUInt64(key: str) -> int\nThe unsigned 64-bit whole number stored under the key; 0 without the messaging library"},
    {"GetShareValueStr", keyGet<39, KeyText>, METH_VARARGS,
     "GetShareValueStr(key: str) -> str or None\nThe text stored under the key; None without the messaging library"},
    {"GetShareValueWStrToStr", keyGet<40, KeyText>, METH_VARARGS,
     "GetShareValueWStrToStr(key: str) -> str or None\nThe wide-character text stored under the key; None without the messaging library"},
    {"GetLauncherExePath", textNoArgs<41>, METH_NOARGS,
     "GetLauncherExePath() -> str or None\nThe launcher program's path; None without the messaging library"},
    {"GetLauncherDirPath", textNoArgs<42>, METH_NOARGS,
     "GetLauncherDirPath() -> str or None\nThe launcher program's folder; None without the messaging library"},
    {"GetImExePath", textNoArgs<43>, METH_NOARGS,
     "GetImExePath() -> str or None\nThe chat program's path; None without the messaging library"},
    {"GetImDirPath", textNoArgs<44>, METH_NOARGS,
     "GetImDirPath() -> str or None\nThe chat program's folder; None without the messaging library"},
    {"IsImRunning", truthNoArgs<45>, METH_NOARGS,
     "IsImRunning() -> int\nWhether the chat program runs: 1 or 0, 0 without the messaging library"},
    {"IsLauncherRunning", truthNoArgs<46>, METH_NOARGS,
     "IsLauncherRunning() -> int\nWhether the launcher runs: 1 or 0, 0 without the messaging library"},
    {"OpenLauncher", openLauncher, METH_VARARGS,
     "OpenLauncher(a: str = None, b: str = None, /) -> int\nStarts the launcher with the two texts; 1 when started, 0 otherwise and without the messaging library"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_imshare", "", -1, kFunctions, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_imshare() {
    using namespace engine::bindings;
    PyObject* module = PyModule_Create(&kModule);
    if (!module) return nullptr;
    if (PyType_Ready(&g_messageType) < 0 ||
        PyModule_AddObjectRef(module, "CIMShare", reinterpret_cast<PyObject*>(&g_messageType)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
