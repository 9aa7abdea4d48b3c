// ZeltoValueType_t: the kinds of value a graph computes with, and the one table that describes them.
//
// Rules to keep:
//  - enumerator values are stored in graph definitions and saved instances: never renumber;
//  - the enumerator names are the type words of full-type texts;
//  - every question about an enumerator (name, friendly name, whether it carries a name, whether users see it)
//    is answered from g_ZeltoValueTypes, which the schema description of the enum is generated from as well.
#pragma once

#include <cstdint>

enum ZeltoValueType_t : int32_t
{
	ZVAL_VOID = -1,
	ZVAL_BOOL = 0,
	ZVAL_INT = 1,
	ZVAL_FLOAT = 2,
	ZVAL_STRING = 3,
	ZVAL_VEC2 = 4,
	ZVAL_VEC3 = 5,
	ZVAL_QANGLE = 6,
	ZVAL_VEC3_WORLDSPACE = 7,
	ZVAL_VEC4 = 8,
	ZVAL_TRANSFORM = 9,
	ZVAL_TRANSFORM_WORLDSPACE = 10,
	ZVAL_COLOR_RGB = 11,
	ZVAL_GAMETIME = 12,
	ZVAL_EHANDLE = 13,
	ZVAL_RESOURCE = 14,
	ZVAL_RESOURCE_NAME = 15,
	ZVAL_SNDEVT_GUID = 16,
	ZVAL_SNDEVT_NAME = 17,
	ZVAL_ENTITY_NAME = 18,
	ZVAL_OPAQUE_HANDLE = 19,
	ZVAL_TYPESAFE_INT = 20,
	ZVAL_MODEL_MATERIAL_GROUP = 21,
	ZVAL_CURSOR_FLOW = 22,
	ZVAL_VARIANT = 23,
	ZVAL_UNKNOWN = 24,
	ZVAL_SCHEMA_ENUM = 25,
	ZVAL_LUMORA_PANEL_HANDLE = 26,
	ZVAL_TEST_HANDLE = 27,
	ZVAL_ARRAY = 28,
	ZVAL_TYPESAFE_INT64 = 29,
	ZVAL_PARTICLE_EHANDLE = 30,
	ZVAL_COUNT = 31,
};

static_assert( sizeof( ZeltoValueType_t ) == 4 );

// One enumerator of ZeltoValueType_t.
struct ZeltoValueTypeInfo_t
{
	ZeltoValueType_t m_nValue;
	const char *m_pName;         // the enumerator name, also the type word of full-type texts
	const char *m_pFriendlyName; // the name users see; null when the enumerator has none
	bool m_bSuppressed;          // not offered to users
	bool m_bNamed;               // full types of this kind carry a name (class, enum, resource kind, handle kind)
};

