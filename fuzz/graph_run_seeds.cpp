// Writes the seed graphs of the graph run target from the module's own registrations, so that the corpus reaches
// every cell class and every bound function: one graph per cell class, in which each inflow of the class is invoked
// by a method of its own on a cell of its own, and graphs of the other binding tables (libraries, domain and entity
// methods) with one method per function; every argument and result sits in a register of its declared type (an
// array of any element type is an array of ints), arguments of the plain types hold a sample value, and the resume
// points and outflows of a cell lead back to the instruction after its invoke. A graph of the entry
// points (methods with arguments, the test hooks, an event handler, an observable variable with its listener) and
// graphs of loops (until the instruction budget ends them, or a small count away from growing without bound) join
// them. With a second argument it also writes a libFuzzer dictionary of the names the graphs use.
//
//   graph_run_seeds OUTPUT_FOLDER [DICTIONARY_FILE]
//
// The seeds are written once and committed; a rerun after the module gains cells or functions adds theirs.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/schema_interface.h"
#include "engine/schema_service.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/instruction_table.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

const char kHeader[] = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n";
// Functions per graph: a function that fails its cursor leaves the others of its graph to run.
constexpr int kFunctionsPerGraph = 16;

std::set<std::string> g_Dictionary;

std::string TypeText( const CZeltoValueFullType &type )
{
	CBufferString text;
	type.ToText( text );
	return text.Get();
}

std::string Quoted( const std::string &text ) { return "\"" + text + "\""; }
std::string I32( int n ) { return "i32 " + std::to_string( n ); }

// The cell members that name where the flow goes on (resume points, outflows, lists of outflows), from the class's
// schema binding and those of its bases.
void CollectFlowMembers( const SchemaClassInfo_t *pClass, std::vector<std::pair<std::string, bool>> &members )
{
	if ( !pClass )
		return;
	for ( int b = 0; b < pClass->m_nBaseCount; ++b )
		CollectFlowMembers( pClass->m_pBases[ b ].m_pClass, members );
	static const std::set<std::string> s_FlowClasses = { "CZelto_ResumePoint", "SignatureOutflow_Resume", "SignatureOutflow_Continue",
		"CZelto_OutflowConnection" };
	for ( int f = 0; f < pClass->m_nFieldCount; ++f )
	{
		const SchemaFieldInfo_t &field = pClass->m_pFields[ f ];
		g_Dictionary.insert( field.m_pszName );
		const SchemaType_t *pType = field.m_pType;
		const bool bList = pType && pType->m_nCategory == SCHEMA_TYPE_COLLECTION;
		if ( bList )
			pType = pType->m_pInner;
		if ( pType && pType->m_nCategory == SCHEMA_TYPE_DECLARED_CLASS && pType->m_pszName && s_FlowClasses.count( pType->m_pszName ) )
			members.emplace_back( field.m_pszName, bList );
	}
}

// A value other than the default for an argument of the type (a short wait, a small count, a few elements), so that
// the functions have something to work on; null for types whose default serves.
const char *SampleValue( const std::string &type )
{
	static const std::pair<const char *, const char *> s_Samples[] = {
		{ "ZVAL_INT", "i32 3" },
		{ "ZVAL_FLOAT", "f32 0.5" },
		{ "ZVAL_BOOL", "true" },
		{ "ZVAL_STRING", "\"ab\"" },
		{ "ZVAL_ARRAY:ZVAL_INT", "[1, 2, 3]" },
		{ "ZVAL_ARRAY:ZVAL_STRING", "[\"a\", \"b\"]" },
	};
	for ( const auto &[ pszType, pszValue ] : s_Samples )
	{
		if ( type == pszType )
			return pszValue;
	}
	return nullptr;
}

// A cell of the class whose flow goes on at the instruction of the chunk.
std::string CellText( const char *pszClass, int nNode, int nChunk, int nInstruction )
{
	std::string text = "{ _class = " + Quoted( pszClass ) + ", m_nEditorNodeID = " + I32( nNode );
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	const SchemaType_t *pType = pScope ? pScope->FindDeclaredClass( pszClass ) : nullptr;
	std::vector<std::pair<std::string, bool>> members;
	CollectFlowMembers( pType ? pType->m_pClassInfo : nullptr, members );
	const std::string connection = "{ m_nDestChunk = " + I32( nChunk ) + ", m_nInstruction = " + I32( nInstruction ) + " }";
	for ( const auto &[ name, bList ] : members )
		text += ", " + name + " = " + ( bList ? "[ " + connection + " " + connection + " ]" : connection );
	return text + " }";
}

