// Graph instances: initialisation from a definition and its documents, host reads and writes of variables,
// observable changes, entry points and shutdown.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "runtime/variant_testing.h"
#include "support/graph_builder.h"
#include "support/host_instance.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/variant.h"

namespace
{

using graphdef_testing::CDocument;
using graphkit::Array;
using graphkit::Bool;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Null;
using graphkit::Table;
using graphkit::Text;
using Strings = std::vector<std::string>;

using runtime_testing::MakeVariant;
using testkit::HostInstance;

// The system's side as the instances reach it: a registry, and a record of what they tell it.
class RecordingServices final : public IZeltoRuntimeServices
{
public:
	// Installing swaps the process-wide services and returns the ones before. They are kept so
	// that the destructor can put them back, and the next test does not reach a destroyed object.
	RecordingServices() { m_pPrevious = ZeltoInstallRuntimeServices( this ); }
	~RecordingServices() { ZeltoInstallRuntimeServices( m_pPrevious ); }

	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nID ) override
	{
		auto it = m_Instances.find( nID );
		// An unknown id answers null, which is also the answer once an instance has reported its
		// destruction.
		return it == m_Instances.end() ? nullptr : it->second;
	}
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	// Null means no breakpoint, so runs in these tests are not stopped by one.
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor * ) override {}
	void QueueCursorResultEvent( int32_t, const ZeltoCursorHandle_t &, int32_t ) override {}
	void InstanceCreated( CBaseZeltoGraphInstance *pInstance ) override
	{
		// The call is logged before the map changes. The map alone would hide a second
		// registration under the same id, since it overwrites the entry; the log shows it.
		m_Calls.push_back( "created " + std::to_string( pInstance->GetInstanceID() ) );
		m_Instances[ pInstance->GetInstanceID() ] = pInstance;
	}
	void InstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) override
	{
		m_Calls.push_back( "destroyed " + std::to_string( pInstance->GetInstanceID() ) );
		m_Instances.erase( pInstance->GetInstanceID() );
	}
	void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		// Scope text and both variants are stored in the record's own members, because the
		// arguments are references and the tests compare them after the write has returned.
		m_Changes.push_back( Change{ clockScope.String(), pInstance, nVar, previous, current } );
	}

	struct Change
	{
		std::string m_ClockScope;
		CBaseZeltoGraphInstance *m_pInstance;
		int32_t m_nVar;
		CZeltoVariant m_Previous, m_Current;
	};
	std::map<uint32_t, CBaseZeltoGraphInstance *> m_Instances;
	Strings m_Calls;
	std::vector<Change> m_Changes;

private:
	IZeltoRuntimeServices *m_pPrevious;
};

std::string VariableText( const CBaseZeltoGraphInstance &instance, const char *pszName )
{
	CBufferStringN<128> text;
	// The marker keeps "no such variable" apart from a variable whose text is empty.
	return instance.GetVariableValueAsText( pszName, text ) ? std::string( text.Get() ) : std::string( "<none>" );
}

class GraphInstance : public ::testing::Test
{
protected:
	// The instances go first, while the services they report to and the kit that loaded their
	// definitions still exist. The member order below gives the same result; clearing here keeps
	// it so if the members are ever reordered.
	~GraphInstance() override { m_Instances.clear(); }

	ResourceBinding_t *Load( const GraphBuilder &graph )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &error );
		// A failed load marks the test as failed with the loader's message, but does not stop it:
		// the caller still gets the null.
		EXPECT_NE( pBinding, nullptr ) << error;
		return pBinding;
	}
	// A new host instance initialised over the graph (id 10, 11, ...).
	HostInstance &Initialised( const GraphBuilder &graph, CZeltoGraphLoadContext *pContext = nullptr, bool bExpectInit = true )
	{
		// Each instance has its own allocation, so the references handed out earlier stay valid
		// when the vector grows.
		m_Instances.push_back( std::make_unique<HostInstance>() );
		HostInstance &instance = *m_Instances.back();
		CStrongHandle hDef( Load( graph ) );
		// The size already counts the new instance: the first gets 10 + 1 - 1 = 10. An instance
		// whose Init is refused uses up its number too, so the one after it skips ahead.
		EXPECT_EQ( instance.Init( hDef, pContext, 10u + uint32_t( m_Instances.size() ) - 1 ), bExpectInit );
		return instance;
	}

	graphkit::GraphKit m_Kit;
	RecordingServices m_Services;
	std::vector<std::unique_ptr<HostInstance>> m_Instances;
};

