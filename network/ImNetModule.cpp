/*
 * Exposes CNet to Python as a garbage-collected type that scripts can subclass. A script object
 * owns one CNet, built in netNew and deleted in netDealloc; the methods parse their arguments,
 * reach it through netOf and hand the work on. A packet goes out through PacketPrepare, then the
 * PacketAdd calls, then PacketSend. The Unpack calls consume the client's current command front to
 * back, so a script must read fields in the order they were written.
 */
#include "network/ImNetModule.h"

#include <structmember.h>

#include <cstdio>

#include "network/ImNet.h"
#include "network/NetModule.h"
#include "network/ScriptArgs.h"
#include "script/StackTrace.h"

namespace engine::net {
namespace {

// PyObject_HEAD has to come first for the casts between PyObject* and NetObject* to hold. tp_alloc
// zero-fills the rest, so net and weakrefs read as null until something sets them.
struct NetObject {
    PyObject_HEAD
    PyObject* dict;
    CNet* net;
    PyObject* weakrefs;
};

// Does not test net for null: netNew sets it before a script can see the object, and only
// netDealloc deletes it.
CNet& netOf(PyObject* self) { return *reinterpret_cast<NetObject*>(self)->net; }

PyObject* connectAsync(PyObject* self, PyObject* args) {
    const char* host = nullptr;
    int port = 0, timeout = 0;
    PyObject* callback = nullptr;
    // "O" yields a borrowed reference, which the argument tuple keeps alive only for the length of
    // this call.
    if (!PyArg_ParseTuple(args, "siiO", &host, &port, &timeout, &callback)) return printedParseFailure();
    netOf(self).client().ConnectAsyncWithCallback(host, port, timeout, callback);
    Py_RETURN_NONE;
}

PyObject* close(PyObject* self, PyObject*) {
    netOf(self).client().Destroy();
    Py_RETURN_NONE;
}

PyObject* setCryptKey(PyObject* self, PyObject* args) {
    const char* key = nullptr;
    // "z" turns None into a null key, which is how a script asks for the cipher to be switched
    // off.
    if (!PyArg_ParseTuple(args, "z", &key)) return printedParseFailure();
    // The trace is passed as a function, not a string, so it costs nothing unless SetCryptKey
    // calls it.
    netOf(self).SetCryptKey(key, Python::GetCurStackTrace);
    Py_RETURN_NONE;
}

PyObject* processServerCmd(PyObject* self, PyObject*) {
    netOf(self).ProcessServerCmd(Python::GetCurStackTrace);
    Py_RETURN_NONE;
}

// One body serves both script methods; Signed picks the error text and the way CNet reads the
// field.
template <bool Signed>
PyObject* unpackInt(PyObject* self, PyObject* args) {
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "I", &n)) return printedParseFailure();
    // "I" does no overflow check, so a script's -1 arrives here as 4294967295 and is refused; the
    // cast to int below makes the message show -1 again.
    if (n != 1 && n != 2 && n != 4 && n != 8) {
        PyErr_Format(PyExc_ValueError, Signed ? "UnpackInt not support %d bypte decompress!" : "UnpackUInt not support %d bypte decompress!",
                     static_cast<int>(n));
        return nullptr;
    }
    // The result is unsigned even for the signed variant, so scripts see a negative field as a
    // large positive number.
    return PyLong_FromUnsignedLong(netOf(self).UnpackInt(n, Signed));
}

// A 2-byte big-endian length, then that many bytes (what remains of them).
std::string unpackCounted(CNet& net) {
    CServerCommand* command = net.client().current();
    if (!command) return {};
    // Zeroed so that a command with no bytes left gives length 0 and an empty string.
    uint8_t length[2] = {};
    command->ReadBytes(length, 2);
    std::string bytes(static_cast<size_t>(length[0] << 8 | length[1]), '\0');
    // ReadBytes returns how many bytes it delivered; shrinking to that drops the zero padding when
    // the length field promises more than the command holds.
    bytes.resize(command->ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

PyObject* unpackString(PyObject* self, PyObject*) {
    const std::string bytes = unpackCounted(netOf(self));
    // Cuts at the first zero byte. Without one, find gives npos and substr keeps the whole text.
    return textResult(bytes.substr(0, bytes.find('\0')));
}

PyObject* unpackBinaryString(PyObject* self, PyObject*) { return bytesResult(unpackCounted(netOf(self))); }

PyObject* packetPrepare(PyObject* self, PyObject* args) {
    unsigned int cmd = 0;
    if (!PyArg_ParseTuple(args, "I", &cmd)) return printedParseFailure();
    // Only the low 16 bits survive: 0x12345 goes out as command 0x2345.
    netOf(self).PacketPrepare(static_cast<uint16_t>(cmd));
    Py_RETURN_NONE;
}

PyObject* packetAddI(PyObject* self, PyObject* args) {
    long long value = 0;
    unsigned int n = 0;
    // "L" raises OverflowError for a value outside 64-bit signed range, whereas the "K" of
    // packetAddUI wraps silently.
    if (!PyArg_ParseTuple(args, "LI", &value, &n)) return printedParseFailure();
    // The cast keeps the two's complement bits, so -1 becomes 0xFFFFFFFFFFFFFFFF and PacketAddInt
    // can treat both variants alike.
    netOf(self).PacketAddInt(static_cast<uint64_t>(value), n, Python::GetCurStackTrace);
    Py_RETURN_NONE;
}

PyObject* packetAddUI(PyObject* self, PyObject* args) {
    unsigned long long value = 0;
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "KI", &value, &n)) return printedParseFailure();
    netOf(self).PacketAddInt(value, n, Python::GetCurStackTrace);
    Py_RETURN_NONE;
}

