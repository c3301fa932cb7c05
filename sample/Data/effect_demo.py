"""gfx effects of the sample: a spring of glowing sparks (a quad emitter of billboards drawn
additively, all of them in one draw call) that rise, cool from gold to red and fade; every other
two seconds the effect's HSL material turns them blue-green. A second effect's model emitter makes
each unit a crate of an effect model (crate.mod): the crates rise from (660, 80) at 24 times the
model's size."""
import C_extend
import C_object as C

import init


class EffectDemo:
    def __init__(self, scene):
        self.spring = C.CEffect3D(filename="spark.gfx", reversed=0)
        init.say("demo: effect loop %d" % self.spring.IsLoop())
        self.spring.SetPos(360, 170)
        # Effects draw with the 3D commands, ahead of the zero-Z 2D ones: lift it above the background.
        self.spring.SetGlobalZ(1)
        scene.AddChild(self.spring, 2)
        # Effect models, their models and render styles are looked up from the resource root.
        C_extend.SetEffect3DResPath("./")
        self.crates = C.CEffect3D(filename="crates.gfx", reversed=0)
        self.crates.SetPos(660, 80)
        self.crates.SetGlobalZ(1)
        scene.AddChild(self.crates, 2)
        self.shifted = False
        self.timer = scene.CreatePyCommand(self.Shift, 2.0)

    def Shift(self, node, dt):
        self.shifted = not self.shifted
        self.spring.SetHSL(self.shifted, 150, 0, 0)


def build(layer):
    return EffectDemo(layer)