// The default is the domain that HostInstance accepts; another name makes Init refuse the graph,
// unless it is the base domain's.
GraphBuilder ReturnVoid( const char *pszDomain = "HostDomain" )
{
	GraphBuilder graph( pszDomain );
	graph.AddChunk().Add( Code::RETURN_VOID ).Node( 1 );
	return graph;
}

TEST_F( GraphInstance, InitTakesEachVariableFromTheDocumentOfItsKeysSourceElseItsDefault )
{
	GraphBuilder graph = ReturnVoid();
	graph.AddVariable( "a", "ZVAL_INT", Int( 1 ), 100 );
	const int b = graph.AddVariable( "b", "ZVAL_FLOAT", Double( 2.5 ), 101 );
	// Only b is moved to the code's document. a and c keep the builder's setting, and the rows
	// below show a following the private document.
	graph.SetVariableMember( b, "m_nKeysSource", Text( "CPP" ) );
	graph.AddVariable( "c", "ZVAL_STRING", Text( "text" ), 102 );

	struct Case
	{
		const char *m_pszName;
		Doc m_Private, m_Cpp; // Null: no document
		Strings m_Expected;   // a, b, c
	};
	// In the last row a stays 1 although the code's document says 3, because a document is asked
	// only for the variables whose keys source it is. c is in neither document and keeps its
	// default throughout.
	const Case kCases[] = {
		{ "no documents", Null(), Null(), { "1", "2.5", "text" } },
		// b's keys come from the code's document only: the private document's b is not its value.
		{ "private", Table( { { "a", Int( 5 ) }, { "b", Double( 9.0 ) } } ), Null(),
			{ "5", "2.5", "text" } },
		{ "code", Null(), Table( { { "b", Double( 7.5 ) }, { "a", Int( 3 ) } } ),
			{ "1", "7.5", "text" } },
	};
	for ( const Case &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		// The context is given pointers to the roots, so the documents are declared before it and
		// live until the instance is initialised and checked.
		CDocument privateDocument( c.m_Private ), cppDocument( c.m_Cpp );
		CZeltoGraphLoadContext context;
		// A row without a document leaves the source unset, which is not the same as setting an
		// empty one.
		if ( c.m_Private.m_nKind != Doc::NUL )
			context.SetDocument( ZeltoVariableKeysSource_t::PRIVATE, privateDocument.Root() );
		if ( c.m_Cpp.m_nKind != Doc::NUL )
			context.SetDocument( ZeltoVariableKeysSource_t::CPP, cppDocument.Root() );
		// The row with no documents at all passes a null context, so Init is covered without one
		// as well.
		HostInstance &instance = Initialised( graph, c.m_Private.m_nKind == Doc::NUL && c.m_Cpp.m_nKind == Doc::NUL ? nullptr : &context );
		// "B" is asked for in the other letter case on purpose: names are matched without regard
		// to case.
		EXPECT_EQ( ( Strings{ VariableText( instance, "a" ), VariableText( instance, "B" ), VariableText( instance, "c" ) } ), c.m_Expected );
		// Init has to leave as many scopes as it enters, or a context used again would start at
		// the wrong depth.
		EXPECT_EQ( context.GetScopeDepth(), 0 );
	}
	EXPECT_EQ( VariableText( *m_Instances.back(), "nosuch" ), "<none>" );
}

