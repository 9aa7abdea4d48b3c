/*
 * Builds small graph documents in code, loads them as resources and runs instances over them. An
 * Entry appends instructions to one chunk and hands values on as register numbers; its calls go
 * through invoke bindings that record the chunk and the instruction they belong to.
 * TestGraph::Build ends the chunks and adds an entry cell for each, after which no entry can be
 * added. TestDomainKit loads the built graph, creates instances over it and owns them until
 * Destroy or its own destructor. The functions at the end save and restore an instance's state and
 * check its recorded tracepoints.
 */
#include "support/test_domain_kit.h"

#include <stdexcept>

#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/zelto_symbol.h"

namespace tdkit
{

using graphkit::Array;
using graphkit::Code;
using graphkit::Doc;
using graphkit::Table;
using Members = std::vector<std::pair<std::string, Doc>>;

namespace
{

// Maps parameter names to register numbers. The table of inputs that can be moved is left empty,
// so no argument register is marked as one the callee may take over.
Doc RegisterMap( const Members &inputs, const Members &outputs )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_InparamsWhichCanBeMoved", Table( {} ) }, { "m_Outparams", Table( outputs ) } } );
}

Doc Arguments( const std::vector<std::pair<std::string, std::string>> &args )
{
	std::vector<Doc> docs;
	for ( const auto &[ name, type ] : args )
		docs.push_back( Table( { { "m_Name", graphkit::Text( name.c_str() ) }, { "m_Type", graphkit::Text( type.c_str() ) } } ) );
	return Array( docs );
}

} // namespace

// ---- Entry ----

int Entry::NewNode() { return m_Graph.m_nNextNode++; }

int Entry::AddRegister( const char *pszType )
{
	// Named as a compiler names them: a saved cursor keeps its live registers by name.
	const std::string name = "r" + std::to_string( m_RegisterTypes.size() );
	// Kept parallel to the chunk's registers, since Build looks up a return type here by register
	// number. Registers therefore have to be added through this method, not on m_Chunk directly.
	m_RegisterTypes.push_back( pszType );
	return m_Chunk.AddRegister( pszType, name.c_str() );
}

int Entry::Text( const char *pszText )
{
	// The load is emitted at once, so the text is in its register for the instructions added after
	// this call. Int, Float and Const work the same way.
	const int r = AddRegister( "ZVAL_STRING" );
	m_Chunk.Add( Code::GET_CONST ).R0( r ).Const( m_Graph.m_Graph.AddConstant( "ZVAL_STRING", graphkit::Text( pszText ) ) ).Node( NewNode() );
	return r;
}

int Entry::Int( int32_t nValue )
{
	const int r = AddRegister( "ZVAL_INT" );
	m_Chunk.Add( Code::GET_CONST ).R0( r ).Const( m_Graph.m_Graph.AddConstant( "ZVAL_INT", graphkit::Int( nValue ) ) ).Node( NewNode() );
	return r;
}

int Entry::Float( double flValue )
{
	const int r = AddRegister( "ZVAL_FLOAT" );
	m_Chunk.Add( Code::GET_CONST ).R0( r ).Const( m_Graph.m_Graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( flValue ) ) ).Node( NewNode() );
	return r;
}

int Entry::Register( const char *pszType ) { return AddRegister( pszType ); }

// Emits no instruction: the entry cell fills the register, through the map that Build makes from
// m_Params. m_ParamTypes goes into the argument list, which Build writes for methods only.
int Entry::Param( const char *pszName, const char *pszType )
{
	const int r = AddRegister( pszType );
	m_Params.emplace_back( pszName, graphkit::Int( r ) );
	m_ParamTypes.emplace_back( pszName, pszType );
	return r;
}

int Entry::Const( const char *pszType, const graphkit::Doc &value )
{
	const int r = AddRegister( pszType );
	m_Chunk.Add( Code::GET_CONST ).R0( r ).Const( m_Graph.m_Graph.AddConstant( pszType, value ) ).Node( NewNode() );
	return r;
}

int Entry::Var( int v, const char *pszType )
{
	const int r = AddRegister( pszType );
	m_Chunk.Add( Code::GET_VAR ).R0( r ).Var( v ).Node( NewNode() );
	return r;
}

