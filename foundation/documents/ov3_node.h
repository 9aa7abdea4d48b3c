// Orvane3: one node of a document: null, bool, integer, double, text, binary blob, array of nodes or table of named
// member nodes. Graph definitions, saved instances and class defaults are trees of these nodes.
//
// Layout (contract): two 64-bit words, the header and the payload.
//   header bit 0        free-standing (not in an arena cluster)
//   header bit 1        owns container storage (table storage, generic array storage, heap block of a packed array)
//   header bits 2-9     type byte: low 4 bits basic type, high 4 bits storage kind
//   header bits 10-17   subtype
//   header bits 18-25   value flags (carried with the value, compared by equality; no meaning here)
//   header bits 26-41   cluster index of a pooled node (its slot in its cluster)
//   header bits 42-46   packed count (element count of a packed array, 0 to 31)
//
// Rules to keep:
//  - a pooled node's cluster index and free-standing bit never change; every other header field follows the value;
//  - owned texts (6) and blobs (7, 55) are owned by their type and keep the owns bit clear; inline (22), borrowed (38)
//    and interned (166) texts own nothing;
//  - an interned text only exists in a pooled node and indexes its own arena's symbol table;
//  - GetString never returns null; every plain getter reads any node without failing or reporting;
//  - a node's value is changed only through the operations here (or by writing the payload of a scalar right after
//    giving the node its type), never by copying the 16 bytes: the bytes may own storage.
// Pooled nodes, clusters and storage pools are in ov3_arena.h, member storage in ov3_table.h, element storage in
// ov3_array.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/documents/ov3membername.h"

class Orvane3;
class COV3Arena;
class CBufferString;
class CUtlString;
class IErrorListener;
class COV3Table;
class COV3Array;
struct COV3ClusterHeader;

static_assert( std::endian::native == std::endian::little, "inline texts and packed payloads are little-endian" );

// The member name record of a literal, its token computed while building: OV3_MEMBER_NAME( "m_nCount" ).
#define OV3_MEMBER_NAME( literal ) COV3MemberName( MakeStringTokenLiteral( literal ), -1, literal )

// Basic types: the low 4 bits of the type byte.
enum OV3BasicType_t : uint8_t
{
	OV3_BASIC_INVALID = 0,
	OV3_BASIC_NULL = 1,
	OV3_BASIC_BOOL = 2,
	OV3_BASIC_INT = 3,
	OV3_BASIC_UINT = 4,
	OV3_BASIC_DOUBLE = 5,
	OV3_BASIC_STRING = 6,
	OV3_BASIC_BLOB = 7,
	OV3_BASIC_ARRAY = 8,
	OV3_BASIC_TABLE = 9,
	OV3_BASIC_COUNT = 10,
};

// Whole type bytes: basic type | storage kind << 4.
enum OV3Type_t : uint8_t
{
	OV3_TYPE_INVALID = 0,
	OV3_TYPE_NULL = 1,
	OV3_TYPE_BOOL = 2,
	OV3_TYPE_INT = 3,
	OV3_TYPE_UINT = 4,
	OV3_TYPE_DOUBLE = 5,
	OV3_TYPE_STRING = 6,            // pointer to an owned copy
	OV3_TYPE_STRING_INLINE = 22,    // up to 7 characters and the NUL in the payload
	OV3_TYPE_STRING_BORROWED = 38,  // pointer to characters owned by someone else
	OV3_TYPE_STRING_INTERNED = 166, // symbol index in the node's arena
	OV3_TYPE_BLOB = 7,              // pointer to one owned block {u64 length, bytes}
	OV3_TYPE_BLOB_EXTERNAL = 55,    // pointer to an owned OV3ExternalBlob_t
	OV3_TYPE_ARRAY = 8,             // pointer to COV3Array
	OV3_TYPE_ARRAY_FLOAT32 = 72,    // packed kinds: see OV3PackedKind_t
	OV3_TYPE_ARRAY_FLOAT64 = 88,
	OV3_TYPE_ARRAY_INT16 = 104,
	OV3_TYPE_ARRAY_INT32 = 120,
	OV3_TYPE_ARRAY_UINT8_INLINE = 136,
	OV3_TYPE_ARRAY_INT16_INLINE = 152,
	OV3_TYPE_TABLE = 9, // pointer to COV3Table
};