// One graph being written: chunks, cells, invoke bindings and constants as document texts.
struct Graph_t
{
	std::string m_Domain;
	std::vector<std::string> m_Chunks, m_Cells, m_Bindings, m_Vars, m_BlackboardReferences, m_Constants, m_CallInfos;
	int m_nNextNode = 1;

	// A method of its own chunk that invokes the binding once (on a new cell of the class, when one is named) with
	// every argument and result in a register of its type, then returns.
	void AddInvokeMethod( const ZeltoFunctionBinding_t &binding, const char *pszCellClass )
	{
		const int nChunk = int( m_Chunks.size() );
		std::string registers, inputs, outputs, instructions;
		int nRegister = 0, nInstruction = 0;
		const auto addRegister = [ & ]( const ZeltoBindingParam_t &param, std::string &map, bool bArgument ) {
			const std::string declared = TypeText( param.m_Type );
			// An array of any element type is passed (and given back) as an array of ints, as a compiler would type it.
			const std::string type = declared == "ZVAL_ARRAY:ZVAL_UNKNOWN" ? "ZVAL_ARRAY:ZVAL_INT" : declared;
			registers += "{ m_nReg = " + I32( nRegister ) + ", m_Type = " + Quoted( type ) + " } ";
			if ( const char *pszSample = bArgument ? SampleValue( type ) : nullptr )
			{
				instructions += "{ m_nCode = \"GET_CONST\", m_nReg0 = " + I32( nRegister ) + ", m_nConstIdx = " + I32( int( m_Constants.size() ) ) + " }\n ";
				m_Constants.push_back( "{ m_Type = " + Quoted( type ) + ", m_Value = " + pszSample + " }" );
				++nInstruction;
			}
			map += std::string( param.m_Name.m_pText ) + " = " + I32( nRegister++ ) + " ";
			g_Dictionary.insert( param.m_Name.m_pText );
			g_Dictionary.insert( declared );
		};
		if ( !binding.m_bDynamicSignature && binding.m_pfnGetArgs )
		{
			const ZeltoBindingParamList_t args = binding.m_pfnGetArgs();
			for ( int i = 0; i < args.m_nCount; ++i )
				addRegister( args.m_pParams[ i ], inputs, true );
		}
		if ( binding.m_pfnGetOutputs )
		{
			const ZeltoBindingParamList_t results = binding.m_pfnGetOutputs();
			for ( int i = 0; i < results.m_nCount; ++i )
				addRegister( results.m_pParams[ i ], outputs, false );
		}
		int nCell = -1;
		if ( pszCellClass )
		{
			nCell = int( m_Cells.size() );
			m_Cells.push_back( CellText( pszCellClass, m_nNextNode++, nChunk, nInstruction + 1 ) );
		}
		const int nBinding = int( m_Bindings.size() );
		m_Bindings.push_back( "{ m_RegisterMap = { m_Inparams = { " + inputs + "}, m_Outparams = { " + outputs + "} }, m_FuncName = " +
			Quoted( binding.m_pszBindingName ) + ", m_nCellIndex = " + I32( nCell ) + ", m_nSrcChunk = " + I32( nChunk ) +
			", m_nSrcInstruction = " + I32( nInstruction ) + " }" );
		g_Dictionary.insert( binding.m_pszBindingName );
		AddChunk( instructions + "{ m_nCode = " + Quoted( pszCellClass ? "CELL_INVOKE" : "LIBRARY_INVOKE" ) + ", m_nInvokeBindingIndex = " +
				I32( nBinding ) + " }\n { m_nCode = \"RETURN_VOID\" }",
			registers );
		AddEntry( "CZeltoCell_Inflow_Method", "m_MethodName = " + Quoted( "F" + std::to_string( nChunk ) ), nChunk, "" );
	}

	void AddChunk( const std::string &instructions, const std::string &registers )
	{
		m_Chunks.push_back( "{ m_Instructions = [\n " + instructions + " ]\n m_Registers = [ " + registers + "] }" );
	}