Entry &Entry::Call( const char *pszBinding, const std::vector<std::pair<const char *, int>> &args )
{
	Members inputs;
	for ( const auto &[ pszName, r ] : args )
		inputs.emplace_back( pszName, graphkit::Int( r ) );
	// Read before Add, because the binding names the instruction that uses it: with 3 instructions
	// in the chunk, this call becomes instruction 3. The -1 stands where a cell's index would go,
	// as a library function has no cell.
	const int i = m_Chunk.InstructionCount();
	m_Chunk.Add( Code::LIBRARY_INVOKE ).Invoke( m_Graph.m_Graph.AddInvokeBinding( pszBinding, -1, m_nChunk, i, RegisterMap( inputs, {} ) ) ).Node( NewNode() );
	return *this;
}

// The common path for steps that need a cell of their own. The cell is added first because the
// binding refers to it by index, and cell and instruction carry the same node number. cellMembers
// holds settings fixed in the document, unlike inputs, which are read from registers.
void Entry::Invoke( const char *pszBinding, const char *pszClass, Members inputs, Members outputs, Members cellMembers )
{
	const int nNode = NewNode();
	Members cell = { { "_class", graphkit::Text( pszClass ) }, { "m_nEditorNodeID", graphkit::Int( nNode ) } };
	cell.insert( cell.end(), cellMembers.begin(), cellMembers.end() );
	const int nCell = m_Graph.m_Graph.AddCell( Table( cell ) );
	const int i = m_Chunk.InstructionCount();
	m_Chunk.Add( Code::CELL_INVOKE )
		.Invoke( m_Graph.m_Graph.AddInvokeBinding( pszBinding, nCell, m_nChunk, i, RegisterMap( inputs, outputs ) ) )
		.Node( nNode );
}

std::vector<int> Entry::CallFor( const char *pszBinding, const std::vector<std::pair<const char *, int>> &args,
	const std::vector<std::pair<const char *, const char *>> &results )
{
	Members inputs, outputs;
	for ( const auto &[ pszName, r ] : args )
		inputs.emplace_back( pszName, graphkit::Int( r ) );
	std::vector<int> registers;
	for ( const auto &[ pszName, pszType ] : results )
	{
		// Result registers are made here in the order of results, so element i of the returned
		// list holds results[i].
		registers.push_back( AddRegister( pszType ) );
		outputs.emplace_back( pszName, graphkit::Int( registers.back() ) );
	}
	const int i = m_Chunk.InstructionCount();
	m_Chunk.Add( Code::LIBRARY_INVOKE )
		.Invoke( m_Graph.m_Graph.AddInvokeBinding( pszBinding, -1, m_nChunk, i, RegisterMap( inputs, outputs ) ) )
		.Node( NewNode() );
	return registers;
}

Entry &Entry::Trace( const char *pszText ) { return TraceValue( Text( pszText ) ); }

Entry &Entry::TraceValue( int nRegister )
{
	// Through Trace this is the second of two instructions, after the load of the text; keep that
	// in mind when working out instruction indexes.
	Invoke( "CZeltoCell_Step_TestDomainTracepoint::Run", "CZeltoCell_Step_TestDomainTracepoint", { { "pTraceString", graphkit::Int( nRegister ) } }, {} );
	return *this;
}

int Entry::CreateEntity( const char *pszName, const char *pszClass )
{
	// Both loads have to come before the invoke in the chunk, as the cell reads these registers
	// when it runs and then writes the handle to h.
	const int name = Text( pszName ), cls = Text( pszClass );
	const int h = AddRegister( "ZVAL_TEST_HANDLE" );
	Invoke( "CZeltoCell_Step_TestDomainCreateFakeEntity::Run", "CZeltoCell_Step_TestDomainCreateFakeEntity",
		{ { "pName", graphkit::Int( name ) }, { "pClass", graphkit::Int( cls ) } }, { { "retval", graphkit::Int( h ) } } );
	return h;
}

Entry &Entry::DestroyEntity( int nHandle )
{
	Invoke( "CZeltoCell_Step_TestDomainDestroyFakeEntity::Run", "CZeltoCell_Step_TestDomainDestroyFakeEntity", { { "hEntity", graphkit::Int( nHandle ) } },
		{} );
	return *this;
}

