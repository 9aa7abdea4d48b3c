// The definition object: its constructed state, the ordered release of everything it owns, its class callback, and
// how the definition and its records are described to the schema service.
#include <cstring>
#include <string>

#include "engine/schema_service.h"
#include "graphdef_in_code.h"
#include "kovo0/memalloc.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// Checks what a definition owns and how it is described. The ownership tests compare the
// allocator's live block count before and after a definition is built, filled by Fill and
// destroyed, on the heap or in place, so a block left behind shows as a higher count. The starting
// count must be taken before the object exists. The schema tests read the bindings reached through
// the class records, installed by the DefinitionTest fixture, and compare fields, types, sizes,
// accessors and enumerators with tables of expected values.
int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

TEST( GraphDefModel, ConstructedDefinitionIsEmptyAndOwnsNothing )
{
	const int64_t nBefore = LiveBlocks();
	{
		// Lives in its own block so that its destructor has run by the time of the last count.
		CZeltoGraphDef def;
		EXPECT_EQ( LiveBlocks(), nBefore ) << "construction allocates nothing";
		EXPECT_TRUE( def.m_DomainIdentifier.IsEmpty() && def.m_ParentMapName.IsEmpty() && def.m_ParentXmlName.IsEmpty() );
		EXPECT_EQ( def.m_DomainSubType.m_nType, ZVAL_VOID );
		// A void type has no element type. Fill depends on the other half of this rule: once the
		// type is an array, the element type is there to be set.
		EXPECT_EQ( def.m_DomainSubType.GetElementType(), nullptr );
		EXPECT_FALSE( def.m_DomainSubType.HasName() );
		// Counts cannot be negative, so a sum of zero proves that each of the vectors is empty.
		EXPECT_EQ( def.m_Chunks.Count() + def.m_Cells.Count() + def.m_Vars.Count() + def.m_PublicOutputs.Count(), 0 );
		EXPECT_EQ( def.m_InvokeBindings.Count() + def.m_CallInfos.Count() + def.m_Constants.Count() + def.m_DomainValues.Count(), 0 );
		EXPECT_EQ( def.m_BlackboardReferences.Count() + def.m_OutputConnections.Count() + def.m_StatefulCells.Count(), 0 );
		// An empty vector may still hold memory, so the capacity is checked apart from the count.
		EXPECT_EQ( def.m_Chunks.NumAllocated() + def.m_Vars.NumAllocated() + def.m_ConstantStorage.NumAllocated(), 0 );
		EXPECT_EQ( def.m_nInstanceStorageSize, 0u );
		EXPECT_EQ( def.m_nInstanceStorageAlignment, 0u );
		EXPECT_EQ( def.m_pResourceBinding, nullptr );
		// The constructed default. The tests below look for the same 5 to tell that a definition
		// made through the callback or the binding was really constructed.
		EXPECT_EQ( def.m_nLoaderScopeIndex, 5 );
		EXPECT_EQ( def.m_pResourceRecord, nullptr );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

// A definition holding one of everything it owns, null entries in every pointer table, constants placed in the
// constant storage (one holding a heap text) and one never placed.
void Fill( CZeltoGraphDef &def )
{
	// An array whose element is again an array, so that releasing the type has to follow a chain
	// of more than one level.
	def.m_DomainSubType.SetType( ZVAL_ARRAY );
	def.m_DomainSubType.GetElementType()->SetType( ZVAL_ARRAY );

	// From AddToTail on the chunk belongs to the definition, which destroys it; nothing here may
	// delete it.
	auto *pChunk = reinterpret_cast<CZelto_Chunk *>( g_SchemaClass_CZelto_Chunk.m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
	pChunk->m_Instructions.SetCount( 4 );
	pChunk->m_Registers.SetCount( 2 );
	// The length matters: a text that fits the inline buffer would need no heap block, and a
	// missed release would go unseen.
	pChunk->m_Registers[ 1 ].m_OriginName.Set( "a register name too long for the inline buffer" );
	pChunk->m_Registers[ 1 ].m_Type.SetType( ZVAL_ARRAY );
	pChunk->m_InstructionDebugInfos.SetCount( 4 );
	pChunk->m_RegisterOffsets.SetCount( 2 );
	// Nulls stand before the record in some tables and after it in others, and the cell table
	// holds nothing else. A release that stops at the first null, or that uses an entry without
	// looking, would show up.
	def.m_Chunks.AddToTail( nullptr );
	def.m_Chunks.AddToTail( pChunk );

	def.m_Cells.AddToTail( nullptr );

	auto *pBinding = new CZelto_InvokeBinding;
	// The value has to become a table before members can be inserted. InsertMember returns the new
	// member, which is then given its number or text.
	pBinding->m_RegisterMap.m_Inparams.MakeEmptyTable();
	pBinding->m_RegisterMap.m_Inparams.InsertMember( COV3MemberName::FromText( "a" ) )->SetInt32( 0 );
	pBinding->m_RuntimeArgs.m_ArgIndices.MakeEmptyTable();
	pBinding->m_RuntimeArgs.m_ArgIndices.InsertMember( COV3MemberName::FromText( "a" ) )->SetInt32( 0 );
	pBinding->m_RuntimeArgs.m_ArgDefaults.MakeEmptyTable();
	pBinding->m_RuntimeArgs.m_ArgDefaults.InsertMember( COV3MemberName::FromText( "b" ) )->SetString( "a default longer than seven" );
	def.m_InvokeBindings.AddToTail( pBinding );
	def.m_InvokeBindings.AddToTail( nullptr );

	auto *pCallInfo = new CZelto_CallInfo;
	pCallInfo->m_RegisterMap.m_Outparams.MakeEmptyTable();
	pCallInfo->m_RegisterMap.m_Outparams.InsertMember( COV3MemberName::FromText( "retval" ) )->SetInt32( 1 );
	def.m_CallInfos.AddToTail( nullptr );
	def.m_CallInfos.AddToTail( pCallInfo );
	def.m_OutputConnections.AddToTail( new CZelto_OutputConnection );
	def.m_OutputConnections.AddToTail( nullptr );

	// AddToTail returns the index of the new record. The reference is good only until m_Vars grows
	// again, because growing may move the records.
	CZelto_Variable &var = def.m_Vars[ def.m_Vars.AddToTail() ];
	var.m_Description = "described";
	var.m_Type.SetType( ZVAL_ARRAY );
	var.m_DefaultValue.SetString( "an initial value longer than seven" );

	CZelto_PublicOutput &output = def.m_PublicOutputs[ def.m_PublicOutputs.AddToTail() ];
	output.m_Description = "an output";
	// Each of the two arguments owns a different text, one a description and the other a default
	// value, so both elements have something to release.
	output.m_Args.SetCount( 2 );
	output.m_Args[ 0 ].m_Description = "an argument";
	output.m_Args[ 1 ].m_DefaultValue.SetString( "a default text on the heap" );

	CZelto_DomainValue &domainValue = def.m_DomainValues[ def.m_DomainValues.AddToTail() ];
	domainValue.m_RequiredRuntimeType.SetType( ZVAL_ARRAY );
	def.m_BlackboardReferences.AddToTail();

	// Constants: an int at 0, a string at 8, one never placed.
	ZeltoGraphDef_SetConstantsCount( &def.m_Constants, 3 );
	def.m_Constants[ 0 ].m_Type.SetType( ZVAL_INT );
	// The offset tells the definition where in the constant storage this value lives. It must
	// match the place where the value is built below, since destruction finds the stored string
	// through it.
	def.m_Constants[ 0 ].m_nStorageOffset = 0;
	def.m_Constants[ 1 ].m_Type.SetType( ZVAL_STRING );
	def.m_Constants[ 1 ].m_nStorageOffset = 8;
	def.m_Constants[ 1 ].m_Value.SetString( "the text of the constant" );
	// Has a type but is given no offset, so it keeps its constructed one. Destruction must not
	// take it for a string in the storage.
	def.m_Constants[ 2 ].m_Type.SetType( ZVAL_STRING );
	// Room for both placed values: the int at 0 and the string from 8 to the end.
	def.m_ConstantStorage.SetCount( 16 );
	ZeltoInitDefaultValue( ZVAL_INT, def.m_ConstantStorage.Base() );
	// SetCount gives bytes, not objects. The string has to be brought to its default state first,
	// or the Set below would work on a CUtlString that was never constructed.
	ZeltoInitDefaultValue( ZVAL_STRING, def.m_ConstantStorage.Base() + 8 );
	reinterpret_cast<CUtlString *>( def.m_ConstantStorage.Base() + 8 )->Set( "the text of the constant" );
}

TEST( GraphDefModel, DestructionReleasesEverythingItOwnsOnce )
{
	// Repeatedly, so that anything left behind shows; the stored string constant is destroyed exactly once (a
	// second time would free its text twice).
	const int64_t nBefore = LiveBlocks();
	// The starting count is taken once, outside the loop, so a block lost in the first pass also
	// shows in the later ones.
	for ( int i = 0; i < 3; ++i )
	{
		// The callback returns an integer for all operations; for a new object that integer is its
		// address.
		auto *pDef = reinterpret_cast<CZeltoGraphDef *>( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
		ASSERT_NE( pDef, nullptr );
		EXPECT_EQ( pDef->m_nLoaderScopeIndex, 5 );
		Fill( *pDef );
		// Shows that Fill really took memory. Without this, the equal counts after deletion could
		// also come from a definition that held nothing.
		EXPECT_GT( LiveBlocks(), nBefore + 10 );
		EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pDef ), 1 );
		EXPECT_EQ( LiveBlocks(), nBefore ) << "pass " << i;
	}
}

TEST( GraphDefModel, ConstructInPlaceAndDestroyInPlace )
{
	// The buffer is on the stack and needs the class's alignment, as a plain byte array promises
	// none. The definition's own memory is thus never part of the block count, only what Fill
	// adds.
	alignas( CZeltoGraphDef ) unsigned char storage[ sizeof( CZeltoGraphDef ) ];
	const int64_t nBefore = LiveBlocks();
	// Constructing in place answers with the address it was given.
	const intptr_t nResult = g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_CONSTRUCT, storage );
	ASSERT_EQ( nResult, reinterpret_cast<intptr_t>( storage ) );
	auto *pDef = reinterpret_cast<CZeltoGraphDef *>( storage );
	EXPECT_EQ( pDef->m_nLoaderScopeIndex, 5 );
	Fill( *pDef );
	// Ends the object but leaves its memory alone. The delete operation would be wrong here,
	// because the buffer did not come from the heap.
	EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_DESTRUCT, pDef ), 1 );
	EXPECT_EQ( LiveBlocks(), nBefore );
}

