// The reading side of the C_marshal text form. The reader keeps its open containers on a
// stack of its own, so the nesting limit is reachable on any thread whatever its stack size,
// and containers grow as needed. A malformed rplstr form is read again as text from its '<',
// and the enclosing forms then read the same rest again: every way of reading a position that
// failed once is remembered, so no input costs more than linear time.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "platform/ByteCopy.h"
#include "script/MarshalFormat.h"
#include "script/PyRef.h"
#include "script/PyText.h"
#include "script/PythonError.h"
#include "script/RplstrSeam.h"

namespace engine::Python {
namespace {

enum Closer { kNoCloser = 0, kCloseTuple = 1, kCloseList = 2, kCloseDict = 3, kCloseRplstr = 4 };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Float text the writer produces: a point, an exponent, or a signed infinity / NaN.
bool looksLikeFloat(std::string_view token) {
    bool letterI = false, letterN = false;
    for (const char c : token) {
        if (c == '.' || c == 'e' || c == 'E') return true;
        letterI |= c == 'i' || c == 'I';
        letterN |= c == 'n' || c == 'N';
    }
    if (!letterI && !letterN) return false;
    std::string lower(token);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos;
}

// What reading one value gave: a value (new reference), a closing character, the "\L" form
// (null without an error), or a failure (null with an error set).
struct Read {
    PyObject* value = nullptr;
    int closer = kNoCloser;
    bool failed = false;

    static Read of(PyObject* value) { return value ? Read{value} : Read{nullptr, kNoCloser, true}; }
    static Read failure() { return {nullptr, kNoCloser, true}; }
    bool isValue() const { return value != nullptr; }
};

class MarshalReader {
public:
    explicit MarshalReader(std::string_view source)
        : begin_(source.data()),
          position_(source.data()),
          end_(source.data() + source.size()),
          // Only a malformed rplstr form makes the reader read a position again.
          mayReread_(source.find('<') != std::string_view::npos) {}

    ~MarshalReader() {
        for (PyObject* item : items_) Py_DECREF(item);
        for (auto& [text, key] : keys_) Py_DECREF(key);
    }

    size_t consumed() const { return static_cast<size_t>(position_ - begin_); }

    // A new reference; null without an error for a top-level closer or the "\L" form, null with
    // an error on failure.
    PyObject* read() {
        Step step = readValue();
        for (;;) {
            if (step.needValue) {
                step = readValue();
            } else if (frames_.empty()) {
                return step.result.value;
            } else if (step.result.failed && tooDeep_) {
                return nullptr;  // the depth error says what went wrong: no container replaces it
            } else {
                step = deliver(step.result);
            }
        }
    }

private:
    enum class Kind : std::uint8_t { Tuple, List, Dict, Rplstr };

    // An open container.
    struct Frame {
        Kind kind;
        const char* start;       // its opening character
        size_t firstItem;        // a tuple's or list's items on items_
        size_t firstHead;        // the positions where it began its entries, on heads_
        PyRef container;         // a dict, or the rplstr being bound
        PyRef text;              // an rplstr's template text
        PyRef key;               // a dict's key waiting for its value
        std::string bindingKey;  // an rplstr's binding key waiting for its value
    };

    // What comes next: a value to read at the current position, or a result to hand to the
    // top frame (or to the caller when no frame is open).
    struct Step {
        bool needValue = false;
        Read result;
    };
    static Step needValue() { return {true, {}}; }
    static Step gave(Read result) { return {false, result}; }

    Step readValue() {
        if (!frames_.empty() && frames_.back().kind == Kind::Dict && !frames_.back().key) {
            if (Read key; readSharedKey(key)) return gave(key);
        }
        return readAnyValue();
    }

    // A dict's key of plain text: the same text gives the same str object, as the keys of
    // saved records repeat. False (nothing read) for any other key.
    bool readSharedKey(Read& result) {
        if (position_ == end_ || !isPlainTextStart(*position_)) return false;
        const char* start = position_;
        const char* stop = start;
        while (stop != end_ && *stop != ',' && *stop != ':' && *stop != '\\') ++stop;
        const std::string_view text(start, static_cast<size_t>(stop - start));
        if ((stop != end_ && *stop == '\\') || text.size() > kMaxSharedKey) return false;
        position_ = stop;
        const auto known = keys_.find(text);
        if (known != keys_.end()) {
            result = Read{Py_NewRef(known->second)};
            return true;
        }
        PyObject* key = textResult(text);
        if (key && keys_.size() < kMaxSharedKeys) keys_.emplace(text, Py_NewRef(key));
        result = Read::of(key);
        return true;
    }

