// The math library called from a loaded graph: LIBRARY_INVOKE of its records on a cursor, with the inputs read from
// registers in place, results written into their registers (several of them for the splitting functions), a
// parameter left out taking its default, reports that reach the cursor's execution log, and a chunk of library calls
// run by the run loop.
#include <cmath>
#include <string>
#include <vector>

#include "libraries/mathlib_testing.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/invoke_instructions.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;

// Chunk 0's registers.
enum : int
{
	// The order must match the list of types in MathGraph, which adds one register per entry:
	// R_VALUE is register 0, a float, and R_VECTOR is register 2, a ZVAL_VEC3.
	R_VALUE,
	R_ROOT,
	R_VECTOR,
	R_NORMAL,
	R_TRANSFORM,
	R_ORIGIN,
	R_ANGLE,
	R_SCALE,
	R_NUMERATOR,
	R_DENOMINATOR,
	R_QUOTIENT,
	R_ORIGIN_OUT,
	R_ANGLE_OUT,
};

// Chunk 0's instructions.
enum : int
{
	// The order must match the invoke calls in MathGraph, because Execute uses these values as
	// indices into the chunk's instructions.
	I_SQRT,
	I_NORMALIZE,
	I_MAKE_TRANSFORM, // flScale left out: its default
	I_SPLIT_TRANSFORM,
	I_DIVIDE,
	I_ARC_SIN,
	I_SQRT_OF_INT, // an int register for the float parameter: converted
};

// Names on the left are the function's parameters and results, numbers on the right are registers.
// A parameter missing from the inputs is simply not bound.
graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs, std::vector<std::pair<std::string, graphkit::Doc>> outputs )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_Outparams", Table( outputs ) } } );
}

GraphBuilder MathGraph()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	for ( const char *pszType : { "ZVAL_FLOAT", "ZVAL_FLOAT", "ZVAL_VEC3", "ZVAL_VEC3", "ZVAL_TRANSFORM", "ZVAL_VEC3", "ZVAL_QANGLE", "ZVAL_FLOAT", "ZVAL_INT",
			  "ZVAL_INT", "ZVAL_INT", "ZVAL_VEC3", "ZVAL_QANGLE" } )
		chunk.AddRegister( pszType );
	const auto invoke = [ & ]( const char *pszFunction, const graphkit::Doc &map ) {
		// Taken before Add, the count is the index the new instruction will get. The binding is
		// registered under that index and chunk 0, so the two must agree.
		const int i = chunk.InstructionCount();
		chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( pszFunction, -1, 0, i, map ) ).Node( 100 + i );
	};
	invoke( "CZeltoMathlib::Sqrt", Map( { { "flValue", Int( R_VALUE ) } }, { { "retval", Int( R_ROOT ) } } ) );
	invoke( "CZeltoMathlib::NormalizeVector", Map( { { "a", Int( R_VECTOR ) } }, { { "retval", Int( R_NORMAL ) } } ) );
	invoke( "CZeltoMathlib::MakeTransform", Map( { { "origin", Int( R_ORIGIN ) }, { "angle", Int( R_ANGLE ) } }, { { "retval", Int( R_TRANSFORM ) } } ) );
	invoke( "CZeltoMathlib::SplitTransform", Map( { { "transform", Int( R_TRANSFORM ) } },
												 { { "Origin", Int( R_ORIGIN_OUT ) }, { "Angle", Int( R_ANGLE_OUT ) }, { "Scale", Int( R_SCALE ) } } ) );
	invoke( "CZeltoMathlib::IntegerDivide", Map( { { "nNumerator", Int( R_NUMERATOR ) }, { "nDenominator", Int( R_DENOMINATOR ) } },
												{ { "retval", Int( R_QUOTIENT ) } } ) );
	// Shares R_ROOT as output with both Sqrt calls, so a test must read the register before
	// running another of the three.
	invoke( "CZeltoMathlib::ArcSin", Map( { { "flValue", Int( R_VALUE ) } }, { { "retval", Int( R_ROOT ) } } ) );
	invoke( "CZeltoMathlib::Sqrt", Map( { { "flValue", Int( R_NUMERATOR ) } }, { { "retval", Int( R_ROOT ) } } ) );
	chunk.Add( Code::RETURN_VOID );

	// Chunk 1, run by the run loop: root = Sqrt( 2.25 ); v = MakeVector( root, root, 2.25 ); return LengthVector( v ).
	graphkit::ChunkBuilder &run = graph.AddChunk();
	const int c = run.AddRegister( "ZVAL_FLOAT" ), root = run.AddRegister( "ZVAL_FLOAT" ), v = run.AddRegister( "ZVAL_VEC3" ),
			  length = run.AddRegister( "ZVAL_FLOAT" );
	run.Add( Code::GET_CONST ).R0( c ).Const( graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( 2.25 ) ) ).Node( 200 );
	const auto invokeIn1 = [ & ]( const char *pszFunction, const graphkit::Doc &map ) {
		// GET_CONST already holds index 0, so the invokes get indices 1 to 3 and nodes 201 to 203.
		const int i = run.InstructionCount();
		run.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( pszFunction, -1, 1, i, map ) ).Node( 200 + i );
	};
	invokeIn1( "CZeltoMathlib::Sqrt", Map( { { "flValue", Int( c ) } }, { { "retval", Int( root ) } } ) );
	invokeIn1( "CZeltoMathlib::MakeVector", Map( { { "x", Int( root ) }, { "y", Int( root ) }, { "z", Int( c ) } }, { { "retval", Int( v ) } } ) );
	invokeIn1( "CZeltoMathlib::LengthVector", Map( { { "a", Int( v ) } }, { { "retval", Int( length ) } } ) );
	run.Add( Code::RETURN_VALUE ).R0( length ).Node( 299 );
	return graph;
}

