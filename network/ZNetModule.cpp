#include "network/ZNetModule.h"

#include <cstring>
#include <string>

#include "network/ScriptArgs.h"
#include "network/ZNetConfig.h"
#include "network/ZNetKey.h"
#include "network/ZNetLog.h"
#include "network/ZNetSocketClient.h"

namespace ZNet {
namespace {

using engine::net::bytesArgument;
using engine::net::bytesResult;
using engine::net::textResult;

struct SocketObject {
    PyObject_HEAD
    ZNetSocketClient* client;
};

ZNetSocketClient* clientOf(PyObject* self) { return reinterpret_cast<SocketObject*>(self)->client; }

PyObject* raise(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return nullptr;
}

PyObject* libraryError() { return PyErr_Format(PyExc_RuntimeError, "ZNetErr: %s", GetLastError()); }

// Every method checks the object's client first.
using Method = PyObject* (*)(ZNetSocketClient&, PyObject*);
template <Method F>
PyObject* method(PyObject* self, PyObject* args) {
    ZNetSocketClient* client = clientOf(self);
    if (!client) return raise(PyExc_RuntimeError, "netObj invalid");
    return F(*client, args);
}

PyObject* nothing(ZNetSocketClient&, PyObject*) { Py_RETURN_NONE; }

// --- connection ---

PyObject* connectWith(ZNetSocketClient& c, PyObject* args, bool tcp) {
    const char* host = nullptr;
    int port = 0;
    if (!PyArg_ParseTuple(args, "si", &host, &port)) return nullptr;
    if (c.Connect(host, port, tcp) != 0) return libraryError();
    Py_RETURN_NONE;
}
PyObject* connectTcp(ZNetSocketClient& c, PyObject* args) { return connectWith(c, args, true); }
PyObject* connectUdp(ZNetSocketClient& c, PyObject* args) { return connectWith(c, args, false); }

PyObject* setProxy(ZNetSocketClient& c, PyObject* args) {
    const char* host = nullptr;
    int port = 0;
    if (!PyArg_ParseTuple(args, "si", &host, &port)) return nullptr;
    c.SetProxy(host, port);
    Py_RETURN_NONE;
}

PyObject* disconnect(ZNetSocketClient& c, PyObject*) {
    c.Disconnect();
    Py_RETURN_NONE;
}

PyObject* isConnected(ZNetSocketClient& c, PyObject*) { return PyLong_FromLong(c.IsConnected()); }

PyObject* process(ZNetSocketClient& c, PyObject*) {
    c.Process();
    Py_RETURN_NONE;
}

PyObject* setTcpNoDelay(ZNetSocketClient& c, PyObject* args) {
    int flag = 0;
    if (!PyArg_ParseTuple(args, "i", &flag)) return nullptr;
    // Before the first connect there is no session: the setting applies to later sockets.
    if (c.HasClient() ? c.Client()->SetTcpNoDelay(flag) != 0 : (StoreConfig(FLAG_TCP_NODELAY, flag ? 1 : 0), false))
        return libraryError();
    Py_RETURN_NONE;
}

PyObject* getRttList(ZNetSocketClient& c, PyObject*) {
    int values[10] = {};
    const int count = c.HasClient() ? c.Client()->GetRttList(values, 10) : 0;
    PyObject* list = PyList_New(count);
    for (int i = 0; list && i < count; ++i) PyList_SET_ITEM(list, i, PyLong_FromLong(values[i]));
    return list;
}

// --- packing ---

PyObject* packetBegin(ZNetSocketClient& c, PyObject* args) {
    unsigned int command = 0;
    if (!PyArg_ParseTuple(args, "I", &command)) return nullptr;
    c.SendPacketBegin(command);
    Py_RETURN_NONE;
}

PyObject* packed(ZNetSocketClient& c, const uint8_t* data, size_t length, size_t pad) {
    if (!c.Packer()) return raise(PyExc_RuntimeError, "missing SendPacketBegin");
    if (!c.Pack(data, length) || (pad && !c.PackZeros(pad))) return libraryError();
    Py_RETURN_NONE;
}

PyObject* packLittleEndian(ZNetSocketClient& c, unsigned long long value, int n, int most) {
    if (n < 1 || n > most) return raise(PyExc_ValueError, "len error");
    uint8_t bytes[8];
    for (int i = 0; i < n; ++i) bytes[i] = uint8_t(value >> (8 * i));
    return packed(c, bytes, size_t(n), 0);
}

PyObject* packInt(ZNetSocketClient& c, PyObject* args) {
    int value = 0, n = 0;
    if (!PyArg_ParseTuple(args, "ii", &value, &n)) return nullptr;
    return packLittleEndian(c, uint32_t(value), n, 4);
}

PyObject* packLong(ZNetSocketClient& c, PyObject* args) {
    long long value = 0;
    int n = 0;
    if (!PyArg_ParseTuple(args, "Li", &value, &n)) return nullptr;
    return packLittleEndian(c, static_cast<unsigned long long>(value), n, 8);
}

// Exactly n bytes: the data cut at n or padded with zero bytes.
PyObject* packFixed(ZNetSocketClient& c, PyObject* args, bool text) {
    std::string data;
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "O&I", &bytesArgument, &data, &n)) return nullptr;
    if (text) data = data.substr(0, std::strlen(data.c_str()));
    const size_t used = std::min<size_t>(data.size(), n);
    if (!c.Packer()) return raise(PyExc_RuntimeError, "missing SendPacketBegin");
    if (size_t(n) > size_t(kMaxPackSizeLimit)) return packed(c, nullptr, size_t(n), 0);
    std::string fixed(n, '\0');
    fixed.replace(0, used, data.substr(0, used));
    return packed(c, reinterpret_cast<const uint8_t*>(fixed.data()), fixed.size(), 0);
}
PyObject* packString(ZNetSocketClient& c, PyObject* args) { return packFixed(c, args, true); }
PyObject* packBinary(ZNetSocketClient& c, PyObject* args) { return packFixed(c, args, false); }

