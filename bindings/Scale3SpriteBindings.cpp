/*
 * Gives scripts the three-piece bar sprite. The constructor and methods come from the
 * StretchBindings template, and this code supplies only the description it needs: the type object,
 * the name, and a thin forwarder for each way to build the sprite. Each forwarder picks out of the
 * shared StretchArgs the fields its form uses and passes them in the order the sprite expects.
 */
#include "bindings/Scale3SpriteBindings.h"

#include "bindings/StretchSpriteBindings.h"
#include "widgets/Scale3Sprite.h"

namespace engine::bindings {
namespace {

// Reached by the template through Scale3Kind::type(), and filled by defineScale3SpriteType.
PyTypeObject g_scale3 = blankTypeObject("CScale3Sprite", 0);

// Every form takes the orientation (True: horizontal) after the name.
struct Scale3Kind {
    using Sprite = Scale3Sprite;
    static constexpr const char* kTypeName = "CScale3Sprite";
    static PyTypeObject& type() { return g_scale3; }
    // Goes with the forwarders below, each of which that takes StretchArgs passes a.horizontal
    // right after the name.
    static constexpr bool kOriented = true;
    static Sprite* create() { return Sprite::create(); }
    static Sprite* createWithImageName(const StretchArgs& a) {
        // The flags are compared with zero, so any nonzero value counts as true.
        return Sprite::createWithImageName(a.name, a.horizontal != 0, a.repeat != 0, a.useExistFrames != 0);
    }
    static Sprite* createWithRepeatFile(const StretchArgs& a) {
        // a.repeat is not passed on here; this form takes only the orientation and the
        // cached-frames choice.
        return Sprite::createWithRepeatFile(a.name, a.horizontal != 0, a.useExistFrames != 0);
    }
    static Sprite* createWithGroupName(const StretchArgs& a) { return Sprite::createWithGroupName(a.name, a.horizontal != 0); }
    static Sprite* createWithPlist(const StretchArgs& a) {
        return Sprite::createWithPlist(a.name, a.horizontal != 0, a.antiAlias != 0);
    }
    static bool initWithImageName(Sprite& n, const StretchArgs& a) {
        // The init forms fill a sprite that already exists and report success as a bool, while the
        // create forms return a new one. Keep the arguments of each pair alike.
        return n.initWithImageName(a.name, a.horizontal != 0, a.repeat != 0, a.useExistFrames != 0);
    }
    static bool initWithRepeatFile(Sprite& n, const StretchArgs& a) {
        return n.initWithRepeatFile(a.name, a.horizontal != 0, a.useExistFrames != 0);
    }
    static bool initWithGroupName(Sprite& n, const StretchArgs& a) { return n.initWithGroupName(a.name, a.horizontal != 0); }
    static bool initWithPlist(Sprite& n, const StretchArgs& a) {
        return n.initWithPlist(a.name, a.horizontal != 0, a.antiAlias != 0);
    }
    static bool initWithResMap(Sprite& n, const StretchArgs& a) {
        // The resource map form exists only as an init and has no create partner.
        return n.initWithResMap(a.name, a.horizontal != 0, a.repeat != 0);
    }
};

using S = Methods<Scale3Sprite, "Scale3Sprite">;

}  // namespace

void defineScale3SpriteType() {
    using B = StretchBindings<Scale3Kind, S>;
    // The empty list means that the bar adds no methods to those of the template.
    PyMethodDef* table = buildTable(B::methods({}), {nodeSet()});
    defineType(g_scale3, "CScale3Sprite", table, B::init, false, true,
               "CScale3Sprite(name: str, horizontal: bool, pixelFormat: int = -1, repeat: bool = False, "
               "useExistFrames: bool = False, empty: bool = False, plistAntiAlias: bool = False)\n"
               "A bar of three pieces, its ends kept and its middle stretched along its length (horizontal True: "
               "across, False: up). name is read as a sprite sheet plist of the pieces unless empty (no pieces "
               "yet: give them with an Init method), repeat (files named by one piece, tiled) or useExistFrames "
               "(cached frames named name and the piece suffixes) says otherwise; a name that is not a plist "
               "logs the sheet's parse error and leaves a dead object. For one image file use "
               "CreateWithImageName(name, horizontal), or, in a script subclass, "
               "CScale3Sprite.__init__(self, '', True, empty=True) and then "
               "self.InitWithImageName('bar.png', True)");
}

}  // namespace engine::bindings
