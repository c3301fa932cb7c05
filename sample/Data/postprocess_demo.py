"""Post-processing: the effect manager's chain over the whole window, each effect switched by its
key while this page is shown (and all of them off on the other pages). Bloom makes the left
crate glow, the scene's fog wraps the middle crate in orange, depth of field blurs what lies
behind the crates (the flat layers), radial blur streaks outwards from the centre, FXAA smooths
edges, and a custom effect (this script's own shader) turns the right third of the page grey.
Bloom, fog and the custom effect start on."""
import C_object as C

import init
from pages import FONT, HEIGHT, KEY_BAR, TITLE_BAR, WIDTH

KEY_A, KEY_B, KEY_C, KEY_D, KEY_G, KEY_R = 124, 125, 126, 127, 130, 141
FOG = (240, 150, 40)

VERTEX = """
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main() { gl_Position = a_position; TextureCoordOut = a_texCoord; }
"""
# Grey by luma, right of x = 640 and between the title bar and the key line.
GREY = """
varying vec2 TextureCoordOut;
void main() {
    vec4 c = texture2D(CC_Texture0, TextureCoordOut);
    vec2 p = TextureCoordOut;
    if (p.x > %.4f && p.y > %.4f && p.y < %.4f)
        c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    gl_FragColor = vec4(c.rgb, 1.0);
}
""" % (640.0 / WIDTH, float(KEY_BAR) / HEIGHT, float(HEIGHT - TITLE_BAR) / HEIGHT)


def crate(layer, x):
    model = C.CSprite3D("crate.c3t")
    model.SetScale(56)
    model.SetRotation3D(25, 40, 0)
    model.SetPos(x, 330)
    # 3D lists draw before the scene's 2D layers: the crate draws in the list after them.
    model.SetIsNoDepthTest(1)
    layer.AddChild(model, 1)
    return model


class PostProcessDemo:
    keys = "B bloom  G fog  D depth  R radial  A FXAA  C custom"

    def __init__(self, layer):
        effects = C.CGlobalEffectManager.GetInstance()
        self.glowing = crate(layer, 160)
        self.glowing.EnableBloom(True, "crate")
        self.fogged = crate(layer, 400)
        # The scene's fog, thick at the crate's depth; only materials with fog on draw in it.
        effects.SetFogParams(FOG[0], FOG[1], FOG[2], fogStart=-600.0, fogEnd=100.0)
        # The squares the custom effect turns grey.
        self.squares = []
        for index, colour in enumerate(((220, 40, 40), (60, 200, 90), (250, 220, 60))):
            square = C.CLayerColor(colour[0], colour[1], colour[2], 255, 80, 80)
            square.SetPos(760, 150 + 120 * index)
            layer.AddChild(square, 2)
            self.squares.append(square)
        self.grey = C.CShaderState.CreateFromSource(VERTEX, GREY)
        # Each effect: its name, its key, whether it starts on, and what switches it on and off.
        self.effects = [
            ["bloom", KEY_B, True, lambda: effects.EnableBloomEffect(radius=10.0, sigma=3.5, amount=0.6),
             effects.DisableBloomEffect],
            ["fog", KEY_G, True, lambda: self.fogged.EnableFog(True, "crate"),
             lambda: self.fogged.EnableFog(False, "crate")],
            ["depth of field", KEY_D, False, effects.EnableDofEffect, effects.DisableDofEffect],
            ["radial blur", KEY_R, False, lambda: effects.EnableRadialBlurEffect(sampleDist=1.0, sampleStrength=2.0),
             effects.DisableRadialBlurEffect],
            ["FXAA", KEY_A, False, effects.EnableFxaaEffect, effects.DisableFxaaEffect],
            ["custom grey", KEY_C, True, lambda: effects.EnableCustomEffect("grey", self.grey),
             lambda: effects.DisableCustomEffect("grey")],
        ]
        self.label = C.CLabel.CreateWithTTF(" ", FONT, 18)
        self.label.SetPos(40, 110)
        layer.AddChild(self.label, 3)
        self.shown = False

    def report(self):
        text = ", ".join("%s %s" % (name, "on" if on else "off") for name, _, on, _, _ in self.effects)
        self.label.SetString(text)
        init.say("postprocess_demo: " + text)

    def enter(self):
        self.shown = True
        for _, _, on, enable, _ in self.effects:
            if on:
                enable()
        self.report()

    # The effects are the whole window's: the other pages go without them.
    def leave(self):
        if self.shown:
            for _, _, on, _, disable in self.effects:
                if on:
                    disable()
        self.shown = False

    def key(self, code):
        for effect in self.effects:
            if effect[1] == code:
                effect[2] = not effect[2]
                (effect[3] if effect[2] else effect[4])()
                self.report()


def build(layer):
    return PostProcessDemo(layer)