Entry &Entry::EntFire( int nHandle, const char *pszInput, const char *pszParam )
{
	// Only the parameter travels in a register; the input's name is a member of the cell and so is
	// fixed when the graph is built.
	const int param = Text( pszParam );
	Invoke( "CZeltoCell_Step_TestDomainEntFire::Run", "CZeltoCell_Step_TestDomainEntFire",
		{ { "pEnt", graphkit::Int( nHandle ) }, { "pParam", graphkit::Int( param ) } }, {}, { { "m_Input", graphkit::Text( pszInput ) } } );
	return *this;
}

int Entry::EntityName( int nHandle )
{
	// The register is filled when the chunk reaches this instruction, so a name needed after
	// DestroyEntity has to be asked for before it.
	const int r = AddRegister( "ZVAL_STRING" );
	Invoke( "CZeltoCell_Val_TestDomainGetEntityName::Eval", "CZeltoCell_Val_TestDomainGetEntityName", { { "hEntity", graphkit::Int( nHandle ) } },
		{ { "retval", graphkit::Int( r ) } } );
	return r;
}

int Entry::FindEntity( const char *pszName )
{
	const int name = Text( pszName );
	const int h = AddRegister( "ZVAL_TEST_HANDLE" );
	Invoke( "CZeltoCell_Val_TestDomainFindEntityByName::Eval", "CZeltoCell_Val_TestDomainFindEntityByName", { { "pName", graphkit::Int( name ) } },
		{ { "retval", graphkit::Int( h ) } } );
	return h;
}

Entry &Entry::PublicOutput( int nOutput, const std::vector<std::pair<const char *, int>> &args )
{
	Members inputs;
	for ( const auto &[ pszName, r ] : args )
		inputs.emplace_back( pszName, graphkit::Int( r ) );
	// nOutput is the index that TestGraph::PublicOutput returned, and the argument names should be
	// those declared there.
	Invoke( "CZeltoCell_Step_PublicOutput::Run", "CZeltoCell_Step_PublicOutput", inputs, {}, { { "m_OutputIndex", graphkit::Int( nOutput ) } } );
	return *this;
}

Entry &Entry::Wait( double flSeconds )
{
	// Has to come before the count is read, since it adds an instruction itself. With 4
	// instructions in the chunk, the load becomes 4, the wait 5 and nResume 6; counted before the
	// load, nResume would be 5, the wait itself.
	const int d = Float( flSeconds );
	// The wait resumes at the instruction after its own.
	const int nResume = m_Chunk.InstructionCount() + 1;
	Invoke( "CZeltoCell_Inflow_Wait::Wait", "CZeltoCell_Inflow_Wait", { { "flDurationSec", graphkit::Int( d ) } }, {},
		{ { "m_WakeResume", Table( { { "m_nDestChunk", graphkit::Int( m_nChunk ) }, { "m_nInstruction", graphkit::Int( nResume ) } } ) } } );
	return *this;
}

Entry &Entry::Return( int nRegister )
{
	m_Chunk.Add( Code::RETURN_VALUE ).R0( nRegister ).Node( NewNode() );
	// Build takes the "retval" entry and a method's return type from this register. Call Return
	// last: once m_bEnded is set, Build adds no closing return to the chunk.
	m_nReturnRegister = nRegister;
	m_bEnded = true;
	return *this;
}

// ---- TestGraph ----

Entry &TestGraph::AddEntry( Kind nKind, const char *pszName )
{
	if ( m_bBuilt )
		throw std::logic_error( "an entry added to a graph already built" );
	// The new chunk's index is the count before it is added; Build writes it to the cell as
	// m_EntryChunk.
	const int nChunk = m_Graph.ChunkCount();
	graphkit::ChunkBuilder &chunk = m_Graph.AddChunk();
	// The Entry is held by pointer, so the reference handed to the test stays good when m_Entries
	// grows. The entry cell takes its node number from the counter that the instructions use.
	m_Entries.push_back( { nKind, pszName, m_nNextNode++, std::unique_ptr<Entry>( new Entry( *this, chunk, nChunk ) ) } );
	return *m_Entries.back().m_pEntry;
}

