// Document node values: typing, scalars, texts, blobs and the plain getters.
#include "foundation/documents/ov3_node.h"

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_small_copy.h"
#include "foundation/documents/ov3_table.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/stringparse.h"

// Implements the value side of a node: retyping, number reads with conversion, and storing and
// reading texts and blobs. A value lives in the header and payload words, so a setter first gives
// the node its type, which releases or clears the old value, and only then writes the payload.
// Setters that copy text or bytes allocate that copy before retyping, because the source may
// belong to the value being released. Getters choose by type and fall back to zero, false, empty
// text or null instead of failing.
const OV3BasicTypeInfo_t g_OV3BasicTypes[ OV3_BASIC_COUNT ] = {
	{ "invalid", OV3_SUBTYPE_NONE },  { "null", OV3_SUBTYPE_NULL },       { "bool", OV3_SUBTYPE_BOOL },
	{ "int", OV3_SUBTYPE_INT64 },     { "uint", OV3_SUBTYPE_UINT64 },     { "double", OV3_SUBTYPE_FLOAT64 },
	{ "string", OV3_SUBTYPE_STRING }, { "binary_blob", OV3_SUBTYPE_BLOB }, { "array", OV3_SUBTYPE_ARRAY },
	{ "table", OV3_SUBTYPE_TABLE },
};

// OV3GetPackedKind indexes this table with storage kind minus 4, so rows must stay in type-byte
// order: type 120 is kind 7 and therefore row 3. Limits follow from the storage: 31 is the largest
// number the five-bit packed count holds, while inline kinds must fit the eight payload bytes (8 x
// 1 or 4 x 2).
const OV3PackedKind_t g_OV3PackedKinds[ OV3_PACKED_KIND_COUNT ] = {
	// type, bytes, in payload, limit, element type, element subtype, float, signed
	{ OV3_TYPE_ARRAY_FLOAT32, 4, false, 31, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT32, true, true },
	{ OV3_TYPE_ARRAY_FLOAT64, 8, false, 31, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT64, true, true },
	{ OV3_TYPE_ARRAY_INT16, 2, false, 31, OV3_TYPE_INT, OV3_SUBTYPE_INT16, false, true },
	{ OV3_TYPE_ARRAY_INT32, 4, false, 31, OV3_TYPE_INT, OV3_SUBTYPE_INT32, false, true },
	{ OV3_TYPE_ARRAY_UINT8_INLINE, 1, true, 8, OV3_TYPE_UINT, OV3_SUBTYPE_UINT8, false, false },
	{ OV3_TYPE_ARRAY_INT16_INLINE, 2, true, 4, OV3_TYPE_INT, OV3_SUBTYPE_INT16, false, true },
};

// constinit makes this a compile-time initialisation, so static constructors elsewhere can already
// read the node whatever their order.
constinit Orvane3 Orvane3::GlobalNull( Orvane3::FREE_STANDING_NULL_HEADER, 0 );

namespace
{
const char s_EmptyText[] = "";

// Types whose content a same-type retyping releases: the caller is about to replace it.
bool ReleasedOnSameType( uint8_t nType )
{
	// Tables and generic arrays are left out on purpose: retyping them to their own type keeps
	// their members or elements.
	return nType == OV3_TYPE_STRING || nType == OV3_TYPE_BLOB || nType == OV3_TYPE_BLOB_EXTERNAL || OV3GetPackedKind( nType ) != nullptr;
}

uint8_t ResolveSubtype( uint8_t nType, uint8_t nSubtype )
{
	// The mask drops the storage kind, so every text storage shares one default: 22 & 0xf is 6,
	// which gives subtype 26.
	return nSubtype == OV3_SUBTYPE_DEFAULT ? Orvane3::GetDefaultSubtype( nType & 0xf ) : nSubtype;
}
} // namespace

const char *Orvane3::GetBasicTypeName( int nBasicType )
{
	return nBasicType >= 0 && nBasicType < OV3_BASIC_COUNT ? g_OV3BasicTypes[ nBasicType ].m_pName : "<unknown>";
}

