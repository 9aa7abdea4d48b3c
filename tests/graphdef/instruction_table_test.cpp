// The instruction table: names and their lookup, ranges, the generic code, operand types and print forms of typed
// codes, the operands of the serialized codes, and the enumeration as the schema service receives it.
#include <cstring>
#include <string>
#include <string_view>

#include "engine/schema_service.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

using Code = ZeltoInstructionCode_t;

// Goes from code to name and back to the code. The round trip also proves the names unique: if two
// rows shared one, the lookup could return only one of them and the other index would fail.
TEST( InstructionTable, EveryCodeIsFoundByItsExactNameOnly )
{
	for ( int i = 0; i < ZELTO_INSTRUCTION_CODE_COUNT; ++i )
	{
		const char *pszName = ZeltoInstructionCodeName( Code( i ) );
		ASSERT_NE( pszName, nullptr ) << i;
		// For code 0 this starting value already equals the expected answer, so the lookup's
		// return value has to be asserted as well as the code it stores.
		Code nFound = Code::INVALID;
		ASSERT_TRUE( ZeltoFindInstructionCodeByName( pszName, &nFound ) ) << pszName;
		EXPECT_EQ( int( nFound ), i ) << pszName;
	}
	// Near misses of real names: wrong case, a space at either end, digits, a mere beginning of
	// ZELTO_CALL_SYNC, and real names with one character too many. Digits are refused here
	// although the node conversion accepts them, so that reading is not part of the name lookup.
	const char *const kNotNames[] = { "nop", "Nop", "NOP ", " NOP", "", "9", "ZELTO_CALL", "GET_CONST_INLINE_STORAGE_", "ADD_INT\x01" };
	for ( const char *pszText : kNotNames )
	{
		// A start value other than INVALID shows that a failed lookup does not write to its
		// output; had it been INVALID, a lookup that reset the output would go unnoticed.
		Code nFound = Code::RETURN_VOID;
		EXPECT_FALSE( ZeltoFindInstructionCodeByName( pszText, &nFound ) ) << pszText;
		EXPECT_EQ( nFound, Code::RETURN_VOID ) << "left alone";
	}
	// A null text must be refused before either pointer is used, since the output pointer is null
	// too.
	EXPECT_FALSE( ZeltoFindInstructionCodeByName( nullptr, nullptr ) );
	// Values past the last row give null from both the row and the name lookup, so a caller with
	// an unchecked code has to test the result before using it.
	EXPECT_EQ( ZeltoGetInstructionInfo( Code( 125 ) ), nullptr );
	EXPECT_EQ( ZeltoInstructionCodeName( Code( 0xFFFF ) ), nullptr );
}

// Pins names to numbers, since inserting or reordering a row would shift the codes after it. The
// rows touch the edges of the ranges: 0 and 42 are serialized, 43 is the end marker, 44 and 123
// are typed, and 124 is the constant held in the instruction.
TEST( InstructionTable, ValuesAndRangesAreTheStoredOnes )
{
	struct Case
	{
		const char *m_pszName;
		int m_nValue;
		ZeltoInstructionRange_t m_nRange;
	} cases[] = {
		{ "INVALID", 0, ZELTO_IRANGE_SERIALIZED },
		{ "NOP", 4, ZELTO_IRANGE_SERIALIZED },
		{ "ZELTO_CALL_SYNC", 9, ZELTO_IRANGE_SERIALIZED },
		{ "GET_CONST", 19, ZELTO_IRANGE_SERIALIZED },
		{ "ADD", 25, ZELTO_IRANGE_SERIALIZED },
		{ "SET_BLACKBOARD_REFERENCE", 42, ZELTO_IRANGE_SERIALIZED },
		{ "LAST_SERIALIZED_CODE", 43, ZELTO_IRANGE_END_MARKER },
		{ "NEGATE_INT", 44, ZELTO_IRANGE_TYPED },
		{ "ADD_FLOAT_GAMETIME", 58, ZELTO_IRANGE_TYPED },
		{ "SUB_GAMETIME", 67, ZELTO_IRANGE_TYPED },
		{ "DIV_FLOAT", 70, ZELTO_IRANGE_TYPED },
		{ "EQ_GAMETIME", 95, ZELTO_IRANGE_TYPED },
		{ "NE_GAMETIME", 112, ZELTO_IRANGE_TYPED },
		{ "SCALE_VEC3", 113, ZELTO_IRANGE_TYPED },
		{ "SCALE_INV_VEC4", 118, ZELTO_IRANGE_TYPED },
		{ "ELEMENT_ACCESS_COLOR_RGB", 123, ZELTO_IRANGE_TYPED },
		{ "GET_CONST_INLINE_STORAGE", 124, ZELTO_IRANGE_INLINE_CONSTANT },
	};
	for ( const Case &c : cases )
	{
		// Left uninitialized on purpose of the flow below: it is read only after the assertion has
		// confirmed that the lookup succeeded and filled it.
		Code nCode;
		ASSERT_TRUE( ZeltoFindInstructionCodeByName( c.m_pszName, &nCode ) ) << c.m_pszName;
		EXPECT_EQ( int( nCode ), c.m_nValue ) << c.m_pszName;
		EXPECT_EQ( ZeltoGetInstructionInfo( nCode )->m_nRange, c.m_nRange ) << c.m_pszName;
	}
}