constexpr uint8_t OV3MakeType( uint8_t nBasicType, uint8_t nStorageKind ) { return uint8_t( nBasicType | ( nStorageKind << 4 ) ); }
static_assert( OV3_TYPE_STRING_INLINE == OV3MakeType( OV3_BASIC_STRING, 1 ) && OV3_TYPE_STRING_BORROWED == OV3MakeType( OV3_BASIC_STRING, 2 ) );
static_assert( OV3_TYPE_STRING_INTERNED == OV3MakeType( OV3_BASIC_STRING, 10 ) && OV3_TYPE_BLOB_EXTERNAL == OV3MakeType( OV3_BASIC_BLOB, 3 ) );
static_assert( OV3_TYPE_ARRAY_FLOAT32 == OV3MakeType( OV3_BASIC_ARRAY, 4 ) && OV3_TYPE_ARRAY_INT16_INLINE == OV3MakeType( OV3_BASIC_ARRAY, 9 ) );

enum OV3Subtype_t : uint8_t
{
	OV3_SUBTYPE_NONE = 0,
	// Texts with a meaning of their own (1 to 7 are significant for equality).
	OV3_SUBTYPE_STRING_RESOURCE = 1,
	OV3_SUBTYPE_STRING_RESOURCE_NAME = 2,
	OV3_SUBTYPE_STRING_SOUND_EVENT = 4,
	OV3_SUBTYPE_STRING_ENTITY_NAME = 6,
	OV3_SUBTYPE_SIGNIFICANT_LAST = 7,
	// Never stored: asks node creation for the default subtype of the basic type.
	OV3_SUBTYPE_DEFAULT = 8,
	OV3_SUBTYPE_NULL = 9,
	OV3_SUBTYPE_BLOB = 10,
	OV3_SUBTYPE_ARRAY = 11,
	OV3_SUBTYPE_TABLE = 12,
	OV3_SUBTYPE_BOOL = 13,
	OV3_SUBTYPE_UINT8 = 17,
	OV3_SUBTYPE_INT16 = 18,
	OV3_SUBTYPE_INT32 = 20,
	OV3_SUBTYPE_UINT32 = 21,
	OV3_SUBTYPE_INT64 = 22,
	OV3_SUBTYPE_UINT64 = 23,
	OV3_SUBTYPE_FLOAT32 = 24,
	OV3_SUBTYPE_FLOAT64 = 25,
	OV3_SUBTYPE_STRING = 26,
	OV3_SUBTYPE_POINTER = 27, // a uint that is not a number: the plain getters read it as 0
	OV3_SUBTYPE_ARRAY_COLOR = 28,
	OV3_SUBTYPE_ARRAY_TRANSFORM = 36,
};

// Modes of Orvane3::ReleaseValue.
enum OV3ReleaseMode_t : uint32_t
{
	OV3_RELEASE_FULL = 0,     // member and element nodes are freed, storage goes back where it came from
	OV3_RELEASE_TEARDOWN = 1, // arena teardown only: children and pooled storage are left for the purge
};

// One row per basic type: the name used in messages and the default subtype.
struct OV3BasicTypeInfo_t
{
	const char *m_pName;
	uint8_t m_nDefaultSubtype;
};
extern const OV3BasicTypeInfo_t g_OV3BasicTypes[ OV3_BASIC_COUNT ];

// One row per packed array kind (storage kinds 4 to 9 of basic type array).
struct OV3PackedKind_t
{
	uint8_t m_nType;
	uint8_t m_nElementBytes;
	bool m_bInPayload;          // values inside the payload word rather than a heap block
	uint8_t m_nCountLimit;      // most values the kind holds
	uint8_t m_nElementType;     // element node type after normalisation
	uint8_t m_nElementSubtype;  // element subtype (also reported by GetPackedArrayData)
	bool m_bFloat;              // values are floats (widened to double), else integers
	bool m_bSigned;             // integer values are sign-extended, else zero-extended
};
constexpr int OV3_PACKED_KIND_COUNT = 6;
constexpr uint32_t OV3_PACKED_COUNT_MAX = 31;
extern const OV3PackedKind_t g_OV3PackedKinds[ OV3_PACKED_KIND_COUNT ];

// The row of a packed type byte, or null for every other type.
inline const OV3PackedKind_t *OV3GetPackedKind( uint8_t nType )
{
	uint8_t nKind = nType >> 4;
	if ( ( nType & 0xf ) != OV3_BASIC_ARRAY || nKind < 4 || nKind > 9 )
		return nullptr;
	return &g_OV3PackedKinds[ nKind - 4 ];
}

