/*
 * Builds the C_net Python module: a client type wrapping a CNetClient, a command type owning one
 * received command, and module functions for pinging and for a client-wide switch. Its methods
 * parse the script's arguments, forward to the C++ object and turn the answer into a Python value.
 * Incoming data runs from ProcessServerCmd to the client's current command, which the unpackers
 * read piece by piece; a command object can take that command over and be read later by the same
 * functions. Outgoing data gathers in one command, begun by PacketPrepare, filled by the packers
 * and queued by PacketSend. The type pointers set at module start back the type checks that guard
 * the casts.
 */
#include "network/NetModule.h"

#include <structmember.h>

#include "engine/base/Log.h"
#include "network/NetClient.h"
#include "network/PingThread.h"
#include "network/ScriptArgs.h"
#include "script/PythonError.h"
#include "script/StackTrace.h"
#include "script/sys/GlobalFunc.h"
#include "utils/GbkConvert.h"

namespace engine::net {
namespace {

// Handed to a client's constructor in clientNew, so that argument is fixed when the object is
// made; isUseDestroy gives other code the present value.
bool g_useDestroy = false;

// Instance layout of the client type. tp_alloc fills it with zeros, so the pointers are null until
// clientNew sets them. The offsets of `dict` and `weakrefs` are published through kClientMembers.
struct ClientObject {
    PyObject_HEAD
    PyObject* dict;
    // Owned: made in clientNew, deleted only in clientDealloc. Destroy empties the client but
    // leaves this pointer in place.
    CNetClient* client;
    // Head of the interpreter's list of weak references to this object; clientDealloc has to clear
    // it before the memory goes.
    PyObject* weakrefs;
};

// Instance layout of the command type. `command` is owned and stays null until commandInit takes
// one from a client, so the unpackers must cope with an object that holds none.
struct CommandObject {
    PyObject_HEAD
    CServerCommand* command;
};

// Made again by every module start (an interpreter restart makes new ones).
PyTypeObject* g_clientType = nullptr;
PyTypeObject* g_commandType = nullptr;

// A plain cast without a check: `self` must be an instance of the client type or a subclass.
// Method calls satisfy this through the type's method table; for an object passed as an argument,
// check against g_clientType first.
CNetClient* clientOf(PyObject* self) { return reinterpret_cast<ClientObject*>(self)->client; }

// The command the unpackers work on: the client's current one, or the object's own.
CServerCommand* commandOf(PyObject* self) {
    // The two layouts differ right after the object header, where a client keeps its `dict`, so
    // the type has to be told apart before the cast. Whatever is not a command object is taken for
    // a client, which holds because these functions appear in the tables of those two types only.
    if (PyObject_TypeCheck(self, g_commandType)) return reinterpret_cast<CommandObject*>(self)->command;
    CNetClient* client = clientOf(self);
    // Null while the client has no current command; the callers then answer 0, None or an empty
    // value instead of raising.
    return client ? client->current() : nullptr;
}

PyObject* boolResult(bool value) { return PyBool_FromLong(value ? 1 : 0); }

// --- unpackers, shared by both types ---

PyObject* unpackInt(PyObject* self, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return printedParseFailure();
    CServerCommand* command = commandOf(self);
    // Without a command the answer is 0, the same as a zero that was really read; IsUnpackEnd,
    // which is true without a command, tells the script whether there was something to read.
    return PyLong_FromLong(command ? UnpackInt(*command, n) : 0);
}

PyObject* unpackLong(PyObject* self, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return printedParseFailure();
    CServerCommand* command = commandOf(self);
    // Goes through long long because `long` has only 32 bits on some platforms and would cut a
    // 64-bit value.
    return PyLong_FromLongLong(command ? UnpackLong(*command, n) : 0);
}

PyObject* unpackSignedChar(PyObject* self, PyObject*) {
    CServerCommand* command = commandOf(self);
    return PyLong_FromLong(command ? UnpackSignedChar(*command) : 0);
}

// Neither number is range-checked here; both reach the unpacker as the script gave them.
PyObject* unpackBit(PyObject* self, PyObject* args) {
    int offset = 0, count = 0;
    if (!PyArg_ParseTuple(args, "ii", &offset, &count)) return printedParseFailure();
    CServerCommand* command = commandOf(self);
    return PyLong_FromLong(command ? UnpackBit(*command, offset, count) : 0);
}

// One body for three script methods, put together from a reader and a result maker. Passing both
// as template arguments gives each instantiation the plain signature a method table needs. Without
// a command the empty string still goes through `Result`, so the script gets the same Python type
// as usual.
template <std::string (*Unpack)(CServerCommand&, int), PyObject* (*Result)(const std::string&)>
PyObject* unpackText(PyObject* self, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return printedParseFailure();
    CServerCommand* command = commandOf(self);
    return Result(command ? Unpack(*command, n) : std::string());
}

// Conversion comes after the read, so the size the script gives counts GBK bytes: two Chinese
// characters are 4 bytes on the wire and become 6 in UTF-8, and the size to ask for is 4.
PyObject* gbkTextResult(const std::string& bytes) { return textResult(ConvertGBKToUTF8(bytes)); }

// Listed for the command type only; a script working on the client gets the number as the argument
// of OnServerCmd.
PyObject* getCmd(PyObject* self, PyObject*) {
    CServerCommand* command = commandOf(self);
    return PyLong_FromLong(command ? command->cmd : 0);
}

// Answers the whole length however much has been read, where remainSize gives what is left. None
// marks a missing command, so it cannot be confused with a command of length 0.
PyObject* getCmdLen(PyObject* self, PyObject*) {
    CServerCommand* command = commandOf(self);
    if (!command) Py_RETURN_NONE;
    return PyLong_FromUnsignedLong(command->length);
}

PyObject* isUnpackEnd(PyObject* self, PyObject*) {
    CServerCommand* command = commandOf(self);
    // A missing command counts as read to the end, so a script loop that unpacks until the end
    // stops at once instead of reading zeros for ever.
    return boolResult(!command || command->AtEnd());
}

PyObject* remainSize(PyObject* self, PyObject*) {
    CServerCommand* command = commandOf(self);
    return PyLong_FromUnsignedLong(command ? command->Remaining() : 0);
}

// --- CNetClient ---

PyObject* processServerCmd(PyObject* self, PyObject*) {
    // The script's handlers run inside this call, and the unpackers they use read the command that
    // is current at that moment.
    clientOf(self)->ProcessServerCmd();
    Py_RETURN_NONE;
}

PyObject* processRaw(PyObject* self, PyObject*) {
    CNetClient* client = clientOf(self);
    // The poll has to come first: it brings in new bytes, and the ring is reached through the
    // socket only after it answered 0. An empty ring then gives empty bytes, while a poll that
    // answered otherwise gives None.
    if (client->PollOnly() != 0) Py_RETURN_NONE;
    CNetBuffer& ring = client->socket()->recvRing();
    // TakeAll gets a bare pointer and no size, so the string must already be as long as the ring's
    // content.
    std::string bytes(ring.size(), '\0');
    ring.TakeAll(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytesResult(bytes);
}

PyObject* connect(PyObject* self, PyObject* args) {
    const char* host = nullptr;
    int port = 0;
    if (!PyArg_ParseTuple(args, "si", &host, &port)) return printedParseFailure();
    clientOf(self)->Connect(host, port);
    Py_RETURN_NONE;
}

PyObject* connectAsync(PyObject* self, PyObject* args) {
    const char* host = nullptr;
    int port = 0, timeout = 0;
    PyObject* callback = nullptr;
    // Returns null with the parse error still set, so a wrong argument raises an exception in the
    // script.
    if (!PyArg_ParseTuple(args, "siiO", &host, &port, &timeout, &callback)) return nullptr;
    // `host` points into the script's string and `callback` is a borrowed reference. Neither is
    // sure to outlive this call, so what the background connect needs later has to be kept by the
    // client itself.
    clientOf(self)->ConnectAsyncWithCallback(host, port, timeout, callback);
    Py_RETURN_NONE;
}

PyObject* disconnect(PyObject* self, PyObject*) {
    if (CSocket* socket = clientOf(self)->socket()) socket->Disconnect();
    Py_RETURN_NONE;
}

PyObject* getIsConnecting(PyObject* self, PyObject*) {
    CSocket* socket = clientOf(self)->socket();
    // A client without a socket answers False here and in IsConnected, rather than raising.
    return boolResult(socket && socket->IsConnecting());
}

PyObject* isConnected(PyObject* self, PyObject*) {
    CSocket* socket = clientOf(self)->socket();
    return boolResult(socket && socket->IsConnected());
}

PyObject* packetPrepare(PyObject* self, PyObject* args) {
    int cmd = 0;
    if (!PyArg_ParseTuple(args, "i", &cmd)) return printedParseFailure();
    // Only the low byte survives the cast: 300 is prepared as command 44.
    clientOf(self)->PacketPrepare(static_cast<uint8_t>(cmd));
    Py_RETURN_NONE;
}

// Packers before any PacketPrepare fill a command with id 0.
CClientCommand& outgoingOf(PyObject* self) {
    CNetClient* client = clientOf(self);
    // PacketSend and the two packet readers come through here too, so they also start a command 0
    // when nothing was prepared, instead of failing on a missing one.
    if (!client->hasOutgoing()) client->PacketPrepare(0);
    return client->outgoing();
}

PyObject* packetAddI(PyObject* self, PyObject* args) {
    // Parsed as a signed 64-bit number so that unsigned 32-bit values such as 4294967295 are
    // accepted; a plain int would overflow on them.
    long long value = 0;
    int n = 0;
    if (!PyArg_ParseTuple(args, "Li", &value, &n)) return printedParseFailure();
    // Keeps the count within `bytes`, which holds 4: a size of 8 adds 4 bytes and a size of -1
    // adds none.
    n = n < 0 ? 0 : n > 4 ? 4 : n;
    uint8_t bytes[4];
    // Lowest byte first: 258 (0x0102) with size 2 adds 02 01. Shifting the unsigned form makes
    // negative values come out as two's complement, so -2 with size 2 adds FE FF.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    outgoingOf(self).AddData(bytes, static_cast<uint32_t>(n));
    Py_RETURN_NONE;
}

PyObject* packetAddS(PyObject* self, PyObject* args) {
    std::string text;
    int n = 0;
    if (!PyArg_ParseTuple(args, "O&i", bytesArgument, &text, &n)) return printedParseFailure();
    // Has to come before the cast below, where a negative number would turn into a huge size.
    if (n < 0) n = 0;
    // Cuts or pads to exactly `n` bytes: "abc" becomes "ab" for 2, and "abc" with two zero bytes
    // for 5. The cut counts bytes, so it can fall inside a multi-byte character.
    text.resize(static_cast<size_t>(n), '\0');
    outgoingOf(self).AddData(text.data(), static_cast<uint32_t>(n));
    Py_RETURN_NONE;
}

PyObject* packetAddBinaryS(PyObject* self, PyObject* args) {
    std::string bytes;
    int n = 0;
    if (!PyArg_ParseTuple(args, "O&i", bytesArgument, &bytes, &n)) return printedParseFailure();
    // Unlike PacketAddS this never pads: 3 bytes with size 10 add 3. The receiver therefore cannot
    // count on `n` bytes unless the data is that long. The negative case is sorted out before the
    // cast to an unsigned size.
    const size_t count = n < 0 ? 0 : std::min(static_cast<size_t>(n), bytes.size());
    outgoingOf(self).AddData(bytes.data(), static_cast<uint32_t>(count));
    Py_RETURN_NONE;
}

PyObject* packetSend(PyObject* self, PyObject*) {
    // The stack trace goes in as a function, not as a result, so building one costs nothing unless
    // GetShortPacket calls it. `packet` is a reference, to be used before the outgoing command is
    // changed again.
    const std::vector<uint8_t>& packet = outgoingOf(self).GetShortPacket(Python::GetCurStackTrace);
    return PyLong_FromSize_t(clientOf(self)->SendPacket(packet.data(), packet.size()));
}

PyObject* nakedSend(PyObject* self, PyObject* args) {
    std::string bytes;
    if (!PyArg_ParseTuple(args, "O&", bytesArgument, &bytes)) return printedParseFailure();
    CSocket* socket = clientOf(self)->socket();
    // Goes straight to the socket's queue and leaves the prepared packet untouched. Without a
    // socket the answer is 0.
    return PyLong_FromSize_t(socket ? socket->QueueRaw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) : 0);
}

PyObject* getPacketData(PyObject* self, PyObject*) {
    const std::vector<uint8_t>& buffer = outgoingOf(self).buffer();
    // Skips the two header bytes: a buffer of 5 bytes gives its last 3. The subtraction is
    // unsigned, so the buffer must hold at least those two bytes.
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(buffer.data()) + 2, static_cast<Py_ssize_t>(buffer.size() - 2));
}

PyObject* getPacketDataForUnpack(PyObject* self, PyObject*) {
    CClientCommand& command = outgoingOf(self);
    // Copies from the second header byte on, and the next line overwrites that byte with the
    // command number. A buffer of 5 bytes thus gives 4: the number, then the 3 data bytes. Working
    // on a copy leaves the outgoing packet as it was.
    std::string bytes(reinterpret_cast<const char*>(command.buffer().data()) + 1, command.buffer().size() - 1);
    bytes[0] = static_cast<char>(command.cmd());
    return bytesResult(bytes);
}

PyObject* setPacketDataForUnpack(PyObject* self, PyObject* args, PyObject* kwargs) {
    // The empty name makes the data positional only, while `cmd` can also be given by name. The
    // cast in the call is there because the Python API takes a non-const array.
    static const char* keywords[] = {"", "cmd", nullptr};
    std::string bytes;
    int cmd = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&|i", const_cast<char**>(keywords), bytesArgument, &bytes, &cmd))
        return printedParseFailure();
    CNetClient* client = clientOf(self);
    if (!client->current()) client->setCurrent(std::make_unique<CServerCommand>());
    CServerCommand& command = *client->current();
    // A command still being read is never overwritten, so the script has to finish it first. Empty
    // data answers 0 as well, because the return value is the new length.
    if (!command.AtEnd()) return PyLong_FromLong(0);
    command.cmd = static_cast<uint8_t>(cmd);
    // The old command stood at its end; without this reset the new payload would be read from that
    // position.
    command.readPos = 0;
    // The length must be taken before the move below, which leaves `bytes` with no dependable
    // size.
    command.length = static_cast<uint32_t>(bytes.size());
    command.payload = std::move(bytes);
    return PyLong_FromUnsignedLong(command.length);
}

PyObject* setSeed(PyObject* self, PyObject* args) {
    int seed = 0;
    if (!PyArg_ParseTuple(args, "i", &seed)) return printedParseFailure();
    // A signed seed keeps its bit pattern, so -1 reaches the client as 4294967295.
    clientOf(self)->SetSeed(static_cast<uint32_t>(seed));
    Py_RETURN_NONE;
}

PyObject* setSeed2(PyObject* self, PyObject* args) {
    unsigned int value = 0;
    // The "I" format does not check for overflow: 4294967301 arrives as 5. A value that is not an
    // integer raises in the script.
    if (!PyArg_ParseTuple(args, "I", &value)) return nullptr;
    clientOf(self)->SetSeed2(value);
    Py_RETURN_NONE;
}

PyObject* pause(PyObject* self, PyObject* args) {
    int flag = 0;
    if (!PyArg_ParseTuple(args, "i", &flag)) return printedParseFailure();
    clientOf(self)->setPaused(flag != 0);
    Py_RETURN_NONE;
}

PyObject* isSent(PyObject* self, PyObject*) { return boolResult(clientOf(self)->IsSendEmpty()); }

PyObject* setMaxLenBytes(PyObject* self, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n)) return printedParseFailure();
    clientOf(self)->SetMaxLenBytes(n);
    Py_RETURN_NONE;
}

