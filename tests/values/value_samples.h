// Shared by the typed-value, array and variant tests: typed storage on the stack, a sample value of every type,
// allocator counters and a scoped replacement of the value hooks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/resource_handle_service.h"
#include "kovo0/bufferstring.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlstring.h"
#include "testkit.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_hooks.h"
#include "zelto_system/values/variant.h"

namespace values_test
{

// Raw storage for one value of any type, aligned for every type.
struct alignas( 16 ) Slot
{
	unsigned char m_Bytes[ 224 ];
	void *Get() { return m_Bytes; }
	template <typename T> T &As() { return *reinterpret_cast<T *>( m_Bytes ); }
};

inline int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

inline CZeltoValueFullType ArrayOf( ZeltoValueType_t nElement )
{
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.m_pElementType->SetType( nElement );
	return type;
}

// The full type the samples use for a type id: arrays hold strings, so that sharing and copies own memory.
inline CZeltoValueFullType SampleType( int32_t nType )
{
	return nType == ZVAL_ARRAY ? ArrayOf( ZVAL_STRING ) : CZeltoValueFullType( ZeltoValueType_t( nType ) );
}

inline ZeltoTypedArrayHeader_t *&ArrayValue( void *p )
{
	return *static_cast<ZeltoTypedArrayHeader_t **>( p );
}

// Makes the array at p hold the integers given.
inline void FillInts( void *p, const CZeltoValueFullType &intArrayType, std::initializer_list<int32_t> values )
{
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( p ), intArrayType );
	ZeltoTypedArray_Resize( pBlock, intArrayType, int( values.size() ) );
	int i = 0;
	for ( int32_t n : values )
		*static_cast<int32_t *>( ZeltoTypedArray_GetElement( pBlock, intArrayType, i++ ) ) = n;
}

// The text form of a full type.
inline std::string TypeText( const CZeltoValueFullType &type )
{
	CBufferString text;
	type.FormatText( text );
	return text.Get();
}

inline std::string IntsOf( ZeltoTypedArrayHeader_t *pBlock )
{
	std::string text;
	for ( int i = 0; i < ZeltoTypedArray_GetCount( pBlock ); ++i )
		text += ( i ? "," : "" ) + std::to_string( static_cast<int32_t *>( pBlock->m_pElements )[ i ] );
	return text;
}

// Everything a sample needs that lives on beyond one value: the resource binding (kept referenced, so that the
// service never books a release while a test counts blocks) and an interned entity name.
class SampleWorld
{
public:
	SampleWorld()
	{
		g_pResourceHandleUtils = &m_Service;
		m_Keep.AssignBinding( m_Service.FindOrCreateBinding( "models/sample.vmdl" ) );
		m_EntityName = _MakeGlobalSymbol( "sample_entity" );
	}
	~SampleWorld()
	{
		m_Keep.Release();
		g_pResourceHandleUtils = nullptr;
	}
	SampleWorld( const SampleWorld & ) = delete;
	SampleWorld &operator=( const SampleWorld & ) = delete;

	ResourceBinding_t *Binding() const { return m_Keep.GetBinding(); }

	// Writes a value unlike the default into live storage of the type (one that owns memory where the type can).
	void Write( const CZeltoValueFullType &type, void *p ) const
	{
		switch ( type.m_nType )
		{
		case ZVAL_BOOL:
			*static_cast<uint8_t *>( p ) = 1;
			break;
		case ZVAL_INT:
		case ZVAL_TYPESAFE_INT:
		case ZVAL_EHANDLE:
		case ZVAL_OPAQUE_HANDLE:
		case ZVAL_TEST_HANDLE:
			*static_cast<int32_t *>( p ) = 42;
			break;
		case ZVAL_FLOAT:
		case ZVAL_GAMETIME:
			*static_cast<float *>( p ) = 1.5f;
			break;
		case ZVAL_STRING:
		case ZVAL_MODEL_MATERIAL_GROUP:
			static_cast<CUtlString *>( p )->Set( "a sample text" );
			break;
		case ZVAL_VEC2:
		case ZVAL_VEC3:
		case ZVAL_QANGLE:
		case ZVAL_VEC3_WORLDSPACE:
		case ZVAL_VEC4:
		case ZVAL_TRANSFORM:
		case ZVAL_TRANSFORM_WORLDSPACE:
		case ZVAL_COLOR_RGB:
		case ZVAL_SNDEVT_GUID:
		case ZVAL_SCHEMA_ENUM:
		case ZVAL_LUMORA_PANEL_HANDLE:
		case ZVAL_TYPESAFE_INT64:
		case ZVAL_PARTICLE_EHANDLE:
		{
			unsigned char *pBytes = static_cast<unsigned char *>( p );
			for ( int i = 0; i < ZeltoGetValueTypeSizeAndAlignment( type.m_nType ).m_nSize; ++i )
				pBytes[ i ] = uint8_t( 0x11 + i );
			break;
		}
		case ZVAL_RESOURCE:
			static_cast<CStrongHandle *>( p )->AssignBinding( Binding() );
			break;
		case ZVAL_RESOURCE_NAME:
		{
			CResourceNameBuffer &name = *static_cast<CResourceNameBuffer *>( p );
			name.m_Name.Set( std::string( 300, 'n' ).c_str() ); // past the 200 bytes inside: on the heap
			name.m_nNameHash = 0x1234;
			name.m_nTypeCode = 0x5678;
			break;
		}
		case ZVAL_SNDEVT_NAME:
			static_cast<CBufferString *>( p )->Set( "a sound event name longer than eight bytes" );
			break;
		case ZVAL_ENTITY_NAME:
			memcpy( p, &m_EntityName, sizeof( m_EntityName ) );
			break;
		case ZVAL_VARIANT:
			static_cast<CZeltoVariant *>( p )->SetString( "a text inside a variant" );
			break;
		case ZVAL_ARRAY:
		{
			ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( p ), type );
			ZeltoTypedArray_Resize( pBlock, type, 3 );
			for ( int i = 0; i < 3; ++i )
				static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, i ) )->Set( "element text" );
			break;
		}
		default:
			break;
		}
	}

private:
	CResourceHandleUtils m_Service;
	CStrongHandle m_Keep;
	CGlobalSymbol m_EntityName;
};

// Replaces the value hooks while it lives.
class ValueHooksOverride
{
public:
	explicit ValueHooksOverride( const ZeltoValueHooks_t &hooks ) : m_Saved( g_ZeltoValueHooks ) { g_ZeltoValueHooks = hooks; }
	~ValueHooksOverride() { g_ZeltoValueHooks = m_Saved; }
	ValueHooksOverride( const ValueHooksOverride & ) = delete;
	ValueHooksOverride &operator=( const ValueHooksOverride & ) = delete;

private:
	ZeltoValueHooks_t m_Saved;
};

} // namespace values_test
