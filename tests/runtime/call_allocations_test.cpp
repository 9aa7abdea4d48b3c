// Calls in the steady state: a host's prepared call of a graph method, and chunk calls with their returns, go to the
// allocator only the first time (the cursor, its frames and the callers' frame copies come from recycled blocks);
// values that cross between frames of other types still take the argument frames and convert.
#include <string>

#include "support/graph_builder.h"
#include "support/testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

class BaseInstance final : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "BaseDomain"; }
};

Doc Method( int nNodeID, const char *pszName, int nChunk, Doc parameters )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( nNodeID ) }, { "m_MethodName", Text( pszName ) },
		{ "m_EntryChunk", Int( nChunk ) }, { "m_RegisterMap", Table( { { "m_Outparams", parameters } } ) } } );
}

// C0, Depth( n ) = n <= 0 ? 0 : Depth( n - 1 ) + 1 (node 50; the recursive call passes m and takes r):
//   I0 zero := 0, I1 one := 1, I2 stop := n <= zero, I3 JUMP_COND stop -> I8, I4 m := n - one, I5 CALL,
//   I6 r := r + one, I7 RETURN_VALUE r, I8 RETURN_VALUE zero
// C1, Mix( a, b, c ) = a * b + c in floats (node 60).
// C2, Widen( n ) (node 70): calls Half with the int n for its float parameter and takes its float result into an
//   int register: I0 CALL Half (n as x, retval into k), I1 RETURN_VALUE k.
// C3, Half( x ) = x * 0.5 (node 80, x a float).
GraphBuilder Methods()
{
	GraphBuilder graph( "BaseDomain" );
	graphkit::ChunkBuilder &depth = graph.AddChunk();
	const int n = depth.AddRegister( "ZVAL_INT", "n" );
	const int zero = depth.AddRegister( "ZVAL_INT", "zero" );
	const int one = depth.AddRegister( "ZVAL_INT", "one" );
	const int stop = depth.AddRegister( "ZVAL_BOOL", "stop" );
	const int m = depth.AddRegister( "ZVAL_INT", "m" );
	const int r = depth.AddRegister( "ZVAL_INT", "r" );
	depth.Add( Code::GET_CONST ).R0( zero ).Const( graph.AddConstant( "ZVAL_INT", Int( 0 ) ) ).Node( 1 );
	depth.Add( Code::GET_CONST ).R0( one ).Const( graph.AddConstant( "ZVAL_INT", Int( 1 ) ) ).Node( 1 );
	depth.Add( Code::LTE ).R0( stop ).R1( n ).R2( zero ).Node( 2 );
	depth.Add( Code::JUMP_COND ).R0( stop ).Dest( 8 ).Node( 2 );
	depth.Add( Code::SUB ).R0( m ).R1( n ).R2( one ).Node( 3 );
	const Doc depthMap = Table( { { "m_Inparams", Table( { { "n", Int( m ) } } ) }, { "m_Outparams", Table( { { "retval", Int( r ) } } ) } } );
	depth.Add( Code::ZELTO_CALL_SYNC ).Chunk( 0 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 4, 50, 0, 5, depthMap ) ).Node( 4 );
	depth.Add( Code::ADD ).R0( r ).R1( r ).R2( one ).Node( 5 );
	depth.Add( Code::RETURN_VALUE ).R0( r ).Node( 6 );
	depth.Add( Code::RETURN_VALUE ).R0( zero ).Node( 7 );
	graph.AddCell( Method( 50, "Depth", 0, Table( { { "n", Int( n ) } } ) ) );

	graphkit::ChunkBuilder &mix = graph.AddChunk();
	const int a = mix.AddRegister( "ZVAL_FLOAT", "a" );
	const int b = mix.AddRegister( "ZVAL_FLOAT", "b" );
	const int c = mix.AddRegister( "ZVAL_FLOAT", "c" );
	const int p = mix.AddRegister( "ZVAL_FLOAT", "p" );
	mix.Add( Code::MUL ).R0( p ).R1( a ).R2( b ).Node( 11 );
	mix.Add( Code::ADD ).R0( p ).R1( p ).R2( c ).Node( 12 );
	mix.Add( Code::RETURN_VALUE ).R0( p ).Node( 13 );
	graph.AddCell( Method( 60, "Mix", 1, Table( { { "a", Int( a ) }, { "b", Int( b ) }, { "c", Int( c ) } } ) ) );

	graphkit::ChunkBuilder &widen = graph.AddChunk();
	const int wn = widen.AddRegister( "ZVAL_INT", "n" );
	const int k = widen.AddRegister( "ZVAL_INT", "k" );
	const Doc halfMap = Table( { { "m_Inparams", Table( { { "x", Int( wn ) } } ) }, { "m_Outparams", Table( { { "retval", Int( k ) } } ) } } );
	widen.Add( Code::ZELTO_CALL_SYNC ).Chunk( 3 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 21, 80, 2, 0, halfMap ) ).Node( 21 );
	widen.Add( Code::RETURN_VALUE ).R0( k ).Node( 22 );
	graph.AddCell( Method( 70, "Widen", 2, Table( { { "n", Int( wn ) } } ) ) );

	graphkit::ChunkBuilder &half = graph.AddChunk();
	const int x = half.AddRegister( "ZVAL_FLOAT", "x" );
	const int h = half.AddRegister( "ZVAL_FLOAT", "h" );
	half.Add( Code::GET_CONST ).R0( h ).Const( graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( 0.5 ) ) ).Node( 31 );
	half.Add( Code::MUL ).R0( h ).R1( h ).R2( x ).Node( 32 );
	half.Add( Code::RETURN_VALUE ).R0( h ).Node( 33 );
	graph.AddCell( Method( 80, "Half", 3, Table( { { "x", Int( x ) } } ) ) );
	return graph;
}