PyObject* getLastErrInfo(PyObject* self, PyObject*) {
    CSocket* socket = clientOf(self)->socket();
    return textResult(socket ? socket->TakeLastError() : "none");
}

PyObject* setScriptVersion(PyObject* self, PyObject* args) {
    int value = 0;
    if (!PyArg_ParseTuple(args, "i", &value)) return printedParseFailure();
    clientOf(self)->SetExtLenMode(value);
    Py_RETURN_NONE;
}

PyObject* ignoreAllPileUpCmd(PyObject* self, PyObject*) {
    clientOf(self)->IgnoreAllPileUpCmd();
    Py_RETURN_NONE;
}

PyObject* getNotProcessDataBytes(PyObject* self, PyObject*) {
    CSocket* socket = clientOf(self)->socket();
    return PyLong_FromSize_t(socket ? socket->UnreadBytes() : 0);
}

PyObject* maskCheckSocket(PyObject* self, PyObject*) {
    if (CSocket* socket = clientOf(self)->socket()) socket->MaskCheckSocket();
    Py_RETURN_NONE;
}

PyObject* replaceSocket(PyObject* self, PyObject* args) {
    PyObject* other = nullptr;
    if (!PyArg_ParseTuple(args, "O", &other)) {
        // Replaces the parser's own message with this short name before printing. Python rejects a
        // normal result returned while an exception is set, so the error has to be dealt with
        // before False is returned.
        PyErr_SetString(PyExc_TypeError, "PySwapNewNetClient");
        Debug::printPythonError();
        logError("stack:%s", GlobalFunc::GetPyStack().c_str());
        Py_RETURN_FALSE;
    }
    // Must precede clientOf, whose cast is unchecked. Instances of script subclasses pass the
    // test.
    if (other == Py_None || !PyObject_TypeCheck(other, g_clientType)) {
        logError("ERROR: SwapNewNetClient: input pyInputNetClient is none!");
        Py_RETURN_FALSE;
    }
    CNetClient* source = clientOf(other);
    if (!source) {
        logError("ERROR: SwapNewNetClient: input netclient cpp object not exist!");
        Py_RETURN_FALSE;
    }
    // Both Python objects keep their own CNetClient; the source is only lent by reference, and
    // `other` goes on owning it.
    clientOf(self)->ReplaceSocket(*source);
    Py_RETURN_TRUE;
}

