// The size limit of one value. A graph can make a text or an array grow as often as its instruction budget allows
// (doubling a text in a loop, asking for two billion elements at once); past the limit the growth is refused, the
// graph's run ends failed, and the host never meets the allocator's fatal error.
//
// Rules to keep:
//  - every place where graph code makes a text or an array's storage grow asks ZeltoCheckValueBytes before it
//    allocates, and leaves the value as it was when refused;
//  - the limit counts a text's characters and an array's element storage (count times element size), not the
//    capacity an allocation may round up to: capacities are kept within it where they grow.
#pragma once

#include <cstdint>

// The most bytes one value holds: 256 MiB.
constexpr uint64_t ZELTO_MAX_VALUE_BYTES = uint64_t( 256 ) << 20;

// The limit in force: ZELTO_MAX_VALUE_BYTES unless a test lowered it.
uint64_t ZeltoGetValueByteLimit();
// For tests only: sets the limit in force (0: back to ZELTO_MAX_VALUE_BYTES), so that the checks can be tried at
// and just past the limit without allocating gigabytes.
void ZeltoSetValueByteLimitForTests( uint64_t nBytes );

// Whether a value of nBytes may be made. When not, "<what>: a value of N bytes passes the limit of L bytes" is
// reported through the execution log and the current run is asked to end failed (exec_log.h).
bool ZeltoCheckValueBytes( const char *pszWhat, uint64_t nBytes );