TEST_F( GraphInstance, AnInstanceRegistersOnceAndIsRefusedADefinitionOfAnotherDomain )
{
	HostInstance &instance = Initialised( ReturnVoid() );
	EXPECT_TRUE( instance.IsInitialized() );
	EXPECT_TRUE( instance.IsRegisteredWithSystem() );
	// Initialising again rebuilds the values and keeps the registration.
	EXPECT_TRUE( instance.Init( instance.m_hDef, nullptr, instance.GetInstanceID() ) );
	// Two successful Inits, one registration: the second finds the instance already known to the
	// system.
	EXPECT_EQ( m_Services.m_Calls, Strings{ "created 10" } );

	// Another domain's graph; the base domain's in any letter case is everyone's.
	HostInstance &other = Initialised( ReturnVoid( "OtherDomain" ), nullptr, false );
	EXPECT_FALSE( other.IsInitialized() );
	EXPECT_FALSE( other.IsRegisteredWithSystem() );
	HostInstance &base = Initialised( ReturnVoid( "baseDOMAIN" ) );
	EXPECT_TRUE( base.IsRegisteredWithSystem() );
	// Id 11 went to the refused instance and is missing here, so a failed Init leaves no trace in
	// the system.
	EXPECT_EQ( m_Services.m_Calls, ( Strings{ "created 10", "created 12" } ) );

	// A shutdown for a reload keeps the registration; the others unregister once.
	base.Shutdown( true );
	// The first call, for a reload, sent nothing. This one sends the single "destroyed 12", and
	// the one after it finds nothing left to unregister.
	base.Shutdown( false );
	base.Shutdown( false );
	EXPECT_EQ( m_Services.m_Calls, ( Strings{ "created 10", "created 12", "destroyed 12" } ) );
	EXPECT_FALSE( base.IsInitialized() );
	EXPECT_EQ( base.GetStorageSize(), 0 );
}

