// The methods of rplstr. Before use_rplstr each acts as the plain str operation it stands
// for; afterwards they build templates with bindings.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "script/PyRef.h"
#include "script/Rplstr.h"
#include "script/RplstrCore.h"

namespace engine::Python::rplstr {

namespace {

// The largest join that still builds a template, inclusive: 9999 items do, 10000 go through the
// plain str join.
constexpr Py_ssize_t kMaxJoinedItems = 9999;

// str.<name>(self, *args, **kwargs).
PyObject* callStr(const char* name, PyObject* self, PyObject* args, PyObject* kwargs = nullptr) {
    // Looked up on the str type and not on self, so that a method the rplstr type redefines, such
    // as split, reaches the str version and does not call itself. The method comes unbound, hence
    // self in front of the arguments.
    PyRef method = PyRef::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyUnicode_Type), name));
    PyRef head = PyRef::steal(PyTuple_Pack(1, self));
    PyRef all = head ? PyRef::steal(PySequence_Concat(head.get(), args)) : PyRef();
    return method && all ? PyObject_Call(method.get(), all.get(), kwargs) : nullptr;
}

// The closing "@" keeps one placeholder from being the start of another: "$1@" does not occur in
// "$12@", which the containment test in pieceOf relies on.
PyObject* argumentKey(Py_ssize_t number) { return PyUnicode_FromFormat("%zd@", number); }

PyObject* placeholderOf(PyObject* key) {
    PyRef text = PyRef::steal(PyUnicode_Check(key) ? Py_NewRef(key) : PyObject_Str(key));
    return text ? PyUnicode_FromFormat("$%U", text.get()) : nullptr;
}

// A new rplstr of the template with the bindings given in order.
PyObject* makeRplstr(PyObject* templateObject, const std::vector<std::pair<PyRef, PyRef>>& bindings) {
    PyRef made = PyRef::steal(fromTemplate(type(), templateObject));
    if (!made || !bindingsOf(made.get())) return nullptr;
    for (const auto& [key, value] : bindings)
        if (bind(made.get(), key.get(), value.get()) < 0) return nullptr;
    return made.release();
}

// ---- searches see the flattened text ----

PyObject* searchFlattened(PyObject* self, PyObject* args, const char* name) {
    const std::string format = std::string("O|OO:") + name;
    PyObject *sub, *start = Py_None, *end = Py_None;
    if (!PyArg_ParseTuple(args, format.c_str(), &sub, &start, &end)) return nullptr;
    PyRef flat = PyRef::steal(flatten(self));
    // A non-string is passed on unchanged so that the str method itself raises the TypeError. None
    // as start or end stands for the default bound there.
    PyRef flatSub = PyRef::steal(PyUnicode_Check(sub) ? flatten(sub) : Py_NewRef(sub));
    if (!flat || !flatSub) return nullptr;
    return PyObject_CallMethod(flat.get(), name, "OOO", flatSub.get(), start, end);
}

PyObject* find(PyObject* self, PyObject* args) { return searchFlattened(self, args, "find"); }
PyObject* rfind(PyObject* self, PyObject* args) { return searchFlattened(self, args, "rfind"); }
PyObject* index(PyObject* self, PyObject* args) { return searchFlattened(self, args, "index"); }
PyObject* rindex(PyObject* self, PyObject* args) { return searchFlattened(self, args, "rindex"); }

// ---- rpljoin ----

