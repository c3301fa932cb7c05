"""The ringing log: rows in a scissor node, the oldest scrolling out past its top edge."""
import C_object as C

WIDTH, HEIGHT, ROW = 320, 300, 20
BACK = (20, 40, 90)
MARK = (255, 140, 0)
FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"  # has the Chinese glyphs of the bells' names


class Panel:
    def __init__(self, scene, x, y):
        self.clip = C.CScissorNode(WIDTH, HEIGHT)
        self.clip.SetPos(x, y)
        scene.AddChild(self.clip, 5)
        self.back = C.CLayerColor(BACK[0], BACK[1], BACK[2], 255, WIDTH, HEIGHT)
        self.clip.AddChild(self.back)
        self.rows = C.CNode()                 # moved up a row for every row past the bottom
        self.clip.AddChild(self.rows, 1)
        self.kept = []                        # the rows' nodes, kept alive by the script
        self.count = 0

    def add(self, text):
        y = HEIGHT - ROW * (self.count + 1)
        mark = C.CLayerColor(MARK[0], MARK[1], MARK[2], 255, 10, ROW - 4)
        mark.SetPos(4, y + 2)
        label = C.CLabelTTF(text, FONT, 14)
        label.SetAnchorPoint(0, 0)
        label.SetPos(20, y + 2)
        self.rows.AddChild(mark)
        self.rows.AddChild(label)
        self.kept += [mark, label]
        self.count += 1
        if self.count * ROW > HEIGHT:         # the newest row stays on the bottom line
            self.rows.SetPos(0, self.count * ROW - HEIGHT)
