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
    {"PutMsgToIM", messageTruth<6, MessageTruth>, METH_NOARGS, ""},
    {"PutMsgToLauncher", messageTruth<7, MessageTruth>, METH_NOARGS, ""},
    {"SendMsgToIM", messageTruth<8, MessagePairTruth>, METH_NOARGS, ""},
    {"SendMsgToLauncher", messageTruth<9, MessagePairTruth>, METH_NOARGS, ""},
    {"GetShareAgentMsg", messageTruth<10, MessageTruth>, METH_NOARGS, ""},
    {"SetShareMsgType", messageWrite<13, MessageSetInt, int, 'i'>, METH_VARARGS, ""},
    {"GetShareMsgType", messageRead<14, MessageInt>, METH_NOARGS, ""},
    {"WriteShareMsgInt", messageWrite<15, MessageSetInt, int, 'i'>, METH_VARARGS, ""},
    {"WriteShareMsgUInt", messageWrite<16, MessageSetUInt, unsigned int, 'I'>, METH_VARARGS, ""},
    {"WriteShareMsgInt64", messageWrite<17, MessageSetInt64, LL, 'L'>, METH_VARARGS, ""},
    {"WriteShareMsgUInt64", messageWrite<18, MessageSetUInt64, ULL, 'K'>, METH_VARARGS, ""},
    {"WriteShareMsgStr", messageWrite<19, MessageSetText, const char*, 's'>, METH_VARARGS, ""},
    {"WriteShareMsgStrToWStr", messageWrite<20, MessageSetText, const char*, 's'>, METH_VARARGS, ""},
    {"ReadShareMsgInt", messageRead<21, MessageInt>, METH_NOARGS, ""},
    {"ReadShareMsgUInt", messageRead<22, MessageUInt>, METH_NOARGS, ""},
    {"ReadShareMsgInt64", messageRead<23, MessageInt64>, METH_NOARGS, ""},
    {"ReadShareMsgUInt64", messageRead<24, MessageUInt64>, METH_NOARGS, ""},
    {"ReadShareMsgStr", messageRead<25, MessageText>, METH_NOARGS, ""},
    {"ReadShareMsgWStrToStr", messageRead<26, MessageText>, METH_NOARGS, ""},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject g_messageType = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "C_imshare.CIMShare";
    type.tp_basicsize = sizeof(CIMShare);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_new = newMessage;
    type.tp_dealloc = freeMessage;
    type.tp_methods = kMessageMethods;
    return type;
}();

PyMethodDef kFunctions[] = {
    {"InitAgent", intNoArgs<1>, METH_NOARGS, ""},
    {"InitAgentWithKey", initAgentWithKey, METH_VARARGS, ""},
    {"InitAgentWithIds", initAgentWithIds, METH_VARARGS, ""},
    {"UnInitAgent", unInitAgent, METH_NOARGS, ""},
    {"IsAgentInit", truthNoArgs<5>, METH_NOARGS, ""},
    {"GetAgentName", textNoArgs<49>, METH_NOARGS, ""},
    {"HasShareValue", keyTruth<27>, METH_VARARGS, ""},
    {"DelShareValue", keyTruth<28>, METH_VARARGS, ""},
    {"SetShareValueInt", keySet<29, KeySetInt, int, 'i'>, METH_VARARGS, ""},
    {"SetShareValueUInt", keySet<30, KeySetUInt, unsigned int, 'I'>, METH_VARARGS, ""},
    {"SetShareValueInt64", keySet<31, KeySetInt64, LL, 'L'>, METH_VARARGS, ""},
    {"SetShareValueUInt64", keySet<32, KeySetUInt64, LL, 'L'>, METH_VARARGS, ""},
    {"SetShareValueStr", keySet<33, KeySetText, const char*, 's'>, METH_VARARGS, ""},
    {"SetShareValueStrToWStr", keySet<34, KeySetText, const char*, 's'>, METH_VARARGS, ""},
    {"GetShareValueInt", keyGet<35, KeyInt>, METH_VARARGS, ""},
    {"GetShareValueUInt", keyGet<36, KeyUInt>, METH_VARARGS, ""},
    {"GetShareValueInt64", keyGet<37, KeyInt64>, METH_VARARGS, ""},
    {"GetShareValueUInt64", keyGet<38, KeyUInt64>, METH_VARARGS, ""},
    {"GetShareValueStr", keyGet<39, KeyText>, METH_VARARGS, ""},
    {"GetShareValueWStrToStr", keyGet<40, KeyText>, METH_VARARGS, ""},
    {"GetLauncherExePath", textNoArgs<41>, METH_NOARGS, ""},
    {"GetLauncherDirPath", textNoArgs<42>, METH_NOARGS, ""},
    {"GetImExePath", textNoArgs<43>, METH_NOARGS, ""},
    {"GetImDirPath", textNoArgs<44>, METH_NOARGS, ""},
    {"IsImRunning", truthNoArgs<45>, METH_NOARGS, ""},
    {"IsLauncherRunning", truthNoArgs<46>, METH_NOARGS, ""},
    {"OpenLauncher", openLauncher, METH_VARARGS, ""},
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
