/*
 * Defines rplstr, a str subclass whose own characters are a template and whose replacement values
 * sit in a dictionary beside them. Reading through the slots flattens first: Substitution loads
 * the bindings, replaces each '$' that is followed by a key, and yields a plain str. Nothing is
 * cached between reads, so a changed binding shows at the next one. Registration creates the type,
 * puts it among the builtins and then hands the support table over for marshalling.
 */
#include "script/Rplstr.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/RplstrCore.h"
#include "script/RplstrSeam.h"

namespace engine::Python {

namespace rplstr {

namespace {

PyTypeObject* g_type = nullptr;
bool g_enabled = false;

Object* asObject(PyObject* object) { return reinterpret_cast<Object*>(object); }

// One pass over the template: at each '$' the first binding (in binding order) whose key
// follows it is replaced by its flattened value. Inserted text is not searched again.
class Substitution {
public:
    bool load(PyObject* bindings) {
        Py_ssize_t position = 0;
        PyObject *key, *value;
        while (PyDict_Next(bindings, &position, &key, &value)) {
            PyRef keyText = PyRef::steal(PyUnicode_Check(key) ? templateText(key) : PyObject_Str(key));
            std::u32string keyChars;
            if (!keyText || !ucs4Of(keyText.get(), keyChars)) return false;
            // Taken before the move below, which may leave keyChars empty.
            const size_t length = keyChars.size();
            // Different keys can give the same text: with {1: "a", "1": "b"} both read "1", and
            // the one met first stays.
            if (!index_.emplace(std::move(keyChars), values_.size()).second) continue;
            values_.push_back({PyRef::borrow(value), false, {}});
            // Only distinct lengths are kept, so keys "a", "bc" and "de" cost two lookups at each
            // '$', one for length 1 and one for length 2.
            if (std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end()) lengths_.push_back(length);
        }
        return true;
    }

    PyObject* apply(const std::u32string& text) {
        std::u32string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            size_t keyLength = 0;
            const size_t found = text[i] == U'$' ? bindingAt(text, i + 1, keyLength) : kNone;
            // A '$' that no key follows is copied as it stands, like any other character.
            if (found == kNone) {
                out.push_back(text[i++]);
                continue;
            }
            const std::u32string* value = flatValue(found);
            if (!value) return nullptr;
            out += *value;
            // Skips the '$' and the key: for "$name" bound under "name" the position moves on by
            // 5.
            i += 1 + keyLength;
        }
        return fromUcs4(out);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Value {
        PyRef object;
        bool flattened;
        std::u32string text;
    };

    // The earliest binding wins, not the longest key: with "a" bound before "ab", the text "$ab"
    // becomes the value of "a" followed by "b". A '$' at the very end makes start equal to the
    // text's size, where no key with characters can fit.
    size_t bindingAt(const std::u32string& text, size_t start, size_t& keyLength) const {
        size_t best = kNone;
        for (const size_t length : lengths_) {
            if (start + length > text.size()) continue;
            const auto hit = index_.find(text.substr(start, length));
            if (hit != index_.end() && hit->second < best) {
                best = hit->second;
                keyLength = length;
            }
        }
        return best;
    }

    // Each value is flattened once, when first met.
    const std::u32string* flatValue(size_t index) {
        // The vector no longer grows once load is done, so the address handed out stays valid
        // while the substitution runs.
        Value& value = values_[index];
        if (!value.flattened) {
            PyRef flat = PyRef::steal(flattenValue(value.object.get()));
            if (!flat || !ucs4Of(flat.get(), value.text)) return nullptr;
            value.flattened = true;
        }
        return &value.text;
    }