PyObject* packetEnd(ZNetSocketClient& c, PyObject*) {
    if (c.SendPacketEnd() != 0) return libraryError();
    Py_RETURN_NONE;
}

PyObject* getPacketData(ZNetSocketClient& c, PyObject* args) {
    int flag = 1;
    if (!PyArg_ParseTuple(args, "|i", &flag)) return nullptr;
    ZNetPacker* packer = c.Packer();
    if (!packer) return raise(PyExc_RuntimeError, "no packet");
    packer->taken = true;
    if (packer->overflow) {
        if (flag == 0) return raise(PyExc_Exception, "packet error");
        Py_RETURN_NONE;
    }
    const size_t skip = flag == 0 ? 1 : 0;
    return bytesResult(std::string(packer->bytes.begin() + long(skip), packer->bytes.end()));
}

PyObject* sendPacketData(ZNetSocketClient& c, PyObject* args) {
    std::string data;
    if (!PyArg_ParseTuple(args, "O&", &bytesArgument, &data)) return nullptr;
    if (c.SendData(reinterpret_cast<const uint8_t*>(data.data()), data.size()) != 0) return libraryError();
    Py_RETURN_NONE;
}

// --- unpacking ---

PyObject* recvPacket(ZNetSocketClient& c, PyObject*) { return PyLong_FromLong(c.RecvPacket()); }

PyObject* setPacketDataForUnpack(ZNetSocketClient& c, PyObject* args) {
    std::string data;
    if (!PyArg_ParseTuple(args, "O&", &bytesArgument, &data)) return nullptr;
    c.SetPacketForUnpack(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    Py_RETURN_NONE;
}

// n little-endian bytes, zero-extended; null with the exception set.
bool unpackLittleEndian(ZNetSocketClient& c, PyObject* args, int most, unsigned long long& value) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return false;
    if (n < 1 || n > most) return raise(PyExc_ValueError, "len error"), false;
    if (!c.Unpacker()) return raise(PyExc_RuntimeError, "no packet"), false;
    const uint8_t* bytes = c.Unpack(size_t(n));
    if (!bytes) return libraryError(), false;
    value = 0;
    for (int i = 0; i < n; ++i) value |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
    return true;
}

PyObject* unpackInt(ZNetSocketClient& c, PyObject* args) {
    unsigned long long value = 0;
    if (!unpackLittleEndian(c, args, 4, value)) return nullptr;
    return PyLong_FromLong(int32_t(uint32_t(value)));
}

PyObject* unpackLong(ZNetSocketClient& c, PyObject* args) {
    unsigned long long value = 0;
    if (!unpackLittleEndian(c, args, 8, value)) return nullptr;
    return PyLong_FromLongLong(static_cast<long long>(value));
}

