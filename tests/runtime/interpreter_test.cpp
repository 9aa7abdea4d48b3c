// The interpreter's own codes: control through the run loop, and data movement, conversion, logical codes and
// invokes on one instruction at a time.
#include <algorithm>
#include <limits>
#include <regex>

#include "runtime/instruction_rig.h"

namespace
{

using namespace runtime_testing;
using graphkit::Bool;
using graphkit::GraphBuilder;
using graphkit::Int;

// Runs interpreter instructions and checks what they leave in registers, detached bits, node
// history, log text and cursor state. Tests that build a graph and start a cursor on it go through
// the run loop; tests that call Load, write the operands and then call Execute run a single
// instruction without it. StraightCode runs one graph twice, with and without instruction history,
// and compares the outcomes. The services object is shared by the instances of a test, so its
// history is cleared before a run that checks it, and its history flag is put back to true after
// use.
class Interpreter : public InstructionTest
{
};

// ---- Control ----

TEST_F( Interpreter, ConditionalJumpsAndLeapsFollowTheirBool )
{
	// m_History lists the expected entries as code@node. The constant load shows up as
	// GET_CONST_INLINE_STORAGE because loading replaces the generic GET_CONST written below.
	struct Case
	{
		Code m_nCode;
		bool m_bCondition;
		std::vector<std::string> m_History;
	};
	// Chunk 0: c := constant; the conditional code (node 2) to instruction 3 of chunk 0, or to chunk 1 (whose
	// instruction 0 is node 10, whatever m_nDestInstruction says); a NOP (node 3); return (node 4).
	const Case kCases[] = {
		{ Code::JUMP_COND, true, { "GET_CONST_INLINE_STORAGE@1", "JUMP_COND@2", "RETURN_VOID@4" } },
		{ Code::JUMP_COND, false, { "GET_CONST_INLINE_STORAGE@1", "JUMP_COND@2", "NOP@3", "RETURN_VOID@4" } },
		{ Code::CHUNK_LEAP_COND, true, { "GET_CONST_INLINE_STORAGE@1", "CHUNK_LEAP_COND@2", "NOP@10", "NOP@11", "RETURN_VOID@12" } },
		{ Code::CHUNK_LEAP_COND, false, { "GET_CONST_INLINE_STORAGE@1", "CHUNK_LEAP_COND@2", "NOP@3", "RETURN_VOID@4" } },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nCode ) ) + ( c.m_bCondition ? " true" : " false" ) );
		GraphBuilder graph;
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		const int r = chunk.AddRegister( "ZVAL_BOOL", "c" );
		chunk.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_BOOL", Bool( c.m_bCondition ) ) ).Node( 1 );
		// The instructions of chunk 0 have indexes 0 to 3, so Dest( 3 ) lands on the return and
		// skips the NOP at index 2. In the leap, Dest( 1 ) is there to be ignored: if it counted,
		// the history would go on with NOP@11 and lack NOP@10.
		if ( c.m_nCode == Code::JUMP_COND )
			chunk.Add( Code::JUMP_COND ).R0( r ).Dest( 3 ).Node( 2 );
		else
			chunk.Add( Code::CHUNK_LEAP_COND ).R0( r ).Chunk( 1 ).Dest( 1 ).Node( 2 );
		chunk.Add( Code::NOP ).Node( 3 );
		chunk.Add( Code::RETURN_VOID ).Node( 4 );
		graphkit::ChunkBuilder &other = graph.AddChunk();
		other.Add( Code::NOP ).Node( 10 );
		other.Add( Code::NOP ).Node( 11 );
		other.Add( Code::RETURN_VOID ).Node( 12 );

		TestInstance &instance = Instantiate( graph );
		// The services outlive each case, so without this the entries of the case before would
		// precede the ones compared here.
		m_Services.m_History.clear();
		CursorPtr pCursor( RunNew( instance ) );
		EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( m_Services.m_History, c.m_History );
	}
}

