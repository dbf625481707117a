// Marks a function of the exported interface. Which names the module really exports is decided by
// interface/exports.txt; this only keeps the symbol visible to that list on ELF.
#pragma once

#if defined(_WIN32)
#define QEL_EXPORT
#else
#define QEL_EXPORT __attribute__((visibility("default")))
#endif
