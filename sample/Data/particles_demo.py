"""2D particles: a fountain of sparks that fall back under gravity, blended
additively; it keeps stopping, letting its sparks run out and starting again, its finish
callback saying so, and a hue shift of its material turns every other run from gold to green.
Beside it a second fountain of the same file plays without a break."""
import C_object as C

import init


class ParticlesDemo:
    def __init__(self, scene):
        self.fountain = C.CParticleSystemQuad(filePath="fountain.plist")
        init.say("demo: particles duration %.1f additive %d" % (self.fountain.GetDuration(),
                                                             self.fountain.IsBlendAdditive()))
        self.fountain.SetPos(320, 260)
        self.fountain.SetOnFinishTarget(self.Finished, "fountain")
        scene.AddChild(self.fountain, 2)
        self.steady = C.CParticleSystemQuad(filePath="fountain.plist")
        self.steady.SetPos(640, 260)
        scene.AddChild(self.steady, 2)
        self.runs = 0
        self.timer = scene.CreatePyCommand(self.Pause, 0.6)

    def Pause(self, node, dt):
        self.fountain.StopSystem()

    def Finished(self, name):
        self.runs += 1
        init.say("demo: particles %s ran out %d" % (name, self.runs))
        self.fountain.SetHSL(self.runs % 2 == 1, 90, 0, 0)
        self.fountain.ResetSystem()


def build(layer):
    return ParticlesDemo(layer)