TEST_F( Interpreter, AHaltReportsTheLeafCellFaultAndFailsTheCursor )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::IMMEDIATE_HALT ).Node( 1 );
	chunk.Add( Code::RETURN_VOID ).Node( 2 );
	TestInstance &instance = Instantiate( graph );
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	// Control storage has to exist for the last result to be read after the run, so the cursor is
	// created and run in separate steps here instead of through RunNew.
	pCursor->EnsureControlStorage();
	testkit::LogCapture log;
	m_Services.m_History.clear();
	pCursor->Run( 0, 0, nullptr );
	// A failed cursor ends in the COMPLETED state too; the last result is what tells failure from
	// an ordinary return.
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( pCursor->GetControlStorage()->m_nLastResult, int32_t( ZeltoCursorExecResult_t::Failed ) );
	// The missing RETURN_VOID@2 shows that nothing runs after the halt.
	EXPECT_EQ( m_Services.m_History, std::vector<std::string>{ "IMMEDIATE_HALT@1" } );
	const std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
	ASSERT_FALSE( records.empty() );
	EXPECT_EQ( records[ 0 ].m_Text, "Zelto: Internal cursor flow error: halting due to leaf cell bug! " );
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
}

// Codes past the table, and generic codes whose operand types have no typed code, do nothing; the run goes on.
TEST_F( Interpreter, CodesWithoutAnOperationDoNothingAndTheRunGoesOn )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int t = chunk.AddRegister( "ZVAL_TRANSFORM", "t" );
	chunk.Add( Code( 125 ) ).Node( 1 );
	chunk.Add( Code( 0xFFFF ) ).Node( 2 );
	chunk.Add( Code::ADD ).R0( t ).R1( t ).R2( t ).Node( 3 );
	chunk.Add( Code::LAST_SERIALIZED_CODE ).Node( 4 );
	chunk.Add( Code::INVALID ).Node( 5 );
	chunk.Add( Code::RETURN_VOID ).Node( 6 );
	TestInstance &instance = Instantiate( graph );
	// Guards the premise: if loading had replaced this ADD by a typed code, the run would test an
	// addition and not a generic code that does nothing.
	ASSERT_EQ( instance.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 2 ].m_nCode, Code::ADD ) << "transforms have no typed addition";
	testkit::LogCapture log;
	m_Services.m_History.clear();
	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	// Codes without a name are recorded by their decimal value, so 0xFFFF appears as 65535. Every
	// instruction has its entry, the ones without effect included.
	EXPECT_EQ( m_Services.m_History, ( std::vector<std::string>{ "125@1", "65535@2", "ADD@3", "LAST_SERIALIZED_CODE@4", "INVALID@5", "RETURN_VOID@6" } ) );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
}

// ---- Data movement ----

TEST_F( Interpreter, CopyTakesTheValueOnlyBetweenRegistersOfOneFullType )
{
	Load( Code::COPY, { "ZVAL_STRING", "ZVAL_STRING" } );
	String( 1 ).Set( "text" );
	// Set beforehand, so that the check after Execute can tell a bit that was cleared from one
	// that was never set.
	Frame().MarkRegisterDetached( 0 );
	Execute();
	EXPECT_STREQ( String( 0 ).Get(), "text" );
	EXPECT_NE( String( 0 ).Get(), String( 1 ).Get() ) << "a copy of the text, not the same one";
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );

	// An int into a float register, and arrays of other element types: nothing is copied, the destination counts
	// as written all the same.
	Load( Code::COPY, { "ZVAL_FLOAT", "ZVAL_INT" } );
	SetFloats( 0, { 2.5f } );
	Set( 1, int32_t( 7 ) );
	Frame().MarkRegisterDetached( 0 );
	Execute();
	EXPECT_EQ( Get<float>( 0 ), 2.5f );
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );

	Load( Code::COPY, { "ZVAL_ARRAY:ZVAL_FLOAT", "ZVAL_ARRAY:ZVAL_INT" } );
	SetArray( 1, std::vector<int32_t>{ 1, 2 } );
	Execute();
	// The destination had no block and still has none: an array of ints is not even copied as an
	// empty array of floats.
	EXPECT_EQ( Get<ZeltoTypedArrayHeader_t *>( 0 ), nullptr );
}

