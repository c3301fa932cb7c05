#pragma once
// Binary skeleton readers of the editor versions 3.2.01, 3.4.02 and 3.6.
//
// The 3.6 layout is the 3.4.02 one with these changes: a bone's varint+ transform mode (0-4)
// in place of its two inherit booleans; after a slot's colour, its dark colour as four bytes
// (r, g, b, unused; all four 0xFF for none); a varint+ order after the name of every IK,
// transform and path constraint, and two booleans local and relative after a transform
// constraint's target; attachment type 6 clipping (varint+ end slot index, varint+ vertex count,
// vertex block, an int colour when nonessential); slot timeline types 0 attachment, 1 colour and
// 2 two-colour (per frame: float time, colour light, four bytes dark, curve unless last). Point
// attachments (type 5) are not supported: the read fails naming them.
//
// Every count is checked against the bytes left, every index against its table; a failure sets
// the reader's error and leaks nothing.
#include <string>

#include "spine/SkeletonReader.h"

namespace spine {

// The hash and version strings at the start of a binary skeleton.
bool readSkeletonBinaryHeader(const unsigned char* bytes, size_t length, std::string* version, std::string* hash);

struct SkeletonBinaryCompatible3_2_01 {
    static spSkeletonData* readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length);
};

struct SkeletonBinaryCompatible3_4_02 {
    static spSkeletonData* readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length);
};

// The 3.6 reader.
spSkeletonData* spSkeletonBinary_readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length);

}  // namespace spine
