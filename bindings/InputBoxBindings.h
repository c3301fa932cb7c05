#pragma once
// CInputBox: other platforms' input panel, whose methods here parse their arguments and do
// (nearly) nothing.
namespace engine::bindings {

void defineInputBoxType();

}  // namespace engine::bindings
