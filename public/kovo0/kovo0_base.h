// Basic definitions shared by the core library's interface headers.
#pragma once

#include <cstddef>
#include <cstdint>

// Functions and data of the core library (libkovo0) that modules import.
#if defined(KOVO0_BUILDING_LIBRARY)
#define KOVO0_API __attribute__((visibility("default")))
#else
#define KOVO0_API
#endif

// Entry points a loadable module exports to its host.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#define KOVO0_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

#define ARRAYSIZE(a) (sizeof(a) / sizeof((a)[0]))
