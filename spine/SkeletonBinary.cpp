/*
 * Parses the binary form of a skeleton into spSkeletonData, with one reader class that branches on
 * the format version. Values follow one another without names, so each must be consumed in stream
 * order even when it is then dropped. Sections refer to earlier ones by index, which is why bones
 * come first and animations last. A failed read throws up to read(), which records the error and
 * returns null, while smart pointers free what was half built. Linked meshes are noted while skins
 * are read and resolved once all the skins are there.
 */
#include "spine/SkeletonBinary.h"

#include <algorithm>
#include <cmath>

#include "spine/BinaryInput.h"

namespace spine {
namespace {

using reader::fail;

// Section order, vertex layout and type numbers depend on this value. V3_4 is not tested for by
// name: it is what remains when the tests for V3_2 and V3_6 fail.
enum class Version { V3_2, V3_4, V3_6 };

// Floats a read may expand into deform and draw-order frames, so a small file cannot ask for
// gigabytes.
constexpr size_t kFrameBudget = size_t(1) << 26;

// Serves a single read: the stream position, the frame budget and the data under construction are
// not reset, so the entry points below make a fresh object per call.
class BinaryReader {
public:
    BinaryReader(spSkeletonBinary* reader, Version version, const unsigned char* bytes, size_t length)
        : reader_(reader), v_(version), scale_(reader->scale), in_(bytes, length) {}

    // Returns data the caller owns, or null with the error stored in the reader object. State from
    // an earlier read on that object is cleared first.
    spSkeletonData* read() {
        reader_->clearFailure();
        reader_->linkedMeshes.clear();
        try {
            data_.reset(spSkeletonData_create());
            readHeader();
            readBones();
            // Here the constraints come before the slots and there is no path section. In the
            // later layout slots come first, and path constraints need them, as they target slots
            // by index.
            if (v_ == Version::V3_2) {
                readIk();
                readTransform();
                readSlots();
            } else {
                readSlots();
                readIk();
                readTransform();
                readPath();
            }
            // The default skin has no name in the stream and comes first, so when present it takes
            // index 0 in data_->skins. When it is absent, the named skins start at 0. Deform
            // timelines count skins the same way.
            if (spSkin* skin = readSkin("default", false)) data_->defaultSkin = skin;
            for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
                std::string name = in_.readName("skin");
                readSkin(name, true);
            }
            // A linked mesh may name a parent in a skin read after it, so this waits for the last
            // skin. It must still come before the animations, whose deform timelines ask for the
            // size of the attachment.
            reader::resolveLinkedMeshes(reader_, data_.get());
            // Events must be known before the animations, which refer to them by index.
            readEvents();
            for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) readAnimation(in_.readName("animation"));
            return data_.release();
        } catch (const reader::ReadError& e) {
            reader::setError(reader_, e);
            // The entries point to meshes owned by the data that is about to be thrown away, so
            // they must not remain in the reader object.
            reader_->linkedMeshes.clear();
            return nullptr;
        }
    }

private:
    // Lets the unique pointer free the data through its own dispose function, which covers each
    // exit by exception.
    struct DataDeleter {
        void operator()(spSkeletonData* d) const { spSkeletonData_dispose(d); }
    };

    // An empty hash or version is treated like a missing one. The nonessential flag read here
    // decides whether later records carry extra fields, so it has to be set before any of them is
    // read.
    void readHeader() {
        std::optional<std::string> hash = in_.readString(), version = in_.readString();
        if (hash && !hash->empty()) data_->hash = *hash, data_->hasHash = true;
        if (version && !version->empty()) data_->version = *version, data_->hasVersion = true;
        data_->width = in_.readFloat();
        data_->height = in_.readFloat();
        nonessential_ = in_.readBoolean();
        // Unused, but it must be consumed for the bones to start at the right byte.
        if (nonessential_) in_.readString();
    }

    void readBones() {
        uint32_t n = in_.readCount();
        for (uint32_t i = 0; i < n; ++i) {
            std::string name = in_.readName("bone");
            // The first bone is the root and has no parent index in the stream. For the others the
            // limit i confines the parent to bones already read, the order spSkeleton_create
            // depends on.
            spBoneData* parent = i == 0 ? nullptr : data_->bones[(size_t)in_.readIndex(i, "parent")].get();
            auto bone = std::make_unique<spBoneData>((int)i, name, parent);
            bone->rotation = in_.readFloat();
            // Lengths and positions are multiplied by the scale; rotations, scale factors and
            // shears are not.
            bone->x = in_.readFloat() * scale_;
            bone->y = in_.readFloat() * scale_;
            bone->scaleX = in_.readFloat();
            bone->scaleY = in_.readFloat();
            bone->shearX = in_.readFloat();
            bone->shearY = in_.readFloat();
            bone->length = in_.readFloat() * scale_;
            if (v_ == Version::V3_6) {
                bone->transformMode = (spTransformMode)in_.readIndex(5, "transform mode");
            } else {
                bool inheritRotation = in_.readBoolean();
                // The first flag is read into a variable because C++ does not fix the order in
                // which arguments are evaluated, and two reads in one call could swap.
                bone->transformMode = reader::transformModeFromInherit(inheritRotation, in_.readBoolean());
            }
            // An extra field that is not kept; skipping the read would shift everything after it.
            if (nonessential_) in_.readInt();
            data_->bones.push_back(std::move(bone));
        }
    }