PyObject* createRecordFile(PyObject* self, PyObject* args) {
    const char* path = nullptr;
    int value = 0;
    if (!PyArg_ParseTuple(args, "si", &path, &value)) return printedParseFailure();
    return boolResult(clientOf(self)->CreateRecordFile(path, value));
}

PyObject* writeRecordFile(PyObject* self, PyObject*) {
    clientOf(self)->WriteRecordFile(Python::GetCurStackTrace);
    Py_RETURN_NONE;
}

PyObject* replay(PyObject* self, PyObject* args) {
    const char* path = nullptr;
    if (!PyArg_ParseTuple(args, "s", &path)) return printedParseFailure();
    return PyLong_FromLong(clientOf(self)->Replay(path, Python::GetCurStackTrace));
}

PyObject* stopRecord(PyObject* self, PyObject*) {
    clientOf(self)->StopRecord();
    Py_RETURN_NONE;
}

PyObject* stopReplay(PyObject* self, PyObject*) {
    clientOf(self)->StopReplay();
    Py_RETURN_NONE;
}

// The scheme is a static setting of CNetClient, which is why the object it is called on goes
// unused.
PyObject* setRecordScheme(PyObject*, PyObject* args) {
    unsigned int scheme = 0;
    if (!PyArg_ParseTuple(args, "I", &scheme)) return printedParseFailure();
    CNetClient::SetRecordScheme(scheme);
    Py_RETURN_NONE;
}

