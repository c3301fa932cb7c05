"""The game's entry point. The engine imports init, then this module, calls Start once and
Loop on every frame with the game time in seconds; a non-zero result from Loop ends the game.
After a graphics start-up failure ErrStart(level, text) and ErrLoop(time) take their place."""
import demo_scene
import init

_frames = 0


def Start():
    init.say("main.Start")
    demo_scene.start()


def Loop(time):
    global _frames
    _frames += 1
    if _frames == 1 or _frames % 60 == 0:
        init.say("main.Loop frame %d at %.3f s" % (_frames, time))
    if init.FRAME_LIMIT and _frames >= init.FRAME_LIMIT:
        init.say("main.Loop ends after %d frames" % _frames)
        demo_scene.capture()
        return 1
    return 0


def ErrStart(level, text):
    init.say("main.ErrStart %d: %s" % (level, text.splitlines()[0] if text else ""))
    return True


def ErrLoop(time):
    return Loop(time)
