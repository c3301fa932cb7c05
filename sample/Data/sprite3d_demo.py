"""3D models in the sample: a crate read from a model file and turned so that three of its faces
show, and a second crate of the same file, built from the model cache, that spins."""
import C_object as C

import init


class Sprite3DDemo:
    def __init__(self, scene):
        self.crate = C.CSprite3D("crate.c3t")
        self.crate.SetScale(56)
        self.crate.SetRotation3D(25, 40, 0)
        self.crate.SetPos(330, 560)
        # 3D lists draw before the scene's 2D layers: the crate draws in the list after them.
        self.crate.SetIsNoDepthTest(1)
        scene.AddChild(self.crate, 1)

        self.spinner = C.CSprite3D("crate.c3t")
        self.spinner.SetScale(30)
        self.spinner.SetPos(420, 560)
        self.spinner.SetIsNoDepthTest(1)
        self.spinner.RunAction(C.CRepeatForever(C.CRotateBy(2.0, 360)))
        scene.AddChild(self.spinner, 1)
        box = self.crate.GetAABB()
        init.say("sprite3d_demo: meshes %s, box %d wide" % (self.crate.GetMeshList(), round(box[3] - box[0])))


_demo = None


def add(scene):
    global _demo
    _demo = Sprite3DDemo(scene)