PyObject* destroy(PyObject* self, PyObject*) {
    // Does not free the CNetClient, so methods called afterwards still find one. The collector can
    // call Destroy again through clientClear, so it has to bear being repeated.
    clientOf(self)->Destroy();
    Py_RETURN_NONE;
}

// The flags must match each function's signature: METH_NOARGS passes null for the arguments, and
// METH_KEYWORDS needs the three-parameter form, hence the double cast. The type refers to this
// array instead of copying it, so it has to live as long as the type; the null entry ends it.
PyMethodDef kClientMethods[] = {
    {"ProcessServerCmd", processServerCmd, METH_NOARGS,
     "ProcessServerCmd() -> None\n"
     "Reads the commands that arrived and calls the object's OnServerCmd(id) for each, 8 at most "
     "(C_sys.SetProcessSvrCmdNumPerFrame); after a failure it calls OnError() or OnConnectFail() instead"},
    {"Process", processRaw, METH_NOARGS,
     "Process() -> bytes | None\nReads the socket and answers the raw bytes that arrived (None while it cannot)"},
    {"Connect", connect, METH_VARARGS,
     "Connect(host: str, port: int) -> None\nStarts connecting to the server"},
    {"ConnectAsync", connectAsync, METH_VARARGS,
     "ConnectAsync(host: str, port: int, timeout: int, callback: object) -> None\n"
     "Connects in the background (timeout in seconds) and reports to the callback as callback(connected, text): "
     "(1, 'connect success'), or 0 and the reason ('getsocketopt error code111' for a refused connect, 'connect "
     "timeout'), beside an error line naming the host, the port and the system's reason"},
    {"Disconnect", disconnect, METH_NOARGS,
     "Disconnect() -> None\nCloses the connection once what is queued has been sent"},
    {"GetIsConnecting", getIsConnecting, METH_NOARGS,
     "GetIsConnecting() -> bool\nWhether a connection is being made"},
    {"IsConnected", isConnected, METH_NOARGS,
     "IsConnected() -> bool\nWhether the connection is up"},
    {"IsUnpackEnd", isUnpackEnd, METH_NOARGS,
     "IsUnpackEnd() -> bool\nWhether the current command has been read to its end"},
    {"GetCmdLen", getCmdLen, METH_NOARGS,
     "GetCmdLen() -> int | None\nThe length of the current command's data"},
    {"UnpackString", unpackText<UnpackText, textResult>, METH_VARARGS,
     "UnpackString(size: int) -> str\n"
     "Reads size bytes (0: the rest) of the current command as text up to its first zero"},
    {"UnpackUTF8String", unpackText<UnpackText, gbkTextResult>, METH_VARARGS,
     "UnpackUTF8String(size: int) -> str\nUnpackString for a GBK text, answered as UTF-8"},
    {"UnpackBinaryString", unpackText<UnpackBinary, bytesResult>, METH_VARARGS,
     "UnpackBinaryString(size: int) -> bytes\nReads size bytes (0: the rest) of the current command"},
    {"UnpackInt", unpackInt, METH_VARARGS,
     "UnpackInt(size: int) -> int\nReads a little-endian whole number of size bytes from the current command"},
    {"UnpackLong", unpackLong, METH_VARARGS,
     "UnpackLong(size: int) -> int\nReads a little-endian 64-bit whole number of size bytes from the current command"},
    {"UnpackSignedChar", unpackSignedChar, METH_NOARGS,
     "UnpackSignedChar() -> int\nReads one signed byte from the current command"},
    {"UnpackBit", unpackBit, METH_VARARGS,
     "UnpackBit(bitOffset: int, bitCount: int) -> int\n"
     "Reads bitCount bits from bitOffset (counted from the top) of the current byte"},
    {"GetUnpackDataRemainSize", remainSize, METH_NOARGS,
     "GetUnpackDataRemainSize() -> int\nThe bytes of the current command not read yet"},
    {"PacketPrepare", packetPrepare, METH_VARARGS,
     "PacketPrepare(cmd: int) -> None\nStarts a new outgoing packet with the command number"},
    {"PacketAddI", packetAddI, METH_VARARGS,
     "PacketAddI(value: int, size: int) -> None\n"
     "Adds the low size bytes (0 to 4) of the value to the packet, little-endian"},
    {"PacketAddS", packetAddS, METH_VARARGS,
     "PacketAddS(text: str | bytes, size: int) -> None\n"
     "Adds exactly size bytes to the packet: the text cut to size, or followed by zero bytes up to size"},
    {"PacketAddBinaryS", packetAddBinaryS, METH_VARARGS,
     "PacketAddBinaryS(data: bytes, size: int) -> None\nAdds the first size bytes of the data to the packet"},
    {"PacketSend", packetSend, METH_NOARGS,
     "PacketSend() -> int\n"
     "Sends the packet as its command byte, a length byte counting the data and the zero byte closing it (at "
     "most 250: longer data is cut, with a warning naming the command and the script line), the data and the zero; "
     "answers the bytes queued (0 when the send ring is full). Before a connection the bytes are queued all the "
     "same (252 for a cut packet) and nothing leaves: a Connect or ConnectAsync empties the queue, so only what is "
     "sent once connected (or while the connect runs) goes out"},
    {"NakedSend", nakedSend, METH_VARARGS,
     "NakedSend(data: bytes) -> int\nSends the bytes as they are (no packet header); answers the number queued"},
    {"GetPacketData", getPacketData, METH_NOARGS,
     "GetPacketData() -> bytes\nThe outgoing packet's bytes after its length"},
    {"GetPacketDataForUnpack", getPacketDataForUnpack, METH_NOARGS,
     "GetPacketDataForUnpack() -> bytes\nThe outgoing packet as an incoming command's bytes (to test the unpackers)"},
    {"SetPacketDataForUnpack", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(setPacketDataForUnpack)),
     METH_VARARGS | METH_KEYWORDS,
     "SetPacketDataForUnpack(data: bytes, cmd: int = 0) -> int\n"
     "Makes the bytes the current command to unpack; its length, or 0 while one is unread"},
    {"SetSeed", setSeed, METH_VARARGS,
     "SetSeed(seed: int) -> None\nSets the seed of the traffic cipher"},
    {"SetSeed2", setSeed2, METH_VARARGS,
     "SetSeed2(value: int) -> None\nSets the traffic cipher from the server's second seed form"},
    {"Pause", pause, METH_VARARGS,
     "Pause(on: int) -> None\nPauses (not 0) or resumes handing commands to the script"},
    {"IsSent", isSent, METH_NOARGS,
     "IsSent() -> bool\nWhether everything queued has been sent"},
    {"SetMaxLenBytes", setMaxLenBytes, METH_VARARGS,
     "SetMaxLenBytes(size: int) -> None\n"
     "How many little-endian bytes (1 to 4; a size outside is taken as the nearer end) follow an incoming "
     "command's length byte of 255 and hold its length instead (2 until set; SetScriptVersion sets the same, the "
     "later call holds)"},
    {"GetLastErrInfo", getLastErrInfo, METH_NOARGS,
     "GetLastErrInfo() -> str\n"
     "The reason of the last socket error, taken: later calls answer 'none' until another error; 'Read:0' the "
     "server closed the connection, 'Read:<n>' or 'Send:<n>' receiving or sending failed with the system's error n "
     "('Read:104' a reset), 'Check Socket Error:<n>' the check MaskCheckSocket asked for failed, 'frame length 0', "
     "'frame longer than the receive ring', 'decompress error'; 'none' without a socket and after a failed "
     "connect, whose reason goes to ConnectAsync's callback"},
    {"SetScriptVersion", setScriptVersion, METH_VARARGS,
     "SetScriptVersion(version: int) -> None\n"
     "With 1, an incoming command's length byte of 255 is followed by its length in 3 little-endian bytes; with "
     "any other version in 2 (the default). Shorter commands keep their 1-byte length; sets what SetMaxLenBytes "
     "sets, the later call holds"},
    {"IgnoreAllPileUpCmd", ignoreAllPileUpCmd, METH_NOARGS,
     "IgnoreAllPileUpCmd() -> None\nDrops every command that arrived and was not handled"},
    {"GetNotProcessDataBytes", getNotProcessDataBytes, METH_NOARGS,
     "GetNotProcessDataBytes() -> int\nThe bytes received and not read yet"},
    {"MaskCheckSocket", maskCheckSocket, METH_NOARGS,
     "MaskCheckSocket() -> None\nMakes the next poll read before it sends"},
    {"ReplaceSocketFromNetClient", replaceSocket, METH_VARARGS,
     "ReplaceSocketFromNetClient(other: CNetClient) -> bool\nTakes over the other client's connection"},
    {"CreateRecordFile", createRecordFile, METH_VARARGS,
     "CreateRecordFile(path: str, value: int) -> bool\nCreates the record file (a relative path from bin/) holding value, which Replay answers; only what WriteRecordFile then writes goes in"},
    {"WriteRecordFile", writeRecordFile, METH_NOARGS,
     "WriteRecordFile() -> None\nAppends the command being handled to the record file: call it in OnServerCmd. While "
     "replaying, or not recording, it writes nothing; elsewhere it writes nothing and logs a line with the script line"},
    {"Replay", replay, METH_VARARGS,
     "Replay(path: str) -> int\n"
     "Replays a recorded file through OnServerCmd, 8 commands a ProcessServerCmd, as if they arrived (then calls OnReplayEnd); answers the value given to CreateRecordFile, or -1 when it cannot be read (a file not there: an error line naming it and the script line)"},
    {"StopRecord", stopRecord, METH_NOARGS,
     "StopRecord() -> None\nStops recording"},
    {"StopReplay", stopReplay, METH_NOARGS,
     "StopReplay() -> None\nStops replaying"},
    {"SetRecordScheme", setRecordScheme, METH_VARARGS,
     "SetRecordScheme(scheme: int) -> None\n"
     "Sets the record file scheme of every client (stops their recordings and replays)"},
    {"Destroy", destroy, METH_NOARGS,
     "Destroy() -> None\nCloses the connection and drops the client's state"},
    {nullptr, nullptr, 0, nullptr},
};

