"""Effects showcase: gfx effects of particles (rising sparks), a red beacon and a mesh effect
(rising crates of an effect model), a mod extension file on a 3D crate, a motion streak on a
turning arm, a render-target node, and two cameras: the default one for the 2D and the effects,
a perspective one (flag 1) for the 3D crate. The showcase waits for its beacon to show, writes its
picture to bin/fx.png, reads sample pixels and ends. The game makes five mistakes an author
makes, each marked "mistake", and goes on after each."""
import time

import C_extend
import C_object as C
import C_publicEx

import init

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
kept = []
state = {"shots": 0, "ended": False}
BEACON = (240, 400)            # the red beacon's square, 96 points wide (0.6 of its v5lSxF)
TILE = (760, 480)              # the render-target node's teal tile


def effect(name, x, y):
    node = C.CEffect3D(filename=name, reversed=0)
    node.SetPos(x, y)
    node.SetGlobalZ(1)
    try:
        scene.AddChild(node, 2)
    except TypeError as error:                     # a dead effect: its file did not load
        init.say("fx: %s left out (%s)" % (name, error))
    kept.append(node)
    return node


def add_effects():
    C_extend.SetEffect3DResPath("./")
    beacon = effect("beacon.gfx", *BEACON)
    sparks = effect("sparks.gfx", 480, 120)
    crates = effect("crates.gfx", 640, 80)
    init.say("fx: loops beacon %d sparks %d crates %d" % (beacon.IsLoop(), sparks.IsLoop(), crates.IsLoop()))
    effect("sprak.gfx", 100, 100)                  # mistake 1: the sparks' name misspelt
    effect("embers.gfx", 300, 100)                 # mistake 2: embers.gfx has a lifetime typed x1800
    wrong = C.CEffect3D(filename=7)                # mistake 3: a number for the file name
    init.say("fx: effect of a number %s" % (wrong,))


def add_crate():
    eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 3000)
    eye.SetCameraFlag(1)
    eye.SetPos(480, 320, 800)
    eye.LookAt(480, 320, 0, 0, 1, 0)
    scene.AddChild(eye)
    crate = C.CSprite3D("crate.c3t")
    crate.SetScale(120)
    crate.SetPos(480, 360, 0)
    crate.SetRotation3D(20, 30, 0)
    crate.SetCameraMask(1)
    scene.AddChild(crate)
    mod = C_publicEx.CModEx()
    init.say("fx: crate.mex %s" % mod.InitWithFile("crate.mex"))
    mod.Apply(crate)
    init.say("fx: crate.mex effects %d" % len(mod.GetEffect3DList()))
    missing = C_publicEx.CModEx()
    init.say("fx: crat.mex %s" % missing.InitWithFile("crat.mex"))   # mistake 4: the mod file misspelt
    kept.extend([eye, crate, mod, missing])


def add_streak():
    arm = C.CNode()
    arm.SetPos(160, 160)
    hilt = C.CNode()
    hilt.SetPos(20, 0)
    tip = C.CNode()
    tip.SetPos(70, 0)
    arm.AddChild(hilt)
    arm.AddChild(tip)
    scene.AddChild(arm)
    arm.RunAction(C.CRepeatForever(C.CRotateBy(1.0, 360)))
    texture = C.CTextureCache.GetInstance().AddImage("white.png")
    streak = C.CMotionStreak3D(hilt, tip, 0.5, -1, texture, colorR=120, colorG=220)
    streak.Start()
    streak.SetIsNoDepthTest(1)
    scene.AddChild(streak, 1)
    loose = C.CMotionStreak3D(hilt, None, 0.5, -1, texture)   # mistake 5: the tip left out
    init.say("fx: streak without its tip %s" % (loose,))
    kept.extend([arm, hilt, tip, streak, loose])


def add_tile():
    tile = C.CRenderTargetNode(96, 96, 2)
    tile.SetPos(*TILE)
    teal = C.CLayerColor(40, 170, 160, 255, 64, 64)
    teal.SetPos(-32, -32)
    tile.AddChild(teal)
    scene.AddChild(tile, 3)
    kept.extend([tile, teal])


def shoot(node=None, seconds=0):
    state["shots"] += 1
    C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(shot), 1, "fx.png")
    return False


def shot(texture):
    if texture is None:
        init.say("fx: no picture")
        state["ended"] = True
        return
    beacon = texture.GetPixel(BEACON[0], 640 - BEACON[1])
    if beacon[:3] != (255, 0, 0) and time.monotonic() < state["until"]:
        state["timer"] = scene.CreatePyCommand(shoot, 0.1)   # the beacon not up yet: look again
        return
    init.say("fx: pixel beacon %s" % (beacon,))
    init.say("fx: pixel tile %s" % (texture.GetPixel(TILE[0], 640 - TILE[1]),))
    init.say("fx: pixel crate %s" % (texture.GetPixel(480, 640 - 360),))
    init.say("fx: pixel back %s" % (texture.GetPixel(900, 620),))
    state["ended"] = True


def Start():
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    add_effects()
    add_crate()
    add_streak()
    add_tile()
    director.RunWithScene(scene)
    state["until"] = time.monotonic() + init.PATIENCE
    state["timer"] = scene.CreatePyCommand(shoot, 0.1)
    init.say("fx: started at an interval of %.3f s" % director.GetAnimationInterval())


def Loop(seconds):
    return 1 if state["ended"] else 0