Entry &TestGraph::Method( const char *pszName ) { return AddEntry( Kind::METHOD, pszName ); }
Entry &TestGraph::Hook( const char *pszHookName ) { return AddEntry( Kind::HOOK, pszHookName ); }
Entry &TestGraph::EventHandler( const char *pszEventName ) { return AddEntry( Kind::EVENT, pszEventName ); }

int TestGraph::PublicOutput( const char *pszName, std::vector<std::pair<const char *, const char *>> args )
{
	std::vector<std::pair<std::string, std::string>> named;
	for ( const auto &[ pszArg, pszType ] : args )
		named.emplace_back( pszArg, pszType );
	m_PublicOutputs.push_back( Table( { { "m_Name", graphkit::Text( pszName ) }, { "m_Description", graphkit::Text( "" ) }, { "m_Args", Arguments( named ) } } ) );
	// The position in the list is the output's index, 0 for the first. Declare outputs before
	// Build, which writes the list into the graph only once.
	return int( m_PublicOutputs.size() ) - 1;
}

const graphkit::GraphBuilder &TestGraph::Build()
{
	// Later calls give back the same graph, so Load can ask for it again for its failure message,
	// and a test can create several instances from one TestGraph.
	if ( m_bBuilt )
		return m_Graph;
	m_bBuilt = true;
	for ( EntryRecord &record : m_Entries )
	{
		Entry &entry = *record.m_pEntry;
		// This also gives a Wait at the end of an entry the instruction it resumes at.
		if ( !entry.m_bEnded )
			entry.m_Chunk.Add( Code::RETURN_VOID ).Node( entry.NewNode() );
		Members results;
		if ( entry.m_nReturnRegister >= 0 )
			results.emplace_back( "retval", graphkit::Int( entry.m_nReturnRegister ) );
		// Seen from an entry cell the map runs the other way round: it puts out the parameters and
		// takes in the result. A method with parameter "x" in register 0 that returns register 2
		// has x: 0 under m_Outparams and retval: 2 under m_Inparams.
		Members cell = { { "m_nEditorNodeID", graphkit::Int( record.m_nNode ) }, { "m_EntryChunk", graphkit::Int( entry.m_nChunk ) },
			{ "m_RegisterMap", Table( { { "m_Inparams", Table( results ) }, { "m_Outparams", Table( entry.m_Params ) } } ) } };
		switch ( record.m_nKind )
		{
		case Kind::METHOD:
			cell.insert( cell.begin(), { "_class", graphkit::Text( "CZeltoCell_Inflow_Method" ) } );
			cell.emplace_back( "m_MethodName", graphkit::Text( record.m_Name.c_str() ) );
			// The type comes from the returned register's declaration: returning the result of Int
			// gives ZVAL_INT, and an entry without Return gives ZVAL_VOID.
			cell.emplace_back( "m_ReturnType",
				graphkit::Text( entry.m_nReturnRegister >= 0 ? entry.m_RegisterTypes[ size_t( entry.m_nReturnRegister ) ].c_str() : "ZVAL_VOID" ) );
			cell.emplace_back( "m_Args", Arguments( entry.m_ParamTypes ) );
			break;
		case Kind::HOOK:
			cell.insert( cell.begin(), { "_class", graphkit::Text( "CZeltoCell_Inflow_GraphHook" ) } );
			cell.emplace_back( "m_HookName", graphkit::Text( record.m_Name.c_str() ) );
			break;
		case Kind::EVENT:
			cell.insert( cell.begin(), { "_class", graphkit::Text( "CZeltoCell_Inflow_EventHandler" ) } );
			cell.emplace_back( "m_EventName", graphkit::Text( record.m_Name.c_str() ) );
			break;
		}
		m_Graph.AddCell( Table( cell ) );
	}
	if ( !m_PublicOutputs.empty() )
		m_Graph.SetMember( "m_PublicOutputs", Array( m_PublicOutputs ) );
	return m_Graph;
}

// ---- TestDomainKit ----

TestDomainKit::TestDomainKit()
{
	// What a connect does: the module's loader builds its maps (the bindings, and the test handles' class tree).
	CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
}

