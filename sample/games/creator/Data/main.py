"""A 3D character creator: a hand-written figure (a body and an arm on two bones) is edited (its
arm's colour laid over the body), saved and loaded again; the original is exported through its
mesh dictionary and loaded again; a captured-frame copy shows the wave's last frame as a
thumbnail; a face is reskinned from a photograph sheet; a sorted crowd of crates stands under a
perspective camera and a light; a spark effect burns beside a name label. The creator waits for
its picture to show all of it, writes bin/creator.png and bin/character.txt, prints its checks
and ends. It makes five mistakes an author makes, each marked "mistake", and goes on after each."""
import os
import time

import C_extend
import C_object as C

import init

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
kept = []
state = {"shots": 0, "ended": False}
# Sample pixels (x, y up from the window's bottom).
ORIGINAL_BODY = (100, 250)     # the figure as written: a blue body
EDITED_BODY = (250, 250)       # the edited figure, loaded again from its saved file: green
EXPORTED_BODY = (400, 250)     # the exported figure, loaded again: blue
THUMB_ARM = (700, 262)         # the thumbnail's arm at the wave's last frame: green
THUMB_START = (650, 262)       # where its arm stood before the wave: background
CROWD = (480, 478)             # the sorted crowd's middle crate, seen by the perspective camera
FACE = (880, 250)              # the reskinned face


def place(sprite, x, y, scale):
    sprite.SetScale(scale)
    sprite.SetPos(x, y)
    sprite.SetGlobalZ(1)
    scene.AddChild(sprite, 1)
    kept.append(sprite)
    return sprite


def add_figures():
    original = place(C.CEditableSprite3D("figure.c3t"), ORIGINAL_BODY[0], 200, 100)
    meshes = original.GetMeshList()
    data = original.GetMeshData()
    init.say("creator: figure meshes %s, data keys %s" % (meshes, sorted(data) if data else data))
    # The edited copy: every vertex takes the skin's green row, so the body turns green.
    edited = C.CEditableSprite3D("figure.c3t")
    uvs = [0.5, 0.25] * 8
    init.say("creator: edited %s" % edited.EditMeshData(uvs, meshes[0], editfirstUV=True))
    saved = os.path.join(init.RESOURCES, "edited")       # SaveToFile adds ".c3t"
    init.say("creator: saved %s" % edited.SaveToFile(saved, "c3t"))
    kept.append(edited)
    place(C.CSprite3D("edited.c3t"), EDITED_BODY[0], 200, 100)
    # The export: the file's mesh dictionary written as a model of its own, then loaded again.
    exported = C_extend.Save3DToFile(os.path.join(init.RESOURCES, "exported"), "c3t",
                                     C_extend.GetSprite3DMeshDatas("figure.c3t"))
    init.say("creator: exported %s" % exported)
    place(C.CSprite3D("exported.c3t"), EXPORTED_BODY[0], 200, 100)
    wrong = C.CEditableSprite3D("figur.c3t")      # mistake 1: the figure's name misspelt
    init.say("creator: misspelt figure id %d" % wrong.GetID())
    hat = place(C.CSprite3D("hat.c3t"), ORIGINAL_BODY[0], 400, 100)   # mistake 2: hat.c3t names part 'lid'
    init.say("creator: hat meshes %s" % (hat.GetMeshList(),))
    empty = C.CEditableSprite3D()
    # mistake 5: an edit before any model is loaded into the sprite
    init.say("creator: edit before load %s" % empty.EditMeshData(uvs, "figure", editfirstUV=True))
    kept.append(empty)


def add_thumbnail():
    thumb = place(C.CCaptureFrameSprite3D("figure.c3t"), 650, 200, 50)
    thumb.CaptureAnimFrameData("figure.c3t", 4, cacheKey="wave")
    init.say("creator: wave cached %s" % C.CCaptureFrameSprite3D.IsAlreadyCached("wave"))
    thumb.SetFrameIndex("wave", 3)
    init.say("creator: thumbnail frame %d" % thumb.GetCurFrameIndex())
    thumb.SetFrameIndex("wave", 99)               # mistake 4: past the four frames captured
    init.say("creator: thumbnail frame after 99 %d" % thumb.GetCurFrameIndex())