TEST_F( Interpreter, ConvertValueConvertsWhereTheConverterTableOrAssignabilityConnectsTheTypes )
{
	Load( Code::CONVERT_VALUE, { "ZVAL_FLOAT", "ZVAL_INT" } );
	Set( 1, int32_t( 7 ) );
	Frame().MarkRegisterDetached( 0 );
	Execute();
	// The number is converted, not its bits: the bits of the int 7 read as a float would be a tiny
	// value near zero.
	EXPECT_EQ( Get<float>( 0 ), 7.0f );
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );

	Load( Code::CONVERT_VALUE, { "ZVAL_INT", "ZVAL_FLOAT" } );
	SetFloats( 1, { -2.7f } );
	Execute();
	// Conversion to int drops the fraction towards zero; rounding or flooring -2.7 would give -3.
	EXPECT_EQ( Get<int32_t>( 0 ), -2 );

	Load( Code::CONVERT_VALUE, { "ZVAL_STRING", "ZVAL_BOOL" } );
	Set( 1, uint8_t( 1 ) );
	Execute();
	EXPECT_STREQ( String( 0 ).Get(), "true" );

	Load( Code::CONVERT_VALUE, { "ZVAL_STRING", "ZVAL_FLOAT" } );
	SetFloats( 1, { 0.5f } );
	Execute();
	EXPECT_STREQ( String( 0 ).Get(), "0.5" );

	// No converter and no assignability: nothing happens, the detached bit included.
	Load( Code::CONVERT_VALUE, { "ZVAL_INT", "ZVAL_VEC3" } );
	Set( 0, int32_t( 11 ) );
	SetFloats( 1, { 1.0f, 2.0f, 3.0f } );
	Frame().MarkRegisterDetached( 0 );
	Execute();
	EXPECT_EQ( Get<int32_t>( 0 ), 11 );
	// Differs from COPY, which clears the bit of its destination even when the types do not match
	// and nothing is copied.
	EXPECT_TRUE( Frame().IsRegisterDetached( 0 ) );

	// One full type without a converter of its own: the value is copied.
	Load( Code::CONVERT_VALUE, { "ZVAL_VEC3", "ZVAL_VEC3" } );
	SetFloats( 1, { 1.0f, 2.0f, 3.0f } );
	Execute();
	EXPECT_EQ( FloatBits( 0 ), Bits( std::vector<float>{ 1.0f, 2.0f, 3.0f } ) );
}

TEST_F( Interpreter, ArrayElementReadsCheckTheIndexAndLeaveTheDestinationAloneOnABadOne )
{
	Load( Code::GET_ARRAY_ELEMENT, { "ZVAL_VEC3", "ZVAL_ARRAY:ZVAL_VEC3", "ZVAL_INT" } );
	// Vector elements keep the generic code after loading. If a typed code took its place, the
	// checks below would be about that one.
	ASSERT_EQ( LoadedCode(), Code::GET_ARRAY_ELEMENT );
	// Equal to none of the array's elements, so a copy made in spite of a bad index would show in
	// the destination.
	const std::vector<float> old = { 9.0f, 9.0f, 9.0f };
	// SetArray copies sizeof( T ) bytes into each element without checking the size, so this has
	// to match the layout of a ZVAL_VEC3 element: three floats, 12 bytes.
	struct Element
	{
		float m_Values[ 3 ];
	};
	SetArray( 1, std::vector<Element>{ { { 1, 2, 3 } }, { { 4, 5, 6 } }, { { 7, 8, 9 } } } );

	Set( 2, int32_t( 2 ) );
	Frame().MarkRegisterDetached( 0 );
	testkit::LogCapture log;
	Execute();
	EXPECT_EQ( FloatBits( 0 ), Bits( std::vector<float>{ 7.0f, 8.0f, 9.0f } ) );
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "" );

	struct Case
	{
		int32_t m_nIndex;
		bool m_bArray;
		const char *m_pszReport;
	};
	// Index 3 is the first one past the end, as 2 is the last valid index of three elements. The
	// row without an array comes last because its block is released for good.
	const Case kCases[] = {
		{ 3, true, "Bad array index 3 (array has 3 elements)\n" },
		{ -1, true, "Bad array index -1 (array has 3 elements)\n" },
		{ 0, false, "Bad array index 0 (array has 0 elements)\n" },
	};
	for ( const Case &c : kCases )
	{
		// Leaves a null block in the register, which the instruction reports as an array of 0
		// elements, so even index 0 is bad.
		if ( !c.m_bArray )
			ZeltoTypedArray_Release( static_cast<ZeltoTypedArrayHeader_t **>( Frame().GetRegisterAddressForWrite( 1 ) ), Frame().GetRegisterType( 1 ) );
		// The destination and its detached bit are set anew in each round, so that each case
		// proves by itself that neither was touched.
		SetFloats( 0, old );
		Frame().MarkRegisterDetached( 0 );
		Set( 2, c.m_nIndex );
		log.Clear();
		Execute();
		EXPECT_EQ( log.ChannelText( "Zelto" ), c.m_pszReport );
		EXPECT_EQ( FloatBits( 0 ), Bits( old ) );
		EXPECT_TRUE( Frame().IsRegisterDetached( 0 ) );
	}
}

