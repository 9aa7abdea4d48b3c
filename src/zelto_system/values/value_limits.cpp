// The size limit of one value, its test seam and its report.
#include "zelto_system/values/value_limits.h"

#include <atomic>

#include "zelto_system/diagnostics/exec_log.h"

namespace
{

// Holds the process-wide byte limit that proposed value sizes are checked against before they are
// allocated.
std::atomic<uint64_t> s_nLimit{ ZELTO_MAX_VALUE_BYTES };

} // namespace

uint64_t ZeltoGetValueByteLimit()
{
	// Relaxed order is enough because the limit is a lone number that publishes no other data.
	return s_nLimit.load( std::memory_order_relaxed );
}

void ZeltoSetValueByteLimitForTests( uint64_t nBytes )
{
	s_nLimit.store( nBytes ? nBytes : ZELTO_MAX_VALUE_BYTES, std::memory_order_relaxed );
}

bool ZeltoCheckValueBytes( const char *pszWhat, uint64_t nBytes )
{
	const uint64_t nLimit = ZeltoGetValueByteLimit();
	// The limit itself passes: by default 268435456 bytes are accepted and 268435457 refused.
	if ( nBytes <= nLimit )
		return true;
	ZeltoReportExecError( "%s: a value of %llu bytes passes the limit of %llu bytes", pszWhat, static_cast<unsigned long long>( nBytes ),
		static_cast<unsigned long long>( nLimit ) );
	ZeltoFailCurrentExecution();
	return false;
}
