#pragma once
// Names of the machine's devices by class, the classes numbered as the scripts know them:
// 1 network adapters, 2 display adapters, 3 CD-ROM drives, 4 mice, 5 system devices,
// 6 disk drives, 7 SCSI and RAID controllers, 8 processors. Other numbers give no names.
#include <string>
#include <vector>

namespace engine::platform {

std::vector<std::string> deviceNames(int classIndex);

}  // namespace engine::platform