// A definition of a derived class that names its own binding.
SchemaClassInfo_t g_DerivedBinding = {};
// Overrides nothing but the binding. The record it returns stays zeroed, since the test compares
// its address and does not read its contents.
class CTestDerivedGraphDef : public CZeltoGraphDef
{
public:
	const SchemaClassInfo_t *GetSchemaClassBinding() const override { return &g_DerivedBinding; }
};

TEST( GraphDefModel, ClassCallbacksAnswerTheOperationsTheyDoNotSupportWithZero )
{
	// Classes that the service may create. Each has to support new and delete and carry the
	// allocatable flag.
	SchemaClassInfo_t *const kRecords[] = { &g_SchemaClass_CZeltoGraphDef, &g_SchemaClass_CZelto_Chunk, &g_SchemaClass_CZelto_RegisterInfo,
		&g_SchemaClass_CZelto_InstructionDebug, &g_SchemaClass_ZGDInstruction_t, &g_SchemaClass_CZelto_Variable,
		&g_SchemaClass_CZelto_Constant, &g_SchemaClass_CZelto_DomainValue, &g_SchemaClass_CZelto_BlackboardReference,
		&g_SchemaClass_CZelto_InvokeBinding, &g_SchemaClass_CZelto_CallInfo, &g_SchemaClass_CZelto_OutputConnection,
		&g_SchemaClass_CZelto_PublicOutput, &g_SchemaClass_CZeltoRuntimeMethodArg };
	for ( SchemaClassInfo_t *pInfo : kRecords )
	{
		EXPECT_EQ( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_NONE, nullptr ), 0 ) << pInfo->m_pszName;
		// A number that the callbacks do not handle, which must be answered with 0 just as the
		// none operation is.
		EXPECT_EQ( pInfo->m_pfnCallback( 7, nullptr ), 0 ) << pInfo->m_pszName;
		// Deleting null is a supported operation that does nothing, so it answers 1. The records
		// further down answer 0 to the same call, which marks the operation as unsupported.
		EXPECT_EQ( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, nullptr ), 1 ) << pInfo->m_pszName;
		// Compares all the allocation bits under the mask, so a class that carried a second,
		// conflicting allocation flag would fail too.
		EXPECT_EQ( pInfo->m_nFlags & SCHEMA_CLASS_ALLOCATION_MASK, SCHEMA_CLASS_FLAG_ALLOCATABLE ) << pInfo->m_pszName;
		void *pObject = reinterpret_cast<void *>( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
		// Stops the test on null, because the delete below would also answer 1 for null and hide
		// the failed creation.
		ASSERT_NE( pObject, nullptr ) << pInfo->m_pszName;
		EXPECT_EQ( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pObject ), 1 );
	}
	// Records the service never creates answer nothing but their binding.
	for ( SchemaClassInfo_t *pInfo : { &g_SchemaClass_ZeltoRegisterMap_t, &g_SchemaClass_CZelto_OutflowConnection, &g_SchemaClass_ZeltoRuntimeChunkIndex_t } )
	{
		EXPECT_EQ( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ), 0 ) << pInfo->m_pszName;
		EXPECT_EQ( pInfo->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, nullptr ), 0 ) << pInfo->m_pszName;
		EXPECT_NE( pInfo->m_nFlags & SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION, 0u ) << pInfo->m_pszName;
	}

	// Operation 6 asks the definition it is given, so a derived definition answers with its own class.
	CTestDerivedGraphDef derived;
	CZeltoGraphDef plain;
	EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_BINDING, &derived ), reinterpret_cast<intptr_t>( &g_DerivedBinding ) );
	EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_BINDING, &plain ),
		reinterpret_cast<intptr_t>( g_SchemaClass_CZeltoGraphDef.m_pBinding ) );
	// With no object to ask, the callback falls back to the class's own binding, the same answer
	// as for a plain definition.
	EXPECT_EQ( g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_BINDING, nullptr ),
		reinterpret_cast<intptr_t>( g_SchemaClass_CZeltoGraphDef.m_pBinding ) );
}

