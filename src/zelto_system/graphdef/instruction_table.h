// The instruction set: the 125 codes of ZeltoInstructionCode_t and the one table that describes them. The document
// loader and saver, the post-load checks and specialisation, the interpreter and the debug dump all read this table;
// none of them keeps a list of codes of its own.
//
// Rules to keep:
//  - values are stored in graph definitions: 0 to 124 in one run without gaps, never renumbered;
//  - the enumerator names are the texts documents carry (exact, case-sensitive);
//  - 0 to 42 are the serialized codes, 43 the end marker of that range (a real enumerator that names no operation),
//    44 to 123 typed codes made by the post-load pass from a generic code once the operand types are known, 124 the
//    GET_CONST whose value is held in the instruction itself;
//  - a typed code keeps the operand fields of its generic code; it only adds what the operand types are;
//  - a code outside the table (125 and up) has no row: ZeltoGetInstructionInfo answers null for it.
#pragma once

#include <cstdint>

#include "zelto_system/values/value_type.h"

// Which operand fields of ZGDInstruction_t an operation uses. Fields without a bit keep their defaults and nothing
// reads them (except the debug dump, which may show them).
enum ZeltoInstructionOperand_t : uint16_t
{
	ZELTO_OPERAND_NONE = 0,
	ZELTO_OPERAND_R0_OUT = 1u << 0, // m_nReg0 receives the result
	ZELTO_OPERAND_R0_IN = 1u << 1,  // m_nReg0 is read (a condition, a returned or stored value)
	ZELTO_OPERAND_R1 = 1u << 2,     // m_nReg1 is read (the left or single operand)
	ZELTO_OPERAND_R2 = 1u << 3,     // m_nReg2 is read (the right operand or an index)
	ZELTO_OPERAND_VAR = 1u << 4,    // m_nVar
	ZELTO_OPERAND_INVOKE = 1u << 5, // m_nInvokeBindingIndex
	ZELTO_OPERAND_CHUNK = 1u << 6,  // m_nChunk
	// m_nDestInstruction: an instruction of the chunk m_nChunk names when the code uses it, else of the
	// instruction's own chunk.
	ZELTO_OPERAND_DEST_INSTRUCTION = 1u << 7,
	ZELTO_OPERAND_CALL_INFO = 1u << 8,            // m_nCallInfoIndex
	ZELTO_OPERAND_CONST = 1u << 9,                // m_nConstIdx
	ZELTO_OPERAND_DOMAIN_VALUE = 1u << 10,        // m_nDomainValueIdx
	ZELTO_OPERAND_BLACKBOARD_REFERENCE = 1u << 11, // m_nBlackboardReferenceIdx

	ZELTO_OPERAND_REGISTERS = ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_R1 | ZELTO_OPERAND_R2,
	ZELTO_OPERAND_UNARY = ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R1,
	ZELTO_OPERAND_BINARY = ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R1 | ZELTO_OPERAND_R2,
	ZELTO_OPERAND_CALL = ZELTO_OPERAND_CHUNK | ZELTO_OPERAND_DEST_INSTRUCTION | ZELTO_OPERAND_CALL_INFO,
};

// How the post-load pass treats a generic code: the check it makes (a failed check gives NOP) or the family of
// typed codes it chooses from. Typed codes carry the family of their generic code.
enum ZeltoInstructionFamily_t : uint8_t
{
	ZELTO_IFAMILY_PLAIN,                 // left as it is
	ZELTO_IFAMILY_CONDITION,             // R0 must be a bool
	ZELTO_IFAMILY_INVOKE,                // the invoke binding must resolve
	ZELTO_IFAMILY_SET_VAR,               // R0 assignable to the variable
	ZELTO_IFAMILY_GET_VAR,               // the variable assignable to R0
	ZELTO_IFAMILY_SET_VAR_ARRAY_ELEMENT, // an array variable, R0 assignable to its element, R2 an int, not observable
	ZELTO_IFAMILY_SET_VAR_OBSERVABLE,    // R0 assignable to the variable, which is observable
	ZELTO_IFAMILY_GET_CONST,             // the constant assignable to R0; small values move into the instruction
	ZELTO_IFAMILY_GET_ARRAY_ELEMENT,     // R1 an array whose element R0 is assignable to, R2 an int
	ZELTO_IFAMILY_GET_DOMAIN_VALUE,      // the domain value's required type equals R0's
	ZELTO_IFAMILY_NOT,                   // R0 and R1 bools
	ZELTO_IFAMILY_LOGICAL,               // R0, R1 and R2 bools; stays generic
	ZELTO_IFAMILY_BLACKBOARD,            // the blackboard reference exists
	ZELTO_IFAMILY_NEGATE,                // R0 and R1 of equal types, typed by that type
	ZELTO_IFAMILY_BINARY,                // typed by the types of R1 and R2, R0 of the result type
	ZELTO_IFAMILY_SCALE,                 // typed by R1's type, with R2 a float and R0 of R1's type
	ZELTO_IFAMILY_ELEMENT_ACCESS,        // typed by R1's type, with R2 an int and R0 of the component's type
};

// Where a code lies in the enumeration.
enum ZeltoInstructionRange_t : uint8_t
{
	ZELTO_IRANGE_SERIALIZED,      // 0 to 42: the codes documents carry
	ZELTO_IRANGE_END_MARKER,      // 43
	ZELTO_IRANGE_TYPED,           // 44 to 123
	ZELTO_IRANGE_INLINE_CONSTANT, // 124
};

