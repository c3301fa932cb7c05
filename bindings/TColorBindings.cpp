/*
 * Exposes the TColorManager singleton to Python scripts as the type CTColorManager.
 * defineTColorManagerType builds the method table and defines the type; a script then gets the
 * manager from GetInstance, and instance methods receive it as a C++ reference. Synchronous calls
 * go straight to the manager and convert its answer. A background load instead carries a shared
 * LoadCompletion, which holds the script's callback and parameter until the manager reports the
 * outcome. That record touches Python objects, so both its use and its deletion take the
 * interpreter lock.
 */
#include "bindings/TColorBindings.h"

#include <array>
#include <memory>

#include "bindings/BindingTypes.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "engine/renderer/TColorManager.h"
#include "script/Callable.h"
#include "script/PyRef.h"

namespace engine::bindings {

PyTypeObject CTColorManagerType = blankTypeObject("CTColorManager", 0);

namespace {

using M = Methods<TColorManager, "TColorManager">;

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(TColorManager::getInstance(), &CTColorManagerType));
}

// Leaves the manager untouched, so a script that calls Destroy can go on using the object it
// already has.
PyObject* keepManager(PyTypeObject*, PyObject*, PyObject*) { Py_RETURN_NONE; }

// The completion of an asynchronous load: callback(success, params) on the game thread, a
// bound method held weakly and looked up by name at the call.
struct LoadCompletion {
    Python::CallableObject callback;
    // Stands as None when no parameter was given, so the callback still receives two arguments.
    Python::PyRef params;
    LoadCompletion(PyObject* function, PyObject* parameters)
        : callback(function), params(Python::PyRef::borrow(parameters ? parameters : Py_None)) {}
};

// The value returned to the script is the manager's answer to the request; the outcome of the load
// itself arrives later through the callback.
PyObject* loadAsync(TColorManager& manager, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    PyObject* callback = nullptr;
    PyObject* params = Py_None;
    if (!parseArgs(args, kwargs, "sO|O", {"", "", "callbackParams"}, &name, &callback, &params)) {
        return Python::argumentError("LoadPalProjectAsync");
    }
    // Checked before anything is queued, so a wrong argument raises in the script that passed it
    // and not later, when the load completes.
    if (!PyCallable_Check(callback)) {
        PyErr_SetString(PyExc_TypeError, "LoadPalProjectAsync: the callback is not callable");
        return nullptr;
    }
    // The last holder of the load's record may be a worker: the drop takes the interpreter lock.
    std::shared_ptr<LoadCompletion> completion(new LoadCompletion(callback, params), [](LoadCompletion* c) {
        // PyGILState_Ensure may be nested, so this deleter also serves a thread that already holds
        // the lock, for example when the last copy is dropped as this function returns.
        const PyGILState_STATE state = PyGILState_Ensure();
        delete c;
        PyGILState_Release(state);
    });
    // The lambda captures the shared pointer by value. Copying it therefore changes no Python
    // reference count, which would need the interpreter lock.
    return toPython(manager.addWithConfigAsync(name, [completion](bool success) {
        const PyGILState_STATE state = PyGILState_Ensure();
        // The format passes success as the integer 1 or 0 rather than a bool, followed by the
        // stored parameter.
        completion->callback.call(nullptr, nullptr, "(BO)", success ? 1 : 0, completion->params.get());
        PyGILState_Release(state);
    }));
}

// The sprite's matrices for one colour key "red,green,blue", from three groups of twelve colour
// bytes, each divided by 255; -1 after a reported parse failure.
PyObject* addPalProject(TColorManager& manager, PyObject* args, PyObject*) {
    const char* name = nullptr;
    const char* colorKey = nullptr;
    PyObject* numbers = nullptr;
    std::array<float, 36> values{};
    // The size test runs only after a successful parse, because numbers is still null otherwise. A
    // tuple of the wrong length fails here without setting a Python error.
    bool parsed = PyArg_ParseTuple(args, "ssO!", &name, &colorKey, &PyTuple_Type, &numbers) &&
                  PyTuple_GET_SIZE(numbers) == static_cast<Py_ssize_t>(values.size());
    // Having parsed in the condition stops the loop at the first bad item, so a pending error is
    // not carried into further conversions.
    for (std::size_t i = 0; parsed && i < values.size(); ++i) {
        PyObject* item = PyTuple_GET_ITEM(numbers, static_cast<Py_ssize_t>(i));
        const long value = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
        // PyLong_AsLong answers -1 both for a real -1 and for an integer too large for a long;
        // only the pending error tells them apart.
        parsed = PyLong_Check(item) && !PyErr_Occurred();
        // 255 becomes 1.0 and 51 becomes 0.2.
        values[i] = static_cast<float>(value) / 255.0f;
    }
    if (!parsed) {
        // A wrong length or a non-integer item has set no error yet, so one is made here; an error
        // from the parser or from an overflow is kept as it is.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "AddColor: a tuple of 36 integers is required");
        reportParseFailure("AddColor");
        // Bad values give the script a number and no exception, so callers have to test for -1 as
        // well as for 0.
        return PyLong_FromLong(-1);
    }
    return PyLong_FromLong(manager.addColor(name, colorKey, values) ? 1 : 0);
}

