// The instruction pass: every generic arithmetic and comparison code against every operand type, the unary and
// vector codes, the checks that keep a code or make it NOP, the constants held in instructions, operand indices
// outside their tables, and typed codes read from documents.
//
// The expected codes are written out here from the operation tables themselves, not taken from the instruction
// table the pass reads.
#include <algorithm>
#include <cstring>
#include <map>

#include "postload_testing.h"
#include "testkit.h"
#include "zelto_system/values/typed_value.h"

using namespace postload_testing;

namespace
{

// Lets the loops over every type id build registers and constants from the id alone. All arrays
// made this way hold ints, so arrays of different elements need a check of their own.
const char *TypeText( ZeltoValueType_t nType )
{
	// Arrays need an element type; every other type is its id.
	if ( nType == ZVAL_ARRAY )
		return "ZVAL_ARRAY:ZVAL_INT";
	return ZeltoValueTypeToString( nType );
}

// The code one instruction ends with, given the types of R0, R1 and R2.
Code Specialise( Code nCode, ZeltoValueType_t nR0, ZeltoValueType_t nR1, ZeltoValueType_t nR2 )
{
	// Each call builds a fresh definition with one chunk and one instruction, so no earlier result
	// can leak into the next. The instruction names registers 0, 1 and 2, which have the three
	// given types in that order.
	CDefinition d;
	const int c = d.AddChunk( { Type( TypeText( nR0 ) ), Type( TypeText( nR1 ) ), Type( TypeText( nR2 ) ) } );
	d.Add( c, nCode, 0, 1, 2 );
	// Turning an instruction into NOP is not a load error, so the error text must be empty
	// whatever code comes out.
	EXPECT_EQ( d.PostLoad(), "" );
	return d.Instruction( c, 0 ).m_nCode;
}

// Lets a table spell a typed code as text. An unknown name fails the expectation, but the test
// goes on with whatever the code then holds.
Code ByName( const char *pszName )
{
	Code nCode = Code::INVALID;
	EXPECT_TRUE( ZeltoFindInstructionCodeByName( pszName, &nCode ) ) << pszName;
	return nCode;
}

// The order is a contract: a position here is also the column in every row of the same-type table.
// ADD is 0, SUB 1, LT 5, LTE 6, EQ 7 and NE 8, and the tables below use these numbers directly.
const Code kBinaryOps[] = { Code::ADD, Code::SUB, Code::MUL, Code::DIV, Code::MOD, Code::LT, Code::LTE, Code::EQ, Code::NE };
constexpr int kBinaryOpCount = 9;

// A typed code and the type R0 must have; no name: the operation has no code for the operand types (NOP).
struct Typed
{
	// Null is the mark for "no code"; the tests look at it before they use the register type.
	const char *m_pszCode = nullptr;
	ZeltoValueType_t m_nR0 = ZVAL_VOID;
};
constexpr Typed kNone{};

// The same-type table: operand type -> the code of ADD, SUB, MUL, DIV, MOD, LT, LTE, EQ, NE.
const std::map<ZeltoValueType_t, std::vector<Typed>> &SameTypeTable()
{
	// Built once, on the first call, and kept until the process ends. The map is not deleted, so
	// no destructor runs for it at exit, and the returned reference stays valid for every test.
	static const auto *pTable = [] {
		auto *pMap = new std::map<ZeltoValueType_t, std::vector<Typed>>;
		auto &t = *pMap;
		const ZeltoValueType_t B = ZVAL_BOOL;
		// Every operator type compares for equality.
		auto equalities = []( const char *pszEq, const char *pszNe ) {
			// The row starts with nine empty entries, so an operation that is not filled in
			// afterwards is expected to give NOP. For bool only columns 7 and 8 are set, which
			// means that adding two bools ends as NOP.
			std::vector<Typed> row( kBinaryOpCount );
			row[ 7 ] = { pszEq, ZVAL_BOOL };
			row[ 8 ] = { pszNe, ZVAL_BOOL };
			return row;
		};
		t[ ZVAL_BOOL ] = equalities( "EQ_BOOL", "NE_BOOL" );
		// Ints have no division code: column 3 is empty, so DIV on two ints is expected to give
		// NOP and not a float division.
		t[ ZVAL_INT ] = { { "ADD_INT", ZVAL_INT }, { "SUB_INT", ZVAL_INT }, { "MUL_INT", ZVAL_INT }, kNone, { "MOD_INT", ZVAL_INT },
			{ "LT_INT", B }, { "LTE_INT", B }, { "EQ_INT", B }, { "NE_INT", B } };
		t[ ZVAL_FLOAT ] = { { "ADD_FLOAT", ZVAL_FLOAT }, { "SUB_FLOAT", ZVAL_FLOAT }, { "MUL_FLOAT", ZVAL_FLOAT }, { "DIV_FLOAT", ZVAL_FLOAT },
			{ "MOD_FLOAT", ZVAL_FLOAT }, { "LT_FLOAT", B }, { "LTE_FLOAT", B }, { "EQ_FLOAT", B }, { "NE_FLOAT", B } };
		t[ ZVAL_STRING ] = equalities( "EQ_STRING", "NE_STRING" );
		// Column 0 is ADD, the one operation besides the comparisons for equality that strings
		// have.
		t[ ZVAL_STRING ][ 0 ] = { "ADD_STRING", ZVAL_STRING };
		t[ ZVAL_VEC2 ] = equalities( "EQ_VEC2", "NE_VEC2" );
		t[ ZVAL_VEC2 ][ 0 ] = { "ADD_VEC2", ZVAL_VEC2 };
		t[ ZVAL_VEC2 ][ 1 ] = { "SUB_VEC2", ZVAL_VEC2 };
		t[ ZVAL_VEC3 ] = equalities( "EQ_VEC3", "NE_VEC3" );
		t[ ZVAL_VEC3 ][ 0 ] = { "ADD_VEC3", ZVAL_VEC3 };
		t[ ZVAL_VEC3 ][ 1 ] = { "SUB_VEC3", ZVAL_VEC3 };
		t[ ZVAL_VEC3_WORLDSPACE ] = equalities( "EQ_VEC3WS", "NE_VEC3WS" );
		// The difference of two worldspace vectors is a plain vec3, so a worldspace R0 is refused
		// here. Column 0 stays empty because two of them cannot be added; the mixed pairs with a
		// vec3 are listed in a later test.
		t[ ZVAL_VEC3_WORLDSPACE ][ 1 ] = { "SUB_VEC3WS_VEC3WS", ZVAL_VEC3 };
		t[ ZVAL_VEC4 ] = equalities( "EQ_VEC4", "NE_VEC4" );
		t[ ZVAL_VEC4 ][ 0 ] = { "ADD_VEC4", ZVAL_VEC4 };
		t[ ZVAL_VEC4 ][ 1 ] = { "SUB_VEC4", ZVAL_VEC4 };
		t[ ZVAL_COLOR_RGB ] = equalities( "EQ_COLOR_RGB", "NE_COLOR_RGB" );
		t[ ZVAL_GAMETIME ] = equalities( "EQ_GAMETIME", "NE_GAMETIME" );
		// Two times subtract to a float, not to another time, and column 0 stays empty because two
		// times cannot be added. Times can also be ordered, hence columns 5 and 6.
		t[ ZVAL_GAMETIME ][ 1 ] = { "SUB_GAMETIME", ZVAL_FLOAT };
		t[ ZVAL_GAMETIME ][ 5 ] = { "LT_GAMETIME", B };
		t[ ZVAL_GAMETIME ][ 6 ] = { "LTE_GAMETIME", B };
		t[ ZVAL_EHANDLE ] = equalities( "EQ_EHANDLE", "NE_EHANDLE" );
		t[ ZVAL_ENTITY_NAME ] = equalities( "EQ_ENTITY_NAME", "NE_ENTITY_NAME" );
		t[ ZVAL_OPAQUE_HANDLE ] = equalities( "EQ_OPAQUE_HANDLE", "NE_OPAQUE_HANDLE" );
		t[ ZVAL_SCHEMA_ENUM ] = equalities( "EQ_SCHEMA_ENUM", "NE_SCHEMA_ENUM" );
		t[ ZVAL_LUMORA_PANEL_HANDLE ] = equalities( "EQ_PANEL_HANDLE", "NE_PANEL_HANDLE" );
		t[ ZVAL_TEST_HANDLE ] = equalities( "EQ_TEST_HANDLE", "NE_TEST_HANDLE" );
		t[ ZVAL_ARRAY ] = equalities( "EQ_ARRAY", "NE_ARRAY" );
		return pMap;
	}();
	return *pTable;
}

// A type other than nType, for R0 requirements that must fail.
ZeltoValueType_t OtherThan( ZeltoValueType_t nType ) { return nType == ZVAL_STRING ? ZVAL_INT : ZVAL_STRING; }

// Separates two outcomes that are easy to mix up. A type with no row keeps the generic code, while
// a type with a row but no entry for the operation gives NOP. Running up to ZVAL_COUNT means that
// a newly added type is expected to keep its generic codes until it gets a row.
TEST( PostLoadSpecialise, EveryBinaryOperationOnTwoOperandsOfOneType )
{
	for ( int nOp = 0; nOp < kBinaryOpCount; ++nOp )
	{
		const Code nGeneric = kBinaryOps[ nOp ];
		for ( int t = 0; t < ZVAL_COUNT; ++t )
		{
			const ZeltoValueType_t T = ZeltoValueType_t( t );
			const std::string label = std::string( CodeName( nGeneric ) ) + " " + ZeltoValueTypeToString( T );
			const auto row = SameTypeTable().find( T );
			if ( row == SameTypeTable().end() )
			{
				// Not an operator type: the generic code stays, whatever R0 is.
				EXPECT_EQ( Specialise( nGeneric, T, T, T ), nGeneric ) << label;
				// Bool is tried as well because it is the result type of the comparisons: even a
				// fitting R0 must not make the pass choose a typed code.
				EXPECT_EQ( Specialise( nGeneric, ZVAL_BOOL, T, T ), nGeneric ) << label;
				continue;
			}
			const Typed &expected = row->second[ nOp ];
			if ( !expected.m_pszCode )
			{
				EXPECT_EQ( Specialise( nGeneric, T, T, T ), Code::NOP ) << label;
				// With bool as the result as well, the NOP is shown to come from the operands and
				// not from a wrong R0.
				EXPECT_EQ( Specialise( nGeneric, ZVAL_BOOL, T, T ), Code::NOP ) << label;
				continue;
			}
			EXPECT_STREQ( CodeName( Specialise( nGeneric, expected.m_nR0, T, T ) ), expected.m_pszCode ) << label;
			// The operands are right and only the result register is wrong. ADD on two ints, for
			// example, is run again with a string R0 and must give NOP.
			EXPECT_EQ( Specialise( nGeneric, OtherThan( expected.m_nR0 ), T, T ), Code::NOP ) << label << " with a wrong result register";
		}
	}
}

TEST( PostLoadSpecialise, BinaryOperationsOnOperandsOfDifferentTypes )
{
	// The four mixed pairs: left, right -> the code of ADD and of SUB; every other operation has none.
	struct Mixed
	{
		ZeltoValueType_t m_nLeft, m_nRight;
		// The side matters. A worldspace vector minus a vec3 has a code, but a vec3 minus a
		// worldspace vector has none, and the same holds for a time and a float. ADD works both
		// ways round, with a different code for each order.
		Typed m_Add, m_Sub;
	} mixed[] = {
		{ ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3, { "ADD_VEC3WS_VEC3", ZVAL_VEC3_WORLDSPACE }, { "SUB_VEC3WS_VEC3", ZVAL_VEC3_WORLDSPACE } },
		{ ZVAL_VEC3, ZVAL_VEC3_WORLDSPACE, { "ADD_VEC3_VEC3WS", ZVAL_VEC3_WORLDSPACE }, kNone },
		{ ZVAL_GAMETIME, ZVAL_FLOAT, { "ADD_GAMETIME_FLOAT", ZVAL_GAMETIME }, { "SUB_GAMETIME_FLOAT", ZVAL_GAMETIME } },
		{ ZVAL_FLOAT, ZVAL_GAMETIME, { "ADD_FLOAT_GAMETIME", ZVAL_GAMETIME }, kNone },
	};
	for ( const Mixed &m : mixed )
	{
		for ( int nOp = 0; nOp < kBinaryOpCount; ++nOp )
		{
			const Code nGeneric = kBinaryOps[ nOp ];
			// Column 0 is ADD and column 1 is SUB; the other seven operations have no code for a
			// mixed pair.
			const Typed expected = nOp == 0 ? m.m_Add : nOp == 1 ? m.m_Sub : kNone;
			const std::string label = std::string( CodeName( nGeneric ) ) + " " + ZeltoValueTypeToString( m.m_nLeft ) + ", " + ZeltoValueTypeToString( m.m_nRight );
			if ( !expected.m_pszCode )
			{
				// These pairs are known to the pass, so an operation without a code becomes NOP
				// here, unlike the unknown pairs further down, which keep the generic code.
				EXPECT_EQ( Specialise( nGeneric, m.m_nLeft, m.m_nLeft, m.m_nRight ), Code::NOP ) << label;
				continue;
			}
			EXPECT_STREQ( CodeName( Specialise( nGeneric, expected.m_nR0, m.m_nLeft, m.m_nRight ) ), expected.m_pszCode ) << label;
			EXPECT_EQ( Specialise( nGeneric, OtherThan( expected.m_nR0 ), m.m_nLeft, m.m_nRight ), Code::NOP ) << label;
		}
	}

	// Any other pair of different types keeps the generic code.
	const std::pair<ZeltoValueType_t, ZeltoValueType_t> otherPairs[] = {
		{ ZVAL_INT, ZVAL_FLOAT }, { ZVAL_VEC3, ZVAL_VEC4 }, { ZVAL_FLOAT, ZVAL_INT }, { ZVAL_GAMETIME, ZVAL_INT }, { ZVAL_STRING, ZVAL_TRANSFORM } };
	for ( const auto &pair : otherPairs )
	{
		// R0 is a bool, which would suit a comparison, so the code stays generic because of the
		// operand pair alone.
		for ( Code nGeneric : kBinaryOps )
			EXPECT_EQ( Specialise( nGeneric, ZVAL_BOOL, pair.first, pair.second ), nGeneric ) << CodeName( nGeneric );
	}

	// Arrays of different elements are different types (the generic code stays); of equal elements, one type.
	CDefinition d;
	// Registers 1 and 3 are int arrays and register 2 is a float array. The first EQ compares 1
	// with 2 and stays generic; the second compares 1 with 3 and becomes EQ_ARRAY. The element
	// type is therefore part of the comparison, not just the array id.
	const int c = d.AddChunk( { Type( ZVAL_BOOL ), Type( "ZVAL_ARRAY:ZVAL_INT" ), Type( "ZVAL_ARRAY:ZVAL_FLOAT" ), Type( "ZVAL_ARRAY:ZVAL_INT" ) } );
	d.Add( c, Code::EQ, 0, 1, 2 );
	d.Add( c, Code::EQ, 0, 1, 3 );
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_EQ( d.Instruction( c, 0 ).m_nCode, Code::EQ );
	EXPECT_EQ( d.Instruction( c, 1 ).m_nCode, Code::EQ_ARRAY );
}

TEST( PostLoadSpecialise, UnaryAndVectorCodesByOperandType )
{
	// A worldspace vector shares NEGATE_VEC3 with the plain one, but R0 must then be worldspace
	// too.
	const std::map<ZeltoValueType_t, const char *> negate = { { ZVAL_INT, "NEGATE_INT" }, { ZVAL_FLOAT, "NEGATE_FLOAT" },
		{ ZVAL_VEC2, "NEGATE_VEC2" }, { ZVAL_VEC3, "NEGATE_VEC3" }, { ZVAL_VEC3_WORLDSPACE, "NEGATE_VEC3" }, { ZVAL_VEC4, "NEGATE_VEC4" } };
	// Worldspace vectors are absent here and from the inverse table, so scaling one is expected to
	// give NOP.
	const std::map<ZeltoValueType_t, const char *> scale = { { ZVAL_VEC3, "SCALE_VEC3" }, { ZVAL_VEC2, "SCALE_VEC2" }, { ZVAL_VEC4, "SCALE_VEC4" } };
	const std::map<ZeltoValueType_t, const char *> scaleInv = {
		{ ZVAL_VEC3, "SCALE_INV_VEC3" }, { ZVAL_VEC2, "SCALE_INV_VEC2" }, { ZVAL_VEC4, "SCALE_INV_VEC4" } };
	const std::map<ZeltoValueType_t, const char *> elementAccess = { { ZVAL_VEC2, "ELEMENT_ACCESS_VEC2" }, { ZVAL_VEC3, "ELEMENT_ACCESS_VEC3" },
		{ ZVAL_VEC3_WORLDSPACE, "ELEMENT_ACCESS_VEC3WS" }, { ZVAL_VEC4, "ELEMENT_ACCESS_VEC4" }, { ZVAL_COLOR_RGB, "ELEMENT_ACCESS_COLOR_RGB" } };
	// A missing type means NOP here, not the generic code as with the binary operations: ADD on
	// two transforms stays ADD, but NEGATE on a transform becomes NOP.
	auto expected = []( const std::map<ZeltoValueType_t, const char *> &table, ZeltoValueType_t T ) {
		auto it = table.find( T );
		return it == table.end() ? "NOP" : it->second;
	};

	for ( int t = 0; t < ZVAL_COUNT; ++t )
	{
		const ZeltoValueType_t T = ZeltoValueType_t( t );
		const char *pszType = ZeltoValueTypeToString( T );
		// NEGATE has one operand, so the bool in R2 must have no influence on the result.
		EXPECT_STREQ( CodeName( Specialise( Code::NEGATE, T, T, ZVAL_BOOL ) ), expected( negate, T ) ) << pszType;
		EXPECT_STREQ( CodeName( Specialise( Code::SCALE, T, T, ZVAL_FLOAT ) ), expected( scale, T ) ) << pszType;
		EXPECT_STREQ( CodeName( Specialise( Code::SCALE_INV, T, T, ZVAL_FLOAT ) ), expected( scaleInv, T ) ) << pszType;
		// The result register must have the component's type, which is int for a colour and float
		// for the vectors.
		const ZeltoValueType_t nComponent = T == ZVAL_COLOR_RGB ? ZVAL_INT : ZVAL_FLOAT;
		EXPECT_STREQ( CodeName( Specialise( Code::ELEMENT_ACCESS, nComponent, T, ZVAL_INT ) ), expected( elementAccess, T ) ) << pszType;
	}
	// NEGATE needs R0 of R1's very type.
	EXPECT_EQ( Specialise( Code::NEGATE, ZVAL_FLOAT, ZVAL_INT, ZVAL_VOID ), Code::NOP );
	// Both types use the same typed code, yet one cannot be negated into the other.
	EXPECT_EQ( Specialise( Code::NEGATE, ZVAL_VEC3, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID ), Code::NOP );

	// The vector codes write R0 and read R2 unchecked at run time: a register of another type there gives NOP.
	struct VectorCase
	{
		// In each case exactly one register, R0 or R2, has the wrong type and the other two would
		// pass. There is no silent conversion: an int or a time is refused as a scale factor, and
		// a vec2 component is not accepted into an int.
		Code m_nCode;
		ZeltoValueType_t m_nR0, m_nR1, m_nR2;
	} vectorCases[] = {
		{ Code::SCALE, ZVAL_STRING, ZVAL_VEC3, ZVAL_FLOAT },
		{ Code::SCALE, ZVAL_FLOAT, ZVAL_VEC4, ZVAL_FLOAT },
		{ Code::SCALE, ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3, ZVAL_FLOAT },
		{ Code::SCALE, ZVAL_VEC3, ZVAL_VEC3, ZVAL_BOOL },
		{ Code::SCALE, ZVAL_VEC2, ZVAL_VEC2, ZVAL_INT },
		{ Code::SCALE_INV, ZVAL_VEC2, ZVAL_VEC4, ZVAL_FLOAT },
		{ Code::SCALE_INV, ZVAL_VEC4, ZVAL_VEC4, ZVAL_GAMETIME },
		{ Code::ELEMENT_ACCESS, ZVAL_BOOL, ZVAL_VEC3, ZVAL_INT },
		{ Code::ELEMENT_ACCESS, ZVAL_INT, ZVAL_VEC2, ZVAL_INT },
		{ Code::ELEMENT_ACCESS, ZVAL_FLOAT, ZVAL_COLOR_RGB, ZVAL_INT },
		{ Code::ELEMENT_ACCESS, ZVAL_FLOAT, ZVAL_VEC4, ZVAL_STRING },
		{ Code::ELEMENT_ACCESS, ZVAL_FLOAT, ZVAL_VEC3_WORLDSPACE, ZVAL_BOOL },
	};
	for ( const VectorCase &c : vectorCases )
	{
		EXPECT_EQ( Specialise( c.m_nCode, c.m_nR0, c.m_nR1, c.m_nR2 ), Code::NOP )
			<< CodeName( c.m_nCode ) << " R0 " << ZeltoValueTypeToString( c.m_nR0 ) << " R1 " << ZeltoValueTypeToString( c.m_nR1 ) << " R2 "
			<< ZeltoValueTypeToString( c.m_nR2 );
	}
}

// One check-only instruction against a small definition: a bool, an int, a float, an int array and a string register;
// variables int, int array, observable int, observable int array; one constant int; one domain value int; one
// blackboard reference.
struct CheckCase
{
	const char *m_pszName;
	Code m_nCode;
	// Minus one marks an operand that the case does not name.
	int m_nReg0, m_nReg1, m_nReg2;
	int m_nVar;
	// True expects the code unchanged after the load, false expects NOP.
	bool m_bKept;
};
// The values are register numbers, so they must follow the order in which the test below lists the
// chunk's register types.
enum : int
{
	RB = 0, // bool
	RI = 1, // int
	RF = 2, // float
	RA = 3, // int array
	RS = 4, // string
};
// The values are variable indices, so they must follow the order of the AddVar calls below; the
// last two variables are added with the observable flag set.
enum : int
{
	VI = 0,  // int
	VA = 1,  // int array
	VOI = 2, // observable int
	VOA = 3, // observable int array
};

// Being observable is checked differently by each store. SET_VAR accepts an observable variable,
// SET_VAR_OBSERVABLE insists on one, and SET_VAR_ARRAY_ELEMENT_1D refuses one even when the array,
// element and index types all fit. The kept array case has a string in R1, which shows that R1's
// type does not matter there.
TEST( PostLoadSpecialise, ChecksThatKeepTheCodeOrMakeItNop )
{
	const CheckCase cases[] = {
		{ "JUMP_COND bool", Code::JUMP_COND, RB, -1, -1, -1, true },
		{ "JUMP_COND int", Code::JUMP_COND, RI, -1, -1, -1, false },
		{ "CHUNK_LEAP_COND bool", Code::CHUNK_LEAP_COND, RB, -1, -1, -1, true },
		{ "CHUNK_LEAP_COND float", Code::CHUNK_LEAP_COND, RF, -1, -1, -1, false },
		{ "SET_VAR int into int", Code::SET_VAR, RI, -1, -1, VI, true },
		{ "SET_VAR float into int", Code::SET_VAR, RF, -1, -1, VI, false },
		{ "SET_VAR into observable", Code::SET_VAR, RI, -1, -1, VOI, true },
		{ "GET_VAR int", Code::GET_VAR, RI, -1, -1, VI, true },
		{ "GET_VAR int into float", Code::GET_VAR, RF, -1, -1, VI, false },
		{ "GET_VAR_DETACH array", Code::GET_VAR_DETACH, RA, -1, -1, VA, true },
		{ "GET_VAR_DETACH array into int", Code::GET_VAR_DETACH, RI, -1, -1, VA, false },
		{ "SET_VAR_ARRAY_ELEMENT_1D", Code::SET_VAR_ARRAY_ELEMENT_1D, RI, RS, RI, VA, true },
		{ "SET_VAR_ARRAY_ELEMENT_1D float element", Code::SET_VAR_ARRAY_ELEMENT_1D, RF, -1, RI, VA, false },
		{ "SET_VAR_ARRAY_ELEMENT_1D float index", Code::SET_VAR_ARRAY_ELEMENT_1D, RI, -1, RF, VA, false },
		{ "SET_VAR_ARRAY_ELEMENT_1D not an array", Code::SET_VAR_ARRAY_ELEMENT_1D, RI, -1, RI, VI, false },
		{ "SET_VAR_ARRAY_ELEMENT_1D observable", Code::SET_VAR_ARRAY_ELEMENT_1D, RI, -1, RI, VOA, false },
		{ "SET_VAR_OBSERVABLE", Code::SET_VAR_OBSERVABLE, RI, -1, -1, VOI, true },
		{ "SET_VAR_OBSERVABLE not observable", Code::SET_VAR_OBSERVABLE, RI, -1, -1, VI, false },
		{ "SET_VAR_OBSERVABLE float", Code::SET_VAR_OBSERVABLE, RF, -1, -1, VOI, false },
		{ "GET_ARRAY_ELEMENT", Code::GET_ARRAY_ELEMENT, RI, RA, RI, -1, true },
		{ "GET_ARRAY_ELEMENT into float", Code::GET_ARRAY_ELEMENT, RF, RA, RI, -1, false },
		{ "GET_ARRAY_ELEMENT of an int", Code::GET_ARRAY_ELEMENT, RI, RI, RI, -1, false },
		{ "GET_ARRAY_ELEMENT float index", Code::GET_ARRAY_ELEMENT, RI, RA, RF, -1, false },
		{ "NOT", Code::NOT, RB, RB, -1, -1, true },
		{ "NOT of an int", Code::NOT, RB, RI, -1, -1, false },
		{ "NOT into an int", Code::NOT, RI, RB, -1, -1, false },
		{ "AND", Code::AND, RB, RB, RB, -1, true },
		{ "AND with an int", Code::AND, RB, RB, RI, -1, false },
		{ "OR", Code::OR, RB, RB, RB, -1, true },
		{ "OR into an int", Code::OR, RI, RB, RB, -1, false },
		// Left alone, whatever the types.
		{ "COPY", Code::COPY, RI, RS, -1, -1, true },
		{ "CONVERT_VALUE", Code::CONVERT_VALUE, RS, RA, -1, -1, true },
		{ "REINTERPRET_INSTANCE", Code::REINTERPRET_INSTANCE, RB, RF, -1, -1, true },
		{ "RETURN_VALUE", Code::RETURN_VALUE, RS, -1, -1, -1, true },
		{ "DETACH_REGISTER", Code::DETACH_REGISTER, RA, -1, -1, -1, true },
		{ "RETURN_VOID", Code::RETURN_VOID, -1, -1, -1, -1, true },
		{ "IMMEDIATE_HALT", Code::IMMEDIATE_HALT, -1, -1, -1, -1, true },
		{ "INVALID", Code::INVALID, -1, -1, -1, -1, true },
		{ "LAST_SERIALIZED_CODE", Code::LAST_SERIALIZED_CODE, -1, -1, -1, -1, true },
	};
	for ( const CheckCase &c : cases )
	{
		CDefinition d;
		const int nChunk = d.AddChunk( { Type( ZVAL_BOOL ), Type( ZVAL_INT ), Type( ZVAL_FLOAT ), Type( "ZVAL_ARRAY:ZVAL_INT" ), Type( ZVAL_STRING ) } );
		d.AddVar( Type( ZVAL_INT ) );
		d.AddVar( Type( "ZVAL_ARRAY:ZVAL_INT" ) );
		d.AddVar( Type( ZVAL_INT ), true );
		d.AddVar( Type( "ZVAL_ARRAY:ZVAL_INT" ), true );
		const int i = d.Add( nChunk, c.m_nCode, c.m_nReg0, c.m_nReg1, c.m_nReg2 );
		ZGDInstruction_t &instruction = d.Instruction( nChunk, i );
		instruction.m_nVar = c.m_nVar;
		// Chunk 0 exists, so CHUNK_LEAP_COND has a valid target and its cases depend on the
		// condition register alone. With a bad target the bool case would become NOP too.
		instruction.m_nChunk = 0;
		EXPECT_EQ( d.PostLoad(), "" ) << c.m_pszName;
		EXPECT_EQ( d.Instruction( nChunk, i ).m_nCode, c.m_bKept ? c.m_nCode : Code::NOP ) << c.m_pszName;
	}
}

// A domain value must have the type of the register that receives it: the entity name goes into
// register 0, and the string register 1 gives NOP.
TEST( PostLoadSpecialise, DomainValuesAndBlackboardReferences )
{
	CDefinition d;
	const int c = d.AddChunk( { Type( ZVAL_ENTITY_NAME ), Type( ZVAL_STRING ) } );
	d.AddDomainValue( Type( ZVAL_ENTITY_NAME ) );
	d.AddBlackboardReference();
	const int nKept = d.Add( c, Code::GET_DOMAIN_VALUE, 0 );
	const int nWrongType = d.Add( c, Code::GET_DOMAIN_VALUE, 1 );
	// The two blackboard codes use registers of different types and are both kept, so here it is
	// the index that counts and not a match of types.
	const int nGetReference = d.Add( c, Code::GET_BLACKBOARD_REFERENCE, 1 );
	const int nSetReference = d.Add( c, Code::SET_BLACKBOARD_REFERENCE, 0 );
	d.Instruction( c, nKept ).m_nDomainValueIdx = 0;
	d.Instruction( c, nWrongType ).m_nDomainValueIdx = 0;
	d.Instruction( c, nGetReference ).m_nBlackboardReferenceIdx = 0;
	d.Instruction( c, nSetReference ).m_nBlackboardReferenceIdx = 0;
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_EQ( d.Instruction( c, nKept ).m_nCode, Code::GET_DOMAIN_VALUE );
	EXPECT_EQ( d.Instruction( c, nWrongType ).m_nCode, Code::NOP );
	EXPECT_EQ( d.Instruction( c, nGetReference ).m_nCode, Code::GET_BLACKBOARD_REFERENCE );
	EXPECT_EQ( d.Instruction( c, nSetReference ).m_nCode, Code::SET_BLACKBOARD_REFERENCE );
}

// GET_CONST of each type: small values that may live in the instruction move into it, the rest are pointed at.
TEST( PostLoadSpecialise, ConstantsHeldInTheInstructionOrPointedAt )
{
	// Size alone does not decide. A string takes 8 bytes, the same as a vec2, but is not in this
	// list and must be pointed at.
	const ZeltoValueType_t kInline[] = { ZVAL_BOOL, ZVAL_INT, ZVAL_FLOAT, ZVAL_VEC2, ZVAL_COLOR_RGB, ZVAL_GAMETIME, ZVAL_TYPESAFE_INT,
		ZVAL_CURSOR_FLOW, ZVAL_UNKNOWN, ZVAL_SCHEMA_ENUM, ZVAL_TYPESAFE_INT64 };
	for ( int t = 0; t < ZVAL_COUNT; ++t )
	{
		const ZeltoValueType_t T = ZeltoValueType_t( t );
		const bool bInline = std::find( std::begin( kInline ), std::end( kInline ), T ) != std::end( kInline );
		CDefinition d;
		const int c = d.AddChunk( { Type( TypeText( T ) ) } );
		d.AddConstant( Type( ZVAL_VEC4 ) ); // the constant looked at does not start the storage
		const int k = d.AddConstant( Type( TypeText( T ) ) );
		d.Add( c, Code::GET_CONST, 0 );
		d.Instruction( c, 0 ).m_nConstIdx = int16_t( k );
		EXPECT_EQ( d.PostLoad(), "" ) << ZeltoValueTypeToString( T );

		const ZGDInstruction_t &instruction = d.Instruction( c, 0 );
		const CZelto_Constant &constant = d.m_Def.m_Constants[ k ];
		// Worked out after the load, when the offset and the storage are final. The vec4 in front
		// takes the first 16 bytes, so a pass that ignored the offset would give a different
		// address.
		const uint8_t *pValue = d.m_Def.m_ConstantStorage.Base() + constant.m_nStorageOffset;
		if ( bInline )
		{
			EXPECT_EQ( instruction.m_nCode, Code::GET_CONST_INLINE_STORAGE ) << ZeltoValueTypeToString( T );
			// Only the bytes the type uses are compared. No constant here has a document value, so
			// this compares defaults; the next test uses a number that can be recognised.
			const int nSize = ZeltoGetValueTypeSizeAndAlignment( T ).m_nSize;
			EXPECT_EQ( memcmp( instruction.m_ConstantSlot, pValue, size_t( nSize ) ), 0 ) << ZeltoValueTypeToString( T );
		}
		else
		{
			EXPECT_EQ( instruction.m_nCode, Code::GET_CONST ) << ZeltoValueTypeToString( T );
			// The slot holds the raw address of the value inside the constant storage. Anything
			// that makes the storage move after the pass would leave these pointers dangling.
			const uint8_t *pPointer = nullptr;
			memcpy( &pPointer, instruction.m_ConstantSlot, sizeof( pPointer ) );
			EXPECT_EQ( pPointer, pValue ) << ZeltoValueTypeToString( T );
		}
		EXPECT_EQ( instruction.m_nConstIdx, k ) << "the index stays";
	}
}

// One constant that fits in the instruction, one that is pointed at, and one whose register has
// the wrong type.
TEST( PostLoadSpecialise, InlineConstantsCarryTheirValue )
{
	CDefinition d;
	const int c = d.AddChunk( { Type( ZVAL_INT ), Type( ZVAL_FLOAT ), Type( ZVAL_VEC3 ) } );
	const int nInt = d.AddConstant( Type( ZVAL_INT ) );
	const int nVec = d.AddConstant( Type( ZVAL_VEC3 ) );
	d.m_Def.m_Constants[ nInt ].m_Value.SetInt32( -12345 );
	const float vec[ 3 ] = { 1.0f, 2.0f, 3.0f };
	d.m_Def.m_Constants[ nVec ].m_Value.SetFloat32Array( 3, vec );
	d.Add( c, Code::GET_CONST, 0 );
	d.Add( c, Code::GET_CONST, 1 ); // an int constant into a float register
	d.Add( c, Code::GET_CONST, 2 );
	d.Instruction( c, 0 ).m_nConstIdx = int16_t( nInt );
	d.Instruction( c, 1 ).m_nConstIdx = int16_t( nInt );
	d.Instruction( c, 2 ).m_nConstIdx = int16_t( nVec );
	EXPECT_EQ( d.PostLoad(), "" );

	int32_t nValue = 0;
	memcpy( &nValue, d.Instruction( c, 0 ).m_ConstantSlot, sizeof( nValue ) );
	EXPECT_EQ( d.Instruction( c, 0 ).m_nCode, Code::GET_CONST_INLINE_STORAGE );
	EXPECT_EQ( nValue, -12345 );
	// The register's type is checked before a constant is placed: an int is not converted for a
	// float register, although both take four bytes.
	EXPECT_EQ( d.Instruction( c, 1 ).m_nCode, Code::NOP );
	const float *pVec = nullptr;
	memcpy( &pVec, d.Instruction( c, 2 ).m_ConstantSlot, sizeof( pVec ) );
	// Asserted, not just expected, because the slot holds an address only under this code and the
	// next lines read through it.
	ASSERT_EQ( d.Instruction( c, 2 ).m_nCode, Code::GET_CONST );
	EXPECT_EQ( pVec[ 0 ], 1.0f );
	EXPECT_EQ( pVec[ 2 ], 3.0f );
}

// An operand index outside its table (or naming an empty entry) makes the instruction NOP; the same instruction with
// the index inside is kept.
TEST( PostLoadSpecialise, OperandIndicesOutsideTheirTablesGiveNop )
{
	struct Case
	{
		const char *m_pszName;
		Code m_nCode;
		// Sets all the operands the code needs, but the flag changes only one of them. The others
		// stay valid, so a NOP can be blamed on the index under test.
		void ( *m_pfnSet )( ZGDInstruction_t &instruction, bool bInRange );
	} cases[] = {
		{ "R0", Code::JUMP_COND, []( ZGDInstruction_t &i, bool b ) { i.m_nReg0 = int16_t( b ? 0 : 2 ); } },
		{ "R0 -1", Code::RETURN_VALUE, []( ZGDInstruction_t &i, bool b ) { i.m_nReg0 = int16_t( b ? 0 : -1 ); } },
		{ "R0 written", Code::COPY, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = int16_t( b ? 0 : 200 );
			 i.m_nReg1 = 0;
		 } },
		{ "R1", Code::COPY, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 // Chunk 0 has two registers, so 1 is the last valid number and 2 the first one
			 // outside.
			 i.m_nReg1 = int16_t( b ? 1 : 2 );
		 } },
		{ "R2", Code::AND, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nReg1 = 0;
			 i.m_nReg2 = int16_t( b ? 1 : -5 );
		 } },
		{ "variable", Code::SET_VAR, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nVar = b ? 0 : 1;
		 } },
		{ "variable -1", Code::GET_VAR, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nVar = b ? 0 : -1;
		 } },
		{ "chunk", Code::CHUNK_LEAP, []( ZGDInstruction_t &i, bool b ) { i.m_nChunk = b ? 1 : 3; } },
		{ "empty chunk entry", Code::CHUNK_LEAP, []( ZGDInstruction_t &i, bool b ) { i.m_nChunk = b ? 0 : 2; } },
		{ "instruction", Code::JUMP, []( ZGDInstruction_t &i, bool b ) { i.m_nDestInstruction = b ? 0 : 1; } },
		{ "instruction -1", Code::JUMP, []( ZGDInstruction_t &i, bool b ) { i.m_nDestInstruction = b ? 0 : -1; } },
		{ "instruction of the called chunk", Code::ZELTO_CALL_SYNC, []( ZGDInstruction_t &i, bool b ) {
			 // The destination is looked up in the called chunk, not in the caller's. Chunk 1 has
			 // two instructions and chunk 0 only one, so destination 1 is valid only if the right
			 // chunk is used.
			 i.m_nChunk = 1;
			 i.m_nDestInstruction = b ? 1 : 2;
			 i.m_nCallInfoIndex = 0;
		 } },
		{ "call info", Code::ZELTO_CALL_ASYNC_FIRE, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nChunk = 1;
			 // The table has a real entry at 0 and an empty one at 1, so 2 is the first index past
			 // its end.
			 i.m_nCallInfoIndex = b ? 0 : 2;
		 } },
		{ "empty call info entry", Code::ZELTO_CALL_SYNC, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nChunk = 1;
			 // Index 1 lies inside the table but its entry is null, which must count the same as
			 // an index outside.
			 i.m_nCallInfoIndex = b ? 0 : 1;
		 } },
		{ "constant", Code::GET_CONST, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nConstIdx = int16_t( b ? 0 : 1 );
		 } },
		{ "inline constant", Code::GET_CONST_INLINE_STORAGE, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 // A code that is already inline gets the same index check as GET_CONST.
			 i.m_nConstIdx = int16_t( b ? 0 : -1 );
		 } },
		{ "domain value", Code::GET_DOMAIN_VALUE, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nDomainValueIdx = int16_t( b ? 0 : 1 );
		 } },
		{ "blackboard reference", Code::SET_BLACKBOARD_REFERENCE, []( ZGDInstruction_t &i, bool b ) {
			 i.m_nReg0 = 0;
			 i.m_nBlackboardReferenceIdx = int16_t( b ? 0 : 32767 );
		 } },
	};
	for ( const Case &c : cases )
	{
		for ( bool bInRange : { true, false } )
		{
			// Chunk 0: two bool registers; chunk 1: two instructions; chunk 2: an empty entry.
			CDefinition d;
			// Bool registers satisfy the type checks of every code in the table, so the index is
			// the only thing that can cause a NOP.
			const int nChunk = d.AddChunk( { Type( ZVAL_BOOL ), Type( ZVAL_BOOL ) } );
			const int nCalled = d.AddChunk( {} );
			d.Add( nCalled, Code::RETURN_VOID );
			d.Add( nCalled, Code::RETURN_VOID );
			d.m_Def.m_Chunks.AddToTail( nullptr );
			d.AddVar( Type( ZVAL_BOOL ) );
			d.AddConstant( Type( ZVAL_BOOL ) );
			d.AddDomainValue( Type( ZVAL_BOOL ) );
			d.AddBlackboardReference();
			d.AddCallInfo();
			d.m_Def.m_CallInfos.AddToTail( nullptr );
			// This is the only instruction of chunk 0, so the JUMP case has 0, itself, as its one
			// valid destination, and 1 is already outside.
			const int i = d.Add( nChunk, c.m_nCode );
			c.m_pfnSet( d.Instruction( nChunk, i ), bInRange );
			// A bad index does not fail the load; the instruction is made harmless and no error is
			// reported.
			EXPECT_EQ( d.PostLoad(), "" ) << c.m_pszName;
			// In range the test asks only for something other than NOP, because the code may still
			// change: GET_CONST of a bool becomes GET_CONST_INLINE_STORAGE.
			const Code nCode = d.Instruction( nChunk, i ).m_nCode;
			if ( bInRange )
				EXPECT_NE( nCode, Code::NOP ) << c.m_pszName;
			else
				EXPECT_EQ( nCode, Code::NOP ) << c.m_pszName << " out of range";
		}
	}
}