// n bytes (0: the rest, or nothing when zeroIsEmpty); null with the exception set.
bool unpackBytes(ZNetSocketClient& c, PyObject* args, bool zeroIsEmpty, std::string& out) {
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "I", &n)) return false;
    if (!c.Unpacker()) return raise(PyExc_RuntimeError, "no packet"), false;
    out.clear();
    if (n == 0 && zeroIsEmpty) return true;
    const size_t count = n ? size_t(n) : c.UnpackLeft();
    const uint8_t* bytes = c.Unpack(count);
    if (!bytes) return raise(PyExc_ValueError, "read out of bound"), false;
    out.assign(reinterpret_cast<const char*>(bytes), count);
    return true;
}

PyObject* stringOf(const std::string& bytes) {
    // A zero at the end marks a padded text: it ends at its first zero.
    if (!bytes.empty() && bytes.back() == '\0') return textResult(bytes.substr(0, std::strlen(bytes.c_str())));
    return textResult(bytes);
}

template <bool ZeroIsEmpty>
PyObject* unpackString(ZNetSocketClient& c, PyObject* args) {
    std::string bytes;
    return unpackBytes(c, args, ZeroIsEmpty, bytes) ? stringOf(bytes) : nullptr;
}

template <bool ZeroIsEmpty>
PyObject* unpackBinary(ZNetSocketClient& c, PyObject* args) {
    std::string bytes;
    return unpackBytes(c, args, ZeroIsEmpty, bytes) ? bytesResult(bytes) : nullptr;
}

PyObject* getCmdLen(ZNetSocketClient& c, PyObject*) {
    ZNetUnpacker* packet = c.Unpacker();
    if (!packet) return raise(PyExc_RuntimeError, "no packet");
    if (packet->bytes.empty()) return raise(PyExc_RuntimeError, "packet invalid");
    return PyLong_FromSsize_t(Py_ssize_t(packet->bytes.size()) - 1);
}

#define ZNET_METHOD(name, f, flags) {name, reinterpret_cast<PyCFunction>(&method<f>), flags, nullptr}

PyMethodDef kSocketMethods[] = {
    ZNET_METHOD("ConnectTcp", connectTcp, METH_VARARGS),
    ZNET_METHOD("ConnectUdp", connectUdp, METH_VARARGS),
    ZNET_METHOD("SetProxy", setProxy, METH_VARARGS),
    ZNET_METHOD("Disconnect", disconnect, METH_NOARGS),
    ZNET_METHOD("IsConnected", isConnected, METH_NOARGS),
    ZNET_METHOD("SendAll", nothing, METH_NOARGS),
    ZNET_METHOD("RecvAll", nothing, METH_NOARGS),
    ZNET_METHOD("Process", process, METH_NOARGS),
    ZNET_METHOD("SendPacketBegin", packetBegin, METH_VARARGS),
    ZNET_METHOD("PacketPrepare", packetBegin, METH_VARARGS),
    ZNET_METHOD("PackInt", packInt, METH_VARARGS),
    ZNET_METHOD("PacketAddI", packInt, METH_VARARGS),
    ZNET_METHOD("PackLong", packLong, METH_VARARGS),
    ZNET_METHOD("PacketAddLong", packLong, METH_VARARGS),
    ZNET_METHOD("PackString", packString, METH_VARARGS),
    ZNET_METHOD("PacketAddS", packString, METH_VARARGS),
    ZNET_METHOD("PackBinary", packBinary, METH_VARARGS),
    ZNET_METHOD("PacketAddBinaryS", packBinary, METH_VARARGS),
    ZNET_METHOD("SendPacketEnd", packetEnd, METH_NOARGS),
    ZNET_METHOD("PacketSend", packetEnd, METH_NOARGS),
    ZNET_METHOD("RecvPacket", recvPacket, METH_NOARGS),
    ZNET_METHOD("UnpackInt", unpackInt, METH_VARARGS),
    ZNET_METHOD("UnpackLong", unpackLong, METH_VARARGS),
    ZNET_METHOD("UnpackString", unpackString<false>, METH_VARARGS),
    ZNET_METHOD("UnpackString2", unpackString<true>, METH_VARARGS),
    ZNET_METHOD("UnpackBinary", unpackBinary<false>, METH_VARARGS),
    ZNET_METHOD("UnpackBinaryString", unpackBinary<false>, METH_VARARGS),
    ZNET_METHOD("UnpackBinary2", unpackBinary<true>, METH_VARARGS),
    ZNET_METHOD("GetCmdLen", getCmdLen, METH_NOARGS),
    ZNET_METHOD("GetPacketData", getPacketData, METH_VARARGS),
    ZNET_METHOD("SendPacketData", sendPacketData, METH_VARARGS),
    ZNET_METHOD("SetPacketDataForUnpack", setPacketDataForUnpack, METH_VARARGS),
    ZNET_METHOD("SetTcpNoDelay", setTcpNoDelay, METH_VARARGS),
    ZNET_METHOD("GetRttList", getRttList, METH_NOARGS),
    ZNET_METHOD("NakedSend", nothing, METH_VARARGS),
    ZNET_METHOD("SetSeed", nothing, METH_VARARGS),
    ZNET_METHOD("SetSeed2", nothing, METH_VARARGS),
    ZNET_METHOD("SetMaxLenBytes", nothing, METH_VARARGS),
    ZNET_METHOD("SetPingInterval", nothing, METH_VARARGS),
    {nullptr, nullptr, 0, nullptr},
};