	// An entry cell of the class at the chunk; members after the chunk (its name), then its register map.
	void AddEntry( const char *pszClass, const std::string &members, int nChunk, const std::string &registerMap )
	{
		m_Cells.push_back( "{ _class = " + Quoted( pszClass ) + ", m_nEditorNodeID = " + I32( m_nNextNode++ ) + ", m_EntryChunk = " + I32( nChunk ) + ", " +
			members + ( registerMap.empty() ? "" : ", m_RegisterMap = " + registerMap ) + " }" );
	}

	std::string Text() const
	{
		const auto list = []( const std::vector<std::string> &items ) {
			std::string text = "[\n";
			for ( const std::string &item : items )
				text += " " + item + "\n";
			return text + " ]";
		};
		std::string text = kHeader;
		text += "{ m_DomainIdentifier = " + Quoted( m_Domain ) + ", m_DomainSubType = \"ZVAL_VOID\"\n m_Chunks = " + list( m_Chunks ) + "\n m_Cells = " +
			list( m_Cells ) + "\n m_InvokeBindings = " + list( m_Bindings );
		if ( !m_CallInfos.empty() )
			text += "\n m_CallInfos = " + list( m_CallInfos );
		if ( !m_Constants.empty() )
			text += "\n m_Constants = " + list( m_Constants );
		if ( !m_Vars.empty() )
			text += "\n m_Vars = " + list( m_Vars );
		if ( !m_BlackboardReferences.empty() )
			text += "\n m_BlackboardReferences = " + list( m_BlackboardReferences );
		return text + " }\n";
	}
};

bool Write( const std::string &folder, const std::string &name, const Graph_t &graph )
{
	std::ofstream file( folder + "/" + name, std::ios::binary );
	file << graph.Text();
	return bool( file );
}

std::string FileName( const std::string &text )
{
	std::string name;
	for ( char c : text )
		name += ( isalnum( static_cast<unsigned char>( c ) ) || c == '_' ) ? c : '_';
	return name;
}

// Methods with arguments and a result, the test domain's hooks, an event handler, and an observable variable with a
// listener of its own changes.
Graph_t EntryPoints()
{
	Graph_t graph;
	graph.m_Domain = "TestDomain";
	graph.AddChunk( "{ m_nCode = \"RETURN_VALUE\", m_nReg0 = i32 0 }",
		"{ m_nReg = i32 0, m_Type = \"ZVAL_INT\" } { m_nReg = i32 1, m_Type = \"ZVAL_STRING\" } { m_nReg = i32 2, m_Type = \"ZVAL_ARRAY:ZVAL_FLOAT\" } " );
	graph.AddEntry( "CZeltoCell_Inflow_Method",
		"m_MethodName = \"WithArgs\", m_ReturnType = \"ZVAL_INT\", m_Args = [ { m_Name = \"n\", m_Type = \"ZVAL_INT\" } { m_Name = \"s\", m_Type = "
		"\"ZVAL_STRING\" } { m_Name = \"a\", m_Type = \"ZVAL_ARRAY:ZVAL_FLOAT\" } ]",
		0, "{ m_Inparams = { retval = i32 0 }, m_Outparams = { n = i32 0, s = i32 1, a = i32 2 } }" );
	for ( const char *pszHook : { "CZeltoGraphInstance_TestDomain::HandleInt", "CZeltoGraphInstance_TestDomain::GenerateInt",
			  "CZeltoGraphInstance_TestDomain::GenerateVector", "CZeltoGraphInstance_TestDomain::GenerateIntWithResult" } )
	{
		const int nChunk = int( graph.m_Chunks.size() );
		graph.AddChunk( "{ m_nCode = \"RETURN_VOID\" }", "" );
		graph.AddEntry( "CZeltoCell_Inflow_GraphHook", std::string( "m_HookName = " ) + Quoted( pszHook ), nChunk, "" );
		g_Dictionary.insert( pszHook );
	}
	int nChunk = int( graph.m_Chunks.size() );
	graph.AddChunk( "{ m_nCode = \"RETURN_VOID\" }", "" );
	graph.AddEntry( "CZeltoCell_Inflow_EventHandler", "m_EventName = \"CZeltoTestFuncs_LibraryA::AValueChanged\"", nChunk, "" );
	graph.m_Vars.push_back( "{ m_Name = \"Watched\", m_Type = \"ZVAL_INT\", m_DefaultValue = i32 3, m_nEditorNodeID = i32 900, m_bIsObservable = true }" );
	graph.m_Vars.push_back( "{ m_Name = \"Label\", m_Type = \"ZVAL_STRING\", m_DefaultValue = \"x\", m_nEditorNodeID = i32 901 }" );
	graph.m_BlackboardReferences.push_back( "{ m_BlackboardResource = \"\", m_nNodeID = i32 900 }" );
	nChunk = int( graph.m_Chunks.size() );
	graph.AddChunk( "{ m_nCode = \"GET_VAR\", m_nVar = i32 0, m_nReg0 = i32 0 }\n { m_nCode = \"RETURN_VOID\" }", "{ m_nReg = i32 0, m_Type = \"ZVAL_INT\" } " );
	graph.AddEntry( "CZeltoCell_Inflow_ObservableVariableListener", "m_nBlackboardReference = i32 0, m_bSelfReference = true", nChunk, "" );
	return graph;
}

