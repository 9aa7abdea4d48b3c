// The branches of the typed codes (44 to 123): arithmetic, ordering, equality, scaling and component access on fixed
// value layouts. The post-load pass chose each code from its operands' types, so a branch tests no type.
//
// Rules to keep:
//  - each branch reads its operands as the types the instruction table names for the code (ZeltoTypedOperand_t),
//    and an operation accepts exactly those types: a table row and its operation cannot disagree and still build;
//  - integer arithmetic wraps (computed on unsigned words): no operation here has undefined behaviour, and the
//    remainder by -1 is 0 without a hardware division;
//  - float results are single precision IEEE results in the order written (no reassociation, no contraction);
//    SCALE_INV_VEC2 and SCALE_INV_VEC3 multiply by one reciprocal, SCALE_INV_VEC4 divides;
//  - every NE_ code writes exactly the negation of its EQ_ code, NaN included;
//  - only ADD_STRING allocates, only the handle codes ask the host, only the array codes read the register table;
//    each of those is out of line in typed_instructions.cpp, the rest is straight-line code inlined into the
//    dispatch; ADD_STRING is also the only code that can end a run (a text past the value limit).
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kovo0/mathutil.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/instruction_execution.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/value_compare.h"

namespace ZeltoTypedInstructions
{

using Code = ZeltoInstructionCode_t;

constexpr const ZeltoInstructionInfo_t &Row( Code nCode )
{
	return g_ZeltoInstructions[ int( nCode ) ];
}

template <Code nCode> using Left = ZeltoTypedOperand_t<Row( nCode ).m_nLeftType>;
template <Code nCode> using Right = ZeltoTypedOperand_t<Row( nCode ).m_nRightType>;
// The result type; codes whose destination has the operand's type (the negations) name none.
template <Code nCode>
using Result = std::conditional_t<Row( nCode ).m_nResultType == ZVAL_VOID, Left<nCode>, ZeltoTypedOperand_t<Row( nCode ).m_nResultType>>;

// A comparison gives a bool, which a bool register holds as the byte 0 or 1.
template <typename Produced, typename Stored> constexpr bool Stores()
{
	return std::is_same_v<Produced, Stored> || ( std::is_same_v<Produced, bool> && std::is_same_v<Stored, uint8_t> );
}

// A code whose first operand may have either of two types reads both the same way.
template <Code nCode> constexpr bool LeftTypesShareALayout()
{
	constexpr ZeltoValueType_t nAlt = Row( nCode ).m_nLeftTypeAlt;
	return nAlt == ZVAL_VOID || std::is_same_v<ZeltoTypedOperand_t<nAlt>, Left<nCode>>;
}

// destination := op( a ).
template <Code nCode, typename Op> ZELTO_INTERPRETER_INLINE void Unary( CZeltoInstructionExecution &x, Op op )
{
	static_assert( !std::is_void_v<Left<nCode>> && LeftTypesShareALayout<nCode>() );
	const Left<nCode> a = x.Read<Left<nCode>>( x.R1() );
	const auto result = op( a );
	static_assert( Stores<std::remove_const_t<decltype( result )>, Result<nCode>>() );
	x.Write( x.R0(), Result<nCode>( result ) );
}

// destination := op( a, b ).
template <Code nCode, typename Op> ZELTO_INTERPRETER_INLINE void Binary( CZeltoInstructionExecution &x, Op op )
{
	static_assert( !std::is_void_v<Left<nCode>> && !std::is_void_v<Right<nCode>> && LeftTypesShareALayout<nCode>() );
	const Left<nCode> a = x.Read<Left<nCode>>( x.R1() );
	const Right<nCode> b = x.Read<Right<nCode>>( x.R2() );
	const auto result = op( a, b );
	static_assert( Stores<std::remove_const_t<decltype( result )>, Result<nCode>>() );
	x.Write( x.R0(), Result<nCode>( result ) );
}

// ---- Operations ----

template <typename T>
concept Int = std::same_as<T, int32_t>;
template <typename T>
concept Float = std::same_as<T, float>;
template <typename T>
concept Word = std::same_as<T, uint8_t> || std::same_as<T, int32_t> || std::same_as<T, uint32_t> || std::same_as<T, uint64_t>;

inline float FlipSign( float flValue )
{
	uint32_t nBits;
	memcpy( &nBits, &flValue, sizeof( nBits ) );
	nBits ^= 0x80000000u;
	memcpy( &flValue, &nBits, sizeof( nBits ) );
	return flValue;
}

template <int N, typename Fn> inline ZeltoFloats_t<N> EachComponent( const ZeltoFloats_t<N> &a, Fn fn )
{
	ZeltoFloats_t<N> result;
	for ( int i = 0; i < N; ++i )
		result.m_Values[ i ] = fn( a.m_Values[ i ], i );
	return result;
}

inline constexpr auto kNegateInt = []( Int auto a ) { return int32_t( 0u - uint32_t( a ) ); };
inline constexpr auto kAddInt = []( Int auto a, Int auto b ) { return int32_t( uint32_t( a ) + uint32_t( b ) ); };
inline constexpr auto kSubInt = []( Int auto a, Int auto b ) { return int32_t( uint32_t( a ) - uint32_t( b ) ); };
inline constexpr auto kMulInt = []( Int auto a, Int auto b ) { return int32_t( uint32_t( a ) * uint32_t( b ) ); };

inline constexpr auto kNegateFloat = []( Float auto a ) { return FlipSign( a ); };
inline constexpr auto kAddFloat = []( Float auto a, Float auto b ) { return a + b; };
inline constexpr auto kSubFloat = []( Float auto a, Float auto b ) { return a - b; };
inline constexpr auto kMulFloat = []( Float auto a, Float auto b ) { return a * b; };
// Division and remainder by zero are reported and still give the IEEE result.
inline constexpr auto kDivFloat = []( Float auto a, Float auto b ) {
	if ( b == 0.0f )
		ZeltoReportExecError( "Divide by zero!" );
	return a / b;
};
inline constexpr auto kModFloat = []( Float auto a, Float auto b ) {
	if ( b == 0.0f )
		ZeltoReportExecError( "Divide by zero!" );
	return V_fmodf( a, b );
};

inline constexpr auto kNegateVector = []<int N>( const ZeltoFloats_t<N> &a ) {
	return EachComponent( a, []( float v, int ) { return FlipSign( v ); } );
};
inline constexpr auto kAddVector = []<int N>( const ZeltoFloats_t<N> &a, const ZeltoFloats_t<N> &b ) {
	return EachComponent( a, [ &b ]( float v, int i ) { return v + b.m_Values[ i ]; } );
};
inline constexpr auto kSubVector = []<int N>( const ZeltoFloats_t<N> &a, const ZeltoFloats_t<N> &b ) {
	return EachComponent( a, [ &b ]( float v, int i ) { return v - b.m_Values[ i ]; } );
};
inline constexpr auto kScale = []<int N>( const ZeltoFloats_t<N> &a, Float auto b ) {
	return EachComponent( a, [ b ]( float v, int ) { return v * b; } );
};
// One division, then a multiply per component.
inline constexpr auto kScaleByReciprocal = []<int N>( const ZeltoFloats_t<N> &a, Float auto b ) {
	const float flReciprocal = 1.0f / b;
	return EachComponent( a, [ flReciprocal ]( float v, int ) { return v * flReciprocal; } );
};
inline constexpr auto kScaleByDivision = []<int N>( const ZeltoFloats_t<N> &a, Float auto b ) {
	return EachComponent( a, [ b ]( float v, int ) { return v / b; } );
};

// Component i, the index clamped into the components (below 0 the first, past the end the last).
inline int ClampComponent( int32_t nIndex, int nCount )
{
	return nIndex < 0 ? 0 : nIndex >= nCount ? nCount - 1 : int( nIndex );
}
inline constexpr auto kComponent = []<int N>( const ZeltoFloats_t<N> &a, Int auto nIndex ) {
	return a.m_Values[ ClampComponent( nIndex, N ) ];
};
// Red, green or blue (the alpha byte is not a component) as an int 0 to 255.
inline constexpr auto kColorChannel = []( std::same_as<uint32_t> auto nColor, Int auto nIndex ) {
	uint8_t rgba[ 4 ];
	memcpy( rgba, &nColor, sizeof( rgba ) );
	return int32_t( rgba[ ClampComponent( nIndex, 3 ) ] );
};

template <typename T>
concept Ordered = Int<T> || Float<T>;
// False when either side is NaN.
inline constexpr auto kLess = []<Ordered T>( T a, T b ) { return a < b; };
inline constexpr auto kLessOrEqual = []<Ordered T>( T a, T b ) { return a <= b; };

// Bools as their bytes, ints and colours as one word, entity names and enumerators as 64 bits.
inline constexpr auto kSameWord = []<Word T>( T a, T b ) { return a == b; };
inline constexpr auto kFloatsEqual = []( Float auto a, Float auto b ) { return ZeltoFloatsEqualRelative( a, b ); };
inline constexpr auto kGameTimesEqual = []( Float auto a, Float auto b ) { return a == b; };
inline constexpr auto kVectorsEqual = []<int N>( const ZeltoFloats_t<N> &a, const ZeltoFloats_t<N> &b ) {
	for ( int i = 0; i < N; ++i )
	{
		if ( !ZeltoFloatsEqualAbsolute( a.m_Values[ i ], b.m_Values[ i ] ) )
			return false;
	}
	return true;
};

// Whether a handle still names something, asked the way each handle kind is asked.
bool ZeltoIsEHandleValid( uint32_t nHandle );
bool ZeltoIsPanelHandleValid( uint64_t nHandle );
bool ZeltoIsOpaqueHandleValid( uint32_t nHandle );
bool ZeltoIsTestHandleValid( uint32_t nHandle );

// Two handles are equal when they are the same handle or when neither names anything.
template <typename T, bool ( *pfnIsValid )( T )> inline constexpr auto kHandlesEqual = []( std::same_as<T> auto a, std::same_as<T> auto b ) {
	return a == b || ( !pfnIsValid( a ) && !pfnIsValid( b ) );
};

template <auto op> inline constexpr auto kNot = []( const auto &a, const auto &b ) { return !op( a, b ); };

// The string codes (texts owned by the registers): r0 := r1 followed by r2, and r1 equal to r2. A text that would
// pass the value limit is refused (r0 keeps its text), reported, and the run asked to end failed.
void ZeltoConcatenateRegisterStrings( ZeltoTrustedRegisters_t registers, int r0, int r1, int r2 );
bool ZeltoRegisterStringsEqual( ZeltoTrustedRegisters_t registers, int r1, int r2 );
// Arrays: the same block, or the same count of elements equal by the first operand's element type; a register
// without a block holds the empty array.
ZELTO_INTERPRETER_INLINE bool ZeltoRegisterArraysEqual( const CZeltoInstructionExecution &x )
{
	return ZeltoTypedArraysEqual( x.m_Frame.GetRegisterType( x.R1() ), x.m_Registers.Address( x.R1() ), x.m_Registers.Address( x.R2() ) );
}

} // namespace ZeltoTypedInstructions

