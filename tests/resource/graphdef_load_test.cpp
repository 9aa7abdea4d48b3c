// Definitions loaded from their documents by a domain scope loader: a small graph end to end, the member rules of the
// definition table, cells by class, resources resolved through the load request, and failed loads: every error with
// its member path in one failure line, exactly one failure notice, no definition.
#include <string>
#include <vector>

#include "engine/resource_service_interface.h"
#include "engine/schema_service.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "graphdef/graphdef_documents.h"
#include "graphdef/graphdef_in_code.h"
#include "kovo0/utlscratchmemory.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/transfer_interfaces.h"

#if __has_include( "kovo0/ov3_file.h" )
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
// The macro is defined only when the file header is present. Where it is absent, the later `#if`
// sees an undefined name, which the preprocessor takes as 0, and the save test copies the node
// tree instead of going through encoded text.
#define ZELTO_TEST_DOCUMENT_ENCODING 1
#endif

using namespace graphdef_testing;

namespace
{

using Code = ZeltoInstructionCode_t;

// ---- Document pieces ----

Doc Instruction( const char *pszCode, int nReg0 = -1, int nReg1 = -1, int nReg2 = -1 )
{
	// All three register operands are written even when unused, as an explicit -1, so Instruction(
	// "RETURN_VALUE", 2 ) gives 2, -1, -1.
	return Table( { { "m_nCode", Text( pszCode ) }, { "m_nReg0", Int( nReg0 ) }, { "m_nReg1", Int( nReg1 ) }, { "m_nReg2", Int( nReg2 ) } } );
}
Doc WithMember( Doc table, const char *pszName, Doc value )
{
	// The table is taken by value, so the caller's piece stays as it was. The new member goes to
	// the end of the list, behind the ones the table already had.
	table.m_Members.emplace_back( pszName, std::move( value ) );
	return table;
}
Doc Register( int nReg, const char *pszType, const char *pszName = "" )
{
	return Table( { { "m_nReg", Int( nReg ) }, { "m_Type", Text( pszType ) }, { "m_OriginName", Text( pszName ) } } );
}
Doc Chunk( std::vector<Doc> instructions, std::vector<Doc> registers )
{
	// The debug info array is present but empty, whatever the number of instructions.
	return Table( { { "m_Instructions", Array( std::move( instructions ) ) }, { "m_Registers", Array( std::move( registers ) ) },
		{ "m_InstructionDebugInfos", Array( {} ) } } );
}
Doc Definition( std::vector<std::pair<std::string, Doc>> members ) { return Table( std::move( members ) ); }

// The method that adds its two int arguments: registers a, b and the sum; a method cell that enters chunk 0.
Doc AdderDocument()
{
	// The first operand of ADD is the destination: register 2 receives register 0 plus register 1,
	// and RETURN_VALUE then names register 2. The order of the members matters to
	// RepeatedLoadsLeaveNothingBehind, which removes the cells by their position, index 3.
	return Definition( {
		{ "m_DomainIdentifier", Text( "TestDomain" ) },
		{ "m_DomainSubType", Text( "ZVAL_VOID" ) },
		{ "m_Chunks", Array( { Chunk( { Instruction( "ADD", 2, 0, 1 ), Instruction( "RETURN_VALUE", 2 ) },
							   { Register( 0, "ZVAL_INT", "a" ), Register( 1, "ZVAL_INT", "b" ), Register( 2, "ZVAL_INT", "sum" ) } ) } ) },
		{ "m_Cells", Array( { Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 3 ) },
							  { "m_MethodName", Text( "Add" ) }, { "m_EntryChunk", Int( 0 ) } } ) } ) },
		{ "m_Vars", Array( { Table( { { "m_Name", Text( "Total" ) }, { "m_Type", Text( "ZVAL_INT" ) }, { "m_DefaultValue", Int( 4 ) } } ) } ) },
		{ "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_INT" ) }, { "m_Value", Int( 40 ) } } ) } ) },
	} );
}

// ---- The load request ----

class CTestLoadRequest final : public IResourceLoadRequest
{
public:
	// The counters are never reset, and the request belongs to the fixture, so a test that loads
	// several times checks the running total.
	void OnLoadFailed() override { ++m_nFailures; }
	void OnLoadSucceeded( void * ) override { ++m_nSuccesses; }
	bool IsReload() const override { return false; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return nullptr; }
	ResourceBinding_t *ResolveResourceReference( const char *pszName ) override
	{
		// The name is recorded before the refusal is decided, so m_Resolved also counts the
		// lookups that were answered with null.
		m_Resolved.push_back( pszName );
		return m_bRefuse ? nullptr : &m_Referenced;
	}