TEST_F( Interpreter, DetachingReleasesTheValueUnlessADebuggerWatches )
{
	for ( const bool bDebugger : { false, true } )
	{
		SCOPED_TRACE( bDebugger ? "with a debugger" : "without a debugger" );
		Load( Code::DETACH_REGISTER, { "ZVAL_STRING" } );
		RecordingDebugger debugger;
		// Load has just created this instance, so it is the last in the list. The debugger has to
		// be attached before Execute, since the instruction decides then whether to keep the
		// value.
		if ( bDebugger )
			m_Instances.back()->m_pDebugger = &debugger;
		String( 0 ).Set( "kept for inspection" );
		Execute();
		EXPECT_TRUE( Frame().IsRegisterDetached( 0 ) );
		EXPECT_STREQ( String( 0 ).Get(), bDebugger ? "kept for inspection" : "" );
		EXPECT_EQ( String( 0 ).IsEmpty(), !bDebugger ) << "the text's block is released at once";
		// The debugger is local to this round while the instance stays in the list, so the pointer
		// is taken back before its target is destroyed.
		m_Instances.back()->m_pDebugger = nullptr;
	}
}

TEST_F( Interpreter, LogicalCodesWorkOnBoolBytes )
{
	Load( Code::NOT, { "ZVAL_BOOL", "ZVAL_BOOL" } );
	for ( const uint8_t a : { uint8_t( 0 ), uint8_t( 1 ) } )
	{
		Set( 1, a );
		Frame().MarkRegisterDetached( 1 );
		Execute();
		// The whole byte is compared, not just its truth: NOT turns 0 into exactly 1 and 1 into
		// exactly 0.
		EXPECT_EQ( Get<uint8_t>( 0 ), uint8_t( a ^ 1 ) );
		EXPECT_TRUE( Frame().IsRegisterDetached( 1 ) ) << "NOT reads its operand";
	}

	struct Case
	{
		Code m_nCode;
		uint8_t a, b, m_nExpected;
	};
	const Case kCases[] = {
		{ Code::AND, 0, 1, 0 }, { Code::AND, 1, 1, 1 }, { Code::AND, 1, 0, 0 }, { Code::AND, 0, 0, 0 },
		{ Code::OR, 0, 1, 1 }, { Code::OR, 1, 0, 1 }, { Code::OR, 1, 1, 1 }, { Code::OR, 0, 0, 0 },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( std::string( ZeltoInstructionCodeName( c.m_nCode ) ) + " " + std::to_string( c.a ) + ", " + std::to_string( c.b ) );
		Load( c.m_nCode, { "ZVAL_BOOL", "ZVAL_BOOL", "ZVAL_BOOL" } );
		// Loading leaves AND and OR as they are, so the code executed is the one the case names.
		ASSERT_EQ( LoadedCode(), c.m_nCode );
		Set( 1, c.a );
		Set( 2, c.b );
		Frame().MarkRegisterDetached( 1 );
		Frame().MarkRegisterDetached( 2 );
		Execute();
		EXPECT_EQ( Get<uint8_t>( 0 ), c.m_nExpected );
		// Both operands are taken by write access.
		EXPECT_FALSE( Frame().IsRegisterDetached( 1 ) );
		EXPECT_FALSE( Frame().IsRegisterDetached( 2 ) );
	}
}

TEST_F( Interpreter, ReinterpretTakesAValueOfTheDesiredTypeAndReportsAnyOther )
{
	Load( Code::REINTERPRET_INSTANCE, { "ZVAL_EHANDLE", "ZVAL_EHANDLE" } );
	Set( 1, uint32_t( 42 ) );
	Frame().MarkRegisterDetached( 0 );
	Execute();
	EXPECT_EQ( Get<uint32_t>( 0 ), 42u );
	EXPECT_FALSE( Frame().IsRegisterDetached( 0 ) );

	// Both types take four bytes, so it is the type and not the size that makes this fail.
	// CONVERT_VALUE would turn the same int into 3.0f; here the float keeps 1.5f and its detached
	// bit.
	Load( Code::REINTERPRET_INSTANCE, { "ZVAL_FLOAT", "ZVAL_INT" } );
	SetFloats( 0, { 1.5f } );
	Set( 1, int32_t( 3 ) );
	Frame().MarkRegisterDetached( 0 );
	testkit::LogCapture log;
	Execute();
	EXPECT_EQ( log.ChannelText( "Zelto" ), "Cannot reinterpret instance (actual: ZVAL_INT) from (original) ZVAL_INT to (desired) ZVAL_FLOAT\n" );
	EXPECT_EQ( Get<float>( 0 ), 1.5f );
	EXPECT_TRUE( Frame().IsRegisterDetached( 0 ) );
}