    // A first character that starts a plain string token.
    static bool isPlainTextStart(char c) { return !isDigit(c) && !std::strchr("-([{)]}>\\<,:", c); }

    static constexpr size_t kMaxSharedKey = 64;
    static constexpr size_t kMaxSharedKeys = 4096;

    Step readAnyValue() {
        if (position_ == end_) return gave(Read::of(PyUnicode_FromStringAndSize("", 0)));
        const char c = *position_++;
        switch (c) {
            case '(': return open(Kind::Tuple);
            case '[': return open(Kind::List);
            case '{': return open(Kind::Dict);
            case ')': return gave({nullptr, kCloseTuple});
            case ']': return gave({nullptr, kCloseList});
            case '}': return gave({nullptr, kCloseDict});
            case '>': return gave({nullptr, kCloseRplstr});
            case '\\': return gave(readEscape());
            case '<': return openRplstr();
            default:
                --position_;
                return gave(readScalar(isDigit(c) || c == '-'));
        }
    }

    // Refuses a container past the writer's own nesting limit.
    bool tooDeep() {
        if (frames_.size() < static_cast<size_t>(kMarshalMaxDepth)) return false;
        tooDeep_ = true;
        raiseWorded(PyExc_TypeError, "object too deeply nested to unmarshal");
        return true;
    }

    Frame& push(Kind kind, const char* start) {
        Frame& frame = frames_.emplace_back();
        frame.kind = kind;
        frame.start = start;
        frame.firstItem = items_.size();
        frame.firstHead = heads_.size();
        return frame;
    }

    Step open(Kind kind) {
        if (tooDeep()) return gave(Read::failure());
        PyRef dict;
        if (kind == Kind::Dict && !(dict = PyRef::steal(PyDict_New()))) return gave(Read::failure());
        push(kind, position_ - 1).container = std::move(dict);
        return enterEntry();
    }

    // "<template,key:value,...>"; a form without the ',' after its template is plain text.
    Step openRplstr() {
        const char* start = position_ - 1;
        if (tooDeep()) return gave(Read::failure());
        std::string_view templateToken;
        if (!token(templateToken)) return gave(Read::failure());
        if (!expect(',')) {
            position_ = start;
            return gave(readScalar(false));
        }
        const RplstrSupport* support = rplstrSupport();
        PyRef text = PyRef::steal(textResult(templateToken));
        PyRef rplstr = text && support ? PyRef::steal(support->create(text.get())) : text;
        if (!rplstr) return gave(Read::failure());
        Frame& frame = push(Kind::Rplstr, start);
        frame.text = std::move(text);
        frame.container = std::move(rplstr);
        return enterEntry();
    }

    static std::uint64_t headKey(Kind kind, const char* position) {
        return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(position)) << 2) |
               static_cast<std::uint64_t>(kind);
    }

    // The top frame begins an entry at the current position. Where a frame of its kind failed
    // before, it fails again at once, the same way.
    Step enterEntry() {
        Frame& frame = frames_.back();
        if (!mayReread_) return needValue();
        const auto known = failedHeads_.find(headKey(frame.kind, position_));
        if (known != failedHeads_.end()) {
            position_ = known->second;
            return gave(failFrame());
        }
        heads_.push_back(position_);
        if (frame.kind != Kind::Rplstr) return needValue();
        if (expect('>')) return gave(completeRplstr());
        std::string_view key;
        if (!token(key)) return gave(failFrame());
        frame.bindingKey.assign(key);
        if (!expect(':')) return gave(failFrame());
        return needValue();
    }

    // Hands what was read to the top frame.
    Step deliver(Read result) {
        Frame& frame = frames_.back();
        // Inside a tuple, list or dict the "\L" form stands for None.
        const bool isNull = !result.value && !result.failed && result.closer == kNoCloser;
        if (isNull && frame.kind != Kind::Rplstr) result.value = Py_NewRef(Py_None);
        switch (frame.kind) {
            case Kind::Tuple:
            case Kind::List: {
                if (result.isValue()) {
                    items_.push_back(result.value);
                    if (!expect(',')) return gave(failFrame());
                    return enterEntry();
                }
                const int wanted = frame.kind == Kind::Tuple ? kCloseTuple : kCloseList;
                if (!result.failed && result.closer == wanted) return gave(completeSequence());
                return gave(failFrame());
            }
            case Kind::Dict: {
                if (!frame.key) {
                    if (result.isValue()) {
                        frame.key = PyRef::steal(result.value);
                        if (!expect(':')) return gave(failFrame());
                        return needValue();
                    }
                    if (!result.failed && result.closer == kCloseDict) return gave(completeDict());
                    return gave(failFrame());
                }
                if (!result.isValue()) return gave(failFrame());
                PyRef value = PyRef::steal(result.value);
                PyRef key = std::move(frame.key);
                if (PyDict_SetItem(frame.container.get(), key.get(), value.get()) < 0 || !expect(',')) {
                    return gave(failFrame());
                }
                return enterEntry();
            }
            case Kind::Rplstr: {
                if (!result.isValue()) return gave(failFrame());
                PyRef value = PyRef::steal(result.value);
                if (!expect(',')) return gave(failFrame());
                PyRef key = PyRef::steal(textResult(frame.bindingKey));
                const RplstrSupport* support = rplstrSupport();
                if (!key || (support && support->bind(frame.container.get(), key.get(), value.get()) < 0)) {
                    return gave(failFrame());
                }
                return enterEntry();
            }
        }
        return gave(Read::failure());
    }

