"""Post-processing: the render-target page's tile, drawn through its node each frame and shown
softened by the node's blur shader."""
import init
import offscreen_demo


class PostProcessDemo:
    def __init__(self, layer):
        self.tile, self.layers = offscreen_demo.tile_node(480, 320)
        self.tile.SetBlurShader(blurRadius=3.0, sampleNum=3.0)
        layer.AddChild(self.tile, 3)
        init.say("postprocess_demo: blurred tile")


def build(layer):
    return PostProcessDemo(layer)