// ---- The operations other parts of the runtime bring ----

class InterpreterPending : public InstructionTest
{
protected:
	// A graph with a variable; the instructions under test are made here, as a definition that uses it holds them.
	void LoadWithVariable()
	{
		GraphBuilder graph;
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		chunk.AddRegister( "ZVAL_INT" );
		chunk.Add( Code::NOP );
		chunk.Add( Code::RETURN_VOID );
		graph.AddVariable( "count", "ZVAL_INT", Int( 0 ) );
		TestInstance &instance = Instantiate( graph );
		m_pDef = instance.GetGraphDef();
		ASSERT_NE( m_pDef, nullptr );
		m_pCursor.reset( instance.CreateCursor( nullptr ) );
		Frame().SetPosition( 0, 0, m_pDef->m_Chunks[ 0 ] );
		// The tests read the last result from the control storage after executing, so it is made
		// here, before the instruction that sets it.
		m_pCursor->EnsureControlStorage();
	}
	// Copies the loaded NOP, so the fields not set here keep their loaded values, and points it at
	// register 0 and variable 0, the ones LoadWithVariable made. The result is not part of the
	// chunk, so it goes to the Execute overload that takes an instruction.
	ZGDInstruction_t Instruction( Code nCode ) const
	{
		ZGDInstruction_t instruction = m_pDef->m_Chunks[ 0 ]->m_Instructions[ 0 ];
		instruction.m_nCode = nCode;
		instruction.m_nReg0 = 0;
		instruction.m_nVar = 0;
		return instruction;
	}
};

// Until the runtime has blackboards, the codes that need them stop the cursor and say why.
TEST_F( InterpreterPending, CodesWhoseOperationIsNotThereYetFailTheCursorWithAReport )
{
	struct Case
	{
		Code m_nCode;
		const char *m_pszOperation;
	};
	const Case kCases[] = {
		{ Code::GET_BLACKBOARD_REFERENCE, "GET_BLACKBOARD_REFERENCE" },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszOperation );
		LoadWithVariable();
		testkit::LogCapture log;
		Execute( Instruction( c.m_nCode ) );
		EXPECT_EQ( m_pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
		EXPECT_EQ( m_pCursor->GetControlStorage()->m_nLastResult, int32_t( ZeltoCursorExecResult_t::Failed ) );
		EXPECT_TRUE( log.Contains( std::string( "Cursor operation '" ) + c.m_pszOperation + "' is not available in this runtime" ) ) << log.AllText();
	}
}

// ---- Straight code ----

// The run loop runs straight code as one stretch when nothing watches or records it; whatever a cursor shows
// afterwards must be what running it one instruction at a time shows.
class StraightCode : public Interpreter
{
protected:
	// What a cursor shows at the end of a run, held by value because RunOnce destroys the cursor
	// when it returns. Of a value wider than four bytes only the first word is compared.
	struct Outcome
	{
		ZeltoCursorState_t m_nState;
		int32_t m_nCurrentNodeID;
		int32_t m_nInstructionIndex;
		std::vector<uint32_t> m_Registers; // every register's first four bytes
		std::string m_Log;
		std::string m_PendingError;
	};

	// Chooses the path through the history flag: while history is recorded without a debugger, the
	// run loop has to take each instruction by itself; with the flag off and no debugger it may
	// run a stretch. The flag has to be set before the cursor runs, and goes back to true for
	// whatever runs next.
	Outcome RunOnce( const GraphBuilder &graph, bool bStretch )
	{
		m_Services.m_bHistoryWithoutDebugger = !bStretch;
		TestInstance &instance = Instantiate( graph );
		testkit::LogCapture log;
		CursorPtr pCursor( RunNew( instance ) );
		// The values follow the order of Outcome's members; the empty braces are m_Registers,
		// filled below.
		Outcome outcome{ pCursor->GetState(), pCursor->GetCurrentNodeID(), pCursor->GetActiveFrame().GetInstructionIndex(), {}, log.ChannelText( "Zelto" ),
			pCursor->GetPendingErrorMessage() };
		const CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
		for ( int r = 0; r < frame.GetRegisterCount(); ++r )
		{
			uint32_t nWord = 0;
			// Copies no more than the register's own size, so a bool gives its one byte and the
			// other three stay zero instead of picking up neighbouring memory.
			memcpy( &nWord, frame.GetRegisterAddress( r ), std::min<size_t>( 4, size_t( ZeltoGetValueTypeSizeAndAlignment( frame.GetRegisterType( r ).m_nType ).m_nSize ) ) );
			outcome.m_Registers.push_back( nWord );
		}
		m_Services.m_bHistoryWithoutDebugger = true;
		return outcome;
	}