TEST_F( GraphInstance, EveryKindOfVariableReadsAndWritesThroughTheHost )
{
	struct Case
	{
		const char *m_pszType;
		Doc m_Default, m_Written;
	};
	// Each type text also serves as the variable's name. The written values differ from the
	// defaults, so a write that did nothing would fail. Some also test size: 1 << 40 does not fit
	// in 32 bits, and the arrays grow.
	const Case kCases[] = {
		{ "ZVAL_BOOL", Bool( false ), Bool( true ) },
		{ "ZVAL_INT", Int( -4 ), Int( 123456 ) },
		{ "ZVAL_FLOAT", Double( 0.5 ), Double( -2.25 ) },
		{ "ZVAL_STRING", Text( "before" ), Text( "a longer text than the inline storage of anything" ) },
		{ "ZVAL_VEC2", Array( { Double( 1 ), Double( 2 ) } ), Array( { Double( 3 ), Double( 4 ) } ) },
		{ "ZVAL_VEC3", Array( { Double( 1 ), Double( 2 ), Double( 3 ) } ), Array( { Double( -1 ), Double( 0 ), Double( 1 ) } ) },
		{ "ZVAL_VEC4", Array( { Double( 1 ), Double( 2 ), Double( 3 ), Double( 4 ) } ), Array( { Double( 5 ), Double( 6 ), Double( 7 ), Double( 8 ) } ) },
		{ "ZVAL_TYPESAFE_INT64", Int( 1 ), Int( int64_t( 1 ) << 40 ) },
		{ "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 1 ) } ), Array( { Int( 7 ), Int( 8 ), Int( 9 ) } ) },
		{ "ZVAL_ARRAY:ZVAL_STRING", Array( {} ), Array( { Text( "x" ), Text( "y" ) } ) },
		{ "ZVAL_VARIANT", Array( { Text( "ZVAL_INT" ), Int( 2 ) } ), Array( { Text( "ZVAL_STRING" ), Text( "held" ) } ) },
	};
	GraphBuilder graph = ReturnVoid();
	// Variables are added in row order, so the index of a row is also the index of its variable in
	// the loop below.
	for ( const Case &c : kCases )
		graph.AddVariable( c.m_pszType, c.m_pszType, c.m_Default );
	HostInstance &instance = Initialised( graph );
	const CZeltoGraphDef *pDef = instance.GetGraphDef();
	ASSERT_NE( pDef, nullptr );

	for ( int v = 0; v < int( std::size( kCases ) ); ++v )
	{
		const Case &c = kCases[ v ];
		SCOPED_TRACE( c.m_pszType );
		ASSERT_NE( instance.GetVariableAddress( v ), nullptr );
		CZeltoVariant value;
		instance.GetVariableValue( v, value );
		// The default went in through the definition and comes out through the host, so this
		// checks the loading before any write.
		EXPECT_TRUE( value.Equals( MakeVariant( c.m_pszType, c.m_Default ) ) );

		const CZeltoVariant written = MakeVariant( c.m_pszType, c.m_Written );
		instance.SetVariable( v, written );
		instance.GetVariableValue( v, value );
		EXPECT_TRUE( value.Equals( written ) );
		CBufferStringN<64> typeText;
		value.GetType().ToText( typeText );
		// The full type has to survive the write, including the element type of an array, as in
		// "ZVAL_ARRAY:ZVAL_INT".
		EXPECT_EQ( typeText.Get(), std::string( c.m_pszType ) );
	}
	// The variables are independent of each other: the text of the first is what was written into it.
	EXPECT_EQ( VariableText( instance, "ZVAL_BOOL" ), "true" );
	EXPECT_EQ( VariableText( instance, "zval_int" ), "123456" );
	EXPECT_EQ( VariableText( instance, "ZVAL_VEC3" ), "-1 0 1" );
	EXPECT_TRUE( m_Services.m_Changes.empty() ); // none of them is observable
	// Out of range, and before initialisation: nothing.
	CZeltoVariant untouched;
	// The 77 is a marker: a read that fails must leave the caller's variant as it was, not clear
	// it.
	untouched.SetInt( 77 );
	instance.GetVariableValue( -1, untouched );
	// With 11 rows this is index 11, the first one past the end; -1 above covers the other side.
	instance.GetVariableValue( int( std::size( kCases ) ), untouched );
	EXPECT_TRUE( untouched.Equals( MakeVariant( "ZVAL_INT", Int( 77 ) ) ) );
	EXPECT_EQ( instance.GetVariableAddress( -1 ), nullptr );
	// Never initialised, so it has no storage and no definition; both lookups must fail cleanly
	// instead of reaching for them.
	HostInstance idle;
	EXPECT_EQ( idle.GetVariableAddress( 0 ), nullptr );
	CBufferStringN<16> text;
	EXPECT_FALSE( idle.GetVariableValueAsText( "ZVAL_INT", text ) );
}

TEST_F( GraphInstance, AHostWriteConvertsWhatConvertsRefusesTheRestLoudlyAndPostsObservableChanges )
{
	GraphBuilder graph = ReturnVoid();
	const int f = graph.AddVariable( "f", "ZVAL_FLOAT", Double( 1.0 ), 200 );
	const int n = graph.AddVariable( "n", "ZVAL_INT", Int( 3 ), 201 );
	// Only n is observable, so the writes to the other three variables must not add to the
	// recorded changes.
	graph.SetVariableMember( n, "m_bIsObservable", Bool( true ) );
	const int texts = graph.AddVariable( "texts", "ZVAL_ARRAY:ZVAL_STRING", Array( {} ), 202 );
	const int vectors = graph.AddVariable( "vectors", "ZVAL_ARRAY:ZVAL_VEC3", Array( {} ), 203 );
	HostInstance &instance = Initialised( graph );

	// An int into a float converts.
	instance.SetVariable( f, MakeVariant( "ZVAL_INT", Int( 4 ) ) );
	EXPECT_EQ( VariableText( instance, "f" ), "4" );

	// A vector converts to no int: nothing changes, nothing is posted, and the caller is told.
	{
		testkit::LogCapture log;
		instance.SetVariable( n, MakeVariant( "ZVAL_VEC3", Array( { Double( 1 ), Double( 2 ), Double( 3 ) } ) ) );
		EXPECT_TRUE( log.Contains( "SetVariable: a ZVAL_VEC3 value cannot be stored in variable 'n' of type ZVAL_INT; it keeps its value" ) )
			<< log.AllText();
		// One record only: the refusal is reported once, with its line end in the same record.
		EXPECT_EQ( log.OnChannel( "Zelto" ).size(), 1u );
	}
	EXPECT_EQ( VariableText( instance, "n" ), "3" );
	EXPECT_TRUE( m_Services.m_Changes.empty() );

	// An array of other elements is never stored as it is: ints become texts, texts become no vectors.
	const auto holds = [ & ]( int v, const CZeltoVariant &expected ) {
		// The type is compared as well as the value. That matters most for the empty array, which
		// has no elements to show a wrong element type.
		CZeltoVariant value;
		instance.GetVariableValue( v, value );
		return value.GetType() == expected.GetType() && value.Equals( expected );
	};
	// The conversion goes element by element: { 5, 6 } is stored as { "5", "6" } and the variable
	// keeps its own array type.
	instance.SetVariable( texts, MakeVariant( "ZVAL_ARRAY:ZVAL_INT", Array( { Int( 5 ), Int( 6 ) } ) ) );
	EXPECT_TRUE( holds( texts, MakeVariant( "ZVAL_ARRAY:ZVAL_STRING", Array( { Text( "5" ), Text( "6" ) } ) ) ) );
	{
		testkit::LogCapture log;
		// The text "x" does not convert to a vector, so the whole write is refused and the array
		// stays empty.
		instance.SetVariable( vectors, MakeVariant( "ZVAL_ARRAY:ZVAL_STRING", Array( { Text( "x" ) } ) ) );
		EXPECT_TRUE( log.Contains( "SetVariable: a ZVAL_ARRAY:ZVAL_STRING value cannot be stored in variable 'vectors' of type ZVAL_ARRAY:ZVAL_VEC3" ) )
			<< log.AllText();
	}
	EXPECT_TRUE( holds( vectors, MakeVariant( "ZVAL_ARRAY:ZVAL_VEC3", Array( {} ) ) ) );

	// An observable write posts one change per write, even of an equal value, in the instance's clock scope.
	instance.SetVariable( n, MakeVariant( "ZVAL_INT", Int( 8 ) ) );
	// The float 8.0 converts to the int 8 that is already there. It still posts a change, whose
	// previous and current values are equal.
	instance.SetVariable( n, MakeVariant( "ZVAL_FLOAT", Double( 8.0 ) ) );
	ASSERT_EQ( m_Services.m_Changes.size(), 2u );
	const RecordingServices::Change &first = m_Services.m_Changes[ 0 ];
	// Nothing in this test sets a clock scope, so this is the one an instance has from the start.
	EXPECT_EQ( first.m_ClockScope, "DefaultTime" );
	EXPECT_EQ( first.m_pInstance, &instance );
	EXPECT_EQ( first.m_nVar, n );
	// The previous value is still the default 3, which also shows that the refused vector write
	// left nothing behind.
	EXPECT_TRUE( first.m_Previous.Equals( MakeVariant( "ZVAL_INT", Int( 3 ) ) ) );
	EXPECT_TRUE( first.m_Current.Equals( MakeVariant( "ZVAL_INT", Int( 8 ) ) ) );
	EXPECT_TRUE( m_Services.m_Changes[ 1 ].m_Previous.Equals( m_Services.m_Changes[ 1 ].m_Current ) );
}

TEST_F( GraphInstance, EventsAndHooksRunTheFirstMatchingEntryAndAHookHandsBackItsValue )
{
	GraphBuilder graph;
	graph = GraphBuilder( "HostDomain" );
	// The two chunks differ only in the value they return, 7 or 9, so the result tells which entry
	// was run.
	graphkit::ChunkBuilder &seven = graph.AddChunk();
	const int r = seven.AddRegister( "ZVAL_INT", "r" );
	seven.Add( Code::GET_CONST ).R0( r ).Const( graph.AddConstant( "ZVAL_INT", Int( 7 ) ) ).Node( 1 );
	seven.Add( Code::RETURN_VALUE ).R0( r ).Node( 2 );
	graphkit::ChunkBuilder &nine = graph.AddChunk();
	const int s = nine.AddRegister( "ZVAL_INT", "s" );
	nine.Add( Code::GET_CONST ).R0( s ).Const( graph.AddConstant( "ZVAL_INT", Int( 9 ) ) ).Node( 3 );
	nine.Add( Code::RETURN_VALUE ).R0( s ).Node( 4 );
	// Builds one entry cell. The key that holds the name is a parameter because hooks and events
	// use different ones, and a chunk of -1 means that the entry leads nowhere.
	auto entry = []( const char *pszClass, const char *pszMember, const char *pszName, int nChunk, int nNode ) {
		return Table( { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( nNode ) }, { "m_EntryChunk", Int( nChunk ) }, { pszMember, Text( pszName ) } } );
	};
	// The order of the cells counts: this and the next have the same name apart from letter case,
	// and the first one added wins.
	graph.AddCell( entry( "CZeltoCell_Inflow_GraphHook", "m_HookName", "Think", 0, 10 ) );
	graph.AddCell( entry( "CZeltoCell_Inflow_GraphHook", "m_HookName", "THINK", 1, 11 ) ); // never reached
	graph.AddCell( entry( "CZeltoCell_Inflow_GraphHook", "m_HookName", "Idle", -1, 12 ) );
	graph.AddCell( entry( "CZeltoCell_Inflow_EventHandler", "m_EventName", "OnUse", 1, 13 ) );
	graph.AddCell( entry( "CZeltoCell_Inflow_EventHandler", "m_EventName", "OnNothing", -1, 14 ) );
	HostInstance &instance = Initialised( graph );

	CZeltoVariant result;
	EXPECT_TRUE( instance.FireGraphHook( ZeltoSymbol_t( "think" ), nullptr, &result ) );
	// A 9 here would mean that the second hook was taken.
	EXPECT_TRUE( result.Equals( MakeVariant( "ZVAL_INT", Int( 7 ) ) ) );
	// Hooks and events differ here: a hook without an entry chunk answers false, while the event
	// "OnNothing" in the same state answers true.
	EXPECT_FALSE( instance.FireGraphHook( ZeltoSymbol_t( "Idle" ), nullptr, &result ) );  // no entry chunk
	EXPECT_FALSE( instance.FireGraphHook( ZeltoSymbol_t( "OnUse" ), nullptr, &result ) ); // an event is no hook
	EXPECT_TRUE( instance.FireEventHandler( ZeltoSymbol_t( "onuse" ), nullptr ) );
	EXPECT_TRUE( instance.FireEventHandler( ZeltoSymbol_t( "OnNothing" ), nullptr ) ); // found, runs nothing
	// The search goes by kind as well as by name, so a hook cannot be fired as an event either.
	EXPECT_FALSE( instance.FireEventHandler( ZeltoSymbol_t( "Think" ), nullptr ) );
	// Every cursor finished inside its call and is gone; the next one still gets the next id.
	EXPECT_TRUE( instance.m_YieldedCursors.IsEmpty() );
	// Two of the six calls made a cursor, "think" with id 1 and "onuse" with id 2. The other four
	// must not use up an id.
	EXPECT_EQ( instance.m_nNextCursorID, 3u );
}