// The client is made here and not in the initializer, so a script subclass whose __init__ does not
// call the base still has a working one. The constructor arguments are ignored, which lets
// subclasses define their own.
PyObject* clientNew(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<ClientObject*>(type->tp_alloc(type, 0));
    if (!self) return nullptr;
    self->dict = PyDict_New();
    // The client receives its Python object as a plain pointer. That pointer cannot outlive the
    // object, because clientDealloc deletes the client before freeing the memory.
    self->client = new CNetClient(reinterpret_cast<PyObject*>(self), g_useDestroy);
    return reinterpret_cast<PyObject*>(self);
}

// Accepts whatever arguments a subclass was created with; the real setup is done in clientNew.
int clientInit(PyObject*, PyObject*, PyObject*) { return 0; }

int clientTraverse(PyObject* object, visitproc visit, void* arg) {
    auto* self = reinterpret_cast<ClientObject*>(object);
    // An instance of a heap type holds a reference to its type, and the collector has to be told
    // of it to free a type and its instances together.
    Py_VISIT(Py_TYPE(object));
    Py_VISIT(self->dict);
    // The null test is needed: tp_alloc already tracks the object, so a collection can reach it
    // before clientNew has set `client`.
    return self->client ? self->client->traverse(visit, arg) : 0;
}