#define ZELTO_TYPED_BRANCH( name, form, op )                                                                           \
	template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::name>( CZeltoInstructionExecution & x )           \
	{                                                                                                                  \
		ZeltoTypedInstructions::form<ZeltoInstructionCode_t::name>( x, op );                                           \
	}
#define ZELTO_TYPED_BODY( name )                                                                                       \
	template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::name>( CZeltoInstructionExecution & x )

// The arithmetic of the instruction table's rows 44 to 72; the destination's type (float or game time) was fixed by
// the definition, so mixed float and game-time codes compute as floats.
ZELTO_TYPED_BRANCH( NEGATE_INT, Unary, ZeltoTypedInstructions::kNegateInt )
ZELTO_TYPED_BRANCH( NEGATE_FLOAT, Unary, ZeltoTypedInstructions::kNegateFloat )
ZELTO_TYPED_BRANCH( NEGATE_VEC2, Unary, ZeltoTypedInstructions::kNegateVector )
ZELTO_TYPED_BRANCH( NEGATE_VEC3, Unary, ZeltoTypedInstructions::kNegateVector )
ZELTO_TYPED_BRANCH( NEGATE_VEC4, Unary, ZeltoTypedInstructions::kNegateVector )
ZELTO_TYPED_BRANCH( ADD_INT, Binary, ZeltoTypedInstructions::kAddInt )
ZELTO_TYPED_BRANCH( ADD_FLOAT, Binary, ZeltoTypedInstructions::kAddFloat )
ZELTO_TYPED_BODY( ADD_STRING )
{
	ZeltoTypedInstructions::ZeltoConcatenateRegisterStrings( x.m_Registers, x.R0(), x.R1(), x.R2() );
}
ZELTO_TYPED_BRANCH( ADD_VEC2, Binary, ZeltoTypedInstructions::kAddVector )
ZELTO_TYPED_BRANCH( ADD_VEC3, Binary, ZeltoTypedInstructions::kAddVector )
ZELTO_TYPED_BRANCH( ADD_VEC3WS_VEC3, Binary, ZeltoTypedInstructions::kAddVector )
ZELTO_TYPED_BRANCH( ADD_VEC3_VEC3WS, Binary, ZeltoTypedInstructions::kAddVector )
ZELTO_TYPED_BRANCH( ADD_VEC4, Binary, ZeltoTypedInstructions::kAddVector )
ZELTO_TYPED_BRANCH( ADD_GAMETIME_FLOAT, Binary, ZeltoTypedInstructions::kAddFloat )
ZELTO_TYPED_BRANCH( ADD_FLOAT_GAMETIME, Binary, ZeltoTypedInstructions::kAddFloat )
ZELTO_TYPED_BRANCH( SUB_INT, Binary, ZeltoTypedInstructions::kSubInt )
ZELTO_TYPED_BRANCH( SUB_FLOAT, Binary, ZeltoTypedInstructions::kSubFloat )
ZELTO_TYPED_BRANCH( SUB_VEC2, Binary, ZeltoTypedInstructions::kSubVector )
ZELTO_TYPED_BRANCH( SUB_VEC3, Binary, ZeltoTypedInstructions::kSubVector )
ZELTO_TYPED_BRANCH( SUB_VEC3WS_VEC3, Binary, ZeltoTypedInstructions::kSubVector )
ZELTO_TYPED_BRANCH( SUB_VEC3WS_VEC3WS, Binary, ZeltoTypedInstructions::kSubVector )
ZELTO_TYPED_BRANCH( SUB_VEC4, Binary, ZeltoTypedInstructions::kSubVector )
ZELTO_TYPED_BRANCH( SUB_GAMETIME_FLOAT, Binary, ZeltoTypedInstructions::kSubFloat )
ZELTO_TYPED_BRANCH( SUB_GAMETIME, Binary, ZeltoTypedInstructions::kSubFloat )
ZELTO_TYPED_BRANCH( MUL_INT, Binary, ZeltoTypedInstructions::kMulInt )
ZELTO_TYPED_BRANCH( MUL_FLOAT, Binary, ZeltoTypedInstructions::kMulFloat )
ZELTO_TYPED_BRANCH( DIV_FLOAT, Binary, ZeltoTypedInstructions::kDivFloat )
// The remainder takes the sign of a. By 0 it is reported and not computed: the destination keeps its value (its
// detached bit is cleared all the same). By -1 it is 0, also for INT_MIN, whose hardware division would trap.
ZELTO_TYPED_BODY( MOD_INT )
{
	const int32_t a = x.Read<int32_t>( x.R1() );
	const int32_t b = x.Read<int32_t>( x.R2() );
	void *pDestination = x.m_Registers.AddressForWrite( x.R0() );
	if ( b == 0 )
	{
		ZeltoReportExecError( "Divide by zero!" );
		return;
	}
	const int32_t nRemainder = b == -1 ? 0 : a % b;
	memcpy( pDestination, &nRemainder, sizeof( nRemainder ) );
}
ZELTO_TYPED_BRANCH( MOD_FLOAT, Binary, ZeltoTypedInstructions::kModFloat )