	int m_nFailures = 0;
	int m_nSuccesses = 0;
	bool m_bRefuse = false;
	std::vector<std::string> m_Resolved;
	// The binding below points at this record, so a handle resolved to it is good only while the
	// request lives. The fixture owns the request, which keeps both alive through TearDown.
	ResourceNameRecord_t m_ReferencedName{ "graphs/blackboard.vzelto" };
	ResourceBinding_t m_Referenced{ nullptr, &m_ReferencedName, 0, { 0 } };
};

// The module started, its schema data installed, and a loader to load with.
class GraphDefLoad : public DefinitionTest
{
protected:
	// Frees the definition left by the last Load, also when an ASSERT ended the test early.
	void TearDown() override { Release(); }

	// Loads the document for the resource "graphs/Adder.vzelto" with the test request (or none).
	CZeltoGraphDef *Load( const Doc &document, bool bWithRequest = true )
	{
		// The previous definition is deleted first, so a pointer from an earlier Load must not be
		// used after the next one.
		Release();
		// The document is a local and is gone when Load returns. Whatever a test reads from the
		// definition afterwards is therefore read without its source.
		CDocument source( document );
		// The result is both returned and kept in m_pDef for Release. A failed load stores null,
		// which leaves nothing to delete.
		return m_pDef = m_Loader.LoadGraphDef( &m_Resource, source.Root(), bWithRequest ? &m_Request : nullptr );
	}
	void Release()
	{
		// Deletion goes through the class's schema callback instead of a delete expression.
		// Clearing the pointer afterwards makes a second Release, such as the one in TearDown, do
		// nothing.
		if ( m_pDef )
			CZeltoGraphDef::SchemaClassInfoCallback( SCHEMA_CLASS_OP_DELETE, m_pDef );
		m_pDef = nullptr;
	}

	// The "Zelto" lines of a capture.
	static std::vector<std::string> ZeltoLines( const testkit::LogCapture &log )
	{
		// Lines from other channels are dropped here. Tests that need complete silence compare
		// AllText() instead.
		std::vector<std::string> lines;
		for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
			lines.push_back( record.m_Text );
		return lines;
	}

	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
	CTestLoadRequest m_Request;
	// The capital letter is deliberate input: the failure lines are expected to show the name as
	// "graphs/adder.vzelto".
	ResourceNameRecord_t m_ResourceName{ "graphs/Adder.vzelto" };
	ResourceBinding_t m_Resource{ nullptr, &m_ResourceName, 0, { 0 } };
	CZeltoGraphDef *m_pDef = nullptr;
};