	// Runs the graph both ways; the outcome of the stretch, after checking it against the one-by-one run.
	Outcome RunBothWays( const GraphBuilder &graph )
	{
		// The one-by-one run is the reference and goes first, so afterwards m_Instances.back() is
		// the instance of the stretch; tests that go on to look at the instance rely on this
		// order. The checks are expectations, not assertions, so one run shows every difference.
		const Outcome stepped = RunOnce( graph, false );
		const Outcome stretched = RunOnce( graph, true );
		EXPECT_EQ( stretched.m_nState, stepped.m_nState );
		EXPECT_EQ( stretched.m_nCurrentNodeID, stepped.m_nCurrentNodeID );
		EXPECT_EQ( stretched.m_nInstructionIndex, stepped.m_nInstructionIndex );
		EXPECT_EQ( stretched.m_Registers, stepped.m_Registers );
		EXPECT_EQ( NoResourceNames( stretched.m_Log ), NoResourceNames( stepped.m_Log ) );
		EXPECT_EQ( NoResourceNames( stretched.m_PendingError ), NoResourceNames( stepped.m_PendingError ) );
		return stretched;
	}

	// Each run loads its own copy of the graph into an instance of its own: their names and ids differ.
	static std::string NoResourceNames( const std::string &text )
	{
		// Only the changing numbers go: "graph12.vzelto:5" becomes "graph.vzelto:5", so the node
		// in a link is still compared.
		return std::regex_replace( std::regex_replace( text, std::regex( "graph[0-9]+\\.vzelto" ), "graph.vzelto" ), std::regex( "uid=[0-9]+" ), "uid=" );
	}
};

// n counts the additions of an endless loop until the budget stops it. The first addition computes a value node
// (value node 20), the second enters node 3, the jump back computes a value again (21): the cursor ends on node 3.
TEST_F( StraightCode, AnEndlessLoopStopsAtTheSameInstructionOnTheSameNode )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int one = chunk.AddRegister( "ZVAL_INT", "one" );
	chunk.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( one ).Node( 2, 20 );
	chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( one ).Node( 3 );
	// Goes back to the first addition, not to the constant, so a round is three instructions: two
	// additions and this jump.
	chunk.Add( Code::JUMP ).Dest( 1 ).Node( 4, 21 );
	const Outcome outcome = RunBothWays( graph );
	EXPECT_EQ( outcome.m_nState, ZELTO_CURSOR_COMPLETED );
	// 10,000 instructions: the constant, then 3,333 rounds of three.
	EXPECT_EQ( outcome.m_Registers[ size_t( n ) ], 6666u );
	EXPECT_EQ( outcome.m_nCurrentNodeID, 3 );
	// The last instruction carried out is the jump of round 3,333 (1 + 3 * 3,333 = 10,000), and it
	// has already moved the position to its destination.
	EXPECT_EQ( outcome.m_nInstructionIndex, 1 );
	// The report counts the instruction that breaks the limit, hence 10001. That one is not
	// carried out: it would be another addition, and n would be 6667.
	EXPECT_NE( outcome.m_Log.find( "Probable infinite loop detected! Terminating zelto cursor after 10001 consecutive instructions" ), std::string::npos );
}

