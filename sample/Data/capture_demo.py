"""A captured 3D clip in the sample: a flag skinned to one bone plays its wave clip once on
worker 0 into the frame-animation cache (eight frames, the flag hidden meanwhile); afterwards
a repeating action shows the captured frames by index, so the flag rises and turns without the
clip being evaluated again."""
import C_object as C

import init

FRAMES = 8


class CaptureDemo:
    def __init__(self, scene):
        self.flag = C.CCaptureFrameSprite3D("flag.c3t")
        self.flag.SetScale(18)
        self.flag.SetPos(430, 440)
        self.flag.SetIsNoDepthTest(1)
        scene.AddChild(self.flag, 1)
        self.flag.PlayAnim("flag.c3t", loop=1)
        self.flag.CaptureCurAnimFrameDataAsync(FRAMES, self.captured, "flag", cacheKey="flag wave")
        self.frame = 0

    def captured(self, flag, name):
        init.say("capture_demo: %s captured %d, shown %d" % (
            name, C.CCaptureFrameSprite3D.IsAlreadyCached("flag wave"), flag.IsVisible()))
        step = C.CSequence([C.CDelayTime(0.1), C.CCallFunc(self.next_frame, None)])
        flag.RunAction(C.CRepeatForever(step))

    def next_frame(self, unused):
        self.frame = (self.frame + 1) % FRAMES
        self.flag.SetFrameIndexFromLastCacheKey(self.frame)


def build(layer):
    return CaptureDemo(layer)
