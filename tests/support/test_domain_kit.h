// Graph tests through the test domain: a behaviour test reads as the graph and the trace it must leave.
//
//   tdkit::TestGraph graph;
//   tdkit::Entry &run = graph.Method( "Run" );
//   run.Trace( "start" );
//   const int hBob = run.CreateEntity( "Bob", "fake_derived_a" );
//   run.EntFire( hBob, "Kill", "now" );
//   run.PublicOutput( graph.PublicOutput( "Done" ) );
//   run.Wait( 0.5 );
//   run.Trace( "woke" );
//
//   tdkit::TestDomainKit kit;
//   IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
//   td.CallMethodByName( "Run", nullptr, nullptr, nullptr );
//   kit.Frames( td, 2, 0.25 );
//   EXPECT_TRUE( tdkit::TraceIs( td, { "start", "EntFire,Bob,Kill,now", "public_output::Done", "woke" } ) );
//
// Each entry (a method, a graph hook, an event handler) is one chunk whose steps run in the order they were added;
// a step that takes or gives a value names a register (the int the helpers return). An entry ends with a return of
// nothing unless Return ends it. Node ids are handed out by the graph, so steps never name them. A graph kept as a
// document file runs through CreateFromFile. A test program that uses the kit links zelto_graphkit.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/graph_builder.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/test_domains/turtle_graphics_interface.h"
#include "zelto_system/values/variant.h"

class CBaseZeltoGraphInstance;
class CZeltoSystem;
class Orvane3;
struct ResourceBinding_t;

namespace tdkit
{

class TestGraph;

// The steps of one entry of a test graph, in one chunk.
class Entry
{
public:
	// A new register of the type ("ZVAL_INT"), holding the constant.
	int Text( const char *pszText );
	int Int( int32_t nValue );
	int Float( double flValue );
	// The entry's argument of that name, in a register of its own (a method declares it as a parameter).
	int Param( const char *pszName, const char *pszType );
	// A new register of the type holding the constant (a document value: Array( { Int( 255 ), ... } ) for a colour).
	int Const( const char *pszType, const graphkit::Doc &value );
	// A new register of the type holding the graph variable's value (v as GraphBuilder::AddVariable gave it).
	int Var( int v, const char *pszType );

	// A tracepoint of the text, or of the register's value (converted to text).
	Entry &Trace( const char *pszText );
	Entry &TraceValue( int nRegister );
	// A fake entity created through the create step; the register of its handle.
	int CreateEntity( const char *pszName, const char *pszClass );
	Entry &DestroyEntity( int nHandle );
	Entry &EntFire( int nHandle, const char *pszInput, const char *pszParam );
	// The register of the name of the entity a handle names (empty for a destroyed or stale one).
	int EntityName( int nHandle );
	// The register of the handle of the first entity of that name.
	int FindEntity( const char *pszName );
	// Calls the bound function (a library function or a cursor method of the graph's domain) with the registers'
	// values as the named arguments; its results are not kept.
	Entry &Call( const char *pszBinding, const std::vector<std::pair<const char *, int>> &args = {} );
	// Raises the graph's public output of that index (TestGraph::PublicOutput), passing the registers' values as the
	// named arguments (in the order given).
	Entry &PublicOutput( int nOutput, const std::vector<std::pair<const char *, int>> &args = {} );
	// Waits the seconds on the instance's clock, then goes on with the next step.
	Entry &Wait( double flSeconds );
	// Ends the entry, returning the register's value.
	Entry &Return( int nRegister );

	// The chunk itself, for steps the kit has no helper for (its index is ChunkIndex()).
	graphkit::ChunkBuilder &Chunk() { return m_Chunk; }
	int ChunkIndex() const { return m_nChunk; }
	// A node id no other instruction or cell of the graph has.
	int NewNode();

private:
	friend class TestGraph;
	Entry( TestGraph &graph, graphkit::ChunkBuilder &chunk, int nChunk ) : m_Graph( graph ), m_Chunk( chunk ), m_nChunk( nChunk ) {}

	int AddRegister( const char *pszType );
	// A CELL_INVOKE of the binding on a new cell (its document: the class and the members after the node id).
	void Invoke( const char *pszBinding, const char *pszClass, std::vector<std::pair<std::string, graphkit::Doc>> inputs,
		std::vector<std::pair<std::string, graphkit::Doc>> outputs, std::vector<std::pair<std::string, graphkit::Doc>> cellMembers = {} );

	TestGraph &m_Graph;
	graphkit::ChunkBuilder &m_Chunk;
	int m_nChunk;
	std::vector<std::string> m_RegisterTypes;
	std::vector<std::pair<std::string, graphkit::Doc>> m_Params;    // argument name -> register
	std::vector<std::pair<std::string, std::string>> m_ParamTypes;  // argument name, type
	int m_nReturnRegister = -1;
	bool m_bEnded = false;
};

// A graph of a test domain ("TestDomain" unless told), written entry by entry.
class TestGraph
{
public:
	explicit TestGraph( const char *pszDomain = "TestDomain" ) : m_Domain( pszDomain ), m_Graph( pszDomain ) {}
	TestGraph( const TestGraph & ) = delete;
	TestGraph &operator=( const TestGraph & ) = delete;