// ---- Registration ----

class GraphDefSchemaTest : public graphdef_testing::DefinitionTest
{
protected:
	// Looks a field up by its exact name in the installed binding, not in the description itself.
	// A missing binding skips the loop and ends like an unknown field: a failure naming class and
	// field, and a null that the callers must check before use.
	const SchemaType_t *FieldType( const SchemaClassInfo_t &description, const char *pszField )
	{
		const SchemaClassInfo_t *pBinding = description.m_pBinding;
		for ( int i = 0; pBinding && i < pBinding->m_nFieldCount; ++i )
		{
			if ( strcmp( pBinding->m_pFields[ i ].m_pszName, pszField ) == 0 )
				return pBinding->m_pFields[ i ].m_pType;
		}
		ADD_FAILURE() << description.m_pszName << "::" << pszField;
		return nullptr;
	}
};

TEST_F( GraphDefSchemaTest, RecordsAreInstalledWithTheirFieldTypes )
{
	struct Case
	{
		const SchemaClassInfo_t *m_pClass;
		const char *m_pszField;
		// Tells index types from plain numbers: m_nReg2 is a declared class that wraps its
		// integer, while m_nDestInstruction is a built-in int32.
		SchemaTypeCategory_t m_nCategory;
		const char *m_pszTypeName;
	} cases[] = {
		{ &g_SchemaClass_ZGDInstruction_t, "m_nCode", SCHEMA_TYPE_DECLARED_ENUM, "ZeltoInstructionCode_t" },
		{ &g_SchemaClass_ZGDInstruction_t, "m_nReg2", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRuntimeRegisterIndex_t" },
		{ &g_SchemaClass_ZGDInstruction_t, "m_nDestInstruction", SCHEMA_TYPE_BUILTIN, "int32" },
		{ &g_SchemaClass_ZGDInstruction_t, "m_nBlackboardReferenceIdx", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRuntimeBlackboardReferenceIndex_t" },
		{ &g_SchemaClass_CZelto_RegisterInfo, "m_Type", SCHEMA_TYPE_ATOMIC, "CZeltoValueFullType" },
		{ &g_SchemaClass_CZelto_RegisterInfo, "m_OriginName", SCHEMA_TYPE_ATOMIC, "COV3MemberNameWithStorage" },
		{ &g_SchemaClass_CZelto_InstructionDebug, "m_nFlowNodeID", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoDocNodeID_t" },
		{ &g_SchemaClass_CZelto_InstructionDebug, "m_SequencePointName", SCHEMA_TYPE_ATOMIC, "CGlobalSymbol" },
		{ &g_SchemaClass_ZeltoRegisterMap_t, "m_InparamsWhichCanBeMoved", SCHEMA_TYPE_ATOMIC, "COV3MemberNameSet" },
		{ &g_SchemaClass_ZeltoRegisterMap_t, "m_Outparams", SCHEMA_TYPE_ATOMIC, "Orvane3" },
		{ &g_SchemaClass_CZelto_OutflowConnection, "m_SourceOutflowName", SCHEMA_TYPE_ATOMIC, "ZeltoSymbol_t" },
		{ &g_SchemaClass_CZelto_OutflowConnection, "m_nDestChunk", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRuntimeChunkIndex_t" },
		{ &g_SchemaClass_CZelto_OutflowConnection, "m_OutflowRegisterMap", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRegisterMap_t" },
		{ &g_SchemaClass_CZelto_Variable, "m_nKeysSource", SCHEMA_TYPE_DECLARED_ENUM, "ZeltoVariableKeysSource_t" },
		{ &g_SchemaClass_CZelto_Variable, "m_bIsObservable", SCHEMA_TYPE_BUILTIN, "bool" },
		{ &g_SchemaClass_CZelto_Constant, "m_Value", SCHEMA_TYPE_ATOMIC, "Orvane3" },
		{ &g_SchemaClass_CZelto_DomainValue, "m_nType", SCHEMA_TYPE_DECLARED_ENUM, "ZeltoDomainValueType_t" },
		{ &g_SchemaClass_CZelto_DomainValue, "m_Value", SCHEMA_TYPE_ATOMIC, "CGlobalSymbolCaseSensitive" },
		{ &g_SchemaClass_CZelto_BlackboardReference, "m_hBlackboardResource", SCHEMA_TYPE_ATOMIC_TEMPLATE, "CStrongHandle" },
		{ &g_SchemaClass_CZelto_InvokeBinding, "m_RegisterMap", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRegisterMap_t" },
		{ &g_SchemaClass_CZelto_InvokeBinding, "m_nCellIndex", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoRuntimeCellIndex_t" },
		{ &g_SchemaClass_CZelto_CallInfo, "m_CallMethodID", SCHEMA_TYPE_DECLARED_CLASS, "ZeltoDocNodeID_t" },
		{ &g_SchemaClass_CZelto_OutputConnection, "m_Param", SCHEMA_TYPE_ATOMIC, "ZeltoSymbol_t" },
		{ &g_SchemaClass_CZeltoRuntimeMethodArg, "m_Description", SCHEMA_TYPE_ATOMIC, "CUtlString" },
	};
	for ( const Case &c : cases )
	{
		const SchemaType_t *pType = FieldType( *c.m_pClass, c.m_pszField );
		// An assertion, since the lines after it read through the pointer.
		ASSERT_NE( pType, nullptr ) << c.m_pClass->m_pszName << "::" << c.m_pszField;
		EXPECT_EQ( pType->m_nCategory, c.m_nCategory ) << c.m_pClass->m_pszName << "::" << c.m_pszField;
		EXPECT_STREQ( pType->m_pszName, c.m_pszTypeName ) << c.m_pClass->m_pszName << "::" << c.m_pszField;
	}

	// Lean vectors of records: element sizes and the checked accessors.
	struct VectorCase
	{
		const SchemaClassInfo_t *m_pClass;
		const char *m_pszField;
		// The size of one record in bytes, such as 56 for an instruction. Adding or widening a
		// member of a record changes its size, and this table must then change with it.
		int32_t m_nElementSize;
		SchemaCollectionAccessor_t m_pfnAccessor;
		const char *m_pszElement;
	} vectors[] = {
		{ &g_SchemaClass_CZelto_Chunk, "m_Instructions", 56, &ZeltoInstructionVector_SchemaAccessor, "ZGDInstruction_t" },
		{ &g_SchemaClass_CZelto_Chunk, "m_Registers", 96, &ZeltoRegisterInfoVector_SchemaAccessor, "CZelto_RegisterInfo" },
		{ &g_SchemaClass_CZelto_Chunk, "m_InstructionDebugInfos", 16, &ZeltoInstructionDebugVector_SchemaAccessor, "CZelto_InstructionDebug" },
		{ &g_SchemaClass_CZelto_PublicOutput, "m_Args", 128, &ZeltoRuntimeMethodArgLeanVectorAccessor, "CZeltoRuntimeMethodArg" },
	};
	for ( const VectorCase &c : vectors )
	{
		const SchemaType_t *pType = FieldType( *c.m_pClass, c.m_pszField );
		ASSERT_NE( pType, nullptr );
		EXPECT_EQ( pType->m_nCategory, SCHEMA_TYPE_COLLECTION ) << c.m_pszField;
		EXPECT_STREQ( pType->m_pszName, "CUtlLeanVector" );
		// The size of the vector itself, the same whatever it holds; the CUtlVector fields of the
		// definition take 24 instead.
		EXPECT_EQ( pType->m_nSize, 16 );
		EXPECT_EQ( pType->m_nElementSize, c.m_nElementSize ) << c.m_pszField;
		// Accessors are compared by address, so each field must be installed with the function
		// made for its own element type.
		EXPECT_EQ( pType->m_pfnAccessor, c.m_pfnAccessor ) << c.m_pszField;
		ASSERT_NE( pType->m_pInner, nullptr );
		EXPECT_STREQ( pType->m_pInner->m_pszName, c.m_pszElement );
	}
}

TEST_F( GraphDefSchemaTest, IndexTypesAreBoxedIntegersOfTheirWidth )
{
	struct Case
	{
		const SchemaClassInfo_t *m_pClass;
		int32_t m_nBuiltin;
	} cases[] = {
		{ &g_SchemaClass_ZeltoRuntimeChunkIndex_t, SCHEMA_BUILTIN_INT32 },
		{ &g_SchemaClass_ZeltoRuntimeEntrypointIndex_t, SCHEMA_BUILTIN_INT32 },
		{ &g_SchemaClass_ZeltoDocNodeID_t, SCHEMA_BUILTIN_INT32 },
		{ &g_SchemaClass_ZeltoRuntimeRegisterIndex_t, SCHEMA_BUILTIN_INT16 },
		{ &g_SchemaClass_ZeltoRuntimeBlackboardReferenceIndex_t, SCHEMA_BUILTIN_INT16 },
		{ &g_SchemaClass_ZeltoRuntimeStateOffset_t, SCHEMA_BUILTIN_UINT16 },
	};
	for ( const Case &c : cases )
	{
		const SchemaClassInfo_t *pBinding = c.m_pClass->m_pBinding;
		ASSERT_NE( pBinding, nullptr ) << c.m_pClass->m_pszName;
		// Exactly one field is what makes the type a box around an integer, and the count has to
		// hold before the first field is read.
		ASSERT_EQ( pBinding->m_nFieldCount, 1 );
		EXPECT_STREQ( pBinding->m_pFields[ 0 ].m_pszName, "m_Value" );
		EXPECT_EQ( pBinding->m_pFields[ 0 ].m_nBuiltinType, c.m_nBuiltin ) << c.m_pClass->m_pszName;
		ASSERT_EQ( pBinding->m_nMetadataCount, 1 );
		EXPECT_STREQ( pBinding->m_pMetadata[ 0 ].m_pszName, "MIsBoxedIntegerType" );
	}
	// The constructed value differs with the sign of the type: the unsigned state offset starts at
	// 0xFFFF, its highest value, and the signed constant index at -1.
	EXPECT_EQ( ZeltoRuntimeStateOffset_t().m_Value, 0xFFFF );
	EXPECT_EQ( ZeltoRuntimeConstantIndex_t().m_Value, -1 );
	// An index is valid from 0 up to the count less one. For a count of 3, 2 is the last that
	// passes, 3 fails the upper bound and -7 the lower one.
	EXPECT_TRUE( ZeltoRuntimeChunkIndex_t( 2 ).IsValidFor( 3 ) );
	EXPECT_FALSE( ZeltoRuntimeChunkIndex_t( 3 ).IsValidFor( 3 ) );
	EXPECT_FALSE( ZeltoRuntimeChunkIndex_t( -7 ).IsValidFor( 3 ) );
}

TEST_F( GraphDefSchemaTest, EnumerationsCarryTheirFriendlyNames )
{
	struct Case
	{
		const char *m_pszEnum, *m_pszEnumerator;
		int64_t m_nValue;
		const char *m_pszFriendly; // null: none
		// The two COUNT enumerators differ: the one of ZeltoVariableKeysSource_t is marked
		// suppressed, the one of ZeltoDomainValueType_t is not, and neither has a friendly name.
		bool m_bSuppressed;
	} cases[] = {
		{ "ZeltoVariableKeysSource_t", "PRIVATE", 0, "Private", false },
		{ "ZeltoVariableKeysSource_t", "CPP", 1, "Code", false },
		{ "ZeltoVariableKeysSource_t", "WRLD", 2, "Parent Map", false },
		{ "ZeltoVariableKeysSource_t", "XML", 4, "Parent XML", false },
		{ "ZeltoVariableKeysSource_t", "COUNT", 5, nullptr, true },
		{ "ZeltoDomainValueType_t", "INVALID", -1, "Invalid", false },
		{ "ZeltoDomainValueType_t", "PANEL_ID", 1, "Parent XML Panel", false },
		{ "ZeltoDomainValueType_t", "COUNT", 2, nullptr, false },
	};
	for ( const Case &c : cases )
	{
		// Enumerations are found by name in the module's type scope, so this also checks that they
		// were registered there.
		const SchemaEnumInfo_t *pEnum = ZeltoGetSchemaTypeScope()->FindEnumInfo( c.m_pszEnum );
		ASSERT_NE( pEnum, nullptr ) << c.m_pszEnum;
		const SchemaEnumeratorInfo_t *pEnumerator = ZeltoSchemaFindEnumerator( pEnum, c.m_pszEnumerator );
		ASSERT_NE( pEnumerator, nullptr ) << c.m_pszEnumerator;
		EXPECT_EQ( pEnumerator->m_nValue, c.m_nValue );
		const char *pszFriendly = nullptr;
		bool bSuppressed = false;
		for ( int i = 0; i < pEnumerator->m_nMetadataCount; ++i )
		{
			// The metadata value points to a pointer to the text, not to the text, which is why it
			// is read through two levels.
			if ( strcmp( pEnumerator->m_pMetadata[ i ].m_pszName, "MPropertyFriendlyName" ) == 0 )
				pszFriendly = *static_cast<const char *const *>( pEnumerator->m_pMetadata[ i ].m_pValue );
			// Keeps an earlier hit, so the position of the entry in the metadata does not matter.
			bSuppressed = bSuppressed || strcmp( pEnumerator->m_pMetadata[ i ].m_pszName, "MPropertySuppressEnumerator" ) == 0;
		}
		// Null on either side is turned into the same text, so an enumerator without a friendly
		// name matches a case that expects none.
		EXPECT_STREQ( pszFriendly ? pszFriendly : "(none)", c.m_pszFriendly ? c.m_pszFriendly : "(none)" ) << c.m_pszEnumerator;
		EXPECT_EQ( bSuppressed, c.m_bSuppressed ) << c.m_pszEnumerator;
	}
}

TEST_F( GraphDefSchemaTest, TheDefinitionIsInstalledWithItsVectorFields )
{
	EXPECT_EQ( m_Service.GetRegistrationScope( g_SchemaClass_CZeltoGraphDef.m_pBinding ), "zelto_runtime_lib" );
	const SchemaClassInfo_t *pBinding = g_SchemaClass_CZeltoGraphDef.m_pBinding;
	ASSERT_NE( pBinding, nullptr );
	// The field loop and the cases below use fixed positions up to 13, so the test must stop here
	// if the count differs.
	ASSERT_EQ( pBinding->m_nFieldCount, 14 );
	// The order counts as well as the names, because the cases that follow pick their fields by
	// position: 4 is m_Chunks and 13 is m_OutputConnections.
	const char *const kNames[] = { "m_DomainIdentifier", "m_DomainSubType", "m_ParentMapName", "m_ParentXmlName", "m_Chunks", "m_Cells",
		"m_Vars", "m_PublicOutputs", "m_InvokeBindings", "m_CallInfos", "m_Constants", "m_DomainValues", "m_BlackboardReferences",
		"m_OutputConnections" };
	for ( int i = 0; i < 14; ++i )
		EXPECT_STREQ( pBinding->m_pFields[ i ].m_pszName, kNames[ i ] );

	struct Case
	{
		int m_nField;
		const char *m_pszElement; // the element class, pointed to or held
		bool m_bPointers;
		// For a table of pointers this is the 8 bytes of a pointer, whatever the record's size.
		// For records held in place it is the whole record, such as 80 for a variable.
		int32_t m_nElementSize;
		SchemaCollectionAccessor_t m_pfnAccessor;
	} cases[] = {
		{ 4, "CZelto_Chunk", true, 8, &ZeltoGraphDef_ChunksVectorAccessor },
		{ 5, "CZeltoCell_Base", true, 8, &ZeltoGraphDef_CellsVectorAccessor },
		{ 6, "CZelto_Variable", false, 80, &ZeltoGraphDef_VarsVectorAccessor },
		{ 7, "CZelto_PublicOutput", false, 40, &ZeltoGraphDef_PublicOutputsVectorAccessor },
		{ 8, "CZelto_InvokeBinding", true, 8, &ZeltoGraphDef_InvokeBindingsVectorAccessor },
		{ 9, "CZelto_CallInfo", true, 8, &ZeltoGraphDef_CallInfosVectorAccessor },
		{ 10, "CZelto_Constant", false, 48, &ZeltoGraphDef_ConstantsVectorAccessor },
		{ 11, "CZelto_DomainValue", false, 48, &ZeltoGraphDef_DomainValuesVectorAccessor },
		{ 12, "CZelto_BlackboardReference", false, 40, &ZeltoGraphDef_BlackboardReferencesVectorAccessor },
		{ 13, "CZelto_OutputConnection", true, 8, &ZeltoGraphDef_OutputConnectionsVectorAccessor },
	};
	for ( const Case &c : cases )
	{
		const SchemaType_t *pType = pBinding->m_pFields[ c.m_nField ].m_pType;
		ASSERT_NE( pType, nullptr );
		EXPECT_EQ( pType->m_nCategory, SCHEMA_TYPE_COLLECTION );
		EXPECT_STREQ( pType->m_pszName, "CUtlVector" );
		EXPECT_EQ( pType->m_nSize, 24 );
		EXPECT_EQ( pType->m_nElementSize, c.m_nElementSize ) << c.m_pszElement;
		EXPECT_EQ( pType->m_pfnAccessor, c.m_pfnAccessor ) << c.m_pszElement;
		const SchemaType_t *pElement = pType->m_pInner;
		ASSERT_NE( pElement, nullptr );
		// Tables that own separately allocated records have a pointer type as their element, and
		// the others have the class directly.
		EXPECT_EQ( pElement->m_nCategory, c.m_bPointers ? SCHEMA_TYPE_POINTER : SCHEMA_TYPE_DECLARED_CLASS ) << c.m_pszElement;
		// For a pointer the class lies one step further in: m_Chunks leads to a pointer type and
		// that leads to CZelto_Chunk. After this step both kinds can be compared by class name.
		if ( c.m_bPointers )
			pElement = pElement->m_pInner;
		EXPECT_STREQ( pElement->m_pszName, c.m_pszElement );
	}
	// Position 1 is m_DomainSubType, a single value and not a collection, so it is checked apart
	// from the table.
	EXPECT_EQ( pBinding->m_pFields[ 1 ].m_pType->m_nCategory, SCHEMA_TYPE_ATOMIC );
	EXPECT_STREQ( pBinding->m_pFields[ 1 ].m_pType->m_pszName, "CZeltoValueFullType" );

	// Objects made from the binding are definitions with their defaults.
	auto *pDef = static_cast<CZeltoGraphDef *>( ZeltoSchemaAllocateFromBinding( &g_SchemaClass_CZeltoGraphDef ) );
	EXPECT_EQ( pDef->m_nLoaderScopeIndex, 5 );
	// A plain definition answers with the very binding that was installed, not with a copy of it.
	EXPECT_EQ( pDef->GetSchemaClassBinding(), pBinding );
	// The object was allocated through the schema, so it goes back through the class callback,
	// which destroys it and frees its memory.
	g_SchemaClass_CZeltoGraphDef.m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pDef );
}

} // namespace