PyObject* rpljoin(PyObject* self, PyObject* iterable) {
    if (!enabled()) return PyUnicode_Join(self, iterable);
    PyRef items = PyRef::steal(PySequence_Fast(iterable, "can only join an iterable"));
    if (!items) return nullptr;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.get());
    PyObject** item = PySequence_Fast_ITEMS(items.get());
    // One item needs no separator, so it comes back itself, with its own bindings if it is an
    // rplstr.
    if (count == 1) return Py_NewRef(item[0]);
    // No items, too many items or a non-string among them leave the work to PyUnicode_Join, which
    // also raises the TypeError for the non-string.
    bool allStrings = count > 0 && count <= kMaxJoinedItems;
    for (Py_ssize_t i = 0; allStrings && i < count; ++i) allStrings = PyUnicode_Check(item[i]);
    if (!allStrings) return PyUnicode_Join(self, items.get());

    // The separator is bound once, under "0@", and the items count from 1: joining "a" and "b"
    // with "," gives "$1@$0@$2@" with "0@" bound to ",", "1@" to "a" and "2@" to "b". split finds
    // the separator again through that binding.
    std::string templateText;
    std::vector<std::pair<PyRef, PyRef>> bindings;
    bindings.emplace_back(PyRef::steal(argumentKey(0)), PyRef::borrow(self));
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (i > 0) templateText += "$0@";
        templateText += "$" + std::to_string(i + 1) + "@";
        bindings.emplace_back(PyRef::steal(argumentKey(i + 1)), PyRef::borrow(item[i]));
        if (!bindings.back().first) return nullptr;
    }
    PyRef text = PyRef::steal(PyUnicode_FromString(templateText.c_str()));
    return text && bindings.front().first ? makeRplstr(text.get(), bindings) : nullptr;
}

// ---- rplreplace and xreplace ----

PyObject* bindReplacement(PyObject* text, PyObject* old, PyObject* replacement);

// A copy of text whose bindings (and theirs, all the way down) bind old's key to replacement
// where the flattened text holds old and the key is still free.
PyObject* rebindCopy(PyObject* text, PyObject* old, PyObject* replacement) {
    // The caller's string keeps its bindings: the dictionary is a copy, and since its values are
    // shared, the loop puts changed copies in their place.
    PyRef result = PyRef::steal(fromString(text));
    PyObject* bindings = result ? bindingsOf(result.get()) : nullptr;
    if (!bindings) return nullptr;
    Py_ssize_t position = 0;
    PyObject *key, *value;
    // Replacing the value of an existing key is allowed during PyDict_Next, adding a key is not,
    // so old's own key is bound only after the loop.
    while (PyDict_Next(bindings, &position, &key, &value)) {
        if (!PyUnicode_Check(value)) continue;
        PyRef replaced = PyRef::steal(bindReplacement(value, old, replacement));
        if (!replaced || PyDict_SetItem(bindings, key, replaced.get()) < 0) return nullptr;
    }
    // Tests the original text, so a placeholder brought in by the replacement does not count. One
    // inside a bound value shows in the outer flattened text too, so the key is bound on each
    // level from there up.
    PyRef flat = PyRef::steal(flatten(text));
    const int holds = flat ? PyUnicode_Contains(flat.get(), old) : -1;
    if (holds <= 0) return holds == 0 ? result.release() : nullptr;
    // For "$name" the key is "name". If it is already bound, the earlier value stays.
    PyRef oldKey = PyRef::steal(PyUnicode_Substring(old, 1, PyUnicode_GET_LENGTH(old)));
    const int bound = oldKey ? PyDict_Contains(bindings, oldKey.get()) : -1;
    if (bound < 0 || (bound == 0 && PyDict_SetItem(bindings, oldKey.get(), replacement) < 0)) return nullptr;
    return result.release();
}

// Calls rebindCopy, which calls back here for each bound string, so one call handles one level of
// nesting. The guard turns nesting that is too deep into a RecursionError, and every return of
// rebindCopy, failed or not, passes the matching leave.
PyObject* bindReplacement(PyObject* text, PyObject* old, PyObject* replacement) {
    if (Py_EnterRecursiveCall(" in rplreplace")) return nullptr;
    PyObject* result = rebindCopy(text, old, replacement);
    Py_LeaveRecursiveCall();
    return result;
}

// Takes one of three ways. A pattern like "$name" becomes a binding: "Hi $name" with "Bob" keeps
// its template and gains "name" bound to "Bob". Any other pattern, when the text or the
// replacement is an rplstr, works on the flattened texts and gives a plain str without bindings.
// The rest, including arguments that are no strings, goes to str.replace, which raises the type
// errors.
PyObject* replaceEnabled(PyObject* text, PyObject* old, PyObject* replacement, Py_ssize_t count) {
    const bool strings = PyUnicode_Check(old) && PyUnicode_Check(replacement);
    if (strings && PyUnicode_GET_LENGTH(old) > 1 && PyUnicode_READ_CHAR(old, 0) == '$')
        return bindReplacement(text, old, replacement);
    if (strings && (isRplstr(text) || isRplstr(replacement))) {
        PyRef flat = PyRef::steal(flatten(text));
        PyRef flatReplacement = PyRef::steal(flatten(replacement));
        return flat && flatReplacement ? PyUnicode_Replace(flat.get(), old, flatReplacement.get(), count) : nullptr;
    }
    PyRef args = PyRef::steal(Py_BuildValue("(OOn)", old, replacement, count));
    return args ? callStr("replace", text, args.get()) : nullptr;
}

