"""Sprites and actions: two sprites of one cached texture, a sequence of actions with a callback
(which plays a sound effect), a script timer, sprites of a sheet's frames loaded in the
background, an advance sprite playing the sheet's frames, a draw node's primitives, C_math
picking and placing, and the frame statistics in the top-left corner."""
import C_audio
import C_object as C

import init
import math_demo


class SpritesDemo:
    def __init__(self, layer):
        self.layer = layer
        director = C.CDisplayLinkDirector.GetInstance()
        width, height = director.GetWinSize()
        cache = C.CTextureCache.GetInstance()
        texture = cache.AddImage("block.png")
        init.say("demo: texture cached %s" % (cache.GetTextureForKey("block.png") == texture))

        # One sprite stays at the left quarter and turns into a diamond (a slow turn played at
        # double speed); the other moves right, turns and grows.
        self.still = C.CSprite.CreateWithFile("block.png")
        self.still.SetPos(width * 0.25, height * 0.5)
        layer.AddChild(self.still)
        self.still.RunAction(C.CSpeed(C.CEaseSineInOut(C.CRotateTo(0.8, 45)), 2.0))
        self.mover = C.CSprite.CreateWithTexture(texture)
        self.mover.SetPos(100, 100)
        layer.AddChild(self.mover, 2)
        self.mover.RunAction(C.CSequence([
            C.CMoveBy(0.5, 300, 0),
            C.CCallFunc(self.Arrived, "right"),
            C.CSpawn([C.CRotateBy(0.5, 90), C.CScaleTo(0.5, 2, 2)]),
            C.CCallFunc(self.Arrived, "done"),
        ]))
        self.shapes = C.CDrawNode()
        self.shapes.DrawCircle(840, 380, 40, 32, 60, 200, 90, 255, solid=True)
        self.shapes.DrawSegment(560, 300, 740, 300, 4, 250, 220, 60, 255)
        self.shapes.DrawPolygon([(600, 330), (700, 330), (650, 390)], 220, 40, 40, 255, 2, 250, 250, 250, 255)
        layer.AddChild(self.shapes, 1)
        self.ticks = 0
        self.timer = layer.CreatePyCommand(self.Tick, 0.25)
        self.math = math_demo.MathDemo(layer, self.still)

        # The sheet's frames arrive in the background; its sprites appear when they are in.
        self.size = (width, height)
        C.CSpriteFrameCache.GetInstance().AddSpriteFramesWithFileAsync("frames.plist", self.SheetLoaded, 7)

    def enter(self):
        # Frame statistics, drawn with the engine's own character image, on this page only.
        C.CDisplayLinkDirector.GetInstance().SetDisplayStats(True, 8, 500)

    def leave(self):
        C.CDisplayLinkDirector.GetInstance().SetDisplayStats(False, 8, 500)

    def SheetLoaded(self, param):
        frames = C.CSpriteFrameCache.GetInstance()
        width, height = self.size
        self.sun = C.CSprite.CreateWithSpriteFrameName("sun")
        self.sun.SetPos(width * 0.75, height * 0.75)
        self.sun.SetScale(2)
        self.layer.AddChild(self.sun, 3)
        self.leaf = C.CSprite.CreateWithSpriteFrame(frames.GetSpriteFrameByName("leaf"))
        self.leaf.SetPos(width * 0.75 + 80, height * 0.75)
        self.layer.AddChild(self.leaf, 3)
        init.say("demo: sheet loaded %d, leaf at %s" % (param, frames.GetSpriteFrameByName("leaf").GetRect()))
        # An advance sprite plays the sheet's frames from its configuration, reporting its key frame.
        self.glow = C.CAdvanceSprite()
        self.glow.InitWithAnimConfig("hero.xml")
        self.glow.SetPos(width * 0.75, height * 0.75 - 90)
        self.glow.SetScale(2)
        self.glow.SetKeyFrameCallback(self.KeyFrame)
        self.glow.PlayAnimation("glow", -1, None)
        self.layer.AddChild(self.glow, 3)
        self.keyFrames = 0

    def KeyFrame(self, description):
        self.keyFrames += 1
        if self.keyFrames == 1:
            init.say("demo: advance sprite key frame %s of %d frames" % (description, self.glow.GetCurAnimFrameAmount()))
        return True

    def Arrived(self, where):
        x, y = self.mover.GetPos()
        init.say("demo: arrived %s at %.0f %.0f" % (where, x, y))
        # An IMA ADPCM blip; without a sound device the engine answers -1 (4294967295).
        effect = C_audio.CAudioEngine.GetInstance().PlayEffect("blip.wav")
        init.say("demo: blip %s" % ("played" if effect < 2000 else "not played (%d)" % effect))

    def Tick(self, node, dt):
        self.ticks += 1
        if self.ticks == 4:
            init.say("demo: timer ended after %d ticks" % self.ticks)
            return False
        return True


def build(layer):
    return SpritesDemo(layer)