// Called by the collector to break reference cycles. The client is emptied but not deleted,
// because the object can still be used until clientDealloc runs and its methods expect a client.
int clientClear(PyObject* object) {
    auto* self = reinterpret_cast<ClientObject*>(object);
    if (self->client) self->client->Destroy();
    Py_CLEAR(self->dict);
    return 0;
}

void clientDealloc(PyObject* object) {
    auto* self = reinterpret_cast<ClientObject*>(object);
    // First of all, so that a collection started by the steps below does not walk a
    // half-dismantled object.
    PyObject_GC_UnTrack(object);
    // Callbacks of weak references can run script code here, so this comes while the client and
    // the dict still exist.
    if (self->weakrefs) PyObject_ClearWeakRefs(object);
    delete self->client;
    self->client = nullptr;
    Py_CLEAR(self->dict);
    // The type is read before the free, since the object's memory is gone afterwards, and released
    // last, because tp_free is reached through it. Dropping the reference is this function's duty
    // for a heap type; otherwise the type would never be freed.
    PyTypeObject* type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

// --- CServerCommand ---

PyMethodDef kCommandMethods[] = {
    {"GetCmd", getCmd, METH_NOARGS,
     "GetCmd() -> int\nThe command number"},
    {"GetCmdLen", getCmdLen, METH_NOARGS,
     "GetCmdLen() -> int | None\nThe length of the command's data"},
    {"UnpackString", unpackText<UnpackText, textResult>, METH_VARARGS,
     "UnpackString(size: int) -> str\nReads size bytes (0: the rest) as text up to its first zero"},
    {"UnpackUTF8String", unpackText<UnpackText, gbkTextResult>, METH_VARARGS,
     "UnpackUTF8String(size: int) -> str\nUnpackString for a GBK text, answered as UTF-8"},
    {"UnpackBinaryString", unpackText<UnpackBinary, bytesResult>, METH_VARARGS,
     "UnpackBinaryString(size: int) -> bytes\nReads size bytes (0: the rest)"},
    {"UnpackInt", unpackInt, METH_VARARGS,
     "UnpackInt(size: int) -> int\nReads a little-endian whole number of size bytes"},
    {"UnpackSignedChar", unpackSignedChar, METH_NOARGS,
     "UnpackSignedChar() -> int\nReads one signed byte"},
    {"UnpackBit", unpackBit, METH_VARARGS,
     "UnpackBit(bitOffset: int, bitCount: int) -> int\n"
     "Reads bitCount bits from bitOffset (counted from the top) of the current byte"},
    {nullptr, nullptr, 0, nullptr},
};

// Moves the client's current command into this object, which then owns it, so it can be read after
// the client has gone on to others. An argument that is not a client, or none at all, is no error:
// the object stays empty and its number unpackers answer 0.
int commandInit(PyObject* object, PyObject* args, PyObject*) {
    auto* self = reinterpret_cast<CommandObject*>(object);
    PyObject* source = nullptr;
    if (!PyArg_ParseTuple(args, "|O", &source)) return -1;
    // The test on `self->command` keeps a second __init__ call from overwriting, and so leaking,
    // the command already held.
    if (source && PyObject_TypeCheck(source, g_clientType) && clientOf(source) && !self->command)
        self->command = clientOf(source)->takeCurrent().release();
    return 0;
}

void commandDealloc(PyObject* object) {
    // Deleting null is harmless, so an object that never received a command needs no test.
    delete reinterpret_cast<CommandObject*>(object)->command;
    PyTypeObject* type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

// --- module functions ---

PyObject* ping(PyObject*, PyObject* args, PyObject* kwargs) {
    // The first four arguments are positional only; `includeIPv6` can be given by name as well,
    // and its "p" format takes the truth value of whatever object is passed.
    static const char* keywords[] = {"", "", "", "", "includeIPv6", nullptr};
    const char* hosts = nullptr;
    int count = 0, interval = 0, timeout = 0, includeIPv6 = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "siii|p", const_cast<char**>(keywords), &hosts, &count, &interval,
                                     &timeout, &includeIPv6))
        return printedParseFailure();
    return PyLong_FromLong(PingFront(hosts, count, interval, timeout, includeIPv6 != 0));
}

