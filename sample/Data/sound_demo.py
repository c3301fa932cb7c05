"""Sound: the sound engine's effects and background music. Showing the page plays the blip once
and the looping tune (resumed where it was paused, the second time); leaving it pauses the tune.
Without a sound device the engine answers so, and the page says it.
The keys play the blip again, pause and resume the tune or every effect, and turn both volumes
up and down; the page shows the engine's answers."""
import C_audio

import init
import pages

KEY_UP, KEY_DOWN, KEY_E, KEY_M, KEY_P = 28, 29, 128, 136, 139
NO_DEVICE = 4294967295
VOLUME_STEP = 0.1


class SoundDemo:
    keys = "E blip  M pause/resume tune  P pause/resume effects  Up/Down volume"

    def __init__(self, layer):
        self.audio = C_audio.CAudioEngine.GetInstance()
        self.audio.PreloadEffect("blip.wav")
        self.audio.SetEffectsVolume(0.8)
        self.audio.SetBackgroundMusicVolume(0.5)
        self.lines = pages.text_lines(layer, 3)
        self.effect = None
        self.effects_paused = False
        self.music_paused = False
        self.started = False

    def blip(self):
        self.effect = self.audio.PlayEffect("blip.wav")

    def pause_music(self, paused):
        self.music_paused = paused
        if paused:
            self.audio.PauseBackgroundMusic()
        else:
            self.audio.ResumeBackgroundMusic()

    def report(self):
        audio = self.audio
        effect = "no sound device" if self.effect == NO_DEVICE else "playing (effect %d)" % self.effect
        if self.effects_paused:
            effect += ", effects paused"
        # The length answers -1 while no tune could be read (no sound device).
        if audio.GetAudioDuration() < 0:
            music = "not loaded"
        else:
            # A paused tune still counts as playing for the engine.
            state = "paused" if self.music_paused else "playing"
            music = "%s, %.2f s long, looping; IsBackgroundMusicPlaying %s" % (
                state, audio.GetAudioDuration(), bool(audio.IsBackgroundMusicPlaying()))
        texts = ["blip.wav: %s" % effect,
                 "tune.wav: %s" % music,
                 "volumes: effects %.2f, music %.2f" % (audio.GetEffectsVolume(), audio.GetBackgroundMusicVolume())]
        for line, text in zip(self.lines, texts):
            line.SetString(text)
        init.say("sound_demo: " + "; ".join(texts))

    def enter(self):
        if self.started:
            self.pause_music(False)
        else:
            self.audio.PlayBackgroundMusic("tune.wav", True)
            self.started = True
        self.blip()
        self.report()

    def leave(self):
        if self.started:
            self.pause_music(True)
            self.report()

    def key(self, code):
        audio = self.audio
        if code == KEY_E:
            self.blip()
        elif code == KEY_M:
            self.pause_music(not self.music_paused)
        elif code == KEY_P:
            self.effects_paused = not self.effects_paused
            if self.effects_paused:
                audio.PauseAllEffects()
            else:
                audio.ResumeAllEffects()
        elif code in (KEY_UP, KEY_DOWN):
            step = VOLUME_STEP if code == KEY_UP else -VOLUME_STEP
            audio.SetEffectsVolume(min(1.0, max(0.0, audio.GetEffectsVolume() + step)))
            audio.SetBackgroundMusicVolume(min(1.0, max(0.0, audio.GetBackgroundMusicVolume() + step)))
        else:
            return
        self.report()


def build(layer):
    return SoundDemo(layer)