// Double to integer truncation toward zero; NaN and values outside the target range give the most negative value
// of the target width.
inline int64_t OV3TruncateToInt64( double flValue )
{
	if ( flValue >= -9223372036854775808.0 && flValue < 9223372036854775808.0 )
		return int64_t( flValue );
	return INT64_MIN;
}
inline int32_t OV3TruncateToInt32( double flValue )
{
	if ( flValue > -2147483649.0 && flValue < 2147483648.0 )
		return int32_t( flValue );
	return INT32_MIN;
}

// The record of an external blob (type 55).
struct OV3ExternalBlob_t
{
	uint64_t m_nLength;
	void *m_pBytes;
	uint8_t m_bOwnsBytes; // the bytes are an engine-allocator block the record frees
};

// Elements of a generic array, for range-for.
struct OV3ArrayElements_t
{
	Orvane3 **m_ppElements;
	int m_nCount;
	Orvane3 **begin() const { return m_ppElements; }
	Orvane3 **end() const { return m_ppElements + m_nCount; }
};

class Orvane3
{
public:
	static constexpr uint64_t HEADER_FREE_STANDING = 1ull << 0;
	static constexpr uint64_t HEADER_OWNS_STORAGE = 1ull << 1;
	static constexpr int HEADER_TYPE_SHIFT = 2;
	static constexpr int HEADER_SUBTYPE_SHIFT = 10;
	static constexpr int HEADER_VALUE_FLAGS_SHIFT = 18;
	static constexpr int HEADER_CLUSTER_INDEX_SHIFT = 26;
	static constexpr int HEADER_PACKED_COUNT_SHIFT = 42;
	static constexpr uint64_t HEADER_TYPE_MASK = 0xffull << HEADER_TYPE_SHIFT;
	static constexpr uint64_t HEADER_SUBTYPE_MASK = 0xffull << HEADER_SUBTYPE_SHIFT;
	static constexpr uint64_t HEADER_VALUE_FLAGS_MASK = 0xffull << HEADER_VALUE_FLAGS_SHIFT;
	static constexpr uint64_t HEADER_CLUSTER_INDEX_MASK = 0xffffull << HEADER_CLUSTER_INDEX_SHIFT;
	static constexpr uint64_t HEADER_PACKED_COUNT_MASK = 0x1full << HEADER_PACKED_COUNT_SHIFT;
	// A free-standing null node: free-standing bit, type 1, subtype 9.
	static constexpr uint64_t FREE_STANDING_NULL_HEADER =
		HEADER_FREE_STANDING | ( uint64_t( OV3_TYPE_NULL ) << HEADER_TYPE_SHIFT ) | ( uint64_t( OV3_SUBTYPE_NULL ) << HEADER_SUBTYPE_SHIFT );
	static_assert( FREE_STANDING_NULL_HEADER == 9221 );
	// Bytes of the cluster header before slot 0 (COV3ClusterHeader, ov3_arena.h).
	static constexpr size_t CLUSTER_HEADER_BYTES = 48;

	// The free-standing null node read for a member that neither a document nor its class defaults hold. Read it,
	// copy from it; never change it.
	static Orvane3 GlobalNull;

	// Raw memory: no constructor runs; a node is made by InitNull, COV3Arena::AllocNode or an arena's root.
	Orvane3() = default;

	// ---- Creation and typing ----