// Follows one document through the whole load: plain members, chunk checking, cell creation by
// class, and the layout of registers, variables and constants.
TEST_F( GraphDefLoad, ASmallGraphLoadsLaidOutAndSpecialised )
{
	testkit::LogCapture log;
	CZeltoGraphDef *pDef = Load( AdderDocument() );
	ASSERT_NE( pDef, nullptr ) << log.AllText();
	EXPECT_EQ( m_Request.m_nFailures, 0 );
	EXPECT_EQ( m_Request.m_nSuccesses, 0 ) << "the caller sends the success notice";
	EXPECT_TRUE( ZeltoLines( log ).empty() ) << log.AllText();

	EXPECT_STREQ( pDef->m_DomainIdentifier.String(), "TestDomain" );
	EXPECT_EQ( pDef->m_DomainSubType.m_nType, ZVAL_VOID );
	EXPECT_TRUE( pDef->m_ParentMapName.IsEmpty() );
	ASSERT_EQ( pDef->m_Chunks.Count(), 1 );
	const CZelto_Chunk &chunk = *pDef->m_Chunks[ 0 ];
	ASSERT_EQ( chunk.m_Instructions.Count(), 2 );
	// The document says only "ADD". Registers 0, 1 and 2 are all ZVAL_INT, so the loaded
	// instruction carries the int form of the code.
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nCode, Code::ADD_INT );
	EXPECT_EQ( chunk.m_Instructions[ 1 ].m_nCode, Code::RETURN_VALUE );
	// Three int registers of 4 bytes each give 3 * 4 = 12.
	EXPECT_EQ( chunk.m_nRegisterFrameSize, 12u );
	ASSERT_EQ( pDef->m_Cells.Count(), 1 );
	ASSERT_NE( pDef->m_Cells[ 0 ], nullptr );
	EXPECT_STREQ( pDef->m_Cells[ 0 ]->GetClassName(), "CZeltoCell_Inflow_Method" );
	EXPECT_EQ( static_cast<CZeltoCell_Inflow_Method *>( pDef->m_Cells[ 0 ] )->m_EntryChunk, 0 );
	ASSERT_EQ( pDef->m_Vars.Count(), 1 );
	EXPECT_STREQ( pDef->m_Vars[ 0 ].m_Name.String(), "Total" );
	EXPECT_EQ( pDef->m_Vars[ 0 ].m_DefaultValue.GetInt(), 4 );
	// The only variable sits at the start of the instance storage. As an int it takes 4 bytes,
	// which is the whole instance size checked next.
	EXPECT_EQ( pDef->m_Vars[ 0 ].m_nStorageOffset, 0 );
	EXPECT_EQ( pDef->m_nInstanceStorageSize, 4u );
	ASSERT_EQ( pDef->m_Constants.Count(), 1 );
	int32_t nConstant = 0;
	// The constant is copied out of the raw storage bytes, so the read needs no assumption about
	// their alignment or type.
	memcpy( &nConstant, pDef->m_ConstantStorage.Base(), sizeof( nConstant ) );
	EXPECT_EQ( nConstant, 40 );
	EXPECT_EQ( pDef->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_NONE ) << "the type manager records the loader";
}

// A table without members is valid input, unlike a null root, which fails the load. Members that
// are absent keep the values the constructor gave them.
TEST_F( GraphDefLoad, AnEmptyTableLoadsTheConstructedDefinitionSilently )
{
	testkit::LogCapture log;
	CZeltoGraphDef *pDef = Load( Table( {} ) );
	ASSERT_NE( pDef, nullptr );
	// The text of all channels is compared here, not just the "Zelto" lines.
	EXPECT_EQ( log.AllText(), "" );
	EXPECT_TRUE( pDef->m_DomainIdentifier.IsEmpty() && pDef->m_ParentMapName.IsEmpty() && pDef->m_ParentXmlName.IsEmpty() );
	EXPECT_EQ( pDef->m_DomainSubType.m_nType, ZVAL_VOID );
	// Counts cannot be negative, so a sum of 0 means that each of these tables is empty.
	EXPECT_EQ( pDef->m_Chunks.Count() + pDef->m_Cells.Count() + pDef->m_Vars.Count() + pDef->m_PublicOutputs.Count() + pDef->m_InvokeBindings.Count()
			+ pDef->m_CallInfos.Count() + pDef->m_Constants.Count() + pDef->m_DomainValues.Count() + pDef->m_BlackboardReferences.Count()
			+ pDef->m_OutputConnections.Count(),
		0 );
	EXPECT_EQ( pDef->m_nInstanceStorageSize, 0u );
}

