"""An animation set of the sample: the sun and an animation sprite of the leaf read from
hero.ani; the set pulses once (a key frame, then the end of its actions) and then spins for ever,
the queued state."""
import C_publicEx

import init


class AnimDemo:
    def __init__(self, scene):
        self.set = C_publicEx.CAnimSet()
        if not self.set.InitWithFile("hero.ani"):
            init.say("demo: animation set failed to load")
            return
        self.set.SetPos(100, 460)
        scene.AddChild(self.set, 2)
        self.set.SetKeyFrameCb(self.Key, "beat")
        self.set.SetActionEndCb(self.Ended)
        self.set.SetAnim("Pulse")
        self.set.AddAnim("Spin", True)
        init.say("demo: animation set %s states %s" % (self.set.GetAnimNameList(), self.set.GetAllStates()))

    def Key(self, name, word):
        init.say("demo: animation set key frame %s %s" % (name, word))

    def Ended(self):
        init.say("demo: animation set ended, now %s" % self.set.GetStateName())


_demo = None


def add(scene):
    global _demo
    _demo = AnimDemo(scene)