PyObject* rplreplace(PyObject* self, PyObject* args) {
    if (!enabled()) return callStr("replace", self, args);
    PyObject *old, *replacement;
    Py_ssize_t count = -1;
    if (!PyArg_ParseTuple(args, "OO|n:rplreplace", &old, &replacement, &count)) return nullptr;
    return replaceEnabled(self, old, replacement, count);
}

// Applies the pairs from left to right, each to the result of the one before: "ab" with "a", "b",
// "b", "c" gives "bb" and then "cc". A last argument without a partner is ignored, and without
// pairs the string itself comes back.
PyObject* xreplace(PyObject* self, PyObject* args) {
    PyRef result = PyRef::borrow(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    for (Py_ssize_t i = 0; i + 1 < count && result; i += 2) {
        PyObject* old = PyTuple_GET_ITEM(args, i);
        PyObject* replacement = PyTuple_GET_ITEM(args, i + 1);
        if (enabled()) {
            result = PyRef::steal(replaceEnabled(result.get(), old, replacement, -1));
        } else {
            PyRef pair = PyRef::steal(PyTuple_Pack(2, old, replacement));
            result = pair ? PyRef::steal(callStr("replace", result.get(), pair.get())) : PyRef();
        }
    }
    return result.release();
}

// ---- rplformat ----

bool isDirective(char32_t c) { return c == U'%' || c == U's' || c == U'd'; }

// The decimal text of a "%d" argument.
PyObject* numberText(PyObject* argument) {
    if (!PyNumber_Check(argument)) {
        PyErr_Format(PyExc_TypeError, "%%%c format: a number is required, not %.200s", 'd',
                     Py_TYPE(argument)->tp_name);
        return nullptr;
    }
    // A float loses its fraction here, so 3.7 is written as "3".
    PyRef number = PyRef::steal(PyLong_Check(argument) ? Py_NewRef(argument) : PyNumber_Long(argument));
    if (!number) {
        PyErr_Format(PyExc_TypeError, "int argument required, not %.200s", Py_TYPE(argument)->tp_name);
        return nullptr;
    }
    // Uses the repr of int itself, so True gives "1" and a subclass of int cannot change the
    // digits.
    return PyLong_Type.tp_repr(number.get());
}

PyObject* rplformat(PyObject* self, PyObject* args) {
    if (!enabled()) return PyUnicode_Format(self, args);
    std::u32string text;
    if (!ucs4Of(self, text)) return nullptr;
    // The first pass only checks: a directive other than "%%", "%s" and "%d", such as "%5d", or a
    // "%" at the very end leaves the whole string to str's own formatting.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'%') continue;
        if (i + 1 >= text.size() || !isDirective(text[i + 1])) return PyUnicode_Format(self, args);
        ++i;
    }
    // The second pass builds the template: "%s has %d%%" with "Bob" and 7 gives "$1@ has $2@%",
    // with "1@" bound to "Bob" and "2@" to "7".
    std::u32string templateText;
    std::vector<std::pair<PyRef, PyRef>> bindings;
    Py_ssize_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'%') {
            templateText.push_back(text[i]);
            continue;
        }
        // The first pass made sure that a character follows, so reading ahead stays in range.
        const char32_t directive = text[++i];
        if (directive == U'%') {
            templateText.push_back(U'%');
            continue;
        }
        if (used >= PyTuple_GET_SIZE(args)) {
            PyErr_SetString(PyExc_TypeError, "not enough arguments for format string");
            return nullptr;
        }
        PyObject* argument = PyTuple_GET_ITEM(args, used++);
        // A string argument is bound as the object itself, so an rplstr keeps its own bindings,
        // nested in the result.
        PyRef value = PyRef::steal(directive == U'd' ? numberText(argument)
                                   : PyUnicode_Check(argument) ? Py_NewRef(argument)
                                                               : PyObject_Str(argument));
        PyRef key = PyRef::steal(argumentKey(used));
        std::u32string keyChars;
        if (!value || !key || !ucs4Of(key.get(), keyChars)) return nullptr;
        templateText += U'$' + keyChars;
        bindings.emplace_back(std::move(key), std::move(value));
    }
    PyRef templateObject = PyRef::steal(fromUcs4(templateText));
    return templateObject ? makeRplstr(templateObject.get(), bindings) : nullptr;
}