    void readSlots() {
        uint32_t n = in_.readCount();
        for (uint32_t i = 0; i < n; ++i) {
            std::string name = in_.readName("slot");
            spBoneData* bone = data_->bones[(size_t)in_.readIndex(data_->bonesCount(), "slot bone")].get();
            auto slot = std::make_unique<spSlotData>((int)i, name, bone);
            in_.readColor(&slot->color);
            if (v_ == Version::V3_6) {
                // A braced list is evaluated from left to right, so the bytes land in stream
                // order. Four 0xFF bytes mean there is no dark colour. Otherwise the fourth is
                // ignored and alpha is 1: 255, 128, 0, 0 gives about (1, 0.5, 0).
                unsigned char rgb[4] = {in_.readByte(), in_.readByte(), in_.readByte(), in_.readByte()};
                if (!(rgb[0] == 0xFF && rgb[1] == 0xFF && rgb[2] == 0xFF && rgb[3] == 0xFF))
                    slot->darkColor = std::make_unique<spColor>(spColor{rgb[0] / 255.f, rgb[1] / 255.f, rgb[2] / 255.f, 1});
            }
            // The separate flag keeps a slot without a setup attachment apart from one whose name
            // is empty.
            if (std::optional<std::string> attachment = in_.readString())
                slot->attachmentName = *attachment, slot->hasAttachmentName = true;
            slot->blendMode = (spBlendMode)in_.readIndex(4, "blend mode");
            data_->slots.push_back(std::move(slot));
        }
    }

    // Turns indices into pointers to bones held by data_, so it can be called only after
    // readBones.
    std::vector<spBoneData*> readBoneList() {
        uint32_t n = in_.readCount();
        std::vector<spBoneData*> bones;
        for (uint32_t i = 0; i < n; ++i) bones.push_back(data_->bones[(size_t)in_.readIndex(data_->bonesCount(), "bone")].get());
        return bones;
    }
    spBoneData* readBone(const char* field) { return data_->bones[(size_t)in_.readIndex(data_->bonesCount(), field)].get(); }
    // Only 3.6 stores an order. For the others 0 puts the constraints in one group, which the
    // skeleton then sorts by kind and list position. The cap at 2^30 keeps the cast to int from
    // going negative.
    int readOrder() { return v_ == Version::V3_6 ? (int)std::min<uint32_t>(in_.readVarint(), 1u << 30) : 0; }