// What the debug dump prints for one conversion of a print form: an operand field or a number taken from the record
// it names ("%d"), or a text derived from it ("%s").
enum class ZeltoInstructionPrintArg_t : uint8_t
{
	R0,                        // %d m_nReg0
	R1,                        // %d m_nReg1
	R2,                        // %d m_nReg2
	DEST,                      // %d m_nDestInstruction
	CHUNK,                     // %d m_nChunk
	VAR,                       // %d m_nVar
	VAR_NAME,                  // %s the variable's name
	CALL_INFO_TEXT,            // %s the text of the call info m_nCallInfoIndex
	INVOKE_CELL,               // %d the m_nCellIndex of the invoke binding m_nInvokeBindingIndex
	INVOKE_CELL_EDITOR_ID,     // %d that cell's m_nEditorNodeID (-1 for a null cell)
	INVOKE_NULL_CELL,          // %s "NULL CELL " for a null cell, else the empty text
	INVOKE_TEXT,               // %s the text of the invoke binding
	CONST,                     // %d m_nConstIdx
	CONST_TEXT,                // %s the constant's value as document text
	DOMAIN_VALUE,              // %d m_nDomainValueIdx
	DOMAIN_VALUE_TEXT,         // %s the text of the domain value
	BLACKBOARD_REFERENCE,      // %d m_nBlackboardReferenceIdx
	BLACKBOARD_REFERENCE_TEXT, // %s the text of the blackboard reference
	R0_TYPE,                   // %s the type text of register R0
	R1_TYPE,                   // %s the type text of register R1
};

// True for the arguments printed with "%s".
constexpr bool ZeltoInstructionPrintArgIsText( ZeltoInstructionPrintArg_t nArg )
{
	using enum ZeltoInstructionPrintArg_t;
	return nArg == VAR_NAME || nArg == CALL_INFO_TEXT || nArg == INVOKE_NULL_CELL || nArg == INVOKE_TEXT || nArg == CONST_TEXT
		|| nArg == DOMAIN_VALUE_TEXT || nArg == BLACKBOARD_REFERENCE_TEXT || nArg == R0_TYPE || nArg == R1_TYPE;
}

// How the debug dump prints an instruction: a format whose only conversions are "%d" and "%s" ("%%" prints one
// percent sign), and the argument of each conversion in order (checked against the format at compile time).
struct ZeltoInstructionPrintForm_t
{
	static constexpr int MAX_ARGS = 5;
	const char *m_pszFormat;
	uint8_t m_nArgCount;
	ZeltoInstructionPrintArg_t m_Args[ MAX_ARGS ];
};

