"""The chat window in the sample: a panel with a scene of its own beside the game window. A
click there puts the marker under the pointer; the wheel slides the stripes up and down."""
import C_object as C

import init

STRIPE_STEP = 24


class ChatDemo:
    def __init__(self):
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


_demo = None


def add():
    global _demo
    _demo = ChatDemo()