    void readIk() {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            auto c = std::make_unique<spIkConstraintData>(in_.readName("IK constraint"));
            c->order = readOrder();
            c->bones = readBoneList();
            c->target = readBone("target");
            c->mix = in_.readFloat();
            c->bendDirection = in_.readSByte();
            data_->ikConstraints.push_back(std::move(c));
        }
    }

    void readTransform() {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            auto c = std::make_unique<spTransformConstraintData>(in_.readName("transform constraint"));
            c->order = readOrder();
            // This format has exactly one bone per transform constraint and no count in front of
            // it.
            if (v_ == Version::V3_2) c->bones.push_back(readBone("bone"));
            else c->bones = readBoneList();
            c->target = readBone("target");
            // When these flags are not in the stream, the constraint keeps the values it was
            // created with.
            if (v_ == Version::V3_6) {
                c->local = in_.readBoolean();
                c->relative = in_.readBoolean();
            }
            c->offsetRotation = in_.readFloat();
            c->offsetX = in_.readFloat() * scale_;
            c->offsetY = in_.readFloat() * scale_;
            c->offsetScaleX = in_.readFloat();
            c->offsetScaleY = in_.readFloat();
            c->offsetShearY = in_.readFloat();
            c->rotateMix = in_.readFloat();
            c->translateMix = in_.readFloat();
            c->scaleMix = in_.readFloat();
            c->shearMix = in_.readFloat();
            data_->transformConstraints.push_back(std::move(c));
        }
    }

    void readPath() {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            auto c = std::make_unique<spPathConstraintData>(in_.readName("path constraint"));
            c->order = readOrder();
            c->bones = readBoneList();
            c->target = data_->slots[(size_t)in_.readIndex(data_->slotsCount(), "target slot")].get();
            c->positionMode = (spPositionMode)in_.readIndex(2, "position mode");
            c->spacingMode = (spSpacingMode)in_.readIndex(3, "spacing mode");
            c->rotateMode = (spRotateMode)in_.readIndex(3, "rotate mode");
            c->offsetRotation = in_.readFloat();
            c->position = in_.readFloat();
            // Only a fixed position is a length and follows the scale; otherwise the number is
            // kept as it is. At scale 0.5 a fixed position of 100 becomes 50.
            // readConstraintTimelines applies the same rule to keyed values.
            if (c->positionMode == SP_POSITION_MODE_FIXED) c->position *= scale_;
            c->spacing = in_.readFloat();
            // Length and fixed spacing are distances too, while the remaining mode is left
            // unscaled.
            if (c->spacingMode == SP_SPACING_MODE_LENGTH || c->spacingMode == SP_SPACING_MODE_FIXED) c->spacing *= scale_;
            c->rotateMix = in_.readFloat();
            c->translateMix = in_.readFloat();
            data_->pathConstraints.push_back(std::move(c));
        }
    }

    // A skin record; none when its slot count is 0 (a named skin is then kept empty).
    spSkin* readSkin(const std::string& name, bool named) {
        uint32_t slots = in_.readCount();
        if (slots == 0 && !named) return nullptr;
        spSkin* skin = spSkin_create(name.c_str());
        // The data takes ownership before any attachment is read, so a failure further down frees
        // the skin with everything already in it.
        data_->skins.emplace_back(skin);
        for (uint32_t i = 0; i < slots; ++i) {
            int slotIndex = in_.readIndex(data_->slotsCount(), "skin slot");
            for (uint32_t k = 0, n = in_.readCount(); k < n; ++k) {
                std::string key = in_.readName("attachment");
                spAttachment* attachment = readAttachment(skin, slotIndex, key);
                // 3.2.01 keeps the key even when the record yields no attachment.
                if (attachment || v_ == Version::V3_2) spSkin_addAttachment(skin, slotIndex, key.c_str(), attachment);
            }
        }
        return skin;
    }

    // Reads a vertex block of n vertices into the attachment.
    void readVertices(spVertexAttachment* attachment, uint32_t n) {
        // Counts floats, not vertices: two coordinates per vertex, whatever the number of bones
        // behind it.
        attachment->worldVerticesLength = (int)(n * 2);
        attachment->bones.clear();
        attachment->vertices.clear();
        // The || matters: 3.2 has no flag in the stream, so no boolean may be read for it.
        bool weighted = v_ == Version::V3_2 || in_.readBoolean();
        if (!weighted) {
            in_.readFloats((size_t)n * 2, scale_, &attachment->vertices);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) {
            // 3.2 stores bone counts and indices as floats, the later formats as varints.
            long long boneCount = v_ == Version::V3_2 ? truncated(in_.readFloat()) : (long long)in_.readVarint();
            // An influence takes at least 13 bytes, one for the bone index and 12 for three
            // floats. A count that cannot fit in the remaining bytes is refused before the loop
            // starts.
            if (boneCount < 0 || (uint64_t)boneCount * 13 > in_.remaining()) fail("Unexpected end of data");
            attachment->bones.push_back((int)boneCount);
            for (long long k = 0; k < boneCount; ++k) {
                long long bone = v_ == Version::V3_2 ? truncated(in_.readFloat()) : (long long)in_.readVarint();
                reader::checkBoneIndex(data_.get(), bone, attachment->name.c_str());
                // A vertex adds its bone count and then the indices to bones, and x, y and weight
                // per bone to vertices. With two bones that makes 3 integers and 6 floats. The
                // weight is not scaled.
                attachment->bones.push_back((int)bone);
                attachment->vertices.push_back(in_.readFloat() * scale_);
                attachment->vertices.push_back(in_.readFloat() * scale_);
                attachment->vertices.push_back(in_.readFloat());
            }
        }
    }

    // Drops the fraction, so 2.9 gives 2. The negated test also catches NaN, for which both
    // comparisons are false. The result -1 is then refused by the caller's own check, and the
    // range keeps the later cast to int exact.
    static long long truncated(float f) {
        if (!(f > -1e9f && f < 1e9f)) return -1;
        return (long long)f;
    }

    // Gives the caller an object to fill in either case: scratch owns the loader's attachment, or
    // a stand-alone one when the loader returned null. The return value tells which, and callers
    // return null after reading the record when it is null.
    template <class T>
    T* make(spSkin* skin, spAttachmentType type, const std::string& name, const std::string& path, std::unique_ptr<T>* scratch) {
        spAttachment* a = reader::createAttachment(reader_, skin, type, name, path);
        if (a) {
            // The cast below is valid only if the loader made the kind asked for. A plain mesh is
            // accepted for a linked one, since both are spMeshAttachment.
            if (a->type != type && !(type == SP_ATTACHMENT_LINKED_MESH && a->type == SP_ATTACHMENT_MESH)) {
                // Nothing owns the object yet, so it must be deleted before the throw.
                delete a;
                fail("Unknown attachment type: ", name);
            }
            scratch->reset(static_cast<T*>(a));
            return scratch->get();
        }
        // The loader declined it: the record is still read, then dropped.
        scratch->reset(new T(name));
        return nullptr;
    }

    // A record without a name of its own goes by its key in the skin. Null means that nothing
    // usable was read, and readSkin decides whether the key is still stored.
    spAttachment* readAttachment(spSkin* skin, int slotIndex, const std::string& key) {
        std::string name = in_.readString().value_or(key);
        int type;
        if (v_ == Version::V3_2) {
            uint32_t t = in_.readVarint();
            if (t > 5) return nullptr;
            // In 3.2 the types 2 to 5 are all meshes, so only 0 and 1 reach the switch below.
            if (t >= 2) return readMesh(skin, name, t == 3 || t == 5);  // 3 and 5: the weighted layout
            type = (int)t;
        } else {
            type = in_.readByte();
        }
        switch (type) {
            case 0: return readRegion(skin, name);
            case 1: return readBoundingBox(skin, name);
            case 2: return readMesh(skin, name, false);
            case 3: return readLinkedMesh(skin, slotIndex, name);
            case 4: return readPathAttachment(skin, name);
            case 5:
                // Here the read is given up, while in 3.4 the same number is simply an unknown
                // type.
                if (v_ == Version::V3_6) fail("Point attachments are not supported: ", name);
                return nullptr;
            case 6:
                if (v_ == Version::V3_6) return readClipping(skin, name);
                return nullptr;
            default: return nullptr;
        }
    }

    // The fields go into r, which exists even when the loader declined, and region is tested only
    // after the last of them has been read.
    spAttachment* readRegion(spSkin* skin, const std::string& name) {
        std::string path = in_.readString().value_or(name);
        std::unique_ptr<spRegionAttachment> owned;
        spRegionAttachment* region = make(skin, SP_ATTACHMENT_REGION, name, path, &owned);
        spRegionAttachment* r = owned.get();
        r->path = path;
        r->rotation = in_.readFloat();
        r->x = in_.readFloat() * scale_;
        r->y = in_.readFloat() * scale_;
        r->scaleX = in_.readFloat();
        r->scaleY = in_.readFloat();
        r->width = in_.readFloat() * scale_;
        r->height = in_.readFloat() * scale_;
        in_.readColor(&r->color);
        if (!region) return nullptr;
        // The offsets are derived from the position, size and scale read above, so this has to
        // follow them, and the loader is handed the attachment last.
        spRegionAttachment_updateOffset(region);
        spAttachmentLoader_configureAttachment(reader_->attachmentLoader, region);
        return owned.release();
    }

    spAttachment* readBoundingBox(spSkin* skin, const std::string& name) {
        std::unique_ptr<spBoundingBoxAttachment> owned;
        spBoundingBoxAttachment* box = make(skin, SP_ATTACHMENT_BOUNDING_BOX, name, name, &owned);
        spBoundingBoxAttachment* b = owned.get();
        if (v_ == Version::V3_2) {
            // The count here is of floats and not vertices, so it is already the world length: 8
            // for a box with four corners. readVertices would take the same box as 4 vertices.
            uint32_t floats = in_.readCount(4);
            in_.readFloats(floats, scale_, &b->vertices);
            b->worldVerticesLength = (int)floats;
        } else {
            readVertices(b, in_.readCount());
        }
        if (nonessential_) in_.readInt();
        if (!box) return nullptr;
        spAttachmentLoader_configureAttachment(reader_->attachmentLoader, box);
        return owned.release();
    }

    // weighted32 matters only for 3.2, where the attachment type says whether the vertices are
    // weighted. The later formats store a flag that readVertices reads.
    spAttachment* readMesh(spSkin* skin, const std::string& name, bool weighted32) {
        std::string path = in_.readString().value_or(name);
        std::unique_ptr<spMeshAttachment> owned;
        spMeshAttachment* mesh = make(skin, SP_ATTACHMENT_MESH, name, path, &owned);
        spMeshAttachment* m = owned.get();
        m->type = SP_ATTACHMENT_MESH;
        m->path = path;
        in_.readColor(&m->color);
        uint32_t n = in_.readCount(8);
        // Texture coordinates are fractions of the image and not lengths, hence the factor 1.
        in_.readFloats((size_t)n * 2, 1, &m->regionUVs);
        in_.readShorts(&m->triangles);
        if (v_ == Version::V3_2 && !weighted32) {
            in_.readFloats((size_t)n * 2, scale_, &m->vertices);
            m->worldVerticesLength = (int)(n * 2);
        } else {
            readVertices(m, n);
        }
        spMeshAttachment_updateUVs(m);
        uint32_t hull = in_.readVarint();
        // The hull is made of the mesh's own vertices, so it cannot have more of them than n. The
        // stored length counts floats: 4 hull vertices give 8.
        if (hull > n) fail("Invalid index: ", name);
        m->hullLength = (int)(hull * 2);
        if (nonessential_) {
            in_.readShorts(&m->edges);
            m->width = in_.readFloat() * scale_;
            m->height = in_.readFloat() * scale_;
        }
        // Runs once vertices and triangles are both in place, as the indices can be judged only
        // against the vertex count.
        reader::checkTriangles(m);
        if (!mesh) return nullptr;
        spAttachmentLoader_configureAttachment(reader_->attachmentLoader, mesh);
        return owned.release();
    }

    spAttachment* readLinkedMesh(spSkin* skin, int slotIndex, const std::string& name) {
        std::string path = in_.readString().value_or(name);
        std::unique_ptr<spMeshAttachment> owned;
        spMeshAttachment* mesh = make(skin, SP_ATTACHMENT_LINKED_MESH, name, path, &owned);
        spMeshAttachment* m = owned.get();
        // The loader may have returned a plain mesh, so the type is set here.
        m->type = SP_ATTACHMENT_LINKED_MESH;
        m->path = path;
        in_.readColor(&m->color);
        std::optional<std::string> skinName = in_.readString();
        // The parent goes by name, as it may not have been read yet.
        std::string parent = in_.readName("parent mesh");
        m->inheritDeform = in_.readBoolean();
        if (nonessential_) {
            m->width = in_.readFloat() * scale_;
            m->height = in_.readFloat() * scale_;
        }
        if (!mesh) return nullptr;
        // Notes the mesh by raw pointer for resolveLinkedMeshes; the skin becomes its owner when
        // the pointer is released below. The flag separates a missing skin name from an empty one,
        // which both end up as "". No geometry is read here, as the record has none.
        reader_->linkedMeshes.push_back({parent, skinName.value_or(""), skinName.has_value(), slotIndex, mesh});
        return owned.release();
    }

    spAttachment* readPathAttachment(spSkin* skin, const std::string& name) {
        std::unique_ptr<spPathAttachment> owned;
        spPathAttachment* path = make(skin, SP_ATTACHMENT_PATH, name, name, &owned);
        spPathAttachment* p = owned.get();
        p->closed = in_.readBoolean();
        p->constantSpeed = in_.readBoolean();
        uint32_t n = in_.readCount();
        readVertices(p, n);
        // A path has one length per three vertices, so 12 vertices are followed by 4 lengths. They
        // are distances and follow the scale.
        in_.readFloats(n / 3, scale_, &p->lengths);
        if (nonessential_) in_.readInt();
        return path ? owned.release() : nullptr;
    }

    spAttachment* readClipping(spSkin* skin, const std::string& name) {
        std::unique_ptr<spClippingAttachment> owned;
        spClippingAttachment* clip = make(skin, SP_ATTACHMENT_CLIPPING, name, name, &owned);
        spClippingAttachment* c = owned.get();
        // The end slot is given by index, so the slots must have been read before the skins.
        c->endSlot = data_->slots[(size_t)in_.readIndex(data_->slotsCount(), "end slot")].get();
        readVertices(c, in_.readCount());
        if (nonessential_) in_.readInt();
        if (!clip) return nullptr;
        spAttachmentLoader_configureAttachment(reader_->attachmentLoader, clip);
        return owned.release();
    }

    // The values here are defaults. An event in an animation brings its own numbers and falls back
    // to this string when it has none.
    void readEvents() {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            auto event = std::make_unique<spEventData>(in_.readName("event"));
            event->intValue = in_.readVarintSigned();
            event->floatValue = in_.readFloat();
            if (std::optional<std::string> s = in_.readString()) event->stringValue = *s, event->hasString = true;
            data_->events.push_back(std::move(event));
        }
    }

    // Reads the curve that leads from this frame to the next. Types other than 1 and 2 have no
    // further bytes and leave the frame's curve as the timeline was created with.
    void readCurve(spTimeline* timeline, int frame) {
        switch (in_.readByte()) {
            case 1: spCurveTimeline_setStepped(timeline, frame); break;
            case 2: {
                float cx1 = in_.readFloat(), cy1 = in_.readFloat(), cx2 = in_.readFloat(), cy2 = in_.readFloat();
                spCurveTimeline_setCurve(timeline, frame, cx1, cy1, cx2, cy2);
                break;
            }
            default: break;
        }
    }

    // Gathers an animation's timelines and its duration.
    struct Builder {
        spAnimation* animation;
        float duration = 0;
        // Called before the frames are read, so that a timeline already belongs to the animation
        // if a read then throws.
        spTimeline* add(spTimeline* timeline) {
            spAnimation_addTimeline(animation, timeline);
            return timeline;
        }
        // The duration is the latest last frame: timelines ending at 0.5 and 1.2 seconds give 1.2.
        // An empty timeline has no last time to ask for.
        void done(const spTimeline* timeline) {
            if (!timeline->frames.empty()) duration = std::max(duration, timeline->lastTime());
        }
    };

    // Frame loop shared by the timelines with curves. It reads the time and hands it to values,
    // which must consume exactly the rest of the frame, or the curve byte would be read from the
    // wrong place.
    template <class Values>
    void curvedFrames(spTimeline* timeline, Builder& b, Values values) {
        b.add(timeline);
        int n = timeline->framesCount();
        for (int i = 0; i < n; ++i) {
            values(i, in_.readFloat());
            // A curve joins two frames, so the last one has none: three frames carry two curves.
            if (i < n - 1) readCurve(timeline, i);
        }
        b.done(timeline);
    }

    // The budget is shared by all the animations of one read and amounts to 2^26, or 67,108,864
    // floats. Callers spend before they create the timeline, so nothing large is allocated for a
    // request that fails. Testing before subtracting keeps the unsigned value from wrapping.
    void spend(size_t floats) {
        if (floats > budget_) fail("Invalid index: ", "frames");
        budget_ -= floats;
    }

    void readSlotTimelines(Builder& b) {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            int slotIndex = in_.readIndex(data_->slotsCount(), "slot");
            for (uint32_t k = 0, timelines = in_.readCount(); k < timelines; ++k) {
                int type = in_.readByte();
                uint32_t frames = in_.readCount(4);
                // The type numbers differ by version: 3.2 uses 4 and 5 where the later formats use
                // 0 and 1.
                int attachmentType = v_ == Version::V3_2 ? 4 : 0, colorType = v_ == Version::V3_2 ? 5 : 1;
                if (type == attachmentType) {
                    spAttachmentTimeline* timeline = spAttachmentTimeline_create((int)frames);
                    timeline->index = slotIndex;
                    b.add(timeline);  // its target is set
                    for (uint32_t f = 0; f < frames; ++f) {
                        float time = in_.readFloat();
                        std::optional<std::string> name = in_.readString();
                        // A missing name is passed on as null and not as "".
                        spAttachmentTimeline_setFrame(timeline, (int)f, time, name ? name->c_str() : nullptr);
                    }
                    b.done(timeline);
                } else if (type == colorType) {
                    spTimeline* timeline = spColorTimeline_create((int)frames);
                    timeline->index = slotIndex;
                    curvedFrames(timeline, b, [&](int f, float time) {
                        spColor c;
                        in_.readColor(&c);
                        spColorTimeline_setFrame(timeline, f, time, c.r, c.g, c.b, c.a);
                    });
                } else if (v_ == Version::V3_6 && type == 2) {
                    spTimeline* timeline = spTwoColorTimeline_create((int)frames);
                    timeline->index = slotIndex;
                    curvedFrames(timeline, b, [&](int f, float time) {
                        spColor light, dark;
                        in_.readColor(&light);
                        in_.readColor(&dark);
                        spTwoColorTimeline_setFrame(timeline, f, time, light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b);
                    });
                } else {
                    // The size of an unknown timeline's frames cannot be told, so the stream
                    // cannot be followed past it.
                    fail("Invalid timeline type for a slot: ", data_->slots[(size_t)slotIndex]->name);
                }
            }
        }
    }

    void readBoneTimelines(Builder& b) {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            int boneIndex = in_.readIndex(data_->bonesCount(), "bone");
            for (uint32_t k = 0, timelines = in_.readCount(); k < timelines; ++k) {
                int type = in_.readByte();
                uint32_t frames = in_.readCount(4);
                spTimeline* timeline;
                switch (type) {
                    case 0: timeline = spRotateTimeline_create((int)frames); break;
                    case 1: timeline = spTranslateTimeline_create((int)frames); break;
                    case 2: timeline = spScaleTimeline_create((int)frames); break;
                    case 3: timeline = spShearTimeline_create((int)frames); break;
                    // This call does not return, which is why timeline is set on each path that
                    // gets past the switch.
                    default: fail("Invalid timeline type for a bone: ", data_->bones[(size_t)boneIndex]->name);
                }
                timeline->index = boneIndex;
                if (type == 0) {
                    curvedFrames(timeline, b, [&](int f, float time) { spRotateTimeline_setFrame(timeline, f, time, in_.readFloat()); });
                } else {
                    // Only translation is a distance. Scale and shear use the same frame layout, a
                    // time and two values, with a factor of 1.
                    float s = type == 1 ? scale_ : 1;
                    curvedFrames(timeline, b, [&](int f, float time) {
                        // x is read in a statement of its own, because the order of two reads
                        // within one argument list is not fixed.
                        float x = in_.readFloat() * s;
                        spTranslateTimeline_setFrame(timeline, f, time, x, in_.readFloat() * s);
                    });
                }
            }
        }
    }

    // Three groups in a fixed order: IK, transform, path. Each begins with a count, even when that
    // is 0.
    void readConstraintTimelines(Builder& b) {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            int index = in_.readIndex((long long)data_->ikConstraints.size(), "IK constraint");
            spTimeline* timeline = spIkConstraintTimeline_create((int)in_.readCount(4));
            timeline->index = index;
            curvedFrames(timeline, b, [&](int f, float time) {
                float mix = in_.readFloat();
                spIkConstraintTimeline_setFrame(timeline, f, time, mix, in_.readSByte());
            });
        }
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            int index = in_.readIndex((long long)data_->transformConstraints.size(), "transform constraint");
            spTimeline* timeline = spTransformConstraintTimeline_create((int)in_.readCount(4));
            timeline->index = index;
            curvedFrames(timeline, b, [&](int f, float time) {
                float r = in_.readFloat(), t = in_.readFloat(), s = in_.readFloat(), sh = in_.readFloat();
                spTransformConstraintTimeline_setFrame(timeline, f, time, r, t, s, sh);
            });
        }
        // 3.2 has no path constraints, so there is not even a count to read.
        if (v_ == Version::V3_2) return;
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            int index = in_.readIndex((long long)data_->pathConstraints.size(), "path constraint");
            const spPathConstraintData* c = data_->pathConstraints[(size_t)index].get();
            for (uint32_t k = 0, timelines = in_.readCount(); k < timelines; ++k) {
                int type = in_.readByte();
                uint32_t frames = in_.readCount(4);
                if (type == 0 || type == 1) {
                    spTimeline* timeline = type == 0 ? spPathConstraintPositionTimeline_create((int)frames)
                                                      : spPathConstraintSpacingTimeline_create((int)frames);
                    timeline->index = index;
                    // Keyed values follow the scaling rule of readPath, so they are in the same
                    // unit as the constraint's setup value.
                    bool scaled = type == 0 ? c->positionMode == SP_POSITION_MODE_FIXED
                                            : c->spacingMode == SP_SPACING_MODE_LENGTH || c->spacingMode == SP_SPACING_MODE_FIXED;
                    float s = scaled ? scale_ : 1;
                    curvedFrames(timeline, b,
                                 [&](int f, float time) { spPathConstraintPositionTimeline_setFrame(timeline, f, time, in_.readFloat() * s); });
                } else if (type == 2) {
                    spTimeline* timeline = spPathConstraintMixTimeline_create((int)frames);
                    timeline->index = index;
                    curvedFrames(timeline, b, [&](int f, float time) {
                        float r = in_.readFloat();
                        spPathConstraintMixTimeline_setFrame(timeline, f, time, r, in_.readFloat());
                    });
                }
                // Other types carry no timeline; their frames are not read.
            }
        }
    }

    // Nested by skin, slot and attachment name. The attachment must already be in that very skin,
    // with linked meshes resolved, because its deform length sets the size of a frame.
    void readDeformTimelines(Builder& b) {
        for (uint32_t i = 0, n = in_.readCount(); i < n; ++i) {
            const spSkin* skin = data_->skins[(size_t)in_.readIndex((long long)data_->skins.size(), "skin")].get();
            for (uint32_t k = 0, slots = in_.readCount(); k < slots; ++k) {
                int slotIndex = in_.readIndex(data_->slotsCount(), "slot");
                for (uint32_t a = 0, attachments = in_.readCount(); a < attachments; ++a) {
                    std::string name = in_.readName("attachment");
                    spAttachment* found = spSkin_getAttachment(skin, slotIndex, name.c_str());
                    // Regions and points have no vertex list to deform, and the cast below would
                    // not be valid for them.
                    if (!found || found->type == SP_ATTACHMENT_REGION || found->type == SP_ATTACHMENT_POINT)
                        fail("Attachment not found: ", name);
                    auto* attachment = static_cast<const spVertexAttachment*>(found);
                    int length = reader::deformLength(attachment);
                    uint32_t frames = in_.readCount(5);
                    // Frames are stored expanded, so a file of few bytes can ask for much memory:
                    // 1,000 frames of 200 floats cost 200,000 even if the values are left out.
                    spend((size_t)frames * (size_t)length);
                    spDeformTimeline* timeline = spDeformTimeline_create((int)frames, length);
                    timeline->index = slotIndex;
                    timeline->attachment = attachment;
                    // Declared outside the frame loop so that their memory is reused from one
                    // frame to the next.
                    std::vector<float> values, frame;
                    curvedFrames(timeline, b, [&](int f, float time) {
                        // Although it is called end, this is the number of floats stored, and
                        // start is where they begin in the deform. A 0 means that no start and no
                        // values follow, and the frame is composed from an empty list.
                        uint32_t end = in_.readVarint();
                        uint32_t start = 0;
                        values.clear();
                        if (end != 0) {
                            start = in_.readVarint();
                            if (end > (uint32_t)length) fail("Invalid index: ", name);
                            in_.readFloats(end, scale_, &values);
                        }
                        reader::composeDeform(attachment, length, start, values.data(), values.size(), &frame);
                        spDeformTimeline_setFrame(timeline, f, time, frame.data());
                    });
                }
            }
        }
    }

    void readDrawOrder(Builder& b) {
        uint32_t frames = in_.readCount(5);
        if (frames == 0) return;
        int slots = data_->slotsCount();
        // Each frame holds a full order of the slots, even if the stream lists only a few moves.
        spend((size_t)frames * (size_t)slots);
        spDrawOrderTimeline* timeline = spDrawOrderTimeline_create((int)frames, slots);
        b.add(timeline);
        std::vector<std::pair<int, int>> pairs;
        for (uint32_t f = 0; f < frames; ++f) {
            float time = in_.readFloat();
            pairs.clear();
            // A frame lists only the slots that move, each with an offset, and
            // drawOrderFromOffsets works out the full order. A frame without pairs is still
            // stored.
            for (uint32_t k = 0, n = in_.readCount(2); k < n; ++k) {
                int slotIndex = in_.readIndex(slots, "draw order slot");
                // The varint is unsigned, and the cast turns a value such as 4294967295 into -1
                // for a move in the other direction.
                pairs.emplace_back(slotIndex, (int)in_.readVarint());
            }
            std::vector<int> order = reader::drawOrderFromOffsets(slots, pairs, "draw order");
            spDrawOrderTimeline_setFrame(timeline, (int)f, time, order.data());
        }
        b.done(timeline);
    }

    void readEventTimeline(Builder& b) {
        uint32_t frames = in_.readCount(5);
        if (frames == 0) return;
        spEventTimeline* timeline = spEventTimeline_create((int)frames);
        b.add(timeline);
        for (uint32_t f = 0; f < frames; ++f) {
            float time = in_.readFloat();
            const spEventData* data = data_->events[(size_t)in_.readIndex((long long)data_->events.size(), "event")].get();
            spEvent* event = spEvent_create(time, data);
            // The event goes into the timeline before the rest of it is read, so it is not left
            // without a holder if one of the next reads throws.
            spEventTimeline_setFrame(timeline, (int)f, event);
            event->intValue = in_.readVarintSigned();
            event->floatValue = in_.readFloat();
            // The flag says whether this event has a string of its own; if not, the default from
            // the event data is copied. A string that is flagged but missing is kept as an empty
            // one.
            if (in_.readBoolean()) {
                event->stringValue = in_.readString().value_or("");
                event->hasString = true;
            } else if (data->hasString) {
                event->stringValue = data->stringValue;
                event->hasString = true;
            }
        }
        b.done(timeline);
    }

    // The unique pointer holds the animation until it is complete, so a failure part way disposes
    // of it and data_ gets no half-read entry. The calls below follow the order of the sections in
    // the stream.
    void readAnimation(const std::string& name) {
        std::unique_ptr<spAnimation, void (*)(spAnimation*)> animation(spAnimation_create(name.c_str(), 0), spAnimation_dispose);
        Builder b{animation.get()};
        readSlotTimelines(b);
        readBoneTimelines(b);
        readConstraintTimelines(b);
        readDeformTimelines(b);
        readDrawOrder(b);
        readEventTimeline(b);
        animation->timelines.shrink_to_fit();
        // Known only now that the timelines have reported their last times; the animation was
        // created with 0.
        animation->duration = b.duration;
        data_->animations.push_back(std::move(animation));
    }

    spSkeletonBinary* reader_;
    Version v_;
    // Copied when the reader is built, so the scale must be set on the reader object before the
    // read starts.
    float scale_;
    BinaryInput in_;
    bool nonessential_ = false;
    size_t budget_ = kFrameBudget;
    // Owns everything read so far, until read() releases it to the caller.
    std::unique_ptr<spSkeletonData, DataDeleter> data_;
};

}  // namespace

