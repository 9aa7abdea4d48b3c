// Deep equality of document values.
//
// Rules to keep:
//  - int and uint are the only basic types that compare across types (by their 64-bit reading);
//  - subtypes 1 to 7 are significant, every other subtype difference is ignored; the value flags byte must match;
//  - doubles: within the float-epsilon-sized tolerance, else by the class of the first value (see DoublesEqual);
//  - packed arrays whose element kinds agree compare bytewise without making element nodes; any other pair of
//    arrays is normalised and compared element by element;
//  - tables ignore member order and match the k-th member of a token in one table with the k-th member of that
//    token in the other, so tables with repeated names compare like their copies do.
#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"

namespace
{
// The float nearest to 1e-7, widened.
constexpr double DOUBLE_TOLERANCE = 1.0000000116860974e-7;
static_assert( DOUBLE_TOLERANCE == double( 1e-7f ) );

bool IsSignificantSubtype( uint8_t nSubtype )
{
	return nSubtype >= 1 && nSubtype <= OV3_SUBTYPE_SIGNIFICANT_LAST;
}

bool IsExactFloat( double d )
{
	return std::isfinite( d ) && double( float( d ) ) == d;
}

bool DoublesEqual( double a, double b )
{
	if ( std::fabs( a - b ) <= DOUBLE_TOLERANCE )
		return true;
	switch ( std::fpclassify( a ) )
	{
	case FP_INFINITE:
		return a == b;
	case FP_NAN:
		return std::isnan( b );
	case FP_ZERO:
		return false;
	default:
		// Values that went through a float once compare at float precision.
		if ( ( a != 0.0 && IsExactFloat( a ) ) || ( b != 0.0 && IsExactFloat( b ) ) )
			return float( a ) == float( b );
		return false;
	}
}

bool BlobsEqual( const Orvane3 &a, const Orvane3 &b )
{
	uint64_t nLengthA = 0;
	uint64_t nLengthB = 0;
	const void *pA = a.GetBlob( &nLengthA );
	const void *pB = b.GetBlob( &nLengthB );
	return nLengthA == nLengthB && ( nLengthA == 0 || memcmp( pA, pB, size_t( nLengthA ) ) == 0 );
}

// Index of the k-th member (from 0) with the token, or -1.
int32_t FindOccurrence( COV3Table &table, StringToken_t nToken, int32_t nOccurrence )
{
	uint32_t nHint = uint32_t( -1 );
	int32_t i = table.FindTokenIndex( nToken, nHint );
	if ( i < 0 || nOccurrence == 0 )
		return i;
	const StringToken_t *pTokens = table.Tokens();
	for ( uint32_t j = uint32_t( i ) + 1; j < table.Count(); ++j )
	{
		if ( pTokens[ j ] == nToken && --nOccurrence == 0 )
			return int32_t( j );
	}
	return -1;
}

bool TablesEqual( COV3Table *pA, COV3Table *pB )
{
	const uint32_t nCountA = pA ? pA->Count() : 0;
	const uint32_t nCountB = pB ? pB->Count() : 0;
	if ( nCountA != nCountB )
		return false;
	for ( uint32_t i = 0; i < nCountA; ++i )
	{
		const StringToken_t nToken = pA->Tokens()[ i ];
		// Which occurrence of its token member i is: nearly always the first, found through the lookup.
		int32_t nOccurrence = 0;
		uint32_t nHint = uint32_t( -1 );
		const int32_t nFirst = pA->FindTokenIndex( nToken, nHint );
		if ( nFirst >= 0 && uint32_t( nFirst ) < i )
		{
			for ( uint32_t j = uint32_t( nFirst ); j < i; ++j )
				nOccurrence += pA->Tokens()[ j ] == nToken ? 1 : 0;
		}
		const int32_t nInB = FindOccurrence( *pB, nToken, nOccurrence );
		if ( nInB < 0 || !pA->Nodes()[ i ]->IsEqual( pB->Nodes()[ nInB ] ) )
			return false;
	}
	return true;
}

bool ArraysEqual( Orvane3 &a, Orvane3 &b )
{
	const int nCount = a.GetArrayCount();
	if ( nCount != b.GetArrayCount() )
		return false;
	if ( nCount == 0 )
		return true;
	uint32_t nSizeA = 0;
	uint32_t nSizeB = 0;
	uint8_t nSubtypeA = 0;
	uint8_t nSubtypeB = 0;
	const void *pA = a.GetPackedArrayData( &nSizeA, &nSubtypeA );
	const void *pB = b.GetPackedArrayData( &nSizeB, &nSubtypeB );
	if ( pA && pB && nSubtypeA == nSubtypeB && nSizeA == nSizeB )
		return memcmp( pA, pB, size_t( nCount ) * nSizeA ) == 0;
	const OV3ArrayElements_t elementsA = a.GetArrayElements();
	const OV3ArrayElements_t elementsB = b.GetArrayElements();
	if ( elementsA.m_nCount != elementsB.m_nCount )
		return false;
	for ( int i = 0; i < elementsA.m_nCount; ++i )
	{
		if ( !elementsA.m_ppElements[ i ]->IsEqual( elementsB.m_ppElements[ i ] ) )
			return false;
	}
	return true;
}
} // namespace

bool Orvane3::IsEqual( Orvane3 *pOther )
{
	if ( !pOther )
		return false;
	Orvane3 &a = *this;
	Orvane3 &b = *pOther;
	const uint8_t nBasicA = a.GetBasicType();
	const uint8_t nBasicB = b.GetBasicType();
	if ( nBasicA != nBasicB )
	{
		const bool bIntegersA = nBasicA == OV3_BASIC_INT || nBasicA == OV3_BASIC_UINT;
		const bool bIntegersB = nBasicB == OV3_BASIC_INT || nBasicB == OV3_BASIC_UINT;
		return bIntegersA && bIntegersB && a.GetInt64() == b.GetInt64();
	}
	if ( a.GetSubtype() != b.GetSubtype() && ( IsSignificantSubtype( a.GetSubtype() ) || IsSignificantSubtype( b.GetSubtype() ) ) )
		return false;
	if ( a.GetValueFlags() != b.GetValueFlags() )
		return false;

	switch ( nBasicA )
	{
	case OV3_BASIC_NULL:
		return true;
	case OV3_BASIC_BOOL:
		return uint8_t( a.m_nPayload ) == uint8_t( b.m_nPayload );
	case OV3_BASIC_INT:
	case OV3_BASIC_UINT:
		return a.m_nPayload == b.m_nPayload;
	case OV3_BASIC_DOUBLE:
		return DoublesEqual( std::bit_cast<double>( a.m_nPayload ), std::bit_cast<double>( b.m_nPayload ) );
	case OV3_BASIC_STRING:
		return strcmp( a.GetString(), b.GetString() ) == 0;
	case OV3_BASIC_BLOB:
		return BlobsEqual( a, b );
	case OV3_BASIC_ARRAY:
		return ArraysEqual( a, b );
	case OV3_BASIC_TABLE:
		return TablesEqual( a.GetTable(), b.GetTable() );
	default:
		// An invalid node equals nothing, not even itself.
		return false;
	}
}
