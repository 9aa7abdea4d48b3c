// The console-variable value types.
//
// Rules kept here:
//  - the table is static data; only names and placeholder pointers are written, once, by the first
//    GetConVarTypeTraits call (a function-local static makes that thread-safe);
//  - placeholders are never written: references only read them.
#include "foundation/convar_types.h"

#include <cstring>

#include "kovo0/dbg.h"

namespace
{

constexpr const char *kPlaceholderName = "<undefined>";
constexpr const char *kPlaceholderHelp = "This convar is being accessed prior to ConVar_Register being called";

constexpr ConVarData_t MakePlaceholder( int16_t nTypeIndex )
{
	return ConVarData_t{ kPlaceholderName, kPlaceholderHelp, nTypeIndex, CONVAR_FLAG_PLACEHOLDER, ConVarValue_t{} };
}

// One per type, then the untyped one.
ConVarData_t s_Placeholders[ CONVAR_TYPE_COUNT + 1 ] = {
	MakePlaceholder( CONVAR_TYPE_BOOL ),
	MakePlaceholder( CONVAR_TYPE_INT16 ),
	MakePlaceholder( CONVAR_TYPE_UINT16 ),
	MakePlaceholder( CONVAR_TYPE_INT32 ),
	MakePlaceholder( CONVAR_TYPE_UINT32 ),
	MakePlaceholder( CONVAR_TYPE_INT64 ),
	MakePlaceholder( CONVAR_TYPE_UINT64 ),
	MakePlaceholder( CONVAR_TYPE_FLOAT32 ),
	MakePlaceholder( CONVAR_TYPE_FLOAT64 ),
	MakePlaceholder( CONVAR_TYPE_STRING ),
	MakePlaceholder( CONVAR_TYPE_COLOR ),
	MakePlaceholder( CONVAR_TYPE_VECTOR2 ),
	MakePlaceholder( CONVAR_TYPE_VECTOR3 ),
	MakePlaceholder( CONVAR_TYPE_VECTOR4 ),
	MakePlaceholder( CONVAR_TYPE_QANGLE ),
	MakePlaceholder( CONVAR_TYPE_INVALID ),
};

constexpr const char *kTypeNames[ CONVAR_TYPE_COUNT ] = { "bool", "int16", "uint16", "int32", "uint32", "int64", "uint64", "float32",
	"float64", "string", "color", "vector2", "vector3", "vector4", "qangle" };

// ---------------------------------------------------------------------------------------------------------------
// Operations, by kind of type.

void ConstructNothing( void * ) {}
void DestructNothing( void * ) {}

template <size_t nSize> void CopyBytes( void *pDest, const void *pSrc ) { memcpy( pDest, pSrc, nSize ); }

template <typename T> T Load( const void *p )
{
	T value;
	memcpy( &value, p, sizeof( T ) );
	return value;
}

// A value keeps itself when it compares greater than the minimum, else takes it; then keeps itself when it
// compares less than the maximum, else takes that. A NaN thus becomes the minimum (the maximum without one).
template <typename T> void ClampComponent( T *pValue, const T *pMin, const T *pMax )
{
	if ( pMin && !( *pValue > *pMin ) )
		*pValue = *pMin;
	if ( pMax && !( *pValue < *pMax ) )
		*pValue = *pMax;
}

// T is a number, or nCount components of the component type T.
template <typename T, size_t nCount = 1> void ClampComponents( void *pValue, const void *pMin, const void *pMax )
{
	for ( size_t i = 0; i < nCount; ++i )
	{
		T value = Load<T>( static_cast<char *>( pValue ) + i * sizeof( T ) );
		T minimum = pMin ? Load<T>( static_cast<const char *>( pMin ) + i * sizeof( T ) ) : T();
		T maximum = pMax ? Load<T>( static_cast<const char *>( pMax ) + i * sizeof( T ) ) : T();
		ClampComponent( &value, pMin ? &minimum : nullptr, pMax ? &maximum : nullptr );
		memcpy( static_cast<char *>( pValue ) + i * sizeof( T ), &value, sizeof( T ) );
	}
}

void ClampNothing( void *, const void *, const void * ) {}

// Equality of numbers and components; for floats it is ordered (false when either side is NaN).
template <typename T, size_t nCount = 1> bool EqualComponents( const void *pA, const void *pB )
{
	for ( size_t i = 0; i < nCount; ++i )
	{
		if ( !( Load<T>( static_cast<const char *>( pA ) + i * sizeof( T ) ) == Load<T>( static_cast<const char *>( pB ) + i * sizeof( T ) ) ) )
			return false;
	}
	return true;
}

bool EqualBool( const void *pA, const void *pB ) { return memcmp( pA, pB, 1 ) == 0; }

void ConstructColor( void *pValue ) { memset( pValue, 0, 4 ); }

template <typename T, size_t nCount = 1> constexpr ConVarTypeTraits_t NumberTraits( bool bScalar, const char *pDefault )
{
	return ConVarTypeTraits_t{ "", uint32_t( sizeof( T ) * nCount ), bScalar ? 1u : 0u, &ConstructNothing, &CopyBytes<sizeof( T ) * nCount>,
		&DestructNothing, nullptr, nullptr, &EqualComponents<T, nCount>, &ClampComponents<T, nCount>, pDefault, nullptr };
}

} // namespace