// Counterpart of unpackCounted. The length field has 16 bits, so the data is cut to match: 70000
// bytes go out as 65535 with length FF FF, while 300 bytes get 01 2C.
void addCounted(CNet& net, const std::string& bytes) {
    const size_t n = std::min<size_t>(bytes.size(), 0xFFFF);
    const uint8_t length[2] = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    net.outgoing().AddData(length, 2);
    net.outgoing().AddData(bytes.data(), static_cast<uint32_t>(n));
}

PyObject* packetAddS(PyObject* self, PyObject* args) {
    std::string text;
    if (!PyArg_ParseTuple(args, "O&", bytesArgument, &text)) return printedParseFailure();
    // Stops at the first zero byte, as unpackString does on reading; data that may contain zeros
    // belongs in packetAddBinaryS.
    addCounted(netOf(self), text.substr(0, text.find('\0')));
    Py_RETURN_NONE;
}

PyObject* packetAddBinaryS(PyObject* self, PyObject* args) {
    std::string bytes;
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "O&I", bytesArgument, &bytes, &n)) return printedParseFailure();
    // n beyond the bytes given sends what was given, with its true length.
    addCounted(netOf(self), bytes.substr(0, n));
    Py_RETURN_NONE;
}

PyObject* packetSend(PyObject* self, PyObject*) { return PyLong_FromSize_t(netOf(self).PacketSend()); }

PyObject* openLog(PyObject*, PyObject* args) {
    const char* text = nullptr;
    // The argument is still parsed, so a call with a wrong type fails even though a correct one
    // has no effect.
    if (!PyArg_ParseTuple(args, "s", &text)) return printedParseFailure();
    Py_RETURN_NONE;
}

// The type keeps pointers into this table, so it must live as long as the type does; the null
// entry ends it.
PyMethodDef kMethods[] = {
    {"ConnectAsync", connectAsync, METH_VARARGS,
     "ConnectAsync(host: str, port: int, timeout: int, callback: object) -> None\n"
     "Connects to the chat server in the background (timeout in seconds), then calls callback(connected 1 or 0, text) from ProcessServerCmd"},
    {"Close", close, METH_NOARGS,
     "Close() -> None\nDrops the connect callback and the cached OnServerCmd; the socket stays open until the object goes"},
    {"SetCryptKey", setCryptKey, METH_VARARGS,
     "SetCryptKey(key: str | None) -> None\nEnciphers the traffic with up to 8 bytes of hex digits; None or under 8 characters logs an error line with the key found and the script line, and turns it off"},
    {"ProcessServerCmd", processServerCmd, METH_NOARGS,
     "ProcessServerCmd() -> None\nCalls the connect callback, OnError() or OnConnectFail(), then OnServerCmd(id) for up to 3 commands that arrived; a frame whose length is below 4 closes the link and logs an error line naming the server and the script line of this call"},
    {"UnpackInt", unpackInt<true>, METH_VARARGS,
     "UnpackInt(size: int) -> int\nReads a big-endian signed number of size bytes (1, 2, 4 or 8; 8 gives its low 32 bits) answered as unsigned 32 bits (-1 is 4294967295); ValueError for other sizes"},
    {"UnpackUInt", unpackInt<false>, METH_VARARGS,
     "UnpackUInt(size: int) -> int\n"
     "Reads a big-endian unsigned number of size bytes (1, 2, 4 or 8; 8 gives its low 32 bits); ValueError for other sizes"},
    {"UnpackString", unpackString, METH_NOARGS,
     "UnpackString() -> str\nReads a text (2-byte length, then its bytes) from the current command"},
    {"UnpackBinaryString", unpackBinaryString, METH_NOARGS,
     "UnpackBinaryString() -> bytes\nReads bytes (2-byte length, then the bytes) from the current command"},
    {"PacketPrepare", packetPrepare, METH_VARARGS,
     "PacketPrepare(cmd: int) -> None\nStarts a new outgoing packet with the command number"},
    {"PacketAddI", packetAddI, METH_VARARGS,
     "PacketAddI(value: int, size: int) -> None\nAdds the number as size bytes big-endian (1, 2, 4 or 8; another size adds nothing, with an error line naming the size and the script line)"},
    {"PacketAddUI", packetAddUI, METH_VARARGS,
     "PacketAddUI(value: int, size: int) -> None\nAdds the unsigned number as size bytes big-endian (1, 2, 4 or 8; another size adds nothing)"},
    {"PacketAddS", packetAddS, METH_VARARGS,
     "PacketAddS(text: str | bytes) -> None\nAdds a text (2-byte length, then its bytes up to a zero) to the packet"},
    {"PacketAddBinaryS", packetAddBinaryS, METH_VARARGS,
     "PacketAddBinaryS(data: bytes, size: int) -> None\n"
     "Adds the first size bytes (2-byte length, then the bytes) to the packet"},
    {"PacketSend", packetSend, METH_NOARGS,
     "PacketSend() -> int\nQueues the packet to send as [2-byte length of the whole frame][2-byte command][fields], all big-endian; answers that length (the 4 header bytes included)"},
    {"OpenLog", openLog, METH_VARARGS,
     "OpenLog(path: str) -> None\nDoes nothing on this platform"},
    {nullptr, nullptr, 0, nullptr},
};