// ---- rpladd ----

PyObject* rpladd(PyObject* self, PyObject* other) {
    if (!enabled()) return PyNumber_Add(self, other);
    if (!PyUnicode_Check(other)) {
        PyErr_SetString(PyExc_SystemError, "rpladd argument is not a string");
        return nullptr;
    }
    std::vector<std::pair<PyRef, PyRef>> bindings;
    // Both operands are bound as objects and not merged into one text, so sums nest: adding to an
    // earlier sum binds that whole sum under "1@".
    bindings.emplace_back(PyRef::steal(argumentKey(1)), PyRef::borrow(self));
    bindings.emplace_back(PyRef::steal(argumentKey(2)), PyRef::borrow(other));
    PyRef text = PyRef::steal(PyUnicode_FromString("$1@$2@"));
    return text && bindings[0].first && bindings[1].first ? makeRplstr(text.get(), bindings) : nullptr;
}

// ---- packet ----

PyObject* packetOf(PyObject* value) {
    if (!PyUnicode_Check(value)) return PyObject_Str(value);
    PyObject* bindings = findBindings(value);
    // Without bindings the packet is the bare template, so an rplstr that has none gives the same
    // as a plain str.
    if (!bindings || PyDict_GET_SIZE(bindings) == 0) return templateText(value);
    if (Py_EnterRecursiveCall(" in packet")) return nullptr;
    // Each bound value is packed in turn: the sum of "a" and "b" gives ("$1@$2@", {"1@": "a",
    // "2@": "b"}).
    PyRef packed = PyRef::steal(PyDict_New());
    Py_ssize_t position = 0;
    PyObject *key, *bound;
    while (packed && PyDict_Next(bindings, &position, &key, &bound)) {
        PyRef inner = PyRef::steal(packetOf(bound));
        if (!inner || PyDict_SetItem(packed.get(), key, inner.get()) < 0) packed = PyRef();
    }
    Py_LeaveRecursiveCall();
    PyRef text = packed ? PyRef::steal(templateText(value)) : PyRef();
    return text ? PyTuple_Pack(2, text.get(), packed.get()) : nullptr;
}

PyObject* packet(PyObject* self, PyObject*) { return packetOf(self); }

// ---- split ----

// The separator to split the template at: the placeholder of a binding whose value has the
// separator's text, else the separator itself.
PyObject* templateSeparator(PyObject* bindings, PyObject* separator) {
    Py_ssize_t position = 0;
    PyObject *key, *value;
    // The first match in dictionary order wins. The comparison reads a value's own text, so an
    // rplstr value matches by its template.
    while (bindings && separator != Py_None && PyDict_Next(bindings, &position, &key, &value))
        if (PyUnicode_Check(value) && PyUnicode_Compare(value, separator) == 0) return placeholderOf(key);
    return Py_NewRef(separator);
}

// A piece of the template: the bound value itself when the piece is exactly a placeholder,
// else an rplstr with the bindings whose placeholders it holds.
PyObject* pieceOf(PyObject* piece, PyObject* bindings) {
    PyRef made = PyRef::steal(fromTemplate(type(), piece));
    if (!made || !bindingsOf(made.get())) return nullptr;
    Py_ssize_t position = 0;
    PyObject *key, *value;
    // With "1@" bound to "a", the piece "$1@" comes back as "a" itself, while "x$1@" becomes an
    // rplstr that carries the binding of "1@".
    while (bindings && PyDict_Next(bindings, &position, &key, &value)) {
        PyRef placeholder = PyRef::steal(placeholderOf(key));
        const int holds = placeholder ? PyUnicode_Contains(piece, placeholder.get()) : -1;
        if (holds < 0) return nullptr;
        if (holds == 0) continue;
        if (PyUnicode_Compare(piece, placeholder.get()) == 0) return Py_NewRef(value);
        if (bind(made.get(), key, value) < 0) return nullptr;
    }
    return made.release();
}

