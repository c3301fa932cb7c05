/*
 * Parses a script call into a fixed array of arguments and hands that array to the stub's answer
 * function.
 */
#include "script/sys/StubCall.h"

namespace engine::Python::sys {

PyObject* runStub(const Stub& stub, PyObject* args, PyObject* kwargs)
{
    // Zeroed, because omitted optional arguments are left unwritten; a format with fewer letters
    // ignores the surplus pointers.
    StubArg a[kMaxStubArgs] = {};
    int ok = stub.keywords
                 ? PyArg_ParseTupleAndKeywords(args, kwargs, stub.format, const_cast<char**>(stub.keywords), &a[0],
                                               &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8], &a[9], &a[10],
                                               &a[11])
                 : PyArg_ParseTuple(args, stub.format, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8],
                                    &a[9], &a[10], &a[11]);
    if (!ok)
        return nullptr;
    if (!stub.answer)
        Py_RETURN_NONE;
    return stub.answer(a);
}

}  // namespace engine::Python::sys
