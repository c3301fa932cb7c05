// The reading side of the C_marshal text form. Containers grow as needed and nesting is
// refused past the writer's own limit, so no input can overflow a buffer or the stack.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "script/MarshalFormat.h"
#include "script/PyRef.h"
#include "script/PyText.h"
#include "script/RplstrSeam.h"

namespace engine::Python {
namespace {

enum Closer { kNoCloser = 0, kCloseTuple = 1, kCloseList = 2, kCloseDict = 3, kCloseRplstr = 4 };
enum class NumberKind { Integer, Float };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Float text the writer produces: a point, an exponent, or a signed infinity / NaN.
bool looksLikeFloat(const std::string& token) {
    if (token.find_first_of(".eE") != std::string::npos) return true;
    std::string lower(token);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos;
}

class MarshalReader {
public:
    explicit MarshalReader(std::string_view source)
        : begin_(source.data()), position_(source.data()), end_(source.data() + source.size()) {}

    size_t consumed() const { return static_cast<size_t>(position_ - begin_); }

    // A new reference; null with closer set when a closing character came, null without an
    // error for the "\L" form, null with an error on failure.
    PyObject* readObject(int& closer) {
        closer = kNoCloser;
        if (position_ == end_) return PyUnicode_FromStringAndSize("", 0);
        const char c = *position_++;
        switch (c) {
            case '(': return nested([&] { return readItems(kCloseTuple, "TYPE_TUPLE:%s", true); });
            case '[': return nested([&] { return readItems(kCloseList, "TYPE_LIST:%s", false); });
            case '{': return nested([&] { return readDict(); });
            case ')': closer = kCloseTuple; return nullptr;
            case ']': closer = kCloseList; return nullptr;
            case '}': closer = kCloseDict; return nullptr;
            case '>': closer = kCloseRplstr; return nullptr;
            case '\\': return readEscape();
            case '<': return nested([&] { return readRplstr(); });
            default:
                --position_;
                return readScalar(isDigit(c) || c == '-');
        }
    }

private:
    // Reads a container one level deeper; refused past the writer's own nesting limit.
    template <class Read>
    PyObject* nested(Read read) {
        if (depth_ >= kMarshalMaxDepth) {
            tooDeep_ = true;
            PyErr_SetString(PyExc_TypeError, "object too deeply nested to unmarshal");
            return nullptr;
        }
        ++depth_;
        PyObject* value = read();
        --depth_;
        return value;
    }

    PyObject* readEscape() {
        if (position_ != end_) {
            switch (*position_) {
                case '.': ++position_; return Py_NewRef(Py_Ellipsis);
                case 'F': ++position_; Py_RETURN_FALSE;
                case 'L': ++position_; return nullptr;
                case 'N': ++position_; Py_RETURN_NONE;
                case 'S': ++position_; return Py_NewRef(PyExc_StopIteration);
                case 'T': ++position_; Py_RETURN_TRUE;
                default: break;
            }
        }
        --position_;
        return readScalar(false);
    }

    // Characters up to ',' or ':' (left in the source) or the end, escapes resolved.
    bool readToken(std::string& token) {
        token.clear();
        while (position_ != end_ && *position_ != ',' && *position_ != ':') {
            if (token.size() >= kMarshalMaxToken) {
                PyErr_SetString(PyExc_TypeError, "String read in is too big");
                return false;
            }
            char c = *position_++;
            if (c == '\\') {
                if (position_ == end_) break;
                c = *position_++;
                if (c == 'n') c = '\n';
                else if (c == 'r') c = '\r';
                else if (c == 't') c = '\t';
            }
            token += c;
        }
        return true;
    }

    PyObject* readScalar(bool number) {
        std::string token;
        if (!readToken(token)) return nullptr;
        if (!number) return textResult(token);
        return looksLikeFloat(token) ? floatFromToken(token) : integerFromToken(token);
    }

    // Like atof: the longest valid prefix, 0.0 without one.
    static PyObject* floatFromToken(const std::string& token) {
        char* stop = nullptr;
        double value = PyOS_string_to_double(token.c_str(), &stop, nullptr);
        if (PyErr_Occurred() || stop == token.c_str()) {
            PyErr_Clear();
            value = 0.0;
        }
        return PyFloat_FromDouble(value);
    }

    // An optional '-' and the decimal digits that follow, at full width; a trailing "L" of
    // older texts is ignored.
    static PyObject* integerFromToken(const std::string& token) {
        size_t digits = token.size() > 0 && token[0] == '-' ? 1 : 0;
        const size_t first = digits;
        while (digits < token.size() && isDigit(token[digits])) ++digits;
        if (digits == first) return PyLong_FromLong(0);
        return PyLong_FromString(token.substr(0, digits).c_str(), nullptr, 10);
    }

