// CZeltoVariant: storage placement, type changes, copy, conversion, equality; relocation of cursor tag records.
#include "zelto_system/values/variant.h"

#include <cstring>
#include <new>

#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_hooks.h"

struct CZeltoVariant::DetachedValue_t
{
	CZeltoValueFullType m_Type; // ZVAL_VOID when nothing was taken out
	alignas( 8 ) unsigned char m_Inline[ 8 ];
	void *m_pHeap = nullptr;

	DetachedValue_t() = default;
	DetachedValue_t( const DetachedValue_t & ) = delete;
	DetachedValue_t &operator=( const DetachedValue_t & ) = delete;
	~DetachedValue_t()
	{
		if ( m_Type.m_nType == ZVAL_VOID )
			return;
		ZeltoDestroyTypedValue( m_Type, m_pHeap ? m_pHeap : static_cast<void *>( m_Inline ) );
		MemAlloc_FreeFunc( m_pHeap );
	}
};

void CZeltoVariant::Detach( DetachedValue_t &old )
{
	if ( m_Type.m_nType == ZVAL_VOID )
		return;
	if ( IsInline() )
		memcpy( old.m_Inline, &m_nValue, sizeof( old.m_Inline ) ); // inline kinds may move bytewise
	else
		old.m_pHeap = reinterpret_cast<void *>( uintptr_t( m_nValue ) );
	old.m_Type = static_cast<CZeltoValueFullType &&>( m_Type );
	m_Type.SetType( ZVAL_VOID );
	m_nValue = 0;
}

void CZeltoVariant::CreateValue()
{
	if ( m_Type.m_nType == ZVAL_VOID )
		return;
	if ( !IsInline() )
		m_nValue = uint64_t( reinterpret_cast<uintptr_t>( MemAlloc_AllocFunc( ZeltoGetValueStorageInfo( m_Type.m_nType ).m_nSize ) ) );
	ZeltoInitDefaultValue( m_Type.m_nType, GetDataPointer() );
}

void CZeltoVariant::DestroyValue()
{
	if ( IsInline() )
	{
		ZeltoDestroyTypedValue( m_Type, &m_nValue );
	}
	else
	{
		void *pHeap = reinterpret_cast<void *>( uintptr_t( m_nValue ) );
		ZeltoDestroyTypedValue( m_Type, pHeap );
		MemAlloc_FreeFunc( pHeap );
	}
	m_nValue = 0;
	m_Type.SetType( ZVAL_VOID );
}

void CZeltoVariant::Reset()
{
	if ( m_Type.m_nType != ZVAL_VOID )
		DestroyValue();
}

void CZeltoVariant::SetType( const CZeltoValueFullType &type )
{
	if ( type == m_Type )
		return;
	if ( HoldsPlainInline() )
	{
		m_nValue = 0;
		m_Type.CopyFrom( type );
		CreateValue();
		return;
	}
	DetachedValue_t old; // the new type may be part of the old value: it goes only at the end
	Detach( old );
	m_Type.CopyFrom( type );
	CreateValue();
}

namespace
{

// True when the variant, or a variant nested in it through variant values, is pTarget.
bool VariantHolds( const CZeltoVariant *pVariant, const CZeltoVariant *pTarget )
{
	for ( ; pVariant; pVariant = static_cast<const CZeltoVariant *>( pVariant->GetDataPointer() ) )
	{
		if ( pVariant == pTarget )
			return true;
		if ( pVariant->GetValueType() != ZVAL_VARIANT )
			return false;
	}
	return false;
}

} // namespace