TEST_F( GraphInstance, AnEntryPointOnADisabledInstanceRunsNothingAndSaysWhy )
{
	GraphBuilder graph = ReturnVoid();
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_EventHandler" ) }, { "m_nEditorNodeID", Int( 5 ) }, { "m_EntryChunk", Int( 0 ) },
		{ "m_EventName", Text( "OnUse" ) } } ) );
	HostInstance &instance = Initialised( graph );
	// Set directly, since the test is about the refusal and not about what leads to this state.
	instance.m_bPoisoned = true;

	testkit::LogCapture log;
	// The handler is found, so the call answers true; its cursor is refused before it runs.
	EXPECT_TRUE( instance.FireEventHandler( ZeltoSymbol_t( "OnUse" ), nullptr ) );
	// The event call hides its cursor, so a second one is made by hand to see what RunNewCursor
	// answers.
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	const ZeltoCursorHandle_t handle = instance.RunNewCursor( 0, nullptr, pCursor );
	// A refused cursor gives back the default handle, which is how a caller can tell that nothing
	// was started.
	EXPECT_EQ( handle, ZeltoCursorHandle_t() );
	const std::string text = log.ChannelText( "Zelto" );
	// Position 0 means that the log begins with the refusal. What stands between this text and the
	// uid is left open.
	EXPECT_EQ( text.find( "Preventing new cursor (POISONED " ), 0u ) << text;
	EXPECT_NE( text.find( " (uid=10)" ), std::string::npos ) << text;
	// Two refusals, each a line and its line break; no cursor ran or completed.
	EXPECT_EQ( log.OnChannel( "Zelto" ).size(), 4u ) << text;
	EXPECT_TRUE( instance.m_YieldedCursors.IsEmpty() );
}