	// Makes raw memory a free-standing null node (header 9221, payload 0). Whatever the memory held is not released.
	void InitNull()
	{
		m_nHeader = FREE_STANDING_NULL_HEADER;
		m_nPayload = 0;
	}
	// Gives the node a type and subtype. A changed type releases the old value (in full) and creates the storage of
	// the new one (table or array storage for 8 and 9). The same type keeps tables, generic arrays, scalars and
	// non-owned texts as they are, and releases owned texts, blobs and packed arrays (their content is about to be
	// replaced). Subtype 8 stands for the default subtype of the basic type. Scalars are then stored by writing the
	// payload (SetPayload), or through the typed setters below.
	void SetTypeAndSubtype( uint8_t nType, uint8_t nSubtype ) { SetTypeWithCapacity( nType, nSubtype, 0 ); }
	// The same, with the initial capacity of new table or array storage.
	void SetTypeWithCapacity( uint8_t nType, uint8_t nSubtype, int32_t nCapacity )
	{
		// Between types that own nothing and need no storage only header bits change (what the general path does
		// for them, without its calls).
		const uint8_t nOld = GetType();
		if ( IsPlainType( nOld ) && IsPlainType( nType ) )
		{
			if ( nSubtype == OV3_SUBTYPE_DEFAULT )
				nSubtype = GetDefaultSubtype( nType & 0xf );
			if ( nType != nOld )
			{
				m_nPayload = 0;
				m_nHeader = ( m_nHeader & ~( HEADER_TYPE_MASK | HEADER_SUBTYPE_MASK | HEADER_OWNS_STORAGE ) ) | ( uint64_t( nType ) << HEADER_TYPE_SHIFT ) |
							( uint64_t( nSubtype ) << HEADER_SUBTYPE_SHIFT );
			}
			else
			{
				SetSubtypeBits( nSubtype );
			}
			return;
		}
		SetTypeWithCapacityGeneral( nType, nSubtype, nCapacity );
	}
	// Types whose value is the payload word alone: retyping between them releases and creates nothing.
	static constexpr bool IsPlainType( uint8_t nType )
	{
		return nType <= OV3_TYPE_DOUBLE || nType == OV3_TYPE_STRING_INLINE || nType == OV3_TYPE_STRING_BORROWED;
	}
	// After the type byte was written directly: creates table (9) or array (8) storage (owns bit set); clears the
	// payload, owns bit and packed count of packed arrays; only clears the owns bit of every other type.
	void InitStorageForType( int32_t nCapacity );
	// Makes the node an empty table (type 9, subtype 12); a table loses all its members.
	void MakeEmptyTable();
	// Frees what the value owns. Full mode frees member and element nodes and gives storage back, then leaves the
	// node null (type 1, subtype 9; value flags kept). Teardown mode is for COV3Arena::Purge only.
	void ReleaseValue( uint32_t nMode = OV3_RELEASE_FULL );

	// ---- Header ----

	uint64_t GetHeader() const { return m_nHeader; }
	uint8_t GetType() const { return uint8_t( m_nHeader >> HEADER_TYPE_SHIFT ); }
	uint8_t GetBasicType() const { return uint8_t( ( m_nHeader >> HEADER_TYPE_SHIFT ) & 0xf ); }
	uint8_t GetStorageKind() const { return uint8_t( ( m_nHeader >> ( HEADER_TYPE_SHIFT + 4 ) ) & 0xf ); }
	uint8_t GetSubtype() const { return uint8_t( m_nHeader >> HEADER_SUBTYPE_SHIFT ); }
	// Changes the subtype only (the value stays). Subtype 8 stands for the default.
	void SetSubtype( uint8_t nSubtype );
	uint8_t GetValueFlags() const { return uint8_t( m_nHeader >> HEADER_VALUE_FLAGS_SHIFT ); }
	void SetValueFlags( uint8_t nFlags ) { m_nHeader = ( m_nHeader & ~HEADER_VALUE_FLAGS_MASK ) | ( uint64_t( nFlags ) << HEADER_VALUE_FLAGS_SHIFT ); }
	bool IsFreeStanding() const { return ( m_nHeader & HEADER_FREE_STANDING ) != 0; }
	bool OwnsStorage() const { return ( m_nHeader & HEADER_OWNS_STORAGE ) != 0; }
	uint32_t GetClusterIndex() const { return uint32_t( ( m_nHeader & HEADER_CLUSTER_INDEX_MASK ) >> HEADER_CLUSTER_INDEX_SHIFT ); }
	// Element count of a packed array (meaningful for packed types only).
	uint32_t GetPackedCount() const { return uint32_t( ( m_nHeader & HEADER_PACKED_COUNT_MASK ) >> HEADER_PACKED_COUNT_SHIFT ); }

	bool IsNull() const { return GetBasicType() == OV3_BASIC_NULL; }
	bool IsString() const { return GetBasicType() == OV3_BASIC_STRING; }
	bool IsTable() const { return GetType() == OV3_TYPE_TABLE; }
	bool IsArray() const { return GetBasicType() == OV3_BASIC_ARRAY; }
	bool IsGenericArray() const { return GetType() == OV3_TYPE_ARRAY; }
	bool IsPackedArray() const { return OV3GetPackedKind( GetType() ) != nullptr; }

