"""Instanced 3D models in the sample: one batch node draws three crates of crate.c3b, each an
ordinary 3D sprite of which only its place, turn and size count, with one command for the model's
mesh; the crates stand in a row at different sizes and turns. A second batch plays the flag's
wave clip (flag.c3t, skinned to one bone) on four flags at once, each looping its own tail of the
clip, so they rise and turn out of step while their bone palettes go to the one draw."""
import C_object as C

import init

# Each crate's offset along the row, scale and turn about the vertical axis.
CRATES = [(-40, 20, 0), (0, 26, 30), (40, 20, 60)]
# Each flag's offset along its row and the clip frame its loop starts from.
FLAGS = [(0, 0), (50, 15), (100, 30), (150, 45)]


class Batch3DDemo:
    def __init__(self, scene):
        self.batch = C.CSprite3DBatchNode()
        loaded = self.batch.InitWithFile("crate.c3b")
        self.crates = []
        for offset, scale, turn in CRATES:
            crate = C.CSprite3D()
            crate.SetPos(offset, 0)
            crate.SetScale(scale)
            crate.SetRotation3D(25, turn, 0)
            self.batch.AddBatchChild(crate)
            self.crates.append(crate)
        self.batch.SetPos(895, 490)
        # 3D lists draw before the scene's 2D layers: the batch draws in the list after them.
        self.batch.SetIsNoDepthTest(1)
        scene.AddChild(self.batch, 1)
        init.say("batch3d_demo: batch loaded %d with %d crates" % (loaded, len(self.crates)))

        self.flagBatch = C.CSprite3DBatchNode()
        waving = self.flagBatch.InitWithFile("flag.c3t")
        self.flags = []
        for offset, first in FLAGS:
            flag = C.CSprite3D()
            flag.SetPos(offset, 0)
            flag.SetScale(12)
            self.flagBatch.AddChildAndAnimation(flag, "flag.c3t", startFrame=first, loop=1)
            self.flags.append(flag)
        self.flagBatch.SetPos(40, 410)
        self.flagBatch.SetIsNoDepthTest(1)
        scene.AddChild(self.flagBatch, 1)
        init.say("batch3d_demo: flag batch loaded %d with %d flags" % (waving, len(self.flags)))


def build(layer):
    return Batch3DDemo(layer)
