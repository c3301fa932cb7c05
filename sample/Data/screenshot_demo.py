"""Screenshots: showing the page (and the S key) takes a picture of the next frame at a quarter of
its size, which the engine writes to bin/sample-shot.png in the background; the picture's
texture is then shown on the right, with where it went."""
import C_object as C

import init
from pages import FONT

KEY_S = 142
SHOT = "sample-shot.png"
SCALE = 0.25


class ScreenshotDemo:
    keys = "S take a screenshot"

    def __init__(self, layer):
        self.layer = layer
        self.blocks = []
        for index, colour in enumerate(((220, 40, 40), (250, 220, 60), (60, 200, 90))):
            block = C.CLayerColor(colour[0], colour[1], colour[2], 255, 120, 120)
            block.SetPos(60 + 140 * index, 360)
            layer.AddChild(block, 2)
            self.blocks.append(block)
        self.note = C.CLabel.CreateWithTTF("Showing the page takes a screenshot.", FONT, 22)
        self.note.SetPos(60, 160)
        layer.AddChild(self.note, 3)
        self.camera = C.CScreenShot()
        self.picture = None
        self.shots = 0
        self.asked = 0

    def take(self):
        self.asked += 1
        self.camera.GetTextureWithCallFunc(C.CCallFunc(self.taken, None), SCALE, SHOT)

    def taken(self, texture, unused):
        self.shots += 1
        width, height = (int(v) for v in texture.GetContentSizeInPixels())
        # The earlier picture, dropped, leaves the layer.
        self.picture = C.CSprite.CreateWithTexture(texture)
        self.picture.SetPos(780, 420)
        self.layer.AddChild(self.picture, 3)
        text = "shot %d: %d x %d, shown on the right, saved to bin/%s" % (self.shots, width, height, SHOT)
        self.note.SetString(text)
        init.say("screenshot_demo: " + text)

    def ready(self):
        """Every picture asked for has come back (written to its file first)."""
        return self.shots == self.asked

    def enter(self):
        self.take()

    def key(self, code):
        if code == KEY_S:
            self.take()


def build(layer):
    return ScreenshotDemo(layer)