    // Maps a key's text to its position in values_; positions follow the dictionary's order and so
    // decide which binding wins.
    std::unordered_map<std::u32string, size_t> index_;
    std::vector<Value> values_;
    std::vector<size_t> lengths_;
};

PyObject* substitute(PyObject* object, PyObject* bindings) {
    // A value may itself be an rplstr whose flattening comes back here, even one bound to itself.
    // The guard turns endless nesting into a RecursionError; once entered it must be left exactly
    // once, hence the single exit below.
    if (Py_EnterRecursiveCall(" while flattening an rplstr")) return nullptr;
    Substitution substitution;
    std::u32string text;
    PyObject* result = substitution.load(bindings) && ucs4Of(object, text) ? substitution.apply(text) : nullptr;
    Py_LeaveRecursiveCall();
    return result;
}

// ---- slots: what reads the text sees the flattened string ----

PyObject* typeNew(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"object", nullptr};
    PyObject* source = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:str", const_cast<char**>(keywords), &source)) return nullptr;
    // The str of an rplstr is its flattened text, so making one from another here keeps the
    // visible text but not the bindings; fromString is the way that keeps both.
    PyRef text = PyRef::steal(source ? PyObject_Str(source) : PyUnicode_FromString(""));
    if (!text) return nullptr;
    PyRef made = PyRef::steal(fromTemplate(type, text.get()));
    if (!made || !bindingsOf(made.get())) return nullptr;
    return made.release();
}

void typeDealloc(PyObject* object) {
    // Read before the base deallocation frees the object; the instance's reference to its heap
    // type can be dropped only after that.
    PyTypeObject* objectType = Py_TYPE(object);
    Py_CLEAR(asObject(object)->bindings);
    PyUnicode_Type.tp_dealloc(object);
    Py_DECREF(objectType);
}

// Counts the flattened characters: "$n" with n bound to "12345" has length 5, not 2. On failure -1
// goes back with the error set, as the slot requires.
Py_ssize_t flatLength(PyObject* object) {
    PyRef flat = PyRef::steal(flatten(object));
    return flat ? PyUnicode_GET_LENGTH(flat.get()) : -1;
}

PyObject* flatItem(PyObject* object, Py_ssize_t index) {
    PyRef flat = PyRef::steal(flatten(object));
    return flat ? PyUnicode_Type.tp_as_sequence->sq_item(flat.get(), index) : nullptr;
}

// Indexes and slices apply to the flattened text, and the result is a plain str without bindings.
PyObject* flatSubscript(PyObject* object, PyObject* key) {
    PyRef flat = PyRef::steal(flatten(object));
    return flat ? PyObject_GetItem(flat.get(), key) : nullptr;
}

int flatContains(PyObject* object, PyObject* needle) {
    PyRef flat = PyRef::steal(flatten(object));
    // A needle that is no string is passed on unchanged, so that the interpreter raises its usual
    // TypeError.
    PyRef flatNeedle = PyRef::steal(PyUnicode_Check(needle) ? flatten(needle) : Py_NewRef(needle));
    return flat && flatNeedle ? PySequence_Contains(flat.get(), flatNeedle.get()) : -1;
}

// The iterator holds the string flattened at this moment, so bindings changed during a loop do not
// affect it.
PyObject* flatIter(PyObject* object) {
    PyRef flat = PyRef::steal(flatten(object));
    return flat ? PyObject_GetIter(flat.get()) : nullptr;
}

PyObject* flatStr(PyObject* object) { return flatten(object); }

// ---- C_marshal's support ----

void enable() { g_enabled = true; }
bool isEnabled() { return g_enabled; }
PyObject* createForMarshal(PyObject* text) {
    PyRef made = PyRef::steal(fromTemplate(g_type, text));
    return made && bindingsOf(made.get()) ? made.release() : nullptr;
}

const RplstrSupport kSupport{enable, isEnabled, findBindings, createForMarshal, bind, flatten};

}  // namespace

// Reads the object's own stored characters, not its slots, so an rplstr gives its template here.
// Empty text succeeds without a copy.
bool ucs4Of(PyObject* text, std::u32string& out) {
    out.assign(static_cast<size_t>(PyUnicode_GET_LENGTH(text)), U'\0');
    return out.empty() || PyUnicode_AsUCS4(text, reinterpret_cast<Py_UCS4*>(out.data()),
                                           static_cast<Py_ssize_t>(out.size()), 0) != nullptr;
}

PyObject* fromUcs4(const std::u32string& text) {
    return PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(), static_cast<Py_ssize_t>(text.size()));
}

PyTypeObject* type() { return g_type; }
bool enabled() { return g_enabled; }

// A borrowed result; null means no rplstr or no dictionary yet and sets no error, unlike
// bindingsOf.
PyObject* findBindings(PyObject* object) {
    return isRplstr(object) ? asObject(object)->bindings : nullptr;
}

// Creates the dictionary on demand and answers a borrowed reference; null comes with an error set.
PyObject* bindingsOf(PyObject* object) {
    if (!isRplstr(object)) {
        PyErr_SetString(PyExc_TypeError, "rplstr expected");
        return nullptr;
    }
    Object* self = asObject(object);
    if (!self->bindings) self->bindings = PyDict_New();
    return self->bindings;
}