TEST_F( GraphInstance, AnInstanceWithoutGraphIsRegisteredButRunsNothing )
{
	// Made outside the fixture's helper, which always loads a graph, so the id is chosen freely.
	HostInstance instance;
	EXPECT_TRUE( instance.InitWithoutGraph( 33 ) );
	EXPECT_TRUE( instance.IsInitialized() );
	EXPECT_EQ( m_Services.m_Calls, Strings{ "created 33" } );
	// There is no answer to check; the call must simply return, and the id counter below shows
	// that it made no cursor.
	instance.CallMethod( "Anything", nullptr );
	EXPECT_FALSE( instance.FireEventHandler( ZeltoSymbol_t( "OnUse" ), nullptr ) );
	EXPECT_FALSE( instance.FireGraphHook( ZeltoSymbol_t( "Think" ), nullptr, nullptr ) );
	// The counter still holds the first id, so none of the three calls got as far as creating a
	// cursor.
	EXPECT_EQ( instance.m_nNextCursorID, 1u );
}

} // namespace

namespace
{

TEST_F( GraphInstance, AnEnumValueIsShownByItsFriendlyNameWhenTheModulesSchemaGivesOne )
{
	// The module's loader enters the registry for good.
	if ( !testkit::InFreshProcess() )
		return;
	HostInstance &instance = Initialised( ReturnVoid() );
	const CZeltoValueFullType priority( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" );
	auto show = [ &instance ]( const CZeltoValueFullType &type, const Doc &value ) {
		CDocument document( value );
		CBufferStringN<64> text;
		// The buffer starts filled so that the formatter has to replace its text. One that
		// appended, or left it alone for a type it does not show, would fail, above all in the
		// last check.
		text.Set( "previous text" );
		EXPECT_TRUE( instance.FormatValueForDisplay( type, *document.Root(), text ) );
		return std::string( text.Get() );
	};
	// Without the module's loader in the registry there is no schema to ask.
	ASSERT_EQ( m_Kit.System()->GetDomainScopeRegistry()[ ZeltoGetModuleScopeIndex() ], nullptr );
	// The same value is shown before and after the loader connects, so the friendly name below can
	// only come from the schema.
	EXPECT_EQ( show( priority, Text( "SoftCancel" ) ), "SoftCancel" );
	// Connecting the head of the registration list puts the module's loader into the registry; 0
	// is its answer for success.
	EXPECT_EQ( CZeltoDomainScopeLoader::GetRegistrationListHead()->OnPostConnect(), 0 );
	EXPECT_EQ( show( priority, Text( "SoftCancel" ) ), "Kill elegantly." );
	// Enumerator names are matched without regard to letter case.
	EXPECT_EQ( show( priority, Text( "hardcancel" ) ), "Kill immediately." );
	// A name the enum does not have is shown as written, and so is a value of an enum that the
	// schema does not know. Neither counts as a failure: the call still answers true.
	EXPECT_EQ( show( priority, Text( "Sideways" ) ), "Sideways" );
	EXPECT_EQ( show( CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "NoSuchEnum_t" ), Text( "SoftCancel" ) ), "SoftCancel" );
	EXPECT_EQ( show( CZeltoValueFullType( ZVAL_INT ), Int( 5 ) ), "5" );
	// An array of unnamed element type is shown as empty text, again with the answer true.
	EXPECT_EQ( show( CZeltoValueFullType( ZVAL_ARRAY, "" ), Array( { Int( 1 ), Int( 2 ), Int( 3 ), Int( 4 ), Int( 5 ) } ) ), "" );
}

} // namespace
