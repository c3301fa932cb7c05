/*
 * Exposes the client network library to Python as the module C_znet: the type CZNetSocket, which
 * owns one ZNetSocketClient, and functions for process-wide settings and callbacks. A script
 * connects, keeps calling Process, builds a packet with SendPacketBegin, Pack calls and
 * SendPacketEnd, and reads one with RecvPacket and Unpack calls in the order the fields were
 * packed. The method template stands before each socket handler and checks the client. Handlers
 * return null with a Python exception set when they fail.
 */
#include "network/ZNetModule.h"

#include <cstring>
#include <string>

#include "network/ScriptArgs.h"
#include "network/ZNetConfig.h"
#include "network/ZNetKey.h"
#include "network/ZNetLog.h"
#include "network/ZNetSocketClient.h"
#include "script/HeldReference.h"
#include "script/PythonError.h"

namespace ZNet {
namespace {

using engine::net::bytesArgument;
using engine::net::bytesResult;
using engine::net::textResult;

// The Python header must come first, because the same pointer is used as a PyObject and as a
// SocketObject. The client is null until socketInit has run.
struct SocketObject {
    PyObject_HEAD
    ZNetSocketClient* client;
};

ZNetSocketClient* clientOf(PyObject* self) { return reinterpret_cast<SocketObject*>(self)->client; }

// The texts this module raises are its own, for scripts to test: they stand unnamed.
PyObject* raise(PyObject* type, const char* text) { return engine::Python::raiseWorded(type, text); }

// Formats the shared last-error text, so it must run before another library call replaces that
// text. PyErr_Format returns null, which lets callers return this result directly.
PyObject* libraryError() { return PyErr_Format(PyExc_RuntimeError, "ZNetErr: %s", GetLastError()); }

// Every method checks the object's client first.
using Method = PyObject* (*)(ZNetSocketClient&, PyObject*);
// With the handler as a template argument, each one gets a plain function of its own that fits a
// method table. METH_NOARGS entries receive null for args, so their handlers must not parse it.
template <Method F>
PyObject* method(PyObject* self, PyObject* args) {
    ZNetSocketClient* client = clientOf(self);
    if (!client) return raise(PyExc_RuntimeError, "netObj invalid");
    return F(*client, args);
}

// Serves the names that have no effect here. Arguments are ignored, but an object without a client
// still raises.
PyObject* nothing(ZNetSocketClient&, PyObject*) { Py_RETURN_NONE; }

// --- connection ---

PyObject* connectWith(ZNetSocketClient& c, PyObject* args, bool tcp) {
    const char* host = nullptr;
    int port = 0;
    // The host pointer borrows the Python string's own buffer, which args keeps alive for the
    // length of this call.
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

// With a client, the flag goes to its session and a failure raises. Without one, the comma
// expression stores 0 or 1 in the settings table and then yields false, so that branch cannot
// raise.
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
    // The 10 passed here is the size of values; the two must change together.
    const int count = c.HasClient() ? c.Client()->GetRttList(values, 10) : 0;
    PyObject* list = PyList_New(count);
    // PyList_SET_ITEM takes over the new number's reference, so nothing is released here. The loop
    // condition also covers a list that could not be created.
    for (int i = 0; list && i < count; ++i) PyList_SET_ITEM(list, i, PyLong_FromLong(values[i]));
    return list;
}

// --- packing ---

PyObject* packetBegin(ZNetSocketClient& c, PyObject* args) {
    unsigned int command = 0;
    // "I" converts without an overflow check: -1 arrives as 4294967295.
    if (!PyArg_ParseTuple(args, "I", &command)) return nullptr;
    c.SendPacketBegin(command);
    Py_RETURN_NONE;
}

// The common last step of the Pack calls. A missing SendPacketBegin gets a message of its own,
// while a refusal by the library raises its last-error text. A pad above zero adds that many zero
// bytes after the data.
PyObject* packed(ZNetSocketClient& c, const uint8_t* data, size_t length, size_t pad) {
    if (!c.Packer()) return raise(PyExc_RuntimeError, "missing SendPacketBegin");
    if (!c.Pack(data, length) || (pad && !c.PackZeros(pad))) return libraryError();
    Py_RETURN_NONE;
}

PyObject* packLittleEndian(ZNetSocketClient& c, unsigned long long value, int n, int most) {
    // Must come before the loop, which writes n bytes into an array of 8. Callers therefore may
    // not pass a most above 8.
    if (n < 1 || n > most) return raise(PyExc_ValueError, "len error");
    uint8_t bytes[8];
    // The lowest byte goes first: 0x1234 in two bytes is 34 12. Higher bytes are dropped without
    // an error, so 300 in one byte is sent as 44.
    for (int i = 0; i < n; ++i) bytes[i] = uint8_t(value >> (8 * i));
    return packed(c, bytes, size_t(n), 0);
}

PyObject* packInt(ZNetSocketClient& c, PyObject* args) {
    int value = 0, n = 0;
    // "i" raises OverflowError for a value above 2147483647, even though four bytes could hold it
    // unsigned; PackLong accepts such values.
    if (!PyArg_ParseTuple(args, "ii", &value, &n)) return nullptr;
    // The unsigned cast keeps the bit pattern, so -2 in two bytes goes out as FE FF.
    return packLittleEndian(c, uint32_t(value), n, 4);
}

PyObject* packLong(ZNetSocketClient& c, PyObject* args) {
    long long value = 0;
    int n = 0;
    if (!PyArg_ParseTuple(args, "Li", &value, &n)) return nullptr;
    // Negative values keep their two's complement bits here too: -1 in eight bytes is eight times
    // FF.
    return packLittleEndian(c, static_cast<unsigned long long>(value), n, 8);
}

// Exactly n bytes: the data cut at n or padded with zero bytes.
PyObject* packFixed(ZNetSocketClient& c, PyObject* args, bool text) {
    std::string data;
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "O&I", &bytesArgument, &data, &n)) return nullptr;
    // A text ends at its first zero byte, and whatever follows is replaced by padding: "ab", a
    // zero and "cd" packed into 5 bytes become "ab" and three zeros. Binary data keeps its zeros.
    if (text) data = data.substr(0, std::strlen(data.c_str()));
    const size_t used = std::min<size_t>(data.size(), n);
    if (!c.Packer()) return raise(PyExc_RuntimeError, "missing SendPacketBegin");
    // Stops before a string of n bytes is allocated, which matters because a negative size arrives
    // as a number near 4 billion. The data pointer is null here, so Pack has to refuse on the
    // length alone.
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
    // Set before the overflow test, so the packet is marked even when the script gets no bytes.
    packer->taken = true;
    // An overflowed packet gives None by default and raises only for flag 0, so callers using the
    // default must test the result.
    if (packer->overflow) {
        if (flag == 0) return raise(PyExc_Exception, "packet error");
        Py_RETURN_NONE;
    }
    // The command takes the first byte: a packet of 05 0A 0B is returned as 0A 0B with flag 0. The
    // packet must hold at least that byte.
    const size_t skip = flag == 0 ? 1 : 0;
    return bytesResult(std::string(packer->bytes.begin() + long(skip), packer->bytes.end()));
}

