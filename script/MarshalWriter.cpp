// The writing side of the C_marshal text form.
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "script/MarshalFormat.h"
#include "script/PyRef.h"
#include "script/RplstrSeam.h"

namespace engine::Python {
namespace {

bool isOpeningOrClosing(char c) { return std::strchr("()<>[]{}", c) != nullptr && c != '\0'; }

// Bytes that a string's text escapes with a backslash.
constexpr auto kEscaped = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ',', ':', '\\'}) table[c] = true;
    return table;
}();

// Writes a value depth first. The containers being written are kept on a stack of its own,
// so the nesting limit is reachable on any thread whatever its stack size.
class MarshalWriter {
public:
    explicit MarshalWriter(std::string& out) : out_(out) {}

    int error() const { return error_; }

    void write(PyObject* value) {
        writeOne(value);
        while (!frames_.empty()) {
            PyObject* next = nullptr;
            if (nextOf(frames_.back(), next)) {
                writeOne(next);
            } else {
                out_ += frames_.back().close;
                frames_.pop_back();
            }
        }
    }

private:
    enum class Kind : std::uint8_t { Sequence, Dict, Bindings };

    // A container being written: what comes after the entry just written, and where the next
    // entry is.
    struct Frame {
        Kind kind;
        char close;
        char pending = 0;  // ',' or ':' owed behind the last value written
        bool valueNext = false;
        PyObject* container;
        Py_ssize_t position = 0;
        PyObject* value = nullptr;  // a dict entry's value, after its key
    };

    // The next value of the container, with what precedes it written; false at its end.
    bool nextOf(Frame& frame, PyObject*& next) {
        if (frame.pending) {
            out_ += frame.pending;
            frame.pending = 0;
        }
        switch (frame.kind) {
            case Kind::Sequence:
                if (frame.position >= PySequence_Fast_GET_SIZE(frame.container)) return false;
                next = PySequence_Fast_GET_ITEM(frame.container, frame.position++);
                frame.pending = ',';
                return true;
            case Kind::Dict:
                if (frame.valueNext) {
                    frame.valueNext = false;
                    next = frame.value;
                    frame.pending = ',';
                    return true;
                }
                PyObject* key;
                if (!PyDict_Next(frame.container, &frame.position, &key, &frame.value)) return false;
                frame.valueNext = true;
                next = key;
                frame.pending = ':';
                return true;
            case Kind::Bindings:
                for (;;) {
                    PyObject* key;
                    if (!PyDict_Next(frame.container, &frame.position, &key, &next)) return false;
                    PyRef holder;
                    std::string_view bytes;
                    if (!textBytes(key, holder, bytes)) {
                        unmarshallable();
                        continue;
                    }
                    writeEscaped(bytes);
                    out_ += ':';
                    frame.pending = ',';
                    return true;
                }
        }
        return false;
    }

    // A value at the next level: scalars are written at once, containers opened.
    void writeOne(PyObject* value) {
        if (frames_.size() >= static_cast<size_t>(kMarshalMaxDepth)) {
            error_ = kMarshalTooDeep;
            return;
        }
        if (!value) {
            out_ += "\\L";
        } else if (value == Py_None) {
            out_ += "\\N";
        } else if (value == PyExc_StopIteration) {
            out_ += "\\S";
        } else if (value == Py_Ellipsis) {
            out_ += "\\.";
        } else if (value == Py_False) {
            out_ += "\\F";
        } else if (value == Py_True) {
            out_ += "\\T";
        } else if (PyLong_Check(value)) {
            writeInteger(value);
        } else if (PyFloat_Check(value)) {
            writeFloat(PyFloat_AS_DOUBLE(value));
        } else if (PyObject* bindings = findBindings(value)) {
            writeRplstr(value, bindings);
        } else if (PyUnicode_Check(value) || PyBytes_Check(value)) {
            writeString(value);
        } else if (PyTuple_Check(value)) {
            open(Kind::Sequence, value, '(', ')');
        } else if (PyList_Check(value)) {
            open(Kind::Sequence, value, '[', ']');
        } else if (PyDict_Check(value)) {
            open(Kind::Dict, value, '{', '}');
        } else {
            unmarshallable();
        }
    }