    // Closes the top frame as failed, remembering where its entries began. A tuple, list or
    // dict fails with its message; an rplstr is read again as text from its '<'.
    Read failFrame() {
        Frame& frame = frames_.back();
        if (!tooDeep_) {
            for (size_t i = frame.firstHead; i < heads_.size(); ++i) failedHeads_[headKey(frame.kind, heads_[i])] = position_;
        }
        const Kind kind = frame.kind;
        const char* start = frame.start;
        close(frame);
        if (tooDeep_) return Read::failure();
        switch (kind) {
            case Kind::Tuple: fail("TYPE_TUPLE:%s", position_); break;
            case Kind::List: fail("TYPE_LIST:%s", position_); break;
            case Kind::Dict: fail("TYPE_DICT:%s", position_ - 1); break;
            case Kind::Rplstr:
                PyErr_Clear();
                position_ = start;
                return readScalar(false);
        }
        return Read::failure();
    }

    // Drops the top frame and its items.
    void close(const Frame& frame) {
        for (size_t i = frame.firstItem; i < items_.size(); ++i) Py_DECREF(items_[i]);
        items_.resize(frame.firstItem);
        heads_.resize(frame.firstHead);
        frames_.pop_back();
    }

    Read completeSequence() {
        Frame& frame = frames_.back();
        const auto count = static_cast<Py_ssize_t>(items_.size() - frame.firstItem);
        const bool tuple = frame.kind == Kind::Tuple;
        PyObject* container = tuple ? PyTuple_New(count) : PyList_New(count);
        if (container) {
            for (Py_ssize_t i = 0; i < count; ++i) {
                PyObject* item = items_[frame.firstItem + static_cast<size_t>(i)];
                if (tuple) PyTuple_SET_ITEM(container, i, item);
                else PyList_SET_ITEM(container, i, item);
            }
            items_.resize(frame.firstItem);  // now owned by the container
        }
        close(frame);
        return Read::of(container);
    }

    Read completeDict() {
        Frame& frame = frames_.back();
        PyObject* dict = frame.container.release();
        close(frame);
        return Read{dict};
    }

    Read completeRplstr() {
        Frame& frame = frames_.back();
        PyRef text = std::move(frame.text);
        PyRef rplstr = std::move(frame.container);
        close(frame);
        const RplstrSupport* support = rplstrSupport();
        if (!support) return Read::of(text.release());
        if (support->isEnabled()) return Read::of(rplstr.release());
        return Read::of(support->flatten(rplstr.get()));
    }

    Read readEscape() {
        if (position_ != end_) {
            switch (*position_) {
                case '.': ++position_; return Read{Py_NewRef(Py_Ellipsis)};
                case 'F': ++position_; return Read{Py_NewRef(Py_False)};
                case 'L': ++position_; return {};
                case 'N': ++position_; return Read{Py_NewRef(Py_None)};
                case 'S': ++position_; return Read{Py_NewRef(PyExc_StopIteration)};
                case 'T': ++position_; return Read{Py_NewRef(Py_True)};
                default: break;
            }
        }
        --position_;
        return readScalar(false);
    }

    // Characters up to ',' or ':' (left in the source) or the end, escapes resolved. The view
    // is into the source, or into the token buffer when there were escapes; it lasts until the
    // next token. False with the error set when the token is too long.
    bool token(std::string_view& out) {
        const char* start = position_;
        while (position_ != end_ && *position_ != ',' && *position_ != ':') {
            if (*position_ == '\\') return escapedToken(start, out);
            ++position_;
        }
        if (static_cast<size_t>(position_ - start) > kMarshalMaxToken) {
            position_ = start + kMarshalMaxToken;
            return tokenTooBig();
        }
        out = std::string_view(start, static_cast<size_t>(position_ - start));
        return true;
    }