	// The raw payload word. Writing it is for scalars only (bool, int, uint, double), right after SetTypeAndSubtype;
	// the payload of every other type is storage the node manages.
	uint64_t GetPayload() const { return m_nPayload; }
	void SetPayload( uint64_t nPayload ) { m_nPayload = nPayload; }

	// "invalid" ... "table" for basic types 0 to 9, "<unknown>" for any other value.
	static const char *GetBasicTypeName( int nBasicType );
	// Default subtype of a basic type (0, 9, 13, 22, 23, 25, 26, 10, 11, 12); 0 beyond 9.
	static uint8_t GetDefaultSubtype( uint8_t nBasicType ) { return nBasicType < OV3_BASIC_COUNT ? g_OV3BasicTypes[ nBasicType ].m_nDefaultSubtype : 0; }

	// ---- Scalars ----

	void SetNull() { SetTypeAndSubtype( OV3_TYPE_NULL, OV3_SUBTYPE_NULL ); }
	void SetBool( bool bValue )
	{
		SetTypeAndSubtype( OV3_TYPE_BOOL, OV3_SUBTYPE_BOOL );
		m_nPayload = bValue ? 1 : 0;
	}
	// Integers: subtype 22 (64-bit) unless given; SetInt32 stores subtype 20.
	void SetInt64( int64_t nValue, uint8_t nSubtype = OV3_SUBTYPE_INT64 )
	{
		SetTypeAndSubtype( OV3_TYPE_INT, nSubtype );
		m_nPayload = uint64_t( nValue );
	}
	void SetInt32( int32_t nValue ) { SetInt64( nValue, OV3_SUBTYPE_INT32 ); }
	// Unsigned integers: subtype 23 unless given (17 bytes, 21 32-bit, 27 pointer).
	void SetUInt64( uint64_t nValue, uint8_t nSubtype = OV3_SUBTYPE_UINT64 )
	{
		SetTypeAndSubtype( OV3_TYPE_UINT, nSubtype );
		m_nPayload = nValue;
	}
	void SetDouble( double flValue, uint8_t nSubtype = OV3_SUBTYPE_FLOAT64 )
	{
		SetTypeAndSubtype( OV3_TYPE_DOUBLE, nSubtype );
		m_nPayload = std::bit_cast<uint64_t>( flValue );
	}
	// A float widened to double, subtype 24.
	void SetFloat( float flValue ) { SetDouble( flValue, OV3_SUBTYPE_FLOAT32 ); }

	// Plain getters: never fail, never report. Null and non-numeric kinds give false/0; texts are parsed (default
	// 0); pointer-subtype uints give 0; doubles truncate toward zero (NaN and out-of-range: the most negative value).
	bool GetBool() const;
	int32_t GetInt() const;
	int64_t GetInt64() const;
	double GetDouble() const;

	// ---- Texts ----

	// Stores a copy of the text with subtype 26 (or the given one): up to 7 characters inline (22), longer as an
	// owned copy (6). A null text stores the empty text. The text may be the node's own.
	void SetString( const char *pText ) { SetStringWithSubtype( pText, OV3_SUBTYPE_STRING ); }
	void SetStringWithSubtype( const char *pText, uint8_t nSubtype );
	// The same for the first nLength bytes of pText (no NUL among them; pText need not end there).
	void SetStringWithSubtype( const char *pText, size_t nLength, uint8_t nSubtype );
	// Stores a pointer to characters the caller keeps alive for as long as the node holds them (type 38).
	void SetStringBorrowed( const char *pText, uint8_t nSubtype = OV3_SUBTYPE_STRING );
	// Interns the text in the node's arena (type 166). A free-standing node, an empty text or a refused interning
	// stores a copy as SetStringWithSubtype does.
	void SetStringInterned( const char *pText, uint8_t nSubtype = OV3_SUBTYPE_STRING );
	// The same for the first nLength bytes of pText (no NUL among them; pText need not end there).
	void SetStringInterned( const char *pText, size_t nLength, uint8_t nSubtype );
	// The node's text; the empty text for every node that is not a text. Never null.
	const char *GetString() const;

	// ---- Blobs ----

	// A copy of nLength bytes in one owned block (type 7); no bytes give a blob without block.
	void SetBlob( const void *pData, uint64_t nLength, uint8_t nSubtype = OV3_SUBTYPE_BLOB );
	// An external blob (type 55) over pBytes; with bOwnsBytes the bytes must be an engine-allocator block, freed
	// with the node.
	void SetExternalBlob( void *pBytes, uint64_t nLength, bool bOwnsBytes, uint8_t nSubtype = OV3_SUBTYPE_BLOB );
	// The bytes of either blob kind (null when there are none) and their length; null and 0 for other types.
	const void *GetBlob( uint64_t *pnLength ) const;

