// The console-variable value types.
//
// Rules kept here:
//  - the table is static data; only names and placeholder pointers are written, once, by the first
//    GetConVarTypeTraits call (a function-local static makes that thread-safe);
//  - placeholders are never written: references only read them.
#include "foundation/convar_types.h"

#include <cstring>
#include <new>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/stringparse.h"
#include "kovo0/utlstring.h"

namespace
{

constexpr const char *kPlaceholderName = "<undefined>";
constexpr const char *kPlaceholderHelp = "This convar is being accessed prior to ConVar_Register being called";

// Being constexpr, it lets the placeholder table be initialised before any initialiser runs code,
// so a variable registered from another file's initialiser already finds its record complete.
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

// Indexed by type index, as are s_Placeholders and g_ConVarTypeTraits. FillNamesAndPlaceholders
// joins the three by position alone, so a type added or moved in one must be added or moved at the
// same place in the others.
constexpr const char *kTypeNames[ CONVAR_TYPE_COUNT ] = { "bool", "int16", "uint16", "int32", "uint32", "int64", "uint64", "float32",
	"float64", "string", "color", "vector2", "vector3", "vector4", "qangle" };

// ---------------------------------------------------------------------------------------------------------------
// Operations, by kind of type.

void ConstructNothing( void * ) {}
void DestructNothing( void * ) {}

// The size is a template argument because the table's copy signature carries none. Source and
// destination must not overlap, as memcpy requires.
template <size_t nSize> void CopyBytes( void *pDest, const void *pSrc ) { memcpy( pDest, pSrc, nSize ); }

template <typename T> T Load( const void *p )
{
	// Copying the bytes out keeps the read valid whatever the alignment of the storage, which
	// reaches these functions as an untyped pointer.
	T value;
	memcpy( &value, p, sizeof( T ) );
	return value;
}

// A value keeps itself when it compares greater than the minimum, else takes it; then keeps itself when it
// compares less than the maximum, else takes that. A NaN thus becomes the minimum (the maximum without one).
template <typename T> void ClampComponent( T *pValue, const T *pMin, const T *pMax )
{
	// With limits 0 and 10, a value of 15 passes the minimum and then becomes 10. The maximum is
	// applied last and so wins when the limits cross: with minimum 5 and maximum 3, a value of 4
	// becomes 5 and then 3.
	if ( pMin && !( *pValue > *pMin ) )
		*pValue = *pMin;
	if ( pMax && !( *pValue < *pMax ) )
		*pValue = *pMax;
}

// T is a number, or nCount components of the component type T.
template <typename T, size_t nCount = 1> void ClampComponents( void *pValue, const void *pMin, const void *pMax )
{
	// Each component is held against the same component of the limits, so a vector is clamped per
	// axis and its direction may change. A null limit leaves that side open for all components;
	// the T() standing in for it is never compared, since ClampComponent then gets a null pointer.
	for ( size_t i = 0; i < nCount; ++i )
	{
		T value = Load<T>( static_cast<char *>( pValue ) + i * sizeof( T ) );
		T minimum = pMin ? Load<T>( static_cast<const char *>( pMin ) + i * sizeof( T ) ) : T();
		T maximum = pMax ? Load<T>( static_cast<const char *>( pMax ) + i * sizeof( T ) ) : T();
		ClampComponent( &value, pMin ? &minimum : nullptr, pMax ? &maximum : nullptr );
		memcpy( static_cast<char *>( pValue ) + i * sizeof( T ), &value, sizeof( T ) );
	}
}

// Fills the clamp slot of the bool and string rows, so callers can clamp through the table without
// a null check; limits given for these types have no effect.
void ClampNothing( void *, const void *, const void * ) {}

// Equality of numbers and components; for floats it is ordered (false when either side is NaN).
template <typename T, size_t nCount = 1> bool EqualComponents( const void *pA, const void *pB )
{
	for ( size_t i = 0; i < nCount; ++i )
	{
		// Comparing values rather than bytes makes 0.0 and -0.0 equal, and makes a vector with a
		// NaN component unequal even to itself.
		if ( !( Load<T>( static_cast<const char *>( pA ) + i * sizeof( T ) ) == Load<T>( static_cast<const char *>( pB ) + i * sizeof( T ) ) ) )
			return false;
	}
	return true;
}

// Compares the raw byte without loading it as a bool, so two nonzero bytes that differ count as
// unequal.
bool EqualBool( const void *pA, const void *pB ) { return memcmp( pA, pB, 1 ) == 0; }

// Number storage is left as it was by ConstructNothing, but a colour starts with all four bytes
// zero. Its alpha is then 0, unlike the 255 in the row's default text.
void ConstructColor( void *pValue ) { memset( pValue, 0, 4 ); }

// Parsing: the core library's parsers with a zero default, the parse level 2 and no listener. The parsed value
// (the default when parsing failed) is stored either way; the success flag is the result.
constexpr int kParseLevel = 2;

// Each parser overwrites the old value even on failure, so a caller that wants to keep it must
// parse into separate storage first. It writes sizeof( T ) bytes, which must match the size in the
// type's table row.
#define ZELTO_CONVAR_FROM_STRING( name, T, parser, zero ) \
	bool name( const char *pText, void *pValue ) \
	{ \
		bool bSuccess = false; \
		T value = parser( pText, zero, &bSuccess, nullptr, kParseLevel, nullptr ); \
		memcpy( pValue, &value, sizeof( value ) ); \
		return bSuccess; \
	}
ZELTO_CONVAR_FROM_STRING( BoolFromString, bool, V_StringToBool, false )
ZELTO_CONVAR_FROM_STRING( Int16FromString, int16_t, V_StringToInt16, 0 )
ZELTO_CONVAR_FROM_STRING( UInt16FromString, uint16_t, V_StringToUint16, 0 )
ZELTO_CONVAR_FROM_STRING( Int32FromString, int32_t, V_StringToInt32, 0 )
ZELTO_CONVAR_FROM_STRING( UInt32FromString, uint32_t, V_StringToUint32, 0 )
ZELTO_CONVAR_FROM_STRING( Int64FromString, int64_t, V_StringToInt64, 0 )
ZELTO_CONVAR_FROM_STRING( UInt64FromString, uint64_t, V_StringToUint64, 0 )
ZELTO_CONVAR_FROM_STRING( Float32FromString, float, V_StringToFloat32, 0.0f )
ZELTO_CONVAR_FROM_STRING( Float64FromString, double, V_StringToFloat64, 0.0 )
ZELTO_CONVAR_FROM_STRING( Vector2FromString, Vector2D, V_StringToVector2D, Vector2D{} )
ZELTO_CONVAR_FROM_STRING( Vector3FromString, Vector, V_StringToVector, Vector{} )
ZELTO_CONVAR_FROM_STRING( Vector4FromString, Vector4D, V_StringToVector4D, Vector4D{} )
ZELTO_CONVAR_FROM_STRING( QAngleFromString, QAngle, V_StringToQAngle, QAngle{} )
#undef ZELTO_CONVAR_FROM_STRING

// The core library's colour is one word; the value keeps red, green, blue, alpha as four bytes.
bool ColorFromString( const char *pText, void *pValue )
{
	bool bSuccess = false;
	Color color = V_StringToColor( pText, Color(), &bSuccess, nullptr, kParseLevel, nullptr );
	// Going through the accessors keeps the stored byte order independent of how the library packs
	// its word.
	ConVarColor_t value{ color.r(), color.g(), color.b(), color.a() };
	memcpy( pValue, &value, sizeof( value ) );
	return bSuccess;
}

// Text forms. A number's text is its printf form; float components are printed as doubles.
void BoolToString( const void *pValue, CBufferString &text )
{
	// Insert adds to what the buffer already holds, so the old text has to go first.
	text.Clear();
	text.Insert( 0, *static_cast<const bool *>( pValue ) ? "true" : "false" );
}

// The cast makes the argument fit the format exactly: int64_t, for one, is a plain long on some
// platforms, while %lld needs long long. %f keeps six decimals, so 0.5 gives "0.500000" and
// 0.0000001 gives "0.000000"; a float taken through its text can lose precision.
#define ZELTO_CONVAR_TO_STRING( name, T, Printed_t, format ) \
	void name( const void *pValue, CBufferString &text ) { text.Format( format, static_cast<Printed_t>( Load<T>( pValue ) ) ); }
ZELTO_CONVAR_TO_STRING( Int16ToString, int16_t, int, "%d" )
ZELTO_CONVAR_TO_STRING( UInt16ToString, uint16_t, unsigned, "%u" )
ZELTO_CONVAR_TO_STRING( Int32ToString, int32_t, int, "%d" )
ZELTO_CONVAR_TO_STRING( UInt32ToString, uint32_t, unsigned, "%u" )
ZELTO_CONVAR_TO_STRING( Int64ToString, int64_t, long long, "%lld" )
ZELTO_CONVAR_TO_STRING( UInt64ToString, uint64_t, unsigned long long, "%llu" )
ZELTO_CONVAR_TO_STRING( Float32ToString, float, double, "%f" )
ZELTO_CONVAR_TO_STRING( Float64ToString, double, double, "%lf" )
#undef ZELTO_CONVAR_TO_STRING

void ColorToString( const void *pValue, CBufferString &text )
{
	ConVarColor_t color = Load<ConVarColor_t>( pValue );
	// Full alpha is left out: 255, 0, 0, 255 gives "255 0 0", while alpha 128 gives "255 0 0 128".
	// Code that splits this text must accept three or four numbers.
	if ( color.a == 255 )
		text.Format( "%d %d %d", color.r, color.g, color.b );
	else
		text.Format( "%d %d %d %d", color.r, color.g, color.b, color.a );
}

void Vector2ToString( const void *pValue, CBufferString &text )
{
	Vector2D v = Load<Vector2D>( pValue );
	text.Format( "%f %f", double( v.x ), double( v.y ) );
}

// Vectors of three floats and angles share the form.
void Vector3ToString( const void *pValue, CBufferString &text )
{
	// The QAngle row uses this function too, so the load relies on both types being three
	// consecutive floats.
	Vector v = Load<Vector>( pValue );
	text.Format( "%f %f %f", double( v.x ), double( v.y ), double( v.z ) );
}

void Vector4ToString( const void *pValue, CBufferString &text )
{
	Vector4D v = Load<Vector4D>( pValue );
	text.Format( "%f %f %f %f", double( v.x ), double( v.y ), double( v.z ), double( v.w ) );
}

// Strings: the storage holds a CUtlString.
void ConstructString( void *pValue ) { new ( pValue ) CUtlString(); }
// Constructs a new string in pDest, which must be raw storage. A live string there has to be
// destructed first, or what it owns is never released.
void CopyString( void *pDest, const void *pSrc ) { new ( pDest ) CUtlString( *static_cast<const CUtlString *>( pSrc ) ); }
// Ends the string's life but does not free the storage, which stays with the caller.
void DestructString( void *pValue ) { static_cast<CUtlString *>( pValue )->~CUtlString(); }
bool StringFromString( const char *pText, void *pValue )
{
	// Assigns to an existing string, so ConstructString or CopyString must have run on this
	// storage; the number parsers need no such step. Any text is accepted, hence the constant
	// success.
	static_cast<CUtlString *>( pValue )->Set( pText );
	return true;
}
void StringToString( const void *pValue, CBufferString &text )
{
	text.Clear();
	text.Insert( 0, static_cast<const CUtlString *>( pValue )->Get() );
}
bool EqualString( const void *pA, const void *pB )
{
	// Letter case is ignored, so "Abc" equals "ABC" and a change of case alone does not count as a
	// different value.
	return static_cast<const CUtlString *>( pA )->IsEqual_FastCaseInsensitive( static_cast<const CUtlString *>( pB )->Get() );
}

// Size, copy, equality and clamp all derive from T and nCount and so cannot disagree: float with 3
// gives 12 bytes, a 12-byte copy and three compared components. The text functions, the scalar
// flag and the default are passed by hand and must be matched to the type by whoever adds a row.
template <typename T, size_t nCount = 1>
constexpr ConVarTypeTraits_t NumberTraits( bool bScalar, bool ( *pfnFromString )( const char *, void * ), void ( *pfnToString )( const void *, CBufferString & ),
	const char *pDefault )
{
	return ConVarTypeTraits_t{ "", uint32_t( sizeof( T ) * nCount ), bScalar ? 1u : 0u, &ConstructNothing, &CopyBytes<sizeof( T ) * nCount>,
		&DestructNothing, pfnFromString, pfnToString, &EqualComponents<T, nCount>, &ClampComponents<T, nCount>, pDefault, nullptr };
}

} // namespace