// Every enumerator in declaration order: entry i describes the value i - 1.
inline constexpr ZeltoValueTypeInfo_t g_ZeltoValueTypes[] = {
	{ ZVAL_VOID, "ZVAL_VOID", "Void", false, false },
	{ ZVAL_BOOL, "ZVAL_BOOL", "Boolean", false, false },
	{ ZVAL_INT, "ZVAL_INT", "Integer", false, false },
	{ ZVAL_FLOAT, "ZVAL_FLOAT", "Float", false, false },
	{ ZVAL_STRING, "ZVAL_STRING", "String", false, false },
	{ ZVAL_VEC2, "ZVAL_VEC2", "Vector2D", false, false },
	{ ZVAL_VEC3, "ZVAL_VEC3", "Vector", false, false },
	{ ZVAL_QANGLE, "ZVAL_QANGLE", "Angle", false, false },
	{ ZVAL_VEC3_WORLDSPACE, "ZVAL_VEC3_WORLDSPACE", "World Vector", false, false },
	{ ZVAL_VEC4, "ZVAL_VEC4", "Vector4D", false, false },
	{ ZVAL_TRANSFORM, "ZVAL_TRANSFORM", "Transform", false, false },
	{ ZVAL_TRANSFORM_WORLDSPACE, "ZVAL_TRANSFORM_WORLDSPACE", "World Transform", false, false },
	{ ZVAL_COLOR_RGB, "ZVAL_COLOR_RGB", "Color", false, false },
	{ ZVAL_GAMETIME, "ZVAL_GAMETIME", "Game Time", false, false },
	{ ZVAL_EHANDLE, "ZVAL_EHANDLE", "Entity Handle", false, true },
	{ ZVAL_RESOURCE, "ZVAL_RESOURCE", "Resource", false, true },
	{ ZVAL_RESOURCE_NAME, "ZVAL_RESOURCE_NAME", "Resource Name", false, true },
	{ ZVAL_SNDEVT_GUID, "ZVAL_SNDEVT_GUID", "SoundEvent Instance Handle", false, false },
	{ ZVAL_SNDEVT_NAME, "ZVAL_SNDEVT_NAME", "SoundEvent", false, true },
	{ ZVAL_ENTITY_NAME, "ZVAL_ENTITY_NAME", "Entity Name", false, true },
	{ ZVAL_OPAQUE_HANDLE, "ZVAL_OPAQUE_HANDLE", "Opaque Handle", false, true },
	{ ZVAL_TYPESAFE_INT, "ZVAL_TYPESAFE_INT", "Typesafe Int", false, true },
	{ ZVAL_MODEL_MATERIAL_GROUP, "ZVAL_MODEL_MATERIAL_GROUP", "Material Group", false, false },
	{ ZVAL_CURSOR_FLOW, "ZVAL_CURSOR_FLOW", nullptr, true, false },
	{ ZVAL_VARIANT, "ZVAL_VARIANT", "Variant", true, false },
	{ ZVAL_UNKNOWN, "ZVAL_UNKNOWN", "Unknown", true, false },
	{ ZVAL_SCHEMA_ENUM, "ZVAL_SCHEMA_ENUM", "Schema Enum", false, true },
	{ ZVAL_LUMORA_PANEL_HANDLE, "ZVAL_LUMORA_PANEL_HANDLE", "Lumora Panel Handle", false, true },
	{ ZVAL_TEST_HANDLE, "ZVAL_TEST_HANDLE", "Test Handle", false, true },
	{ ZVAL_ARRAY, "ZVAL_ARRAY", "Array", false, false },
	{ ZVAL_TYPESAFE_INT64, "ZVAL_TYPESAFE_INT64", "Typesafe Int64", false, true },
	{ ZVAL_PARTICLE_EHANDLE, "ZVAL_PARTICLE_EHANDLE", "Particle Object", true, false },
	{ ZVAL_COUNT, "ZVAL_COUNT", nullptr, true, false },
};

inline constexpr int ZELTO_VALUE_TYPE_ENUMERATOR_COUNT = int( sizeof( g_ZeltoValueTypes ) / sizeof( g_ZeltoValueTypes[ 0 ] ) );
static_assert( ZELTO_VALUE_TYPE_ENUMERATOR_COUNT == ZVAL_COUNT + 2 );

namespace ZeltoValueTypeDetail
{
constexpr bool TableIsInValueOrder()
{
	for ( int i = 0; i < ZELTO_VALUE_TYPE_ENUMERATOR_COUNT; ++i )
	{
		if ( g_ZeltoValueTypes[ i ].m_nValue != i - 1 )
			return false;
	}
	return true;
}
static_assert( TableIsInValueOrder() );
} // namespace ZeltoValueTypeDetail

constexpr bool ZeltoValueTypeHasEnumerator( int32_t nType )
{
	return nType >= ZVAL_VOID && nType <= ZVAL_COUNT;
}

// The table entry of a type id, or null for an id that no enumerator has.
constexpr const ZeltoValueTypeInfo_t *ZeltoGetValueTypeInfo( int32_t nType )
{
	return ZeltoValueTypeHasEnumerator( nType ) ? &g_ZeltoValueTypes[ nType + 1 ] : nullptr;
}

// The enumerator name of a type id, or null for an id that no enumerator has.
constexpr const char *ZeltoValueTypeToString( int32_t nType )
{
	return ZeltoValueTypeHasEnumerator( nType ) ? g_ZeltoValueTypes[ nType + 1 ].m_pName : nullptr;
}

// True for the kinds whose full types carry a name.
constexpr bool ZeltoValueTypeIsNamed( int32_t nType )
{
	return ZeltoValueTypeHasEnumerator( nType ) && g_ZeltoValueTypes[ nType + 1 ].m_bNamed;
}

static_assert( ZeltoValueTypeIsNamed( ZVAL_EHANDLE ) && ZeltoValueTypeIsNamed( ZVAL_TYPESAFE_INT64 ) );
static_assert( !ZeltoValueTypeIsNamed( ZVAL_PARTICLE_EHANDLE ) && !ZeltoValueTypeIsNamed( ZVAL_ARRAY ) );