// Methods that loop until the instruction budget ends their run (one adds a value to itself and stores it in a
// variable, one waits no time on each pass), and bounded loops a count away from growing without bound: a text and
// an array that double ten times, and a method that fires twenty cursors which wait no time.
Graph_t Loops( const char *pszDomain )
{
	Graph_t graph;
	graph.m_Domain = pszDomain;
	graph.m_Vars.push_back( "{ m_Name = \"Total\", m_Type = \"ZVAL_INT\", m_DefaultValue = i32 1, m_nEditorNodeID = i32 900 }" );
	graph.AddChunk( "{ m_nCode = \"GET_VAR\", m_nVar = i32 0, m_nReg0 = i32 0 }\n { m_nCode = \"ADD\", m_nReg0 = i32 0, m_nReg1 = i32 0, m_nReg2 = i32 0 }\n"
					" { m_nCode = \"SET_VAR\", m_nVar = i32 0, m_nReg0 = i32 0 }\n { m_nCode = \"JUMP\", m_nDestInstruction = i32 1 }",
		"{ m_nReg = i32 0, m_Type = \"ZVAL_INT\" } " );
	graph.AddEntry( "CZeltoCell_Inflow_Method", "m_MethodName = \"Double\"", 0, "" );

	graph.AddChunk( "{ m_nCode = \"CELL_INVOKE\", m_nInvokeBindingIndex = i32 0 }\n { m_nCode = \"JUMP\", m_nDestInstruction = i32 0 }",
		"{ m_nReg = i32 0, m_Type = \"ZVAL_FLOAT\" } " );
	graph.m_Cells.push_back( CellText( "CZeltoCell_Inflow_Wait", graph.m_nNextNode++, 1, 1 ) );
	graph.m_Bindings.push_back( "{ m_RegisterMap = { m_Inparams = { flDurationSec = i32 0 }, m_Outparams = { } }, m_FuncName = \"CZeltoCell_Inflow_Wait::Wait\", "
								"m_nCellIndex = i32 1, m_nSrcChunk = i32 1, m_nSrcInstruction = i32 0 }" );
	graph.AddEntry( "CZeltoCell_Inflow_Method", "m_MethodName = \"WaitAgain\"", 1, "" );

	// r0 the value, r1 the count, r2 one, r3 the bound, r4 the count below the bound.
	graph.m_Constants = { "{ m_Type = \"ZVAL_INT\", m_Value = i32 0 }", "{ m_Type = \"ZVAL_INT\", m_Value = i32 1 }", "{ m_Type = \"ZVAL_INT\", m_Value = i32 10 }",
		"{ m_Type = \"ZVAL_STRING\", m_Value = \"ab\" }", "{ m_Type = \"ZVAL_ARRAY:ZVAL_INT\", m_Value = [1, 2] }", "{ m_Type = \"ZVAL_INT\", m_Value = i32 20 }" };
	const auto boundedLoop = [ & ]( const char *pszMethod, const char *pszType, int nValueConstant, int nBoundConstant, const std::string &body ) {
		const int nChunk = int( graph.m_Chunks.size() );
		graph.AddChunk( "{ m_nCode = \"GET_CONST\", m_nReg0 = i32 0, m_nConstIdx = " + I32( nValueConstant ) +
				" }\n { m_nCode = \"GET_CONST\", m_nReg0 = i32 1, m_nConstIdx = i32 0 }\n { m_nCode = \"GET_CONST\", m_nReg0 = i32 2, m_nConstIdx = i32 1 }\n"
				" { m_nCode = \"GET_CONST\", m_nReg0 = i32 3, m_nConstIdx = " + I32( nBoundConstant ) + " }\n " + body +
				"\n { m_nCode = \"ADD\", m_nReg0 = i32 1, m_nReg1 = i32 1, m_nReg2 = i32 2 }\n { m_nCode = \"LT\", m_nReg0 = i32 4, m_nReg1 = i32 1, m_nReg2 = i32 3 }\n"
				" { m_nCode = \"JUMP_COND\", m_nReg0 = i32 4, m_nDestInstruction = i32 4 }\n { m_nCode = \"RETURN_VOID\" }",
			"{ m_nReg = i32 0, m_Type = " + Quoted( pszType ) + " } { m_nReg = i32 1, m_Type = \"ZVAL_INT\" } { m_nReg = i32 2, m_Type = \"ZVAL_INT\" } "
			"{ m_nReg = i32 3, m_Type = \"ZVAL_INT\" } { m_nReg = i32 4, m_Type = \"ZVAL_BOOL\" } " );
		graph.AddEntry( "CZeltoCell_Inflow_Method", std::string( "m_MethodName = " ) + Quoted( pszMethod ), nChunk, "" );
		return nChunk;
	};
	boundedLoop( "GrowText", "ZVAL_STRING", 3, 2, "{ m_nCode = \"ADD\", m_nReg0 = i32 0, m_nReg1 = i32 0, m_nReg2 = i32 0 }" );
	const int nGrowArray = int( graph.m_Chunks.size() );
	graph.m_Bindings.push_back( "{ m_RegisterMap = { m_Inparams = { a = i32 0, b = i32 0 }, m_Outparams = { retval = i32 0 } }, m_FuncName = "
								"\"CZeltoArraylib::ArrayConcatenate\", m_nCellIndex = i32 -1, m_nSrcChunk = " + I32( nGrowArray ) + ", m_nSrcInstruction = i32 4 }" );
	boundedLoop( "GrowArray", "ZVAL_ARRAY:ZVAL_INT", 4, 2,
		"{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = " + I32( int( graph.m_Bindings.size() ) - 1 ) + " }" );

	// The fired cursors run the method "Child": they wait no time and end.
	const int nChild = int( graph.m_Chunks.size() );
	graph.AddChunk( "{ m_nCode = \"CELL_INVOKE\", m_nInvokeBindingIndex = " + I32( int( graph.m_Bindings.size() ) ) + " }\n { m_nCode = \"RETURN_VOID\" }",
		"{ m_nReg = i32 0, m_Type = \"ZVAL_FLOAT\" } " );
	graph.m_Cells.push_back( CellText( "CZeltoCell_Inflow_Wait", graph.m_nNextNode++, nChild, 1 ) );
	graph.m_Bindings.push_back( "{ m_RegisterMap = { m_Inparams = { flDurationSec = i32 0 }, m_Outparams = { } }, m_FuncName = \"CZeltoCell_Inflow_Wait::Wait\", "
								"m_nCellIndex = " + I32( int( graph.m_Cells.size() ) - 1 ) + ", m_nSrcChunk = " + I32( nChild ) + ", m_nSrcInstruction = i32 0 }" );
	const int nChildNode = graph.m_nNextNode;
	graph.AddEntry( "CZeltoCell_Inflow_Method", "m_MethodName = \"Child\"", nChild, "" );
	const int nSpawn = int( graph.m_Chunks.size() );
	graph.m_CallInfos.push_back( "{ m_nEditorNodeID = " + I32( graph.m_nNextNode++ ) + ", m_CallMethodID = " + I32( nChildNode ) + ", m_nSrcChunk = " +
		I32( nSpawn ) + ", m_nSrcInstruction = i32 4 }" );
	boundedLoop( "FireChildren", "ZVAL_INT", 0, 5,
		"{ m_nCode = \"ZELTO_CALL_ASYNC_FIRE\", m_nChunk = " + I32( nChild ) + ", m_nDestInstruction = i32 0, m_nCallInfoIndex = i32 0 }" );
	return graph;
}

} // namespace

