// Node-for-node comparison of two documents, as the text encoding promises to keep them: types (texts and blobs
// whatever their storage), subtypes, value flags, payloads bit for bit, packed kinds and their raw values, member
// order, names and tokens.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"

namespace ov3test
{

// The type byte with the storage kinds that carry no meaning folded: every text kind reads as 6, every blob as 7.
inline uint8_t ComparableType( const Orvane3 *p )
{
	switch ( p->GetBasicType() )
	{
	case OV3_BASIC_STRING:
		return OV3_TYPE_STRING;
	case OV3_BASIC_BLOB:
		return OV3_TYPE_BLOB;
	// Array types keep their storage type, so a generic array never matches a packed one, and two
	// packed kinds with the same basic type still differ.
	default:
		return p->GetType();
	}
}

// Stops at the first difference and returns it. Each recursive call extends path, so a failure
// deep in the tree reads like "at root.m_Values[2]: ...". Both pointers are dereferenced at once
// and must not be null.
inline ::testing::AssertionResult SameDocument( const Orvane3 *a, const Orvane3 *b, const std::string &path = "root" )
{
	// Starts a failure with the current path. The callers stream their details onto the returned
	// result and return it.
	auto fail = [ & ]() { return ::testing::AssertionFailure() << "at " << path << ": "; };
	if ( ComparableType( a ) != ComparableType( b ) )
		return fail() << "type " << int( a->GetType() ) << " vs " << int( b->GetType() );
	if ( a->GetSubtype() != b->GetSubtype() )
		return fail() << "subtype " << int( a->GetSubtype() ) << " vs " << int( b->GetSubtype() );
	if ( a->GetValueFlags() != b->GetValueFlags() )
		return fail() << "value flags " << int( a->GetValueFlags() ) << " vs " << int( b->GetValueFlags() );
	// The type check above has already matched, so the basic type of a stands for both nodes from
	// here on.
	switch ( a->GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		// A bool counts by its low byte alone, and differences in the rest of the payload are
		// ignored.
		if ( uint8_t( a->GetPayload() ) != uint8_t( b->GetPayload() ) )
			return fail() << "bool " << a->GetPayload() << " vs " << b->GetPayload();
		break;
	case OV3_BASIC_INT:
	case OV3_BASIC_UINT:
	case OV3_BASIC_DOUBLE:
		// Comparing bits rather than numbers makes 0.0 and -0.0 differ, while a NaN equals another
		// NaN with the same bits.
		if ( a->GetPayload() != b->GetPayload() )
			return fail() << "payload 0x" << std::hex << a->GetPayload() << " vs 0x" << b->GetPayload();
		break;
	case OV3_BASIC_STRING:
		if ( strcmp( a->GetString(), b->GetString() ) != 0 )
			return fail() << "text \"" << a->GetString() << "\" vs \"" << b->GetString() << "\"";
		break;
	case OV3_BASIC_BLOB:
	{
		uint64_t na = 0, nb = 0;
		const void *pa = a->GetBlob( &na );
		const void *pb = b->GetBlob( &nb );
		// Lengths go first so that memcmp never reads past the shorter blob. The test on na keeps
		// memcmp away from the pointers of empty blobs.
		if ( na != nb || ( na && memcmp( pa, pb, size_t( na ) ) != 0 ) )
			return fail() << "blob of " << na << " vs " << nb << " bytes";
		break;
	}
	case OV3_BASIC_ARRAY:
		// The matching type byte means that b is packed too and of the same kind.
		if ( a->IsPackedArray() )
		{
			if ( a->GetPackedCount() != b->GetPackedCount() )
				return fail() << "packed count " << a->GetPackedCount() << " vs " << b->GetPackedCount();
			uint32_t sa = 0, sb = 0;
			uint8_t ea = 0, eb = 0;
			const void *pa = a->GetPackedArrayData( &sa, &ea );
			const void *pb = b->GetPackedArrayData( &sb, &eb );
			// The count is known to be equal here, so the element size times the count of a covers
			// both blocks. Six 2-byte values compare 12 bytes.
			if ( sa != sb || ( a->GetPackedCount() && memcmp( pa, pb, size_t( sa ) * a->GetPackedCount() ) != 0 ) )
				return fail() << "packed values differ";
			break;
		}
		if ( a->GetArrayCount() != b->GetArrayCount() )
			return fail() << "element count " << a->GetArrayCount() << " vs " << b->GetArrayCount();
		// Element storage is compared by position, and a failure inside an element is passed up
		// unchanged because it already carries the full path.
		for ( int i = 0; i < a->GetArrayCount(); ++i )
		{
			::testing::AssertionResult r = SameDocument( a->GetArrayStorage()->Element( i ), b->GetArrayStorage()->Element( i ),
														 path + "[" + std::to_string( i ) + "]" );
			if ( !r )
				return r;
		}
		break;
	case OV3_BASIC_TABLE:
		if ( a->GetMemberCount() != b->GetMemberCount() )
			return fail() << "member count " << a->GetMemberCount() << " vs " << b->GetMemberCount();
		for ( int i = 0; i < a->GetMemberCount(); ++i )
		{
			// Members are paired by index and not looked up by name. A different order is
			// therefore a difference, and repeated names are compared one by one.
			if ( strcmp( a->GetMemberNameText( i ), b->GetMemberNameText( i ) ) != 0 || a->GetMemberToken( i ) != b->GetMemberToken( i ) )
				return fail() << "member " << i << " named \"" << a->GetMemberNameText( i ) << "\" vs \"" << b->GetMemberNameText( i ) << "\"";
			::testing::AssertionResult r = SameDocument( a->GetMemberNode( i ), b->GetMemberNode( i ), path + "." + a->GetMemberNameText( i ) );
			if ( !r )
				return r;
		}
		break;
	// The remaining types have nothing more to compare once type, subtype and value flags agree.
	default:
		break;
	}
	return ::testing::AssertionSuccess();
}

} // namespace ov3test