// A row's position is its type index. Names are empty and placeholders null until the first
// GetConVarTypeTraits call, so code should reach rows through that function rather than read the
// array directly. The string row's size of 8 has to match CUtlString, which is constructed in
// place in that storage.
ConVarTypeTraits_t g_ConVarTypeTraits[ CONVAR_TYPE_COUNT ] = {
	{ "", 1, 1, &ConstructNothing, &CopyBytes<1>, &DestructNothing, &BoolFromString, &BoolToString, &EqualBool, &ClampNothing, "false", nullptr },
	NumberTraits<int16_t>( true, &Int16FromString, &Int16ToString, "0" ),
	NumberTraits<uint16_t>( true, &UInt16FromString, &UInt16ToString, "0" ),
	NumberTraits<int32_t>( true, &Int32FromString, &Int32ToString, "0" ),
	NumberTraits<uint32_t>( true, &UInt32FromString, &UInt32ToString, "0" ),
	NumberTraits<int64_t>( true, &Int64FromString, &Int64ToString, "0" ),
	NumberTraits<uint64_t>( true, &UInt64FromString, &UInt64ToString, "0" ),
	NumberTraits<float>( true, &Float32FromString, &Float32ToString, "0" ),
	NumberTraits<double>( true, &Float64FromString, &Float64ToString, "0" ),
	{ "", 8, 0, &ConstructString, &CopyString, &DestructString, &StringFromString, &StringToString, &EqualString, &ClampNothing, "", nullptr },
	{ "", 4, 0, &ConstructColor, &CopyBytes<4>, &DestructNothing, &ColorFromString, &ColorToString, &EqualComponents<uint8_t, 4>,
		&ClampComponents<uint8_t, 4>, "0 0 0 255", nullptr },
	NumberTraits<float, 2>( false, &Vector2FromString, &Vector2ToString, "0 0" ),
	NumberTraits<float, 3>( false, &Vector3FromString, &Vector3ToString, "0 0 0" ),
	NumberTraits<float, 4>( false, &Vector4FromString, &Vector4ToString, "0 0 0 0" ),
	NumberTraits<float, 3>( false, &QAngleFromString, &Vector3ToString, "0 0 0" ),
};