PyObject* sendPacketData(ZNetSocketClient& c, PyObject* args) {
    std::string data;
    if (!PyArg_ParseTuple(args, "O&", &bytesArgument, &data)) return nullptr;
    // The bytes are sent as given, with no command added, so they must already start with one:
    // data fetched with GetPacketData(0) lacks it. The local string ends with this call, so its
    // pointer must not be kept.
    if (c.SendData(reinterpret_cast<const uint8_t*>(data.data()), data.size()) != 0) return libraryError();
    Py_RETURN_NONE;
}

// --- unpacking ---

PyObject* recvPacket(ZNetSocketClient& c, PyObject*) { return PyLong_FromLong(c.RecvPacket()); }

PyObject* setPacketDataForUnpack(ZNetSocketClient& c, PyObject* args) {
    std::string data;
    if (!PyArg_ParseTuple(args, "O&", &bytesArgument, &data)) return nullptr;
    // The string dies when this handler returns, so the packet must not go on pointing into it.
    c.SetPacketForUnpack(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    Py_RETURN_NONE;
}

// n little-endian bytes, zero-extended; null with the exception set.
bool unpackLittleEndian(ZNetSocketClient& c, PyObject* args, int most, unsigned long long& value) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return false;
    // The size is checked before the packet, so a bad size raises ValueError even when there is
    // nothing to unpack. The comma expression sets the exception and then yields false.
    if (n < 1 || n > most) return raise(PyExc_ValueError, "len error"), false;
    if (!c.Unpacker()) return raise(PyExc_RuntimeError, "no packet"), false;
    const uint8_t* bytes = c.Unpack(size_t(n));
    if (!bytes) return libraryError(), false;
    value = 0;
    // Widened before the shift, since shifts of up to 56 bits would overrun an int. Bytes 34 12
    // give 0x1234.
    for (int i = 0; i < n; ++i) value |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
    return true;
}