void Orvane3::SetTypeWithCapacityGeneral( uint8_t nType, uint8_t nSubtype, int32_t nCapacity )
{
	// Resolved first because the placeholder 8 must neither be stored nor compared with the
	// current subtype below.
	nSubtype = ResolveSubtype( nType, nSubtype );
	const uint8_t nOld = GetType();
	if ( nType != nOld )
	{
		// Must run while the type byte still names the old value, since that byte tells what the
		// payload owns. The new type goes in before InitStorageForType, which reads it back from
		// the header.
		ReleaseContent( OV3_RELEASE_FULL );
		m_nPayload = 0;
		SetTypeBits( nType );
		InitStorageForType( nCapacity );
	}
	else if ( ReleasedOnSameType( nType ) )
	{
		// Leaves the type byte alone and the payload zero, so the node reads as empty until the
		// calling setter writes its new value.
		ReleaseContent( OV3_RELEASE_FULL );
		m_nPayload = 0;
		SetOwnsStorage( false );
		SetPackedCount( 0 );
	}
	if ( nSubtype != GetSubtype() )
		SetSubtypeBits( nSubtype );
}

void Orvane3::InitStorageForType( int32_t nCapacity )
{
	const uint8_t nType = GetType();
	if ( nType == OV3_TYPE_TABLE )
	{
		SetPayloadPointer( COV3Table::Allocate( this, nCapacity ) );
		SetOwnsStorage( true );
	}
	else if ( nType == OV3_TYPE_ARRAY )
	{
		SetPayloadPointer( COV3Array::Allocate( this, nCapacity ) );
		SetOwnsStorage( true );
	}
	else if ( OV3GetPackedKind( nType ) )
	{
		m_nPayload = 0;
		SetOwnsStorage( false );
		SetPackedCount( 0 );
	}
	else if ( nType == OV3_TYPE_STRING_INTERNED )
	{
		// No symbol yet: an index that names none reads as the empty text rather than symbol 0.
		m_nPayload = uint64_t( uint32_t( -1 ) );
		SetOwnsStorage( false );
		SetPackedCount( 0 );
	}
	else
	{
		// The payload is not touched here; SetTypeWithCapacityGeneral has already zeroed it.
		SetOwnsStorage( false );
	}
}

void Orvane3::MakeEmptyTable()
{
	if ( COV3Table *pTable = GetTable() )
	{
		// Reuses the table storage instead of releasing it and allocating again.
		pTable->RemoveAll( this, 0 );
		if ( GetSubtype() != OV3_SUBTYPE_TABLE )
			SetSubtypeBits( OV3_SUBTYPE_TABLE );
		return;
	}
	SetTypeAndSubtype( OV3_TYPE_TABLE, OV3_SUBTYPE_TABLE );
}

void Orvane3::SetSubtype( uint8_t nSubtype ) { SetSubtypeBits( ResolveSubtype( GetType(), nSubtype ) ); }

// ---- Scalars ----

bool Orvane3::GetBool() const
{
	switch ( GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		// Only the low byte counts for a bool, here and in the numeric getters.
		return uint8_t( m_nPayload ) != 0;
	case OV3_BASIC_INT:
		// Tests all 64 bits, so 4294967296 is true here although GetInt returns 0 for it.
		return m_nPayload != 0;
	case OV3_BASIC_UINT:
		return GetSubtype() != OV3_SUBTYPE_POINTER && m_nPayload != 0;
	case OV3_BASIC_DOUBLE:
		// Truncation comes first: 0.5 reads as false, while NaN becomes INT64_MIN and so reads as
		// true.
		return OV3TruncateToInt64( std::bit_cast<double>( m_nPayload ) ) != 0;
	case OV3_BASIC_STRING:
		return V_StringToBool( GetString(), false );
	default:
		return false;
	}
}

int32_t Orvane3::GetInt() const
{
	switch ( GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return uint8_t( m_nPayload );
	case OV3_BASIC_INT:
		// Keeps the low 32 bits without clamping: 4294967297 reads as 1. An out-of-range double
		// gives INT32_MIN instead.
		return int32_t( uint32_t( m_nPayload ) );
	case OV3_BASIC_UINT:
		return GetSubtype() == OV3_SUBTYPE_POINTER ? 0 : int32_t( uint32_t( m_nPayload ) );
	case OV3_BASIC_DOUBLE:
		return OV3TruncateToInt32( std::bit_cast<double>( m_nPayload ) );
	case OV3_BASIC_STRING:
		return V_StringToInt32( GetString(), 0 );
	default:
		return 0;
	}
}