// Instructions past the chunk's last debug record have none and leave the current node alone.
TEST_F( StraightCode, InstructionsWithoutADebugRecordKeepTheCurrentNode )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int f = chunk.AddRegister( "ZVAL_FLOAT", "f" );
	const int step = chunk.AddRegister( "ZVAL_FLOAT", "step" );
	const int c = chunk.AddRegister( "ZVAL_BOOL", "c" );
	chunk.Add( Code::GET_CONST ).R0( step ).Const( graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( 0.5 ) ) ).Node( 1 );
	chunk.Add( Code::ADD ).R0( f ).R1( f ).R2( step ).Node( 2 );
	// True from the first round on, as 0.5 <= 0.5, and f only grows after that. The loop therefore
	// never leaves by its condition and ends when the instruction budget runs out.
	chunk.Add( Code::LTE ).R0( c ).R1( step ).R2( f );
	chunk.Add( Code::JUMP_COND ).R0( c ).Dest( 1 );
	const Outcome outcome = RunBothWays( graph );
	// Guards the premise: with records for the comparison and the jump, the node check below would
	// say nothing about instructions that lack one.
	ASSERT_EQ( m_Instances.back()->GetGraphDef()->m_Chunks[ 0 ]->m_InstructionDebugInfos.Count(), 2 ) << "the last two have no record";
	EXPECT_EQ( outcome.m_nState, ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( outcome.m_nCurrentNodeID, 2 );
}

// A report from inside the stretch links to the instruction that made it, and leaves no pending error behind.
TEST_F( StraightCode, AReportFromStraightCodeLinksToItsInstruction )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int a = chunk.AddRegister( "ZVAL_FLOAT", "a" );
	// No instruction writes this register; the test relies on registers starting out as zero.
	const int zero = chunk.AddRegister( "ZVAL_FLOAT", "zero" );
	const int q = chunk.AddRegister( "ZVAL_FLOAT", "q" );
	chunk.Add( Code::GET_CONST ).R0( a ).Const( graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( 3.0 ) ) ).Node( 1 );
	chunk.Add( Code::NOP ).Node( 2 );
	chunk.Add( Code::DIV ).R0( q ).R1( a ).R2( zero ).Node( 5 );
	chunk.Add( Code::RETURN_VOID ).Node( 6 );
	const Outcome outcome = RunBothWays( graph );
	// The number in the link is the node, 5, and not the instruction's index, which is 2. A
	// stretch that failed to keep its position up to date would name another node.
	EXPECT_EQ( NoResourceNames( outcome.m_Log ), "Zelto: Divide by zero! (graph.vzelto:5)\n" );
	EXPECT_EQ( outcome.m_PendingError, "" );
	// The division is reported but still writes its result: 3.0 / 0.0 is positive infinity.
	EXPECT_EQ( outcome.m_Registers[ size_t( q ) ], Bits( std::numeric_limits<float>::infinity() ) );
}

TEST_F( StraightCode, StraightCodeRunningOffTheEndOfItsChunkFailsTheCursor )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	chunk.Add( Code::GET_CONST ).R0( n ).Const( graph.AddConstant( "ZVAL_INT", Int( 4 ) ) ).Node( 1 );
	// The last instruction of the chunk, with no return after it, so the position moves on to
	// index 2, one past the end; this is the I2 in the report.
	chunk.Add( Code::NEGATE ).R0( n ).R1( n ).Node( 2 );
	const Outcome outcome = RunBothWays( graph );
	EXPECT_EQ( outcome.m_nState, ZELTO_CURSOR_COMPLETED );
	// The work done before the failure stays in the registers. They are held as unsigned words,
	// hence the cast of -4.
	EXPECT_EQ( outcome.m_Registers[ size_t( n ) ], uint32_t( -4 ) );
	EXPECT_NE( outcome.m_Log.find( "Cursor position C0:I2 lies outside the graph's code" ), std::string::npos ) << outcome.m_Log;
}

// A detached register counts as written again after straight code writes it, also in a stretch.
TEST_F( StraightCode, WritesClearTheDetachedBitsOfTheirRegisters )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int m = chunk.AddRegister( "ZVAL_INT", "m" );
	chunk.Add( Code::DETACH_REGISTER ).R0( n ).Node( 1 );
	// Nothing writes m afterwards, so it is the counterpart to n: its bit has to survive, which
	// shows that a stretch clears the bits of written registers and not of the whole frame.
	chunk.Add( Code::DETACH_REGISTER ).R0( m ).Node( 2 );
	chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( n ).Node( 3 );
	chunk.Add( Code::RETURN_VOID ).Node( 4 );
	for ( const bool bStretch : { false, true } )
	{
		// Outcome does not hold the detached bits, so RunBothWays cannot compare them; both paths
		// are run here by hand with the cursor kept alive.
		m_Services.m_bHistoryWithoutDebugger = !bStretch;
		TestInstance &instance = Instantiate( graph );
		CursorPtr pCursor( RunNew( instance ) );
		EXPECT_FALSE( pCursor->GetActiveFrame().IsRegisterDetached( n ) ) << bStretch;
		EXPECT_TRUE( pCursor->GetActiveFrame().IsRegisterDetached( m ) ) << bStretch;
	}
	m_Services.m_bHistoryWithoutDebugger = true;
}