PyObject* unpackInt(ZNetSocketClient& c, PyObject* args) {
    unsigned long long value = 0;
    if (!unpackLittleEndian(c, args, 4, value)) return nullptr;
    // Only a four-byte read can turn out negative: FF FF FF FF gives -1, but FF FF gives 65535. A
    // -2 packed in two bytes therefore reads back as 65534, and the script has to restore the
    // sign.
    return PyLong_FromLong(int32_t(uint32_t(value)));
}

PyObject* unpackLong(ZNetSocketClient& c, PyObject* args) {
    unsigned long long value = 0;
    if (!unpackLittleEndian(c, args, 8, value)) return nullptr;
    // As with UnpackInt, the sign appears only at full width, here eight bytes.
    return PyLong_FromLongLong(static_cast<long long>(value));
}

// n bytes (0: the rest, or nothing when zeroIsEmpty); null with the exception set.
bool unpackBytes(ZNetSocketClient& c, PyObject* args, bool zeroIsEmpty, std::string& out) {
    unsigned int n = 0;
    if (!PyArg_ParseTuple(args, "I", &n)) return false;
    if (!c.Unpacker()) return raise(PyExc_RuntimeError, "no packet"), false;
    out.clear();
    // Comes after the packet check, so a read of zero bytes still raises when there is no packet.
    if (n == 0 && zeroIsEmpty) return true;
    // With 6 bytes left, a size of 0 reads all 6. A field whose packed length may be zero needs
    // the variant that treats 0 as empty, or it would swallow the fields after it.
    const size_t count = n ? size_t(n) : c.UnpackLeft();
    const uint8_t* bytes = c.Unpack(count);
    // Reading past the end is a ValueError here, while the number readers raise RuntimeError with
    // the library's text.
    if (!bytes) return raise(PyExc_ValueError, "read out of bound"), false;
    // Copies the bytes, so the result does not depend on the packet staying in place.
    out.assign(reinterpret_cast<const char*>(bytes), count);
    return true;
}

// Looks at the last byte to decide: "ab" followed by two zeros becomes "ab", while "a", a zero and
// "b" is passed on whole.
PyObject* stringOf(const std::string& bytes) {
    // A zero at the end marks a padded text: it ends at its first zero.
    if (!bytes.empty() && bytes.back() == '\0') return textResult(bytes.substr(0, std::strlen(bytes.c_str())));
    return textResult(bytes);
}

// The choice for size 0 is a template argument, so both variants can stand in the method table as
// separate functions.
template <bool ZeroIsEmpty>
PyObject* unpackString(ZNetSocketClient& c, PyObject* args) {
    std::string bytes;
    return unpackBytes(c, args, ZeroIsEmpty, bytes) ? stringOf(bytes) : nullptr;
}