	// A method entry; its return type is that of the register Return names ("ZVAL_VOID" without one).
	Entry &Method( const char *pszName );
	// A graph-hook entry (the test events: "CZeltoGraphInstance_TestDomain::HandleInt" and the others).
	Entry &Hook( const char *pszHookName );
	// An event-handler entry ("CZeltoTestFuncs_LibraryA::AValueChanged" and the others).
	Entry &EventHandler( const char *pszEventName );
	// A public output of the definition; its index.
	int PublicOutput( const char *pszName, std::vector<std::pair<const char *, const char *>> args = {} );

	// The builder underneath, with every entry's cell added (once; no entry may be added after).
	const graphkit::GraphBuilder &Build();
	graphkit::GraphBuilder &Builder() { return m_Graph; }
	const std::string &Domain() const { return m_Domain; }

private:
	friend class Entry;
	enum class Kind
	{
		METHOD,
		HOOK,
		EVENT
	};
	Entry &AddEntry( Kind nKind, const char *pszName );

	std::string m_Domain;
	graphkit::GraphBuilder m_Graph;
	struct EntryRecord
	{
		Kind m_nKind;
		std::string m_Name;
		int m_nNode;
		std::unique_ptr<Entry> m_pEntry;
	};
	std::vector<EntryRecord> m_Entries;
	std::vector<graphkit::Doc> m_PublicOutputs;
	int m_nNextNode = 1;
	bool m_bBuilt = false;
};

// What a new instance is set to.
struct InstanceOptions
{
	bool m_bExplicitClock = true; // on "TestClock_ExplicitStepped", the time set to m_flStartTime
	double m_flStartTime = 1000.0;
	bool m_bQuiet = true;         // tracepoints are recorded without being printed
};

// The module started as a host starts it for tests (the system initialised, the schema installed, the module's
// binding maps built), and the test-domain instances a test creates, destroyed with the kit.
class TestDomainKit
{
public:
	TestDomainKit();
	~TestDomainKit();
	TestDomainKit( const TestDomainKit & ) = delete;
	TestDomainKit &operator=( const TestDomainKit & ) = delete;

	// A new instance of the graph's domain over the graph (loaded as a resource); a failed load or creation fails the
	// test (and throws: the test cannot go on).
	IZeltoGraphInstance_TestDomain &Create( TestGraph &graph, const InstanceOptions &options = {} );
	// The same for a graph written as a document file (the text form, as under examples/), of the domain it names.
	IZeltoGraphInstance_TestDomain &CreateFromFile( const std::string &documentPath, const InstanceOptions &options = {} );
	// The same over a resource loaded already (through Graphs()).
	IZeltoGraphInstance_TestDomain &CreateOn( ResourceBinding_t *pBinding, const InstanceOptions &options = {} )
	{
		return CreateOver( pBinding, "the resource", options );
	}
	// Destroys one instance now (it destroys every fake entity of the process).
	void Destroy( IZeltoGraphInstance_TestDomain &instance );
	// Steps the explicit clock nFrames times by flStep seconds, running its frame after each step.
	void Frames( IZeltoGraphInstance_TestDomain &instance, int nFrames, double flStep );

	// A turtle-graphics instance over a graph of that domain, its variables read from the document (may be null)
	// where they come from the code; destroyed with the kit. Failures fail the test, as Create's do.
	IZeltoGraphInstance_TurtleGraphics &CreateTurtle( TestGraph &graph, const Orvane3 *pVariables = nullptr );
	// Destroys one turtle-graphics instance now.
	void Destroy( IZeltoGraphInstance_TurtleGraphics &turtle );
	// Runs nFrames frames of the platform clock ("TestClock_AutoRun"), on which turtles and instances without the
	// explicit clock wait.
	void AutoFrames( int nFrames );

	CZeltoSystem &System() const;
	graphkit::GraphKit &Graphs() { return m_Graphs; }

private:
	IZeltoGraphInstance_TestDomain &CreateOver( ResourceBinding_t *pBinding, const std::string &what, const InstanceOptions &options );

	ResourceBinding_t *Load( TestGraph &graph );

	graphkit::GraphKit m_Graphs;
	std::vector<IZeltoGraphInstance_TestDomain *> m_Instances;
	std::vector<IZeltoGraphInstance_TurtleGraphics *> m_Turtles;
};

// An instance's saved document (the module's no-op interfaces; the save must leave the context clean), and the
// document restored on a fresh instance of the domain; the restore's errors (empty when none).
void SaveInstance( const CBaseZeltoGraphInstance &instance, graphdef_testing::CDocument &document );
std::string RestoreInstance( CBaseZeltoGraphInstance &instance, Orvane3 *pDocument );

// An int as a variant, for arguments and expected results.
CZeltoVariant IntValue( int32_t nValue );

// The instance's recorded tracepoints, in order.
std::vector<std::string> Trace( IZeltoGraphInstance_TestDomain &instance );

// Validates the expected texts through the instance, one per recorded tracepoint from its next validation on: the
// assertion fails when a text differs, one is missing, or tracepoints are left over, and shows both lists.
::testing::AssertionResult TraceIs( IZeltoGraphInstance_TestDomain &instance, std::initializer_list<const char *> expected );
::testing::AssertionResult TraceIs( IZeltoGraphInstance_TestDomain &instance, const std::vector<std::string> &expected );

} // namespace tdkit
