// Member name records: the name of a document member as every member operation receives it.
//
// Rules to keep:
//  - COV3MemberName is {u32 token, i32 symbol index hint, text pointer} and borrows its text;
//  - COV3MemberNameWithStorage owns its text in a buffer string with 32 bytes of inline storage; its text pointer
//    always points at that buffer's characters (never null), so it must be copied and moved through its
//    constructors, never bytewise;
//  - an empty or absent name in COV3MemberNameWithStorage has token 0, while MakeStringToken( "" ) is 0xb5d89f2f.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/stringtoken.h"
#include "kovo0/bufferstring.h"

struct COV3MemberName
{
	constexpr COV3MemberName() = default;
	constexpr COV3MemberName( StringToken_t nToken, int32_t nSymbolIndexHint, const char *pText )
		: m_nToken( nToken ), m_nSymbolIndexHint( nSymbolIndexHint ), m_pText( pText )
	{
	}
	// The record of a name text: its token, no hint. Folded while building when the text is a literal in a constant
	// expression.
	static constexpr COV3MemberName FromText( const char *pText ) { return COV3MemberName( MakeStringToken( pText ), -1, pText ? pText : "" ); }

	StringToken_t m_nToken = 0;
	int32_t m_nSymbolIndexHint = -1; // -1: none
	const char *m_pText = "";
};

static_assert( sizeof( COV3MemberName ) == 16 && offsetof( COV3MemberName, m_nSymbolIndexHint ) == 4 && offsetof( COV3MemberName, m_pText ) == 8 );

class COV3MemberNameWithStorage : public COV3MemberName
{
public:
	COV3MemberNameWithStorage() { m_pText = m_Buffer.Get(); }
	explicit COV3MemberNameWithStorage( const char *pText )
	{
		m_pText = m_Buffer.Get();
		Set( pText );
	}
	COV3MemberNameWithStorage( const COV3MemberNameWithStorage &other ) : COV3MemberName( other ), m_Buffer( other.m_Buffer ) { m_pText = m_Buffer.Get(); }
	COV3MemberNameWithStorage( COV3MemberNameWithStorage &&other ) noexcept : COV3MemberName( other ), m_Buffer( static_cast<CBufferStringN<32> &&>( other.m_Buffer ) )
	{
		m_pText = m_Buffer.Get();
		other.Clear();
	}
	COV3MemberNameWithStorage &operator=( const COV3MemberNameWithStorage &other )
	{
		if ( this != &other )
		{
			m_Buffer = other.m_Buffer;
			m_nToken = other.m_nToken;
			m_nSymbolIndexHint = other.m_nSymbolIndexHint;
			m_pText = m_Buffer.Get();
		}
		return *this;
	}
	COV3MemberNameWithStorage &operator=( COV3MemberNameWithStorage &&other ) noexcept
	{
		if ( this != &other )
		{
			m_Buffer = static_cast<CBufferStringN<32> &&>( other.m_Buffer );
			m_nToken = other.m_nToken;
			m_nSymbolIndexHint = other.m_nSymbolIndexHint;
			m_pText = m_Buffer.Get();
			other.Clear();
		}
		return *this;
	}

	// Takes a copy of the text (null: none) and its token (0 for an empty name). The hint stays.
	void Set( const char *pText );
	// The empty name, token 0. The hint stays.
	void Clear();
	// The decimal text of nValue ("%d") and its token, for numbered names. The hint stays.
	void SetInt( int32_t nValue );

	const char *Get() const { return m_pText; }
	int Length() const { return m_Buffer.Length(); }
	const CBufferString &Buffer() const { return m_Buffer; }

private:
	void TextChanged()
	{
		m_pText = m_Buffer.Get();
		m_nToken = m_Buffer.IsEmpty() ? 0 : MakeStringToken( m_pText, size_t( m_Buffer.Length() ) );
	}

	CBufferStringN<32> m_Buffer;

	friend struct COV3MemberNameWithStorageLayout;
};

// Token, hint and text pointer of the base record, then the buffer. (Base and derived both hold fields, so the class
// is not standard-layout; the offset is still fixed for this non-virtual hierarchy.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct COV3MemberNameWithStorageLayout
{
	static_assert( offsetof( COV3MemberNameWithStorage, m_Buffer ) == 16 && sizeof( COV3MemberNameWithStorage ) == 16 + sizeof( CBufferStringN<32> ) );
	static_assert( sizeof( CBufferStringN<32> ) == 40 );
};
#pragma GCC diagnostic pop