namespace
{
bool FillNamesAndPlaceholders()
{
	// Stops before the last element of s_Placeholders: the untyped record belongs to no row and is
	// handed out by GetConVarPlaceholder alone.
	for ( int i = 0; i < CONVAR_TYPE_COUNT; ++i )
	{
		g_ConVarTypeTraits[ i ].m_pszTypeName = kTypeNames[ i ];
		g_ConVarTypeTraits[ i ].m_pPlaceholder = &s_Placeholders[ i ];
	}
	// The result carries no information; it only gives the static in GetConVarTypeTraits something
	// to be initialised with.
	return true;
}
} // namespace

const ConVarTypeTraits_t *GetConVarTypeTraits( int16_t nTypeIndex )
{
	// Stands before the range check, so any first call fills the table, even one with a bad index.
	// Threads arriving meanwhile wait until the filling is done.
	static const bool s_bFilled = FillNamesAndPlaceholders();
	(void)s_bFilled;
	Assert( nTypeIndex >= 0 && nTypeIndex < CONVAR_TYPE_COUNT );
	// An index outside the table gives null, so a caller whose index is not known to be valid must
	// test the result.
	if ( nTypeIndex < 0 || nTypeIndex >= CONVAR_TYPE_COUNT )
		return nullptr;
	return &g_ConVarTypeTraits[ nTypeIndex ];
}

ConVarData_t *GetConVarPlaceholder( int16_t nTypeIndex )
{
	// Checked here first because an invalid type is a legitimate request: ConVarRef_Unregister
	// passes CONVAR_TYPE_INVALID when a reference has no record. Such an index must not reach the
	// Assert in GetConVarTypeTraits, and the result is never null.
	if ( nTypeIndex < 0 || nTypeIndex >= CONVAR_TYPE_COUNT )
		return &s_Placeholders[ CONVAR_TYPE_COUNT ];
	// Goes through the accessor rather than the array so that the placeholder pointers are filled
	// in by the time one is read. All references of a type share the one record returned.
	return GetConVarTypeTraits( nTypeIndex )->m_pPlaceholder;
}