// Reads just the hash and version, so that a caller can look at the version before choosing a
// reader. Returns false on empty input, a failed read or an unlikely version string, and writes
// the two outputs only on success.
bool readSkeletonBinaryHeader(const unsigned char* bytes, size_t length, std::string* version, std::string* hash) {
    if (!bytes || length == 0) return false;
    try {
        BinaryInput in(bytes, length);
        std::optional<std::string> h = in.readString();
        // Looks at the number that opens the version string without consuming it. Anything above
        // 20 is taken as a sign that these bytes are not such a header, before a string is read
        // from them.
        uint32_t next = in.peekVarint();
        if (next > 20) return false;
        std::optional<std::string> v = in.readString();
        *hash = h.value_or("");
        *version = v.value_or("");
        return true;
    } catch (const reader::ReadError&) {
        return false;
    }
}

// The three entry points differ only in the Version they pass, and none checks it against the
// version string in the bytes, so the caller must pick the one that fits.
spSkeletonData* SkeletonBinaryCompatible3_2_01::readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length) {
    return BinaryReader(reader, Version::V3_2, bytes, length).read();
}

spSkeletonData* SkeletonBinaryCompatible3_4_02::readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length) {
    return BinaryReader(reader, Version::V3_4, bytes, length).read();
}

spSkeletonData* spSkeletonBinary_readSkeletonData(spSkeletonBinary* reader, const unsigned char* bytes, size_t length) {
    return BinaryReader(reader, Version::V3_6, bytes, length).read();
}

}  // namespace spine