	// ---- Arena ----

	// The arena of a pooled node; null for a free-standing node (or a cluster without arena). Inline: every child
	// allocation and every interned text asks it.
	COV3Arena *GetArena() const
	{
		if ( IsFreeStanding() )
			return nullptr;
		COV3Arena *pArena;
		memcpy( &pArena, ClusterStart(), sizeof( pArena ) ); // the cluster header's first word
		return pArena;
	}
	// The cluster of a pooled node (the header right before slot 0); null for a free-standing node.
	COV3ClusterHeader *GetCluster() const { return IsFreeStanding() ? nullptr : reinterpret_cast<COV3ClusterHeader *>( ClusterStart() ); }
	// Records the node's place in its source file (pooled nodes of arenas that track locations; otherwise nothing).
	// The file name is interned in the arena; null or empty stores no file.
	void SetSourceLocation( const char *pFile, int32_t nLine, int32_t nColumn );
	// The recorded place; false (and 0, 0, null) when the node has no location record.
	bool GetSourceLocation( int32_t *pnLine, int32_t *pnColumn, const char **ppFile ) const;

	// ---- Tables (ov3_table.cpp) ----

	// The member storage of a table, or null.
	COV3Table *GetTable() const { return IsTable() ? reinterpret_cast<COV3Table *>( m_nPayload ) : nullptr; }
	// The member with the name's token, or pFallback when absent or when the node is not a table. nHint is the
	// position hint: start at 0 and carry it from member to member when reading in document order.
	Orvane3 *FindMember( const COV3MemberName &name, uint32_t &nHint, Orvane3 *pFallback = nullptr ) const;
	Orvane3 *FindMember( const COV3MemberName &name, Orvane3 *pFallback = nullptr ) const
	{
		uint32_t nHint = 0;
		return FindMember( name, nHint, pFallback );
	}
	// Find-or-insert: the member of that token, else a new null member appended under the name. A node that is not
	// a table first becomes an empty table.
	Orvane3 *InsertMember( const COV3MemberName &name );
	// The member's text when the table holds that member as a text, else pDefault.
	const char *GetMemberString( const COV3MemberName &name, const char *pDefault ) const;
	// Members in order: count (0 for non-tables), node, name text (never null) and token of member i.
	int GetMemberCount() const;
	Orvane3 *GetMemberNode( int i ) const;
	const char *GetMemberNameText( int i ) const;
	StringToken_t GetMemberToken( int i ) const;

	// ---- Arrays (ov3_array.cpp) ----

	// The array storage of a generic array, or null.
	COV3Array *GetArrayStorage() const { return IsGenericArray() ? reinterpret_cast<COV3Array *>( m_nPayload ) : nullptr; }
	// Element count (generic or packed, without normalising); 0 for non-arrays.
	int GetArrayCount() const;
	// Normalises a packed array and returns its elements; {null, 0} for non-arrays.
	OV3ArrayElements_t GetArrayElements();
	// Normalises and returns element i, or null when the node is not an array or i is out of range.
	Orvane3 *GetArrayElement( int i );
	// Turns a packed array into a generic one of element nodes; anything else is left alone.
	void NormalizeArray();
	// The values of a packed array with at least one value, with element size and subtype; null, 0, 0 otherwise.
	const void *GetPackedArrayData( uint32_t *pnElementSize, uint8_t *pnElementSubtype ) const;
	// Makes the node a generic array of nCount elements: extra elements are released, new ones are null. A non-array
	// becomes an array (subtype 11); a packed array is normalised.
	void SetArrayCount( int32_t nCount );
	// Appends one null element (making the node a generic array first) and returns it.
	Orvane3 *ArrayAddToTail();
	// Number lists: packed up to the kind's limit (31 values; 8 bytes for SetUInt8Array), above it a generic array of
	// int (20), double (24) or uint (17) elements. nArraySubtype is the array node's subtype (11, 28 colour, ...).
	// Null values store zeros.
	void SetInt32Array( int32_t nCount, const int32_t *pValues, uint8_t nArraySubtype = OV3_SUBTYPE_ARRAY );
	void SetFloat32Array( int32_t nCount, const float *pValues, uint8_t nArraySubtype = OV3_SUBTYPE_ARRAY );
	void SetUInt8Array( int32_t nCount, const uint8_t *pValues, uint8_t nArraySubtype = OV3_SUBTYPE_ARRAY );
	// Always a packed float32 array (callers pass 3 or 8 values; more than 31 become a generic array).
	void SetShortFloat32Array( int32_t nCount, const float *pValues, uint8_t nArraySubtype = OV3_SUBTYPE_ARRAY );
	// Any packed kind (nType one of 72 ... 152) from raw values of the kind's element size. False, leaving the node
	// as it was, for a count above the kind's limit or a type that is not packed.
	bool SetPackedArray( uint8_t nType, int32_t nCount, const void *pValues, uint8_t nArraySubtype = OV3_SUBTYPE_ARRAY );
	// Fills pOut[0 .. nCount) from a null node (zeros), a text of blank-separated numbers, or an array; positions not
	// filled are 0. True when the node held exactly nCount values.
	bool GetInt32Array( int32_t nCount, int32_t *pOut );

