#pragma once
// Section key tokens of the mod format with their HashResName values (made with
// tools/find_hash_token where the keyword is not known). Shared by the mod tests and fuzz seeds.
#include "tests/modfiles/PeeKeys.h"

namespace engine::mod_keys {

using pee_keys::Key;

constexpr Key kEffects{0x14514AE0, "Hx9ni"};
constexpr Key kModel{0x31722215, "c3b"};
constexpr Key kAnimation{0x31E88325, "XiXoyB"};
constexpr Key kPee{0x699E415E, "pee"};
constexpr Key kFolder{0x8A242FFC, "P1_z8"};
constexpr Key kBounds{0xB68F6B32, "obb"};
constexpr Key kUnusedNames{0xBBF79688, "U_kJPB"};
constexpr Key kBoneEffects{0x260F88E9, "H2GAC"};
constexpr Key kModelEffects{0xA34D568F, "DgQMAF"};
constexpr Key kEffectFiles{0xEEDDB477, "iDvjfF"};

// Keys of the extension section.
constexpr Key kUVModes{0x1D496A23, "rCyfW"};
constexpr Key kUnusedNameToo{0x62D7D208, "qZNo3"};
constexpr Key kGlobalZ{0x71C66628, "Er8CCA"};
constexpr Key kAll[] = {kEffects,     kModel,       kAnimation,   kPee,        kFolder,
                        kBounds,      kUnusedNames, kBoneEffects, kModelEffects, kEffectFiles};

}  // namespace engine::mod_keys
