#pragma once
// Tests of the resource script types: the binding host with those types in C_object too.
#include "BindingTestHost.h"

namespace engine::testing {

class ResourceBindingTest : public BindingTest {
protected:
    void SetUp() override;
    // Writes the bytes to a file of the test folder and answers its full path.
    std::string writeFile(const std::string& name, const std::string& bytes);
    // Runs the statements expecting them to raise; answers the exception's type name.
    std::string raised(const std::string& code);
    // Places the 3D types in C_object, as start-up does at C_extend's place.
    void addExtendTypes();
};

}  // namespace engine::testing
