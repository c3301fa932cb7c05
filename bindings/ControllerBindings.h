#pragma once
// CControllerManager: the controller delegate of the scripts and the keyboard's key map.
namespace engine::bindings {

void defineControllerManagerType();

}  // namespace engine::bindings
