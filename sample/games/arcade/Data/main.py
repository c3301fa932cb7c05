"""A retro arcade shooter that plays itself: the ship below tracks the saucer and fires; each hit
waves the saucer's grid, every second hit shakes the ship and costs a life. A bitmap-font score,
an atlas label of lives, a round radar clipped to its disc, a star field laid out by a region
quadtree of 2,000 regions and drawn with the mountains on a canvas."""
import math

import C_math
import C_object as C

import init

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
back = C.CLayerColor(10, 10, 30, 255)
state = {"hits": 0, "lives": 3, "score": 0, "bullets": [], "last_shot": -1.0, "ended": False, "shot": False,
         "quiet_since": None}
kept = []
RADAR = (780, 20, 160)          # its lower left corner and its side


def star_field():
    """2,000 stars where the quadtree puts 2,000 regions of 14 x 14 in 1,024 x 1,024, drawn on a canvas
    under the mountains."""
    regions = C_math.CRegionQuadtree(1024, 6)
    corners = [regions.GetRegion(index + 1, 14, 14) for index in range(2000)]
    placed = [c for c in corners if c != (0, 0)]
    init.say("arcade: %d regions of 2000, first at %d %d, last at %d %d, all apart %s"
             % (len(placed), corners[0][0], corners[0][1], corners[-1][0], corners[-1][1],
                len(set(placed)) == len(placed)))
    regions.GetRegion(5000, 2048, 2048)          # mistake 5: a region larger than the quadtree's area
    canvas = C.CCanvas()
    sky = C.CDrawNode()
    for x, y in placed:
        sky.DrawDot(x * 960 / 1024, 200 + y * 440 / 1024, 1, 120, 120, 160, 255)
    hills = C.CDrawNode()
    hills.DrawPolygon([(0, 0), (0, 140), (200, 60), (380, 170), (600, 50), (820, 150), (960, 90), (960, 0)],
                      90, 40, 140, 255, 0, 0, 0, 0, 0)
    canvas.AddChild(sky)
    canvas.AddChild(hills)
    scene.AddChild(canvas, 1)
    kept.extend([regions, canvas, sky, hills])


def labels():
    global score, lives
    lost = C.CLabelBMFont("0", "scroe.fnt")      # mistake 1: the font's file name misspelt
    init.say("arcade: misspelt font gives %s" % (lost.GetString(),))
    odd = C.CLabelBMFont("10", "tiny.fnt")       # mistake 2: tiny.fnt gives its 1 a width of 1O
    init.say("arcade: tiny.fnt gives %s" % (odd.GetString(),))
    score = C.CLabelBMFont("0", "score.fnt")
    score.SetAnchorPoint(0, 0)
    score.SetPos(20, 596)
    scene.AddChild(score, 5)
    crooked = C.CLabelAtlas("3", "bad.plist")    # mistake 3: bad.plist's item height key misspelt
    init.say("arcade: bad.plist gives %s" % (crooked.GetString(),))
    lives = C.CLabelAtlas("3", "lives.plist")
    lives.SetAnchorPoint(0, 0)
    lives.SetPos(900, 596)
    scene.AddChild(lives, 5)
    kept.extend([lost, odd, crooked])


def radar():
    global blip
    x, y, side = RADAR
    clip = C.CClippingNode(side, side)
    clip.SetPos(x, y)
    disc = C.CDrawNode()                         # a polygon of 48 sides: a DrawDot stencil cuts its whole square
    disc.DrawPolygon([(side / 2 + side / 2 * math.cos(a * math.pi / 24), side / 2 + side / 2 * math.sin(a * math.pi / 24))
                      for a in range(48)], 255, 255, 255, 255, 0, 0, 0, 0, 0)
    clip.SetStencil(disc)
    screen = C.CLayerColor(0, 90, 40, 255, side, side)   # a square: its corners are cut away
    blip = C.CDrawNode()
    blip.DrawDot(0, 0, 5, 255, 255, 255, 255)
    clip.AddChild(screen)
    clip.AddChild(blip)
    scene.AddChild(clip, 6)
    kept.extend([clip, disc, screen])


def fire(seconds):
    bullet = C.CLayerColor(255, 255, 255, 255, 4, 12)
    bullet.SetPos(ship.GetPos()[0] - 2, 110)
    scene.AddChild(bullet, 3)
    state["bullets"].append(bullet)
    state["last_shot"] = seconds


def hit():
    state["hits"] += 1
    state["score"] += 100
    score.SetString(str(state["score"]))
    saucer.RunAction(C.CWaves3D(0.5, 8, 8, 2, 6.0))
    init.say("arcade: hit %d, score %s" % (state["hits"], score.GetString()))
    if state["hits"] == 1:
        wrong = C.CShaky3D(0.4, 8, 8, "4", False)  # mistake 4: the range given as a string
        init.say("arcade: the wrong shake is %s" % ("dead" if wrong.GetID() == 0 else "alive"))
    if state["hits"] % 2 == 0:
        state["lives"] -= 1
        lives.SetString(str(state["lives"]))
        ship.RunAction(C.CShaky3D(0.4, 8, 8, 4, False))
        init.say("arcade: ship shaken, lives %s" % lives.GetString())


def shot(texture):
    if texture is None:
        init.say("arcade: no picture")
    else:
        def at(name, x, y):
            init.say("arcade: pixel %s %s" % (name, texture.GetPixel(x, 640 - y)))
        at("score", 20 + 2 + 1, 596 + 24 - 2 - 1)      # the top left block of the first digit
        at("lives", 900 + 2 + 1, 596 + 24 - 2 - 1)
        at("radar middle", RADAR[0] + 80, RADAR[1] + 40)
        at("radar corner", RADAR[0] + 3, RADAR[1] + 3)
        at("hills", 600, 20)
        at("sky", 480, 180)
    with open("arcade-score.txt", "w") as out:
        out.write("score %d hits %d lives %d\n" % (state["score"], state["hits"], state["lives"]))
    init.say("arcade: score written")
    state["ended"] = True


def Start():
    global ship, saucer
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    scene.AddChild(back)
    star_field()
    labels()
    radar()
    ship = C.CSprite.CreateWithFile("ship.png")
    ship.SetPos(480, 80)
    saucer = C.CSprite.CreateWithFile("saucer.png")
    saucer.SetPos(480, 500)
    scene.AddChild(ship, 4)
    scene.AddChild(saucer, 4)
    director.RunWithScene(scene)
    init.say("arcade: started at an interval of %.3f s" % director.GetAnimationInterval())


def Loop(seconds):
    if state["ended"]:
        init.say("arcade: done")
        return 1
    step = director.GetFrameDeltaTime()
    sx = 480 + 120 * math.sin(seconds * 0.5)
    saucer.SetPos(sx, 500)
    ship.SetPos(sx, 80)
    rx, ry, side = RADAR
    blip.SetPos(side / 2 + (sx - 480) / 6, side / 2 + 40)
    for bullet in list(state["bullets"]):
        x, y = bullet.GetPos()
        y += 600 * step
        bullet.SetPos(x, y)
        if y >= 484:
            state["bullets"].remove(bullet)
            scene.RemoveChild(bullet, True)
            if abs(x + 2 - sx) < 40 and state["hits"] < init.HITS:
                hit()
    if state["hits"] >= init.HITS:
        if not state["bullets"] and not state["shot"] and saucer.GetActionsCount() == 0 and ship.GetActionsCount() == 0:
            state["shot"] = True
            C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(shot), 1, "arcade.png")
    elif seconds - state["last_shot"] >= 0.3:
        fire(seconds)
    return 0