	// ---- Checked conversions (ov3_convert.cpp) ----

	// Numbers of any node, reporting every conversion that changes the value to pListener (none allowed) through
	// V_StringParseError: "Cast of %s loses value information (returning %s)\n", "Pointers cannot be used as numeric
	// values" (pointer-subtype uints, giving 0) and "Unsupported OV3 basic type '%s' (%d)!" (invalid, blob, array,
	// table, giving 0). Texts are parsed by the core library's parser of the result type with the same level and
	// listener. The report level is 2 (an error) unless said otherwise; a flags selector of -1 makes it 10 (a warning).
	int16_t GetInt16Checked( IErrorListener *pListener ) const;
	int32_t GetInt32Checked( IErrorListener *pListener ) const;
	int32_t GetInt32CheckedDefaultFlags( IErrorListener *pListener ) const; // level 10
	uint32_t GetUInt32Checked( IErrorListener *pListener, int32_t nFlagsSelector ) const;
	int64_t GetInt64Checked( IErrorListener *pListener, int32_t nFlagsSelector ) const;
	float GetFloatChecked( IErrorListener *pListener ) const;
	// Converts the node in place to bool (2), int (3), uint (4) or double (5) with the target's default subtype;
	// a node of that basic type only gets the default subtype. Reports at level 10 without a listener. Any other
	// target leaves the node as it is.
	void ConvertToBasicType( uint8_t nBasicType );
	// Null, bool, int, double, text, a non-pointer uint, or a packed array of fewer than 5 values.
	bool IsScalarOrShortVector() const;

	// ---- Text form (ov3_text.cpp) and equality (ov3_equal.cpp) ----

	// The one-line text of the value (flags OV3_TOTEXT_*, foundation/documents/ov3_text.h). Returns the output's characters,
	// or null when the value has no plain text form and neither OV3_TOTEXT_NO_PLACEHOLDER nor
	// OV3_TOTEXT_PLACEHOLDER_IS_TEXT is set (the placeholder is in the output all the same).
	const char *ToText( CBufferString &out, uint32_t nFlags ) const;
	// The text with flags 0; a value without a plain text form gives the empty string.
	void ToUtlString( CUtlString &out ) const;
	// The text of a table's member (flags 0, the result rules of ToText); an absent member, or a node that is not a
	// table, gives the empty text.
	const char *GetMemberText( const COV3MemberName &name, CBufferString &out ) const;
	// Deep equality: int and uint compare across types, subtypes 1-7 and the value flags are significant, doubles
	// compare within a tolerance and then by float rounding, packed arrays of one kind compare bytewise, tables
	// ignore member order. Packed arrays compared element-wise are normalised on the way (both nodes may change).
	bool IsEqual( Orvane3 *pOther );

	// ---- Copy and move (ov3_copy.cpp) ----

	// Makes the node a deep copy of pSource (value, subtype, value flags and source location): it shares nothing
	// with the source. Copying a node onto itself changes nothing; a source inside the node's own value (or the
	// node inside the source's) is copied through a temporary.
	void CopyFrom( const Orvane3 *pSource );
	// Takes pSource's value; pSource becomes null. Tables and generic arrays of one arena (or both free-standing) and
	// blobs hand their storage over; every other value, and containers across arenas, are copied and the source
	// released. The node keeps its own value flags when storage moves. Moving a node onto itself changes nothing;
	// the node must not lie inside the source's value.
	void MoveFrom( Orvane3 *pSource );

private:
	constexpr Orvane3( uint64_t nHeader, uint64_t nPayload ) : m_nHeader( nHeader ), m_nPayload( nPayload ) {}

