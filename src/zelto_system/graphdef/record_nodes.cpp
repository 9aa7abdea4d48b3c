#include "zelto_system/graphdef/record_nodes.h"

#include <cstring>

#include "kovo0/dbg.h"

void ZeltoMoveRecordNode( Orvane3 &dst, Orvane3 &src )
{
	if ( &dst == &src )
		return;
	Assert( dst.IsFreeStanding() && src.IsFreeStanding() );
	dst.ReleaseValue();
	// A free-standing node's storage holds no pointer back to the node, so its value may change places; the
	// source is then made null so that it no longer refers to that storage.
	memcpy( static_cast<void *>( &dst ), static_cast<const void *>( &src ), sizeof( Orvane3 ) );
	src.InitNull();
}
