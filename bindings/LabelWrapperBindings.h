#pragma once
// CLabelTTF and CLabelBMFont: the older label interfaces, whose inner label scripts never see
// among their children.
namespace engine::bindings {

void defineLabelWrapperTypes();

}  // namespace engine::bindings