// An exact str is returned itself with one more reference. For a subclass the full-range substring
// copies the stored characters into an exact str, so the str slot, which would flatten, is never
// called.
PyObject* templateText(PyObject* text) {
    return PyUnicode_CheckExact(text) ? Py_NewRef(text) : PyUnicode_Substring(text, 0, PyUnicode_GET_LENGTH(text));
}

// The text is made an exact str first, since str's own constructor would otherwise call the str
// slot and store flattened text. The new object has no bindings dictionary until bindingsOf makes
// one.
PyObject* fromTemplate(PyTypeObject* targetType, PyObject* text) {
    PyRef plain = PyRef::steal(templateText(text));
    if (!plain) return nullptr;
    PyRef args = PyRef::steal(PyTuple_Pack(1, plain.get()));
    return args ? PyUnicode_Type.tp_new(targetType, args.get(), nullptr) : nullptr;
}

PyObject* fromString(PyObject* text) {
    PyRef made = PyRef::steal(fromTemplate(g_type, text));
    PyObject* bindings = made ? bindingsOf(made.get()) : nullptr;
    if (!bindings) return nullptr;
    PyObject* source = findBindings(text);
    // Copies the entries instead of sharing the dictionary, so binding on the new object later
    // leaves the source as it was.
    if (source && PyDict_Update(bindings, source) < 0) return nullptr;
    return made.release();
}

// Binding an existing key again replaces its value but keeps its place in the dictionary, and with
// it its precedence.
int bind(PyObject* object, PyObject* key, PyObject* value) {
    PyObject* bindings = bindingsOf(object);
    return bindings ? PyDict_SetItem(bindings, key, value) : -1;
}

// With bindings the template is substituted; a string without them comes back as a plain str in
// which each '$' stays. Anything but a string raises TypeError, where flattenValue would take its
// str.
PyObject* flatten(PyObject* text) {
    PyObject* bindings = findBindings(text);
    if (bindings && PyDict_GET_SIZE(bindings) > 0) return substitute(text, bindings);
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "str expected, not %.200s", Py_TYPE(text)->tp_name);
        return nullptr;
    }
    return templateText(text);
}

PyObject* flattenValue(PyObject* value) { return PyUnicode_Check(value) ? flatten(value) : PyObject_Str(value); }

}  // namespace rplstr

// Answers false until the type is registered; subclasses of rplstr count as well.
bool isRplstr(PyObject* object) { return rplstr::g_type && PyObject_TypeCheck(object, rplstr::g_type); }

PyObject* flattenRplstr(PyObject* text) { return rplstr::flatten(text); }

bool registerRplstrType() {
    using namespace rplstr;
    static PyType_Slot slots[] = {
        {Py_tp_new, reinterpret_cast<void*>(typeNew)},
        {Py_tp_dealloc, reinterpret_cast<void*>(typeDealloc)},
        {Py_tp_str, reinterpret_cast<void*>(flatStr)},
        {Py_tp_iter, reinterpret_cast<void*>(flatIter)},
        {Py_sq_length, reinterpret_cast<void*>(flatLength)},
        {Py_mp_length, reinterpret_cast<void*>(flatLength)},
        {Py_sq_item, reinterpret_cast<void*>(flatItem)},
        {Py_mp_subscript, reinterpret_cast<void*>(flatSubscript)},
        {Py_sq_contains, reinterpret_cast<void*>(flatContains)},
        {Py_tp_methods, methods()},
        {0, nullptr},
    };
    static PyType_Spec spec = {"rplstr", static_cast<int>(sizeof(Object)), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, slots};
    PyRef made = PyRef::steal(PyType_FromSpecWithBases(&spec, reinterpret_cast<PyObject*>(&PyUnicode_Type)));
    PyObject* builtins = PyEval_GetBuiltins();  // borrowed
    // Being in builtins, the name is usable in scripts without an import. The dictionary takes a
    // reference of its own, and the one in made passes to g_type below.
    if (!made || !builtins || PyDict_SetItemString(builtins, "rplstr", made.get()) < 0) {
        PyErr_Clear();
        logError("Can't initialize rplstr type");
        return false;
    }
    // A type of an earlier interpreter went with it: it is replaced, never released here.
    g_type = reinterpret_cast<PyTypeObject*>(made.release());
    // Comes after g_type is set, because createForMarshal uses the type without checking it.
    setRplstrSupport(&kSupport);
    return true;
}

}  // namespace engine::Python
