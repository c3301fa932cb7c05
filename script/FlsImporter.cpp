/*
 * Makes Python able to import modules from inside FLS archives named on its search path.
 * installFlsImporter creates the fls_import module and runs the hook source in its namespace,
 * which puts a path hook in front of the others. For a path that leads into an archive, the finder
 * opens it with flsOpen, keeps the entry names from flsNames, and hands out loaders that fetch
 * source through flsRead. The open archive lives in a capsule shared by the finder and its loaders
 * and is deleted with it.
 */
#include "script/FlsImporter.h"

#include <memory>
#include <string>
#include <vector>

#include "files/fls/FlsArchive.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python {
namespace {

// The capsule stores this pointer rather than a copy, so the string must outlive every capsule.
// PyCapsule_GetPointer compares the name, so another module's capsule is refused.
constexpr const char* kCapsuleName = "fls_import.archive";

// The hook's Python side: finding and loading go through the archive reader below.
constexpr const char* kHookSource = R"(
import sys, os, _imp
from importlib.machinery import ModuleSpec

class FlsLoader:
    def __init__(self, archive, entry, filename):
        self.archive, self.entry, self.filename = archive, entry, filename
    def create_module(self, spec):
        return None
    def get_source(self, fullname):
        return fls_import.read(self.archive, self.entry).decode('utf-8')
    def get_filename(self, fullname):
        return self.filename
    def exec_module(self, module):
        code = compile(fls_import.read(self.archive, self.entry), self.filename, 'exec', dont_inherit=True)
        exec(code, module.__dict__)

class FlsFinder:
    def __init__(self, path):
        archive_path, inner = path, ''
        while archive_path and not os.path.isfile(archive_path):
            head, tail = os.path.split(archive_path)
            if head == archive_path:
                break
            inner = tail + ('/' + inner if inner else '')
            archive_path = head
        if not os.path.isfile(archive_path):
            raise ImportError('not an FLS archive', path=path)
        self.archive = fls_import.open(archive_path)
        self.archive_path, self.prefix = archive_path, (inner + '/' if inner else '')
        self.names = set(fls_import.names(self.archive))
        if inner and not any(n.startswith(self.prefix) for n in self.names):
            raise ImportError('no such folder in the FLS archive', path=path)

    def find_spec(self, fullname, target=None):
        base = self.prefix + fullname.rpartition('.')[2]
        package_entry = base + '/__init__.py'
        if package_entry in self.names:
            filename = self.archive_path + '/' + package_entry
            spec = ModuleSpec(fullname, FlsLoader(self.archive, package_entry, filename),
                              origin=filename, is_package=True)
            spec.submodule_search_locations = [self.archive_path + '/' + base]
            spec.has_location = True
            return spec
        if base + '.py' in self.names:
            filename = self.archive_path + '/' + base + '.py'
            spec = ModuleSpec(fullname, FlsLoader(self.archive, base + '.py', filename), origin=filename)
            spec.has_location = True
            return spec
        return None

    def invalidate_caches(self):
        pass

def fls_path_hook(path):
    if not path or os.path.isdir(path):
        raise ImportError('not an FLS archive', path=path)
    return FlsFinder(path)

sys.path_hooks.insert(0, fls_path_hook)
sys.path_importer_cache.clear()
)";

// Runs when the last finder or loader lets go of the capsule.
void deleteArchive(PyObject* capsule) {
    delete static_cast<FlsArchive*>(PyCapsule_GetPointer(capsule, kCapsuleName));
}

// Null means that Python's error is already set, so callers just return null.
FlsArchive* archiveOf(PyObject* capsule) {
    return static_cast<FlsArchive*>(PyCapsule_GetPointer(capsule, kCapsuleName));
}

PyObject* flsOpen(PyObject*, PyObject* args) {
    const char* path;
    if (!PyArg_ParseTuple(args, "s:open", &path)) return nullptr;
    auto archive = std::make_unique<FlsArchive>();
    std::string error;
    if (!archive->open(path, error)) {
        // ImportError matters here: raised from a path hook it means "not mine", and Python tries
        // the next hook. Another exception type would break off the import.
        PyErr_SetString(PyExc_ImportError, error.c_str());
        return nullptr;
    }
    PyObject* capsule = PyCapsule_New(archive.get(), kCapsuleName, deleteArchive);
    // Ownership passes to the capsule only once it exists; if its creation fails, the unique_ptr
    // still deletes the archive.
    if (capsule) archive.release();
    return capsule;
}

