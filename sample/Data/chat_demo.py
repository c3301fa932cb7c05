"""The chat window: a panel with a scene of its own beside the game window, shown while this page
is. A click there puts the marker under the pointer; the wheel slides the stripes up and down."""
import C_object as C

import init
from pages import FONT

STRIPE_STEP = 24


class ChatDemo:
    keys = "Chat window: click moves the marker, wheel slides the stripes"

    def __init__(self, layer):
        self.note = C.CLabel.CreateWithTTF("The chat window stands beside the game window, on the right.", FONT, 22)
        self.note.SetPos(40, 320)
        layer.AddChild(self.note)
        self.arrow = C.CDrawNode()
        self.arrow.DrawPolygon([(860, 300), (860, 360), (920, 330)], 250, 220, 60, 255, 0, 0, 0, 0, 0)
        layer.AddChild(self.arrow)
        self.chat = C.CChatWnd.CreateChatWnd(self, 200)
        if not self.chat:
            init.say("chat_demo: no chat window")
            return
        self.panel = C.CLayerColor(30, 40, 60, 255, 400, 2000)
        self.stripes = []
        for index in range(12):
            stripe = C.CLayerColor(60 + 12 * index, 90, 140, 255, 400, 12)
            stripe.SetPos(0, 40 + 48 * index)
            self.panel.AddChild(stripe)
            self.stripes.append(stripe)
        self.marker = C.CLayerColor(240, 200, 60, 255, 24, 24)
        self.panel.AddChild(self.marker, 1)
        self.offset = 0
        self.chat.SetRoot(self.panel)
        init.say("chat_demo: chat window %dx%d" % self.chat.GetWidthAndHeight())

    def enter(self):
        if self.chat:
            self.chat.SetShow(True)

    def leave(self):
        if self.chat:
            self.chat.SetShow(False)

    # The chat window holds its listener weakly: the module keeps this object.
    def OnMouseEvent(self, kind, button, x, y, direction, steps):
        if kind == 1:
            self.marker.SetPos(x - 12, y - 12)
        elif kind == 4 and steps:
            self.offset += STRIPE_STEP * int(steps) * (1 if direction == 0 else -1)
            for index, stripe in enumerate(self.stripes):
                stripe.SetPos(0, 40 + 48 * index + self.offset)

    def OnPosOrSizeChanged(self, side, width, height):
        init.say("chat_demo: placed on side %d, %dx%d" % (side, width, height))


def build(layer):
    return ChatDemo(layer)
