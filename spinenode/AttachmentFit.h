#pragma once
// Fitting an attachment sprite (and a slave sprite) to its attachment: the sprite's polygon in
// the attachment's bone space for regions, a polygon made from the mesh's UVs for meshes, and
// for mesh slaves the affine map of three mesh samples. Game thread.
#include "spine/Attachment.h"

namespace spine {

class AttachmentSprite;

// False (nothing changed) for a sprite without frame or an attachment of another kind.
bool fitAttachmentSprite(AttachmentSprite& sprite, spAttachment& attachment);
// False when the slave cannot follow the attachment (logged): weighted or degenerate meshes,
// linked meshes and other kinds.
bool fitSlaveSprite(AttachmentSprite& slave, spAttachment& attachment);

}  // namespace spine