// Two lenient rules in one document: a member that should be an array but is a text loads as an
// empty table, and a null element stays as a null pointer. Neither is reported as an error.
TEST_F( GraphDefLoad, ArrayMembersOfOtherKindsAndNullElements )
{
	testkit::LogCapture log;
	CZeltoGraphDef *pDef = Load( Definition( {
		{ "m_Chunks", Array( { Null(), Chunk( { Instruction( "RETURN_VOID" ) }, {} ) } ) },
		{ "m_Vars", Text( "not an array" ) },
		{ "m_InvokeBindings", Array( { Null(), Table( { { "m_FuncName", Text( "CTestLib::Nothing" ) } } ) } ) },
		{ "m_CallInfos", Array( { Null() } ) },
		{ "m_OutputConnections", Array( { Table( { { "m_SourceOutput", Text( "OnDone" ) } } ), Null() } ) },
	} ) );
	ASSERT_NE( pDef, nullptr ) << log.AllText();
	ASSERT_EQ( pDef->m_Chunks.Count(), 2 );
	// The null element keeps its slot, so the real chunk stays at index 1. Dropping it would shift
	// the chunks behind it, and cells name their chunk by index in m_EntryChunk.
	EXPECT_EQ( pDef->m_Chunks[ 0 ], nullptr );
	ASSERT_NE( pDef->m_Chunks[ 1 ], nullptr );
	EXPECT_EQ( pDef->m_Chunks[ 1 ]->m_Instructions[ 0 ].m_nCode, Code::RETURN_VOID );
	EXPECT_EQ( pDef->m_Vars.Count(), 0 );
	ASSERT_EQ( pDef->m_InvokeBindings.Count(), 2 );
	EXPECT_EQ( pDef->m_InvokeBindings[ 0 ], nullptr );
	EXPECT_STREQ( pDef->m_InvokeBindings[ 1 ]->m_FuncName.String(), "CTestLib::Nothing" );
	ASSERT_EQ( pDef->m_CallInfos.Count(), 1 );
	EXPECT_EQ( pDef->m_CallInfos[ 0 ], nullptr );
	ASSERT_EQ( pDef->m_OutputConnections.Count(), 2 );
	EXPECT_STREQ( pDef->m_OutputConnections[ 0 ]->m_SourceOutput.String(), "OnDone" );
	EXPECT_EQ( pDef->m_OutputConnections[ 1 ], nullptr );
	EXPECT_TRUE( ZeltoLines( log ).empty() ) << log.AllText();
}

// An output with a single m_ParamType in place of an argument list becomes an output with one
// argument named "param". A type name that is not known yields no argument at all, and the load
// still succeeds.
TEST_F( GraphDefLoad, PublicOutputsReadTheOlderSingleParameterForm )
{
	CZeltoGraphDef *pDef = Load( Definition( { { "m_PublicOutputs",
		Array( { Table( { { "m_Name", Text( "OnScore" ) }, { "m_ParamType", Text( "ZVAL_INT" ) } } ),
			Table( { { "m_Name", Text( "OnNothing" ) }, { "m_ParamType", Text( "NoSuchType" ) } } ) } ) } } ) );
	ASSERT_NE( pDef, nullptr );
	ASSERT_EQ( pDef->m_PublicOutputs.Count(), 2 );
	ASSERT_EQ( pDef->m_PublicOutputs[ 0 ].m_Args.Count(), 1 );
	EXPECT_STREQ( pDef->m_PublicOutputs[ 0 ].m_Args[ 0 ].m_Name.Get(), "param" );
	EXPECT_EQ( pDef->m_PublicOutputs[ 0 ].m_Args[ 0 ].m_Type.m_nType, ZVAL_INT );
	EXPECT_EQ( pDef->m_PublicOutputs[ 1 ].m_Args.Count(), 0 );
}

// A class name that is unknown and one that exists but is no cell class, CZelto_Chunk, both give a
// CZeltoCell_Unknown. Only a missing class name is an error, as ACellWithoutClassFailsTheLoad
// shows.
TEST_F( GraphDefLoad, CellsOfUnknownClassesLoadAsUnknownCells )
{
	testkit::LogCapture log;
	CZeltoGraphDef *pDef = Load( Definition( { { "m_Cells",
		Array( { Table( { { "_class", Text( "CZeltoCell_FromANewerEditor" ) }, { "m_nEditorNodeID", Int( 7 ) } } ),
			Table( { { "_class", Text( "CZelto_Chunk" ) } } ), Null() } ) } } ) );
	ASSERT_NE( pDef, nullptr );
	ASSERT_EQ( pDef->m_Cells.Count(), 3 );
	// Only the first two elements are cells; the third is the null one and is checked after the
	// loop.
	for ( int i = 0; i < 2; ++i )
	{
		ASSERT_NE( pDef->m_Cells[ i ], nullptr );
		EXPECT_STREQ( pDef->m_Cells[ i ]->GetClassName(), "CZeltoCell_Unknown" );
	}
	// The unknown cell still takes its node ID from the document, so the ID survives although the
	// class does not.
	EXPECT_EQ( pDef->m_Cells[ 0 ]->m_nEditorNodeID, 7 );
	EXPECT_EQ( pDef->m_Cells[ 2 ], nullptr );
	EXPECT_EQ( m_Request.m_nFailures, 0 );
}