// The table. Generic rows: G( name, family, operands, print form ). Typed rows: T( name, generic code, left type,
// other left type, right type, result type [, print form] ): the type ids of R1, R1 alternatively, R2 and the type
// id R0 must have, ZVAL_VOID where the specialisation looks at no type there; a typed code prints as its generic
// code unless it has a print form of its own.
// clang-format off
#define ZELTO_INSTRUCTION_CODES( G, T ) \
	G( INVALID,                  ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_NONE, \
		Print( "[INVALID]" ) ) \
	G( IMMEDIATE_HALT,           ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_NONE, \
		Print( "[IMMEDIATE_HALT]" ) ) \
	G( RETURN_VOID,              ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_NONE, \
		Print( "[RETURN]" ) ) \
	G( RETURN_VALUE,             ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_R0_IN, \
		Print( "[RETURN R%d]", R0 ) ) \
	G( NOP,                      ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_NONE, \
		Print( "[NOP]" ) ) \
	G( JUMP,                     ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_DEST_INSTRUCTION, \
		Print( "Jump to Instr I%d", DEST ) ) \
	G( JUMP_COND,                ZELTO_IFAMILY_CONDITION,             ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_DEST_INSTRUCTION, \
		Print( "If (R%d) Jump to Instr I%d", R0, DEST ) ) \
	G( CHUNK_LEAP,               ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_CHUNK, \
		Print( "Leap to Chunk C%d", CHUNK ) ) \
	G( CHUNK_LEAP_COND,          ZELTO_IFAMILY_CONDITION,             ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_CHUNK, \
		Print( "If (R%d) Leap to Chunk C%d", R0, CHUNK ) ) \
	G( ZELTO_CALL_SYNC,          ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_CALL, \
		Print( "Call C%d:I%d (%s)", CHUNK, DEST, CALL_INFO_TEXT ) ) \
	G( ZELTO_CALL_ASYNC_FIRE,    ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_CALL, \
		Print( "Async Fire C%d:I%d", CHUNK, DEST ) ) \
	G( CELL_INVOKE,              ZELTO_IFAMILY_INVOKE,                ZELTO_OPERAND_INVOKE, \
		Print( "Invoke Cell%d [eid=%d] %s%s", INVOKE_CELL, INVOKE_CELL_EDITOR_ID, INVOKE_NULL_CELL, INVOKE_TEXT ) ) \
	G( LIBRARY_INVOKE,           ZELTO_IFAMILY_INVOKE,                ZELTO_OPERAND_INVOKE, \
		Print( "Invoke Lib %s", INVOKE_TEXT ) ) \
	G( SET_VAR,                  ZELTO_IFAMILY_SET_VAR,               ZELTO_OPERAND_VAR | ZELTO_OPERAND_R0_IN, \
		Print( "SetVar V%d (%s) <- R%d", VAR, VAR_NAME, R0 ) ) \
	G( GET_VAR,                  ZELTO_IFAMILY_GET_VAR,               ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_VAR, \
		Print( "GetVar R%d <- V%d (%s)", R0, VAR, VAR_NAME ) ) \
	G( GET_VAR_DETACH,           ZELTO_IFAMILY_GET_VAR,               ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_VAR, \
		Print( "GetVar R%d <=MOVE*V%d (%s)", R0, VAR, VAR_NAME ) ) \
	G( DETACH_REGISTER,          ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_R0_OUT, \
		Print( "Detach R%d", R0 ) ) \
	/* R1 is carried but only the dump shows it. */ \
	G( SET_VAR_ARRAY_ELEMENT_1D, ZELTO_IFAMILY_SET_VAR_ARRAY_ELEMENT, ZELTO_OPERAND_VAR | ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_R2, \
		Print( "SetVarArrayElement1D V%d (%s) [ R%d ] <- R%d R%d", VAR, VAR_NAME, R2, R0, R1 ) ) \
	G( SET_VAR_OBSERVABLE,       ZELTO_IFAMILY_SET_VAR_OBSERVABLE,    ZELTO_OPERAND_VAR | ZELTO_OPERAND_R0_IN, \
		Print( "SetVar V%d (%s) <- R%d [*OBSERVABLE*]", VAR, VAR_NAME, R0 ) ) \
	G( GET_CONST,                ZELTO_IFAMILY_GET_CONST,             ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_CONST, \
		Print( "GetConst R%d <- C%d (%s)", R0, CONST, CONST_TEXT ) ) \
	G( GET_ARRAY_ELEMENT,        ZELTO_IFAMILY_GET_ARRAY_ELEMENT,     ZELTO_OPERAND_BINARY, \
		Print( "GetArrayElement R%d <- R%d[ R%d ]", R0, R1, R2 ) ) \
	G( GET_DOMAIN_VALUE,         ZELTO_IFAMILY_GET_DOMAIN_VALUE,      ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_DOMAIN_VALUE, \
		Print( "GetDomainValue R%d <- DV%d (%s)", R0, DOMAIN_VALUE, DOMAIN_VALUE_TEXT ) ) \
	G( COPY,                     ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_UNARY, \
		Print( "Copy R%d <- R%d", R0, R1 ) ) \
	G( NOT,                      ZELTO_IFAMILY_NOT,                   ZELTO_OPERAND_UNARY, \
		Print( "Not R%d <- !R%d", R0, R1 ) ) \
	G( NEGATE,                   ZELTO_IFAMILY_NEGATE,                ZELTO_OPERAND_UNARY, \
		Print( "Neg R%d <- -R%d", R0, R1 ) ) \
	G( ADD,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Add R%d <- R%d + R%d", R0, R1, R2 ) ) \
	G( SUB,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Sub R%d <- R%d - R%d", R0, R1, R2 ) ) \
	G( MUL,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Mul R%d <- R%d * R%d", R0, R1, R2 ) ) \
	G( DIV,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Div R%d <- R%d / R%d", R0, R1, R2 ) ) \
	G( MOD,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Mod R%d <- R%d %% R%d", R0, R1, R2 ) ) \
	G( LT,                       ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Less R%d <- R%d < R%d", R0, R1, R2 ) ) \
	G( LTE,                      ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "LessEq R%d <- R%d <= R%d", R0, R1, R2 ) ) \
	G( EQ,                       ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Eq R%d <- R%d == R%d", R0, R1, R2 ) ) \
	G( NE,                       ZELTO_IFAMILY_BINARY,                ZELTO_OPERAND_BINARY, \
		Print( "Neq R%d <- R%d != R%d", R0, R1, R2 ) ) \
	G( AND,                      ZELTO_IFAMILY_LOGICAL,               ZELTO_OPERAND_BINARY, \
		Print( "And R%d <- R%d && R%d", R0, R1, R2 ) ) \
	G( OR,                       ZELTO_IFAMILY_LOGICAL,               ZELTO_OPERAND_BINARY, \
		Print( "Or R%d <- R%d || R%d", R0, R1, R2 ) ) \
	G( SCALE,                    ZELTO_IFAMILY_SCALE,                 ZELTO_OPERAND_BINARY, \
		Print( "Scale R%d <- R%d * R%d", R0, R1, R2 ) ) \
	G( SCALE_INV,                ZELTO_IFAMILY_SCALE,                 ZELTO_OPERAND_BINARY, \
		Print( "Scale INV R%d <- R%d / R%d", R0, R1, R2 ) ) \
	G( ELEMENT_ACCESS,           ZELTO_IFAMILY_ELEMENT_ACCESS,        ZELTO_OPERAND_BINARY, \
		Print( "Element Access R%d <- R%d[R%d]", R0, R1, R2 ) ) \
	G( CONVERT_VALUE,            ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_UNARY, \
		Print( "Convert %s R%d <- %s R%d", R0_TYPE, R0, R1_TYPE, R1 ) ) \
	G( REINTERPRET_INSTANCE,     ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_UNARY, \
		Print( "Reinterpret Instance %s R%d <- %s R%d", R0_TYPE, R0, R1_TYPE, R1 ) ) \
	G( GET_BLACKBOARD_REFERENCE, ZELTO_IFAMILY_BLACKBOARD,            ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_BLACKBOARD_REFERENCE, \
		Print( "GetBlackboardReference R%d <- BR%d (%s)", R0, BLACKBOARD_REFERENCE, BLACKBOARD_REFERENCE_TEXT ) ) \
	G( SET_BLACKBOARD_REFERENCE, ZELTO_IFAMILY_BLACKBOARD,            ZELTO_OPERAND_R0_IN | ZELTO_OPERAND_BLACKBOARD_REFERENCE, \
		Print( "SetBlackboardReference BR%d (%s) <- R%d ", BLACKBOARD_REFERENCE, BLACKBOARD_REFERENCE_TEXT, R0 ) ) \
	G( LAST_SERIALIZED_CODE,     ZELTO_IFAMILY_PLAIN,                 ZELTO_OPERAND_NONE, \
		Print( "[INVALID]" ) ) \
	T( NEGATE_INT,               NEGATE,         ZVAL_INT,             ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID ) \
	T( NEGATE_FLOAT,             NEGATE,         ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID ) \
	T( NEGATE_VEC2,              NEGATE,         ZVAL_VEC2,            ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID ) \
	T( NEGATE_VEC3,              NEGATE,         ZVAL_VEC3,            ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VOID ) \
	T( NEGATE_VEC4,              NEGATE,         ZVAL_VEC4,            ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID ) \
	T( ADD_INT,                  ADD,            ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_INT ) \
	T( ADD_FLOAT,                ADD,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_FLOAT ) \
	T( ADD_STRING,               ADD,            ZVAL_STRING,          ZVAL_VOID,            ZVAL_STRING,          ZVAL_STRING ) \
	T( ADD_VEC2,                 ADD,            ZVAL_VEC2,            ZVAL_VOID,            ZVAL_VEC2,            ZVAL_VEC2 ) \
	T( ADD_VEC3,                 ADD,            ZVAL_VEC3,            ZVAL_VOID,            ZVAL_VEC3,            ZVAL_VEC3 ) \
	T( ADD_VEC3WS_VEC3,          ADD,            ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VEC3,            ZVAL_VEC3_WORLDSPACE ) \
	T( ADD_VEC3_VEC3WS,          ADD,            ZVAL_VEC3,            ZVAL_VOID,            ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3_WORLDSPACE ) \
	T( ADD_VEC4,                 ADD,            ZVAL_VEC4,            ZVAL_VOID,            ZVAL_VEC4,            ZVAL_VEC4 ) \
	T( ADD_GAMETIME_FLOAT,       ADD,            ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_GAMETIME ) \
	T( ADD_FLOAT_GAMETIME,       ADD,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_GAMETIME ) \
	T( SUB_INT,                  SUB,            ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_INT ) \
	T( SUB_FLOAT,                SUB,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_FLOAT ) \
	T( SUB_VEC2,                 SUB,            ZVAL_VEC2,            ZVAL_VOID,            ZVAL_VEC2,            ZVAL_VEC2 ) \
	T( SUB_VEC3,                 SUB,            ZVAL_VEC3,            ZVAL_VOID,            ZVAL_VEC3,            ZVAL_VEC3 ) \
	T( SUB_VEC3WS_VEC3,          SUB,            ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VEC3,            ZVAL_VEC3_WORLDSPACE ) \
	T( SUB_VEC3WS_VEC3WS,        SUB,            ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VEC3_WORLDSPACE, ZVAL_VEC3 ) \
	T( SUB_VEC4,                 SUB,            ZVAL_VEC4,            ZVAL_VOID,            ZVAL_VEC4,            ZVAL_VEC4 ) \
	T( SUB_GAMETIME_FLOAT,       SUB,            ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_GAMETIME ) \
	T( SUB_GAMETIME,             SUB,            ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_FLOAT ) \
	T( MUL_INT,                  MUL,            ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_INT ) \
	T( MUL_FLOAT,                MUL,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_FLOAT ) \
	T( DIV_FLOAT,                DIV,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_FLOAT ) \
	T( MOD_INT,                  MOD,            ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_INT ) \
	T( MOD_FLOAT,                MOD,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_FLOAT ) \
	T( LT_INT,                   LT,             ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_BOOL ) \
	T( LT_FLOAT,                 LT,             ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_BOOL ) \
	T( LT_GAMETIME,              LT,             ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_BOOL ) \
	T( LTE_INT,                  LTE,            ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_BOOL ) \
	T( LTE_FLOAT,                LTE,            ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_BOOL ) \
	T( LTE_GAMETIME,             LTE,            ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_BOOL ) \
	T( EQ_BOOL,                  EQ,             ZVAL_BOOL,            ZVAL_VOID,            ZVAL_BOOL,            ZVAL_BOOL ) \
	T( EQ_INT,                   EQ,             ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_BOOL ) \
	T( EQ_FLOAT,                 EQ,             ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_BOOL ) \
	T( EQ_VEC2,                  EQ,             ZVAL_VEC2,            ZVAL_VOID,            ZVAL_VEC2,            ZVAL_BOOL ) \
	T( EQ_VEC3,                  EQ,             ZVAL_VEC3,            ZVAL_VOID,            ZVAL_VEC3,            ZVAL_BOOL ) \
	T( EQ_VEC3WS,                EQ,             ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VEC3_WORLDSPACE, ZVAL_BOOL ) \
	T( EQ_VEC4,                  EQ,             ZVAL_VEC4,            ZVAL_VOID,            ZVAL_VEC4,            ZVAL_BOOL ) \
	T( EQ_STRING,                EQ,             ZVAL_STRING,          ZVAL_VOID,            ZVAL_STRING,          ZVAL_BOOL ) \
	T( EQ_ENTITY_NAME,           EQ,             ZVAL_ENTITY_NAME,     ZVAL_VOID,            ZVAL_ENTITY_NAME,     ZVAL_BOOL ) \
	T( EQ_SCHEMA_ENUM,           EQ,             ZVAL_SCHEMA_ENUM,     ZVAL_VOID,            ZVAL_SCHEMA_ENUM,     ZVAL_BOOL ) \
	T( EQ_EHANDLE,               EQ,             ZVAL_EHANDLE,         ZVAL_VOID,            ZVAL_EHANDLE,         ZVAL_BOOL ) \
	T( EQ_PANEL_HANDLE,          EQ,             ZVAL_LUMORA_PANEL_HANDLE, ZVAL_VOID,        ZVAL_LUMORA_PANEL_HANDLE, ZVAL_BOOL ) \
	T( EQ_OPAQUE_HANDLE,         EQ,             ZVAL_OPAQUE_HANDLE,   ZVAL_VOID,            ZVAL_OPAQUE_HANDLE,   ZVAL_BOOL ) \
	T( EQ_TEST_HANDLE,           EQ,             ZVAL_TEST_HANDLE,     ZVAL_VOID,            ZVAL_TEST_HANDLE,     ZVAL_BOOL ) \
	T( EQ_COLOR_RGB,             EQ,             ZVAL_COLOR_RGB,       ZVAL_VOID,            ZVAL_COLOR_RGB,       ZVAL_BOOL ) \
	T( EQ_ARRAY,                 EQ,             ZVAL_ARRAY,           ZVAL_VOID,            ZVAL_ARRAY,           ZVAL_BOOL ) \
	T( EQ_GAMETIME,              EQ,             ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_BOOL ) \
	T( NE_BOOL,                  NE,             ZVAL_BOOL,            ZVAL_VOID,            ZVAL_BOOL,            ZVAL_BOOL ) \
	T( NE_INT,                   NE,             ZVAL_INT,             ZVAL_VOID,            ZVAL_INT,             ZVAL_BOOL ) \
	T( NE_FLOAT,                 NE,             ZVAL_FLOAT,           ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_BOOL ) \
	T( NE_VEC2,                  NE,             ZVAL_VEC2,            ZVAL_VOID,            ZVAL_VEC2,            ZVAL_BOOL ) \
	T( NE_VEC3,                  NE,             ZVAL_VEC3,            ZVAL_VOID,            ZVAL_VEC3,            ZVAL_BOOL ) \
	T( NE_VEC3WS,                NE,             ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_VEC3_WORLDSPACE, ZVAL_BOOL ) \
	T( NE_VEC4,                  NE,             ZVAL_VEC4,            ZVAL_VOID,            ZVAL_VEC4,            ZVAL_BOOL ) \
	T( NE_STRING,                NE,             ZVAL_STRING,          ZVAL_VOID,            ZVAL_STRING,          ZVAL_BOOL ) \
	T( NE_ENTITY_NAME,           NE,             ZVAL_ENTITY_NAME,     ZVAL_VOID,            ZVAL_ENTITY_NAME,     ZVAL_BOOL ) \
	T( NE_SCHEMA_ENUM,           NE,             ZVAL_SCHEMA_ENUM,     ZVAL_VOID,            ZVAL_SCHEMA_ENUM,     ZVAL_BOOL ) \
	T( NE_EHANDLE,               NE,             ZVAL_EHANDLE,         ZVAL_VOID,            ZVAL_EHANDLE,         ZVAL_BOOL ) \
	T( NE_PANEL_HANDLE,          NE,             ZVAL_LUMORA_PANEL_HANDLE, ZVAL_VOID,        ZVAL_LUMORA_PANEL_HANDLE, ZVAL_BOOL ) \
	T( NE_OPAQUE_HANDLE,         NE,             ZVAL_OPAQUE_HANDLE,   ZVAL_VOID,            ZVAL_OPAQUE_HANDLE,   ZVAL_BOOL ) \
	T( NE_TEST_HANDLE,           NE,             ZVAL_TEST_HANDLE,     ZVAL_VOID,            ZVAL_TEST_HANDLE,     ZVAL_BOOL ) \
	T( NE_COLOR_RGB,             NE,             ZVAL_COLOR_RGB,       ZVAL_VOID,            ZVAL_COLOR_RGB,       ZVAL_BOOL ) \
	T( NE_ARRAY,                 NE,             ZVAL_ARRAY,           ZVAL_VOID,            ZVAL_ARRAY,           ZVAL_BOOL ) \
	T( NE_GAMETIME,              NE,             ZVAL_GAMETIME,        ZVAL_VOID,            ZVAL_GAMETIME,        ZVAL_BOOL ) \
	T( SCALE_VEC3,              SCALE,          ZVAL_VEC3,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC3 ) \
	T( SCALE_VEC2,              SCALE,          ZVAL_VEC2,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC2 ) \
	T( SCALE_VEC4,              SCALE,          ZVAL_VEC4,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC4 ) \
	T( SCALE_INV_VEC3,          SCALE_INV,      ZVAL_VEC3,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC3 ) \
	T( SCALE_INV_VEC2,          SCALE_INV,      ZVAL_VEC2,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC2 ) \
	T( SCALE_INV_VEC4,          SCALE_INV,      ZVAL_VEC4,            ZVAL_VOID,            ZVAL_FLOAT,           ZVAL_VEC4 ) \
	T( ELEMENT_ACCESS_VEC2,     ELEMENT_ACCESS, ZVAL_VEC2,            ZVAL_VOID,            ZVAL_INT,             ZVAL_FLOAT ) \
	T( ELEMENT_ACCESS_VEC3,     ELEMENT_ACCESS, ZVAL_VEC3,            ZVAL_VOID,            ZVAL_INT,             ZVAL_FLOAT ) \
	T( ELEMENT_ACCESS_VEC3WS,   ELEMENT_ACCESS, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID,            ZVAL_INT,             ZVAL_FLOAT ) \
	T( ELEMENT_ACCESS_VEC4,     ELEMENT_ACCESS, ZVAL_VEC4,            ZVAL_VOID,            ZVAL_INT,             ZVAL_FLOAT ) \
	T( ELEMENT_ACCESS_COLOR_RGB, ELEMENT_ACCESS, ZVAL_COLOR_RGB,       ZVAL_VOID,            ZVAL_INT,             ZVAL_INT ) \
	T( GET_CONST_INLINE_STORAGE, GET_CONST,      ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID,            ZVAL_VOID, \
		Print( "GetInlineConst R%d <- C%d (%s)", R0, CONST, CONST_TEXT ) )
// clang-format on

// Scoped: the enumerator names are the document names and too common for the global scope.
enum class ZeltoInstructionCode_t : uint16_t
{
#define ZELTO_INSTRUCTION_ENUMERATOR( name, ... ) name,
	ZELTO_INSTRUCTION_CODES( ZELTO_INSTRUCTION_ENUMERATOR, ZELTO_INSTRUCTION_ENUMERATOR )
#undef ZELTO_INSTRUCTION_ENUMERATOR
};

static_assert( sizeof( ZeltoInstructionCode_t ) == 2 );

constexpr int ZELTO_INSTRUCTION_CODE_COUNT = 125;
constexpr ZeltoInstructionCode_t ZELTO_FIRST_TYPED_INSTRUCTION = ZeltoInstructionCode_t::NEGATE_INT;

// One code.
struct ZeltoInstructionInfo_t
{
	const char *m_pszName;                 // the enumerator name, as documents carry it
	ZeltoInstructionCode_t m_nCode;
	ZeltoInstructionCode_t m_nGenericCode; // the code itself for codes 0 to 43, else the code it replaces
	ZeltoInstructionRange_t m_nRange;
	ZeltoInstructionFamily_t m_nFamily;    // of the generic code
	uint16_t m_nOperands;                  // ZeltoInstructionOperand_t bits (of the generic code)
	// Typed codes: the type ids of R1 (m_nLeftType, or m_nLeftTypeAlt when that is not ZVAL_VOID), of R2 and the type
	// id R0 must have. ZVAL_VOID where the code looks at no type.
	ZeltoValueType_t m_nLeftType;
	ZeltoValueType_t m_nLeftTypeAlt;
	ZeltoValueType_t m_nRightType;
	ZeltoValueType_t m_nResultType;
	// How the debug dump prints the instruction.
	ZeltoInstructionPrintForm_t m_Print;

	constexpr bool Uses( uint16_t nOperands ) const { return ( m_nOperands & nOperands ) != 0; }
	constexpr bool IsTyped() const { return m_nRange == ZELTO_IRANGE_TYPED || m_nRange == ZELTO_IRANGE_INLINE_CONSTANT; }
};

namespace ZeltoInstructionTableDetail
{
constexpr ZeltoInstructionRange_t RangeOf( int nCode )
{
	return nCode <= 42 ? ZELTO_IRANGE_SERIALIZED
		: nCode == 43  ? ZELTO_IRANGE_END_MARKER
		: nCode <= 123 ? ZELTO_IRANGE_TYPED
					   : ZELTO_IRANGE_INLINE_CONSTANT;
}

// The argument names the print forms of the table use.
using enum ZeltoInstructionPrintArg_t;

template <typename... Args> constexpr ZeltoInstructionPrintForm_t Print( const char *pszFormat, Args... args )
{
	static_assert( sizeof...( Args ) <= ZeltoInstructionPrintForm_t::MAX_ARGS );
	return ZeltoInstructionPrintForm_t{ pszFormat, uint8_t( sizeof...( Args ) ), { args... } };
}

// Family, operands and print form of a generic code, read from the generic rows.
struct GenericRow_t
{
	ZeltoInstructionFamily_t m_nFamily;
	uint16_t m_nOperands;
	ZeltoInstructionPrintForm_t m_Print;
};
inline constexpr GenericRow_t kGenericRows[] = {
#define ZELTO_INSTRUCTION_GENERIC_ROW( name, family, operands, print ) { family, uint16_t( operands ), print },
#define ZELTO_INSTRUCTION_SKIP_ROW( ... )
	ZELTO_INSTRUCTION_CODES( ZELTO_INSTRUCTION_GENERIC_ROW, ZELTO_INSTRUCTION_SKIP_ROW )
#undef ZELTO_INSTRUCTION_GENERIC_ROW
#undef ZELTO_INSTRUCTION_SKIP_ROW
};
static_assert( sizeof( kGenericRows ) / sizeof( kGenericRows[ 0 ] ) == 44 );

// A typed code's print form: its own, else its generic code's.
constexpr ZeltoInstructionPrintForm_t TypedPrint( ZeltoInstructionCode_t nGeneric ) { return kGenericRows[ int( nGeneric ) ].m_Print; }
constexpr ZeltoInstructionPrintForm_t TypedPrint( ZeltoInstructionCode_t, const ZeltoInstructionPrintForm_t &own ) { return own; }

// The print form of every code, in value order.
inline constexpr ZeltoInstructionPrintForm_t kPrintForms[] = {
#define ZELTO_INSTRUCTION_GENERIC_PRINT( name, family, operands, print ) print,
#define ZELTO_INSTRUCTION_TYPED_PRINT( name, generic, left, leftAlt, right, result, ... ) \
	TypedPrint( ZeltoInstructionCode_t::generic __VA_OPT__(, ) __VA_ARGS__ ),
	ZELTO_INSTRUCTION_CODES( ZELTO_INSTRUCTION_GENERIC_PRINT, ZELTO_INSTRUCTION_TYPED_PRINT )
#undef ZELTO_INSTRUCTION_GENERIC_PRINT
#undef ZELTO_INSTRUCTION_TYPED_PRINT
};

// True when the format's conversions are exactly the form's arguments, "%d" for numbers and "%s" for texts.
constexpr bool PrintFormIsSound( const ZeltoInstructionPrintForm_t &form )
{
	if ( !form.m_pszFormat || form.m_nArgCount > ZeltoInstructionPrintForm_t::MAX_ARGS )
		return false;
	int nArg = 0;
	for ( const char *p = form.m_pszFormat; *p; ++p )
	{
		if ( *p != '%' )
			continue;
		++p;
		if ( *p == '%' )
			continue;
		if ( ( *p != 'd' && *p != 's' ) || nArg >= form.m_nArgCount )
			return false;
		if ( ( *p == 's' ) != ZeltoInstructionPrintArgIsText( form.m_Args[ nArg ] ) )
			return false;
		++nArg;
	}
	return nArg == form.m_nArgCount;
}
} // namespace ZeltoInstructionTableDetail

// Every code in value order: row i describes code i.
inline constexpr ZeltoInstructionInfo_t g_ZeltoInstructions[] = {
#define ZELTO_INSTRUCTION_GENERIC_INFO( name, family, operands, print )                                                 \
	{ #name, ZeltoInstructionCode_t::name, ZeltoInstructionCode_t::name,                                               \
		ZeltoInstructionTableDetail::RangeOf( int( ZeltoInstructionCode_t::name ) ), family, uint16_t( operands ), ZVAL_VOID, \
		ZVAL_VOID, ZVAL_VOID, ZVAL_VOID, ZeltoInstructionTableDetail::kPrintForms[ int( ZeltoInstructionCode_t::name ) ] },
#define ZELTO_INSTRUCTION_TYPED_INFO( name, generic, left, leftAlt, right, result, ... )                                \
	{ #name, ZeltoInstructionCode_t::name, ZeltoInstructionCode_t::generic,                                            \
		ZeltoInstructionTableDetail::RangeOf( int( ZeltoInstructionCode_t::name ) ),                                    \
		ZeltoInstructionTableDetail::kGenericRows[ int( ZeltoInstructionCode_t::generic ) ].m_nFamily,                  \
		ZeltoInstructionTableDetail::kGenericRows[ int( ZeltoInstructionCode_t::generic ) ].m_nOperands, left, leftAlt, \
		right, result, ZeltoInstructionTableDetail::kPrintForms[ int( ZeltoInstructionCode_t::name ) ] },
	ZELTO_INSTRUCTION_CODES( ZELTO_INSTRUCTION_GENERIC_INFO, ZELTO_INSTRUCTION_TYPED_INFO )
#undef ZELTO_INSTRUCTION_GENERIC_INFO
#undef ZELTO_INSTRUCTION_TYPED_INFO
};

static_assert( sizeof( g_ZeltoInstructions ) / sizeof( g_ZeltoInstructions[ 0 ] ) == ZELTO_INSTRUCTION_CODE_COUNT );
static_assert( int( ZeltoInstructionCode_t::LAST_SERIALIZED_CODE ) == 43 && int( ZeltoInstructionCode_t::NEGATE_INT ) == 44 );
static_assert( int( ZeltoInstructionCode_t::ADD_INT ) == 49 && int( ZeltoInstructionCode_t::EQ_BOOL ) == 79 );
static_assert( int( ZeltoInstructionCode_t::SCALE_VEC3 ) == 113 && int( ZeltoInstructionCode_t::ELEMENT_ACCESS_COLOR_RGB ) == 123 );
static_assert( int( ZeltoInstructionCode_t::GET_CONST_INLINE_STORAGE ) == 124 );

namespace ZeltoInstructionTableDetail
{
constexpr bool TableIsSound()
{
	for ( int i = 0; i < ZELTO_INSTRUCTION_CODE_COUNT; ++i )
	{
		const ZeltoInstructionInfo_t &row = g_ZeltoInstructions[ i ];
		if ( int( row.m_nCode ) != i )
			return false;
		// A typed code replaces a serialized generic code of its own family; generic codes stand for themselves.
		const int nGeneric = int( row.m_nGenericCode );
		if ( row.IsTyped() ? ( nGeneric > 42 || g_ZeltoInstructions[ nGeneric ].m_nFamily != row.m_nFamily ) : nGeneric != i )
			return false;
		if ( !PrintFormIsSound( row.m_Print ) )
			return false;
	}
	return true;
}
static_assert( TableIsSound() );
} // namespace ZeltoInstructionTableDetail

// The row of a code, or null for a code outside the table.
constexpr const ZeltoInstructionInfo_t *ZeltoGetInstructionInfo( ZeltoInstructionCode_t nCode )
{
	return uint16_t( nCode ) < ZELTO_INSTRUCTION_CODE_COUNT ? &g_ZeltoInstructions[ uint16_t( nCode ) ] : nullptr;
}

// The enumerator name of a code, or null for a code outside the table.
constexpr const char *ZeltoInstructionCodeName( ZeltoInstructionCode_t nCode )
{
	const ZeltoInstructionInfo_t *pInfo = ZeltoGetInstructionInfo( nCode );
	return pInfo ? pInfo->m_pszName : nullptr;
}

// The code whose enumerator name is exactly pszName (case-sensitive); false for any other text.
bool ZeltoFindInstructionCodeByName( const char *pszName, ZeltoInstructionCode_t *pCode );

// The 17 types the arithmetic and comparison codes are made for; two operands of one of these types and no code for
// the operation give NOP, two operands of equal other types keep the generic code.
constexpr bool ZeltoIsInstructionOperatorType( ZeltoValueType_t nType )
{
	switch ( nType )
	{
	case ZVAL_BOOL:
	case ZVAL_INT:
	case ZVAL_FLOAT:
	case ZVAL_STRING:
	case ZVAL_VEC2:
	case ZVAL_VEC3:
	case ZVAL_VEC3_WORLDSPACE:
	case ZVAL_VEC4:
	case ZVAL_COLOR_RGB:
	case ZVAL_GAMETIME:
	case ZVAL_EHANDLE:
	case ZVAL_ENTITY_NAME:
	case ZVAL_OPAQUE_HANDLE:
	case ZVAL_SCHEMA_ENUM:
	case ZVAL_LUMORA_PANEL_HANDLE:
	case ZVAL_TEST_HANDLE:
	case ZVAL_ARRAY:
		return true;
	default:
		return false;
	}
}

// The pairs of different operand types that have typed codes of their own (left, right); any other pair of different
// types keeps the generic code.
constexpr bool ZeltoIsInstructionMixedPair( ZeltoValueType_t nLeft, ZeltoValueType_t nRight )
{
	return ( nLeft == ZVAL_VEC3_WORLDSPACE && nRight == ZVAL_VEC3 ) || ( nLeft == ZVAL_VEC3 && nRight == ZVAL_VEC3_WORLDSPACE )
		|| ( nLeft == ZVAL_GAMETIME && nRight == ZVAL_FLOAT ) || ( nLeft == ZVAL_FLOAT && nRight == ZVAL_GAMETIME );
}

// ---- Specialisation lookups (the post-load pass) ----

namespace ZeltoInstructionTableDetail
{
// The typed rows of each generic code lie together in the table: [m_nFirst, m_nEnd), empty for a code without any.
struct TypedRange_t
{
	uint8_t m_nFirst = 0;
	uint8_t m_nEnd = 0;
};
struct TypedRanges_t
{
	TypedRange_t m_Ranges[ int( ZeltoInstructionCode_t::LAST_SERIALIZED_CODE ) + 1 ];
};
constexpr TypedRanges_t BuildTypedRanges()
{
	TypedRanges_t ranges{};
	for ( int i = ZELTO_INSTRUCTION_CODE_COUNT - 1; i >= int( ZELTO_FIRST_TYPED_INSTRUCTION ); --i )
	{
		TypedRange_t &range = ranges.m_Ranges[ int( g_ZeltoInstructions[ i ].m_nGenericCode ) ];
		if ( range.m_nEnd == 0 )
			range.m_nEnd = uint8_t( i + 1 );
		range.m_nFirst = uint8_t( i );
	}
	return ranges;
}
inline constexpr TypedRanges_t kTypedRanges = BuildTypedRanges();
constexpr bool TypedRowsLieTogether()
{
	for ( int nGeneric = 0; nGeneric <= int( ZeltoInstructionCode_t::LAST_SERIALIZED_CODE ); ++nGeneric )
	{
		const TypedRange_t &range = kTypedRanges.m_Ranges[ nGeneric ];
		for ( int i = range.m_nFirst; i < range.m_nEnd; ++i )
		{
			if ( int( g_ZeltoInstructions[ i ].m_nGenericCode ) != nGeneric )
				return false;
		}
	}
	return true;
}
static_assert( TypedRowsLieTogether() );
} // namespace ZeltoInstructionTableDetail

// The typed code that stands for a generic code once its operand types are known: the row of nGeneric whose left
// type (or alternative left type) is nLeft and whose right type is nRight, ZVAL_VOID for the codes typed by one
// operand. Null when the table has none. The type R0 must have (m_nResultType) is the caller's check.
constexpr const ZeltoInstructionInfo_t *ZeltoFindTypedInstruction( ZeltoInstructionCode_t nGeneric, ZeltoValueType_t nLeft, ZeltoValueType_t nRight )
{
	if ( uint16_t( nGeneric ) > uint16_t( ZeltoInstructionCode_t::LAST_SERIALIZED_CODE ) || nLeft == ZVAL_VOID )
		return nullptr;
	const ZeltoInstructionTableDetail::TypedRange_t &range = ZeltoInstructionTableDetail::kTypedRanges.m_Ranges[ uint16_t( nGeneric ) ];
	for ( int i = range.m_nFirst; i < range.m_nEnd; ++i )
	{
		const ZeltoInstructionInfo_t &row = g_ZeltoInstructions[ i ];
		if ( ( row.m_nLeftType == nLeft || row.m_nLeftTypeAlt == nLeft ) && row.m_nRightType == nRight )
			return &row;
	}
	return nullptr;
}

static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::NEGATE, ZVAL_VEC3_WORLDSPACE, ZVAL_VOID )->m_nCode == ZeltoInstructionCode_t::NEGATE_VEC3 );
static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::SUB, ZVAL_GAMETIME, ZVAL_GAMETIME )->m_nResultType == ZVAL_FLOAT );
static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::DIV, ZVAL_INT, ZVAL_INT ) == nullptr );
static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::SCALE, ZVAL_VEC3, ZVAL_FLOAT )->m_nResultType == ZVAL_VEC3 );
static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::ELEMENT_ACCESS, ZVAL_COLOR_RGB, ZVAL_INT )->m_nResultType == ZVAL_INT );
static_assert( ZeltoFindTypedInstruction( ZeltoInstructionCode_t::GET_CONST, ZVAL_VOID, ZVAL_VOID ) == nullptr );

