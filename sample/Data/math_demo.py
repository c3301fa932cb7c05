"""C_math in the sample: the still sprite is picked by a ray against its box in world space, and
a small green marker is placed by a matrix built in script (turned 30 degrees, then moved)."""
import math

import C_math
import C_object as C

import init


class MathDemo:
    def __init__(self, scene, target):
        # The box from the node's own corners: its cached world box waits for the first visit.
        w, h = target.GetContentSize()
        x0, y0, _ = C_math.Point3ConvertToWorldSpace(target, (0, 0, 0))
        x1, y1, _ = C_math.Point3ConvertToWorldSpace(target, (w, h, 0))
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hit = C_math.IntersectRayWithAABB((cx, cy, 100), (cx, cy, -100), (x0, y0, -1, x1, y1, 1))
        init.say("math_demo: ray hits the still sprite at %s" % (tuple(round(v) for v in hit) if hit else None,))
        turn = C_math.CQuat()
        half = math.radians(30) / 2
        turn.SetValue((0, 0, math.sin(half), math.cos(half)))
        angle, axis = turn.ToAxisAngle()
        c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        place = C_math.CMatrix()
        place.SetValue((c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 780, 200, 0, 1))
        self.marker = C.CLayerColor(60, 200, 90, 255, 40, 40)
        scene.AddChild(self.marker, 3)
        C_math.SetNodeToParentTransform(self.marker, place)
        corner = C_math.Point3ConvertToWorldSpace(self.marker, (40, 0, 0))
        init.say("math_demo: marker turned %.0f degrees about %s, corner at (%.0f, %.0f)" %
                 (angle, tuple(round(v) for v in axis), corner[0], corner[1]))
