/*
 * Gives scripts the nine-piece panel sprite by describing it to the StretchBindings template,
 * which supplies the constructor and the common methods. The forwarders unpack the shared
 * StretchArgs into the sprite's own create and init calls, leaving out the orientation. Two
 * methods for the centre part are added on top, and the node methods complete the table.
 */
#include "bindings/Scale9SpriteBindings.h"

#include "bindings/StretchSpriteBindings.h"
#include "widgets/Scale9Sprite.h"

namespace engine::bindings {
namespace {

// Blank until defineScale9SpriteType fills it; the template gets at it through Scale9Kind::type().
PyTypeObject g_scale9 = blankTypeObject("CScale9Sprite", 0);

// The 9-slice has no orientation: its forms take the name alone.
struct Scale9Kind {
    using Sprite = Scale9Sprite;
    static constexpr const char* kTypeName = "CScale9Sprite";
    static PyTypeObject& type() { return g_scale9; }
    // Has to agree with the forwarders below, none of which reads a.horizontal.
    static constexpr bool kOriented = false;
    static Sprite* create() { return Sprite::create(); }
    static Sprite* createWithImageName(const StretchArgs& a) {
        // repeat comes before useExistFrames. Both are plain bools, so the compiler would not
        // notice if they were swapped.
        return Sprite::createWithImageName(a.name, a.repeat != 0, a.useExistFrames != 0);
    }
    static Sprite* createWithRepeatFile(const StretchArgs& a) {
        return Sprite::createWithRepeatFile(a.name, a.useExistFrames != 0);
    }
    static Sprite* createWithGroupName(const StretchArgs& a) { return Sprite::createWithGroupName(a.name); }
    // antiAlias is passed on by the plist forms alone; the other forms drop it.
    static Sprite* createWithPlist(const StretchArgs& a) { return Sprite::createWithPlist(a.name, a.antiAlias != 0); }
    static bool initWithImageName(Sprite& n, const StretchArgs& a) {
        // Works on the existing sprite n and returns whether the pieces were set up, where the
        // create form of the same name returns a new sprite.
        return n.initWithImageName(a.name, a.repeat != 0, a.useExistFrames != 0);
    }
    static bool initWithRepeatFile(Sprite& n, const StretchArgs& a) {
        return n.initWithRepeatFile(a.name, a.useExistFrames != 0);
    }
    static bool initWithGroupName(Sprite& n, const StretchArgs& a) { return n.initWithGroupName(a.name); }
    static bool initWithPlist(Sprite& n, const StretchArgs& a) { return n.initWithPlist(a.name, a.antiAlias != 0); }
    // Passes repeat but not useExistFrames, and like the bar's version it has no create form.
    static bool initWithResMap(Sprite& n, const StretchArgs& a) { return n.initWithResMap(a.name, a.repeat != 0); }
};

using S = Methods<Scale9Sprite, "Scale9Sprite">;

}  // namespace

void defineScale9SpriteType() {
    using B = StretchBindings<Scale9Kind, S>;
    // The list handed to B::methods holds what only the panel has; the shared stretch methods come
    // from the template itself. A method that both stretch sprites need belongs there and not in
    // this list.
    PyMethodDef* table = buildTable(
        B::methods({
            S::def<"SetIsFillCenter", [](Scale9Sprite& n, bool fill) { n.setIsFillCenter(fill); }>(
                {"fill",
                 "Whether the centre part is drawn"}),
            S::def<"GetIsFillCenter", [](Scale9Sprite& n) { return n.getIsFillCenter(); }, "getIsFillCenter">(
                {nullptr,
                 "Whether the centre part is drawn"}),
        }),
        {nodeSet()});
    // B::init parses the constructor's arguments for both stretch sprites, so the signature text
    // here has to be kept in step with it by hand.
    defineType(g_scale9, "CScale9Sprite", table, B::init, false, true,
               "CScale9Sprite(name: str, pixelFormat: int = -1, repeat: bool = False, useExistFrames: bool = "
               "False, empty: bool = False, plistAntiAlias: bool = False)\n"
               "A panel of nine pieces, its corners kept, its edges and centre stretched (SetCapInsets gives the "
               "centre part of one image). name is read as a sprite sheet plist of the pieces unless empty (no "
               "pieces yet: give them with an Init method), repeat (files named by one piece, tiled) or "
               "useExistFrames (cached frames named name and the piece suffixes) says otherwise; a name that is "
               "not a plist logs the sheet's parse error and leaves a dead object. For one image file use "
               "CreateWithImageName(name), or, in a script subclass, CScale9Sprite.__init__(self, '', "
               "empty=True) and then self.InitWithImageName('panel.png')");
}

}  // namespace engine::bindings