    bool escapedToken(const char* start, std::string_view& out) {
        if (static_cast<size_t>(position_ - start) > kMarshalMaxToken) {
            position_ = start + kMarshalMaxToken;
            return tokenTooBig();
        }
        std::string& resolved = tokenBuffer_;
        resolved.assign(start, position_);
        while (position_ != end_ && *position_ != ',' && *position_ != ':') {
            if (resolved.size() >= kMarshalMaxToken) return tokenTooBig();
            char c = *position_++;
            if (c == '\\') {
                if (position_ == end_) break;
                c = *position_++;
                if (c == 'n') c = '\n';
                else if (c == 'r') c = '\r';
                else if (c == 't') c = '\t';
            }
            resolved += c;
        }
        out = resolved;
        return true;
    }

    static bool tokenTooBig() {
        raiseWorded(PyExc_TypeError, "String read in is too big");
        return false;
    }

    Read readScalar(bool number) {
        std::string_view text;
        if (!token(text)) return Read::failure();
        if (!number) return Read::of(textResult(text));
        return Read::of(looksLikeFloat(text) ? floatFromToken(text) : integerFromToken(text));
    }

    // Like atof: the longest valid prefix, 0.0 without one.
    static PyObject* floatFromToken(std::string_view token) {
        char small[64];
        std::string large;
        const char* text = small;
        if (token.size() < sizeof small) {
            copyBytes(small, token.data(), token.size());
            small[token.size()] = '\0';
        } else {
            large.assign(token);
            text = large.c_str();
        }
        char* stop = nullptr;
        double value = PyOS_string_to_double(text, &stop, nullptr);
        if (PyErr_Occurred() || stop == text) {
            PyErr_Clear();
            value = 0.0;
        }
        return PyFloat_FromDouble(value);
    }

    // An optional '-' and the decimal digits that follow, at full width; a trailing "L" of
    // older texts is ignored.
    static PyObject* integerFromToken(std::string_view token) {
        size_t digits = !token.empty() && token[0] == '-' ? 1 : 0;
        const size_t first = digits;
        while (digits < token.size() && isDigit(token[digits])) ++digits;
        if (digits == first) return PyLong_FromLong(0);
        long long value = 0;
        const char* last = token.data() + digits;
        const auto [end, error] = std::from_chars(token.data(), last, value);
        if (error == std::errc() && end == last) return PyLong_FromLongLong(value);
        return PyLong_FromString(std::string(token.substr(0, digits)).c_str(), nullptr, 10);
    }

    bool expect(char c) {
        if (position_ == end_ || *position_ != c) return false;
        ++position_;
        return true;
    }

    void fail(const char* format, const char* from) {
        from = std::clamp(from, begin_, end_);
        char message[256];
        const int length = std::snprintf(message, sizeof message, format, "");
        const size_t room = sizeof message - 1 - static_cast<size_t>(std::max(length, 0));
        const size_t restLength = std::min(room, static_cast<size_t>(end_ - from));
        std::string text(message);
        text.append(from, restLength);
        PyErr_Clear();
        raiseWorded(PyExc_TypeError, text);
    }

    const char* begin_;
    const char* position_;
    const char* end_;
    std::vector<Frame> frames_;
    std::vector<PyObject*> items_;                // the open tuples' and lists' items, owned
    std::vector<const char*> heads_;              // where the open frames began their entries
    std::unordered_map<std::uint64_t, const char*> failedHeads_;  // entry start -> where it failed
    std::string tokenBuffer_;
    std::unordered_map<std::string_view, PyObject*> keys_;  // dict keys read so far, shared
    bool tooDeep_ = false;
    const bool mayReread_;
};

}  // namespace

PyObject* marshalReadTop(std::string_view source, size_t& consumed) {
    consumed = 0;
    if (PyErr_Occurred()) {
        std::fputs("XXX readobject called with exception set\n", stderr);
        return nullptr;
    }
    // A read makes no garbage: every container it builds stays referenced until it ends, so a
    // collection run in the middle could only walk the new objects in vain.
    const int collecting = PyGC_Disable();
    MarshalReader reader(source);
    PyObject* value = reader.read();
    if (collecting) PyGC_Enable();
    consumed = reader.consumed();
    if (value || PyErr_Occurred()) return value;
    logError("NULL object in marshal data");
    return PyUnicode_FromStringAndSize("", 0);
}

}  // namespace engine::Python
