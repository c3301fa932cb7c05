"""A skeletal armature: walker.c2b loads on the load worker; the sun body bobs and
grows while its leaf arm swings, looping, with a "tick" frame event on the arm each swing."""
import C_object as C

import init


class ArmatureDemo:
    def __init__(self, scene):
        self.scene = scene
        self.armature = None
        self.ticks = 0
        C.CArmatureDataManager.GetInstance().AddArmatureFileInfoAsync("walker.c2b", self.Loaded, 5)

    def Loaded(self, tag, progress):
        init.say("demo: armature file %d loaded (%.1f)" % (tag, progress))
        self.armature = C.CArmature("walker")
        if self.armature.GetName() != "walker":
            init.say("demo: armature failed to build")
            return
        self.armature.SetPos(650, 250)
        self.armature.SetScale(1.5)
        self.scene.AddChild(self.armature, 2)
        self.armature.SetAnimationEventCallFunc(self.Moved)
        self.armature.SetFrameEventCallFunc(self.Frame)
        self.armature.PlayAnimation("swing", 10)
        init.say("demo: armature bones %s movements %s" % (self.armature.GetBoneNameList(),
                                                           self.armature.GetAnimationNameList()))

    def Moved(self, armature, kind, movement):
        if kind == 0:
            init.say("demo: armature started %s" % movement)

    def Frame(self, bone, event, origin, now):
        self.ticks += 1
        if self.ticks <= 2:
            init.say("demo: armature %s %s at frame %d" % (bone.GetName(), event, origin))


def build(layer):
    return ArmatureDemo(layer)
