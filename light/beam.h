// What the Beam pixel filter and the Beam shader share: two separate effects under one server
// name, with one display name and one description callback.
#pragma once

constexpr char beamDescription[] = "VelaLight Beam";

// The description slot of both Beam servers.
const char* beamDescLine(void* instance);
