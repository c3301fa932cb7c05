"""The game: a hero on a tile map island. A click walks the hero to the clicked cell along the
route the map searches around rocks and water; the arrow keys step one cell. Reaching the gem
scores, bursts particles and plays a sound, and the gem moves on. The panel on the right shows
the score, a progress bar of the gems found, where the hero stands and the route it took.

The map's files (map/island.*, map/imgs/) are written by tools/make_sample_map.py; the map
module map.py hands this module the map's touches and the hero's cells."""
import C_audio
import C_map
import C_object as C

import init
import pages

MAP_NAME = "island"
START_CELL = (10, 10)
GEMS = [(19, 14), (26, 6), (40, 12), (22, 40), (52, 35), (8, 45)]
WALK_SPEED = 1.0
KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN = 26, 27, 28, 29
STEPS = {KEY_LEFT: (-1, 0), KEY_RIGHT: (1, 0), KEY_UP: (0, 1), KEY_DOWN: (0, -1)}
PANEL_X = 716


class Hero(C.CSprite):
    """The hero's sprite; the map calls MoveEnd on it when a walk ends."""

    def __init__(self, game):
        C.CSprite.__init__(self)
        self.InitWithFile("block.png")
        self.SetScale(0.5)
        self.game = game

    def MoveEnd(self, direction):
        self.game.stopped()


class Game:
    keys = "Click: walk there   Arrows: step one cell"

    def __init__(self, layer):
        self.manager = C_map.CMapSceneManager.GetInstance()
        self.cell = self.manager.GetMapScale() * self.manager.GetMapUnit()
        self.world = C.CNode()
        layer.AddChild(self.world, 0)
        self.hero = Hero(self)
        self.hero.SetPos(*self.centre(START_CELL))
        self.active = False
        self.score = 0
        self.bursts = []
        entered = self.manager.EnterScene(self.world, MAP_NAME, self.hero)
        self.map = self.manager.GetCurrentMap() if entered else None
        if self.map:
            self.map.AddChild(self.hero, 10)
        width, height = self.map.GetMapSize() if self.map else (0, 0)
        init.say("game: entered %s %d, %d x %d points" % (MAP_NAME, entered, width, height))
        self.build_panel(layer)
        self.gem = C.CSprite.CreateWithFile("frames.png")
        self.gem.SetTextureRect(0, 0, 32, 32)
        if self.map:
            self.map.AddChild(self.gem, 5)
        self.place_gem()

    def build_panel(self, layer):
        top = pages.HEIGHT - pages.TITLE_BAR
        self.panel = C.CLayerColor(24, 34, 56, 255, pages.WIDTH - PANEL_X, top - pages.KEY_BAR)
        self.panel.SetPos(PANEL_X, pages.KEY_BAR)
        layer.AddChild(self.panel, 1)
        left = PANEL_X + 14
        self.score_label = self.label(layer, 24, left, top - 50)
        self.bar = C.CProgressTimer()
        if self.bar.InitWithFile("block.png"):
            self.bar.SetType(1)
            self.bar.SetMidpoint(0, 0.5)
            self.bar.SetBarChangeRate(1, 0)
            self.bar.SetScaleX(3.2)
            self.bar.SetScaleY(0.375)
            self.bar.SetPos(left + 102, top - 80)
            layer.AddChild(self.bar, 2)
        self.place_label = self.label(layer, 18, left, top - 130)
        self.route_label = self.label(layer, 18, left, top - 160)
        self.next_label = self.label(layer, 18, left, top - 220)
        self.next_label.SetString("Next gem:")
        self.frame = C.CScale9Sprite.CreateWithImageName("block.png")
        if self.frame:
            self.frame.SetCapInsets(16, 16, 32, 32)
            self.frame.SetContentSize(72, 72)
            self.frame.SetPos(left + 110, top - 250)
            layer.AddChild(self.frame, 2)
        self.icon = C.CSprite.CreateWithFile("frames.png")
        self.icon.SetTextureRect(0, 0, 32, 32)
        self.icon.SetPos(left + 146, top - 214)
        layer.AddChild(self.icon, 3)
        self.show_score()
        self.place_label.SetString("Hero at %s" % (START_CELL,))
        self.route_label.SetString("Route: none yet")

    def label(self, layer, size, x, y):
        text = C.CLabel.CreateWithTTF(" ", pages.FONT, size)
        text.SetPos(x, y)
        layer.AddChild(text, 2)
        return text

    def enter(self):
        self.active = True

    def leave(self):
        self.active = False

    def centre(self, cell):
        return (cell[0] + 0.5) * self.cell, (cell[1] + 0.5) * self.cell

    def hero_cell(self):
        x, y = self.hero.GetPos()
        return int(x // self.cell), int(y // self.cell)

    def show_score(self):
        self.score_label.SetString("Score %d of %d" % (self.score, len(GEMS)))
        self.bar.SetPercentage(100.0 * self.score / len(GEMS))

    def place_gem(self):
        done = self.score >= len(GEMS)
        self.gem.SetVisible(not done)
        self.icon.SetVisible(not done)
        if not done:
            self.gem.SetPos(*self.centre(GEMS[self.score]))

    # From the map module: the touch the map scene hears and the hero's cells.
    def touched(self, touch):
        if not self.active or not self.map:
            return False
        x, y = touch.GetLocationInView()
        mx, my = self.map.ConvertToMapPos(x, y)
        self.walk(mx, my)
        return True

    def key(self, code):
        step = STEPS.get(code)
        if not step or not self.map:
            return
        x, y = self.hero_cell()
        goal = (x + step[0], y + step[1])
        if self.map.GetBlock(*goal) != 0:
            self.route_label.SetString("Route: %s is blocked" % (goal,))
            return
        self.walk(*self.centre(goal))

    def walk(self, x, y):
        goal = (int(x // self.cell), int(y // self.cell))
        if self.map.WalkToEx(self.hero, x, y, WALK_SPEED, None, 0.0):
            legs = len(self.map.GetHeroRoute()) - 1
            self.route_label.SetString("Route: %d leg%s" % (legs, "" if legs == 1 else "s"))
            init.say("game: walking to cell %s, route %s" % (goal, self.map.GetHeroRoute()))
        else:
            self.route_label.SetString("Route: no way to %s" % (goal,))
            init.say("game: no route to cell %s" % (goal,))

    def hero_moved(self, x, y):
        self.place_label.SetString("Hero at (%d, %d)" % (x, y))
        if self.score < len(GEMS) and (x, y) == GEMS[self.score]:
            self.found_gem()

    def found_gem(self):
        burst = C.CParticleSystemQuad(filePath="fountain.plist")
        burst.SetPos(*self.centre(GEMS[self.score]))
        burst.SetDuration(0.4)
        burst.SetAutoRemoveOnFinish(True)
        self.map.AddChild(burst, 6)
        self.bursts = self.bursts[-2:] + [burst]
        effect = C_audio.CAudioEngine.GetInstance().PlayEffect("blip.wav")
        self.score += 1
        init.say("game: gem %d found at %s, sound %s" % (self.score, GEMS[self.score - 1],
                                                         "played" if effect < 2000 else "not played"))
        self.show_score()
        self.place_gem()

    def stopped(self):
        init.say("game: hero stopped at cell %s" % (self.hero_cell(),))


_game = None


def build(layer):
    global _game
    _game = Game(layer)
    return _game


def current():
    return _game
