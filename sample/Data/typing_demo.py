"""Typed text in the sample: a text field attached to the window's input method, with a grey
placeholder until the player types; Enter reports the text and keeps the field attached. Above
it an edit box shows its prompt; a click gives it the keys (caret, selection, Ctrl+C/X/V), and
Enter reports its text and hands the keys back to the field."""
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


class NameBox:
    def __init__(self, scene):
        self.edit = C.CEditText("", FONT, 20, 220, 30)
        self.edit.SetPos(40, 110)
        self.edit.SetPrompt("click: your name")
        self.edit.SetColor(240, 240, 200)
        self.edit.SetBackgroundColorPC(40, 40, 90)
        self.edit.SetLimit(16)
        self.edit.SetDelegate(self)
        scene.AddChild(self.edit, 3)

    def OnEditReturn(self, edit):
        init.say("typing_demo: name %r" % edit.GetString())


_demo = None


def add(scene):
    global _demo
    _demo = (TypingDemo(scene), NameBox(scene))
