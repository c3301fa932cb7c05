"""The game's entry point. The engine imports init, then this module, calls Start once and
Loop on every frame with the game time in seconds; a non-zero result from Loop ends the game.
After a graphics start-up failure ErrStart(level, text) and ErrLoop(time) take their place."""
import os
import C_object as C

import init
import pages
import game
import sprites_demo
import labels_demo
import shader_demo
import widgets_demo
import offscreen_demo
import postprocess_demo
import spine_demo
import armature_demo
import anim_demo
import sprite3d_demo
import batch3d_demo
import capture_demo
import draw3d_demo
import effect_demo
import particles3d_demo
import particles_demo
import chat_demo
import sound_demo
import screenshot_demo
import network_demo

PAGES = [
    pages.Page("Game: walk the island, pick up the gems", game),
    pages.Page("Sprites, actions, sheets and a draw node", sprites_demo),
    pages.Page("Labels and text input", labels_demo),
    pages.Page("Shader sprites: 2D materials", shader_demo),
    pages.Page("Widgets", widgets_demo),
    pages.Page("Render targets", offscreen_demo),
    pages.Page("Post-processing", postprocess_demo),
    pages.Page("Spine skeletons, armatures and animation sets", spine_demo, armature_demo, anim_demo),
    pages.Page("3D models", sprite3d_demo),
    pages.Page("3D batches and captured clips", batch3d_demo, capture_demo),
    pages.Page("3D drawing: lines, streaks and billboards", draw3d_demo),
    pages.Page("Effects and 3D particles", effect_demo, particles3d_demo),
    pages.Page("2D particles", particles_demo),
    pages.Page("Chat window", chat_demo),
    pages.Page("Sound: effects and music", sound_demo),
    pages.Page("Screenshots", screenshot_demo),
    pages.Page("Network: a client and a loopback peer", network_demo),
]

_frames = 0
_quiet_frames = 0  # since the last key or mouse event, for the frame limit
_book = None
_tour = None
_limit_hold = None


def _heard_input(*event):
    # Input given late (a slow machine, a player) still has the limit's frames after it.
    global _quiet_frames
    _quiet_frames = 0


def Start():
    global _book, _tour, _limit_hold
    init.say("main.Start")
    if init.FRAME_LIMIT:
        director = C.CDisplayLinkDirector.GetInstance()
        for kind in (3, 4):
            director.AddEventListenerWithFixPriority(C.CEventListener(kind, _heard_input), 2)
    _book = pages.Book(PAGES)
    if pages.tour_frames():
        _book.build_all()
        _tour = pages.Tour(_book, pages.tour_frames(), os.environ.get("ZQ_SAMPLE_CAPTURE"))
    _book.show(int(os.environ.get("ZQ_SAMPLE_PAGE", "1") or 1) - 1)
    _limit_hold = pages.Hold(_book)


def Loop(time):
    global _frames, _quiet_frames
    _frames += 1
    _quiet_frames += 1
    if _frames == 1 or _frames % 60 == 0:
        init.say("main.Loop frame %d at %.3f s" % (_frames, time))
    if _tour and _tour.step():
        init.say("main.Loop ends after the tour, %d frames" % _frames)
        return 1
    if init.FRAME_LIMIT and _limit_hold.step(_quiet_frames >= init.FRAME_LIMIT):
        init.say("main.Loop ends after %d frames" % _frames)
        if os.environ.get("ZQ_SAMPLE_CAPTURE"):
            pages.capture(os.environ["ZQ_SAMPLE_CAPTURE"])
        return 1
    return 0


def ErrStart(level, text):
    init.say("main.ErrStart %d: %s" % (level, text.splitlines()[0] if text else ""))
    return True


def ErrLoop(time):
    return Loop(time)
