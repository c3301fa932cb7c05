"""Bell tower: the bells of a hand-written XML tower ring in turn through the sound engine
(C_wwise: banks, emitters at their places, a metal switch per bell, the tower's state, an event
per ring with its end called back), over C_audio's looping tune. A region quadtree lays the
bells' tiles out, a rung bell turns gold, and a scissor-clipped log lists the rings.
Space rings a round at once. The game makes five mistakes an author makes, each marked
"mistake", and goes on after each."""
import C_audio
import C_ext
import C_math
import C_object as C
import C_wwise as W

import init
import panel
import tower

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
back = C.CLayerColor(24, 24, 40, 255)
RESTING = (110, 70, 30)        # a bell not rung yet this round
RUNG = (255, 210, 60)          # a bell whose ring has ended
ORIGIN = (40, 64)              # where the quadtree's area starts in the window
LISTENER = 1
END_OF_EVENT = 1
NO_BANK = 4294967295           # a bank load's failure, -1 as unsigned
KEY_SPACE = 59
ID = W.SoundEngine_GetIDFromString

state = {"bells": [], "next": 0, "round": 0, "rings": 0, "done": False, "posted": 0}
kept = []


def place_tiles(bells):
    """A tile per bell where the region quadtree puts it, in the window's left part."""
    regions = C_math.CRegionQuadtree(512, 4)
    for index, bell in enumerate(bells):
        x, y = regions.GetRegion(index + 1, bell["size"], bell["size"])
        tile = C.CLayerColor(RESTING[0], RESTING[1], RESTING[2], 255, bell["size"] - 4, bell["size"] - 4)
        tile.SetPos(ORIGIN[0] + x + 2, ORIGIN[1] + y + 2)
        scene.AddChild(tile, 2)
        name = C.CUTF8String(bell["name"])
        short = name.GetSubString(0, 2)            # two characters, whatever their bytes
        label = C.CLabelTTF(short, panel.FONT, 20)
        label.SetPos(ORIGIN[0] + x + bell["size"] / 2, ORIGIN[1] + y + bell["size"] / 2)
        scene.AddChild(label, 3)
        bell.update(tile=tile, short=short, chars=name.Length(), corner=(x, y))
        kept.extend([tile, label, name])
        init.say("belltower: tile %s at %d %d, %d characters, shown as %s"
                 % (bell["name"], x, y, bell["chars"], short))
    kept.append(regions)


def setup_sound():
    W.SoundEngine_SetDebugMode(1)                 # the sound calls log what they do
    engine = W.CWwiseEngine.GetInstance()
    init.say("belltower: sound engine %s" % (engine.GetVersion() if engine else "missing"))
    init.say("belltower: Init.bnk %d" % W.SoundEngine_LoadBank("Init.bnk"))
    if W.SoundEngine_LoadBankAsync("Bells.bnk", banks_loaded) == NO_BANK:
        banks_loaded(NO_BANK, 0)                  # no sound engine (no sound device): ring in silence


def banks_loaded(bank, result):
    init.say("belltower: Bells.bnk loaded, id %d result %d" % (bank, result))
    W.SoundEngine_RegisterGameObj(LISTENER, "Listener")
    W.SoundEngine_SetDefaultListeners([LISTENER])
    metal = ID("Metal")
    for index, bell in enumerate(state["bells"]):
        emitter = 100 + index
        bell["emitter"] = emitter
        W.SoundEngine_RegisterGameObj(emitter, bell["name"])
        x, y, z = bell["place"]
        W.SoundEngine_SetPosition(emitter, x, y, z, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0)
        W.SoundEngine_SetSwitch(metal, ID(bell["metal"]), emitter)
    W.SoundEngine_RegisterGameObj(100, "Great Bell")   # mistake 1: the great bell registered twice
    x, y, z = state["bells"][1]["place"]
    W.SoundEngine_SetPosition(101, x, y, z)           # mistake 2: the position without its front and top
    W.SoundEngine_SetSwitch("Metal", "Wood", 103)     # mistake 3: the switch's names, not their ids
    W.SoundEngine_SetState(ID("Tower"), ID(state["tower"]["state"]))
    outline = [-4.0, 0.0, 0.0, 4.0, 0.0, 0.0, 4.0, 14.0, 0.0, -4.0, 14.0, 0.0]  # the tower's front wall
    near = W.SoundEngine_GetNearestPoint(outline, [6.0, 20.0, 0.0])
    init.say("belltower: the wall nearest the listener at %.1f %.1f %.1f" % near)
    state["timer"] = scene.CreatePyCommand(ring, 0.2)