TEST_F( GraphDefLoad, BlackboardResourcesResolveThroughTheLoadRequest )
{
	const Doc document = Definition( { { "m_BlackboardReferences",
		Array( { Table( { { "m_hBlackboardResource", Text( "Graphs\\Blackboard", OV3_SUBTYPE_STRING_RESOURCE ) }, { "m_nNodeID", Int( 12 ) } } ),
			Table( { { "m_hBlackboardResource", Text( "", OV3_SUBTYPE_STRING_RESOURCE ) } } ) } ) } } );
	CZeltoGraphDef *pDef = Load( document );
	ASSERT_NE( pDef, nullptr );
	// The name is normalised before the request sees it: "Graphs\Blackboard" becomes lower case,
	// gets a forward slash and gains the ".vzelto" extension. The single entry also shows that the
	// empty name of the second record was not looked up.
	EXPECT_EQ( m_Request.m_Resolved, std::vector<std::string>{ "graphs/blackboard.vzelto" } );
	ASSERT_EQ( pDef->m_BlackboardReferences.Count(), 2 );
	EXPECT_EQ( pDef->m_BlackboardReferences[ 0 ].m_hBlackboardResource.GetBinding(), &m_Request.m_Referenced );
	EXPECT_EQ( pDef->m_BlackboardReferences[ 0 ].m_nNodeID, 12 );
	EXPECT_TRUE( pDef->m_BlackboardReferences[ 1 ].m_hBlackboardResource.IsNull() );

	// A name the service refuses leaves a null handle; the load goes on.
	m_Request.m_bRefuse = true;
	// The same document is loaded again with the refusal on. The request keeps its list between
	// loads, so one lookup from each load makes the 2 expected below.
	pDef = Load( document );
	ASSERT_NE( pDef, nullptr );
	EXPECT_TRUE( pDef->m_BlackboardReferences[ 0 ].m_hBlackboardResource.IsNull() );
	EXPECT_EQ( m_Request.m_Resolved.size(), 2u );

	// A plain text is not a resource reference.
	testkit::LogCapture log;
	// The same member written without the resource subtype fails the whole load, whereas a refused
	// name merely left a null handle.
	EXPECT_EQ( Load( Definition( { { "m_BlackboardReferences", Array( { Table( { { "m_hBlackboardResource", Text( "graphs/blackboard" ) } } ) } ) } } ) ),
		nullptr );
	EXPECT_NE( log.AllText().find( "m_BlackboardReferences[0].m_hBlackboardResource: Tried to load resource reference 'graphs/blackboard' from a "
								   "value without a resource reference specific type." ),
		std::string::npos )
		<< log.AllText();
	// The total covers all three loads of this test, so 1 means that the refused name sent no
	// failure notice and the plain text sent one.
	EXPECT_EQ( m_Request.m_nFailures, 1 );
}

// A null root gives a failure line with nothing after the colon, since no member was reached that
// could report an error.
TEST_F( GraphDefLoad, ANullRootFailsWithAnEmptyErrorText )
{
	testkit::LogCapture log;
	CDocument empty;
	empty.Root()->SetNull();
	EXPECT_EQ( m_Loader.LoadGraphDef( &m_Resource, empty.Root(), &m_Request ), nullptr );
	// With no resource, root or request the loader still returns null and logs its line, only with
	// an empty name.
	EXPECT_EQ( m_Loader.LoadGraphDef( nullptr, nullptr, nullptr ), nullptr );
	EXPECT_EQ( ZeltoLines( log ), ( std::vector<std::string>{ "Failed to load graphs/adder.vzelto: \n", "Failed to load : \n" } ) );
	// Two loads failed, but only the first had a request to notify.
	EXPECT_EQ( m_Request.m_nFailures, 1 );
}

// The class decides which cell to create, so without the '_class' key the element cannot fall back
// to an unknown cell.
TEST_F( GraphDefLoad, ACellWithoutClassFailsTheLoad )
{
	testkit::LogCapture log;
	EXPECT_EQ( Load( Definition( { { "m_Cells", Array( { Table( { { "m_nEditorNodeID", Int( 5 ) } } ) } ) } } ) ), nullptr );
	EXPECT_EQ( m_Request.m_nFailures, 1 );
	const std::vector<std::string> lines = ZeltoLines( log );
	ASSERT_EQ( lines.size(), 1u ) << log.AllText();
	EXPECT_EQ( lines[ 0 ], "Failed to load graphs/adder.vzelto: m_Cells[0]: Tried to load a polymorphic pointer with no '_class' key\n" );
}