// Nothing is trimmed here: zeros added by PackBinary come back to the script, which must know the
// real length.
template <bool ZeroIsEmpty>
PyObject* unpackBinary(ZNetSocketClient& c, PyObject* args) {
    std::string bytes;
    return unpackBytes(c, args, ZeroIsEmpty, bytes) ? bytesResult(bytes) : nullptr;
}

PyObject* getCmdLen(ZNetSocketClient& c, PyObject*) {
    ZNetUnpacker* packet = c.Unpacker();
    if (!packet) return raise(PyExc_RuntimeError, "no packet");
    // Without this test an empty packet would report a length of -1. A packet of 10 bytes reports
    // 9.
    if (packet->bytes.empty()) return raise(PyExc_RuntimeError, "packet invalid");
    return PyLong_FromSsize_t(Py_ssize_t(packet->bytes.size()) - 1);
}

// Wraps the handler in method, so every entry made this way has the client check. The name f may
// be a template instance such as unpackString<false>; it must contain no bare comma, or the macro
// would see two arguments.
#define ZNET_METHOD(name, f, flags, doc) {name, reinterpret_cast<PyCFunction>(&method<f>), flags, doc}

// Several names share one handler: PacketPrepare is SendPacketBegin, PacketAddI is PackInt and
// PacketSend is SendPacketEnd, so a change to one changes both. The flag must match the handler,
// because Python rejects arguments to a METH_NOARGS entry before calling it. The null entry ends
// the table, which has to outlive the type.
PyMethodDef kSocketMethods[] = {
    ZNET_METHOD("ConnectTcp", connectTcp, METH_VARARGS,
                "ConnectTcp(host: str, port: int) -> None\nConnects to the server over TCP (once: a second connect raises "
                "ZNetErr: Repeat connect)"),
    ZNET_METHOD("ConnectUdp", connectUdp, METH_VARARGS,
                "ConnectUdp(host: str, port: int) -> None\nConnects to the server over UDP (once: a second connect raises "
                "ZNetErr: Repeat connect)"),
    ZNET_METHOD("SetProxy", setProxy, METH_VARARGS,
                "SetProxy(host: str, port: int) -> None\nConnects through the proxy from now on"),
    ZNET_METHOD("Disconnect", disconnect, METH_NOARGS, "Disconnect() -> None\nCloses the connection: IsConnected() answers -2 when it was connected, else -1"),
    ZNET_METHOD("IsConnected", isConnected, METH_NOARGS,
                "IsConnected() -> int\nThe connection state after the last Process: 0 starting, 1 connected (or while "
                "packets wait to be read), -1 the connect failed, -2 the connection ended"),
    ZNET_METHOD("SendAll", nothing, METH_NOARGS, "SendAll() -> None\nDoes nothing (sending happens in Process)"),
    ZNET_METHOD("RecvAll", nothing, METH_NOARGS, "RecvAll() -> None\nDoes nothing (receiving happens in Process)"),
    ZNET_METHOD("Process", process, METH_NOARGS, "Process() -> None\nSends what is queued and receives what arrived, until 1024 packets or 1 MiB wait "
                "for RecvPacket; a failure ends the session with a line on the error output"),
    ZNET_METHOD("SendPacketBegin", packetBegin, METH_VARARGS,
                "SendPacketBegin(command: int) -> None\nStarts a new outgoing packet with the command number; past 511 "
                "bytes (SetClientMaxPackSize) a Pack call raises ZNetErr: Pack overflow"),
    ZNET_METHOD("PacketPrepare", packetBegin, METH_VARARGS,
                "PacketPrepare(command: int) -> None\nStarts a new outgoing packet with the command number; past 511 "
                "bytes (SetClientMaxPackSize) a Pack call raises ZNetErr: Pack overflow"),
    ZNET_METHOD("PackInt", packInt, METH_VARARGS,
                "PackInt(value: int, size: int) -> None\nAdds the low size bytes (1 to 4) of the value, "
                "little-endian"),
    ZNET_METHOD("PacketAddI", packInt, METH_VARARGS,
                "PacketAddI(value: int, size: int) -> None\nAdds the low size bytes (1 to 4) of the value, "
                "little-endian"),
    ZNET_METHOD("PackLong", packLong, METH_VARARGS,
                "PackLong(value: int, size: int) -> None\nAdds the low size bytes (1 to 8) of the value, "
                "little-endian"),
    ZNET_METHOD("PacketAddLong", packLong, METH_VARARGS,
                "PacketAddLong(value: int, size: int) -> None\nAdds the low size bytes (1 to 8) of the value, "
                "little-endian"),
    ZNET_METHOD("PackString", packString, METH_VARARGS,
                "PackString(text: str | bytes, size: int) -> None\nAdds the text (up to a zero) cut or padded with "
                "zeros to size bytes"),
    ZNET_METHOD("PacketAddS", packString, METH_VARARGS,
                "PacketAddS(text: str | bytes, size: int) -> None\nAdds the text (up to a zero) cut or padded with "
                "zeros to size bytes"),
    ZNET_METHOD("PackBinary", packBinary, METH_VARARGS,
                "PackBinary(data: bytes, size: int) -> None\nAdds the bytes cut or padded with zeros to size bytes"),
    ZNET_METHOD("PacketAddBinaryS", packBinary, METH_VARARGS,
                "PacketAddBinaryS(data: bytes, size: int) -> None\nAdds the bytes cut or padded with zeros to size "
                "bytes"),
    ZNET_METHOD("SendPacketEnd", packetEnd, METH_NOARGS, "SendPacketEnd() -> None\nQueues the packet for sending"),
    ZNET_METHOD("PacketSend", packetEnd, METH_NOARGS, "PacketSend() -> None\nQueues the packet for sending"),
    ZNET_METHOD("RecvPacket", recvPacket, METH_NOARGS,
                "RecvPacket() -> int\nMakes the oldest received packet the one to unpack; its command number, or -1 "
                "for none"),
    ZNET_METHOD("UnpackInt", unpackInt, METH_VARARGS,
                "UnpackInt(size: int) -> int\nReads a signed little-endian whole number of size bytes (1 to 4)"),
    ZNET_METHOD("UnpackLong", unpackLong, METH_VARARGS,
                "UnpackLong(size: int) -> int\nReads a little-endian whole number of size bytes (1 to 8)"),
    ZNET_METHOD("UnpackString", unpackString<false>, METH_VARARGS,
                "UnpackString(size: int) -> str\nReads size bytes (0: the rest) as text (a padded text ends at its "
                "first zero)"),
    ZNET_METHOD("UnpackString2", unpackString<true>, METH_VARARGS,
                "UnpackString2(size: int) -> str\nUnpackString, where size 0 reads nothing"),
    ZNET_METHOD("UnpackBinary", unpackBinary<false>, METH_VARARGS,
                "UnpackBinary(size: int) -> bytes\nReads size bytes (0: the rest)"),
    ZNET_METHOD("UnpackBinaryString", unpackBinary<false>, METH_VARARGS,
                "UnpackBinaryString(size: int) -> bytes\nReads size bytes (0: the rest)"),
    ZNET_METHOD("UnpackBinary2", unpackBinary<true>, METH_VARARGS,
                "UnpackBinary2(size: int) -> bytes\nUnpackBinary, where size 0 reads nothing"),
    ZNET_METHOD("GetCmdLen", getCmdLen, METH_NOARGS,
                "GetCmdLen() -> int\nThe length of the packet being unpacked, after its command byte"),
    ZNET_METHOD("GetPacketData", getPacketData, METH_VARARGS,
                "GetPacketData(flag: int = 1, /) -> bytes | None\nThe outgoing packet's bytes (flag 0: without the "
                "command byte, raising on an overflow)"),
    ZNET_METHOD("SendPacketData", sendPacketData, METH_VARARGS,
                "SendPacketData(data: bytes) -> None\nSends bytes made by GetPacketData"),
    ZNET_METHOD("SetPacketDataForUnpack", setPacketDataForUnpack, METH_VARARGS,
                "SetPacketDataForUnpack(data: bytes) -> None\nMakes the bytes the packet to unpack (to test the "
                "unpackers)"),
    ZNET_METHOD("SetTcpNoDelay", setTcpNoDelay, METH_VARARGS,
                "SetTcpNoDelay(on: int) -> None\nWhether small TCP packets are sent at once"),
    ZNET_METHOD("GetRttList", getRttList, METH_NOARGS,
                "GetRttList() -> list[int]\nThe last round-trip times measured, in milliseconds"),
    ZNET_METHOD("NakedSend", nothing, METH_VARARGS,
                "NakedSend(*args: object) -> None\nDoes nothing on this connection"),
    ZNET_METHOD("SetSeed", nothing, METH_VARARGS,
                "SetSeed(*args: object) -> None\nDoes nothing on this connection (it has its own keys)"),
    ZNET_METHOD("SetSeed2", nothing, METH_VARARGS,
                "SetSeed2(*args: object) -> None\nDoes nothing on this connection (it has its own keys)"),
    ZNET_METHOD("SetMaxLenBytes", nothing, METH_VARARGS,
                "SetMaxLenBytes(*args: object) -> None\nDoes nothing on this connection"),
    ZNET_METHOD("SetPingInterval", nothing, METH_VARARGS,
                "SetPingInterval(*args: object) -> None\nDoes nothing on this connection"),
    {nullptr, nullptr, 0, nullptr},
};

