#pragma once
// The FLS tools: zip to FLS conversion, the version text, and the merge of two archives.
namespace engine {

// 1 when the FLS archive was written. A null or empty flsPath replaces the zip path's suffix
// (from its last dot) by ".fls".
int FlsZip2FlsExport(const char* zipPath, const char* flsPath);
const char* FlsVersionExport();
// The number of entries taken from the added archive; 0 when there is nothing to merge, -1 when
// the base cannot be read, -2 when the added archive cannot be read, -4 when the output cannot
// be created or is one of the inputs.
int FlsMergeExport(const char* basePath, const char* addPath, const char* outPath);

}  // namespace engine