// One pass collects every error, each with its path; they are reported together, and the request hears once.
TEST_F( GraphDefLoad, ErrorsAreCollectedWithTheirPathsAndReportedTogether )
{
	// One record more than the limit: 32767 is the highest count that can be addressed, so 32768
	// is the smallest array that fails.
	std::vector<Doc> constants( 32768, Table( { { "m_Type", Text( "ZVAL_BOOL" ) } } ) );
	const Doc document = Definition( {
		{ "m_DomainIdentifier", Text( "TestDomain" ) },
		{ "m_Chunks", Array( { Chunk( { Instruction( "NOP" ) }, {} ),
						  Chunk( { WithMember( Instruction( "ADD", 70000 ), "m_nVar", Int( int64_t( 1 ) << 40 ) ) },
							  { Register( 0, "ZVAL_INT" ), Register( 5, "ZVAL_INT" ) } ) } ) },
		{ "m_Cells", Array( { Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) } } ), Table( {} ) } ) },
		{ "m_Constants", Array( std::move( constants ) ) },
	} );
	testkit::LogCapture log;
	EXPECT_EQ( Load( document ), nullptr );
	EXPECT_EQ( m_Request.m_nFailures, 1 );
	EXPECT_EQ( m_Request.m_nSuccesses, 0 );
	const std::vector<std::string> lines = ZeltoLines( log );
	ASSERT_EQ( lines.size(), 1u ) << log.AllText();
	const std::string &line = lines[ 0 ];
	// Searching backwards from position 0 can match only at the very start, so this is a test for
	// a prefix.
	EXPECT_EQ( line.rfind( "Failed to load graphs/adder.vzelto: ", 0 ), 0u ) << line;
	// Chunk 0 and cell 0 are well formed, which makes the faulty ones sit at index 1 and proves
	// that the paths carry real indices. The m_nVar error is expected ahead of the m_nReg0 one,
	// although WithMember appended m_nVar last. In the register list the second record, index 1,
	// names register 5, and a record's position has to equal its register number.
	const char *const kErrors[] = {
		"m_Chunks[1].m_Instructions[0].m_nVar: ",
		"m_Chunks[1].m_Instructions[0].m_nReg0: Cast of 70000 loses value information",
		"m_Chunks[1].m_Registers[1]: Register record 1 names register 5",
		"m_Cells[1]: Tried to load a polymorphic pointer with no '_class' key",
		"m_Constants: The array holds 32768 records; at most 32767 can be addressed",
	};
	// Holds where the last error was found. An error that is missing leaves it unchanged, so the
	// order of the remaining ones is still checked.
	size_t nPosition = 0;
	for ( const char *pszError : kErrors )
	{
		const size_t nFound = line.find( pszError );
		EXPECT_NE( nFound, std::string::npos ) << pszError << "\n" << line;
		if ( nFound != std::string::npos )
		{
			EXPECT_GE( nFound, nPosition ) << "reported in document order: " << pszError;
			nPosition = nFound;
		}
	}
}

// Passes no request, so the resource name takes the other route and the notices have nobody to go
// to.
TEST_F( GraphDefLoad, WithoutARequestNamesResolveThroughTheResourceService )
{
	testkit::LogCapture log;
	CZeltoGraphDef *pDef = Load( Definition( { { "m_BlackboardReferences",
		Array( { Table( { { "m_hBlackboardResource", Text( "graphs/blackboard", OV3_SUBTYPE_STRING_RESOURCE ) } } ) } ) } } ), false );
	ASSERT_NE( pDef, nullptr ) << log.AllText();
	// No resource service is bound here: the name resolves to nothing, and nothing fails.
	EXPECT_TRUE( pDef->m_BlackboardReferences[ 0 ].m_hBlackboardResource.IsNull() );
	// The fixture's request exists but was not handed over, so it must not have seen the name.
	EXPECT_TRUE( m_Request.m_Resolved.empty() );
	// A failing load must also cope with a null request: it returns null and has no failure notice
	// to send.
	EXPECT_EQ( Load( Definition( { { "m_Cells", Array( { Table( {} ) } ) } } ), false ), nullptr );
}

