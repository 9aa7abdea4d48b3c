// CZeltoValueFullType: a value type with its element type (arrays) and its name (named kinds).
//
// Rules to keep:
//  - m_pElementType is set exactly when m_nType is ZVAL_ARRAY; code that writes m_nType directly calls
//    FixUpSubType afterwards (SetType does both);
//  - a full type owns its element chain; copies are deep;
//  - names are case-sensitive global symbols, compared by identity; the null symbol is the absent name, and the
//    empty text makes the null symbol too;
//  - every walk along the chain is a loop, never a recursion, and parsing refuses texts nested deeper than
//    ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH array levels, so no text can exhaust the stack.
#pragma once

#include <cstdint>

#include "kovo0/bufferstring.h"
#include "kovo0/globalsymbol.h"
#include "zelto_system/values/value_type.h"

// Array levels a type text may nest; deeper texts do not parse.
constexpr int ZELTO_MAX_FULL_TYPE_ARRAY_DEPTH = 64;

class CZeltoValueFullType;

// The final test of CZeltoValueFullType::IsCompatibleWith, called with (from, to, the check object itself).
struct ZeltoTypeCompatibilityCheck_t
{
	bool ( *m_pfnIsCompatible )( const CZeltoValueFullType &from, const CZeltoValueFullType &to,
		const ZeltoTypeCompatibilityCheck_t *pCheck );
};

// The check that asks the type services (what IsAssignableTo uses).
extern const ZeltoTypeCompatibilityCheck_t g_ZeltoTypeServicesAssignabilityCheck;

class CZeltoValueFullType
{
public:
	CZeltoValueFullType() = default;
	explicit CZeltoValueFullType( ZeltoValueType_t nType ) : m_nType( nType ) { FixUpSubType(); }
	CZeltoValueFullType( ZeltoValueType_t nType, const char *pName ) { InitWithName( nType, pName ); }
	CZeltoValueFullType( const CZeltoValueFullType &other ) { CopyFrom( other ); }
	CZeltoValueFullType( CZeltoValueFullType &&other ) noexcept
		: m_nType( other.m_nType ), m_pElementType( other.m_pElementType ), m_Name( other.m_Name )
	{
		other.m_nType = ZVAL_VOID;
		other.m_pElementType = nullptr;
		other.m_Name = CGlobalSymbolCaseSensitive();
	}
	~CZeltoValueFullType()
	{
		if ( m_pElementType )
			FreeSubTypeChain();
	}

	CZeltoValueFullType &operator=( const CZeltoValueFullType &other )
	{
		CopyFrom( other );
		return *this;
	}
	CZeltoValueFullType &operator=( CZeltoValueFullType &&other ) noexcept;

	// The type with the name made from the text (null or empty: no name); a ZVAL_ARRAY gets a fresh element.
	void InitWithName( ZeltoValueType_t nType, const char *pName );
	// Deep copy. Copying a type onto a part of its own chain, or a part of its chain onto it, works.
	void CopyFrom( const CZeltoValueFullType &source )
	{
		// Types without element (all but arrays) are two words: the common case of every value copy.
		if ( !m_pElementType && !source.m_pElementType && source.m_nType != ZVAL_ARRAY )
		{
			m_nType = source.m_nType;
			m_Name = source.m_Name;
			return;
		}
		CopyChainFrom( source );
	}
	// Frees the element chain (the destructor's work).
	void FreeSubTypeChain();
	// Restores the element invariant after m_nType was written: a fresh ZVAL_VOID element for an array that has
	// none, no element for any other type.
	void FixUpSubType()
	{
		if ( ( m_nType == ZVAL_ARRAY ) != ( m_pElementType != nullptr ) )
			FixUpSubTypeChain();
	}

	void SetType( ZeltoValueType_t nType )
	{
		m_nType = nType;
		FixUpSubType();
	}
	// The name made from the text (null or empty: no name).
	void SetName( const char *pName );

	ZeltoValueType_t GetType() const { return m_nType; }
	const CZeltoValueFullType *GetElementType() const { return m_pElementType; }
	CZeltoValueFullType *GetElementType() { return m_pElementType; }
	CGlobalSymbolCaseSensitive GetName() const { return m_Name; }
	bool HasName() const { return m_Name.IsValid(); }

	// Type ids and names equal at every level.
	bool operator==( const CZeltoValueFullType &other ) const
	{
		if ( m_nType != other.m_nType || m_Name != other.m_Name )
			return false;
		return !m_pElementType || ElementChainsEqual( other );
	}

	// May a value of this type be used where "to" is expected.
	bool IsAssignableTo( const CZeltoValueFullType &to ) const;
	// IsAssignableTo with the final test supplied by the caller.
	bool IsCompatibleWith( const CZeltoValueFullType &to, const ZeltoTypeCompatibilityCheck_t &check ) const;

	uint32_t Hash() const;

	// Appends the text form: ZVAL_INT, ZVAL_TEST_HANDLE:fake_derived_a, ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT.
	void ToText( CBufferString &text ) const;
	// Empties the buffer (keeping its storage), then appends the text form.
	void FormatText( CBufferString &text ) const;
	void GetText( CBufferString &text ) const { FormatText( text ); }

	// Sets the type from a text form; false, leaving ZVAL_VOID without name, when the text is not one.
	bool ParseFromText( const char *pText );

	// The type the value at pValue really has: what a handle refers to, the unset type for kinds that hold no
	// value, the declared type otherwise.
	CZeltoValueFullType GetRuntimeType( const void *pValue ) const;

	ZeltoValueType_t m_nType = ZVAL_VOID;
	CZeltoValueFullType *m_pElementType = nullptr;
	CGlobalSymbolCaseSensitive m_Name;

private:
	void CopyChainFrom( const CZeltoValueFullType &source );
	void FixUpSubTypeChain();
	bool ElementChainsEqual( const CZeltoValueFullType &other ) const;
};

static_assert( sizeof( CZeltoValueFullType ) == 24 );

// May this particular value (at pValue, of full type "type") be taken as "desired".
bool ZeltoIsValueOfFullType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired );

// Whether a value of "type" may be stored as it is where "place" is the type, as far as arrays go: an array block
// does not know its elements and is freed and copied as the place's array, so both element chains must have the same
// type id at every level (names may differ). True for everything that is not an array.
bool ZeltoArrayElementsMatch( const CZeltoValueFullType &type, const CZeltoValueFullType &place );