// The constant types a GET_CONST never holds inside the instruction, however small: values that own storage or a
// reference, handles the host resolves, and arrays. Every other type whose value fits the 8-byte slot does.
inline constexpr ZeltoValueType_t g_ZeltoConstantTypesHeldByPointer[] = {
	ZVAL_STRING,
	ZVAL_EHANDLE,
	ZVAL_RESOURCE,
	ZVAL_RESOURCE_NAME,
	ZVAL_SNDEVT_GUID,
	ZVAL_SNDEVT_NAME,
	ZVAL_ENTITY_NAME,
	ZVAL_OPAQUE_HANDLE,
	ZVAL_MODEL_MATERIAL_GROUP,
	ZVAL_VARIANT,
	ZVAL_LUMORA_PANEL_HANDLE,
	ZVAL_TEST_HANDLE,
	ZVAL_ARRAY,
	ZVAL_PARTICLE_EHANDLE,
};

constexpr bool ZeltoIsConstantTypeHeldByPointer( ZeltoValueType_t nType )
{
	for ( ZeltoValueType_t nListed : g_ZeltoConstantTypesHeldByPointer )
	{
		if ( nListed == nType )
			return true;
	}
	return false;
}

// The schema description of the enumeration: the table's 125 rows in value order.
struct SchemaEnumInfo_t;
extern SchemaEnumInfo_t g_SchemaEnum_ZeltoInstructionCode_t;
