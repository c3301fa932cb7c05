"""The sample's pages: the game first, then one page for each other capability of the engine.
Every page has the window to itself between a title bar at the top and a line at the bottom
that says which keys do what; Page Down and Page Up turn the pages, F1 to F12 open the first
twelve. A page is built the first time it is shown and kept, hidden, when another is shown.

ZQ_SAMPLE_TOUR=N builds every page at once, so that what they load in the background has
arrived by the time they are shown, then shows each for N frames in turn, saving each one's last
frame to ZQ_SAMPLE_CAPTURE with the page's number appended (".01", ".02", ...), and ends. A page
whose part still waits for what it shows (its ready() answering False) is held until it is ready,
at most HOLD_LIMIT seconds more: a background worker may be slow on a busy machine. The frame
limit of ZQ_SAMPLE_FRAMES holds the shown page the same way."""
import os
import time

import C_ext
import C_object as C

import init

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 960, 640
TITLE_BAR = 36   # the title bar's height, at the top of the window
KEY_BAR = 26     # the key line's height, at the bottom
BAR_COLOUR = (20, 28, 44)

HOLD_LIMIT = 60  # seconds a page is held past its frames for what it waits for
KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_F1, KEY_F12 = 22, 25, 47, 58
PAGE_KEYS = "PgDn/PgUp: next/previous page   F1-F12: page 1-12"


def text_lines(layer, count):
    """Labels of white text one under another from (60, 440), for a page to write its lines in."""
    lines = []
    for row in range(count):
        line = C.CLabel.CreateWithTTF(" ", FONT, 22)
        line.SetPos(60, 440 - 50 * row)
        layer.AddChild(line, 3)
        lines.append(line)
    return lines


class Page:
    """One page: its title, the modules whose build(layer) fill it (each answering the object it
    made, which may have enter(), leave(), key(code) and a line of keys), and their layer."""

    def __init__(self, title, *modules):
        self.title = title
        self.modules = modules
        self.layer = None
        self.parts = []

    def build(self, root):
        if self.layer is None:
            self.layer = C.CNode()
            root.AddChild(self.layer, 0)
            self.parts = [module.build(self.layer) for module in self.modules]

    def show(self, root):
        self.build(root)
        self.layer.SetVisible(True)
        self.call("enter")

    def hide(self):
        if self.layer is not None:
            self.layer.SetVisible(False)
            self.call("leave")

    def keys(self):
        return "   ".join(getattr(part, "keys", "") for part in self.parts if getattr(part, "keys", ""))

    def ready(self):
        return all(part.ready() for part in self.parts if hasattr(part, "ready"))

    def call(self, name, *args):
        for part in self.parts:
            method = getattr(part, name, None)
            if method:
                method(*args)


class Book:
    def __init__(self, pages):
        self.pages = pages
        self.current = -1
        self.scene = C.CScene()
        self.background = C.CLayerColor(30, 60, 120, 255)
        self.scene.AddChild(self.background, -1)
        self.title_bar = C.CLayerColor(BAR_COLOUR[0], BAR_COLOUR[1], BAR_COLOUR[2], 255, WIDTH, TITLE_BAR)
        self.title_bar.SetPos(0, HEIGHT - TITLE_BAR)
        self.scene.AddChild(self.title_bar, 10)
        self.title = C.CLabel.CreateWithTTF(" ", FONT, 20)
        self.title.SetPos(12, HEIGHT - TITLE_BAR + 4)
        self.scene.AddChild(self.title, 11)
        self.key_bar = C.CLayerColor(BAR_COLOUR[0], BAR_COLOUR[1], BAR_COLOUR[2], 255, WIDTH, KEY_BAR)
        self.scene.AddChild(self.key_bar, 10)
        self.key_line = C.CLabel.CreateWithTTF(" ", FONT, 15)
        self.key_line.SetPos(10, 5)
        self.key_line.SetColor(220, 220, 160)
        self.scene.AddChild(self.key_line, 11)
        self.listener = C.CEventListener(3, self.OnKey)
        director = C.CDisplayLinkDirector.GetInstance()
        director.AddEventListenerWithFixPriority(self.listener, 1)
        director.RunWithScene(self.scene)

    def build_all(self):
        """Builds every page not built yet, hidden."""
        for page in self.pages:
            if page.layer is None:
                page.build(self.scene)
                page.hide()

    def show(self, index):
        index %= len(self.pages)
        if index == self.current:
            return
        if self.current >= 0:
            self.pages[self.current].hide()
        self.current = index
        page = self.pages[index]
        page.show(self.scene)
        self.title.SetString("%d/%d  %s" % (index + 1, len(self.pages), page.title))
        self.key_line.SetString("   ".join(k for k in (page.keys(), PAGE_KEYS) if k))
        init.say("pages: page %d of %d, %s" % (index + 1, len(self.pages), page.title))

    def OnKey(self, event, pressed, code):
        if not pressed:
            return
        if code == KEY_PAGE_DOWN:
            self.show(self.current + 1)
        elif code == KEY_PAGE_UP:
            self.show(self.current - 1)
        elif KEY_F1 <= code <= KEY_F12 and code - KEY_F1 < len(self.pages):
            self.show(code - KEY_F1)
        else:
            self.pages[self.current].call("key", code)


def capture(path):
    """Writes the last frame's pixels (BGRA rows, top first, after an 8-byte width and height)."""
    width, height = (int(v) for v in C.CDisplayLinkDirector.GetInstance().GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    with open(path, "wb") as out:
        out.write(width.to_bytes(4, "little") + height.to_bytes(4, "little") + pixels)


class Hold:
    """Holds the shown page, once its frames have run, until it has been ready for two frames (so
    that the frame captured shows what it waited for), at most HOLD_LIMIT seconds."""

    def __init__(self, book):
        self.book = book
        self.restart()

    def restart(self):
        self.held_since = None
        self.was_ready = self.book.current >= 0 and self.book.pages[self.book.current].ready()

    def step(self, frames_done):
        """Called every frame; answers 'ready' or 'the time limit' when the page may be left."""
        ready = self.book.pages[self.book.current].ready()
        settled, self.was_ready = ready and self.was_ready, ready
        if not frames_done:
            return None
        if settled:
            return "ready"
        self.held_since = self.held_since or time.monotonic()
        return None if time.monotonic() - self.held_since < HOLD_LIMIT else "the time limit"


class Tour:
    """Shows each page for a number of frames, and then while it is not ready, capturing its last
    frame, then ends the game."""

    def __init__(self, book, frames, path):
        self.book = book
        self.frames = frames
        self.path = path
        self.count = 0
        self.hold = Hold(book)

    def step(self):
        self.count += 1
        why = self.hold.step(self.count >= self.frames)
        if why is None:
            return 0
        if self.count > self.frames:
            init.say("pages: page %d held %d more frames until %s" % (
                self.book.current + 1, self.count - self.frames, why))
        self.count = 0
        if self.path:
            capture("%s.%02d" % (self.path, self.book.current + 1))
        if self.book.current + 1 == len(self.book.pages):
            return 1
        self.book.show(self.book.current + 1)
        self.hold.restart()
        return 0


def tour_frames():
    return int(os.environ.get("ZQ_SAMPLE_TOUR", "0") or 0)
