#pragma once
// Start-up of the script bindings: fills every binding type and gives it its place in
// C_object. Runs once, before C_object is created; later calls do nothing.
namespace engine::bindings {

void registerBindingTypes();

}  // namespace engine::bindings