def add_face():
    face = C.CReskinnedSprite3D()
    coords = [[0.5, 0.5] for _ in range(68)]
    coords[0], coords[16], coords[19], coords[8] = [0, 0.5], [0.5, 0.5], [0.5, 0], [0.5, 1]
    dressed = face.InitWithFile("face.c3t", "frames.png", coords)
    place(face, 880, 250, 40)
    init.say("creator: face dressed %s with %s" % (dressed, face.GetMeshList()))


def add_crowd():
    eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 3000)
    eye.SetCameraFlag(2)
    eye.SetPos(480, 300, 700)
    eye.LookAt(480, 300, 0, 0, 1, 0)
    scene.AddChild(eye)
    sun = C.CDirectionLight((0.0, 0.0, -1.0), (255, 255, 255))
    shade = C.CAmbientLight((60, 60, 60))
    scene.AddChild(sun)
    scene.AddChild(shade)
    kept.extend([eye, sun, shade])
    crowd = []
    for i, x in enumerate((300, 390, 480, 570, 660)):
        crate = C.CSortSprite3D("crate.c3t")
        crate.SetScale(30)
        crate.SetPos(x, 500, -100 * abs(i - 2))
        crate.SetRotation3D(0, 30, 0)
        crate.SetCameraMask(2)
        crate.SetLightMask(1)
        crate.SortTrianglesByCamera(eye)
        scene.AddChild(crate, 1)
        crowd.append(crate)
    kept.extend(crowd)
    state["crowd"] = crowd
    scene.CreatePyCommand(sort_by_name, 0.05)      # raises in a timer: printed, and the game goes on


def sort_by_name(node=None, seconds=0):
    init.say("creator: sorting by a name")
    state["crowd"][0].SortTrianglesByCamera("eye")  # mistake 3: a name for the camera
    return False


def add_dressing():
    C_extend.SetEffect3DResPath("./")
    sparks = C.CEffect3D(filename="spark.gfx", reversed=0)
    sparks.SetPos(880, 100)
    sparks.SetGlobalZ(1)
    scene.AddChild(sparks, 2)
    init.say("creator: sparks loop %d" % sparks.IsLoop())
    label = C.CLabelTTF("Hero", "DejaVu Sans", 32)
    label.SetPos(480, 610)
    scene.AddChild(label, 3)
    kept.extend([sparks, label])


def shoot(node=None, seconds=0):
    state["shots"] += 1
    C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(shot), 1, "creator.png")
    return False


def pixel(texture, at):
    return texture.GetPixel(at[0], 640 - at[1])


def shot(texture):
    if texture is None:
        init.say("creator: no picture")
        state["ended"] = True
        return
    ready = pixel(texture, EDITED_BODY)[:3] == (0, 255, 0) and pixel(texture, THUMB_ARM)[:3] == (0, 255, 0)
    if not ready and time.monotonic() < state["until"]:
        state["timer"] = scene.CreatePyCommand(shoot, 0.1)   # not all shown yet: look again
        return
    checks = {"original": ORIGINAL_BODY, "edited": EDITED_BODY, "exported": EXPORTED_BODY,
              "thumb arm": THUMB_ARM, "thumb start": THUMB_START, "crowd": CROWD,
              "face": FACE}
    lines = []
    for name, at in checks.items():
        lines.append("pixel %s %s" % (name, pixel(texture, at)))
        init.say("creator: " + lines[-1])
    with open(os.path.join(init.BIN, "character.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    init.say("creator: ended after %d shots" % state["shots"])
    state["ended"] = True


def Start():
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    add_figures()
    add_thumbnail()
    add_face()
    add_crowd()
    add_dressing()
    director.RunWithScene(scene)
    state["until"] = time.monotonic() + init.PATIENCE
    state["timer"] = scene.CreatePyCommand(shoot, 0.1)
    init.say("creator: started at an interval of %.3f s" % director.GetAnimationInterval())


def Loop(seconds):
    return 1 if state["ended"] else 0