int socketInit(PyObject* self, PyObject*, PyObject*) {
    auto* object = reinterpret_cast<SocketObject*>(self);
    if (object->client) {
        PyErr_SetString(PyExc_RuntimeError, "CZNetSocket is already initialised");
        return -1;
    }
    object->client = new ZNetSocketClient();
    return 0;
}

void socketDealloc(PyObject* self) {
    delete clientOf(self);
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

PyType_Slot kSocketSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(socketInit)},
    {Py_tp_dealloc, reinterpret_cast<void*>(socketDealloc)},
    {Py_tp_methods, kSocketMethods},
    {0, nullptr},
};

PyType_Spec kSocketSpec = {"C_znet.CZNetSocket", sizeof(SocketObject), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
                           kSocketSlots};

// --- module functions ---

// A script callback: its exception is printed and cleared, the library goes on.
void callScript(PyObject* callable, PyObject* args) {
    if (!args) {
        PyErr_Print();
        return;
    }
    PyObject* result = PyObject_CallObject(callable, args);
    Py_DECREF(args);
    if (!result)
        PyErr_Print();
    else
        Py_DECREF(result);
}

// The callable held for a callback; null when it is None. False (with the exception set) for
// anything else that cannot be called.
bool callableArgument(PyObject* args, PyObject*& callable) {
    PyObject* given = nullptr;
    if (!PyArg_ParseTuple(args, "O", &given)) return false;
    if (given == Py_None) {
        callable = nullptr;
        return true;
    }
    if (!PyCallable_Check(given)) return raise(PyExc_RuntimeError, "func is not callable"), false;
    callable = given;
    return true;
}

// Keeps the callable alive for as long as the library holds the function.
struct Held {
    explicit Held(PyObject* object) : object(object) { Py_XINCREF(object); }
    Held(const Held& other) : object(other.object) { Py_XINCREF(object); }
    ~Held() { Py_XDECREF(object); }
    Held& operator=(const Held&) = delete;
    PyObject* object;
};

PyObject* setLogFunc(PyObject*, PyObject* args) {
    PyObject* callable = nullptr;
    if (!callableArgument(args, callable)) return nullptr;
    if (!callable) {
        SetLogFunc(nullptr);
        Py_RETURN_NONE;
    }
    SetLogFunc([held = Held(callable)](const char* file, const char* line) {
        PyObject* name = textResult(file);
        PyObject* text = textResult(line);
        callScript(held.object, name && text ? PyTuple_Pack(2, name, text) : nullptr);
        Py_XDECREF(name);
        Py_XDECREF(text);
    });
    Py_RETURN_NONE;
}

PyObject* setLogPrintFunc(PyObject*, PyObject* args) {
    PyObject* callable = nullptr;
    if (!callableArgument(args, callable)) return nullptr;
    if (!callable) {
        SetLogPrintFunc([](const char*) {});
        Py_RETURN_NONE;
    }
    SetLogPrintFunc([held = Held(callable)](const char* text) {
        PyObject* value = textResult(text);
        callScript(held.object, value ? PyTuple_Pack(1, value) : nullptr);
        Py_XDECREF(value);
    });
    Py_RETURN_NONE;
}

PyObject* setAssertFunc(PyObject*, PyObject* args) {
    PyObject* callable = nullptr;
    if (!callableArgument(args, callable)) return nullptr;
    if (!callable) {
        SetAssertFunc(nullptr);
        Py_RETURN_NONE;
    }
    SetAssertFunc([held = Held(callable)](int condition, const char* message) {
        PyObject* text = textResult(message);
        callScript(held.object, text ? Py_BuildValue("(iO)", condition, text) : nullptr);
        Py_XDECREF(text);
    });
    Py_RETURN_NONE;
}

