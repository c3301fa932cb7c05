"""3D drawing in the sample: a 3D draw node's wire box and filled triangle, a motion streak
trailing between two nodes that circle on a turning arm, and a billboard that carries a sprite
and turns to the camera."""
import C_object as C

import init


class Draw3DDemo:
    def __init__(self, scene):
        self.shapes = C.CDrawNode3D()
        corners = [(0, 0, 0), (40, 0, 0), (40, 40, 0), (0, 40, 0),
                   (0, 0, -40), (40, 0, -40), (40, 40, -40), (0, 40, -40)]
        self.shapes.DrawCube(*[v for corner in corners for v in corner], 250, 250, 250, 255)
        self.shapes.DrawTriangle(50, 0, 0, 90, 0, 0, 50, 40, 0, 200, 60, 220, 255)
        self.shapes.SetLineWidth(2)
        self.shapes.SetPos(850, 250)
        scene.AddChild(self.shapes, 1)

        # Two points on an arm that turns: the streak spans the ribbon between them.
        self.arm = C.CNode()
        self.arm.SetPos(460, 240)
        self.hilt = C.CNode()
        self.hilt.SetPos(10, 0)
        self.tip = C.CNode()
        self.tip.SetPos(40, 0)
        self.arm.AddChild(self.hilt)
        self.arm.AddChild(self.tip)
        scene.AddChild(self.arm)
        self.arm.RunAction(C.CRepeatForever(C.CRotateBy(1.0, 360)))
        texture = C.CTextureCache.GetInstance().AddImage("block.png")
        self.streak = C.CMotionStreak3D(self.hilt, self.tip, 0.5, -1, texture, colorR=120, colorG=220)
        self.streak.Start()
        # 3D lists draw before the scene's 2D layers: these two draw in the list after them.
        self.streak.SetIsNoDepthTest(1)
        scene.AddChild(self.streak, 1)

        # The sample's camera is orthographic: facing along its view keeps the marker flat.
        self.board = C.CBillBoard(mode=1)
        self.marker = C.CSprite.CreateWithFile("block.png")
        self.marker.SetScale(0.5)
        self.board.AddChild(self.marker)
        self.board.SetPos(110, 210)
        self.board.SetIsNoDepthTest(1)
        scene.AddChild(self.board, 1)
        init.say("draw3d_demo: streak blend %s, billboard mode %d" % (self.streak.GetBlendFunc(), self.board.GetMode()))


def build(layer):
    return Draw3DDemo(layer)