// The defaults describe what a definition holds before a document is read, so a change to the
// constructor or to the member table has to be matched in the text below.
TEST_F( GraphDefLoad, TheClassDefaultsAreTheConstructedDefinition )
{
	const COV3ClassDefaults &defaults = CZeltoGraphDef::GetOV3ClassDefaults();
	ASSERT_NE( defaults.m_pDefaults, nullptr );
	EXPECT_EQ( Describe( defaults.m_pDefaults ),
		"{m_DomainIdentifier: \"\", m_DomainSubType: \"ZVAL_VOID\", m_ParentMapName: \"\", m_ParentXmlName: \"\", m_Chunks: [], m_Cells: [], "
		"m_Vars: [], m_PublicOutputs: [], m_InvokeBindings: [], m_CallInfos: [], m_Constants: [], m_DomainValues: [], "
		"m_BlackboardReferences: [], m_OutputConnections: []}" );
	// The getter returns the same object on each call, so the address can be compared and kept.
	EXPECT_EQ( &CZeltoGraphDef::GetOV3ClassDefaults(), &defaults );
	// The class names its getter.
	ASSERT_EQ( g_SchemaClass_CZeltoGraphDef.m_nMetadataCount, 1 );
	EXPECT_STREQ( g_SchemaClass_CZeltoGraphDef.m_pMetadata[ 0 ].m_pszName, "MGetOV3ClassDefaults" );
	// The metadata holds the address of the getter function, not of the defaults object.
	EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pMetadata[ 0 ].m_pValue, reinterpret_cast<const void *>( &CZeltoGraphDef::GetOV3ClassDefaults ) );
}

TEST_F( GraphDefLoad, SavingAndLoadingAgainKeepsTheDefinition )
{
	CZeltoGraphDef *pDef = Load( AdderDocument() );
	ASSERT_NE( pDef, nullptr );
	CDocument saved;
	// The root must be a table before it is pushed, because SaveToOV3 writes its members into the
	// node on top of the context.
	saved.Root()->MakeEmptyTable();
	COV3TransferSaveContext save;
	save.PushNode( saved.Root() );
	pDef->SaveToOV3( save );
	save.PopNode();
	ASSERT_TRUE( save.IsOk() ) << save.GetErrorString();
	EXPECT_GT( save.GetScratchTotal(), 0u );

	CDocument decoded;
#if ZELTO_TEST_DOCUMENT_ENCODING
	// The saved tree is written as text and parsed back, so the second load sees only what
	// survives the encoding.
	CUtlBuffer encoded;
	CBufferStringN<64> error;
	ASSERT_TRUE( SaveOV3Text( saved.Root(), OV3_FORMAT_VZELTO_C2, &encoded, &error ) ) << error.Get();
	ASSERT_TRUE( LoadOV3( decoded.Arena(), &error, encoded, &OV3_FORMAT_VZELTO_C2, "adder", 0 ) ) << error.Get();
#else
	decoded.Root()->CopyFrom( saved.Root() );
#endif
	// The loader is called directly because the fixture's Load would first release pDef and would
	// build its document from a Doc.
	CZeltoGraphDef *pAgain = m_Loader.LoadGraphDef( &m_Resource, decoded.Root(), &m_Request );
	ASSERT_NE( pAgain, nullptr );
	// The specialised codes were saved under their own names and checked again.
	EXPECT_EQ( pAgain->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::ADD_INT );
	EXPECT_EQ( pAgain->m_Cells.Count(), 1 );
	EXPECT_EQ( pAgain->m_Vars[ 0 ].m_DefaultValue.GetInt(), 4 );
	EXPECT_EQ( m_Request.m_nFailures, 0 );
	// This definition was never stored in m_pDef, so Release does not know it and it is deleted
	// here. The first one is left to TearDown.
	CZeltoGraphDef::SchemaClassInfoCallback( SCHEMA_CLASS_OP_DELETE, pAgain );
}