PyObject* getPingResult(PyObject*, PyObject*) { return textResult(PingResultText()); }

PyObject* setUseDestory(PyObject*, PyObject* args) {
    unsigned char flag = 0;
    // The "b" format accepts 0 to 255 only, so 256 or -1 ends in the error branch and leaves the
    // flag as it was.
    if (!PyArg_ParseTuple(args, "b", &flag)) {
        PyErr_SetString(PyExc_TypeError, "PySetUseDestory");
        Debug::printPythonError();
        logError("stack:%s", GlobalFunc::GetPyStack().c_str());
        Py_RETURN_NONE;
    }
    g_useDestroy = flag != 0;
    Py_RETURN_NONE;
}

PyMethodDef kModuleMethods[] = {
    {"Ping", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(ping)), METH_VARARGS | METH_KEYWORDS,
     "Ping(hosts: str, count: int, interval: int, timeout: int, includeIPv6: bool = False) -> int\n"
     "Starts pinging the hosts ('host' or 'host:port', split at ',' or ';') in the background: count UDP probes of 4 bytes, interval ms apart, to the port (60131 without one), which echoes them (0 when started; count 2, 500 ms, 3000 ms for values not above 0)"},
    {"GetPingResult", getPingResult, METH_NOARGS,
     "GetPingResult() -> str\nThe next ping result, one a host: 'host,average ms,replies' ('host,0,0' when none came back in the timeout); '' while pending, 'DONE' at the end, or 'Err:code'"},
    {"SetUseDestory", setUseDestory, METH_VARARGS,
     "SetUseDestory(on: int) -> None\nWhether the clients made later wait for Destroy to drop their state"},
    {nullptr, nullptr, 0, nullptr},
};