TEST( InstructionTable, TypedCodesNameTheirGenericCodeAndOperandTypes )
{
	struct Case
	{
		Code m_nCode;
		Code m_nGeneric;
		// ZVAL_VOID fills a column that names no type, such as the right side of a negation. The
		// result need not match the operands: subtracting two world-space vectors gives a plain
		// ZVAL_VEC3, subtracting two game times gives a float, and the comparisons give a bool.
		ZeltoValueType_t m_nLeft, m_nLeftAlt, m_nRight, m_nResult;
	} cases[] = {
		{ Code::NEGATE_VEC3, Code::NEGATE, ZVAL_VEC3, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID, ZVAL_VOID },
		{ Code::ADD_INT, Code::ADD, ZVAL_INT, ZVAL_VOID, ZVAL_INT, ZVAL_INT },
		{ Code::ADD_VEC3_VEC3WS, Code::ADD, ZVAL_VEC3, ZVAL_VOID, ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3_WORLDSPACE },
		{ Code::SUB_VEC3WS_VEC3WS, Code::SUB, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID, ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3 },
		{ Code::SUB_GAMETIME, Code::SUB, ZVAL_GAMETIME, ZVAL_VOID, ZVAL_GAMETIME, ZVAL_FLOAT },
		{ Code::LTE_GAMETIME, Code::LTE, ZVAL_GAMETIME, ZVAL_VOID, ZVAL_GAMETIME, ZVAL_BOOL },
		{ Code::EQ_PANEL_HANDLE, Code::EQ, ZVAL_LUMORA_PANEL_HANDLE, ZVAL_VOID, ZVAL_LUMORA_PANEL_HANDLE, ZVAL_BOOL },
		{ Code::NE_ARRAY, Code::NE, ZVAL_ARRAY, ZVAL_VOID, ZVAL_ARRAY, ZVAL_BOOL },
		{ Code::SCALE_INV_VEC2, Code::SCALE_INV, ZVAL_VEC2, ZVAL_VOID, ZVAL_FLOAT, ZVAL_VEC2 },
		{ Code::ELEMENT_ACCESS_VEC3WS, Code::ELEMENT_ACCESS, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID, ZVAL_INT, ZVAL_FLOAT },
		{ Code::ELEMENT_ACCESS_COLOR_RGB, Code::ELEMENT_ACCESS, ZVAL_COLOR_RGB, ZVAL_VOID, ZVAL_INT, ZVAL_INT },
		{ Code::GET_CONST_INLINE_STORAGE, Code::GET_CONST, ZVAL_VOID, ZVAL_VOID, ZVAL_VOID, ZVAL_VOID },
	};
	for ( const Case &c : cases )
	{
		// The row is dereferenced without a null check, so a code added to the cases must lie
		// inside the table.
		const ZeltoInstructionInfo_t &row = *ZeltoGetInstructionInfo( c.m_nCode );
		EXPECT_EQ( row.m_nGenericCode, c.m_nGeneric ) << row.m_pszName;
		EXPECT_EQ( row.m_nLeftType, c.m_nLeft ) << row.m_pszName;
		EXPECT_EQ( row.m_nLeftTypeAlt, c.m_nLeftAlt ) << row.m_pszName;
		EXPECT_EQ( row.m_nRightType, c.m_nRight ) << row.m_pszName;
		EXPECT_EQ( row.m_nResultType, c.m_nResult ) << row.m_pszName;
		// A typed code reads the operands of the code it replaces.
		const ZeltoInstructionInfo_t &generic = *ZeltoGetInstructionInfo( c.m_nGeneric );
		EXPECT_EQ( row.m_nOperands, generic.m_nOperands ) << row.m_pszName;
		EXPECT_EQ( row.m_nFamily, generic.m_nFamily ) << row.m_pszName;
		EXPECT_TRUE( row.IsTyped() );
		// A generic code is never itself typed in these cases, so a single step through
		// m_nGenericCode reaches the end and no chain has to be followed.
		EXPECT_FALSE( generic.IsTyped() );
		// It prints as its generic code, except the constant held in the instruction, which says so.
		const bool bOwnPrintForm = c.m_nCode == Code::GET_CONST_INLINE_STORAGE;
		// The formats are compared by content, not by address. For ADD_INT the two texts must be
		// equal, as !bOwnPrintForm is true; for GET_CONST_INLINE_STORAGE they must differ, though
		// the argument count checked next stays the same.
		EXPECT_EQ( std::string_view( row.m_Print.m_pszFormat ) == generic.m_Print.m_pszFormat, !bOwnPrintForm ) << row.m_pszName;
		EXPECT_EQ( row.m_Print.m_nArgCount, generic.m_Print.m_nArgCount ) << row.m_pszName;
	}

	// Every generic code of the specialising families has typed codes; no other generic code has any.
	int nTypedPerGeneric[ 44 ] = {};
	// Counts each typed row under its generic code, so ADD_INT adds one to slot 25. The 44 slots
	// cover codes 0 to 43, and a typed row naming a generic code above 43 would write past the
	// array.
	for ( const ZeltoInstructionInfo_t &row : g_ZeltoInstructions )
	{
		if ( row.IsTyped() )
			++nTypedPerGeneric[ int( row.m_nGenericCode ) ];
	}
	// Pairs of generic code and number of typed codes. A new typed code needs its count raised
	// here, or a new pair if its generic code had none before.
	const int kExpected[][ 2 ] = { { int( Code::NEGATE ), 5 }, { int( Code::ADD ), 10 }, { int( Code::SUB ), 9 }, { int( Code::MUL ), 2 },
		{ int( Code::DIV ), 1 }, { int( Code::MOD ), 2 }, { int( Code::LT ), 3 }, { int( Code::LTE ), 3 }, { int( Code::EQ ), 17 },
		{ int( Code::NE ), 17 }, { int( Code::SCALE ), 3 }, { int( Code::SCALE_INV ), 3 }, { int( Code::ELEMENT_ACCESS ), 5 },
		{ int( Code::GET_CONST ), 1 } };
	int nListed = 0;
	for ( const auto &expected : kExpected )
	{
		EXPECT_EQ( nTypedPerGeneric[ expected[ 0 ] ], expected[ 1 ] ) << ZeltoInstructionCodeName( Code( expected[ 0 ] ) );
		nListed += expected[ 1 ];
	}
	// The listed counts add up to 81, which is 125 codes less the 44 generic and marker codes.
	// With all codes from 44 to 124 accounted for, none is left for a generic code outside the
	// list.
	EXPECT_EQ( nListed, ZELTO_INSTRUCTION_CODE_COUNT - 44 );
}