int socketInit(PyObject* self, PyObject*, PyObject*) {
    auto* object = reinterpret_cast<SocketObject*>(self);
    // Python allows __init__ to be called again on a live object. Replacing the client then would
    // leak the first one, so the second call raises.
    if (object->client) {
        PyErr_SetString(PyExc_RuntimeError, "CZNetSocket is already initialised");
        return -1;
    }
    object->client = new ZNetSocketClient();
    return 0;
}

void socketDealloc(PyObject* self) {
    // The client may still be null if __init__ never ran; delete accepts that.
    delete clientOf(self);
    // The type is read before tp_free, after which self is gone. An instance of a type made from a
    // spec holds a reference to that type, and it is given back last.
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// PyType_GenericNew hands out zero-filled memory, which is what makes the null tests on client
// valid before __init__.
PyType_Slot kSocketSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(socketInit)},
    {Py_tp_dealloc, reinterpret_cast<void*>(socketDealloc)},
    {Py_tp_methods, kSocketMethods},
    {Py_tp_doc, const_cast<char*>("CZNetSocket()\nA connection of the second network library (TCP or UDP); its server sends at most "
                              "1024 packets past the last one the client acknowledged")},
    {0, nullptr},
};

// Py_TPFLAGS_BASETYPE allows subclasses in Python. One whose __init__ does not call the base
// leaves the client null, and its methods raise "netObj invalid". The part of the name before the
// dot becomes the type's __module__.
PyType_Spec kSocketSpec = {"C_znet.CZNetSocket", sizeof(SocketObject), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
                           kSocketSlots};