int main( int argc, char **argv )
{
	if ( argc < 2 )
	{
		fprintf( stderr, "usage: %s OUTPUT_FOLDER [DICTIONARY_FILE]\n", argv[ 0 ] );
		return 2;
	}
	const std::string folder = argv[ 1 ];
	ZeltoModuleStaticInit();
	static CSchemaService s_Schema;
	if ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &s_Schema ) != 1 )
	{
		fprintf( stderr, "the schema data did not install\n" );
		return 1;
	}

	int nWritten = 0;
	bool bOk = true;
	std::set<std::string> cellClassesWithTables;
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		if ( pNode->m_nBindingCount <= 0 )
			continue;
		const bool bCell = pNode->m_nKind == ZELTO_BINDING_TABLE_KIND_CELL;
		if ( bCell )
			cellClassesWithTables.insert( pNode->m_pszClassName );
		g_Dictionary.insert( pNode->m_pszClassName );
		// The base domain's cells run in the test domain, whose cells they serve; its libraries in the base domain.
		const std::string domain = bCell && std::string( pNode->m_pszDomain ) == "BaseDomain" ? "TestDomain" : pNode->m_pszDomain;
		g_Dictionary.insert( domain );
		for ( int nFirst = 0; nFirst < pNode->m_nBindingCount; nFirst += kFunctionsPerGraph )
		{
			Graph_t graph;
			graph.m_Domain = domain;
			for ( int i = nFirst; i < pNode->m_nBindingCount && i < nFirst + kFunctionsPerGraph; ++i )
				graph.AddInvokeMethod( pNode->m_pBindings[ i ], bCell ? pNode->m_pszClassName : nullptr );
			const std::string name = ( bCell ? "cell_" : "functions_" ) + FileName( pNode->m_pszClassName ) + "_" + FileName( domain ) +
				( nFirst ? "_" + std::to_string( nFirst / kFunctionsPerGraph + 1 ) : "" );
			bOk = Write( folder, name, graph ) && bOk;
			++nWritten;
		}
	}
	// Cell classes the system enters or that have no inflows of their own: a graph holding one, and a method.
	for ( const ZeltoCellClassRegistration_t *pNode = ZeltoGetCellClassRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		g_Dictionary.insert( pNode->m_pszClassName );
		// The list also names the domains' instance classes, which are no cells.
		if ( cellClassesWithTables.count( pNode->m_pszClassName ) || std::string( pNode->m_pszClassName ).rfind( "CZeltoCell_", 0 ) != 0 )
			continue;
		Graph_t graph;
		graph.m_Domain = "TestDomain";
		graph.AddChunk( "{ m_nCode = \"RETURN_VOID\" }", "" );
		graph.AddEntry( "CZeltoCell_Inflow_Method", "m_MethodName = \"Run\"", 0, "" );
		graph.m_Cells.push_back( CellText( pNode->m_pszClassName, graph.m_nNextNode++, 0, 0 ) );
		bOk = Write( folder, "cell_" + FileName( pNode->m_pszClassName ), graph ) && bOk;
		++nWritten;
	}
	bOk = Write( folder, "entry_points", EntryPoints() ) && bOk;
	Graph_t readOnlyConsumer = EntryPoints();
	readOnlyConsumer.m_Domain = "TestDomainReadOnlyBlackboardConsumer";
	bOk = Write( folder, "entry_points_read_only_blackboard_consumer", readOnlyConsumer ) && bOk;
	bOk = Write( folder, "loops_BaseDomain", Loops( "BaseDomain" ) ) && bOk;
	bOk = Write( folder, "loops_TestDomain", Loops( "TestDomain" ) ) && bOk;
	nWritten += 4;

	if ( argc > 2 )
	{
		std::ofstream dictionary( argv[ 2 ] );
		dictionary << "# Names of the module's cells, functions, members and types, for local runs of graph_run_fuzz (-dict=...); written by\n"
					  "# graph_run_seeds.\n";
		for ( uint16_t c = 0; c < ZELTO_INSTRUCTION_CODE_COUNT; ++c )
		{
			if ( const char *pszName = ZeltoInstructionCodeName( ZeltoInstructionCode_t( c ) ) )
				g_Dictionary.insert( pszName );
		}
		for ( const std::string &word : g_Dictionary )
			dictionary << Quoted( word ) << "\n";
		bOk = bool( dictionary ) && bOk;
	}
	printf( "%d graphs written to %s\n", nWritten, folder.c_str() );
	return bOk ? 0 : 1;
}