	void SetTypeBits( uint8_t nType ) { m_nHeader = ( m_nHeader & ~HEADER_TYPE_MASK ) | ( uint64_t( nType ) << HEADER_TYPE_SHIFT ); }
	void SetSubtypeBits( uint8_t nSubtype ) { m_nHeader = ( m_nHeader & ~HEADER_SUBTYPE_MASK ) | ( uint64_t( nSubtype ) << HEADER_SUBTYPE_SHIFT ); }
	void SetOwnsStorage( bool bOwns ) { m_nHeader = bOwns ? ( m_nHeader | HEADER_OWNS_STORAGE ) : ( m_nHeader & ~HEADER_OWNS_STORAGE ); }
	void SetPackedCount( uint32_t n ) { m_nHeader = ( m_nHeader & ~HEADER_PACKED_COUNT_MASK ) | ( uint64_t( n & 0x1f ) << HEADER_PACKED_COUNT_SHIFT ); }
	// Null in place: type 1, subtype 9, nothing owned; cluster index, free-standing bit and value flags kept.
	void SetNullBits()
	{
		m_nHeader &= ~( HEADER_TYPE_MASK | HEADER_SUBTYPE_MASK | HEADER_OWNS_STORAGE | HEADER_PACKED_COUNT_MASK );
		m_nHeader |= ( uint64_t( OV3_TYPE_NULL ) << HEADER_TYPE_SHIFT ) | ( uint64_t( OV3_SUBTYPE_NULL ) << HEADER_SUBTYPE_SHIFT );
		m_nPayload = 0;
	}
	// Start of the cluster of a pooled node: slot 0 lies cluster index x 16 bytes below it, the cluster header
	// right before slot 0. The address is computed as a number: it lies outside this node's object, and pointer
	// arithmetic on the node would make the optimiser warn of it wherever a free-standing node is inlined.
	char *ClusterStart() const
	{
		return reinterpret_cast<char *>( reinterpret_cast<uintptr_t>( this ) - size_t( GetClusterIndex() ) * sizeof( Orvane3 ) - CLUSTER_HEADER_BYTES );
	}
	void SetTypeWithCapacityGeneral( uint8_t nType, uint8_t nSubtype, int32_t nCapacity );
	template <typename T> T *PayloadPointer() const { return reinterpret_cast<T *>( m_nPayload ); }
	void SetPayloadPointer( const void *p ) { m_nPayload = reinterpret_cast<uintptr_t>( p ); }
	char *InlineText() { return reinterpret_cast<char *>( &m_nPayload ); }
	const char *InlineText() const { return reinterpret_cast<const char *>( &m_nPayload ); }

	// Frees what the value owns and zeroes the payload, leaving the type byte (ov3_release.cpp).
	void ReleaseContent( uint32_t nMode );
	void ReleaseArrayStorage( uint32_t nMode );
	void ReleaseTableStorage( uint32_t nMode );
	// A generic array of nCount number elements of one type, reusing existing element nodes (ov3_array.cpp).
	template <typename TValue> void SetGenericNumbers( int32_t nCount, const TValue *pValues, uint8_t nArraySubtype, uint8_t nElementType,
													   uint8_t nElementSubtype );

	uint64_t m_nHeader;
	uint64_t m_nPayload;

	friend class COV3Arena;
	friend class COV3Table;
	friend class COV3Array;
	friend struct Orvane3Layout;
};

struct Orvane3Layout
{
	static_assert( sizeof( Orvane3 ) == 16 && alignof( Orvane3 ) == 8 );
	static_assert( offsetof( Orvane3, m_nHeader ) == 0 && offsetof( Orvane3, m_nPayload ) == 8 );
	static_assert( std::is_trivially_copyable_v<Orvane3> && std::is_trivially_default_constructible_v<Orvane3> );
	static_assert( std::is_standard_layout_v<Orvane3> );
	static_assert( Orvane3::HEADER_PACKED_COUNT_SHIFT + 5 == 47 && Orvane3::HEADER_CLUSTER_INDEX_SHIFT + 16 == Orvane3::HEADER_PACKED_COUNT_SHIFT );
	static_assert( sizeof( OV3ExternalBlob_t ) == 24 );
};
