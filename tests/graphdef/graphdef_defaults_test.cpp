// The class-defaults documents of the definition's records: the saved form of a constructed record, every member
// written, in declaration order; and the records that have none.
#include <string>

#include "graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/values/record_members.h"
#include "zelto_system/graphdef/register_map.h"

namespace
{

using namespace graphdef_testing;

// Each record type is checked along two paths that must agree on one literal text: the document
// its GetOV3ClassDefaults getter answers, and a newly constructed value saved through a context
// without a filter. A changed initializer, member order or enum text on either side fails the row,
// so such a change needs its literal updated here too.
TEST( GraphDefDefaults, EachRecordsDefaultsAreItsConstructedStateSaved )
{
	// Both texts are computed while the table is being initialized, so no document or save context
	// outlives its row. SaveRecord also expects its context to end without an error, which reports
	// a failing save apart from any text difference.
	struct Case
	{
		const char *m_pszRecord;
		std::string m_Defaults;
		std::string m_Saved; // a constructed record saved without a filter
	} cases[] = {
		{ "instruction", DescribeDefaults<ZGDInstruction_t>(), SaveRecord( ZGDInstruction_t() ) },
		{ "register", DescribeDefaults<CZelto_RegisterInfo>(), SaveRecord( CZelto_RegisterInfo() ) },
		{ "debug record", DescribeDefaults<CZelto_InstructionDebug>(), SaveRecord( CZelto_InstructionDebug() ) },
		{ "chunk", DescribeDefaults<CZelto_Chunk>(), SaveRecord( CZelto_Chunk() ) },
		{ "variable", DescribeDefaults<CZelto_Variable>(), SaveRecord( CZelto_Variable() ) },
		{ "constant", DescribeDefaults<CZelto_Constant>(), SaveRecord( CZelto_Constant() ) },
		{ "domain value", DescribeDefaults<CZelto_DomainValue>(), SaveRecord( CZelto_DomainValue() ) },
		{ "blackboard reference", DescribeDefaults<CZelto_BlackboardReference>(), SaveRecord( CZelto_BlackboardReference() ) },
		{ "invoke binding", DescribeDefaults<CZelto_InvokeBinding>(), SaveRecord( CZelto_InvokeBinding() ) },
		{ "call info", DescribeDefaults<CZelto_CallInfo>(), SaveRecord( CZelto_CallInfo() ) },
		{ "output connection", DescribeDefaults<CZelto_OutputConnection>(), SaveRecord( CZelto_OutputConnection() ) },
		{ "public output", DescribeDefaults<CZelto_PublicOutput>(), SaveRecord( CZelto_PublicOutput() ) },
		{ "argument", DescribeDefaults<CZeltoRuntimeMethodArg>(), SaveRecord( CZeltoRuntimeMethodArg() ) },
	};
	// Rows pair with cases by position. In this notation a bare -1 is an int of subtype
	// OV3_SUBTYPE_INT32, and s1"" is an empty string of subtype 1, as for m_hBlackboardResource,
	// while a plain "" has OV3_SUBTYPE_STRING. A constructed register map shows only m_Inparams
	// and m_Outparams, and the chunk's text has no m_nRegisterFrameSize.
	const char *const kExpected[] = {
		"{m_nCode: \"INVALID\", m_nVar: -1, m_nReg0: -1, m_nReg1: -1, m_nReg2: -1, m_nInvokeBindingIndex: -1, m_nChunk: -1, "
		"m_nDestInstruction: 0, m_nCallInfoIndex: -1, m_nConstIdx: -1, m_nDomainValueIdx: -1, m_nBlackboardReferenceIdx: -1}",
		"{m_nReg: -1, m_Type: \"ZVAL_VOID\", m_OriginName: \"\", m_nWrittenByInstruction: -1, m_nLastReadByInstruction: -1}",
		"{m_nFlowNodeID: -1, m_nValueNodeID: -1, m_SequencePointName: \"\"}",
		"{m_Instructions: [], m_Registers: [], m_InstructionDebugInfos: []}",
		"{m_Name: \"\", m_Description: \"\", m_Type: \"ZVAL_VOID\", m_DefaultValue: null, m_nKeysSource: \"PRIVATE\", "
		"m_bIsPublicBlackboardVariable: false, m_bIsObservable: false, m_nEditorNodeID: -1}",
		"{m_Type: \"ZVAL_VOID\", m_Value: null}",
		"{m_nType: \"INVALID\", m_Value: \"\", m_RequiredRuntimeType: \"ZVAL_VOID\"}",
		"{m_hBlackboardResource: s1\"\", m_BlackboardResource: \"\", m_nNodeID: -1, m_NodeName: \"\"}",
		"{m_RegisterMap: {m_Inparams: null, m_Outparams: null}, m_FuncName: \"\", m_nCellIndex: -1, m_nSrcChunk: -1, m_nSrcInstruction: -1}",
		"{m_PortName: \"\", m_nEditorNodeID: -1, m_RegisterMap: {m_Inparams: null, m_Outparams: null}, m_CallMethodID: -1, m_nSrcChunk: -1, "
		"m_nSrcInstruction: -1}",
		"{m_SourceOutput: \"\", m_TargetEntity: \"\", m_TargetInput: \"\", m_Param: \"\"}",
		"{m_Name: \"\", m_Description: \"\", m_Args: []}",
		"{m_Name: \"\", m_Description: \"\", m_Type: \"ZVAL_VOID\"}",
	};
	// Compares the counts only, not the order. Longer rows are adjacent literals that the compiler
	// joins, so a comma lost between two rows would merge them, and this assertion catches it.
	static_assert( ARRAYSIZE( kExpected ) == ARRAYSIZE( cases ) );
	// EXPECT lets the loop go on after a mismatch, so one run reports every record that differs,
	// labelled with its name.
	for ( size_t i = 0; i < ARRAYSIZE( cases ); ++i )
	{
		EXPECT_EQ( cases[ i ].m_Defaults, kExpected[ i ] ) << cases[ i ].m_pszRecord;
		EXPECT_EQ( cases[ i ].m_Saved, kExpected[ i ] ) << cases[ i ].m_pszRecord;
	}

	// Built once: every request answers the same pair, with a null annotation node.
	const COV3ClassDefaults &first = CZelto_Variable::GetOV3ClassDefaults();
	// Compares addresses, not contents: a getter that built a new pair per call would fail here
	// even with equal text.
	EXPECT_EQ( &first, &CZelto_Variable::GetOV3ClassDefaults() );
	EXPECT_EQ( first.m_pDefaults, CZelto_Variable::GetOV3ClassDefaults().m_pDefaults );
	// Stops the test before the next line reads through the pointer. The annotation must be an
	// existing node that holds null, not a null pointer.
	ASSERT_NE( first.m_pAnnotation, nullptr );
	EXPECT_TRUE( first.m_pAnnotation->IsNull() );
}

TEST( GraphDefDefaults, MapsAndConnectionsHaveNoDefaultsAndSaveEveryMember )
{
	// The expected text is the bare constructed state. That these two types carry no defaults
	// getter shows in the zero metadata counts checked at the end of the next test.
	EXPECT_EQ( SaveRecord( ZeltoRegisterMap_t() ), "{m_Inparams: null, m_Outparams: null}" );
	EXPECT_EQ( SaveRecord( CZelto_OutflowConnection() ), "{m_SourceOutflowName: \"\", m_nDestChunk: -1, m_nInstruction: -1}" );
}

// Ties each schema description to the getter of its own class, so a description copied from
// another record with the wrong getter is found by its address.
TEST( GraphDefDefaults, TheSchemaDescriptionsNameTheirDefaultsGetters )
{
	struct Case
	{
		const SchemaClassInfo_t *m_pClass;
		// The common pointer type makes the table compile only while every getter keeps this one
		// signature.
		ZeltoRecordDefaultsGetter_t m_pfnGetter;
	} cases[] = {
		{ &g_SchemaClass_ZGDInstruction_t, &ZGDInstruction_t::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_Chunk, &CZelto_Chunk::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_RegisterInfo, &CZelto_RegisterInfo::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_InstructionDebug, &CZelto_InstructionDebug::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_Variable, &CZelto_Variable::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_Constant, &CZelto_Constant::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_DomainValue, &CZelto_DomainValue::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_BlackboardReference, &CZelto_BlackboardReference::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_InvokeBinding, &CZelto_InvokeBinding::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_CallInfo, &CZelto_CallInfo::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_OutputConnection, &CZelto_OutputConnection::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZelto_PublicOutput, &CZelto_PublicOutput::GetOV3ClassDefaults },
		{ &g_SchemaClass_CZeltoRuntimeMethodArg, &CZeltoRuntimeMethodArg::GetOV3ClassDefaults },
	};
	for ( const Case &c : cases )
	{
		// An assertion, because the next two checks read entry 0 of the metadata, which a class
		// with a count of 0 doesn't have. The first wrong count therefore ends the whole test.
		ASSERT_EQ( c.m_pClass->m_nMetadataCount, 1 ) << c.m_pClass->m_pszName;
		EXPECT_STREQ( c.m_pClass->m_pMetadata[ 0 ].m_pszName, "MGetOV3ClassDefaults" );
		// The metadata holds the getter as an untyped pointer, so the function pointer is cast to
		// the same type and the two addresses are compared.
		EXPECT_EQ( c.m_pClass->m_pMetadata[ 0 ].m_pValue, reinterpret_cast<const void *>( c.m_pfnGetter ) ) << c.m_pClass->m_pszName;
	}
	EXPECT_EQ( g_SchemaClass_ZeltoRegisterMap_t.m_nMetadataCount, 0 );
	EXPECT_EQ( g_SchemaClass_CZelto_OutflowConnection.m_nMetadataCount, 0 );
}

} // namespace