ConVarTypeTraits_t g_ConVarTypeTraits[ CONVAR_TYPE_COUNT ] = {
	{ "", 1, 1, &ConstructNothing, &CopyBytes<1>, &DestructNothing, nullptr, nullptr, &EqualBool, &ClampNothing, "false", nullptr },
	NumberTraits<int16_t>( true, "0" ),
	NumberTraits<uint16_t>( true, "0" ),
	NumberTraits<int32_t>( true, "0" ),
	NumberTraits<uint32_t>( true, "0" ),
	NumberTraits<int64_t>( true, "0" ),
	NumberTraits<uint64_t>( true, "0" ),
	NumberTraits<float>( true, "0" ),
	NumberTraits<double>( true, "0" ),
	{ "", 8, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ClampNothing, "", nullptr },
	{ "", 4, 0, &ConstructColor, &CopyBytes<4>, &DestructNothing, nullptr, nullptr, &EqualComponents<uint8_t, 4>, &ClampComponents<uint8_t, 4>,
		"0 0 0 255", nullptr },
	NumberTraits<float, 2>( false, "0 0" ),
	NumberTraits<float, 3>( false, "0 0 0" ),
	NumberTraits<float, 4>( false, "0 0 0 0" ),
	NumberTraits<float, 3>( false, "0 0 0" ),
};

namespace
{
bool FillNamesAndPlaceholders()
{
	for ( int i = 0; i < CONVAR_TYPE_COUNT; ++i )
	{
		g_ConVarTypeTraits[ i ].m_pszTypeName = kTypeNames[ i ];
		g_ConVarTypeTraits[ i ].m_pPlaceholder = &s_Placeholders[ i ];
	}
	return true;
}
} // namespace

const ConVarTypeTraits_t *GetConVarTypeTraits( int16_t nTypeIndex )
{
	static const bool s_bFilled = FillNamesAndPlaceholders();
	(void)s_bFilled;
	Assert( nTypeIndex >= 0 && nTypeIndex < CONVAR_TYPE_COUNT );
	if ( nTypeIndex < 0 || nTypeIndex >= CONVAR_TYPE_COUNT )
		return nullptr;
	return &g_ConVarTypeTraits[ nTypeIndex ];
}

ConVarData_t *GetConVarPlaceholder( int16_t nTypeIndex )
{
	if ( nTypeIndex < 0 || nTypeIndex >= CONVAR_TYPE_COUNT )
		return &s_Placeholders[ CONVAR_TYPE_COUNT ];
	return GetConVarTypeTraits( nTypeIndex )->m_pPlaceholder;
}
