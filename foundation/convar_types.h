// The value types of console variables: one traits record per type in g_ConVarTypeTraits, and per type a
// placeholder record that references point at while their variable is not registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/console_interface.h"
#include "kovo0/vector_types.h"

class CBufferString;

// Operations on a value's raw storage (a ConVarValue_t or anything laid out as it).
struct ConVarTypeTraits_t
{
	const char *m_pszTypeName; // "" until the first GetConVarTypeTraits call
	uint32_t m_nSize;
	uint32_t m_bIsScalar; // 1 for bool and the numbers
	void ( *m_pfnConstruct )( void *pValue );
	void ( *m_pfnCopy )( void *pDest, const void *pSrc );
	void ( *m_pfnDestruct )( void *pValue );
	bool ( *m_pfnFromString )( const char *pText, void *pValue );
	void ( *m_pfnToString )( const void *pValue, CBufferString &text );
	bool ( *m_pfnEqual )( const void *pA, const void *pB );
	// Raises the value to *pMin when given, then lowers it to *pMax when given.
	void ( *m_pfnClamp )( void *pValue, const void *pMin, const void *pMax );
	const char *m_pszDefaultText;
	ConVarData_t *m_pPlaceholder; // null until the first GetConVarTypeTraits call
};

static_assert( offsetof( ConVarTypeTraits_t, m_pfnConstruct ) == 16 && offsetof( ConVarTypeTraits_t, m_pszDefaultText ) == 72 &&
	sizeof( ConVarTypeTraits_t ) == 88 );

extern ConVarTypeTraits_t g_ConVarTypeTraits[ CONVAR_TYPE_COUNT ];

// The record of a type index (0 .. CONVAR_TYPE_COUNT - 1; null for any other). The first call fills in every
// record's name and placeholder, once, thread-safely.
const ConVarTypeTraits_t *GetConVarTypeTraits( int16_t nTypeIndex );

// The placeholder of a type; the untyped placeholder (type index -1) for CONVAR_TYPE_INVALID and any index outside
// the table. Placeholders are named "<undefined>", carry the flag CONVAR_FLAG_PLACEHOLDER and hold a zero value.
ConVarData_t *GetConVarPlaceholder( int16_t nTypeIndex );

// The type index of a C++ value type, as setups and typed reads use it. A string's setup default is a text pointer.
template <typename T> struct ConVarTypeIndexOf;
#define ZELTO_CONVAR_TYPE_OF( T, index ) \
	template <> struct ConVarTypeIndexOf<T> \
	{ \
		static constexpr int16_t value = index; \
	}
ZELTO_CONVAR_TYPE_OF( bool, CONVAR_TYPE_BOOL );
ZELTO_CONVAR_TYPE_OF( int16_t, CONVAR_TYPE_INT16 );
ZELTO_CONVAR_TYPE_OF( uint16_t, CONVAR_TYPE_UINT16 );
ZELTO_CONVAR_TYPE_OF( int32_t, CONVAR_TYPE_INT32 );
ZELTO_CONVAR_TYPE_OF( uint32_t, CONVAR_TYPE_UINT32 );
ZELTO_CONVAR_TYPE_OF( int64_t, CONVAR_TYPE_INT64 );
ZELTO_CONVAR_TYPE_OF( uint64_t, CONVAR_TYPE_UINT64 );
ZELTO_CONVAR_TYPE_OF( float, CONVAR_TYPE_FLOAT32 );
ZELTO_CONVAR_TYPE_OF( double, CONVAR_TYPE_FLOAT64 );
ZELTO_CONVAR_TYPE_OF( const char *, CONVAR_TYPE_STRING );
ZELTO_CONVAR_TYPE_OF( ConVarColor_t, CONVAR_TYPE_COLOR );
ZELTO_CONVAR_TYPE_OF( Vector2D, CONVAR_TYPE_VECTOR2 );
ZELTO_CONVAR_TYPE_OF( Vector, CONVAR_TYPE_VECTOR3 );
ZELTO_CONVAR_TYPE_OF( Vector4D, CONVAR_TYPE_VECTOR4 );
ZELTO_CONVAR_TYPE_OF( QAngle, CONVAR_TYPE_QANGLE );
#undef ZELTO_CONVAR_TYPE_OF