// The -1 declares that the module keeps its state in globals, here the type pointers and
// g_useDestroy, and so does not support sub-interpreters.
PyModuleDef g_module = {PyModuleDef_HEAD_INIT, "C_net", nullptr, -1, kModuleMethods, nullptr, nullptr, nullptr, nullptr};

// PyType_FromSpec looks for these two names and sets the type's dict and weak reference offsets
// from them. Without them a plain CNetClient would take neither new attributes nor weak
// references.
PyMemberDef kClientMembers[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(ClientObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(ClientObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The traverse and clear entries belong with the garbage collection flag in kClientSpec: a type
// with that flag must be able to report its references.
PyType_Slot kClientSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(clientNew)},
    {Py_tp_init, reinterpret_cast<void*>(clientInit)},
    {Py_tp_dealloc, reinterpret_cast<void*>(clientDealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(clientTraverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clientClear)},
    {Py_tp_methods, kClientMethods},
    {Py_tp_members, kClientMembers},
    {Py_tp_doc, const_cast<char*>("CNetClient()\nA link to the game server; subclass it: commands reach OnServerCmd(id), "
                                  "failures OnError() and OnConnectFail(), which ProcessServerCmd calls again at "
                                  "every call until the script disconnects or connects again")},
    {0, nullptr},
};

// PyType_GenericNew hands out zeroed memory, so `command` starts as null, which commandInit and
// commandDealloc both rely on.
PyType_Slot kCommandSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
    {Py_tp_init, reinterpret_cast<void*>(commandInit)},
    {Py_tp_dealloc, reinterpret_cast<void*>(commandDealloc)},
    {Py_tp_methods, kCommandMethods},
    {Py_tp_doc, const_cast<char*>("CServerCommand(client: CNetClient = None)\nA received command taken from the "
                                  "client's current one, to unpack later")},
    {0, nullptr},
};

// Subclassing has to be allowed because the script receives commands by overriding OnServerCmd.
// Garbage collection is on since the instance dict can refer back to the object, a cycle that
// reference counting alone would not free.
PyType_Spec kClientSpec = {"C_net.CNetClient", sizeof(ClientObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC, kClientSlots};
// No garbage collection flag: the layout holds a C++ command and no Python references of its own
// that could form a cycle.
PyType_Spec kCommandSpec = {"C_net.CServerCommand", sizeof(CommandObject), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, kCommandSlots};

}  // namespace

// Gives other C++ code the client behind a Python object, or null for a null object, one of
// another type, or a call before the module was started. The first two tests must come first,
// since the type check reads through both pointers. The result is borrowed and valid only while
// the Python object lives.
CNetClient* netClientOf(PyObject* object) {
    return object && g_clientType && PyObject_TypeCheck(object, g_clientType) ? clientOf(object) : nullptr;
}

bool isUseDestroy() { return g_useDestroy; }

PyObject* PyInit_C_net() {
    PyObject* module = PyModule_Create(&g_module);
    if (!module) return nullptr;
    PyObject* client = PyType_FromSpec(&kClientSpec);
    PyObject* command = PyType_FromSpec(&kCommandSpec);
    // The module keeps the types alive; these pointers only identify them.
    if (!client || !command || PyModule_AddObjectRef(module, "CNetClient", client) < 0 ||
        PyModule_AddObjectRef(module, "CServerCommand", command) < 0) {
        // Either type can be null when its creation failed, hence the X forms.
        // PyModule_AddObjectRef does not take over the caller's reference, so the local ones are
        // dropped on this path too.
        Py_XDECREF(client);
        Py_XDECREF(command);
        Py_DECREF(module);
        return nullptr;
    }
    // Set only once both types are in the module, so a failed start does not leave these pointing
    // at types it has just released.
    g_clientType = reinterpret_cast<PyTypeObject*>(client);
    g_commandType = reinterpret_cast<PyTypeObject*>(command);
    // Drops the reference from PyType_FromSpec; the module holds its own, and keeping this one
    // would leave the types alive after each interpreter restart.
    Py_DECREF(client);
    Py_DECREF(command);
    return module;
}

}  // namespace engine::net
