/*
 * Hands an owned document value from one free-standing node to another.
 */
#include "zelto_system/graphdef/record_nodes.h"

#include "kovo0/dbg.h"

void ZeltoMoveRecordNode( Orvane3 &dst, Orvane3 &src )
{
	// Without this, dst would release the very value it is about to take.
	if ( &dst == &src )
		return;
	Assert( dst.IsFreeStanding() && src.IsFreeStanding() );
	dst.MoveFrom( &src );
}
