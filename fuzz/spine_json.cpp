// Spine JSON skeletons: the first byte picks the reader (3.2.01, 3.4.02, 3.6), the rest is the
// document; what a reader accepts is then posed, and a failure it can place for an author
// must say where it stands and what it expected.
#include "fuzz/FuzzSupport.h"
#include "fuzz/SpineFuzzSupport.h"
#include "spine/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace spine;
    fuzz::Input in(data, size);
    int version = in.byte() % 3;
    std::string text(in.rest());
    spAttachmentLoader loader;
    spSkeletonJson reader(&loader, false);
    Json* root = Json_create(text.data(), text.size());
    spSkeletonData* skeleton = version == 0   ? SkeletonJsonCompatible3_2_01::readSkeletonData(&reader, root)
                               : version == 1 ? SkeletonJsonCompatible3_4_02::readSkeletonData(&reader, root)
                                              : spSkeletonJson_readSkeletonDataRoot(&reader, root);
    Json_dispose(root);
    if (!skeleton && !reader.found.empty() && (reader.where.empty() || reader.expected.empty() || reader.error.empty()))
        __builtin_trap();
    if (skeleton) fuzz::poseEverything(skeleton);
    spSkeletonData_dispose(skeleton);
    return 0;
}
