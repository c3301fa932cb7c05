#pragma once
// Which skeleton reader reads a file, by the editor version written in it: the 3.6 readers
// for the 3.6 versions, the compatible readers for 3.2.01 and 3.4.02, and the 3.4.02 readers
// for a missing or unknown version. The table never changes, so any thread may read it.
#include <cstddef>
#include <string>

#include "spine/Json.h"
#include "spine/SkeletonReader.h"

namespace spine {

struct SpineParserPair {
    spSkeletonData* (*readJson)(spSkeletonJson* reader, const Json* root);
    spSkeletonData* (*readBinary)(spSkeletonBinary* reader, const unsigned char* bytes, std::size_t length);
};

const SpineParserPair* findParsers(const std::string& version);
// Parses the document (without switching the process's locale: the JSON reader does not use
// it) and reads it with the readers of its "skeleton" "spine" version.
spSkeletonData* readSkeletonJson(spSkeletonJson* reader, const char* text, std::size_t length);
spSkeletonData* readSkeletonBinary(spSkeletonBinary* reader, const unsigned char* bytes, std::size_t length);

// 1 for ".skel", 2 for ".json" (the extension lower-cased); else "unsupport format!" and 0.
int parseType(const std::string& path);

}  // namespace spine
