"""Interface widgets: a panel stretched from the block image with its borders
kept, a bar stretched along its length only, three pages to drag with their dots, a radial
progress sweep the progress actions drive, a parallax pair that drifts, and a QR code made
from a text at run time."""
import C_object as C
import C_publicEx
import C_sys

import init


class WidgetsDemo:
    def __init__(self, scene):
        self.panel = C.CScale9Sprite.CreateWithImageName("block.png")
        if self.panel:
            self.panel.SetCapInsets(16, 16, 32, 32)
            self.panel.SetContentSize(300, 80)
            self.panel.SetPos(60, 450)
            scene.AddChild(self.panel, 1)
        self.bar = C.CScale3Sprite.CreateWithImageName("block.png", True)
        if self.bar:
            self.bar.SetContentSize(300, 24)
            self.bar.SetPos(60, 380)
            scene.AddChild(self.bar, 1)
        self.pages = C.CScrollLayer()
        self.pages.SetContentSize(160, 60)
        colours = ((200, 60, 60), (60, 200, 90), (70, 110, 220))
        # The script keeps every node it made: one it drops goes with its last reference.
        self.page_layers = [C.CLayerColor(r, g, b, 255, 160, 60) for r, g, b in colours]
        if self.pages.InitWithLayers(self.page_layers, 0):
            self.pages.SetScrollPosition(460, 450)
            # A plain scroll layer follows only the touches that start in its touch area.
            self.pages.SetTouchArea(0, 0, 160, 60)
            self.pages.SetScrollEndCallback(self.turned)
            scene.AddChild(self.pages, 1)
            self.pages.SetCurrentLayer(1, True)  # counted from 0: the second page
        self.sweep = C.CProgressTimer()
        if self.sweep.InitWithFile("block.png"):
            self.sweep.SetPos(780, 480)
            scene.AddChild(self.sweep, 1)
            # From a quarter on, the sweep always covers the up-right pixel at its centre.
            self.sweep.RunAction(C.CRepeatForever(C.CSequence([C.CProgressFromTo(2.0, 25, 100), C.CDelayTime(0.5)])))
        self.parallax = C.CParallaxNode()
        self.drifting = []
        for ratio, y in ((0.5, 180), (1.0, 250)):
            block = C.CShaderSprite.CreateWithFile("block.png")
            block.SetScale(0.5)
            self.parallax.AddLayerChild(block, 1, ratio, 1.0, 620, y)
            self.drifting.append(block)
        scene.AddChild(self.parallax, 1)
        self.parallax.RunAction(C.CRepeatForever(C.CSequence([C.CMoveBy(2.0, -120, 0), C.CMoveBy(2.0, 120, 0)])))
        self.qr = None
        texture = C_sys.GenerateQRImage("https://example.org/zqgame", 96.0, errorCorrectionLevel=1)
        if texture:
            self.qr = C.CSprite.CreateWithTexture(texture)
            self.qr.SetPos(160, 200)
            scene.AddChild(self.qr, 1)
        pak = C_publicEx.CRectsPak(0, 0)
        for key in range(4):
            pak.AddNewRect(64, 32 + key * 8, key)
        pak.Pot2SizeInsert()
        init.say("demo: widgets panel %s sheet %s qr %s" % (self.panel.GetContentSize() if self.panel else None,
                                                             pak.GetBoxSize(),
                                                             self.qr.GetContentSize() if self.qr else None))

    def turned(self):
        init.say("demo: widgets page %d of %d" % (self.pages.GetCurrentLayer(), self.pages.GetTotalLayer()))


def build(layer):
    return WidgetsDemo(layer)