PyObject* setRevert(TColorManager& manager, PyObject* args, PyObject*) {
    int flag = 0;
    if (!PyArg_ParseTuple(args, "i", &flag)) return Python::argumentError("SetTemplateTexRevertRGBPremultAlpha");
    manager.setRevertPremultipliedAlpha(flag);
    Py_RETURN_NONE;
}

int setShaderProgram(TColorManager& manager, std::string vertex, std::string fragment) {
    manager.setShaderProgram(vertex.c_str(), fragment.c_str());
    // The answer is a constant and tells nothing about whether the shader files could be used.
    return 2;
}

PyObject* palTexture(TColorManager& manager, std::string name) {
    // A name whose project is not in the loaded state gets a log line and None; this call does not
    // start or wait for a load.
    if (manager.getConfigState(name) != TColorManager::kStateLoaded) {
        logError("ERROR: GetPalTextureWithName Not support EnableAsync!");
        Py_RETURN_NONE;
    }
    TColorManager::TColor* color = manager.getTColor(name);
    if (!color) Py_RETURN_NONE;
    // The getter follows the manager's asynchronous switch at the time of the call, not the way
    // the project was loaded.
    return wrapTexture(manager.isAsyncEnabled() ? color->getTextureAsync() : color->getTexture());
}

}  // namespace

// Entries made with raw parse the Python arguments themselves, which lets them take a callback or
// a tuple and choose how a failure is reported. Entries made with def receive values already
// converted to C++ types.
void defineTColorManagerType() {
    PyMethodDef* table = buildTable(
        {
            M::statik<"GetInstance", getInstance>({"-> CTColorManager", "The one manager of colour tables"}),
            M::statik<"Destroy", keepManager>({"-> None", "Does nothing (the manager stays)"}),
            M::def<"LoadPalProject", [](TColorManager& m, std::string name) { return m.addWithConfig(name); }>(
                {"name",
                 "Loads a colour table project file of Resources/ (XML: tcolor, its colors with red, green and blue "
                 "lists of color name and value, its sprites of sprite name and mask texture), as the guide's "
                 "\"Colour tables\" shows; 1 when it read the file"}),
            M::raw<"LoadPalProjectAsync", loadAsync>(
                {"name: str, callback: object, callbackParams: object = None -> bool",
                 "Loads a project in the background; callback(1 or 0, callbackParams) when done"}),
            M::raw<"AddPalProject", addPalProject, "AddColor">(
                {"name: str, colorKey: str, values: tuple -> int",
                 "Adds a colour table of 36 integers 0 to 255 under the name and colour key \"r,g,b\"; 1 when added, "
                 "0 when not, -1 on bad values; such a table serves CSprite3D.SetColorEffectEx, not a 2D sprite's "
                 "SetPalProject, which needs a loaded project"}),
            M::def<"SetShaderProgram", setShaderProgram>(
                {"vertexFile, fragmentFile",
                 "Uses these shader files for recolouring; answers 2"}),
            M::raw<"SetTemplateTexRevertRGBPremultAlpha", setRevert>(
                {"flag: int -> None",
                 "Whether template textures undo premultiplied alpha"}),
            M::def<"UnloadPalProject", [](TColorManager& m, std::string name) { return m.unloadPalProject(name); }>(
                {"name",
                 "Unloads a project"}),
            M::def<"UnloadAllPalProjects", &TColorManager::unloadAllPalProjects>({nullptr, "Unloads every project"}),
            M::def<"GetPalTextureWithName", palTexture>(
                {"name",
                 "The colour table texture of a loaded project, or None"}),
        },
        {baseSet()});
    defineType(CTColorManagerType, "CTColorManager", table, emptyInit, false, true,
               "CTColorManager.GetInstance()\nThe one manager of colour tables");
}

}  // namespace engine::bindings
