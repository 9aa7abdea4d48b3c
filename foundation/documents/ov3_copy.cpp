// Deep copy and move of document values.
//
// Rules to keep:
//  - a copy shares nothing with its source: texts, blobs, packed blocks, storage and child nodes are the
//    destination's own, in its arena or on the heap; names are re-interned in the destination's arena (or owned
//    heap copies for free-standing destinations) unless both nodes share an arena, where symbol indices are kept;
//  - the destination's old value is released before the copy is made, so a source that lies inside the
//    destination's value (or a destination inside the source's) is first copied into a free-standing temporary;
//    the aliasing walk runs once per public call, never inside the recursion (children are always fresh nodes);
//  - the source location is read before the destination's old value goes (it may hold the source);
//  - a move hands over storage only where it stays valid: tables and generic arrays of one arena (or both
//    free-standing) and heap blobs; the source gives up its value before the destination releases its own, so a
//    source inside the destination's old value is not touched after it died.
#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_array.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "kovo0/dbg.h"

namespace
{
// Nodes whose storage and children come from the same place: one arena, or both free-standing. Only such nodes can
// lie inside each other's values, and only between them can container storage change hands.
bool ShareStorage( const Orvane3 &a, const Orvane3 &b )
{
	return a.GetArena() == b.GetArena();
}

// Whether pNode lies somewhere below pRoot (pRoot itself excluded).
bool ValueContains( const Orvane3 *pRoot, const Orvane3 *pNode )
{
	if ( COV3Array *pArray = pRoot->GetArrayStorage() )
	{
		Orvane3 **ppElements = pArray->Elements();
		for ( int32_t i = 0; i < pArray->Count(); ++i )
		{
			if ( ppElements[ i ] == pNode || ValueContains( ppElements[ i ], pNode ) )
				return true;
		}
	}
	else if ( COV3Table *pTable = pRoot->GetTable() )
	{
		Orvane3 **ppNodes = pTable->Nodes();
		for ( uint32_t i = 0; i < pTable->Count(); ++i )
		{
			if ( ppNodes[ i ] == pNode || ValueContains( ppNodes[ i ], pNode ) )
				return true;
		}
	}
	return false;
}

bool Aliased( const Orvane3 &d, const Orvane3 &s )
{
	return ShareStorage( d, s ) && ( ValueContains( &d, &s ) || ValueContains( &s, &d ) );
}

// d's location record becomes a copy of pSource's (cleared when pSource has none); nothing when d keeps none.
void CopyLocation( Orvane3 &d, const Orvane3 *pSource )
{
	COV3LocationRecord *pTo = COV3Arena::GetLocationRecord( &d );
	if ( !pTo )
		return;
	const COV3LocationRecord *pFrom = pSource ? COV3Arena::GetLocationRecord( pSource ) : nullptr;
	pTo->Clear();
	if ( !pFrom )
		return;
	pTo->m_nLine = pFrom->m_nLine;
	pTo->m_nColumn = pFrom->m_nColumn;
	if ( pFrom->m_pFile && pFrom->m_pFile[ 0 ] )
	{
		int32_t nIndex = -1;
		const char *pFile = d.GetArena()->GetSymbolTable().AddString( pFrom->m_pFile, &nIndex );
		pTo->m_pFile = nIndex >= 0 ? pFile : nullptr;
	}
	const CUtlMap<int32_t, CBufferString> &texts = pFrom->m_AttachedTexts;
	for ( int i = texts.FirstInorder(); i != texts.InvalidIndex(); i = texts.NextInorder( i ) )
		pTo->m_AttachedTexts.Insert( texts.Key( i ), texts.Element( i ) );
}

void CopyNode( Orvane3 &d, const Orvane3 &s, const Orvane3 *pLocationSource );

void CopyPackedArray( Orvane3 &d, const Orvane3 &s )
{
	const int32_t n = int32_t( s.GetPackedCount() );
	if ( n == 0 )
	{
		d.SetTypeAndSubtype( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY );
		return;
	}
	uint8_t nType = s.GetType();
	// The 16-bit kinds are chosen by count: up to 4 values fit the payload word.
	if ( nType == OV3_TYPE_ARRAY_INT16 || nType == OV3_TYPE_ARRAY_INT16_INLINE )
		nType = n <= 4 ? OV3_TYPE_ARRAY_INT16_INLINE : OV3_TYPE_ARRAY_INT16;
	const void *pValues = s.GetPackedArrayData( nullptr, nullptr );
	if ( !d.SetPackedArray( nType, n, pValues, s.GetSubtype() ) )
		d.SetTypeAndSubtype( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY ); // a count the kind cannot hold: nothing sound to copy
}

void CopyGenericArray( Orvane3 &d, const Orvane3 &s )
{
	COV3Array *pFrom = s.GetArrayStorage();
	const int32_t n = pFrom ? pFrom->Count() : 0;
	d.SetArrayCount( n );
	if ( n == 0 )
		return;
	Orvane3 **ppTo = d.GetArrayStorage()->Elements();
	Orvane3 **ppFrom = pFrom->Elements();
	for ( int32_t i = 0; i < n; ++i )
	{
		if ( ppTo[ i ] != ppFrom[ i ] )
			CopyNode( *ppTo[ i ], *ppFrom[ i ], ppFrom[ i ] );
	}
}

void CopyTable( Orvane3 &d, const Orvane3 &s )
{
	COV3Table *pFrom = s.GetTable();
	const int32_t n = pFrom ? int32_t( pFrom->Count() ) : 0;
	d.MakeEmptyTable();
	COV3Table *pTo = d.GetTable();
	// Exactly n members of room (and for large tables a hash index sized for them, filled as members go in).
	pTo->RemoveAll( &d, n );
	if ( n == 0 )
		return;
	const bool bSameArena = !s.IsFreeStanding() && !d.IsFreeStanding() && s.GetArena() && s.GetArena() == d.GetArena();
	for ( int32_t i = 0; i < n; ++i )
	{
		const char *pText = pFrom->GetMemberName( &s, i );
		COV3MemberName name;
		name.m_nToken = pFrom->Tokens()[ i ];
		name.m_pText = pText ? pText : "";
		// One arena: the hint makes the insertion keep the symbol index (no lookup of the text).
		name.m_nSymbolIndexHint = bSameArena && ( pFrom->NameFlags()[ i ] & COV3Table::NAME_INTERNED ) ? int32_t( uint32_t( pFrom->NameWords()[ i ] ) ) : -1;
		const int32_t j = pTo->InsertMember( &d, name, false );
		Orvane3 *pMember = pFrom->Nodes()[ i ];
		CopyNode( *pTo->Nodes()[ j ], *pMember, pMember );
	}
	if ( uint32_t( n ) >= COV3Table::HASH_INDEX_THRESHOLD && !pTo->HashIndex() )
		pTo->BuildHashIndex();
}

// d becomes a copy of s; d's location record a copy of pLocationSource's. d and s do not alias.
void CopyNode( Orvane3 &d, const Orvane3 &s, const Orvane3 *pLocationSource )
{
	CopyLocation( d, pLocationSource );
	d.SetNull();
	const uint8_t nSubtype = s.GetSubtype();
	switch ( s.GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		d.SetBool( s.GetBool() );
		break;
	case OV3_BASIC_INT:
		d.SetInt64( s.GetInt64(), nSubtype );
		break;
	case OV3_BASIC_UINT:
		d.SetUInt64( s.GetPayload(), nSubtype );
		break;
	case OV3_BASIC_DOUBLE:
		d.SetDouble( s.GetDouble(), nSubtype );
		break;
	case OV3_BASIC_STRING:
		// Always inline or an owned copy, whatever kind of text the source holds.
		d.SetStringWithSubtype( s.GetString(), nSubtype );
		break;
	case OV3_BASIC_BLOB:
	{
		uint64_t nLength = 0;
		const void *pBytes = s.GetBlob( &nLength );
		d.SetBlob( pBytes, nLength, nSubtype );
		break;
	}
	case OV3_BASIC_ARRAY:
		if ( s.IsPackedArray() )
			CopyPackedArray( d, s );
		else if ( s.IsGenericArray() )
			CopyGenericArray( d, s );
		break;
	case OV3_BASIC_TABLE:
		if ( s.IsTable() )
			CopyTable( d, s );
		break;
	default:
		// Invalid and null (and basic types that do not exist) leave d null.
		break;
	}
	if ( d.GetSubtype() != nSubtype )
		d.SetSubtype( nSubtype );
	d.SetValueFlags( s.GetValueFlags() );
}

// A copy that may alias: through a free-standing snapshot of the source.
void CopyThroughTemporary( Orvane3 &d, const Orvane3 &s )
{
	Orvane3 temp;
	temp.InitNull();
	CopyNode( temp, s, nullptr );
	// The location comes from the real source, read before d's old value (which may hold it) goes.
	CopyNode( d, temp, &s );
	temp.ReleaseValue( OV3_RELEASE_FULL );
}
} // namespace