// --- module functions ---

// A script callback: its exception is printed and cleared, the library goes on.
void callScript(PyObject* callable, PyObject* args) {
    // Null args mean that building them failed and left an exception pending. It is printed here
    // so that it does not surface in whatever Python call happens to be running.
    if (!args) {
        PyErr_Print();
        return;
    }
    PyObject* result = PyObject_CallObject(callable, args);
    // This function takes over the caller's reference to args, so callers can pass a freshly built
    // tuple straight in.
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
        // None and failure are told apart by the return value: null with true means "remove the
        // callback", while false means an exception is set.
        callable = nullptr;
        return true;
    }
    if (!PyCallable_Check(given)) return raise(PyExc_RuntimeError, "func is not callable"), false;
    // A borrowed reference, valid while args lives. Held takes its own before the callable is
    // stored.
    callable = given;
    return true;
}

// Keeps the callable alive for as long as the library holds the function. The library's
// functions outlive the interpreter (they go with the program's statics), so the last one
// lets go only while the interpreter is there.
struct Held {
    explicit Held(PyObject* object) : object(object) { Py_XINCREF(object); }
    // std::function needs a copyable target and may copy it, so each copy owns one reference and
    // its destructor drops one.
    Held(const Held& other) : object(other.object) { Py_XINCREF(object); }
    ~Held() { engine::Python::dropHeldReference(object); }
    Held& operator=(const Held&) = delete;
    PyObject* object;
};

