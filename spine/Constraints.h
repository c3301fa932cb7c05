#pragma once
// Constraint updates (declared with the skeleton in Skeleton.h), defined here:
//
// IK constraints with other bone counts load but move nothing.
// IK, one bone: the bone turns in its parent's space so that its x axis points at the target,
//   rotation += wrap(angle to target - shearX - rotation) * mix.
// IK, two bones (parent p, child c): with l1 the world distance from p to c, l2 the child's length
//   times its world x scale and d the distance from p to the target (clamped to what the chain
//   reaches), p's direction towards c becomes direction(target) - bend * acos((l1² + d² - l2²) /
//   (2·l1·d)) and c's x axis points from there at the target; each world turn enters the bone's
//   local rotation times mix (negated under a reflecting parent). Exact when the bones' ancestors
//   scale uniformly.
// Transform, world: each bone's x axis turns towards the target's plus the rotation offset, its
//   origin moves towards the target's world point of (offsetX, offsetY), its axis lengths move
//   towards the target's plus the scale offsets and the angle between its axes towards the
//   target's plus the shear offset, each by its mix. Relative: the target's world rotation,
//   offset point, scale minus 1 and shear are added, times the mixes.
// Transform, local: the same on the applied local values (rotation, x, y, scaleX, scaleY, shearY).
// Path: the path attachment of the target slot is a chain of cubic Beziers (vertices in triples:
//   handle in, point, handle out; closed paths join the last point to the first). Distances
//   along it are arc lengths of the posed path with constantSpeed, else the attachment's lengths
//   with the curve parameter taken proportionally. The first bone sits at position (times the
//   path length in percent mode); each next one a space further: the bone's setup length plus
//   spacing (length mode), spacing (fixed) or spacing times the path length (percent). Closed
//   paths wrap, open ones clamp. Bones move towards their points by translateMix and turn by
//   rotateMix towards the tangent (tangent mode) or towards the next bone's point (chain;
//   chainScale also stretches the x axis to reach it), plus the rotation offset.