int64_t Orvane3::GetInt64() const
{
	switch ( GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return uint8_t( m_nPayload );
	case OV3_BASIC_INT:
		return int64_t( m_nPayload );
	case OV3_BASIC_UINT:
		// Values above INT64_MAX wrap to negative: the largest uint64 reads as -1.
		return GetSubtype() == OV3_SUBTYPE_POINTER ? 0 : int64_t( m_nPayload );
	case OV3_BASIC_DOUBLE:
		return OV3TruncateToInt64( std::bit_cast<double>( m_nPayload ) );
	case OV3_BASIC_STRING:
		return V_StringToInt64( GetString(), 0 );
	default:
		return 0;
	}
}

double Orvane3::GetDouble() const
{
	switch ( GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return double( uint8_t( m_nPayload ) );
	case OV3_BASIC_INT:
		// Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold them all
		// exactly.
		return double( int64_t( m_nPayload ) );
	case OV3_BASIC_UINT:
		return GetSubtype() == OV3_SUBTYPE_POINTER ? 0.0 : double( m_nPayload );
	case OV3_BASIC_DOUBLE:
		return std::bit_cast<double>( m_nPayload );
	case OV3_BASIC_STRING:
		return V_StringToFloat64( GetString(), 0.0 );
	default:
		return 0.0;
	}
}

// ---- Texts ----

void Orvane3::SetStringWithSubtype( const char *pText, uint8_t nSubtype )
{
	if ( !pText )
		pText = s_EmptyText;
	SetStringWithSubtype( pText, strlen( pText ), nSubtype );
}

void Orvane3::SetStringWithSubtype( const char *pText, size_t nLength, uint8_t nSubtype )
{
	if ( !pText )
		nLength = 0;
	Assert( nLength == 0 || memchr( pText, 0, nLength ) == nullptr );
	// The text may be the node's own (or lie below it): take the copy before the old value goes.
	if ( nLength > 7 )
	{
		// Seven characters plus the NUL fill the payload word, so "abcdefg" stays inline and
		// "abcdefgh" takes a nine-byte block.
		char *pCopy = static_cast<char *>( MemAlloc_AllocFunc( nLength + 1 ) );
		memcpy( pCopy, pText, nLength );
		pCopy[ nLength ] = 0;
		SetTypeAndSubtype( OV3_TYPE_STRING, nSubtype );
		SetPayloadPointer( pCopy );
		return;
	}
	// Starting from zero supplies the terminating NUL and clears unused bytes: "abc" becomes
	// 0x636261.
	uint64_t nInline = 0;
	if ( nLength )
		OV3CopyWord( &nInline, pText, nLength );
	SetTypeAndSubtype( OV3_TYPE_STRING_INLINE, nSubtype );
	m_nPayload = nInline;
}

void Orvane3::SetStringBorrowed( const char *pText, uint8_t nSubtype )
{
	// Retypes before storing the pointer and copies nothing, so pText must not point into text
	// this node owns.
	SetTypeAndSubtype( OV3_TYPE_STRING_BORROWED, nSubtype );
	SetPayloadPointer( pText ? pText : s_EmptyText );
}

void Orvane3::SetStringInterned( const char *pText, uint8_t nSubtype )
{
	SetStringInterned( pText, pText ? strlen( pText ) : 0, nSubtype );
}

void Orvane3::SetStringInterned( const char *pText, size_t nLength, uint8_t nSubtype )
{
	COV3Arena *pArena = GetArena();
	if ( !pArena || !pText || nLength == 0 )
	{
		SetStringWithSubtype( pText, nLength, nSubtype );
		return;
	}
	int32_t nIndex = -1;
	// Interning precedes retyping, so pText may be the node's own text.
	pArena->GetSymbolTable().AddString( pText, nLength, &nIndex );
	if ( nIndex < 0 )
	{
		// Refused at the symbol table's element limit: keep the text as a copy rather than lose it.
		SetStringWithSubtype( pText, nLength, nSubtype );
		return;
	}
	// Retyping from another type sets the payload to the "no symbol" index, so the real index has
	// to be written afterwards.
	SetTypeAndSubtype( OV3_TYPE_STRING_INTERNED, nSubtype );
	m_nPayload = uint64_t( uint32_t( nIndex ) );
}

