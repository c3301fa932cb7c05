"""Two fighters built from one armature trade punches. Player 1 plays on the keyboard (A and D
step, F punches, G blocks); player 2 on a game controller (the keyboard stands in for one: the
arrows step, L punches, K blocks), recoloured from blue to red through a T-colour table. A punch
that lands at its "hit" frame event bursts a gfx spark on the other's head, shows the hurt face
skin and shortens the health bar; at zero the bout is over, the result is written to
bin/fight-result.txt and K.O. shows."""
import C_ext
import C_object as C

import init

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
WIDTH, HEIGHT = 960, 640
FLOOR = 100
REACH = 200          # the farthest apart the fighters' positions may be for a punch to land
HEALTH = 3
STEP = 60            # points a step
BAR = 300            # a full health bar's width in points

# Keyboard codes (docs: "Keys").
KEY_A, KEY_D, KEY_F, KEY_G, KEY_H, KEY_K, KEY_L = 124, 127, 129, 130, 131, 134, 135
# Controller keys the keyboard controller reports: the left stick's x axis for A and D, the
# right one's for the arrows, and the buttons mapped to keys below.
AXIS_LEFT_X, AXIS_RIGHT_X, BUTTON_A, BUTTON_B = 1000, 1002, 1004, 1005

# Player 2's T-colour: red and blue swapped, row by row (r, g, b from r, g, b).
RED_FOR_BLUE = (0, 0, 255, 0, 255, 0, 255, 0, 0)

fighters = []
keep = []            # engine objects the script made and keeps for the game's length
state = {"over": False, "over_at": None, "time": 0.0, "captured": False}


class Fighter(object):
    def __init__(self, name, x, facing, bar_x):
        self.name = name
        self.health = HEALTH
        self.facing = facing
        self.stepping = False
        self.busy = ""                      # the movement playing other than idle
        self.armature = C.CArmature("fighter")
        self.armature.SetPos(x, FLOOR)
        self.armature.SetScaleX(facing)
        scene.AddChild(self.armature, 2)
        self.armature.SetAnimationEventCallFunc(self.moved)
        self.armature.SetFrameEventCallFunc(self.frame_event)
        self.armature.PlayAnimation("idle")
        self.back = C.CLayerColor(120, 20, 20, 255, BAR, 16)
        self.back.SetPos(bar_x, 600)
        self.bar = C.CLayerColor(240, 200, 40, 255, BAR, 16)
        self.bar.SetPos(bar_x, 600)
        scene.AddChild(self.back, 5)
        scene.AddChild(self.bar, 6)
        self.bar_x = bar_x

    def x(self):
        return self.armature.GetPos()[0]

    def act(self, movement):
        if self.busy or state["over"]:
            return
        self.busy = movement
        self.armature.PlayAnimation(movement, 2, 0)

    def uppercut(self):
        # Mistake: the armature has no "uppercut" movement (idle, punch, block).
        if not self.busy and not state["over"]:
            played = self.armature.PlayAnimation("uppercut")
            init.say("fight: %s uppercut played %r" % (self.name, played))

    def moved(self, armature, kind, movement):
        if movement != "idle":
            init.say("fight: %s movement %s event %d" % (self.name, movement, kind))
        if kind == 1 and movement == self.busy:
            self.busy = ""
            self.armature.PlayAnimation("idle")

    def frame_event(self, bone, event, origin, current):
        if event != "hit":
            return
        other = fighters[1] if self is fighters[0] else fighters[0]
        apart = abs(self.x() - other.x())
        if apart > REACH:
            init.say("fight: %s punches the air (%d apart)" % (self.name, apart))
        elif other.busy == "block":
            init.say("fight: %s blocks %s" % (other.name, self.name))
            other.guard()
        else:
            other.hurt(self)

    def hurt(self, by):
        self.health -= 1
        self.bar.ChangeWidthAndHeight(BAR * self.health / HEALTH, 16)
        if self.facing < 0:                 # the right-hand bar shrinks towards the right edge
            self.bar.SetPos(self.bar_x + BAR * (HEALTH - self.health) / HEALTH, 600)
        head = self.armature.GetBone("head")
        head.ChangeDisplayWithIndex(1, True)
        scene.RunAction(C.CSequence([C.CDelayTime(0.4), C.CCallFunc(self.face_back)]))
        spark = C.CEffect3D(filename="hit.gfx", reversed=0)
        hx, hy = self.armature.ConvertToWorldSpace(0, 50)
        spark.SetPos(hx, hy)
        spark.SetAutoRemoveOnFinish(True)
        spark.SetGlobalZ(1)                 # effects draw ahead of the zero-Z 2D nodes: above the sky
        scene.AddChild(spark, 8)
        spark.Entrust()
        init.say("fight: %s hits %s, health %d" % (by.name, self.name, self.health))
        if self.health == HEALTH - 1:       # the first hit: a picture of the spark on the shirt
            scene.RunAction(C.CSequence([C.CDelayTime(0.1), C.CCallFunc(shoot, (round(hx), round(hy)))]))
        if self.health == 0:
            finish(by, self)

    def guard(self):
        # Mistake: the file is guard.gfx.
        flash = C.CEffect3D(filename="gaurd.gfx", reversed=0)
        hx, hy = self.armature.ConvertToWorldSpace(40, 100)
        flash.SetPos(hx, hy)
        flash.SetAutoRemoveOnFinish(True)
        flash.SetGlobalZ(1)
        scene.AddChild(flash, 8)
        flash.Entrust()

    def face_back(self):
        self.armature.GetBone("head").ChangeDisplayWithIndex(0, True)
        init.say("fight: %s face back, display %s" % (self.name, self.armature.GetBone("head").GetDisplayRenderNode()))

    def step(self, way):
        if self.busy or self.stepping or state["over"]:
            return
        x = min(max(self.x() + way * STEP, 60), WIDTH - 60)
        self.stepping = True
        self.armature.RunAction(C.CSequence([C.CMoveTo(0.15, x, FLOOR), C.CCallFunc(self.stepped)]))

    def stepped(self):
        self.stepping = False
        init.say("fight: %s stepped to %d" % (self.name, self.x()))


