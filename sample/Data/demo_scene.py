"""The sample's scene, built from script: a colour layer, two sprites of one cached texture,
a sequence of actions with a callback (which plays a sound effect), a script timer, sprites of
a sheet's frames loaded in the background, a FreeType label with stroke and shadow, engine
labels (an outlined TrueType caption, a batch of two, a system-font label with a shadow) and a
draw node's primitives."""
import os

import C_audio
import C_object as C

import init
import offscreen_demo
import typing_demo
import shader_demo
import spine_demo
import widgets_demo
import anim_demo
import armature_demo
import particles_demo
import draw3d_demo
import sprite3d_demo
import effect_demo
import particles3d_demo
import math_demo
import chat_demo
import capture_demo
import batch3d_demo


class Demo:
    def __init__(self):
        director = C.CDisplayLinkDirector.GetInstance()
        width, height = director.GetWinSize()
        self.scene = C.CScene()
        self.background = C.CLayerColor(30, 60, 120, 255)
        self.scene.AddChild(self.background, -1)

        cache = C.CTextureCache.GetInstance()
        texture = cache.AddImage("block.png")
        init.say("demo: texture cached %s" % (cache.GetTextureForKey("block.png") == texture))

        # One sprite stays at the left quarter and turns into a diamond (a slow turn played at
        # double speed); the other moves right, turns and grows.
        self.still = C.CSprite.CreateWithFile("block.png")
        self.still.SetPos(width * 0.25, height * 0.5)
        self.scene.AddChild(self.still)
        self.still.RunAction(C.CSpeed(C.CEaseSineInOut(C.CRotateTo(0.8, 45)), 2.0))
        self.mover = C.CSprite.CreateWithTexture(texture)
        self.mover.SetPos(100, 100)
        self.scene.AddChild(self.mover, 2)
        self.mover.RunAction(C.CSequence([
            C.CMoveBy(0.5, 300, 0),
            C.CCallFunc(self.Arrived, "right"),
            C.CSpawn([C.CRotateBy(0.5, 90), C.CScaleTo(0.5, 2, 2)]),
            C.CCallFunc(self.Arrived, "done"),
        ]))
        # FreeType text in the system's DejaVu Sans, and a few primitives beside it.
        self.title = C.CLabelFreeType.CreateWithFreeType("zqgame", FONT, 48)
        if self.title:
            self.title.EnableStroke(2, 20, 20, 20, 255)
            self.title.EnableShadow(3, -3, 160)
            self.title.SetGradualChangeColor(255, 255, 255, 250, 220, 60)
            self.title.SetPos(600, 540)
            self.scene.AddChild(self.title, 3)
            init.say("demo: title %d letters" % len(CHARACTERS_OF(self.title)))
        # Engine labels: an outlined caption, two labels drawn by one batch, system-font text.
        self.caption = C.CLabel.CreateWithTTF("engine labels", FONT, 28)
        if self.caption:
            self.caption.EnableOutline(220, 40, 40, 255, 2.0)
            self.caption.SetPos(40, 20)
            self.scene.AddChild(self.caption, 3)
            init.say("demo: caption %s" % self.caption.GetString())
        self.batched = [C.CLabel.CreateWithTTF("one batch", FONT, 20), C.CLabel.CreateWithTTF("two labels", FONT, 20)]
        self.batch = C.CLabelBatchNode(self.batched[0])
        self.batched[1].SetPos(130, 0)
        self.batch.AddChild(self.batched[1])
        self.batch.SetPos(40, 70)
        self.scene.AddChild(self.batch, 3)
        self.note = C.CLabelTTF("system font", "DejaVu Sans", 20)
        self.note.EnableShadow(2, -2, 200)
        self.note.SetPos(640, 34)
        self.scene.AddChild(self.note, 3)
        self.shapes = C.CDrawNode()
        self.shapes.DrawCircle(840, 380, 40, 32, 60, 200, 90, 255, solid=True)
        self.shapes.DrawSegment(560, 420, 740, 420, 4, 250, 220, 60, 255)
        self.shapes.DrawPolygon([(600, 330), (700, 330), (650, 390)], 220, 40, 40, 255, 2, 250, 250, 250, 255)
        self.scene.AddChild(self.shapes, 1)
        self.ticks = 0
        self.timer = self.scene.CreatePyCommand(self.Tick, 0.25)
        shader_demo.add(self.scene)
        offscreen_demo.add(self.scene)
        widgets_demo.add(self.scene)
        spine_demo.add(self.scene)
        typing_demo.add(self.scene)
        anim_demo.add(self.scene)
        armature_demo.add(self.scene)
        particles_demo.add(self.scene)
        draw3d_demo.add(self.scene)
        sprite3d_demo.add(self.scene)
        capture_demo.add(self.scene)
        batch3d_demo.add(self.scene)
        effect_demo.add(self.scene)
        particles3d_demo.add(self.scene)
        math_demo.add(self.scene, self.still)
        director.RunWithScene(self.scene)
        chat_demo.add()
        # Frame statistics in the top-left corner, drawn with the engine's own character image.
        director.SetDisplayStats(True, 8, 560)

        # The sheet's frames arrive in the background; its sprites appear when they are in.
        self.size = (width, height)
        C.CSpriteFrameCache.GetInstance().AddSpriteFramesWithFileAsync("frames.plist", self.SheetLoaded, 7)

    def SheetLoaded(self, param):
        frames = C.CSpriteFrameCache.GetInstance()
        width, height = self.size
        self.sun = C.CSprite.CreateWithSpriteFrameName("sun")
        self.sun.SetPos(width * 0.75, height * 0.75)
        self.sun.SetScale(2)
        self.scene.AddChild(self.sun, 3)
        self.leaf = C.CSprite.CreateWithSpriteFrame(frames.GetSpriteFrameByName("leaf"))
        self.leaf.SetPos(width * 0.75 + 80, height * 0.75)
        self.scene.AddChild(self.leaf, 3)
        init.say("demo: sheet loaded %d, leaf at %s" % (param, frames.GetSpriteFrameByName("leaf").GetRect()))
        # An advance sprite plays the sheet's frames from its configuration, reporting its key frame.
        self.glow = C.CAdvanceSprite()
        self.glow.InitWithAnimConfig("hero.xml")
        self.glow.SetPos(width * 0.75, height * 0.75 - 90)
        self.glow.SetScale(2)
        self.glow.SetKeyFrameCallback(self.KeyFrame)
        self.glow.PlayAnimation("glow", -1, None)
        self.scene.AddChild(self.glow, 3)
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


FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def CHARACTERS_OF(label):
    text = label.GetString()
    return [label.GetCharacterAdvance(i) for i in range(len(text)) if label.GetCharacterAdvance(i)[0] > 0]


_demo = None


def start():
    global _demo
    _demo = Demo()


def capture():
    """Writes the last frame's pixels (BGRA rows, top first, after an 8-byte width and height)
    to the file named by ZQ_SAMPLE_CAPTURE, when it is set."""
    path = os.environ.get("ZQ_SAMPLE_CAPTURE")
    if not path:
        return
    import C_ext
    width, height = (int(v) for v in C.CDisplayLinkDirector.GetInstance().GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    with open(path, "wb") as out:
        out.write(width.to_bytes(4, "little") + height.to_bytes(4, "little") + pixels)