// Holds one cursor placed in chunk 0, whose instructions the tests execute singly and in any
// order, setting the input registers beforehand. Reports arrive as calls on the recording
// debugger. Chunk 1 is left to a cursor of its own.
class MathlibInvoke : public RuntimeTest
{
protected:
	MathlibInvoke()
	{
		ZeltoModuleStaticInit();
		// The library's functions have to be registered before Instantiate loads the graph, so
		// that the invokes can be resolved; Execute asserts that they were.
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		TestInstance &instance = Instantiate( MathGraph() );
		m_pCursor.reset( instance.CreateCursor( nullptr ) );
		// Execute takes its chunk from the frame, so the frame needs a position before the first
		// instruction runs.
		Frame().SetPosition( 0, 0, m_pCursor->GetDefinitionChunk( 0 ) );
		instance.m_pDebugger = &m_Debugger;
	}
	~MathlibInvoke() override
	{
		// The cursor is released first, while its instance still points to a live debugger.
		// Members of this class are destroyed before those of the base, so the pointer has to be
		// cleared here.
		m_pCursor.reset();
		m_Instances.back()->m_pDebugger = nullptr; // the debugger goes before the instance
	}

	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }
	// Reads the register's bytes as T without checking its type, so T must match the type list in
	// MathGraph. The same holds for Set, which is why the integer tests pass an explicit int32_t.
	template <typename T> T Reg( int r ) { return *static_cast<const T *>( Frame().GetRegisterAddress( r ) ); }
	template <typename T> void Set( int r, const T &value ) { Frame().WriteRegisterFromValue( r, &value ); }

	// Instruction i, executed as the run loop does: the cursor is the thread's current execution log meanwhile.
	void Execute( int i )
	{
		// A failed assertion leaves only this helper, not the calling test, whose later checks
		// then see the old registers.
		const CZelto_Chunk *pChunk = Frame().GetChunk();
		ASSERT_NE( pChunk, nullptr );
		const ZGDInstruction_t &instruction = pChunk->m_Instructions[ i ];
		ASSERT_EQ( instruction.m_nCode, Code::LIBRARY_INVOKE ) << "instruction " << i << " did not resolve";
		// The instruction is handed over by pointer, so the frame's own index must be set
		// separately to name the same one.
		Frame().SetInstructionIndex( i );
		IZeltoExecLog *pPrevious = nullptr;
		// The push hands back the log that was current before, and the pop needs it to restore the
		// thread's state. A failed push returns before the pop, so the two stay paired.
		ASSERT_EQ( ZeltoPushExecutionContext( m_pCursor.get(), &pPrevious ), ZELTO_EXECUTION_CONTEXT_PUSHED );
		ZeltoExecuteLibraryInvoke( m_pCursor.get(), m_Instances.back()->GetGraphDef(), &instruction );
		ZeltoPopExecutionContext( m_pCursor.get(), pPrevious );
	}

	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
	RecordingDebugger m_Debugger;
	CursorPtr m_pCursor;
};

} // namespace

TEST_F( MathlibInvoke, AScalarAndAVectorAreComputedInTheirRegistersWithoutAllocating )
{
	Set( R_VALUE, 2.0f );
	Set( R_VECTOR, Vector{ 3.0f, 4.0f, 0.0f } );
	Execute( I_SQRT ); // builds the cursor's host-interface set
	Execute( I_NORMALIZE );

	// A new input, so that the 4 checked below can come only from the run being watched; the first
	// run left about 1.414.
	Set( R_VALUE, 16.0f );
	testkit::AllocatorSpy spy;
	Execute( I_SQRT );
	Execute( I_NORMALIZE );
	// The count is taken before the checks, as the test framework may allocate while the spy is
	// still active.
	const size_t nCalls = spy.Calls().size();
	EXPECT_EQ( nCalls, 0u );
	EXPECT_EQ( Reg<float>( R_ROOT ), 4.0f );
	const Vector normal = Reg<Vector>( R_NORMAL );
	// These are 3 / 5 = 0.6 and 4 / 5 = 0.8, each rounded to single precision.
	EXPECT_EQ( mathlib_testing::Bits( normal.x ), 0x3F19999Au );
	EXPECT_EQ( mathlib_testing::Bits( normal.y ), 0x3F4CCCCDu );
	EXPECT_TRUE( m_pCursor->IsRunnable() );
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "error" ).empty() );
}