PyObject* setLogFunc(PyObject*, PyObject* args) {
    PyObject* callable = nullptr;
    if (!callableArgument(args, callable)) return nullptr;
    if (!callable) {
        // An empty function sends WriteLog back to ZNetLogManager.
        SetLogFunc(nullptr);
        Py_RETURN_NONE;
    }
    SetLogFunc([held = Held(callable)](const char* file, const char* line) {
        PyObject* name = textResult(file);
        PyObject* text = textResult(line);
        // PyTuple_Pack takes references of its own, so name and text are still released below. If
        // either could not be made, null goes on and callScript prints the error.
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
        // None installs a function that does nothing, since calling an empty std::function would
        // throw.
        SetLogPrintFunc([](const char*) {});
        Py_RETURN_NONE;
    }
    SetLogPrintFunc([held = Held(callable)](const char* text) {
        PyObject* value = textResult(text);
        // The same ownership as in setLogFunc: the tuple holds its own reference to value, and
        // callScript releases the tuple.
        callScript(held.object, value ? PyTuple_Pack(1, value) : nullptr);
        Py_XDECREF(value);
    });
    Py_RETURN_NONE;
}

PyObject* setAssertFunc(PyObject*, PyObject* args) {
    PyObject* callable = nullptr;
    if (!callableArgument(args, callable)) return nullptr;
    if (!callable) {
        // Assert tests for an empty function, so removing the callback leaves just its line on
        // standard output.
        SetAssertFunc(nullptr);
        Py_RETURN_NONE;
    }
    SetAssertFunc([held = Held(callable)](int condition, const char* message) {
        PyObject* text = textResult(message);
        // "O" adds a reference to text, so the one made above is still dropped afterwards. The
        // condition that arrives from Assert is 0.
        callScript(held.object, text ? Py_BuildValue("(iO)", condition, text) : nullptr);
        Py_XDECREF(text);
    });
    Py_RETURN_NONE;
}

PyObject* setLogLevel(PyObject*, PyObject* args) {
    unsigned int level = 0;
    if (!PyArg_ParseTuple(args, "I", &level)) return nullptr;
    // A level above 4 becomes -1, which SetLogLevel refuses: the old level stays and the script
    // gets a RuntimeError. A negative level arrives as a huge unsigned number and ends the same
    // way.
    if (SetLogLevel(level > 4 ? -1 : int(level)) != 0) {
        // SetLogLevel leaves no error text, so it is written here before libraryError reads it.
        SetLastError("invalid log level %u", level);
        return libraryError();
    }
    Py_RETURN_NONE;
}

PyObject* setClientMaxPackSize(PyObject*, PyObject* args) {
    long long size = 0;
    // Read as 64 bits so that a negative or very large size reaches the check unchanged instead of
    // wrapping into a valid one.
    if (!PyArg_ParseTuple(args, "L", &size)) return nullptr;
    if (!SetClientMaxPackSize(size)) return raise(PyExc_ValueError, "pack size invalid");
    Py_RETURN_NONE;
}

PyObject* setConfig(PyObject*, PyObject* args) {
    int key = 0;
    long long value = 0;
    if (!PyArg_ParseTuple(args, "iL", &key, &value)) return nullptr;
    // Keeps the low 32 bits, so -1 becomes 4294967295 before clamping, and a flag given as -1 is
    // stored as 1. An unknown key or a refused value raises nothing; the script can see the
    // outcome only in the log.
    SetConfig(key, uint32_t(value));
    Py_RETURN_NONE;
}

PyObject* setClientKey(PyObject*, PyObject* args) {
    const char* text = nullptr;
    // "s" rejects a string with an embedded zero, so the text cannot be cut short unnoticed.
    if (!PyArg_ParseTuple(args, "s", &text)) return nullptr;
    // On failure the key installed earlier stays in use.
    if (!SetClientKey(text)) return raise(PyExc_RuntimeError, "invalid client key");
    Py_RETURN_NONE;
}

// These functions work on process-wide state and need no socket, so they are listed directly,
// without the client check of the method template.
PyMethodDef kModuleMethods[] = {
    {"SetLogLevel", setLogLevel, METH_VARARGS,
     "SetLogLevel(level: int) -> None\nSets how much the connection library logs (0 to 4; above 4 nothing)"},
    {"SetClientMaxPackSize", setClientMaxPackSize, METH_VARARGS,
     "SetClientMaxPackSize(size: int) -> None\nSets the largest packet a client may send"},
    {"SetConfig", setConfig, METH_VARARGS,
     "SetConfig(key: int, value: int) -> None\nSets a setting of the connection library for the connections "
     "made after it (TIMEOUT_SES_HELLO 5000 ms, TIMEOUT_SES_DISCONNECT 60000 ms, TIMEOUT_FRAME_DISCONNECT 30000 ms)"},
    {"SetLogFunc", setLogFunc, METH_VARARGS,
     "SetLogFunc(callback: object) -> None\nCalls callback(file, line) with each log line of the library instead of "
     "writing it to bin/znet.txt (None: the file again)"},
    {"SetLogPrintFunc", setLogPrintFunc, METH_VARARGS,
     "SetLogPrintFunc(callback: object) -> None\n"
     "Calls callback(text) with each printed line of the library (None: stop)"},
    {"SetAssertFunc", setAssertFunc, METH_VARARGS,
     "SetAssertFunc(callback: object) -> None\n"
     "Calls callback(condition, message) when a check of the library fails (None: stop)"},
    {"SetClientKey", setClientKey, METH_VARARGS,
     "SetClientKey(key: str) -> None\nSets the key the clients identify themselves with"},
    {nullptr, nullptr, 0, nullptr},
};

// The state size of -1 tells Python that the module keeps its state in globals.
PyModuleDef g_module = {PyModuleDef_HEAD_INIT, "C_znet", nullptr, -1, kModuleMethods, nullptr, nullptr, nullptr, nullptr};

// Indexed by ConfigKey, so the order must match the enum exactly. A key added there needs its name
// at the same position here and its default in the settings table; a missing last name would leave
// a null pointer for the loop in PyInit_C_znet.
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
    // PyModule_AddObjectRef adds a reference of its own instead of taking ours, so the type is
    // released on success as well as on failure. Py_XDECREF covers a type that was never made.
    if (!type || PyModule_AddObjectRef(module, "CZNetSocket", type) < 0) {
        Py_XDECREF(type);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(type);
    // Gives scripts the key numbers by name for SetConfig.
    for (int key = 0; key < CONFIG_KEY_COUNT; ++key) PyModule_AddIntConstant(module, kKeyNames[key], key);
    Init();
    // Points the library, file and print callbacks at their defaults. The writer and the assert
    // callback are left alone, and SetLogFunc can redirect the lines from here on.
    InstallDefaultLogRouting();
    return module;
}

}  // namespace ZNet