TEST_F( GraphDefLoad, TablesTakeTheirStorageFromTheContextsScratchPool )
{
	CDocument source( AdderDocument() );
	// The pool is declared before the definition, so it is destroyed after it. The definition's
	// tables point into the pool's memory, and the other order would leave them dangling while
	// they are torn down.
	CUtlScratchMemoryPool pool;
	COV3TransferLoadContext context;
	context.m_pScratchPool = &pool;
	// Loading through the context without the loader means that the helper interfaces have to be
	// set up on it by hand, before LoadFromOV3 runs.
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	CZeltoGraphDef def;
	context.PushNode( source.Root() );
	def.LoadFromOV3( context );
	context.PopNode();
	ASSERT_TRUE( context.IsOk() ) << context.GetErrorString();
	EXPECT_TRUE( def.m_Chunks.Memory().IsExternallyAllocated() );
	EXPECT_TRUE( def.m_Cells.Memory().IsExternallyAllocated() );
	EXPECT_TRUE( def.m_Constants.Memory().IsExternallyAllocated() );
	ASSERT_TRUE( def.m_Vars.Memory().IsExternallyAllocated() );
	// The table gets room for exactly the one variable in the document, so adding a single element
	// further down already forces it to grow.
	EXPECT_EQ( def.m_Vars.NumAllocated(), 1 );
	// The block taken from the pool has to start on a 16-byte boundary.
	EXPECT_EQ( reinterpret_cast<uintptr_t>( def.m_Vars.Base() ) % 16, 0u );
	EXPECT_STREQ( def.m_Vars[ 0 ].m_Name.String(), "Total" );
	// Growing past the pool's block moves the table onto owned storage.
	def.m_Vars.AddMultipleToTail( 1 );
	EXPECT_FALSE( def.m_Vars.Memory().IsExternallyAllocated() );
	// The name must read the same after the move, which shows that the existing element was
	// carried over to the new storage.
	EXPECT_STREQ( def.m_Vars[ 0 ].m_Name.String(), "Total" );
	// Empty tables take nothing from the pool.
	EXPECT_FALSE( def.m_OutputConnections.Memory().IsExternallyAllocated() );
}

// Cells are left out: every cell's class is looked up in the schema service, whose stand-in keeps a log of lookups.
TEST_F( GraphDefLoad, RepeatedLoadsLeaveNothingBehind )
{
	Doc loads = AdderDocument();
	// Index 3 is m_Cells, after the identifier, the subtype and the chunks. The assertion that
	// follows catches a change of order in AdderDocument, which would remove some other member.
	loads.m_Members.erase( loads.m_Members.begin() + 3 );
	ASSERT_EQ( loads.m_Members[ 3 ].first, "m_Vars" );
	loads.m_Members.emplace_back( "m_OutputConnections", Array( { Table( { { "m_SourceOutput", Text( "OnDone" ) } } ) } ) );
	loads.m_Members.emplace_back( "m_InvokeBindings", Array( { Table( { { "m_FuncName", Text( "CTestLib::Nothing" ) } } ) } ) );
	loads.m_Members.emplace_back( "m_CallInfos", Array( { Table( { { "m_nSrcChunk", Int( 0 ) }, { "m_nSrcInstruction", Int( 0 ) } } ) } ) );
	// Record 0 names register 1, which makes the load fail. The string constant gives the
	// abandoned definition some content that has to be freed as well.
	const Doc fails = Definition( { { "m_Chunks", Array( { Chunk( { Instruction( "NOP" ) }, { Register( 1, "ZVAL_STRING" ) } ) } ) },
		{ "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_STRING" ) }, { "m_Value", Text( "kept until the end" ) } } ) } ) } } );
	// The failure line goes out only while the channel takes errors.
	testkit::ChannelSeverity quiet( ZeltoLogChannel(), LS_FATAL );
	testkit::LogCapture log;
	// Warm up the one-time class lookups and defaults.
	ASSERT_NE( Load( loads ), nullptr );
	// Nothing may be alive when the first statistics are taken, or the baseline would include a
	// definition that the loop later frees.
	Release();
	ASSERT_EQ( Load( fails ), nullptr );
	MemAllocStats_t before;
	MemAlloc_GetStats( &before );
	// Each round ends with a failed load, which leaves m_pDef null, so the second snapshot is also
	// taken with no definition alive. A block lost in every round would show up as a difference of
	// three.
	for ( int i = 0; i < 3; ++i )
	{
		ASSERT_NE( Load( loads ), nullptr );
		Release();
		ASSERT_EQ( Load( fails ), nullptr );
	}
	MemAllocStats_t after;
	MemAlloc_GetStats( &after );
	EXPECT_EQ( after.m_nLiveBlocks, before.m_nLiveBlocks );
	// One failure from the warm-up and three from the loop. The request is notified even while the
	// channel is too quiet for the failure line.
	EXPECT_EQ( m_Request.m_nFailures, 4 );
	EXPECT_TRUE( ZeltoLines( log ).empty() );
}

} // namespace
