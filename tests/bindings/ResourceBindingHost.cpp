/*
 * Sets up the script host with the resource types and gives tests helpers for writing files and
 * naming the exception a script raises.
 */
#include "ResourceBindingHost.h"

#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"

#include <fstream>

#include "bindings/Bindings.h"

namespace engine::testing {

void ResourceBindingTest::SetUp() {
    // Registered before the base SetUp runs.
    bindings::registerBindingTypes();
    BindingTest::SetUp();
}

void ResourceBindingTest::addExtendTypes() {
    // The import returns a new reference, which steal takes over without another increment.
    Python::PyRef objectModule = Python::PyRef::steal(PyImport_ImportModule("C_object"));
    ASSERT_TRUE(objectModule);
    Python::addExtendObjectTypes(objectModule.get());
}

std::string ResourceBindingTest::writeFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string ResourceBindingTest::raised(const std::string& code) {
    std::string indented;
    // Every line is indented to sit inside the try block. Without a final newline, end is npos and
    // substr takes the rest.
    for (std::size_t start = 0; start < code.size();) {
        const std::size_t end = code.find('\n', start);
        indented += "    " + code.substr(start, end - start) + "\n";
        start = end == std::string::npos ? code.size() : end + 1;
    }
    run("try:\n" + indented + "    _raised = 'nothing'\nexcept Exception as _e:\n    _raised = type(_e).__name__");
    return evalText("_raised");
}

}  // namespace engine::testing
