// Saving through a context that carries a host's save filter: an allowing filter leaves empty members out, a vetoing
// one every member; register maps and outflow connections ask no filter; blackboard handles go through the host's
// resource-save interface.
#include <string>

#include "engine/resource_handle_service.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/graphdef/resource_transfer.h"

namespace
{

using namespace graphdef_testing;

TEST( GraphDefSaveFilter, AnAllowingFilterLeavesEmptyMembersOut )
{
	CZelto_Variable var;
	// Name, description and default value are empty and left out. False, -1 and an enumerator such
	// as PRIVATE do not count as empty, so those members stay even at their defaults.
	EXPECT_EQ( SaveFiltered( var, false ),
		"{m_Type: \"ZVAL_VOID\", m_nKeysSource: \"PRIVATE\", m_bIsPublicBlackboardVariable: false, m_bIsObservable: false, m_nEditorNodeID: -1}" );
	var.m_Name.SetText( "Speed" );
	var.m_Description = "how fast";
	var.m_DefaultValue.SetDouble( 2.5 );
	// Once filled, the three members appear in their places among the others: m_DefaultValue comes
	// after m_Type and not at the end.
	EXPECT_EQ( SaveFiltered( var, false ),
		"{m_Name: \"Speed\", m_Description: \"how fast\", m_Type: \"ZVAL_VOID\", m_DefaultValue: 2.5, m_nKeysSource: \"PRIVATE\", "
		"m_bIsPublicBlackboardVariable: false, m_bIsObservable: false, m_nEditorNodeID: -1}" );

	// Each row pairs a default record's saved text with the expected one. The invoke binding and
	// call info rows show a nested register map written with its nulls, although the empty texts
	// beside it are left out.
	struct Case
	{
		const char *m_pszRecord;
		std::string m_Saved;
		const char *m_pszExpected;
	} cases[] = {
		{ "public output", SaveFiltered( CZelto_PublicOutput(), false ), "{}" },
		{ "constant", SaveFiltered( CZelto_Constant(), false ), "{m_Type: \"ZVAL_VOID\"}" },
		{ "domain value", SaveFiltered( CZelto_DomainValue(), false ), "{m_nType: \"INVALID\", m_RequiredRuntimeType: \"ZVAL_VOID\"}" },
		{ "blackboard reference", SaveFiltered( CZelto_BlackboardReference(), false ), "{m_nNodeID: -1}" },
		{ "output connection", SaveFiltered( CZelto_OutputConnection(), false ), "{}" },
		{ "argument", SaveFiltered( CZeltoRuntimeMethodArg(), false ), "{m_Type: \"ZVAL_VOID\"}" },
		{ "invoke binding", SaveFiltered( CZelto_InvokeBinding(), false ),
			"{m_RegisterMap: {m_Inparams: null, m_Outparams: null}, m_nCellIndex: -1, m_nSrcChunk: -1, m_nSrcInstruction: -1}" },
		{ "call info", SaveFiltered( CZelto_CallInfo(), false ),
			"{m_nEditorNodeID: -1, m_RegisterMap: {m_Inparams: null, m_Outparams: null}, m_CallMethodID: -1, m_nSrcChunk: -1, m_nSrcInstruction: -1}" },
		{ "chunk", SaveFiltered( CZelto_Chunk(), false ), "{}" },
	};
	// EXPECT_EQ does not stop the loop, so every differing record is reported by its name.
	for ( const Case &c : cases )
		EXPECT_EQ( c.m_Saved, c.m_pszExpected ) << c.m_pszRecord;

	// Register names with token 0 and null sequence points are left out; the instructions keep every member.
	CZelto_Chunk chunk;
	// With one default element each, the arrays are no longer empty and appear in full. Their
	// elements pass the same filter: the register loses its name and the debug entry its sequence
	// point.
	chunk.m_Instructions.SetCount( 1 );
	chunk.m_Registers.SetCount( 1 );
	chunk.m_InstructionDebugInfos.SetCount( 1 );
	EXPECT_EQ( SaveFiltered( chunk, false ),
		"{m_Instructions: [{m_nCode: \"INVALID\", m_nVar: -1, m_nReg0: -1, m_nReg1: -1, m_nReg2: -1, m_nInvokeBindingIndex: -1, m_nChunk: -1, "
		"m_nDestInstruction: 0, m_nCallInfoIndex: -1, m_nConstIdx: -1, m_nDomainValueIdx: -1, m_nBlackboardReferenceIdx: -1}], "
		"m_Registers: [{m_nReg: -1, m_Type: \"ZVAL_VOID\", m_nWrittenByInstruction: -1, m_nLastReadByInstruction: -1}], "
		"m_InstructionDebugInfos: [{m_nFlowNodeID: -1, m_nValueNodeID: -1}]}" );
}

TEST( GraphDefSaveFilter, AVetoSuppressesEveryMemberAndIsAskedOncePerMember )
{
	// SaveFiltered gives the count of one save and not a running total: 12 for the instruction's
	// members, then 8 for the variable's.
	int nQuestions = 0;
	EXPECT_EQ( SaveFiltered( ZGDInstruction_t(), true, &nQuestions ), "{}" );
	EXPECT_EQ( nQuestions, 12 );
	EXPECT_EQ( SaveFiltered( CZelto_Variable(), true, &nQuestions ), "{}" );
	EXPECT_EQ( nQuestions, 8 );
	CZelto_PublicOutput output;
	output.m_Name.SetText( "Out" );
	output.m_Args.SetCount( 1 );
	EXPECT_EQ( SaveFiltered( output, true, &nQuestions ), "{}" );
	// The three questions are for name, description and argument array. The array is vetoed as a
	// whole, so the members of its one argument are never asked about.
	EXPECT_EQ( nQuestions, 3 );

	// Maps and connections ask no filter: they are written whole.
	CZelto_OutflowConnection connection;
	// The connection's own map is empty and does not appear at all, while an empty map saved by
	// itself, as below, is written with two nulls.
	EXPECT_EQ( SaveFiltered( connection, true, &nQuestions ), "{m_SourceOutflowName: \"\", m_nDestChunk: -1, m_nInstruction: -1}" );
	EXPECT_EQ( nQuestions, 0 );
	EXPECT_EQ( SaveFiltered( ZeltoRegisterMap_t(), true, &nQuestions ), "{m_Inparams: null, m_Outparams: null}" );
	EXPECT_EQ( nQuestions, 0 );
}

// The host's writer of handles: the name, with a mark of its own.
class CTestResourceSave : public IOV3TransferInterface_ResourceSave
{
public:
	void SaveResourceHandle( COV3TransferSaveContext &, Orvane3 *pNode, uint64_t nResourceType, const CStrongHandle &handle ) override
	{
		CResourceNameBuffer name;
		handle.GetResourceName( name );
		// The "host:" mark tells this writer's output from a plain resource name, so the test can
		// see who wrote the handle.
		pNode->SetString( ( std::string( "host:" ) + name.Get() ).c_str() );
		m_nResourceType = nResourceType;
	}
	uint64_t m_nResourceType = 0;
};

TEST( GraphDefSaveFilter, BlackboardHandlesGoThroughTheHostsSaveInterface )
{
	CResourceHandleUtils service;
	// The service has to be in place for as long as handles exist, so they live in the inner block
	// and are gone before the global is cleared.
	g_pResourceHandleUtils = &service;
	{
		CZelto_BlackboardReference reference;
		reference.m_hBlackboardResource.AssignBinding( service.FindOrCreateBinding( "graphs/board.vzelto" ) );

		CTestFilter filter( false );
		CTestResourceSave resourceSave;
		CDocument document;
		COV3TransferSaveContext context;
		// Filter and interface are both set before the save. The filter allows members, so the
		// handle is written through the interface, while the empty path text and node name are
		// left out.
		context.SetSaveFilter( &filter );
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_SAVE ), &resourceSave );
		EXPECT_EQ( SaveRecord( reference, document, context ), "{m_hBlackboardResource: \"host:graphs/board.vzelto\", m_nNodeID: -1}" );
		// The lowest byte is the first letter: 0x76 is v, 0x7a is z, and so on up to 0x6f for o,
		// with the two highest bytes zero.
		EXPECT_EQ( resourceSave.m_nResourceType, 0x00006f746c657a76ull ) << "\"vzelto\" packed little-endian";
		EXPECT_TRUE( context.IsOk() );

		// Without the interface the handle is not written, and that is reported.
		CDocument bare;
		// The filter is what makes the interface necessary: a context with neither, as in the
		// round trip tests, writes the resource name itself and reports no error.
		COV3TransferSaveContext bareContext;
		bareContext.SetSaveFilter( &filter );
		// A failed handle does not stop the save: m_nNodeID is still written, and only the context
		// tells of the error.
		EXPECT_EQ( SaveRecord( reference, bare, bareContext ), "{m_nNodeID: -1}" );
		EXPECT_FALSE( bareContext.IsOk() );
		EXPECT_STREQ( bareContext.GetErrorString(), "Missing required transfer interface: IOV3TransferInterface_ResourceSave" );
	}
	g_pResourceHandleUtils = nullptr;
}

} // namespace