// Ordering, rows 73 to 78.
ZELTO_TYPED_BRANCH( LT_INT, Binary, ZeltoTypedInstructions::kLess )
ZELTO_TYPED_BRANCH( LT_FLOAT, Binary, ZeltoTypedInstructions::kLess )
ZELTO_TYPED_BRANCH( LT_GAMETIME, Binary, ZeltoTypedInstructions::kLess )
ZELTO_TYPED_BRANCH( LTE_INT, Binary, ZeltoTypedInstructions::kLessOrEqual )
ZELTO_TYPED_BRANCH( LTE_FLOAT, Binary, ZeltoTypedInstructions::kLessOrEqual )
ZELTO_TYPED_BRANCH( LTE_GAMETIME, Binary, ZeltoTypedInstructions::kLessOrEqual )

// Equality, rows 79 to 95, and inequality, rows 96 to 112.
#define ZELTO_EQUALITY_BRANCHES( suffix, op )                                                                          \
	ZELTO_TYPED_BRANCH( EQ_##suffix, Binary, op )                                                                      \
	ZELTO_TYPED_BRANCH( NE_##suffix, Binary, ZeltoTypedInstructions::kNot<op> )
ZELTO_EQUALITY_BRANCHES( BOOL, ZeltoTypedInstructions::kSameWord )
ZELTO_EQUALITY_BRANCHES( INT, ZeltoTypedInstructions::kSameWord )
ZELTO_EQUALITY_BRANCHES( FLOAT, ZeltoTypedInstructions::kFloatsEqual )
ZELTO_EQUALITY_BRANCHES( VEC2, ZeltoTypedInstructions::kVectorsEqual )
ZELTO_EQUALITY_BRANCHES( VEC3, ZeltoTypedInstructions::kVectorsEqual )
ZELTO_EQUALITY_BRANCHES( VEC3WS, ZeltoTypedInstructions::kVectorsEqual )
ZELTO_EQUALITY_BRANCHES( VEC4, ZeltoTypedInstructions::kVectorsEqual )
ZELTO_EQUALITY_BRANCHES( ENTITY_NAME, ZeltoTypedInstructions::kSameWord )
ZELTO_EQUALITY_BRANCHES( SCHEMA_ENUM, ZeltoTypedInstructions::kSameWord )
ZELTO_EQUALITY_BRANCHES( EHANDLE, ( ZeltoTypedInstructions::kHandlesEqual<uint32_t, &ZeltoTypedInstructions::ZeltoIsEHandleValid> ) )
ZELTO_EQUALITY_BRANCHES( PANEL_HANDLE, ( ZeltoTypedInstructions::kHandlesEqual<uint64_t, &ZeltoTypedInstructions::ZeltoIsPanelHandleValid> ) )
ZELTO_EQUALITY_BRANCHES( OPAQUE_HANDLE, ( ZeltoTypedInstructions::kHandlesEqual<uint32_t, &ZeltoTypedInstructions::ZeltoIsOpaqueHandleValid> ) )
ZELTO_EQUALITY_BRANCHES( TEST_HANDLE, ( ZeltoTypedInstructions::kHandlesEqual<uint32_t, &ZeltoTypedInstructions::ZeltoIsTestHandleValid> ) )
ZELTO_EQUALITY_BRANCHES( COLOR_RGB, ZeltoTypedInstructions::kSameWord )
ZELTO_EQUALITY_BRANCHES( GAMETIME, ZeltoTypedInstructions::kGameTimesEqual )
#undef ZELTO_EQUALITY_BRANCHES
ZELTO_TYPED_BODY( EQ_STRING )
{
	x.Write( x.R0(), uint8_t( ZeltoTypedInstructions::ZeltoRegisterStringsEqual( x.m_Registers, x.R1(), x.R2() ) ) );
}
ZELTO_TYPED_BODY( NE_STRING )
{
	x.Write( x.R0(), uint8_t( !ZeltoTypedInstructions::ZeltoRegisterStringsEqual( x.m_Registers, x.R1(), x.R2() ) ) );
}
ZELTO_TYPED_BODY( EQ_ARRAY )
{
	x.Write( x.R0(), uint8_t( ZeltoTypedInstructions::ZeltoRegisterArraysEqual( x ) ) );
}
ZELTO_TYPED_BODY( NE_ARRAY )
{
	x.Write( x.R0(), uint8_t( !ZeltoTypedInstructions::ZeltoRegisterArraysEqual( x ) ) );
}

// Scaling, rows 113 to 118: no test of b, so b = 0 gives infinities or NaNs without a report.
ZELTO_TYPED_BRANCH( SCALE_VEC3, Binary, ZeltoTypedInstructions::kScale )
ZELTO_TYPED_BRANCH( SCALE_VEC2, Binary, ZeltoTypedInstructions::kScale )
ZELTO_TYPED_BRANCH( SCALE_VEC4, Binary, ZeltoTypedInstructions::kScale )
ZELTO_TYPED_BRANCH( SCALE_INV_VEC3, Binary, ZeltoTypedInstructions::kScaleByReciprocal )
ZELTO_TYPED_BRANCH( SCALE_INV_VEC2, Binary, ZeltoTypedInstructions::kScaleByReciprocal )
ZELTO_TYPED_BRANCH( SCALE_INV_VEC4, Binary, ZeltoTypedInstructions::kScaleByDivision )

// Component access, rows 119 to 123.
ZELTO_TYPED_BRANCH( ELEMENT_ACCESS_VEC2, Binary, ZeltoTypedInstructions::kComponent )
ZELTO_TYPED_BRANCH( ELEMENT_ACCESS_VEC3, Binary, ZeltoTypedInstructions::kComponent )
ZELTO_TYPED_BRANCH( ELEMENT_ACCESS_VEC3WS, Binary, ZeltoTypedInstructions::kComponent )
ZELTO_TYPED_BRANCH( ELEMENT_ACCESS_VEC4, Binary, ZeltoTypedInstructions::kComponent )
ZELTO_TYPED_BRANCH( ELEMENT_ACCESS_COLOR_RGB, Binary, ZeltoTypedInstructions::kColorChannel )

#undef ZELTO_TYPED_BRANCH
#undef ZELTO_TYPED_BODY
