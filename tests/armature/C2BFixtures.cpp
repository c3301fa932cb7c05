#include "tests/armature/C2BFixtures.h"

namespace armature::test {
namespace {

using engine::test3d::Writer;

struct Pose {
    float x = 0, y = 0;
    int z = 0;
    float skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    std::vector<uint8_t> argb;  // empty: no colour
};

void pose(Writer& w, const Pose& p) {
    w.floats({p.x, p.y}).u32(uint32_t(p.z)).floats({p.skewX, p.skewY, p.scaleX, p.scaleY});
    w.u8(p.argb.empty() ? 0 : 1);
    for (uint8_t v : p.argb) w.u8(v);
}

Writer header(float scale) {
    Writer w;
    w.u8('C').u8('2').u8('B').u8(0).f32(scale);
    return w;
}

// Key frame of a file of version 0.3 or later; wide: the movement's W is 2.
void frame(Writer& w, const Pose& p, uint8_t easing, int display, uint16_t src, uint16_t dst, bool tween,
           const std::string& event, int index, bool wide, std::vector<float> params) {
    pose(w, p);
    w.u8(easing).u32(uint32_t(display)).u16(src).u16(dst).u8(tween).str(event);
    wide ? w.u16(uint16_t(index)) : w.u8(uint8_t(index));
    w.u8(uint8_t(params.size()));
    for (float v : params) w.f32(v);
}

}  // namespace

Bytes emptyFile() {
    Writer w = header(1);
    w.u16(0).u16(0).u16(0).u16(0);
    return w.bytes;
}

Bytes sampleFile() {
    Writer w = header(2);
    w.u16(1).str("hero").f32(1.5f).u16(3);
    pose(w, {10, -4, 3, 0.5f, 0.25f, 1.5f, 2, {}});
    w.str("root").str("").u8(7);
    w.u8(0).str("hero/arm.png").u8(1).floats({1, 2, 3, 4, 0.1f, 0.2f});
    w.u8(0).str("plain.png").u8(0);
    w.u8(1).str("weapon");
    w.u8(2).str("fire.plist");
    w.u8(3).u8(4).u8(200);
    pose(w, {1, 1, 1, 0, 0, 1, 1, {}});
    w.str("arm").str("root").u8(0);
    pose(w, {3, 5, 9, 0, 0, 1, 1, {128, 10, 20, 30}});
    w.str("arm").str("root").u8(0);

    w.u16(1).str("hero").u16(3);
    w.u8(1).u16(255).u8(254).u8(6).f32(0.5f).u8(3).str("short").u16(1);
    w.f32(0.25f).str("root").u8(2);
    frame(w, {2, 3, 4, 0.5f, 0, 1, 1, {255, 1, 2, 3}}, 0, 1, 1, 771, true, "step", 0, false, {0.1f, 0.2f});
    frame(w, {}, 7, -1, 770, 1, false, "", 254, false, {});
    w.u8(0).u16(256).u16(300).u8(0).f32(1).u8(0).str("long").u16(1);
    w.f32(0).str("root").u16(1);
    frame(w, {}, 0, 0, 1, 771, true, "", 300, true, {});
    w.u8(1).u16(1).u8(0).u8(0).f32(1).u8(0).str("short").u16(0);

    w.u16(1).str("arm").floats({10, 20, 0.25f, 0.75f}).u8(1).u8(3).floats({1, 2, 3, 4, 5, 6});
    w.u16(5).str("hero.png").str("extra.v2.png").str("noext").str("").str("after.png");
    return w.bytes;
}

Bytes trackFile(float dataVersion, const std::vector<std::pair<float, int>>& frames) {
    Writer w = header(1);
    w.u16(1).str("a").f32(dataVersion).u16(0);
    w.u16(1).str("a").u16(1);
    w.u8(1).u16(10).u8(0).u8(0).f32(1).u8(0).str("m").u16(1);
    w.f32(0).str("b").u8(uint8_t(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        pose(w, {0, 0, 0, frames[i].first, 0, 1, 1, {}});
        w.u8(0).u32(0).u16(1).u16(771).u8(1).str("");
        dataVersion < 0.3f ? w.u32(uint32_t(frames[i].second)) : w.u8(uint8_t(i));
        w.u8(0);
    }
    w.u16(0).u16(0);
    return w.bytes;
}

Bytes nestingFile(const std::vector<std::pair<std::string, std::string>>& armatures) {
    Writer w = header(1);
    w.u16(uint16_t(armatures.size()));
    for (const auto& [name, display] : armatures) {
        w.str(name).f32(1.5f).u16(1);
        pose(w, {});
        w.str("b").str("").u8(1);
        w.u8(1).str(display);
    }
    w.u16(uint16_t(armatures.size()));
    for (const auto& [name, display] : armatures) {
        w.str(name).u16(1);
        w.u8(1).u16(10).u8(0).u8(0).f32(1).u8(0).str("m").u16(1);
        w.f32(0).str("b").u8(1);
        frame(w, {}, 0, 0, 1, 771, true, "", 0, false, {});
    }
    w.u16(0).u16(0);
    return w.bytes;
}

}  // namespace armature::test
