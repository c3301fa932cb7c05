"""3D models: a crate read from a model file and turned so that three of its faces
show, and a second crate of the same file, built from the model cache, that spins. A third
crate loads on worker 0; once it is there its clip (bob.c3t, which moves the node named like
the crate's) is preloaded too and played as an action: the crate bobs and turns. A fourth crate
shows its triangles' edges as lines over its faces. A fifth cube wears a photograph: its measure
file places every vertex between landmarks of frames.png, and each second the landmarks move to
the sheet's other frame."""
import C_extend
import C_object as C

import init


class Sprite3DDemo:
    def __init__(self, scene):
        self.crate = C.CSprite3D("crate.c3t")
        self.crate.SetScale(56)
        self.crate.SetRotation3D(25, 40, 0)
        self.crate.SetPos(330, 400)
        # 3D lists draw before the scene's 2D layers: the crate draws in the list after them.
        self.crate.SetIsNoDepthTest(1)
        scene.AddChild(self.crate, 1)

        self.spinner = C.CSprite3D("crate.c3t")
        self.spinner.SetScale(30)
        self.spinner.SetPos(420, 400)
        self.spinner.SetIsNoDepthTest(1)
        self.spinner.RunAction(C.CRepeatForever(C.CRotateBy(2.0, 360)))
        scene.AddChild(self.spinner, 1)

        self.bobber = C.CSprite3D()
        self.bobber.SetScale(30)
        self.bobber.SetPos(520, 385)
        self.bobber.SetIsNoDepthTest(1)
        scene.AddChild(self.bobber, 1)
        self.bobber.InitWithFileAsync("crate.c3b", None, None, self.model_loaded, "bobber")

        # The red record's first nine numbers add to each texture channel (the colour itself is
        # kept): red and green swapped by adding the difference between them.
        swap = (-255, 255, 0, 255, -255, 0, 0, 0, 0) + (0,) * 27
        tinted = C.CTColorManager.GetInstance().AddPalProject("crate", "1,0,0", swap)
        self.tinted = C.CSprite3D("crate.c3t")
        self.tinted.SetScale(56)
        self.tinted.SetRotation3D(25, 40, 0)
        self.tinted.SetPos(640, 400)
        self.tinted.SetIsNoDepthTest(1)
        self.tinted.SetColorEffectEx("crate", body1=1)
        scene.AddChild(self.tinted, 1)
        self.wire = C.CSprite3D("crate.c3t")
        self.wire.SetScale(30)
        self.wire.SetRotation3D(25, 40, 0)
        self.wire.SetPos(770, 415)
        self.wire.SetIsNoDepthTest(1)
        self.wire.EnableDrawLine(True)
        scene.AddChild(self.wire, 1)
        init.say("sprite3d_demo: wire crate specular power %.1f" % self.wire.GetParam("specularPower"))
        init.say("sprite3d_demo: colour table added %d" % tinted)
        self.face_frame = 0
        self.face = C.CReskinnedSprite3D()
        dressed = self.face.InitWithFile("face.c3t", "frames.png", face_landmarks(0))
        self.face.SetScale(40)
        self.face.SetPos(890, 400)
        self.face.SetIsNoDepthTest(1)
        self.face.RunAction(C.CRepeatForever(C.CSequence([C.CDelayTime(1.0), C.CCallFunc(self.turn_face, None)])))
        scene.AddChild(self.face, 1)
        init.say("sprite3d_demo: face dressed %d with %s" % (dressed, self.face.GetMeshList()))
        box = self.crate.GetAABB()
        init.say("sprite3d_demo: meshes %s, box %d wide" % (self.crate.GetMeshList(), round(box[3] - box[0])))

    def turn_face(self, _):
        self.face_frame = 1 - self.face_frame
        self.face.UpdateFaceMesh("frames.png", face_landmarks(self.face_frame))

    def model_loaded(self, loaded, name):
        init.say("sprite3d_demo: %s loaded %d with %s" % (name, loaded, self.bobber.GetMeshList()))
        C_extend.LoadAnimation3DAsync("bob.c3t", self.clip_loaded, "bob")

    def clip_loaded(self, loaded, name):
        clip = C.CAnimate3D("bob.c3t")
        init.say("sprite3d_demo: clip %s loaded %d, %.1f s" % (name, loaded, clip.GetOriginalInterval()))
        self.bobber.RunAction(C.CRepeatForever(clip))


def face_landmarks(frame):
    """The measure file takes u between the jaw's ends (landmarks 0 and 16) and v from the brow
    (19) to the chin (8): here the left or right half of the sheet, top to bottom."""
    coords = [[0.5, 0.5] for _ in range(68)]
    coords[0], coords[16] = [frame * 0.5, 0.5], [frame * 0.5 + 0.5, 0.5]
    coords[19], coords[8] = [0.5, 0], [0.5, 1]
    return coords


def build(layer):
    return Sprite3DDemo(layer)
