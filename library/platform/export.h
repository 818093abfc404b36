// How a module lets its one symbol out. On Windows the module's .def file names the export (and
// the export directory); elsewhere everything is hidden but what carries VELA_EXPORT.
#pragma once

#if defined(_WIN32)
#define VELA_EXPORT
#else
#define VELA_EXPORT __attribute__((visibility("default")))
#endif