def shoot(point):
    C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(shot, point), 1, "fight-hit.png")


def shot(texture, point):
    x, y = point
    init.say("fight: hit picture written, spark at %d %d %s" % (x, y, texture.GetPixel(x, HEIGHT - y)[:3]))


def finish(winner, loser):
    state["over"] = True
    state["over_at"] = state["time"]
    ko = C.CLabelTTF("K.O.", "DejaVu Sans", 64)
    ko.SetColor(255, 255, 255)
    ko.SetPos(WIDTH / 2, 420)
    scene.AddChild(ko, 9)
    keep.append(ko)
    burst = C.CEffect3D(filename="ko.gfx", reversed=0)   # its file has a mistake of its own
    burst.SetPos(loser.x(), 250)
    burst.SetGlobalZ(1)
    scene.AddChild(burst, 8)
    keep.append(burst)
    # Mistake: the head has two skins (0 the face, 1 the hurt face), no third.
    loser.armature.GetBone("head").ChangeDisplayWithIndex(2, True)
    with open("fight-result.txt", "w") as out:         # bin/ is the working folder
        out.write("winner %s\nloser %s\nhealth %d %d\n" % (winner.name, loser.name,
                                                         fighters[0].health, fighters[1].health))
    init.say("fight: %s wins" % winner.name)


def key(event, pressed, code):
    p1 = fighters[0]
    if code in (KEY_A, KEY_D) and pressed:
        p1.step(-1 if code == KEY_A else 1)
    elif code == KEY_F and pressed:
        p1.act("punch")
    elif code == KEY_G and pressed:
        p1.act("block")
    elif code == KEY_H and pressed:
        p1.uppercut()


class Pad(object):
    """The controller manager's delegate: player 2's controller."""

    def OnConnectController(self, index, name):
        init.say("fight: controller %d connected (%s)" % (index, name))

    def OnDisconnectController(self, index, name):
        init.say("fight: controller %d gone (%s)" % (index, name))

    def OnAxisEvent(self, index, name, axis, value):
        if axis == AXIS_RIGHT_X and value:
            fighters[1].step(-1 if value < 0 else 1)

    def OnButtonDown(self, index, name, button):
        if button == BUTTON_A:
            fighters[1].act("punch")
        elif button == BUTTON_B:
            fighters[1].act("block")

    def OnButtonUp(self, index, name, button):
        pass


def recolour(fighter, table):
    """The shirt's skins through the 3 x 3 T-colour table."""
    for name in ("body",):
        bone = fighter.armature.GetBone(name)
        for index in range(bone.GetDecoDisplayCount()):
            skin = bone.GetDisplayWithIndex(index)
            if skin is not None:
                skin.SetSimplePal(True, table)


def Start():
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    sky = C.CLayerColor(30, 30, 46, 255)
    floor = C.CLayerColor(70, 110, 60, 255, WIDTH, FLOOR)
    scene.AddChild(sky, 0)
    scene.AddChild(floor, 1)
    keep.extend([sky, floor])
    C.CArmatureDataManager.GetInstance().AddArmatureFileInfo("fighter.c2b")
    fighters.append(Fighter("P1", 330, 1, 40))
    fighters.append(Fighter("P2", 630, -1, WIDTH - 40 - BAR))
    recolour(fighters[1], RED_FOR_BLUE)
    # Mistake: a 3 x 3 table of eight numbers for player 1's gloves.
    glove = fighters[0].armature.GetBone("fist").GetDisplayRenderNode()
    try:
        init.say("fight: gloves tinted %r" % glove.SetSimplePal(True, (255, 0, 0, 0, 200, 0, 0, 0)))
    except TypeError as error:
        init.say("fight: gloves not tinted (%s)" % error)
    pads = C.CControllerManager()
    pad = Pad()
    keep.extend([pads, pad])
    pads.SetDelegate(pad)
    pads.ModifyKeyboardKeyCodeMap({BUTTON_A: KEY_L, BUTTON_B: KEY_K})
    pads.StartDiscoveryController()
    director.AddEventListenerWithFixPriority(C.CEventListener(3, key), 1)
    director.RunWithScene(scene)
    init.say("fight: ready, %s against %s" % (fighters[0].name, fighters[1].name))


def capture(path):
    """The last frame's pixels (BGRA rows, top first, after an 8-byte width and height)."""
    pixels = C_ext.GetBitmap(WIDTH, HEIGHT)
    with open(path, "wb") as out:
        out.write(WIDTH.to_bytes(4, "little") + HEIGHT.to_bytes(4, "little") + pixels)


def Loop(seconds):
    state["time"] = seconds
    if state["over"] and init.END_SECONDS and seconds - state["over_at"] >= init.END_SECONDS:
        if init.CAPTURE:
            capture(init.CAPTURE)
        init.say("fight: the end")
        return 1
    return 0
