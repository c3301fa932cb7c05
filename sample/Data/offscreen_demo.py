"""Render targets: a badge baked once into a render texture (a gold square with a dark stripe)
and shown through it, wobbling under a waves grid action; and a tile drawn every frame through
an inline render-target node, shown in place."""
import C_object as C

import init


def tile_node(x, y):
    """A render-target node at (x, y) that draws a teal square with a white dot each frame; the
    layers it draws are answered too, for the caller to keep."""
    tile = C.CRenderTargetNode(96, 96, 2)
    tile.SetPos(x, y)
    teal = C.CLayerColor(40, 170, 160, 255, 64, 64)
    teal.SetPos(-32, -32)
    dot = C.CLayerColor(250, 250, 250, 255, 20, 20)
    dot.SetPos(-10, -10)
    tile.AddChild(teal)
    tile.AddChild(dot)
    return tile, [teal, dot]


class OffscreenDemo:
    def __init__(self, layer):
        self.badge = C.CRenderTexture(96, 96)
        gold = C.CLayerColor(230, 180, 40, 255, 96, 96)
        stripe = C.CLayerColor(60, 30, 10, 255, 96, 24)
        stripe.SetPos(0, 36)
        self.badge.BeginWithClear(0, 0, 0, 0)
        gold.Visit()
        stripe.Visit()
        self.badge.End()
        self.badge.SetPos(300, 320)
        layer.AddChild(self.badge, 3)
        self.layers = [gold, stripe]
        self.waves = C.CWaves3D(4.0, 8, 8, 2, 6.0)
        self.badge.RunAction(C.CRepeatForever(self.waves))
        self.tile, parts = tile_node(620, 320)
        layer.AddChild(self.tile, 3)
        self.layers += parts
        init.say("offscreen_demo: badge baked, waves running, tile drawn")


def build(layer):
    return OffscreenDemo(layer)