    bool expect(char c) {
        if (position_ == end_ || *position_ != c) return false;
        ++position_;
        return true;
    }

    PyObject* fail(const char* format, const char* from) {
        if (tooDeep_) return nullptr;  // keep the depth error: it says what went wrong
        from = std::clamp(from, begin_, end_);
        char message[256];
        const int length = std::snprintf(message, sizeof message, format, "");
        const size_t room = sizeof message - 1 - static_cast<size_t>(std::max(length, 0));
        const size_t restLength = std::min(room, static_cast<size_t>(end_ - from));
        std::string text(message);
        text.append(from, restLength);
        PyRef complaint = PyRef::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
        PyErr_Clear();
        if (complaint) PyErr_SetObject(PyExc_TypeError, complaint.get());
        return nullptr;
    }

    // A value inside a container: the "\L" form stands for None there.
    PyObject* readItem(int& closer) {
        PyObject* value = readObject(closer);
        if (!value && closer == kNoCloser && !PyErr_Occurred()) Py_RETURN_NONE;
        return value;
    }

    PyObject* readItems(int closerWanted, const char* format, bool tuple) {
        std::vector<PyRef> items;
        for (;;) {
            int closer = kNoCloser;
            PyRef item = PyRef::steal(readItem(closer));
            if (!item) {
                if (!PyErr_Occurred() && closer == closerWanted) break;
                return fail(format, position_);
            }
            if (!expect(',')) return fail(format, position_);
            items.push_back(std::move(item));
        }
        const auto count = static_cast<Py_ssize_t>(items.size());
        PyObject* container = tuple ? PyTuple_New(count) : PyList_New(count);
        if (!container) return nullptr;
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* item = items[static_cast<size_t>(i)].release();
            if (tuple) PyTuple_SET_ITEM(container, i, item);
            else PyList_SET_ITEM(container, i, item);
        }
        return container;
    }

    PyObject* readDict() {
        PyRef dict = PyRef::steal(PyDict_New());
        if (!dict) return nullptr;
        for (;;) {
            int closer = kNoCloser;
            PyRef key = PyRef::steal(readItem(closer));
            if (!key) {
                if (!PyErr_Occurred() && closer == kCloseDict) return dict.release();
                return fail("TYPE_DICT:%s", position_ - 1);
            }
            if (!expect(':')) return fail("TYPE_DICT:%s", position_ - 1);
            PyRef value = PyRef::steal(readItem(closer));
            if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0 || !expect(',')) {
                return fail("TYPE_DICT:%s", position_ - 1);
            }
        }
    }

    // "<template,key:value,...>". A malformed form is read again from the '<' as plain text.
    PyObject* readRplstr() {
        const char* start = position_ - 1;
        std::string templateText;
        if (!readToken(templateText)) return nullptr;
        const RplstrSupport* support = rplstrSupport();
        PyRef text = PyRef::steal(textResult(templateText));
        if (!text) return nullptr;
        PyRef rplstr = support ? PyRef::steal(support->create(text.get())) : text;
        if (!rplstr) return nullptr;
        if (!expect(',') || !readBindings(rplstr.get(), support)) {
            if (tooDeep_) return nullptr;
            PyErr_Clear();
            position_ = start;
            return readScalar(false);
        }
        if (!support) return text.release();
        if (support->isEnabled()) return rplstr.release();
        return support->flatten(rplstr.get());
    }

    bool readBindings(PyObject* rplstr, const RplstrSupport* support) {
        for (;;) {
            if (expect('>')) return true;
            std::string keyText;
            if (!readToken(keyText) || !expect(':')) return false;
            int closer = kNoCloser;
            PyRef value = PyRef::steal(readObject(closer));
            if (!value || !expect(',')) return false;
            PyRef key = PyRef::steal(textResult(keyText));
            if (!key) return false;
            if (support && support->bind(rplstr, key.get(), value.get()) < 0) return false;
        }
    }

    const char* begin_;
    const char* position_;
    const char* end_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

PyObject* marshalReadTop(std::string_view source, size_t& consumed) {
    consumed = 0;
    if (PyErr_Occurred()) {
        std::fputs("XXX readobject called with exception set\n", stderr);
        return nullptr;
    }
    MarshalReader reader(source);
    int closer = kNoCloser;
    PyObject* value = reader.readObject(closer);
    consumed = reader.consumed();
    if (value || PyErr_Occurred()) return value;
    logError("NULL object in marshal data");
    return PyUnicode_FromStringAndSize("", 0);
}

}  // namespace engine::Python