    void open(Kind kind, PyObject* container, char opening, char close) {
        out_ += opening;
        frames_.push_back(Frame{kind, close, 0, false, container});
    }

    void unmarshallable() {
        out_ += '?';
        error_ = kMarshalUnmarshallable;
    }

    // Full width: the decimal text of the value, whatever its size.
    void writeInteger(PyObject* value) {
        int overflow = 0;
        const long long small = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (!overflow && !(small == -1 && PyErr_Occurred())) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, small).ptr;
            out_.append(digits, end);
            return;
        }
        PyErr_Clear();
        PyRef text = PyRef::steal(PyLong_Type.tp_repr(value));
        const char* digits = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
        if (!digits) {
            PyErr_Clear();
            unmarshallable();
            return;
        }
        out_ += digits;
    }

    // The shortest round-trip repr, ".0" added to a bare integer form.
    void writeFloat(double number) {
        char* text = PyOS_double_to_string(number, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
        if (!text) {
            PyErr_Clear();
            unmarshallable();
            return;
        }
        out_ += text;
        PyMem_Free(text);
    }

    static PyObject* findBindings(PyObject* value) {
        const RplstrSupport* support = rplstrSupport();
        if (!support || !PyUnicode_Check(value)) return nullptr;
        PyObject* bindings = support->findBindings(value);
        return bindings && PyDict_Check(bindings) && PyDict_GET_SIZE(bindings) > 0 ? bindings : nullptr;
    }

    // The UTF-8 bytes of a str (lone surrogates of undecodable bytes restored), or of bytes.
    static bool textBytes(PyObject* value, PyRef& holder, std::string_view& bytes) {
        if (PyBytes_Check(value)) {
            bytes = std::string_view(PyBytes_AS_STRING(value), static_cast<size_t>(PyBytes_GET_SIZE(value)));
            return true;
        }
        Py_ssize_t length = 0;
        if (const char* utf8 = PyUnicode_AsUTF8AndSize(value, &length)) {
            bytes = std::string_view(utf8, static_cast<size_t>(length));
            return true;
        }
        PyErr_Clear();  // lone surrogates: the escapes of bytes that were not UTF-8
        holder = PyRef::steal(PyUnicode_AsEncodedString(value, "utf-8", "surrogateescape"));
        if (!holder) {
            PyErr_Clear();
            return false;
        }
        bytes = std::string_view(PyBytes_AS_STRING(holder.get()), static_cast<size_t>(PyBytes_GET_SIZE(holder.get())));
        return true;
    }

    void writeEscaped(std::string_view text) {
        size_t start = 0;
        if (!text.empty() && isOpeningOrClosing(text[0])) {
            out_ += '\\';
            out_ += text[0];
            start = 1;
        }
        size_t run = start;  // the first byte not yet written
        for (size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (!kEscaped[static_cast<unsigned char>(c)]) continue;
            out_.append(text.data() + run, i - run);
            out_ += '\\';
            out_ += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
            run = i + 1;
        }
        out_.append(text.data() + run, text.size() - run);
    }

    void writeString(PyObject* value) {
        PyRef holder;
        std::string_view bytes;
        if (!textBytes(value, holder, bytes)) {
            unmarshallable();
            return;
        }
        // A leading digit or '-' would read back as a number.
        if (!bytes.empty() && ((bytes[0] >= '0' && bytes[0] <= '9') || bytes[0] == '-')) out_ += '\\';
        writeEscaped(bytes);
    }

    void writeRplstr(PyObject* value, PyObject* bindings) {
        PyRef holder;
        std::string_view bytes;
        if (!textBytes(value, holder, bytes)) {
            unmarshallable();
            return;
        }
        out_ += '<';
        writeEscaped(bytes);
        out_ += ',';
        frames_.push_back(Frame{Kind::Bindings, '>', 0, false, bindings});
    }

    std::string& out_;
    std::vector<Frame> frames_;
    int error_ = kMarshalWriteOk;
};

}  // namespace

int marshalWriteObject(PyObject* value, std::string& out) {
    MarshalWriter writer(out);
    writer.write(value);
    return writer.error();
}

}  // namespace engine::Python
