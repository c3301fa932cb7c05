"""Labels and text input: a FreeType label with stroke, shadow and a colour gradient; engine
labels (an outlined TrueType caption, a batch of two, a system-font label with a shadow); a
text field that takes the window's typed text while this page is shown, with a grey
placeholder until the player types (Enter reports the text); and an edit box that shows its
prompt until a click gives it the keys (caret, selection, Ctrl+C/X/V; Enter reports its text)."""
import C_object as C

import init
from pages import FONT


class LabelsDemo:
    keys = "Type: into the field   Click the box: edit your name"

    def __init__(self, layer):
        self.title = C.CLabelFreeType.CreateWithFreeType("zqgame", FONT, 48)
        if self.title:
            self.title.EnableStroke(2, 20, 20, 20, 255)
            self.title.EnableShadow(3, -3, 160)
            self.title.SetGradualChangeColor(255, 255, 255, 250, 220, 60)
            self.title.SetPos(600, 480)
            layer.AddChild(self.title, 3)
            text = self.title.GetString()
            letters = [i for i in range(len(text)) if self.title.GetCharacterAdvance(i)[0] > 0]
            init.say("demo: title %d letters" % len(letters))
        self.caption = C.CLabel.CreateWithTTF("engine labels", FONT, 28)
        if self.caption:
            self.caption.EnableOutline(220, 40, 40, 255, 2.0)
            self.caption.SetPos(40, 440)
            layer.AddChild(self.caption, 3)
            init.say("demo: caption %s" % self.caption.GetString())
        self.batched = [C.CLabel.CreateWithTTF("one batch", FONT, 20), C.CLabel.CreateWithTTF("two labels", FONT, 20)]
        self.batch = C.CLabelBatchNode(self.batched[0])
        self.batched[1].SetPos(130, 0)
        self.batch.AddChild(self.batched[1])
        self.batch.SetPos(40, 380)
        layer.AddChild(self.batch, 3)
        self.note = C.CLabelTTF("system font", "DejaVu Sans", 20)
        self.note.EnableShadow(2, -2, 200)
        self.note.SetPos(100, 330)
        layer.AddChild(self.note, 3)

        self.field = C.CTextFieldTTF("type here", FONT, 24)
        self.field.SetPos(40, 150)
        self.field.SetTextColor(255, 255, 255, 255)
        self.field.SetDelegate(self)
        layer.AddChild(self.field, 3)

        self.edit = C.CEditText("", FONT, 20, 220, 30)
        self.edit.SetPos(40, 220)
        self.edit.SetPrompt("click: your name")
        self.edit.SetColor(240, 240, 200)
        self.edit.SetBackgroundColorPC(40, 40, 90)
        self.edit.SetLimit(16)
        self.edit.SetDelegate(self)
        layer.AddChild(self.edit, 3)

    def enter(self):
        init.say("typing_demo: field attached %d" % self.field.AttachWithIME())

    def leave(self):
        self.field.DetachWithIME()

    def OnInsertText(self, field, text, length):
        if text == "\n":
            init.say("typing_demo: typed %r" % field.GetString().replace("\b|", ""))
            return True
        return False

    def OnEditReturn(self, edit):
        init.say("typing_demo: name %r" % edit.GetString())


def build(layer):
    return LabelsDemo(layer)
