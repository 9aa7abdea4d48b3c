// Reading the small keyed records of the curve and gradient cells (knots, tangent pairs, colour stops): they are no
// reflected classes and have no class defaults, so a member the document lacks reads as the null node.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"

// Reads member name of the current node with read( node ): the member found (its name on the path), else the null
// node. A current node that is neither a table nor null is reported by the lookup, once per member.
template <typename Read> void ZeltoReadKeyMember( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, Read &&read )
{
	if ( Orvane3 *pNode = context.FindMember( name, nHint ) )
	{
		context.PushMemberName( name );
		read( *pNode );
		context.PopPath();
		return;
	}
	read( Orvane3::GlobalNull );
}

// Runs read() with element i of the array current and its index on the path, below the nesting limit only (the
// element's values stay as they are otherwise).
template <typename Read> void ZeltoReadKeyElement( COV3TransferLoadContext &context, Orvane3 &array, int i, Read &&read )
{
	Orvane3 *pElement = array.GetArrayElement( i );
	context.PushArrayIndex( i );
	context.PushNode( pElement ? pElement : &Orvane3::GlobalNull );
	if ( context.CheckDepthLimit() )
		read();
	context.PopNode();
	context.PopPath();
}

// The number of keys an array node holds (0 for any other node).
inline int ZeltoKeyCount( const Orvane3 *pArray ) { return pArray && pArray->IsArray() ? pArray->GetArrayCount() : 0; }
