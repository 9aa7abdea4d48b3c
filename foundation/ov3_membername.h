// COV3MemberName: the name record passed to every document member operation.
//
// Rules to keep:
//  - tables compare tokens only, never texts: the token must be MakeStringToken of the text;
//  - the symbol index hint is -1 unless the caller knows the name's index in the arena's symbol table (a wrong hint
//    only costs a text comparison; the name is interned afresh);
//  - the text is never null (the empty text is allowed and names an empty member name).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/stringtoken.h"

struct COV3MemberName
{
	StringToken_t m_nToken;
	int32_t m_nSymbolIndexHint;
	const char *m_pText;

	// The empty name (token of "", no hint).
	constexpr COV3MemberName() : m_nToken( MakeStringToken( "" ) ), m_nSymbolIndexHint( -1 ), m_pText( "" ) {}
	// A name from its text; a null text is the empty name. Folded while building when the text is a constant.
	constexpr COV3MemberName( const char *pText )
		: m_nToken( MakeStringToken( pText ) ), m_nSymbolIndexHint( -1 ), m_pText( pText ? pText : "" )
	{
	}
	// A name whose token the caller has already (generated code, name records that own their text).
	constexpr COV3MemberName( StringToken_t nToken, const char *pText, int32_t nSymbolIndexHint = -1 )
		: m_nToken( nToken ), m_nSymbolIndexHint( nSymbolIndexHint ), m_pText( pText ? pText : "" )
	{
	}
};

static_assert( sizeof( COV3MemberName ) == 16 );
static_assert( offsetof( COV3MemberName, m_nToken ) == 0 && offsetof( COV3MemberName, m_nSymbolIndexHint ) == 4 &&
			   offsetof( COV3MemberName, m_pText ) == 8 );

// A member name of a literal, its token always computed while building: OV3_MEMBER_NAME( "m_nCount" ).
#define OV3_MEMBER_NAME( literal ) COV3MemberName( MakeStringTokenLiteral( literal ), literal )
