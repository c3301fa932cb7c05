/*
 * Decodes the binary armature format in one pass from front to back. decodeC2B checks the
 * signature, takes the content scale and then runs through armatures, animations, textures and
 * sheet names, while C2BFields builds each record kind out of smaller reads. A short read comes
 * back as false or an empty DataPtr and climbs through the callers until the decode ends. Two
 * values outlive the record that sets them: the data version, which armatures leave for the
 * tracks, and the index width, which a movement leaves for its tracks and frames.
 */
#include "armature/C2BReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace armature {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A running sum of stored durations as a frame index; sums beyond the int range stay at its ends.
int frameIndexAt(float duration) {
    // Clamped as a double because a float cannot hold the largest int: 2147483647 would round up
    // to 2147483648, and converting that to int is undefined.
    return static_cast<int>(std::clamp<double>(duration, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Every field read fails the whole record when short; no partly read record leaves here.
class C2BFields {
public:
    C2BFields(engine::BundleReader& reader, DataReadContext& context) : in_(reader), context_(context) {}

    // Copies sizeof(T) raw bytes, so the type of the member passed in is the stored width; giving
    // such a member another size shifts the reads after it.
    template <typename T>
    bool value(T& out) { return in_.read(&out, sizeof(T), 1) == 1; }

    // T is the stored type: number<uint8_t> takes one byte and gives 0 to 255. On a short read out
    // keeps its old value.
    template <typename T>
    bool number(int& out) {
        T v;
        if (!value(v)) return false;
        out = static_cast<int>(v);
        return true;
    }

    // Movement-wide width: one byte below 256 frames, else two.
    bool wint(int& out) { return wide_ ? number<uint16_t>(out) : number<uint8_t>(out); }
    // A duration of 255 keeps one-byte indices, 256 switches to two. Must run before the
    // movement's first wint.
    void setWidthFor(int duration) { wide_ = duration >= 256; }

    // A length past the end means a cut or broken file: the record is not taken.
    bool text(std::string& out) {
        // Compared before the copy, so a broken length of up to 4 GB is neither allocated nor
        // read.
        uint32_t length;
        if (!value(length) || length > in_.remaining()) return false;
        out.assign(reinterpret_cast<const char*>(in_.current()), length);
        in_.skip(length);
        return true;
    }

    bool position(float& x, float& y) {
        if (!value(x) || !value(y)) return false;
        // Positions are scaled as they are read, so the content scale has to be in the context
        // before the first record.
        x *= context_.contentScale;
        y *= context_.contentScale;
        return true;
    }

    bool transform(NodeTransform& t) {
        uint8_t colour;
        if (!position(t.x, t.y) || !value(t.zOrder) || !value(t.skewX) || !value(t.skewY) ||
            !value(t.scaleX) || !value(t.scaleY) || !value(colour))
            return false;
        // Without the flag no colour bytes follow and the colour fields keep their defaults; with
        // it there are four, alpha first.
        if (colour == 0) return true;
        if (!number<uint8_t>(t.a) || !number<uint8_t>(t.r) || !number<uint8_t>(t.g) || !number<uint8_t>(t.b))
            return false;
        t.isUseColorInfo = true;
        return true;
    }

    DataPtr<DisplayData> display() {
        uint8_t type;
        if (!value(type)) return {};
        std::string name;
        switch (type) {
            case CS_DISPLAY_SPRITE: {
                uint8_t hasSkin;
                if (!text(name) || !value(hasSkin)) return {};
                auto sprite = makeData<SpriteDisplayData>(type, name);
                NodeTransform& skin = sprite->skinData;
                // The skin stores scale before skew, the reverse of transform(), so the two reads
                // cannot be merged.
                if (hasSkin && (!position(skin.x, skin.y) || !value(skin.scaleX) || !value(skin.scaleY) ||
                                !value(skin.skewX) || !value(skin.skewY)))
                    return {};
                return sprite;
            }
            case CS_DISPLAY_ARMATURE:
                if (!text(name)) return {};
                return makeData<ArmatureDisplayData>(name);
            case CS_DISPLAY_PARTICLE:
                if (!text(name)) return {};
                // For a file "fx/hero.c2b" the name "fire.plist" becomes "fx/fire.plist";
                // baseFolder already ends in its slash.
                return makeData<ParticleDisplayData>(context_.baseFolder + name);
            default:  // run-time slots and empty slots carry only their type
                return makeData<SpriteDisplayData>(type, std::string());
        }
    }

    DataPtr<BoneData> bone() {
        auto bone = makeData<BoneData>();
        uint8_t count;
        if (!transform(bone->transform) || !text(bone->name) || !text(bone->parentName) || !value(count))
            return {};
        for (int i = 0; i < count; ++i) {
            DataPtr<DisplayData> d = display();
            if (!d) return {};
            bone->displayDataList.push_back(std::move(d));
        }
        return bone;
    }

    DataPtr<ArmatureData> armature() {
        auto data = makeData<ArmatureData>();
        uint16_t count;
        if (!text(data->name) || !value(data->dataVersion) || !value(count)) return {};
        // Tracks are read after the armatures and go by this value, so with several armatures the
        // last one's version counts for the whole file.
        context_.dataVersion = data->dataVersion;
        for (int i = 0; i < count; ++i) {
            DataPtr<BoneData> b = bone();
            if (!b) return {};
            // The key is copied out before b is moved from. A repeated bone name replaces the
            // earlier bone.
            const std::string name = b->name;
            data->boneDataDic[name] = std::move(b);
        }
        return data;
    }

    DataPtr<FrameData> frame() {
        auto f = makeData<FrameData>();
        uint8_t isTween, paramCount;
        if (!transform(f->transform) || !number<uint8_t>(f->tweenEasing) || !value(f->displayIndex) ||
            !number<uint16_t>(f->blendSrc) || !number<uint16_t>(f->blendDst) || !value(isTween) ||
            !text(f->strEvent))
            return {};
        f->isTween = isTween != 0;
        // Below version 0.3 a frame stores its duration, otherwise its index. Just one of the two
        // is in the file, and track() must make the same choice.
        const bool durations = context_.dataVersion < 0.3f;
        if (durations ? !value(f->duration) : !wint(f->frameID)) return {};
        if (!value(paramCount)) return {};
        f->easingParams.resize(paramCount);
        if (paramCount && in_.read(f->easingParams.data(), sizeof(float), paramCount) != paramCount) return {};
        return f;
    }

    DataPtr<MovementBoneData> track() {
        auto t = makeData<MovementBoneData>();
        int count;
        if (!value(t->delay) || !text(t->name) || !wint(count)) return {};
        const bool durations = context_.dataVersion < 0.3f;
        for (int i = 0; i < count; ++i) {
            DataPtr<FrameData> f = frame();
            if (!f) return {};
            if (durations) {
                // The index is the sum of the durations before this frame: from a sum of 0,
                // durations 5, 10 and 5 give indices 0, 5 and 15.
                f->frameID = frameIndexAt(t->duration);
                t->duration += static_cast<float>(f->duration);
            }
            t->frameList.push_back(std::move(f));
        }
        // Summed durations mark only where frames start, so a copy of the last frame is appended
        // to mark the end, index 20 in that example. The cast to FrameFields copies just that base
        // part.
        if (durations && !t->frameList.empty()) {
            auto last = makeData<FrameData>();
            static_cast<FrameFields&>(*last) = *t->frameList.back();
            last->frameID = frameIndexAt(t->duration);
            t->frameList.push_back(std::move(last));
        }
        if (context_.dataVersion < 1.0f) unwrapRotations(t->frameList);
        return t;
    }

    // Shifts a skew by one full turn where neighbouring frames lie more than half a turn apart, so
    // that a tween takes the short way. Goes backwards because each corrected frame is the
    // reference for the one before it; the last frame keeps its value. With 3 followed by -3 the
    // difference is -6, so the 3 becomes about -3.28 and the difference about 0.28.
    static void unwrapRotations(std::vector<DataPtr<FrameData>>& frames) {
        auto towards = [](float& previous, float difference) {
            if (difference < -kPi || difference > kPi) previous += difference < 0 ? -2 * kPi : 2 * kPi;
        };
        for (size_t j = frames.size(); j-- > 1;) {
            NodeTransform& now = frames[j]->transform;
            NodeTransform& before = frames[j - 1]->transform;
            const float dx = now.skewX - before.skewX, dy = now.skewY - before.skewY;
            towards(before.skewX, dx);
            towards(before.skewY, dy);
        }
    }

    DataPtr<MovementData> movement() {
        auto m = makeData<MovementData>();
        uint8_t loop;
        uint16_t count;
        if (!value(loop) || !number<uint16_t>(m->duration)) return {};
        m->loop = loop != 0;
        // The duration itself is always two bytes; it sets the width for durationTween and for the
        // frame counts and indices of this movement's tracks.
        setWidthFor(m->duration);
        if (!wint(m->durationTween) || !number<uint8_t>(m->durationTo) || !value(m->scale) ||
            !number<uint8_t>(m->tweenEasing) || !text(m->name) || !value(count))
            return {};
        for (int i = 0; i < count; ++i) {
            DataPtr<MovementBoneData> t = track();
            if (!t) return {};
            const std::string name = t->name;
            m->movBoneDataDic[name] = std::move(t);
        }
        return m;
    }

    DataPtr<AnimationData> animation() {
        auto a = makeData<AnimationData>();
        uint16_t count;
        if (!text(a->name) || !value(count)) return {};
        for (int i = 0; i < count; ++i) {
            DataPtr<MovementData> m = movement();
            if (!m) return {};
            a->movementNames.push_back(m->name);
            // m is not moved, as its name is the key in the same statement. A repeated name is
            // listed twice in movementNames, while the dictionary keeps the later movement.
            a->movementDataDic[m->name] = m;
        }
        return a;
    }

    DataPtr<TextureData> texture() {
        auto t = makeData<TextureData>();
        uint8_t count;
        if (!text(t->name) || !value(t->width) || !value(t->height) || !value(t->pivotX) || !value(t->pivotY) ||
            !value(count))
            return {};
        // Sizes, pivots and contour points are kept as read, without the content scale.
        t->contourDataList.resize(count);
        for (ContourData& contour : t->contourDataList) {
            uint8_t vertices;
            if (!value(vertices)) return {};
            contour.vertexList.resize(vertices);
            for (ContourVertex& v : contour.vertexList)
                if (!value(v.x) || !value(v.y)) return {};
        }
        return t;
    }

    // Reads a counted list of records into out; false when any of them is not whole.
    template <typename T, typename Read>
    bool records(std::vector<DataPtr<T>>& out, Read read) {
        uint16_t count;
        if (!value(count)) return false;
        for (int i = 0; i < count; ++i) {
            DataPtr<T> record = (this->*read)();
            if (!record) return false;
            out.push_back(std::move(record));
        }
        return true;
    }

    // Sheet names up to the first empty one; a name without "." is its own base name.
    void images() {
        uint16_t count;
        if (!value(count)) return;
        for (int i = 0; i < count; ++i) {
            std::string name;
            if (!text(name) || name.empty()) return;
            if (!context_.autoLoadSheets) continue;
            const size_t dot = name.rfind('.');
            context_.sheetQueue.push_back(dot == std::string::npos ? name : name.substr(0, dot));
        }
    }

private:
    engine::BundleReader& in_;
    DataReadContext& context_;
    bool wide_ = false;
};

}  // namespace

void decodeC2B(engine::BundleReader& reader, DataReadContext& context) {
    char magic[4];
    // The signature is four bytes: the three letters and the literal's closing zero.
    if (reader.read(magic, 1, 4) != 4 || std::memcmp(magic, "C2B", 4) != 0) return;
    if (reader.read(&context.contentScale, 4, 1) != 1) return;
    C2BFields fields(reader, context);
    // The chain stops at the first list that fails, so the sheet names are read only after three
    // whole lists.
    if (!fields.records(context.armatures, &C2BFields::armature) ||
        !fields.records(context.animations, &C2BFields::animation) ||
        !fields.records(context.textures, &C2BFields::texture))
        return;
    fields.images();
}

}  // namespace armature
