// Full types: copy, comparison, assignability, hashing, text form and parsing.
#include "zelto_system/values/full_type.h"

#include <cstring>

#include "foundation/hashfunctions.h"
#include "zelto_system/values/type_service_routing.h"

namespace
{

// Adapts the type services to the check signature. It needs no data of its own, so the check
// object is ignored.
bool CheckWithTypeServices( const CZeltoValueFullType &from, const CZeltoValueFullType &to, const ZeltoTypeCompatibilityCheck_t * )
{
	return ZeltoTypeServices_IsTypeAssignable( from, to );
}

// Walks both chains while type ids and names agree. True when a's chain ends without a difference.
bool ChainsMatch( const CZeltoValueFullType *pA, const CZeltoValueFullType *pB )
{
	while ( pA && pB )
	{
		if ( pA->m_nType != pB->m_nType || pA->m_Name != pB->m_Name )
			return false;
		pA = pA->m_pElementType;
		pB = pB->m_pElementType;
	}
	// Only a's end counts: a longer b still matches, a longer a does not. Where the element
	// invariant holds, equal type ids at every level make both chains end together, so the
	// difference shows only on a chain whose element was lost.
	return pA == nullptr;
}

// Compares node addresses, not contents, and starts at the element, so a type is not reported as
// part of its own chain.
bool ChainContains( const CZeltoValueFullType &chain, const CZeltoValueFullType *pNode )
{
	for ( const CZeltoValueFullType *p = chain.m_pElementType; p; p = p->m_pElementType )
	{
		if ( p == pNode )
			return true;
	}
	return false;
}

// Values of these kinds can refer to an object whose type differs from the declared one, so they
// are the kinds for which the type services are asked about the value itself.
bool IsHandleKind( int32_t nType )
{
	return nType == ZVAL_EHANDLE || nType == ZVAL_LUMORA_PANEL_HANDLE || nType == ZVAL_TEST_HANDLE;
}

// Type words that parse although no enumerator bears them.
struct TypeWordAlias_t
{
	const char *m_pWord;
	ZeltoValueType_t m_nType;
};
constexpr TypeWordAlias_t s_TypeWordAliases[] = {
	{ "ZVAL_INVALID", ZVAL_VOID },
	{ "ZVAL_ANY", ZVAL_UNKNOWN },
};

// The word is a slice of a longer text and has no terminator, so the name must also end where the
// word does. "ZVAL_AN" agrees with "ZVAL_ANY" over 7 characters, but the name's character 7 is
// 'Y', so it is refused. A shorter name already differs at its terminator, so the index stays
// inside it.
bool WordEquals( const char *pWord, size_t nWordLength, const char *pName )
{
	return strncmp( pWord, pName, nWordLength ) == 0 && pName[ nWordLength ] == 0;
}

// The type a whole word names, case-sensitively; false for a word that names none.
bool LookUpTypeWord( const char *pWord, size_t nWordLength, ZeltoValueType_t *pType )
{
	for ( const ZeltoValueTypeInfo_t &info : g_ZeltoValueTypes )
	{
		if ( WordEquals( pWord, nWordLength, info.m_pName ) )
		{
			*pType = info.m_nValue;
			return true;
		}
	}
	// Aliases are for reading only: "ZVAL_ANY" parses to ZVAL_UNKNOWN, and ToText then writes that
	// kind's own word.
	for ( const TypeWordAlias_t &alias : s_TypeWordAliases )
	{
		if ( WordEquals( pWord, nWordLength, alias.m_pWord ) )
		{
			*pType = alias.m_nType;
			return true;
		}
	}
	return false;
}

} // namespace

const ZeltoTypeCompatibilityCheck_t g_ZeltoTypeServicesAssignabilityCheck = { &CheckWithTypeServices };

CZeltoValueFullType &CZeltoValueFullType::operator=( CZeltoValueFullType &&other ) noexcept
{
	if ( this == &other )
		return *this;
	if ( ChainContains( *this, &other ) || ChainContains( other, this ) )
	{
		// One is a part of the other's chain: moving would free what is being moved.
		CopyFrom( other );
		return *this;
	}
	// The old chain has to go before the pointer is overwritten, or its nodes would leak.
	FreeSubTypeChain();
	m_nType = other.m_nType;
	m_pElementType = other.m_pElementType;
	m_Name = other.m_Name;
	// The source gives up the chain it handed over. If it kept the pointer, its destructor would
	// free nodes that now belong to this type.
	other.m_nType = ZVAL_VOID;
	other.m_pElementType = nullptr;
	other.m_Name = CGlobalSymbolCaseSensitive();
	return *this;
}

void CZeltoValueFullType::InitWithName( ZeltoValueType_t nType, const char *pName )
{
	m_nType = nType;
	SetName( pName );
	FixUpSubType();
}