void Orvane3::CopyFrom( const Orvane3 *pSource )
{
	if ( !pSource || pSource == this )
		return;
	if ( Aliased( *this, *pSource ) )
		CopyThroughTemporary( *this, *pSource );
	else
		CopyNode( *this, *pSource, pSource );
}

void Orvane3::MoveFrom( Orvane3 *pSource )
{
	if ( !pSource || pSource == this )
		return;
	Orvane3 &s = *pSource;
	const uint8_t nType = s.GetType();
	const bool bContainer = nType == OV3_TYPE_TABLE || nType == OV3_TYPE_ARRAY;
	const bool bBlob = nType == OV3_TYPE_BLOB || nType == OV3_TYPE_BLOB_EXTERNAL;
	if ( ( bContainer && ShareStorage( *this, s ) ) || bBlob )
	{
		if ( bContainer && ValueContains( &s, this ) )
		{
			// The storage would end up holding its own new owner.
			AssertMsg( false, "MoveFrom: the destination lies inside the source's value" );
			return;
		}
		const uint64_t nKeep = HEADER_TYPE_MASK | HEADER_SUBTYPE_MASK | ( bContainer ? HEADER_OWNS_STORAGE : 0 );
		const uint64_t nTaken = s.m_nHeader & nKeep;
		const uint64_t nPayload = s.m_nPayload;
		// The source lets go first: it may lie inside this node's old value and die with it.
		s.SetNullBits();
		ReleaseValue( OV3_RELEASE_FULL );
		m_nHeader = ( m_nHeader & ~( HEADER_TYPE_MASK | HEADER_SUBTYPE_MASK | HEADER_OWNS_STORAGE | HEADER_PACKED_COUNT_MASK ) ) | nTaken;
		m_nPayload = nPayload;
		return;
	}
	// Every other value, and containers across arenas, are copied; the source is then released, unless it lay in
	// this node's old value and went with it.
	const bool bAliased = Aliased( *this, s );
	const bool bSourceInside = bAliased && ValueContains( this, &s );
	if ( bAliased )
		CopyThroughTemporary( *this, s );
	else
		CopyNode( *this, s, &s );
	if ( !bSourceInside )
		s.SetNull();
}
