// Text form of document values: plain one-line texts (through the shared value walk) and bracketed placeholders.
#include "foundation/documents/ov3_text.h"

#include <cinttypes>
#include <type_traits>

#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3_value_walk.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"

namespace
{
// The plain form of a node, appended to the output: true when the node has one. Nodes without a plain form write
// nothing here; the caller writes their placeholder.
class CPlainText
{
public:
	explicit CPlainText( CBufferString &out ) : m_Out( out ) {}

	bool Invalid() { return false; }
	bool Null() { return true; }
	bool Bool( bool b )
	{
		m_Out.Append( b ? "true" : "false" );
		return true;
	}
	bool Int( int64_t n )
	{
		m_Out.AppendFormat( "%" PRId64, n );
		return true;
	}
	bool UInt( uint64_t n )
	{
		m_Out.AppendFormat( "%" PRIu64, n );
		return true;
	}
	bool Double( double d )
	{
		m_Out.AppendFormat( "%g", d );
		return true;
	}
	bool Text( const char *pText )
	{
		m_Out.Append( pText );
		return true;
	}
	bool Blob( const Orvane3 & ) { return false; }
	bool Array( const Orvane3 & ) { return false; }
	bool Table( const Orvane3 & ) { return false; }
	bool Unknown( uint8_t ) { return false; }
	// 1 to 4 values, separated by single blanks: floats "%g", 16- and 32-bit integers "%d", bytes "%u".
	bool Packed( const Orvane3 &node, const OV3PackedKind_t &kind )
	{
		const uint32_t nCount = node.GetPackedCount();
		if ( nCount > 4 )
			return false;
		const void *pValues = node.GetPackedArrayData( nullptr, nullptr );
		for ( uint32_t i = 0; i < nCount; ++i )
		{
			if ( i > 0 )
				m_Out.AppendChar( ' ' );
			OV3VisitPackedValue( kind, pValues, i, [ this ]( auto value ) {
				if constexpr ( std::is_floating_point_v<decltype( value )> )
					m_Out.AppendFormat( "%g", double( value ) );
				else if constexpr ( std::is_same_v<decltype( value ), uint8_t> )
					m_Out.AppendFormat( "%u", unsigned( value ) );
				else
					m_Out.AppendFormat( "%d", int( value ) );
			} );
		}
		return true;
	}

private:
	CBufferString &m_Out;
};
} // namespace

const char *Orvane3::ToText( CBufferString &out, uint32_t nFlags ) const
{
	if ( !( nFlags & OV3_TOTEXT_APPEND ) )
		out.Clear();

	const uint8_t nBasicType = GetBasicType();
	// A pointer is no number to show.
	const bool bPointer = nBasicType == OV3_BASIC_UINT && GetSubtype() == OV3_SUBTYPE_POINTER;
	CPlainText plain( out );
	if ( !bPointer && OV3WalkValue( *this, plain ) )
		return out.Get();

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
