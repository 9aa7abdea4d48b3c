// The one reading of a document value that every text writer shares: the one-line text form (Orvane3::ToText) and
// the writer of the document encoding walk a node through OV3WalkValue and format what it hands them, each by its
// own policy. Packed values are read here too, one by one, in the C++ type they are stored as.
//
// Rules to keep:
//  - the walk only reads: it decides what a node holds, never how it is written;
//  - a policy gets every node type: Invalid(), Null(), Bool( bool ), Int( int64_t ), UInt( uint64_t ),
//    Double( double ), Text( const char * ), Blob( node ), Array( node ), Table( node ), Packed( node, kind ) and,
//    for a type byte that is none of them, Unknown( type byte ); all return one type, which OV3WalkValue returns;
//  - packed values keep their stored bits: a float32 value is handed over as the float, never widened first.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/documents/ov3_node.h"

template <typename Policy> decltype( auto ) OV3WalkValue( const Orvane3 &node, Policy &policy )
{
	const uint8_t nType = node.GetType();
	switch ( nType )
	{
	case OV3_TYPE_INVALID:
		return policy.Invalid();
	case OV3_TYPE_NULL:
		return policy.Null();
	case OV3_TYPE_BOOL:
		return policy.Bool( uint8_t( node.GetPayload() ) != 0 );
	case OV3_TYPE_INT:
		return policy.Int( int64_t( node.GetPayload() ) );
	case OV3_TYPE_UINT:
		return policy.UInt( node.GetPayload() );
	case OV3_TYPE_DOUBLE:
		return policy.Double( std::bit_cast<double>( node.GetPayload() ) );
	case OV3_TYPE_STRING:
	case OV3_TYPE_STRING_INLINE:
	case OV3_TYPE_STRING_BORROWED:
	case OV3_TYPE_STRING_INTERNED:
		return policy.Text( node.GetString() );
	case OV3_TYPE_BLOB:
	case OV3_TYPE_BLOB_EXTERNAL:
		return policy.Blob( node );
	case OV3_TYPE_ARRAY:
		return policy.Array( node );
	case OV3_TYPE_TABLE:
		return policy.Table( node );
	default:
		if ( const OV3PackedKind_t *pKind = OV3GetPackedKind( nType ) )
			return policy.Packed( node, *pKind );
		return policy.Unknown( nType );
	}
}

// Calls fn( value ) with value i of a packed kind's values (pValues as GetPackedArrayData gives them), as the type it
// is stored as: float, double, int16_t, int32_t or uint8_t. Null values (a heap kind whose block is missing) read as
// zeros.
template <typename Fn> decltype( auto ) OV3VisitPackedValue( const OV3PackedKind_t &kind, const void *pValues, uint32_t i, Fn &&fn )
{
	const char *p = pValues ? static_cast<const char *>( pValues ) + size_t( i ) * kind.m_nElementBytes : nullptr;
	const auto read = [ p ]( auto value ) {
		if ( p )
			memcpy( &value, p, sizeof( value ) );
		return value;
	};
	if ( kind.m_bFloat )
		return kind.m_nElementBytes == 4 ? fn( read( float( 0 ) ) ) : fn( read( double( 0 ) ) );
	switch ( kind.m_nElementBytes )
	{
	case 1:
		return fn( read( uint8_t( 0 ) ) );
	case 2:
		return fn( read( int16_t( 0 ) ) );
	default:
		return fn( read( int32_t( 0 ) ) );
	}
}