// The link is built here and not in netInit, so a subclass whose __init__ never calls the base
// still has a working net.
PyObject* netNew(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<NetObject*>(type->tp_alloc(type, 0));
    if (!self) return nullptr;
    self->dict = PyDict_New();
    self->net = new CNet(reinterpret_cast<PyObject*>(self), isUseDestroy());
    return reinterpret_cast<PyObject*>(self);
}

// Accepts and ignores any arguments, which lets a subclass take its own; calling it again does not
// rebuild the link.
int netInit(PyObject*, PyObject*, PyObject*) { return 0; }

int netTraverse(PyObject* object, visitproc visit, void* arg) {
    auto* self = reinterpret_cast<NetObject*>(object);
    // An instance of a heap type owns a reference to its type, and the collector has to be told of
    // it to find cycles through the type.
    Py_VISIT(Py_TYPE(object));
    Py_VISIT(self->dict);
    // tp_alloc already tracks the object, so a collection can run while netNew is still building
    // it and net is null. The client reports the Python references it holds itself.
    return self->net ? self->net->client().traverse(visit, arg) : 0;
}

// Breaks reference cycles, such as a callback that refers back to this object. net stays
// allocated, because the object may still be used until netDealloc runs.
int netClear(PyObject* object) {
    auto* self = reinterpret_cast<NetObject*>(object);
    if (self->net) self->net->client().Destroy();
    Py_CLEAR(self->dict);
    return 0;
}

void netDealloc(PyObject* object) {
    auto* self = reinterpret_cast<NetObject*>(object);
    // Must come first: a collection during the teardown would otherwise traverse a half-destroyed
    // object.
    PyObject_GC_UnTrack(object);
    // Weak reference callbacks run here, while the link and the dict still exist.
    if (self->weakrefs) PyObject_ClearWeakRefs(object);
    delete self->net;
    self->net = nullptr;
    Py_CLEAR(self->dict);
    // The type is read before tp_free releases the object's memory, and its reference is dropped
    // last because tp_free is called through it.
    PyTypeObject* type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

// PyType_FromSpec recognises these two special names and takes the offsets from them. They give
// instances attributes of their own and let them be weakly referenced.
PyMemberDef kMembers[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(NetObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(NetObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot kSlots[] = {
    {Py_tp_doc, const_cast<char*>("CNet()\nA link to the chat server; its commands reach the object's OnServerCmd(id). The server frames them as the client does (PacketSend): [2-byte length of the whole frame][2-byte command][fields], big-endian; a length under 4 is refused with an error line naming the server, and the link drops (OnError())")},
    {Py_tp_new, reinterpret_cast<void*>(netNew)},
    {Py_tp_init, reinterpret_cast<void*>(netInit)},
    {Py_tp_dealloc, reinterpret_cast<void*>(netDealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(netTraverse)},
    {Py_tp_clear, reinterpret_cast<void*>(netClear)},
    {Py_tp_methods, kMethods},
    {Py_tp_members, kMembers},
    {0, nullptr},
};

// Py_TPFLAGS_HAVE_GC goes together with the traverse and clear slots and the GC calls in
// netDealloc. The part of the name before the last dot becomes the type's __module__.
PyType_Spec kSpec = {"C_imnet.CNet", sizeof(NetObject), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
                     kSlots};

// A size of -1 says the module keeps no per-module state and cannot be set up separately for
// sub-interpreters.
PyModuleDef g_module = {PyModuleDef_HEAD_INIT, "C_imnet", "The IM-platform link.", -1, nullptr,
                        nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyObject* PyInit_C_imnet() {
    PyObject* module = PyModule_Create(&g_module);
    if (!module) return nullptr;
    PyObject* type = PyType_FromSpec(&kSpec);
    // PyModule_AddObjectRef takes its own reference, so ours is released on success as well as on
    // failure; type may be null here, hence the XDECREF.
    if (!type || PyModule_AddObjectRef(module, "CNet", type) < 0) {
        std::printf("%s类初始化失败\n", "CNet");
        Py_XDECREF(type);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(type);
    return module;
}

}  // namespace engine::net
