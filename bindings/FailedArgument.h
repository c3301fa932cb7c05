#pragma once
// Which argument a failed parse tripped on. The interpreter's parser words some failures
// without the argument ("must be real number, not str" for an "f" given a text): the pending
// TypeError then gets "argument <n> (<keyword>, <value>): " in front, so the printed line
// names what the script passed where.
#include <initializer_list>

#include "script/PythonApi.h"

namespace engine::bindings {

// After a parse of the arguments and keywords by the format has failed; keywords as the
// parse took them (empty for positional-only ones). Leaves any other error as it is.
void nameFailedArgument(PyObject* args, PyObject* kwargs, const char* format,
                        std::initializer_list<const char*> keywords);

}  // namespace engine::bindings