TEST( InstructionTable, SerializedCodesUseTheirOperandFields )
{
	struct Case
	{
		Code m_nCode;
		// A set of flags compared as a whole, so a flag too many in the table fails just as a
		// missing one does.
		uint16_t m_nOperands;
		ZeltoInstructionFamily_t m_nFamily;
	} cases[] = {
		{ Code::RETURN_VALUE, ZELTO_OPERAND_R0_IN, ZELTO_IFAMILY_PLAIN },
		{ Code::JUMP, ZELTO_OPERAND_DEST_INSTRUCTION, ZELTO_IFAMILY_PLAIN },
		{ Code::JUMP_COND, ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_DEST_INSTRUCTION, ZELTO_IFAMILY_CONDITION },
		{ Code::CHUNK_LEAP_COND, ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_CHUNK, ZELTO_IFAMILY_CONDITION },
		{ Code::ZELTO_CALL_SYNC, ZELTO_OPERAND_CHUNK | ZELTO_OPERAND_DEST_INSTRUCTION | ZELTO_OPERAND_CALL_INFO, ZELTO_IFAMILY_PLAIN },
		{ Code::LIBRARY_INVOKE, ZELTO_OPERAND_INVOKE, ZELTO_IFAMILY_INVOKE },
		{ Code::GET_VAR_DETACH, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_VAR, ZELTO_IFAMILY_GET_VAR },
		// R1 of the array store is carried, never read.
		{ Code::SET_VAR_ARRAY_ELEMENT_1D, ZELTO_OPERAND_VAR | ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_R2, ZELTO_IFAMILY_SET_VAR_ARRAY_ELEMENT },
		{ Code::GET_CONST, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_CONST, ZELTO_IFAMILY_GET_CONST },
		{ Code::GET_DOMAIN_VALUE, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_DOMAIN_VALUE, ZELTO_IFAMILY_GET_DOMAIN_VALUE },
		{ Code::NOT, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R1, ZELTO_IFAMILY_NOT },
		{ Code::MOD, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R1 | ZELTO_OPERAND_R2, ZELTO_IFAMILY_BINARY },
		{ Code::OR, ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R1 | ZELTO_OPERAND_R2, ZELTO_IFAMILY_LOGICAL },
		{ Code::SET_BLACKBOARD_REFERENCE, ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_BLACKBOARD_REFERENCE, ZELTO_IFAMILY_BLACKBOARD },
		{ Code::LAST_SERIALIZED_CODE, ZELTO_OPERAND_NONE, ZELTO_IFAMILY_PLAIN },
	};
	for ( const Case &c : cases )
	{
		const ZeltoInstructionInfo_t &row = *ZeltoGetInstructionInfo( c.m_nCode );
		EXPECT_EQ( row.m_nOperands, c.m_nOperands ) << row.m_pszName;
		EXPECT_EQ( row.m_nFamily, c.m_nFamily ) << row.m_pszName;
		// A serialized code is its own generic code, the end marker included, so m_nGenericCode
		// can be read for these rows without a special case.
		EXPECT_EQ( row.m_nGenericCode, c.m_nCode );
	}
	EXPECT_TRUE( ZeltoIsInstructionOperatorType( ZVAL_TEST_HANDLE ) );
	EXPECT_FALSE( ZeltoIsInstructionOperatorType( ZVAL_TRANSFORM ) );
	// Float with game time counts as a mixed pair, in line with the typed code ADD_FLOAT_GAMETIME;
	// int with float does not, so an addition of those two has no such typed form to go to.
	EXPECT_TRUE( ZeltoIsInstructionMixedPair( ZVAL_FLOAT, ZVAL_GAMETIME ) );
	EXPECT_FALSE( ZeltoIsInstructionMixedPair( ZVAL_INT, ZVAL_FLOAT ) );
}

