// ZeltoBindingSchemaEnumTraits_t<E>: what the module announces of one of its schema enums E to the type services:
// the full type {ZVAL_SCHEMA_ENUM, E's schema name} and the fingerprint of E's description.
//
// Every unit that uses E in a binding calls ZeltoBindingSchemaEnumTraits_t<E>::RegisterType() from its unit
// initialiser. The guard is one flag per enum and module, so whichever unit runs first links the one node and
// the others find it done.
//
// An enum becomes usable here by naming its description next to its declaration:
//
//   enum ZeltoCursorCancelPriority_t : int32_t { ... };
//   ZELTO_SCHEMA_ENUM_DESCRIPTION( ZeltoCursorCancelPriority_t ); // g_SchemaEnum_ZeltoCursorCancelPriority_t
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/schema_interface.h"
#include "zelto_system/values/type_registration.h"

// The static description of a schema enum of the module (the record the module also hands to the schema service).
template <typename E> struct ZeltoSchemaEnumDescription_t;

#define ZELTO_SCHEMA_ENUM_DESCRIPTION( E )                                   \
	extern SchemaEnumInfo_t g_SchemaEnum_##E;                                \
	template <> struct ZeltoSchemaEnumDescription_t<E>                       \
	{                                                                        \
		static const SchemaEnumInfo_t &Get() { return g_SchemaEnum_##E; } \
	}

// The fingerprint of an enum description: 0 without enumerators; otherwise each enumerator's value (its eight bytes,
// little-endian) and then its name are hashed with MurmurHash2 (seed FULL_TYPE_HASH_SEED) and folded into the
// accumulator in declaration order. Renaming, revaluing or reordering enumerators changes it.
uint32_t ZeltoComputeEnumFingerprint( const SchemaEnumInfo_t &description );

template <typename E> struct ZeltoBindingSchemaEnumTraits_t
{
	static_assert( std::is_enum_v<E> );

	static const SchemaEnumInfo_t &GetDescription() { return ZeltoSchemaEnumDescription_t<E>::Get(); }
	static CZeltoValueFullType BuildType() { return CZeltoValueFullType( ZVAL_SCHEMA_ENUM, GetDescription().m_pszName ); }
	static uint32_t ComputeFingerprint() { return ZeltoComputeEnumFingerprint( GetDescription() ); }

	// Links E's type registration unless a unit did so already.
	static void RegisterType()
	{
		if ( s_bRegistered )
			return;
		s_bRegistered = true;
		::new ( static_cast<void *>( s_NodeStorage ) ) CZeltoTypeRegistration( &BuildType, &ComputeFingerprint );
	}

	// E's node, or null before the first RegisterType.
	static const CZeltoTypeRegistration *GetRegistration()
	{
		return s_bRegistered ? std::launder( reinterpret_cast<const CZeltoTypeRegistration *>( s_NodeStorage ) ) : nullptr;
	}

private:
	static inline bool s_bRegistered = false;
	// The node stays linked until the process ends and is never destroyed, so the list never holds a dead node.
	alignas( CZeltoTypeRegistration ) static inline unsigned char s_NodeStorage[ sizeof( CZeltoTypeRegistration ) ] = {};
};
