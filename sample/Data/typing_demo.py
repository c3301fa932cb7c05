"""Typed text in the sample: a text field attached to the window's input method, with a grey
placeholder until the player types; Enter reports the text and keeps the field attached."""
import C_object as C

import init

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class TypingDemo:
    def __init__(self, scene):
        self.field = C.CTextFieldTTF("type here", FONT, 24)
        self.field.SetPos(40, 40)
        self.field.SetTextColor(255, 255, 255, 255)
        self.field.SetDelegate(self)
        scene.AddChild(self.field, 3)
        init.say("typing_demo: field attached %d" % self.field.AttachWithIME())

    def OnInsertText(self, field, text, length):
        if text == "\n":
            init.say("typing_demo: typed %r" % field.GetString().replace("\b|", ""))
            return True
        return False


_demo = None


def add(scene):
    global _demo
    _demo = TypingDemo(scene)