// The instance's variables are straight code: a loop that counts in a variable and stores into an array variable,
// once in range and once outside it, ends the same either way.
TEST_F( StraightCode, VariablesAreReadAndWrittenInAStretch )
{
	GraphBuilder graph;
	const int count = graph.AddVariable( "count", "ZVAL_INT", Int( 0 ), 100 );
	const int list = graph.AddVariable( "list", "ZVAL_ARRAY:ZVAL_INT", graphkit::Array( { Int( 0 ), Int( 0 ) } ), 101 );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	const int one = chunk.AddRegister( "ZVAL_INT", "one" );
	const int ten = chunk.AddRegister( "ZVAL_INT", "ten" );
	const int c = chunk.AddRegister( "ZVAL_BOOL", "c" );
	chunk.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	chunk.Add( Code::GET_CONST ).R0( ten ).Const( graph.AddConstant( "ZVAL_INT", Int( 10 ) ) ).Node( 2 );
	chunk.Add( Code::GET_VAR ).R0( n ).Var( count ).Node( 3 );
	chunk.Add( Code::ADD ).R0( n ).R1( n ).R2( one ).Node( 4 );
	chunk.Add( Code::SET_VAR ).R0( n ).Var( count ).Node( 5 );
	chunk.Add( Code::LT ).R0( c ).R1( n ).R2( ten ).Node( 6 );
	// Goes back to the GET_VAR, so each round reads the count from the variable again. A stretch
	// that did not store it would never reach ten. The loop ends when n is 10, as 10 < 10 is
	// false.
	chunk.Add( Code::JUMP_COND ).R0( c ).Dest( 2 ).Node( 7 );
	// R2 is the index: one addresses the second of the two elements, while ten in the next
	// instruction lies outside and produces the single report expected below.
	chunk.Add( Code::SET_VAR_ARRAY_ELEMENT_1D ).R0( n ).R2( one ).Var( list ).Node( 8 );
	chunk.Add( Code::SET_VAR_ARRAY_ELEMENT_1D ).R0( n ).R2( ten ).Var( list ).Node( 9 );
	chunk.Add( Code::RETURN_VOID ).Node( 10 );
	const Outcome outcome = RunBothWays( graph );
	EXPECT_EQ( outcome.m_nState, ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( NoResourceNames( outcome.m_Log ), "Zelto: Bad array index 10 (array has 2 elements) (graph.vzelto:9)\n" );
	CZeltoVariant value;
	// The instance of the stretch, which ran last. The variable is read both as a value and as
	// text, since the registers in Outcome do not show what was stored in it.
	m_Instances.back()->GetVariableValue( count, value );
	EXPECT_TRUE( value.Equals( IntValue( 10 ) ) );
	CBufferStringN<32> text;
	ASSERT_TRUE( m_Instances.back()->GetVariableValueAsText( "count", text ) );
	EXPECT_STREQ( text.Get(), "10" );
}

// With a debugger attached every instruction goes through the run loop's steps: the debugger hears of each.
TEST_F( StraightCode, ADebuggerSeesEveryInstruction )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int n = chunk.AddRegister( "ZVAL_INT", "n" );
	chunk.Add( Code::NEGATE ).R0( n ).R1( n ).Node( 1 );
	chunk.Add( Code::NEGATE ).R0( n ).R1( n ).Node( 2 );
	chunk.Add( Code::RETURN_VOID ).Node( 3 );
	// With history off, the debugger is the only thing left that can keep these instructions from
	// running as one stretch.
	m_Services.m_bHistoryWithoutDebugger = false;
	TestInstance &instance = Instantiate( graph );
	RecordingDebugger debugger;
	debugger.m_bRecordInstructions = true;
	instance.m_pDebugger = &debugger;
	CursorPtr pCursor( RunNew( instance ) );
	// The numbers are node ids, not indexes, which would start at 0.
	EXPECT_EQ( debugger.CallsStartingWith( "instruction" ), ( std::vector<std::string>{ "instruction 1", "instruction 2", "instruction 3" } ) );
	m_Services.m_bHistoryWithoutDebugger = true;
}

} // namespace
