"""Off-screen drawing in the sample: a badge baked once into a render texture (a gold square
with a dark stripe) and shown through it, wobbling under a waves grid action; and a tile drawn
every frame through an inline render-target node, shown blurred in place."""
import C_object as C

import init


class OffscreenDemo:
    def __init__(self, scene):
        self.badge = C.CRenderTexture(96, 96)
        gold = C.CLayerColor(230, 180, 40, 255, 96, 96)
        stripe = C.CLayerColor(60, 30, 10, 255, 96, 24)
        stripe.SetPos(0, 36)
        self.badge.BeginWithClear(0, 0, 0, 0)
        gold.Visit()
        stripe.Visit()
        self.badge.End()
        self.badge.SetPos(880, 80)
        scene.AddChild(self.badge, 3)
        self.layers = [gold, stripe]
        self.waves = C.CWaves3D(4.0, 8, 8, 2, 6.0)
        self.badge.RunAction(C.CRepeatForever(self.waves))
        # Rendered into the node's texture each frame and shown softened where the node stands.
        self.tile = C.CRenderTargetNode(96, 96, 2)
        self.tile.SetPos(880, 200)
        teal = C.CLayerColor(40, 170, 160, 255, 64, 64)
        teal.SetPos(-32, -32)
        dot = C.CLayerColor(250, 250, 250, 255, 20, 20)
        dot.SetPos(-10, -10)
        self.tile.AddChild(teal)
        self.tile.AddChild(dot)
        self.tile.SetBlurShader(blurRadius=3.0, sampleNum=3.0)
        scene.AddChild(self.tile, 3)
        self.layers += [teal, dot]
        init.say("offscreen_demo: badge baked, waves running, blurred tile")


_demo = None


def add(scene):
    global _demo
    _demo = OffscreenDemo(scene)
