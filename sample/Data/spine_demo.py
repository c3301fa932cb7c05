"""A Spine skeleton: a body with an arm that swings, read from a hand-written JSON
skeleton and its atlas, played on a looping track; its events reach a listener."""
import C_object as C

import init


class SpineDemo:
    def __init__(self, scene):
        self.swings = 0
        self.hero = C.CSpineAnimation.CreateWithFile("spine/hero.json", "spine/hero.atlas", enableCache=True)
        self.hero.SetPos(150, 100)
        scene.AddChild(self.hero, 2)
        self.hero.SetEventListener(self.on_event)
        self.hero.SetAnimation(0, "swing")
        init.say("demo: spine %s animations %s" % (self.hero.GetSkeletonSize(), self.hero.GetAnimationNames()))

    def on_event(self, track, name, int_value, float_value, text):
        self.swings += 1
        if self.swings == 1:
            init.say("demo: spine event %s on track %d" % (name, track))


def build(layer):
    return SpineDemo(layer)