TEST_F( MathlibInvoke, ATransformIsMadeWithTheDefaultScaleAndSplitIntoThreeRegisters )
{
	Set( R_ORIGIN, Vector{ 1.0f, 2.0f, 3.0f } );
	Set( R_ANGLE, QAngle{ 45.0f, 200.0f, 0.0f } );
	// A value unlike the default scale, so the 1 found at the end proves that splitting wrote the
	// register.
	Set( R_SCALE, -7.0f );
	Execute( I_MAKE_TRANSFORM );
	const CTransform transform = Reg<CTransform>( R_TRANSFORM );
	EXPECT_EQ( transform.m_flScale, 1.0f ) << "flScale was left out";
	EXPECT_EQ( transform.m_vPosition, ( Vector{ 1.0f, 2.0f, 3.0f } ) );

	Execute( I_SPLIT_TRANSFORM );
	EXPECT_EQ( Reg<Vector>( R_ORIGIN_OUT ), ( Vector{ 1.0f, 2.0f, 3.0f } ) );
	const QAngle angle = Reg<QAngle>( R_ANGLE_OUT );
	EXPECT_NEAR( angle.x, 45.0f, 0.01f );
	// The yaw of 200 comes back as 200 - 360 = -160.
	EXPECT_NEAR( angle.y, -160.0f, 0.01f );
	EXPECT_NEAR( angle.z, 0.0f, 0.01f );
	EXPECT_EQ( Reg<float>( R_SCALE ), 1.0f );
}

TEST_F( MathlibInvoke, ReportsGoToTheCursorAndTheCursorGoesOn )
{
	Set( R_NUMERATOR, int32_t( 7 ) );
	Set( R_DENOMINATOR, int32_t( 2 ) );
	Execute( I_DIVIDE );
	// 7 / 2 is 3.5, cut to 3. The quotient also serves as the old value that the failed division
	// below must leave in place.
	EXPECT_EQ( Reg<int32_t>( R_QUOTIENT ), 3 );

	// A zero denominator: reported, and the register keeps what it held.
	Set( R_DENOMINATOR, int32_t( 0 ) );
	testkit::LogCapture log;
	Execute( I_DIVIDE );
	EXPECT_EQ( Reg<int32_t>( R_QUOTIENT ), 3 );
	// Comparing the whole list shows that there was exactly one report, and none from the valid
	// division before it.
	EXPECT_EQ( m_Debugger.CallsStartingWith( "error" ), std::vector<std::string>{ "error \"Divide by zero!\"" } );
	EXPECT_TRUE( m_pCursor->IsRunnable() );

	Set( R_VALUE, 1.5f );
	Execute( I_ARC_SIN );
	// The debugger still holds the division's report, so only the last entry belongs to this call.
	EXPECT_EQ( m_Debugger.CallsStartingWith( "error" ).back(), "error \"ArcSin input out of range (-1, 1)\"" );
	// Unlike the division by zero, an input out of range does write its result register, with a
	// NaN.
	EXPECT_TRUE( std::isnan( Reg<float>( R_ROOT ) ) );
	EXPECT_TRUE( m_pCursor->IsRunnable() );
}

TEST_F( MathlibInvoke, TheRunLoopCallsTheLibraryFromAChunk )
{
	CZeltoVariant result;
	// Starts a new cursor at chunk 1, instruction 0, and receives the chunk's return value in the
	// variant.
	CursorPtr pCursor( RunNew( *m_Instances.back(), 1, 0, &result ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	ASSERT_EQ( result.GetValueType(), ZVAL_FLOAT );
	// The root of 2.25 is exactly 1.5, so the direct call gets the same inputs as the graph's last
	// invoke and the results can be compared for equality.
	const float flExpected = CZeltoMathlib::LengthVector( Vector{ 1.5f, 1.5f, 2.25f } );
	EXPECT_EQ( *static_cast<const float *>( result.GetDataPointer() ), flExpected );
	EXPECT_TRUE( m_Debugger.CallsStartingWith( "error" ).empty() );
}

TEST_F( MathlibInvoke, AnArgumentOfAnotherTypeIsConvertedByTheInvokePath )
{
	Set( R_NUMERATOR, int32_t( 81 ) );
	Execute( I_SQRT_OF_INT );
	EXPECT_EQ( Reg<float>( R_ROOT ), 9.0f );
	// The conversion works on a copy: the source register still holds the int 81, not the bits of
	// 81.0f.
	EXPECT_EQ( Reg<int32_t>( R_NUMERATOR ), 81 );
}
