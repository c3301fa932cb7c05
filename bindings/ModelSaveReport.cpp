/*
 * Logs why a model save wrote nothing: an unknown format is reported by its given text, and
 * otherwise the path is shown with the extension of its form.
 */
#include "bindings/ModelSaveReport.h"

#include "engine/3d/Sprite3DExport.h"
#include "engine/base/Log.h"
#include "script/StackTrace.h"

namespace engine::bindings {

void reportUnsavedModel(const char* call, const std::string& path, const std::string& format) {
    const std::string stack = Python::GetCurStackTrace();
    const Sprite3DExport::Form form = Sprite3DExport::formOf(format);
    if (form == Sprite3DExport::Form::kNone) {
        logError("ERROR: %s: found format '%s', expected \"c3t\" or \"c3b\" (or \"C3T\", \"C3B\"), py stack:\n: %s",
                 call, format.c_str(), stack.c_str());
        return;
    }
    // The path comes without an extension, so "models/hero" in the text form is logged as
    // "models/hero.c3t".
    const char* extension = form == Sprite3DExport::Form::kText ? ".c3t" : ".c3b";
    logError("ERROR: %s: %s%s was not written (a folder that is not there, or records the file cannot hold), "
             "py stack:\n: %s",
             call, path.c_str(), extension, stack.c_str());
}

}  // namespace engine::bindings