void CZeltoValueFullType::SetName( const char *pName )
{
	m_Name = _MakeGlobalSymbolCaseSensitive( pName );
}

void CZeltoValueFullType::CopyChainFrom( const CZeltoValueFullType &source )
{
	if ( this == &source )
		return;
	// The temporary shares no node with either side, so the move may free the old chain even when
	// the source is part of it. The source must not be touched after that.
	if ( ChainContains( *this, &source ) || ChainContains( source, this ) )
	{
		// Walking a chain onto itself would free or grow what is being read.
		CZeltoValueFullType copy( source );
		*this = static_cast<CZeltoValueFullType &&>( copy );
		return;
	}

	// Nodes the target already has are reused level by level. Copying ZVAL_ARRAY:ZVAL_INT onto
	// ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT turns the second node into ZVAL_INT, and the closing
	// FixUpSubType frees the third.
	CZeltoValueFullType *pTarget = this;
	for ( const CZeltoValueFullType *pSource = &source;; pSource = pSource->m_pElementType )
	{
		pTarget->m_nType = pSource->m_nType;
		pTarget->m_Name = pSource->m_Name;
		if ( pTarget->m_nType != ZVAL_ARRAY )
			break;
		if ( !pSource->m_pElementType )
		{
			// A source that lost its element: the copy gets a fresh one, not what the target held before.
			pTarget->FreeSubTypeChain();
			break;
		}
		if ( !pTarget->m_pElementType )
			pTarget->m_pElementType = new CZeltoValueFullType;
		pTarget = pTarget->m_pElementType;
	}
	// Frees what is left over from an earlier, deeper type.
	pTarget->FixUpSubType();
}

void CZeltoValueFullType::FreeSubTypeChain()
{
	CZeltoValueFullType *p = m_pElementType;
	m_pElementType = nullptr;
	while ( p )
	{
		CZeltoValueFullType *pNext = p->m_pElementType;
		// Detached first, so the node's destructor finds no chain and does not call back into this
		// function. Otherwise deletion would recurse once per array level.
		p->m_pElementType = nullptr;
		delete p;
		p = pNext;
	}
}

void CZeltoValueFullType::FixUpSubTypeChain()
{
	if ( m_nType == ZVAL_ARRAY )
	{
		// An element that is already there is kept with its contents; only a missing one is
		// created, as ZVAL_VOID.
		if ( !m_pElementType )
			m_pElementType = new CZeltoValueFullType;
	}
	else if ( m_pElementType )
	{
		FreeSubTypeChain();
	}
}

bool CZeltoValueFullType::ElementChainsEqual( const CZeltoValueFullType &other ) const
{
	// operator== has already compared the outer level and calls this only when this type has an
	// element, so the walk starts one level down.
	return ChainsMatch( m_pElementType, other.m_pElementType );
}

bool CZeltoValueFullType::IsAssignableTo( const CZeltoValueFullType &to ) const
{
	return IsCompatibleWith( to, g_ZeltoTypeServicesAssignabilityCheck );
}

bool CZeltoValueFullType::IsCompatibleWith( const CZeltoValueFullType &to, const ZeltoTypeCompatibilityCheck_t &check ) const
{
	// Kinds are never converted into each other: the supplied check is not even asked when the
	// outer type ids differ.
	if ( m_nType != to.m_nType )
		return false;
	if ( ChainsMatch( this, &to ) )
		return true;
	// An array of anything may go where an array of unknown elements is expected.
	if ( m_nType == ZVAL_ARRAY && to.m_pElementType && to.m_pElementType->m_nType == ZVAL_UNKNOWN )
		return true;
	// The unknown-element rule above looks one level down only. ZVAL_ARRAY:ZVAL_INT passes there
	// for ZVAL_ARRAY:ZVAL_UNKNOWN, but with one more ZVAL_ARRAY on both sides the decision falls
	// to this check.
	return check.m_pfnIsCompatible( *this, to, &check );
}

bool ZeltoIsValueOfFullType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired )
{
	if ( type.m_nType != desired.m_nType )
		return false;
	if ( ChainsMatch( &type, &desired ) )
		return true;
	// No name asked for: any value of the kind will do (so any array, whatever its elements).
	if ( !desired.HasName() )
		return true;
	// Only for a handle can the value itself settle a mismatch of names, as the object it refers
	// to may have a more fitting type than the declared one.
	if ( IsHandleKind( type.m_nType ) )
		return ZeltoTypeServices_IsValueOfType( type, pValue, desired );
	return false;
}