// Entry names with '/' separators, as import paths are written.
PyObject* flsNames(PyObject*, PyObject* args) {
    PyObject* capsule;
    if (!PyArg_ParseTuple(args, "O:names", &capsule)) return nullptr;
    FlsArchive* archive = archiveOf(capsule);
    if (!archive) return nullptr;
    PyRef names = PyRef::steal(PyList_New(0));
    if (!names) return nullptr;
    for (const FlsEntry& entry : archive->entries()) {
        std::string name = entry.name;
        // Works on a copy, so the archive's own entry keeps its spelling: "ui\menu.py" is listed
        // as "ui/menu.py".
        for (char& c : name) c = c == '\\' ? '/' : c;
        PyRef text = PyRef::steal(PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
        // The list takes its own reference to each name. On failure the PyRefs release both the
        // name and the partly filled list.
        if (!text || PyList_Append(names.get(), text.get()) < 0) return nullptr;
    }
    return names.release();
}

// The entry's uncompressed bytes; a bad local header or CRC raises ImportError.
PyObject* flsRead(PyObject*, PyObject* args) {
    PyObject* capsule;
    const char* name;
    if (!PyArg_ParseTuple(args, "Os:read", &capsule, &name)) return nullptr;
    FlsArchive* archive = archiveOf(capsule);
    if (!archive) return nullptr;
    const FlsEntry* entry = archive->find(name);
    if (!entry) {
        PyErr_Format(PyExc_ImportError, "no entry %s in %s", name, archive->path().c_str());
        return nullptr;
    }
    std::vector<uint8_t> data;
    std::string error;
    if (!archive->read(*entry, data, error)) {
        PyErr_Format(PyExc_ImportError, "%s (%s in %s)", error.c_str(), name, archive->path().c_str());
        return nullptr;
    }
    // Copies the data, so the vector may go when the function returns. An empty entry gives an
    // empty bytes object.
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data.data()), static_cast<Py_ssize_t>(data.size()));
}

// The hook source calls these three by name, so a renamed entry must be changed there too.
PyMethodDef kFlsMethods[] = {
    {"open", flsOpen, METH_VARARGS, nullptr},
    {"names", flsNames, METH_VARARGS, nullptr},
    {"read", flsRead, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kFlsModule = {PyModuleDef_HEAD_INIT, "fls_import", nullptr, -1, kFlsMethods,
                          nullptr, nullptr, nullptr, nullptr};

}  // namespace

// Needs a running interpreter and its lock. Each successful call puts one more hook in front, so
// once per interpreter is enough.
bool installFlsImporter() {
    PyRef module = PyRef::steal(PyModule_Create(&kFlsModule));
    if (!module) {
        Debug::printPythonError();
        return false;
    }
    PyObject* globals = PyModule_GetDict(module.get());  // borrowed
    PyRef builtins = PyRef::borrow(PyEval_GetBuiltins());
    // The hook's functions keep this dictionary as their globals, so builtins and fls_import must
    // be in it before the source runs. PyModule_Create does not enter the module in sys.modules;
    // the entry for itself keeps it alive after the local reference goes.
    if (PyDict_SetItemString(globals, "__builtins__", builtins.get()) < 0 ||
        PyDict_SetItemString(globals, "fls_import", module.get()) < 0) {
        Debug::printPythonError();
        return false;
    }
    // Running the source installs the hook and clears the importer cache, so paths seen earlier
    // are asked again. For example, "/data/a.fls/ui" is no file, so the finder climbs to
    // "/data/a.fls" and keeps the prefix "ui/". Importing ui.menu there tries
    // "ui/menu/__init__.py" first, then "ui/menu.py", so a package wins over a module of the same
    // name.
    PyRef result = PyRef::steal(PyRun_String(kHookSource, Py_file_input, globals, globals));
    if (!result) {
        Debug::printPythonError();
        return false;
    }
    return true;
}

}  // namespace engine::Python
