"""Shader sprites: one block drawn four ways through 2D materials (grey, lit,
its hue turned by a third, blurred in low colour), and a fifth whose light a timer pulses."""
import C_object as C

import init


class ShaderDemo:
    def __init__(self, scene):
        self.sprites = []
        looks = [
            lambda s: s.SetGrey(True),
            lambda s: s.SetLight(16),
            lambda s: s.SetHSL(True, 120),
            lambda s: (s.SetBlur(True, 3.0, 3.0), s.SetLowColor(True)),
        ]
        for i, look in enumerate(looks):
            sprite = C.CShaderSprite.CreateWithFile("block.png")
            sprite.SetPos(160 + 160 * i, 320)
            look(sprite)
            scene.AddChild(sprite, 1)
            self.sprites.append(sprite)
        self.pulse = C.CShaderSprite.CreateWithFile("block.png")
        self.pulse.SetPos(800, 320)
        scene.AddChild(self.pulse, 1)
        self.level = 8
        self.step = 2
        self.timer = scene.CreatePyCommand(self.Pulse, 0.1)
        init.say("demo: shader sprites grey %d hsl %s" % (self.sprites[0].IsGrey(), self.sprites[2].GetHSL()))

    def Pulse(self, node, dt):
        self.level += self.step
        if self.level in (0, 16):
            self.step = -self.step
        self.pulse.SetLight(self.level)
        return True


def build(layer):
    return ShaderDemo(layer)