class CallAllocations : public ::testing::Test
{
protected:
	void SetUp() override
	{
		CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( Methods(), nullptr, &error );
		ASSERT_NE( pBinding, nullptr ) << error;
		ASSERT_TRUE( m_Instance.Init( CStrongHandle( pBinding ), nullptr, 1 ) );
	}
	void TearDown() override { m_Instance.Shutdown( false ); }

	// The call as a host that prepared it makes it: a frame over the host's storage following the method's
	// parameters, each bound to the host's value, and a new cursor. The result's text.
	template <typename T, size_t N> std::string Call( const char *pszMethod, const ZeltoBindingParam_t ( &parameters )[ N ], T ( &values )[ N ] )
	{
		const CZeltoCell_Inflow_Method *pMethod = m_Instance.GetGraphDef()->FindMethodCell( ZeltoSymbol_t( pszMethod ) );
		if ( !pMethod )
			return "no method";
		const ZeltoBindingParamList_t signature = ZeltoMakeBindingParamList( parameters );
		ZeltoArgumentFrameStorage_t storage;
		CZeltoArgumentFrame frame( storage, signature );
		for ( size_t i = 0; i < N; ++i )
			frame.BindArgumentToStorage( int32_t( i ), parameters[ i ].m_Type, &values[ i ] );
		ZeltoCursorRunArgs_t args;
		args.m_pArguments = &frame;
		args.m_pResult = &m_Result;
		args.m_pRegisterMap = &pMethod->m_RegisterMap;
		m_Instance.RunNewCursor( pMethod->m_EntryChunk, &args, m_Instance.CreateCursor( nullptr ) );
		if ( m_Result.GetValueType() == ZVAL_INT )
			return std::to_string( *static_cast<const int32_t *>( m_Result.GetDataPointer() ) );
		if ( m_Result.GetValueType() == ZVAL_FLOAT )
			return std::to_string( *static_cast<const float *>( m_Result.GetDataPointer() ) );
		return "no result";
	}

	graphkit::GraphKit m_Kit;
	BaseInstance m_Instance;
	CZeltoVariant m_Result; // lives across the calls, as a host's result holder does
};

const ZeltoBindingParam_t kIntN[] = { { COV3MemberName::FromText( "n" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
const ZeltoBindingParam_t kMixParameters[] = {
	{ COV3MemberName::FromText( "a" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ COV3MemberName::FromText( "b" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ COV3MemberName::FromText( "c" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
};

TEST_F( CallAllocations, AfterTheFirstCallHostCallsChunkCallsAndReturnsMakeNoAllocatorCall )
{
	struct Case
	{
		const char *m_pszWhat;
		int32_t m_nDepth; // -1: the float method
		const char *m_pszResult;
	};
	const Case cases[] = {
		{ "a host call of a method with three floats", -1, "6.500000" },
		{ "a host call without chunk calls", 0, "0" },
		{ "one chunk call and its return", 1, "1" },
		{ "a recursion 15 calls deep", 15, "15" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszWhat );
		float mixArguments[ 3 ] = { 2.0f, 3.0f, 0.5f };
		int32_t depthArgument[ 1 ] = { c.m_nDepth };
		const auto call = [ & ] { return c.m_nDepth < 0 ? Call( "Mix", kMixParameters, mixArguments ) : Call( "Depth", kIntN, depthArgument ); };
		EXPECT_EQ( call(), c.m_pszResult ) << "the first call";
		testkit::AllocatorSpy spy;
		EXPECT_EQ( call(), c.m_pszResult );
		EXPECT_EQ( spy.Calls().size(), 0u );
	}
}

// Values that need converting on the way in and on the way out pass through the argument frames.
TEST_F( CallAllocations, ACallWhoseValuesNeedConvertingStillConvertsThem )
{
	for ( const int32_t n : { 7, -3, 0 } )
	{
		int32_t argument[ 1 ] = { n };
		// n as the float x, x * 0.5 back into the int k (truncated toward zero).
		EXPECT_EQ( Call( "Widen", kIntN, argument ), std::to_string( int32_t( float( n ) * 0.5f ) ) ) << n;
	}
}

} // namespace
