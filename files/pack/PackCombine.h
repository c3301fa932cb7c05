#pragma once
// Patching installed packs: merge a pack of changed entries into a pack, or one cpak into another.
namespace engine {

bool CCf_BeginCombinePak();
// 1 when every element was taken and the destination was rewritten, else 0.
int CCf_CombinePak(const char* dest, const char* add);
void CCf_EndCombinePak();
// 1 when the union of both record sets was written to the destination (its records win).
int CCf_CombineCpak(const char* dest, const char* src);

}  // namespace engine