TEST( InstructionTable, TheEnumerationIsPublishedWithEveryCodeInValueOrder )
{
	CSchemaService &service = testkit::ModuleSchema();
	const SchemaEnumInfo_t *pEnum = ZeltoGetSchemaTypeScope()->FindEnumInfo( "ZeltoInstructionCode_t" );
	ASSERT_NE( pEnum, nullptr );
	EXPECT_EQ( service.GetRegistrationScope( pEnum ), "zelto_runtime_lib" );
	// Two bytes, the width behind the 65535 limit and the wrapping of larger numbers in the node
	// conversion.
	EXPECT_EQ( pEnum->m_nSize, 2 );
	// Asserted before the loop, because the loop indexes the enumerator array up to the table's
	// count and a shorter array would be read past its end.
	ASSERT_EQ( pEnum->m_nEnumeratorCount, ZELTO_INSTRUCTION_CODE_COUNT );
	for ( int i = 0; i < ZELTO_INSTRUCTION_CODE_COUNT; ++i )
	{
		const SchemaEnumeratorInfo_t &row = pEnum->m_pEnumerators[ i ];
		EXPECT_EQ( row.m_nValue, i );
		EXPECT_STREQ( row.m_pszName, g_ZeltoInstructions[ i ].m_pszName );
		EXPECT_EQ( row.m_nMetadataCount, 0 );
		// Compared by address: the search must return this very row of the published array, which
		// also fails if an earlier enumerator has the same name.
		EXPECT_EQ( ZeltoSchemaFindEnumerator( pEnum, row.m_pszName ), &row );
	}
}

} // namespace
