// Free functions over the host's item queries and directions that several effects share.
#pragma once

// ---- Heading and pitch of a direction ---------------------------------------------------------
// Single precision on purpose: the image map's projections are computed in floats, and their
// angles must round the same way.

// The heading of (x, y, z) about the Y axis; y is not used. Nothing when h is null.
void heading(float x, float y, float z, float* h);

// The heading as above, and the pitch above the XZ plane. Nothing when h or p is null.
void headingPitch(float x, float y, float z, float* h, float* p);
