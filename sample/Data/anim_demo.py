"""Animation sets: the sun and an animation sprite of the leaf read from
hero.ani; the set pulses once (a key frame, then the end of its actions) and then spins for ever,
the queued state. A second set, hero_spine.ani, holds the sample's Spine skeleton as one of its
animations (its attachments drawn from the frames of a sheet), swings its arm for ever through
the set's "SpineAnim" action line and is shown grey."""
import C_publicEx

import init


class AnimDemo:
    def __init__(self, scene):
        self.set = C_publicEx.CAnimSet()
        if not self.set.InitWithFile("hero.ani"):
            init.say("demo: animation set failed to load")
            return
        self.set.SetPos(200, 470)
        scene.AddChild(self.set, 2)
        self.set.SetKeyFrameCb(self.Key, "beat")
        self.set.SetActionEndCb(self.Ended)
        self.set.SetAnim("Pulse")
        self.set.AddAnim("Spin", True)
        init.say("demo: animation set %s states %s" % (self.set.GetAnimNameList(), self.set.GetAllStates()))
        self.spine = C_publicEx.CAnimSet()
        if self.spine.InitWithFile("hero_spine.ani", bShader=True):
            self.spine.SetPos(400, 230)
            scene.AddChild(self.spine, 2)
            self.spine.SetAnim("Swing")
            self.spine.SetGrey(True)
            init.say("demo: spine animation set %s" % type(self.spine.GetAnimByName("skeleton")).__name__)

    def Key(self, name, word):
        init.say("demo: animation set key frame %s %s" % (name, word))

    def Ended(self):
        init.say("demo: animation set ended, now %s" % self.set.GetStateName())


def build(layer):
    return AnimDemo(layer)