TestDomainKit::~TestDomainKit()
{
	// Destroy takes the instance off the list, which ends the loop. This body runs before the
	// members are destroyed, so the instances go, newest first, while m_Graphs still has its
	// system.
	while ( !m_Instances.empty() )
		Destroy( *m_Instances.back() );
	for ( auto it = m_Turtles.rbegin(); it != m_Turtles.rend(); ++it )
		delete *it;
}

CZeltoSystem &TestDomainKit::System() const { return *m_Graphs.System(); }

ResourceBinding_t *TestDomainKit::Load( TestGraph &graph )
{
	std::string error;
	ResourceBinding_t *pBinding = m_Graphs.LoadResource( graph.Build(), nullptr, &error );
	if ( !pBinding )
	{
		ADD_FAILURE() << "the graph did not load: " << error << "\n" << graph.Build().DocumentText();
		// ADD_FAILURE only records the failure; the exception ends the test, as there is no
		// binding to go on with. The create methods do the same.
		throw std::runtime_error( "graph not loaded" );
	}
	return pBinding;
}

IZeltoGraphInstance_TestDomain &TestDomainKit::Create( TestGraph &graph, const InstanceOptions &options )
{
	return CreateOver( Load( graph ), "the graph", options );
}

IZeltoGraphInstance_TurtleGraphics &TestDomainKit::CreateTurtle( TestGraph &graph, const Orvane3 *pVariables )
{
	IZeltoGraphInstance_TurtleGraphics *pTurtle = System().RestoreTurtleGraphicsInstance( CStrongHandle( Load( graph ) ), pVariables );
	if ( !pTurtle )
	{
		ADD_FAILURE() << "no turtle-graphics instance was created over the graph";
		throw std::runtime_error( "no instance" );
	}
	m_Turtles.push_back( pTurtle );
	return *pTurtle;
}

void TestDomainKit::Destroy( IZeltoGraphInstance_TurtleGraphics &turtle )
{
	for ( auto it = m_Turtles.begin(); it != m_Turtles.end(); ++it )
	{
		if ( *it == &turtle )
		{
			// Taken off the list before it is deleted, so the kit's destructor does not delete it
			// a second time. An instance that is not on the list is reported and left alone.
			m_Turtles.erase( it );
			delete &turtle;
			return;
		}
	}
	ADD_FAILURE() << "a turtle-graphics instance the kit did not create";
}

void TestDomainKit::AutoFrames( int nFrames )
{
	static const ZeltoSymbol_t s_AutoRun( "TestClock_AutoRun" );
	// Goes through the system's own frame, whereas Frames steps the clock of a single instance.
	for ( int i = 0; i < nFrames; ++i )
		System().RunFrame( s_AutoRun );
}

IZeltoGraphInstance_TestDomain &TestDomainKit::CreateFromFile( const std::string &documentPath, const InstanceOptions &options )
{
	const std::string document = testkit::ReadFile( documentPath );
	std::string error;
	// An empty text is taken as a missing file and does not reach the loader; error is then empty,
	// so the message below is chosen by the same test.
	ResourceBinding_t *pBinding = document.empty() ? nullptr : m_Graphs.LoadDocumentText( document, nullptr, &error );
	if ( !pBinding )
	{
		ADD_FAILURE() << documentPath << " did not load: " << ( document.empty() ? "no such file" : error );
		throw std::runtime_error( "graph not loaded" );
	}
	return CreateOver( pBinding, documentPath, options );
}

IZeltoGraphInstance_TestDomain &TestDomainKit::CreateOver( ResourceBinding_t *pBinding, const std::string &what, const InstanceOptions &options )
{
	// The graph names its own domain, so one path serves graphs built in code and those read from
	// files. The cast relies on the binding holding a loaded graph definition.
	const ZeltoSymbol_t domain = static_cast<const CZeltoGraphDef *>( pBinding->m_pData )->m_DomainIdentifier;
	IZeltoGraphInstance_TestDomain *pInstance = System().RestoreTestDomainInstance( domain, CStrongHandle( pBinding ), nullptr );
	if ( !pInstance )
	{
		ADD_FAILURE() << "no instance of " << domain.String() << " was created over " << what;
		throw std::runtime_error( "no instance" );
	}
	// Listed before the options are applied, so from here on the kit frees it.
	m_Instances.push_back( pInstance );
	if ( options.m_bQuiet )
		pInstance->SetQuietTracepoints();
	// m_flStartTime counts only with the explicit clock. Starting at 10, Frames with 3 frames of
	// 0.5 takes the clock to 11.5.
	if ( options.m_bExplicitClock )
	{
		pInstance->SetExplicitTimeStepping( true );
		pInstance->SetExplicitClockTime( options.m_flStartTime );
	}
	return *pInstance;
}

