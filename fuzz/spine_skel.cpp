// Spine binary skeletons: the first byte picks the reader (3.2.01, 3.4.02, 3.6), the rest is the
// file; its header is read too, and what a reader accepts is posed.
#include "fuzz/FuzzSupport.h"
#include "fuzz/SpineFuzzSupport.h"
#include "spine/SkeletonBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace spine;
    fuzz::Input in(data, size);
    int version = in.byte() % 3;
    std::string bytes(in.rest());
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string v, hash;
    readSkeletonBinaryHeader(p, bytes.size(), &v, &hash);
    spAttachmentLoader loader;
    spSkeletonBinary reader(&loader, false);
    spSkeletonData* skeleton = version == 0   ? SkeletonBinaryCompatible3_2_01::readSkeletonData(&reader, p, bytes.size())
                               : version == 1 ? SkeletonBinaryCompatible3_4_02::readSkeletonData(&reader, p, bytes.size())
                                              : spSkeletonBinary_readSkeletonData(&reader, p, bytes.size());
    if (skeleton) fuzz::poseEverything(skeleton);
    spSkeletonData_dispose(skeleton);
    return 0;
}
