// The writing side of the C_marshal text form.
#include <cstring>

#include "script/MarshalFormat.h"
#include "script/PyRef.h"
#include "script/RplstrSeam.h"

namespace engine::Python {
namespace {

bool isOpeningOrClosing(char c) { return std::strchr("()<>[]{}", c) != nullptr && c != '\0'; }

class MarshalWriter {
public:
    explicit MarshalWriter(std::string& out) : out_(out) {}

    int error() const { return error_; }

    void write(PyObject* value) {
        if (++depth_ > kMarshalMaxDepth) {
            error_ = kMarshalTooDeep;
            --depth_;
            return;
        }
        writeValue(value);
        --depth_;
    }

private:
    void writeValue(PyObject* value) {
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
            writeItems(value, '(', ')');
        } else if (PyList_Check(value)) {
            writeItems(value, '[', ']');
        } else if (PyDict_Check(value)) {
            writeDict(value);
        } else {
            unmarshallable();
        }
    }

    void unmarshallable() {
        out_ += '?';
        error_ = kMarshalUnmarshallable;
    }

    // Full width: the decimal text of the value, whatever its size.
    void writeInteger(PyObject* value) {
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
    bool textBytes(PyObject* value, PyRef& holder, std::string_view& bytes) {
        if (PyBytes_Check(value)) {
            bytes = std::string_view(PyBytes_AS_STRING(value), static_cast<size_t>(PyBytes_GET_SIZE(value)));
            return true;
        }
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
        for (size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            switch (c) {
                case '\t': out_ += "\\t"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case ',':
                case ':':
                case '\\':
                    out_ += '\\';
                    out_ += c;
                    break;
                default: out_ += c;
            }
        }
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
        Py_ssize_t position = 0;
        PyObject *key, *bound;
        while (PyDict_Next(bindings, &position, &key, &bound)) {
            PyRef keyHolder;
            std::string_view keyBytes;
            if (!textBytes(key, keyHolder, keyBytes)) {
                unmarshallable();
                continue;
            }
            writeEscaped(keyBytes);
            out_ += ':';
            write(bound);
            out_ += ',';
        }
        out_ += '>';
    }

    void writeItems(PyObject* sequence, char open, char close) {
        out_ += open;
        const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
        for (Py_ssize_t i = 0; i < count; ++i) {
            write(PySequence_Fast_GET_ITEM(sequence, i));
            out_ += ',';
        }
        out_ += close;
    }

    void writeDict(PyObject* dict) {
        out_ += '{';
        Py_ssize_t position = 0;
        PyObject *key, *value;
        while (PyDict_Next(dict, &position, &key, &value)) {
            write(key);
            out_ += ':';
            write(value);
            out_ += ',';
        }
        out_ += '}';
    }

    std::string& out_;
    int depth_ = 0;
    int error_ = kMarshalWriteOk;
};

}  // namespace

int marshalWriteObject(PyObject* value, std::string& out) {
    MarshalWriter writer(out);
    writer.write(value);
    return writer.error();
}

}  // namespace engine::Python