bool ZeltoArrayElementsMatch( const CZeltoValueFullType &type, const CZeltoValueFullType &place )
{
	if ( type.m_nType != ZVAL_ARRAY || place.m_nType != ZVAL_ARRAY )
		return true;
	const CZeltoValueFullType *pA = type.m_pElementType;
	const CZeltoValueFullType *pB = place.m_pElementType;
	while ( pA && pB )
	{
		if ( pA->m_nType != pB->m_nType )
			return false;
		pA = pA->m_pElementType;
		pB = pB->m_pElementType;
	}
	// Both pointers are null only when the chains are equally deep; a leftover level on either
	// side is a mismatch.
	return pA == pB;
}

uint32_t CZeltoValueFullType::Hash() const
{
	uint32_t nHash = 0;
	for ( const CZeltoValueFullType *p = this; p; p = p->m_pElementType )
	{
		uint8_t typeBytes[ 4 ];
		uint32_t nType = uint32_t( p->m_nType );
		// The bytes are taken out low byte first, so the hash does not depend on the machine's
		// byte order.
		for ( int i = 0; i < 4; ++i )
			typeBytes[ i ] = uint8_t( nType >> ( 8 * i ) );
		// Xor ignores the order of the levels, so equal types hash alike but equal hashes do not
		// prove equal types. A lookup still has to compare with operator==.
		nHash ^= MurmurHash2( typeBytes, sizeof( typeBytes ), FULL_TYPE_HASH_SEED );
		nHash ^= MurmurHash2( p->m_Name.String(), size_t( p->m_Name.Length() ), FULL_TYPE_HASH_SEED );
	}
	return nHash;
}

void CZeltoValueFullType::ToText( CBufferString &text ) const
{
	for ( const CZeltoValueFullType *p = this; p; p = p->m_pElementType )
	{
		const char *pWord = ZeltoValueTypeToString( p->m_nType );
		if ( pWord )
			text.Append( pWord );
		if ( p->m_nType == ZVAL_VOID || p->m_nType > ZVAL_TYPESAFE_INT64 )
			return;
		if ( ZeltoValueTypeIsNamed( p->m_nType ) )
		{
			if ( p->HasName() )
			{
				text.AppendChar( ':' );
				text.Append( p->m_Name.String(), p->m_Name.Length() );
			}
			return;
		}
		if ( p->m_nType != ZVAL_ARRAY )
			return;
		text.AppendChar( ':' );
	}
}

void CZeltoValueFullType::FormatText( CBufferString &text ) const
{
	text.Clear();
	ToText( text );
}

bool CZeltoValueFullType::ParseFromText( const char *pText )
{
	CZeltoValueFullType *pLevel = this;
	int nArrayDepth = 0;
	const char *pRest = pText;
	for ( ;; )
	{
		if ( !pRest || !pRest[ 0 ] )
			break;
		// For "ZVAL_ARRAY:ZVAL_INT" the first word is 10 characters long and the next pass starts
		// at offset 11. There no colon is left, so the word runs to the end of the text.
		const char *pColon = strchr( pRest, ':' );
		size_t nWordLength = pColon ? size_t( pColon - pRest ) : strlen( pRest );
		ZeltoValueType_t nType;
		if ( !LookUpTypeWord( pRest, nWordLength, &nType ) )
			break;

		pLevel->m_nType = nType;
		pLevel->m_Name = CGlobalSymbolCaseSensitive();
		pLevel->FixUpSubType();
		if ( nType == ZVAL_ARRAY )
		{
			// An array word must be followed by an element, so "ZVAL_ARRAY" alone fails here, and
			// "ZVAL_ARRAY:" fails on the empty rest in the next pass. The count is raised before
			// the test: 64 array levels parse, the 65th is refused.
			if ( !pColon || ++nArrayDepth > ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH )
				break;
			// Not null, because FixUpSubType has just given this array level its element.
			pLevel = pLevel->m_pElementType;
			pRest = pColon + 1;
			continue;
		}
		// Everything after the first colon is the name, further colons included:
		// "ZVAL_TEST_HANDLE:a:b" gets the name "a:b".
		if ( ZeltoValueTypeIsNamed( nType ) && pColon )
			pLevel->SetName( pColon + 1 );
		return true;
	}

	// Not a type text: the whole type is unset, whatever levels were read.
	FreeSubTypeChain();
	m_nType = ZVAL_VOID;
	m_Name = CGlobalSymbolCaseSensitive();
	return false;
}

CZeltoValueFullType CZeltoValueFullType::GetRuntimeType( const void *pValue ) const
{
	if ( IsHandleKind( m_nType ) )
		return ZeltoTypeServices_GetDynamicType( *this, pValue );
	// pValue is read for handle kinds only; from here on the answer depends on the declared type
	// alone.
	if ( m_nType == ZVAL_VOID || m_nType == ZVAL_CURSOR_FLOW || m_nType == ZVAL_UNKNOWN || m_nType < ZVAL_VOID ||
		m_nType > ZVAL_PARTICLE_EHANDLE )
		return CZeltoValueFullType();
	return *this;
}