PyObject* setLogLevel(PyObject*, PyObject* args) {
    unsigned int level = 0;
    if (!PyArg_ParseTuple(args, "I", &level)) return nullptr;
    if (SetLogLevel(level > 4 ? -1 : int(level)) != 0) {
        SetLastError("invalid log level %u", level);
        return libraryError();
    }
    Py_RETURN_NONE;
}

PyObject* setClientMaxPackSize(PyObject*, PyObject* args) {
    long long size = 0;
    if (!PyArg_ParseTuple(args, "L", &size)) return nullptr;
    if (!SetClientMaxPackSize(size)) return raise(PyExc_ValueError, "pack size invalid");
    Py_RETURN_NONE;
}

PyObject* setConfig(PyObject*, PyObject* args) {
    int key = 0;
    long long value = 0;
    if (!PyArg_ParseTuple(args, "iL", &key, &value)) return nullptr;
    SetConfig(key, uint32_t(value));
    Py_RETURN_NONE;
}

PyObject* setClientKey(PyObject*, PyObject* args) {
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text)) return nullptr;
    if (!SetClientKey(text)) return raise(PyExc_RuntimeError, "invalid client key");
    Py_RETURN_NONE;
}

PyMethodDef kModuleMethods[] = {
    {"SetLogLevel", setLogLevel, METH_VARARGS, nullptr},
    {"SetClientMaxPackSize", setClientMaxPackSize, METH_VARARGS, nullptr},
    {"SetConfig", setConfig, METH_VARARGS, nullptr},
    {"SetLogFunc", setLogFunc, METH_VARARGS, nullptr},
    {"SetLogPrintFunc", setLogPrintFunc, METH_VARARGS, nullptr},
    {"SetAssertFunc", setAssertFunc, METH_VARARGS, nullptr},
    {"SetClientKey", setClientKey, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {PyModuleDef_HEAD_INIT, "C_znet", nullptr, -1, kModuleMethods, nullptr, nullptr, nullptr, nullptr};

constexpr const char* kKeyNames[CONFIG_KEY_COUNT] = {
    "LIMIT_SENDBUFF_TCPACCEPTSOCKET", "LIMIT_RECVBUFF_TCPACCEPTSOCKET", "LIMIT_SENDBUFF_UDPACCEPTSOCKET",
    "LIMIT_RECVBUFF_UDPACCEPTSOCKET", "LIMIT_SENDBUFF_CONNECTSOCKET",   "LIMIT_RECVBUFF_CONNECTSOCKET",
    "LIMIT_DISCONNECTDATA",           "LIMIT_RTO",                      "LIMIT_DEALRUPPACKET",
    "INTERVAL_NET_STAT",              "TIMEOUT_NET_FRAME",              "INTERVAL_FRAMERATIO",
    "TIMEOUT_SES_HELLO",              "TIMEOUT_SES_DISCONNECT",         "INTERVAL_SES_RTT",
    "INTERVAL_SES_STAT",              "INTERVAL_SES_PING",              "TIMEOUT_SES_PING",
    "LIMIT_SES_MAPHASH",              "LIMIT_SES_MAPBUFF",              "LIMIT_SES_SENDCNT",
    "LIMIT_SES_TCPSENDCNT",           "LIMIT_SES_RECVCNT",              "LIMIT_SES_RESENDCNT",
    "TIMEOUT_FRAME_DISCONNECT",       "FLAG_COMPRESS_TYPE",             "FLAG_CRYPTO_RAW",
    "FLAG_CRYPTO_TYPE1",              "FLAG_CRYPTO_TYPE2",              "FLAG_TCP_NODELAY",
    "FLAG_SESSION_STAT",
};

}  // namespace

PyObject* PyInit_C_znet() {
    PyObject* module = PyModule_Create(&g_module);
    if (!module) return nullptr;
    PyObject* type = PyType_FromSpec(&kSocketSpec);
    if (!type || PyModule_AddObjectRef(module, "CZNetSocket", type) < 0) {
        Py_XDECREF(type);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(type);
    for (int key = 0; key < CONFIG_KEY_COUNT; ++key) PyModule_AddIntConstant(module, kKeyNames[key], key);
    Init();
    InstallDefaultLogRouting();
    return module;
}

}  // namespace ZNet
