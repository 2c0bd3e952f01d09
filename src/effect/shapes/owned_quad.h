// The draw of a quad an effect owns and advances itself (never handed to a
// manager): the quad alone, unlit, with its world-space vertices under the
// identity world transform.
#pragma once

class CBillboard;

// Lighting off, the world transform (the device's and the application's
// copy) set to the identity, the quad's own draw when there is a quad, then
// lighting as it was. True: the effect drew.
bool DrawOwnedQuad(CBillboard* quad);