void TestDomainKit::Destroy( IZeltoGraphInstance_TestDomain &instance )
{
	for ( auto it = m_Instances.begin(); it != m_Instances.end(); ++it )
	{
		if ( *it == &instance )
		{
			m_Instances.erase( it );
			delete &instance;
			return;
		}
	}
	ADD_FAILURE() << "an instance the kit did not create";
}

void TestDomainKit::Frames( IZeltoGraphInstance_TestDomain &instance, int nFrames, double flStep )
{
	for ( int i = 0; i < nFrames; ++i )
		instance.AdvanceExplicitClock( flStep );
}

// ---- Saved instances ----

void SaveInstance( const CBaseZeltoGraphInstance &instance, graphdef_testing::CDocument &document )
{
	COV3TransferSaveContext context;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	// Whatever the document held before is dropped, so one document can be used for several saves.
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	instance.SaveInstanceState( context );
	context.PopNode();
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
}

std::string RestoreInstance( CBaseZeltoGraphInstance &instance, Orvane3 *pDocument )
{
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
	context.PushNode( pDocument );
	instance.LoadInstanceState( context, false );
	context.PopNode();
	// The error string can be null, which std::string must not be built from. An empty result
	// means the load succeeded, so a failure without a text is given one below.
	const char *pszErrors = context.GetErrorString();
	std::string errors = pszErrors ? pszErrors : "";
	if ( !context.IsOk() && errors.empty() )
		errors = "the load failed";
	return errors;
}

// ---- Values and traces ----

CZeltoVariant IntValue( int32_t nValue )
{
	CZeltoVariant value;
	value.SetInt( nValue );
	return value;
}

std::vector<std::string> Trace( IZeltoGraphInstance_TestDomain &instance )
{
	// The texts are copied, so the list can outlive the instance. It starts at the first
	// tracepoint, including those that TraceIs has already checked.
	std::vector<std::string> texts;
	for ( int32_t i = 0; i < instance.GetTracepointCount(); ++i )
		texts.emplace_back( instance.GetTracepoint( i ) );
	return texts;
}

::testing::AssertionResult TraceIs( IZeltoGraphInstance_TestDomain &instance, std::initializer_list<const char *> expected )
{
	return TraceIs( instance, std::vector<std::string>( expected.begin(), expected.end() ) );
}

::testing::AssertionResult TraceIs( IZeltoGraphInstance_TestDomain &instance, const std::vector<std::string> &expected )
{
	// Validation goes on where the last check stopped, so successive calls check successive
	// stretches of the trace. The failure count is compared with its value on entry, so an earlier
	// mismatch does not fail this call.
	const int32_t nFirst = instance.GetNextValidateIndex();
	const int32_t nFailures = instance.GetValidationFailureCount();
	{
		testkit::LogCapture quiet; // the instance reports each mismatch; the assertion below shows them all
		for ( const std::string &text : expected )
			instance.ValidateNextTracepoint( text.c_str() );
	}
	// Extra tracepoints fail as well: with 5 recorded, nFirst at 2 and two matching texts, the
	// index ends at 4 and one is left over.
	const int32_t nLeftOver = instance.GetTracepointCount() - instance.GetNextValidateIndex();
	if ( instance.GetValidationFailureCount() == nFailures && nLeftOver == 0 )
		return ::testing::AssertionSuccess();

	::testing::AssertionResult result = ::testing::AssertionFailure();
	result << "the trace from tracepoint " << nFirst << " on differs:\n  expected:";
	for ( const std::string &text : expected )
		result << "\n    " << text;
	result << "\n  recorded:";
	const std::vector<std::string> recorded = Trace( instance );
	// Starts at nFirst, as the tracepoints before it belong to earlier checks.
	for ( size_t i = size_t( nFirst ); i < recorded.size(); ++i )
		result << "\n    " << recorded[ i ];
	return result;
}

} // namespace tdkit