void CZeltoVariant::AssignTypedValue( const CZeltoValueFullType &type, const void *pValue )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	if ( m_Type.m_nType == ZVAL_VOID && row.m_nKind == ZVAL_STORAGE_PLAIN && !type.m_pElementType && row.m_nSize <= 8
		&& ( reinterpret_cast<uintptr_t>( this ) & ( row.m_nAlignment - 1 ) ) == 0 )
	{
		// An empty variant taking plain data that fits its word, the common wrap of a register: the type, then the
		// value with the rest of the word 0.
		m_Type.CopyFrom( type );
		m_nValue = 0;
		ZeltoCopyTypedValue( m_Type, pValue, &m_nValue );
		return;
	}
	if ( type.m_nType == ZVAL_VARIANT && VariantHolds( static_cast<const CZeltoVariant *>( pValue ), this ) )
	{
		// The source is this variant or holds it: it would change while being copied (and a copy of a variant into
		// itself would read a variant out of the value word). This variant takes a copy of the source as it is now.
		CZeltoVariant source( *static_cast<const CZeltoVariant *>( pValue ) );
		AssignTypedValue( type, &source );
		return;
	}
	if ( type == m_Type )
	{
		ZeltoCopyTypedValue( m_Type, pValue, GetDataPointer() );
		return;
	}
	const ZeltoValueStorageInfo_t &oldRow = ZeltoGetValueStorageInfo( m_Type.m_nType );
	if ( oldRow.m_nKind <= ZVAL_STORAGE_PLAIN && IsInline() && pValue != static_cast<const void *>( &m_nValue ) )
	{
		// The old value owns nothing and has no storage of its own: it is simply overwritten.
		m_nValue = 0;
		m_Type.CopyFrom( type );
		CreateValue();
		ZeltoCopyTypedValue( m_Type, pValue, GetDataPointer() );
		return;
	}
	DetachedValue_t old; // the source may be part of the old value: it goes only after the copy
	bool bFromOwnWord = pValue == static_cast<const void *>( &m_nValue ) && IsInline();
	Detach( old );
	if ( bFromOwnWord )
		pValue = old.m_Inline;
	m_Type.CopyFrom( type );
	CreateValue();
	ZeltoCopyTypedValue( m_Type, pValue, GetDataPointer() );
}

void CZeltoVariant::ConvertFrom( const CZeltoValueFullType &type, const CZeltoVariant &other )
{
	if ( &other == this )
	{
		CZeltoVariant source( other );
		ConvertFrom( type, source );
		return;
	}
	DetachedValue_t old; // the other may be part of the old value: it goes only after the conversion
	if ( !( type == m_Type ) )
	{
		Detach( old );
		m_Type.CopyFrom( type );
		CreateValue();
	}
	ZeltoHook_ConvertTypedValue( other.m_Type, other.GetDataPointer(), m_Type, GetDataPointer() );
}

bool CZeltoVariant::Equals( const CZeltoVariant &other ) const
{
	const CZeltoValueFullType &a = m_Type;
	const CZeltoValueFullType &b = other.m_Type;
	if ( a.IsAssignableTo( b ) )
		return ZeltoHook_TypedValuesEqual( a, GetDataPointer(), other.GetDataPointer() );
	if ( a.m_nType == ZVAL_UNKNOWN || b.m_nType == ZVAL_UNKNOWN || ZeltoHook_FindValueConverter( b, a, false ) || b.IsAssignableTo( a ) )
	{
		CZeltoVariant converted;
		converted.ConvertFrom( a, other );
		return ZeltoHook_TypedValuesEqual( a, GetDataPointer(), converted.GetDataPointer() );
	}
	if ( ZeltoHook_FindValueConverter( a, b, false ) )
	{
		CZeltoVariant converted;
		converted.ConvertFrom( b, *this );
		return ZeltoHook_TypedValuesEqual( b, converted.GetDataPointer(), other.GetDataPointer() );
	}
	return false;
}

void CZeltoVariant::SetInt( int32_t nValue )
{
	SetType( CZeltoValueFullType( ZVAL_INT ) );
	memcpy( GetDataPointer(), &nValue, sizeof( nValue ) );
}

void CZeltoVariant::SetFloat( float flValue )
{
	SetType( CZeltoValueFullType( ZVAL_FLOAT ) );
	memcpy( GetDataPointer(), &flValue, sizeof( flValue ) );
}

void CZeltoVariant::SetString( const char *pText )
{
	const CZeltoValueFullType stringType( ZVAL_STRING );
	if ( m_Type == stringType )
	{
		static_cast<CUtlString *>( GetDataPointer() )->Set( pText );
		return;
	}
	DetachedValue_t old; // the text may belong to the old value: it goes only after the copy
	Detach( old );
	m_Type.CopyFrom( stringType );
	CreateValue();
	static_cast<CUtlString *>( GetDataPointer() )->Set( pText );
}

void ZeltoCopyTypedValueToVariant( const CZeltoValueFullType &sourceType, const void *pSource, const CZeltoValueFullType &,
	void *pTargetVariant )
{
	static_cast<CZeltoVariant *>( pTargetVariant )->AssignTypedValue( sourceType, pSource );
}