def ring(node, seconds):
    bells = state["bells"]
    if state["done"]:
        return False
    if state["posted"] > state["rings"]:
        return True                               # the last ring has not ended yet
    if state["next"] == len(bells):
        end_round()
        return not state["done"]
    bell = bells[state["next"]]
    state["next"] += 1
    state["posted"] += 1
    playing = W.SoundEngine_PostEvent(ID("Play_Bell"), bell["emitter"], rung, END_OF_EVENT)
    init.say("belltower: ring %s, playing id %d" % (bell["name"], playing))
    if playing == 0:                              # not posted: no end will be called back
        rung(bell["emitter"], 0)
    return True


def rung(emitter, kind):
    bell = next(b for b in state["bells"] if b["emitter"] == emitter)
    bell["tile"].SetColor(*RUNG)
    state["rings"] += 1
    log.add("%s rung (%d)" % (bell["short"], kind))
    init.say("belltower: rung %s, emitter %d, callback %d" % (bell["name"], emitter, kind))


def end_round():
    state["round"] += 1
    W.SoundEngine_PostEvent(ID("Play_Bell"), 1010, None)  # mistake 4: emitter 1010 for 101
    init.say("belltower: round %d rung" % state["round"])
    if init.ROUNDS and state["round"] >= init.ROUNDS:
        state["done"] = True
        C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(shot), 1, "belltower.png")
        return
    for bell in state["bells"]:
        bell["tile"].SetColor(*RESTING)
    state["next"] = 0


def shot(texture):
    if texture is None:
        init.say("belltower: no picture")
    else:
        for bell in state["bells"]:
            x, y = bell["corner"]
            inside = (ORIGIN[0] + x + 8, 640 - (ORIGIN[1] + y + 8))    # clear of the label
            init.say("belltower: pixel %s %s" % (bell["name"], texture.GetPixel(*inside)))
        init.say("belltower: pixel log top %s" % (texture.GetPixel(609, 640 - 412),))
        init.say("belltower: pixel above log %s" % (texture.GetPixel(609, 640 - 425),))
        init.say("belltower: pixel back %s" % (texture.GetPixel(940, 20),))
    state["ended"] = True


def key(event, pressed, code):
    if pressed and code == KEY_SPACE and state["next"] == len(state["bells"]):
        end_round()


def Start():
    global log
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    scene.AddChild(back)
    music = C_audio.CAudioEngine.GetInstance()
    music.SetBackgroundMusicVolume(0.4)
    music.PlayBackgroundMusic("tune.wav", True)
    state["tower"] = tower.read("level.xml")
    state["bells"] = list(state["tower"]["bells"])
    annex = tower.read("annex.xml")                # mistake 5: annex.xml has a bell left unclosed
    if annex:
        state["bells"] += annex["bells"]
    title = C.CLabelTTF(state["tower"]["name"], panel.FONT, 28)
    title.SetPos(480, 610)
    scene.AddChild(title, 3)
    kept.append(title)
    place_tiles(state["bells"])
    log = panel.Panel(scene, 600, 120)
    director.AddEventListenerWithFixPriority(C.CEventListener(3, key), 1)
    director.RunWithScene(scene)
    setup_sound()
    init.say("belltower: started at an interval of %.3f s, music playing %d, %.2f s long"
             % (director.GetAnimationInterval(), music.IsBackgroundMusicPlaying(), music.GetAudioDuration()))


def Loop(seconds):
    return 1 if state.get("ended") else 0