// A typed code in a document is what the instruction was once specialised to; it is checked again as its generic code.
TEST( PostLoadSpecialise, TypedCodesFromDocumentsAreSpecialisedAgain )
{
	// The loaded name only tells which operation is meant; the registers decide the rest.
	// ADD_STRING on three ints is taken back to ADD and becomes ADD_INT. SUB_GAMETIME into a time
	// gives NOP, because the result must be a float, and ADD_INT on transforms ends as plain ADD,
	// since that type has no operators.
	struct Case
	{
		const char *m_pszLoaded;
		ZeltoValueType_t m_nR0, m_nR1, m_nR2;
		const char *m_pszExpected;
	} cases[] = {
		{ "ADD_STRING", ZVAL_INT, ZVAL_INT, ZVAL_INT, "ADD_INT" },
		{ "ADD_INT", ZVAL_FLOAT, ZVAL_FLOAT, ZVAL_FLOAT, "ADD_FLOAT" },
		{ "ADD_INT", ZVAL_FLOAT, ZVAL_INT, ZVAL_INT, "NOP" },
		{ "ADD_INT", ZVAL_TRANSFORM, ZVAL_TRANSFORM, ZVAL_TRANSFORM, "ADD" },
		{ "SUB_GAMETIME", ZVAL_GAMETIME, ZVAL_GAMETIME, ZVAL_GAMETIME, "NOP" },
		{ "EQ_ARRAY", ZVAL_BOOL, ZVAL_BOOL, ZVAL_BOOL, "EQ_BOOL" },
		{ "NE_INT", ZVAL_BOOL, ZVAL_STRING, ZVAL_STRING, "NE_STRING" },
		{ "NEGATE_VEC4", ZVAL_INT, ZVAL_INT, ZVAL_VOID, "NEGATE_INT" },
		{ "SCALE_VEC2", ZVAL_VEC3, ZVAL_VEC3, ZVAL_FLOAT, "SCALE_VEC3" },
		{ "ELEMENT_ACCESS_COLOR_RGB", ZVAL_FLOAT, ZVAL_INT, ZVAL_INT, "NOP" },
		{ "DIV_FLOAT", ZVAL_INT, ZVAL_INT, ZVAL_INT, "NOP" },
	};
	for ( const Case &c : cases )
		EXPECT_STREQ( CodeName( Specialise( ByName( c.m_pszLoaded ), c.m_nR0, c.m_nR1, c.m_nR2 ) ), c.m_pszExpected ) << c.m_pszLoaded;

	// A loaded inline constant has no value in its slot (slots are never saved): it is placed again.
	CDefinition d;
	const int c = d.AddChunk( { Type( ZVAL_INT ), Type( ZVAL_VEC3 ) } );
	const int nInt = d.AddConstant( Type( ZVAL_INT ) );
	const int nVec = d.AddConstant( Type( ZVAL_VEC3 ) );
	d.m_Def.m_Constants[ nInt ].m_Value.SetInt32( 99 );
	d.Add( c, Code::GET_CONST_INLINE_STORAGE, 0 );
	// A vec3 does not belong in the instruction, so the inline code from the document must go back
	// to GET_CONST with a pointer.
	d.Add( c, Code::GET_CONST_INLINE_STORAGE, 1 );
	d.Add( c, Code::GET_CONST_INLINE_STORAGE, 1 );
	d.Instruction( c, 0 ).m_nConstIdx = int16_t( nInt );
	d.Instruction( c, 1 ).m_nConstIdx = int16_t( nVec );
	d.Instruction( c, 2 ).m_nConstIdx = int16_t( nInt ); // an int into a vec3 register
	// Fills the slot with junk, so that the pointer found there after the load must have been
	// written by the pass.
	memset( d.Instruction( c, 1 ).m_ConstantSlot, 0xAB, 8 );
	EXPECT_EQ( d.PostLoad(), "" );
	int32_t nValue = 0;
	memcpy( &nValue, d.Instruction( c, 0 ).m_ConstantSlot, sizeof( nValue ) );
	EXPECT_EQ( d.Instruction( c, 0 ).m_nCode, Code::GET_CONST_INLINE_STORAGE );
	EXPECT_EQ( nValue, 99 );
	const uint8_t *pPointer = nullptr;
	memcpy( &pPointer, d.Instruction( c, 1 ).m_ConstantSlot, sizeof( pPointer ) );
	EXPECT_EQ( d.Instruction( c, 1 ).m_nCode, Code::GET_CONST );
	EXPECT_EQ( pPointer, d.m_Def.m_ConstantStorage.Base() + d.m_Def.m_Constants[ nVec ].m_nStorageOffset );
	EXPECT_EQ( d.Instruction( c, 2 ).m_nCode, Code::NOP );
	// The third instruction became NOP through its wrong register type, and its slot must then be
	// all zero, with neither a value nor an address left in it.
	const uint8_t kZero[ 8 ] = {};
	EXPECT_EQ( memcmp( d.Instruction( c, 2 ).m_ConstantSlot, kZero, 8 ), 0 ) << "a NOP carries no run-time words";
}

// A code without an entry in the instruction table has no known operands, so nothing about it can
// be checked, and it is passed through unchanged instead of becoming NOP.
TEST( PostLoadSpecialise, CodesPastTheTableAreLeftAlone )
{
	CDefinition d;
	const int c = d.AddChunk( { Type( ZVAL_INT ) } );
	// Register 7 is far outside this chunk's single register. A known code would become NOP for
	// that, so keeping 125 shows that its operands are not looked at.
	d.Add( c, Code( 125 ), 7, 7, 7 );
	// The largest 16-bit value checks that a code far past the end is not used to index the table.
	d.Add( c, Code( 0xFFFF ) );
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_EQ( int( d.Instruction( c, 0 ).m_nCode ), 125 );
	EXPECT_EQ( int( d.Instruction( c, 1 ).m_nCode ), 0xFFFF );
}

} // namespace
