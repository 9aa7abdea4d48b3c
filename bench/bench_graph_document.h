// The generated graph resource document of the benchmarks: 10,000 instructions (20 chunks of 500, 24 registers each,
// 200 constants, 40 variables, 200 invoke bindings, 40 call infos, a method cell per chunk), written as the tool chain
// writes it: every member of every record, in member order. Its invoke bindings name the four functions below.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "hash_collisions.h"

namespace bench
{

// Builds a graph definition as text whose tables refer to each other by index arithmetic alone.
// GraphDocument writes the tables in order, taking each instruction from InstructionAt and each
// debug name from SequencePointNames, and Append formats most records onto the string. Types
// repeat every four entries in the register, variable and constant tables, so index formulas and
// tables must change together. The cycles differ: a vec3 has remainder 3 among registers but 2
// among variables and constants. Apart from the names, the text depends only on the constants
// here.
constexpr int kChunks = 20;
constexpr int kInstructionsPerChunk = 500;
// Must stay a multiple of 4, or the wrap in Reg would land on a register of another kind.
constexpr int kRegisters = 24; // by position: int, float, bool, vec3, int, float, ...
constexpr int kVariables = 40;
constexpr int kConstants = 200;
// GraphDocument derives a source chunk as b / 10 here and n / 2 for call infos, so 200 and 40 both
// end at chunk 19, the last one.
constexpr int kInvokeBindings = 200;
constexpr int kCallInfos = 40;
inline const char *const kGraphFunctionNames[ 4 ] = { "CBenchLib::AddInts", "CBenchLib::MaxInts", "CBenchLib::Lerp", "CBenchLib::Blend" };

inline const char *const kRegisterTypes[] = { "ZVAL_INT", "ZVAL_FLOAT", "ZVAL_BOOL", "ZVAL_VEC3" };
// Six registers exist per kind, so n wraps after six: Reg( 1, 7 ) is 29 % 24 = 5, still a float.
inline int Reg( int nKind, int n ) { return ( n * 4 + nKind ) % kRegisters; } // the n-th register of a kind: 0 int, 1 float, 2 bool, 3 vec3

struct Instruction_t
{
	const char *m_pszCode;
	// Operands an instruction does not set are written as -1, the jump target as 0. Assigning a
	// braced code resets them all, so operands have to be filled in after that assignment.
	int m_nVar = -1, m_nReg0 = -1, m_nReg1 = -1, m_nReg2 = -1, m_nInvoke = -1, m_nChunk = -1, m_nDest = 0, m_nCallInfo = -1, m_nConst = -1;
};

// Lets the compiler check the arguments against the format; declared separately because GCC
// rejects such a trailing attribute on a definition.
inline void Append( std::string &text, const char *pszFormat, ... ) __attribute__( ( format( printf, 2, 3 ) ) );
inline void Append( std::string &text, const char *pszFormat, ... )
{
	char szLine[ 512 ];
	va_list args;
	va_start( args, pszFormat );
	// The return value is the full formatted length even when the text is cut, so a record has to
	// fit in 511 characters for the append below to be right.
	const int n = vsnprintf( szLine, sizeof( szLine ), pszFormat, args );
	va_end( args );
	text.append( szLine, size_t( n ) );
}

// A pattern of ten instructions repeated 50 times per chunk: i % 10 picks the code, and n, the
// repetition, rotates the operands within their kinds.
inline Instruction_t InstructionAt( int c, int i )
{
	Instruction_t in;
	const int n = i / 10;
	switch ( i % 10 )
	{
	// Dividing by 4 and multiplying back rounds down to an int entry: chunk 3, instruction 50
	// gives 26, hence constant 24. The vec3 case below adds 2 to reach 26.
	case 0: in = { "GET_CONST" }; in.m_nReg0 = Reg( 0, n ); in.m_nConst = ( c * 7 + n ) % kConstants / 4 * 4; break;             // an int constant
	case 1: in = { "GET_VAR" }; in.m_nVar = ( n * 4 + 1 ) % kVariables; in.m_nReg0 = Reg( 1, n ); break;                         // a float variable
	case 2: in = { "ADD" }; in.m_nReg0 = Reg( 0, n + 1 ); in.m_nReg1 = Reg( 0, n ); in.m_nReg2 = Reg( 0, n + 2 ); break;
	case 3: in = { "MUL" }; in.m_nReg0 = Reg( 1, n + 1 ); in.m_nReg1 = Reg( 1, n ); in.m_nReg2 = Reg( 1, n + 2 ); break;
	case 4: in = { "LT" }; in.m_nReg0 = Reg( 2, n ); in.m_nReg1 = Reg( 0, n ); in.m_nReg2 = Reg( 0, n + 1 ); break;
	// Jumps to the start of the next group of ten; the last group wraps, 495 going to 0, so the
	// target stays inside the chunk.
	case 5: in = { "JUMP_COND" }; in.m_nReg0 = Reg( 2, n ); in.m_nDest = ( i + 5 ) % kInstructionsPerChunk; break;
	case 6: in = { "SET_VAR" }; in.m_nVar = ( n * 4 + 1 ) % kVariables; in.m_nReg0 = Reg( 1, n + 1 ); break;
	case 7: in = { "LIBRARY_INVOKE" }; in.m_nInvoke = ( c * 50 + n ) % kInvokeBindings; break;
	case 8: in = { "GET_CONST" }; in.m_nReg0 = Reg( 3, n ); in.m_nConst = ( c * 7 + n ) % kConstants / 4 * 4 + 2; break;         // a vec3 constant
	default:
		if ( n % 5 == 0 )
		{
			in = { "ZELTO_CALL_SYNC" };
			in.m_nChunk = ( c + 1 ) % kChunks;
			// Each chunk makes ten calls, at 9, 59, ... 459. The first two in chunk c take infos
			// 2c and 2c + 1, whose source fields name those same two instructions.
			in.m_nCallInfo = ( c * 2 + n / 5 ) % kCallInfos;
		}
		else
		{
			in = { "EQ" }; in.m_nReg0 = Reg( 2, n + 1 ); in.m_nReg1 = Reg( 3, n ); in.m_nReg2 = Reg( 3, n + 1 );
		}
		break;
	}
	// Replaces the EQ that the pattern puts at 499, so every chunk ends in a return and no call is
	// lost.
	if ( i == kInstructionsPerChunk - 1 )
		in = { "RETURN_VOID" };
	return in;
}

// What the debug records' sequence point names are.
enum class SequencePoints_t
{
	EMPTY,
	RANDOM,
	COLLIDING,
};

inline std::vector<std::string> SequencePointNames( SequencePoints_t nKind )
{
	const size_t n = size_t( kChunks ) * kInstructionsPerChunk;
	if ( nKind == SequencePoints_t::COLLIDING )
		return testkit::TextsOfOneHash( n );
	std::vector<std::string> names( n );
	// A fixed seed gives the same names on every run, keeping timings comparable.
	std::mt19937 random( 5 );
	for ( std::string &name : names )
	{
		if ( nKind == SequencePoints_t::EMPTY )
			continue;
		name.resize( 8 );
		for ( char &c : name )
			c = "abcdefghijklmnopqrstuvwxyz0123456789_"[ random() % 37 ];
	}
	return names;
}

inline std::string GraphDocument( SequencePoints_t nSequencePoints = SequencePoints_t::EMPTY )
{
	const std::vector<std::string> sequencePoints = SequencePointNames( nSequencePoints );
	std::string text = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n{\n";
	text += "\tm_DomainIdentifier = \"BenchDomain\"\n\tm_DomainSubType = \"ZVAL_VOID\"\n\tm_ParentMapName = \"\"\n\tm_ParentXmlName = \"\"\n";
	text += "\tm_Chunks = [\n";
	for ( int c = 0; c < kChunks; ++c )
	{
		text += "\t\t{\n\t\t\tm_Instructions = [\n";
		for ( int i = 0; i < kInstructionsPerChunk; ++i )
		{
			const Instruction_t in = InstructionAt( c, i );
			Append( text,
				"\t\t\t\t{ m_nCode = \"%s\", m_nVar = i32 %d, m_nReg0 = i32 %d, m_nReg1 = i32 %d, m_nReg2 = i32 %d, m_nInvokeBindingIndex = i32 %d,"
				" m_nChunk = i32 %d, m_nDestInstruction = i32 %d, m_nCallInfoIndex = i32 %d, m_nConstIdx = i32 %d, m_nDomainValueIdx = i32 -1,"
				" m_nBlackboardReferenceIdx = i32 -1 }\n",
				in.m_pszCode, in.m_nVar, in.m_nReg0, in.m_nReg1, in.m_nReg2, in.m_nInvoke, in.m_nChunk, in.m_nDest, in.m_nCallInfo, in.m_nConst );
		}
		text += "\t\t\t]\n\t\t\tm_Registers = [\n";
		for ( int r = 0; r < kRegisters; ++r )
		{
			Append( text, "\t\t\t\t{ m_nReg = i32 %d, m_Type = \"%s\", m_OriginName = \"reg%d\", m_nWrittenByInstruction = i32 %d, m_nLastReadByInstruction = i32 %d }\n",
				r, kRegisterTypes[ r % 4 ], r, r < 4 ? -1 : r, r + 10 );
		}
		text += "\t\t\t]\n\t\t\tm_InstructionDebugInfos = [\n";
		// Names are indexed across chunks, so chunk 2, instruction 37 uses name 1037. Its flow
		// node is 1203, shared by ten instructions, while value node 5037 recurs in every chunk.
		for ( int i = 0; i < kInstructionsPerChunk; ++i )
			Append( text, "\t\t\t\t{ m_nFlowNodeID = i32 %d, m_nValueNodeID = i32 %d, m_SequencePointName = \"%s\" }\n", 1000 + c * 100 + i / 10, 5000 + i,
				sequencePoints[ size_t( c * kInstructionsPerChunk + i ) ].c_str() );
		text += "\t\t\t]\n\t\t}\n";
	}
	text += "\t]\n\tm_Cells = [\n";
	for ( int c = 0; c < kChunks; ++c )
	{
		// Cell c enters chunk c under node ID c + 1, the ID that m_CallMethodID in the call infos
		// refers to. Its outputs x and y go to registers 0 and 1, an int and a float.
		Append( text,
			"\t\t{ _class = \"CZeltoCell_Inflow_Method\", m_nEditorNodeID = i32 %d, m_EntryChunk = i32 %d, m_RegisterMap = { m_Inparams = {}, "
			"m_Outparams = { x = i32 0, y = i32 1 } }, m_MethodName = \"Method%d\", m_Description = \"\", m_bIsPublic = true, m_ReturnType = \"ZVAL_VOID\", "
			"m_Args = [ { m_Name = \"x\", m_Description = \"\", m_Type = \"ZVAL_INT\" } { m_Name = \"y\", m_Description = \"\", m_Type = \"ZVAL_FLOAT\" } ] }\n",
			c + 1, c, c );
	}
	text += "\t]\n\tm_Vars = [\n";
	for ( int v = 0; v < kVariables; ++v )
	{
		static const char *const kTypes[] = { "ZVAL_INT", "ZVAL_FLOAT", "ZVAL_VEC3", "ZVAL_STRING" };
		static const char *const kValues[] = { "i32 0", "f32 0", "f32[0, 0, 0]", "\"\"" };
		Append( text,
			"\t\t{ m_Name = \"Var%d\", m_Description = \"\", m_Type = \"%s\", m_DefaultValue = %s, m_nKeysSource = \"PRIVATE\", "
			"m_bIsPublicBlackboardVariable = false, m_bIsObservable = false, m_nEditorNodeID = i32 %d }\n",
			v, kTypes[ v % 4 ], kValues[ v % 4 ], 100 + v );
	}
	text += "\t]\n\tm_PublicOutputs = []\n\tm_InvokeBindings = [\n";
	for ( int b = 0; b < kInvokeBindings; ++b )
	{
		// The register numbers follow the kinds: 0, 4 and 8 are ints, while 1, 5, 9 and 13 are
		// floats.
		const bool bInts = b % 4 < 2; // the first two functions take ints, the others floats
		Append( text,
			"\t\t{ m_RegisterMap = { m_Inparams = { a = i32 %d, b = i32 %d%s }, m_Outparams = { retval = i32 %d } }, m_FuncName = \"%s\", "
			"m_nCellIndex = i32 -1, m_nSrcChunk = i32 %d, m_nSrcInstruction = i32 %d }\n",
			bInts ? 0 : 1, bInts ? 4 : 5, bInts ? "" : ", t = i32 9", bInts ? 8 : 13, kGraphFunctionNames[ b % 4 ], b / 10, ( b % 10 ) * 10 + 7 );
	}
	text += "\t]\n\tm_CallInfos = [\n";
	for ( int n = 0; n < kCallInfos; ++n )
	{
		// Info n calls the method of the chunk after its source: 39 has source chunk 19 and wraps
		// to Method0, ID 1.
		Append( text,
			"\t\t{ m_PortName = \"Method%d\", m_nEditorNodeID = i32 %d, m_RegisterMap = { m_Inparams = { x = i32 0, y = i32 1 }, m_Outparams = {} }, "
			"m_CallMethodID = i32 %d, m_nSrcChunk = i32 %d, m_nSrcInstruction = i32 %d }\n",
			( n / 2 + 1 ) % kChunks, 9000 + n, ( n / 2 + 1 ) % kChunks + 1, n / 2, ( n % 2 ) * 50 + 9 );
	}
	text += "\t]\n\tm_Constants = [\n";
	for ( int k = 0; k < kConstants; ++k )
	{
		// This order is what the GET_CONST indices in InstructionAt rely on. Using k in the value
		// keeps all constants distinct.
		switch ( k % 4 )
		{
		case 0: Append( text, "\t\t{ m_Type = \"ZVAL_INT\", m_Value = i32 %d }\n", k ); break;
		case 1: Append( text, "\t\t{ m_Type = \"ZVAL_FLOAT\", m_Value = f32 %d.5 }\n", k ); break;
		case 2: Append( text, "\t\t{ m_Type = \"ZVAL_VEC3\", m_Value = f32[%d, 1, 2] }\n", k ); break;
		default: Append( text, "\t\t{ m_Type = \"ZVAL_STRING\", m_Value = \"text %d\" }\n", k ); break;
		}
	}
	text += "\t]\n\tm_DomainValues = []\n\tm_BlackboardReferences = []\n\tm_OutputConnections = []\n}\n";
	return text;
}

} // namespace bench
