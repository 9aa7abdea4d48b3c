// CZeltoVariant: a value together with its full type. Small values sit inside the variant, larger ones in a heap
// block it owns.
//
// Rules to keep:
//  - the value is inline exactly when its type's size is at most 8 and the variant's own address lies on the
//    type's alignment; nothing records which, so every access works it out from the address again;
//  - hence a variant is never moved by copying its bytes: moves go through CopyFrom, the copy constructor or
//    ZeltoRelocateTypedValues (a value that was inline at the old address would be read from the wrong place);
//  - every kind that fits inline holds no pointer into itself, so the variant may shift an inline value between
//    its own bytes and a local word (see RowsAreSound in typed_value.h);
//  - changing the type keeps the old value alive until the new one is in place, so a variant may be set from a
//    value it owns itself (an element of an array it holds, a variant inside it);
//  - setting the type it already has is free and keeps the value.
#pragma once

#include <cstdint>
#include <cstring>

#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_value.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class Orvane3;

class CZeltoVariant
{
public:
	CZeltoVariant() = default;
	CZeltoVariant( const CZeltoVariant &other ) { CopyFrom( other ); }
	~CZeltoVariant()
	{
		if ( !HoldsPlainInline() )
			DestroyValue();
	}
	CZeltoVariant &operator=( const CZeltoVariant &other )
	{
		CopyFrom( other );
		return *this;
	}

	// Back to the empty variant (ZVAL_VOID).
	void Reset();

	bool IsInline() const
	{
		const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( m_Type.m_nType );
		return row.m_nSize <= 8 && ( reinterpret_cast<uintptr_t>( this ) & ( row.m_nAlignment - 1 ) ) == 0;
	}
	void *GetDataPointer() { return IsInline() ? static_cast<void *>( &m_nValue ) : reinterpret_cast<void *>( uintptr_t( m_nValue ) ); }
	const void *GetDataPointer() const
	{
		return IsInline() ? static_cast<const void *>( &m_nValue ) : reinterpret_cast<const void *>( uintptr_t( m_nValue ) );
	}

	const CZeltoValueFullType &GetType() const { return m_Type; }
	ZeltoValueType_t GetValueType() const { return m_Type.m_nType; }
	bool IsEmpty() const { return m_Type.m_nType == ZVAL_VOID; }

	// Takes the type: the same type keeps the value, another destroys it and default-initialises a new one.
	void SetType( const CZeltoValueFullType &type );
	// Takes the other's type and a copy of its value (arrays are then shared).
	void CopyFrom( const CZeltoVariant &other )
	{
		if ( &other == this )
			return;
		// Plain data inside both variants, the common case of registers and arguments: the word and the type.
		if ( HoldsPlainInline() && other.HoldsPlainInline() )
		{
			m_nValue = other.m_nValue;
			m_Type.CopyFrom( other.m_Type );
			return;
		}
		AssignTypedValue( other.m_Type, other.GetDataPointer() );
	}
	// Takes the requested type and receives the other's value converted to it. Without a converter the variant
	// keeps the value it then holds (the default when the type changed, the old value when it already had it).
	void ConvertFrom( const CZeltoValueFullType &type, const CZeltoVariant &other );
	// Equality across types: compared under this variant's type when the other's converts to it, else under the
	// other's type when this one converts to that; unequal when neither converts.
	bool Equals( const CZeltoVariant &other ) const;

	// An empty variant, 8-byte aligned, takes plain data of nSize bytes (at most 8) of a type without element: the
	// type, then the value with the rest of the word 0 (what taking it as any other value gives).
	void WrapPlainWord( const CZeltoValueFullType &type, const void *pValue, uint32_t nSize )
	{
		Assert( IsEmpty() && !type.GetElementType() && nSize <= 8 && ( reinterpret_cast<uintptr_t>( this ) & 7 ) == 0 );
		m_Type.CopyFrom( type );
		m_nValue = 0;
		// Fixed sizes: a copy of unknown length is a call.
		if ( nSize == 4 )
			memcpy( &m_nValue, pValue, 4 );
		else if ( nSize == 8 )
			memcpy( &m_nValue, pValue, 8 );
		else
			memcpy( &m_nValue, pValue, nSize );
	}

	void SetInt( int32_t nValue );
	void SetFloat( float flValue );
	// A null text gives the empty text; the text may be one the variant holds (inside a nested variant or an array).
	void SetString( const char *pText );

	// Document form (variant_document.cpp): an array of the type's text and, unless the type is ZVAL_VOID, the value
	// in its typed form (value_document.h): [ "ZVAL_INT", 5 ], [ "ZVAL_VOID" ].
	// The context's current node becomes an array (subtype 11) holding only the type's text.
	static void SaveTypeToOV3( const CZeltoValueFullType &type, COV3TransferSaveContext &ctx );
	// The whole form into the context's current node.
	void SaveToOV3( COV3TransferSaveContext &ctx ) const;
	// Reads the context's current node: an array of exactly two elements whose first is a type text other than
	// ZVAL_VOID gives that type (SetType: an unchanged type keeps the value) with the second element read into the
	// value; every other node (the one-element form of the empty variant included) gives the empty variant.
	void LoadFromOV3( COV3TransferLoadContext &ctx );

private:
	friend void ZeltoCopyTypedValueToVariant( const CZeltoValueFullType &, const void *, const CZeltoValueFullType &, void * );

	// Nothing to release: no value, or plain data inside the variant. The bytes of the word beyond such a value
	// are always 0, so the whole word may be copied.
	bool HoldsPlainInline() const { return ZeltoGetValueStorageInfo( m_Type.m_nType ).m_nKind <= ZVAL_STORAGE_PLAIN && IsInline(); }

	// A value taken out of the variant, kept alive until the variant's new value is in place.
	struct DetachedValue_t;

	// Takes the type and a copy of the value at pValue (of that type).
	void AssignTypedValue( const CZeltoValueFullType &type, const void *pValue );
	// Moves the value and type out, leaving the variant empty.
	void Detach( DetachedValue_t &old );
	// With the value word 0 and the type set: storage for a default value of the type.
	void CreateValue();
	void DestroyValue();

	// The value itself when inline, else the heap block's address.
	uint64_t m_nValue = 0;
	CZeltoValueFullType m_Type;
};

static_assert( sizeof( CZeltoVariant ) == 32 );

// The converter from any type to ZVAL_VARIANT: the variant at pTargetVariant takes sourceType and a copy of the
// value. targetType is not read.
void ZeltoCopyTypedValueToVariant( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &targetType,
	void *pTargetVariant );

// The nested writer of variants (the form a ZVAL_VARIANT value takes inside another form): a null variant makes pNode
// null; otherwise pNode is made null, entered and written (below depth 64, else "Stack depth limit hit (%d)"); a
// failed context leaves it null.
void ZeltoSaveVariantNested( COV3TransferSaveContext &ctx, const CZeltoVariant *pVariant, Orvane3 *pNode );

