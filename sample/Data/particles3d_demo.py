"""3D particle scripts of the sample: a flare of sparks read from flare.pu with its material,
rising from a point and sped up by a jet; it plays at half speed for a while, then at full.
Beside it, crates.pu draws the crate model once per particle, turned with the system."""
import C_object as C

import init


class Particles3DDemo:
    def __init__(self, scene):
        self.flare = C.CParticleSystem3D("flare.pu", "flare.material")
        self.flare.SetPos(150, 320)
        self.flare.SetGlobalZ(1)
        scene.AddChild(self.flare, 2)
        self.flare.StartSystem()
        self.flare.SetPlaySpeed(0.5)
        init.say("demo: particles3d repeat %d" % self.flare.IsRepeat(""))
        self.timer = scene.CreatePyCommand(self.FullSpeed, 1.0)

        self.crates = C.CParticleSystem3D("crates.pu", "crates.material")
        self.crates.SetPos(510, 470)
        self.crates.SetRotation3D(25, 40, 0)
        self.crates.SetGlobalZ(1)
        scene.AddChild(self.crates, 2)
        self.crates.StartSystem()

    def FullSpeed(self, node, dt):
        self.flare.SetPlaySpeed(1.0)


def build(layer):
    return Particles3DDemo(layer)