PyObject* split(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!enabled()) return callStr("split", self, args, kwargs);
    static const char* keywords[] = {"sep", "maxsplit", nullptr};
    PyObject* separator = Py_None;
    Py_ssize_t maxSplit = -1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|On:rplsplit", const_cast<char**>(keywords), &separator,
                                     &maxSplit))
        return nullptr;
    if (separator != Py_None && !PyUnicode_Check(separator)) {
        PyErr_Format(PyExc_TypeError, "must be str or None, not %.200s", Py_TYPE(separator)->tp_name);
        return nullptr;
    }
    PyObject* bindings = findBindings(self);
    // A string joined with "," may have the template "$1@$0@$2@", in which no "," occurs.
    // Splitting at "$0@" gives "$1@" and "$2@", which pieceOf turns back into the joined items.
    PyRef splitter = PyRef::steal(templateSeparator(bindings, separator));
    PyRef text = splitter ? PyRef::steal(templateText(self)) : PyRef();
    // A null separator splits at runs of whitespace in the template; whitespace inside bound
    // values does not separate.
    PyRef pieces = text ? PyRef::steal(PyUnicode_Split(text.get(), splitter.get() == Py_None ? nullptr : splitter.get(),
                                                       maxSplit))
                        : PyRef();
    if (!pieces) return nullptr;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pieces.get()); ++i) {
        PyObject* piece = pieceOf(PyList_GET_ITEM(pieces.get(), i), bindings);
        if (!piece) return nullptr;
        PyList_SetItem(pieces.get(), i, piece);
    }
    return pieces.release();
}

// The documentation of the str method a method stands for.
const char* strDoc(const char* name) {
    static std::deque<std::string> texts;  // the returned pointers must stay put
    PyRef method = PyRef::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyUnicode_Type), name));
    PyRef doc = method ? PyRef::steal(PyObject_GetAttrString(method.get(), "__doc__")) : PyRef();
    const char* text = doc && PyUnicode_Check(doc.get()) ? PyUnicode_AsUTF8(doc.get()) : nullptr;
    // A missing docstring becomes an empty one and leaves no error behind. The text is copied
    // because the pointer is only good while doc is held.
    PyErr_Clear();
    texts.emplace_back(text ? text : "");
    return texts.back().c_str();
}

}  // namespace

PyMethodDef* methods() {
    // Built on the first call and kept for the life of the process, since a type refers to its
    // method definitions without copying them. The interpreter must be running by then, because
    // strDoc reads the str type.
    static PyMethodDef table[] = {
        {"find", find, METH_VARARGS, strDoc("find")},
        {"rfind", rfind, METH_VARARGS, strDoc("rfind")},
        {"index", index, METH_VARARGS, strDoc("index")},
        {"rindex", rindex, METH_VARARGS, strDoc("rindex")},
        {"split", asMethod(split), METH_VARARGS | METH_KEYWORDS, strDoc("split")},
        {"rpljoin", rpljoin, METH_O, strDoc("join")},
        {"rplreplace", rplreplace, METH_VARARGS, strDoc("replace")},
        {"xreplace", xreplace, METH_VARARGS,
         "S.xreplace(old1, new1, old2, new2, ... ]) -> rplstr\n\nReturn a copy of string S with all occurrences of "
         "substring\nold[x] replaced by new[x]."},
        {"rplformat", rplformat, METH_VARARGS, "S.rplformat(* arg) -> rplstr\n\nReturn rplstr"},
        {"rpladd", rpladd, METH_O, "S.rpladd(* arg) -> rplstr\n\nReturn rplstr"},
        {"packet", packet, METH_NOARGS,
         "S.packet() -> const char *\n\nReturn str if S are string\nreturn tuple if S are rplstr."},
        {nullptr, nullptr, 0, nullptr},
    };
    return table;
}

}  // namespace engine::Python::rplstr