const char *Orvane3::GetString() const
{
	switch ( GetType() )
	{
	case OV3_TYPE_STRING:
	case OV3_TYPE_STRING_BORROWED:
	{
		// The pointer is null between retyping and the setter's payload write.
		const char *p = PayloadPointer<const char>();
		return p ? p : s_EmptyText;
	}
	case OV3_TYPE_STRING_INLINE:
		// Points into the node itself, so the result is good only until the node changes or goes
		// away.
		return InlineText();
	case OV3_TYPE_STRING_INTERNED:
	{
		if ( IsFreeStanding() )
			return s_EmptyText;
		const COV3Arena *pArena = GetArena();
		const int32_t nIndex = int32_t( uint32_t( m_nPayload ) );
		// Also catches the -1 that InitStorageForType stores before a symbol is assigned.
		if ( !pArena || nIndex < 0 || nIndex >= pArena->GetSymbolTable().GetNumStrings() )
			return s_EmptyText;
		const char *p = pArena->GetSymbolTable().String( nIndex );
		return p ? p : s_EmptyText;
	}
	default:
		return s_EmptyText;
	}
}

// ---- Blobs ----

void Orvane3::SetBlob( const void *pData, uint64_t nLength, uint8_t nSubtype )
{
	// The block is an eight-byte length followed by the bytes, so 3 bytes take 11. With no data it
	// stays null, which GetBlob reports as null and length 0.
	char *pBlock = nullptr;
	if ( pData && nLength > 0 )
	{
		// Copied before the old value goes: the bytes may be the node's own.
		pBlock = static_cast<char *>( MemAlloc_AllocFunc( size_t( sizeof( uint64_t ) + nLength ) ) );
		memcpy( pBlock, &nLength, sizeof( nLength ) );
		memcpy( pBlock + sizeof( uint64_t ), pData, size_t( nLength ) );
	}
	SetTypeAndSubtype( OV3_TYPE_BLOB, nSubtype );
	SetPayloadPointer( pBlock );
}

void Orvane3::SetExternalBlob( void *pBytes, uint64_t nLength, bool bOwnsBytes, uint8_t nSubtype )
{
	OV3ExternalBlob_t *pRecord = static_cast<OV3ExternalBlob_t *>( MemAlloc_AllocFunc( sizeof( OV3ExternalBlob_t ) ) );
	// Only the pointer is kept, so bytes the node does not own must outlive its use of them. Null
	// bytes force length 0 and no ownership.
	pRecord->m_nLength = pBytes ? nLength : 0;
	pRecord->m_pBytes = pBytes;
	pRecord->m_bOwnsBytes = bOwnsBytes && pBytes ? 1 : 0;
	SetTypeAndSubtype( OV3_TYPE_BLOB_EXTERNAL, nSubtype );
	SetPayloadPointer( pRecord );
}

const void *Orvane3::GetBlob( uint64_t *pnLength ) const
{
	uint64_t nLength = 0;
	const void *pBytes = nullptr;
	if ( GetType() == OV3_TYPE_BLOB )
	{
		if ( const char *pBlock = PayloadPointer<const char>() )
		{
			memcpy( &nLength, pBlock, sizeof( nLength ) );
			pBytes = pBlock + sizeof( uint64_t );
		}
	}
	else if ( GetType() == OV3_TYPE_BLOB_EXTERNAL )
	{
		if ( const OV3ExternalBlob_t *pRecord = PayloadPointer<const OV3ExternalBlob_t>() )
		{
			nLength = pRecord->m_nLength;
			pBytes = pRecord->m_pBytes;
		}
	}
	// Keeps the pair consistent: a null result always comes with length 0.
	if ( !pBytes )
		nLength = 0;
	if ( pnLength )
		*pnLength = nLength;
	return pBytes;
}

