// Text form of document values: plain one-line texts and bracketed placeholders.
#include "foundation/documents/ov3_text.h"

#include <bit>
#include <cinttypes>
#include <cstring>

#include "foundation/documents/ov3_table.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"

namespace
{
// Appends the values of a packed array of 1 to 4 elements, separated by single blanks.
void AppendPackedValues( const Orvane3 &node, const OV3PackedKind_t &kind, CBufferString &out )
{
	uint32_t nElementBytes = 0;
	uint8_t nElementSubtype = 0;
	const char *pValues = static_cast<const char *>( node.GetPackedArrayData( &nElementBytes, &nElementSubtype ) );
	const uint32_t nCount = node.GetPackedCount();
	for ( uint32_t i = 0; i < nCount; ++i )
	{
		if ( i > 0 )
			out.AppendChar( ' ' );
		// A heap kind whose block is missing holds no values to show: write zeros rather than read nothing.
		const char *p = pValues ? pValues + size_t( i ) * kind.m_nElementBytes : nullptr;
		if ( kind.m_bFloat )
		{
			double d = 0.0;
			if ( p && kind.m_nElementBytes == 4 )
			{
				float fl;
				memcpy( &fl, p, 4 );
				d = fl;
			}
			else if ( p )
			{
				memcpy( &d, p, 8 );
			}
			out.AppendFormat( "%g", d );
		}
		else if ( kind.m_nElementBytes == 1 )
		{
			out.AppendFormat( "%u", unsigned( p ? uint8_t( *p ) : 0u ) );
		}
		else if ( kind.m_nElementBytes == 2 )
		{
			int16_t n = 0;
			if ( p )
				memcpy( &n, p, 2 );
			out.AppendFormat( "%d", int( n ) );
		}
		else
		{
			int32_t n = 0;
			if ( p )
				memcpy( &n, p, 4 );
			out.AppendFormat( "%d", int( n ) );
		}
	}
}
} // namespace

const char *Orvane3::ToText( CBufferString &out, uint32_t nFlags ) const
{
	if ( !( nFlags & OV3_TOTEXT_APPEND ) )
		out.Clear();

	const uint8_t nBasicType = GetBasicType();
	switch ( nBasicType )
	{
	case OV3_BASIC_NULL:
		return out.Get();
	case OV3_BASIC_BOOL:
		out.Append( uint8_t( m_nPayload ) ? "true" : "false" );
		return out.Get();
	case OV3_BASIC_INT:
		out.AppendFormat( "%" PRId64, int64_t( m_nPayload ) );
		return out.Get();
	case OV3_BASIC_UINT:
		if ( GetSubtype() != OV3_SUBTYPE_POINTER )
		{
			out.AppendFormat( "%" PRIu64, m_nPayload );
			return out.Get();
		}
		break;
	case OV3_BASIC_DOUBLE:
		out.AppendFormat( "%g", std::bit_cast<double>( m_nPayload ) );
		return out.Get();
	case OV3_BASIC_STRING:
		out.Append( GetString() );
		return out.Get();
	case OV3_BASIC_ARRAY:
		if ( const OV3PackedKind_t *pKind = OV3GetPackedKind( GetType() ) )
		{
			if ( GetPackedCount() <= 4 )
			{
				AppendPackedValues( *this, *pKind, out );
				return out.Get();
			}
		}
		break;
	default:
		break;
	}

	// No plain form: a placeholder.
	if ( nFlags & OV3_TOTEXT_NO_PLACEHOLDER )
		return out.Get();
	switch ( nBasicType )
	{
	case OV3_BASIC_UINT:
		out.Append( "<pointer>" );
		break;
	case OV3_BASIC_BLOB:
	{
		uint64_t nLength = 0;
		GetBlob( &nLength );
		// The length in full: "%u" of a 32-bit cut would misstate blobs of 4 GiB and more.
		out.AppendFormat( "<binary blob: %" PRIu64 " bytes>", nLength );
		break;
	}
	case OV3_BASIC_ARRAY:
		out.AppendFormat( "<array: %u elements>", unsigned( GetArrayCount() ) );
		break;
	case OV3_BASIC_TABLE:
		out.AppendFormat( "<table: %u members>", unsigned( GetMemberCount() ) );
		break;
	default:
		out.AppendFormat( "<unknown OV3 basic type '%s' (%d)>", GetBasicTypeName( nBasicType ), int( nBasicType ) );
		break;
	}
	return ( nFlags & OV3_TOTEXT_PLACEHOLDER_IS_TEXT ) ? out.Get() : nullptr;
}

void Orvane3::ToUtlString( CUtlString &out ) const
{
	CBufferStringN<OV3_TOUTLSTRING_SCRATCH_BYTES> scratch;
	if ( ToText( scratch, 0 ) )
		out.TakeOwnership( scratch );
	else
		out.Purge();
}

const char *Orvane3::GetMemberText( const COV3MemberName &name, CBufferString &out ) const
{
	if ( const Orvane3 *pMember = FindMember( name ) )
		return pMember->ToText( out, 0 );
	out.Clear();
	return out.Get();
}
