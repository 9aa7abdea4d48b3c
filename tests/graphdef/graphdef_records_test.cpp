// The definition's records in memory: their constructed values, the moves of records that hold documents, the
// element moves of argument records, and the element accessors of their vectors.
#include <string>
#include <vector>

#include "kovo0/memalloc.h"
#include "testkit.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/register_map.h"

namespace
{

// Reads the allocator's count of blocks in use. Tests take it before and after an inner scope and
// expect equal numbers, so whatever stays allocated for good, such as interned symbols, has to be
// created before the first reading.
int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

// A free-standing table { name: value, ... } in a record node.
void MakeTable( Orvane3 &node, std::initializer_list<std::pair<const char *, int32_t>> members )
{
	// The node is turned into an empty table first, so members are added to a known state and not
	// to whatever the node held.
	node.MakeEmptyTable();
	for ( const auto &member : members )
		node.InsertMember( COV3MemberName::FromText( member.first ) )->SetInt32( member.second );
}

// Gives -999 for a missing member, so that absence can be checked like a value. Test tables must
// therefore not store -999 themselves.
int32_t MemberValue( const Orvane3 &node, const char *pszName )
{
	const Orvane3 *pMember = node.FindMember( COV3MemberName::FromText( pszName ) );
	return pMember ? pMember->GetInt() : -999;
}

// Pins the values of freshly constructed records. Index fields start at -1 because 0 is a usable
// index, and a zeroed record would seem to refer to the first element.
TEST( GraphDefRecords, ConstructedRecordsHoldTheirDefaults )
{
	ZGDInstruction_t instruction;
	EXPECT_EQ( instruction.m_nCode, ZeltoInstructionCode_t::INVALID );
	// The casts bring the fields to one type, which a braced list in a range-based for needs,
	// whatever the declared widths are.
	for ( int32_t nIndex : { int32_t( instruction.m_nVar ), int32_t( instruction.m_nReg0 ), int32_t( instruction.m_nReg1 ),
			  int32_t( instruction.m_nReg2 ), int32_t( instruction.m_nInvokeBindingIndex ), int32_t( instruction.m_nChunk ),
			  int32_t( instruction.m_nCallInfoIndex ), int32_t( instruction.m_nConstIdx ), int32_t( instruction.m_nDomainValueIdx ),
			  int32_t( instruction.m_nBlackboardReferenceIdx ) } )
		EXPECT_EQ( nIndex, -1 );
	// The exception among the index-like fields: the destination starts at 0, not at -1.
	EXPECT_EQ( instruction.m_nDestInstruction, 0 );
	EXPECT_EQ( instruction.m_pfnInvoke, nullptr );
	for ( unsigned char b : instruction.m_ConstantSlot )
		EXPECT_EQ( b, 0 );

	CZelto_RegisterInfo reg;
	EXPECT_EQ( reg.m_nReg, -1 );
	EXPECT_EQ( reg.m_Type.m_nType, ZVAL_VOID );
	EXPECT_STREQ( reg.m_OriginName.Get(), "" );
	EXPECT_EQ( reg.m_OriginName.m_nToken, 0u );
	EXPECT_EQ( reg.m_nWrittenByInstruction, -1 );
	EXPECT_EQ( reg.m_nLastReadByInstruction, -1 );

	CZelto_InstructionDebug debug;
	EXPECT_EQ( debug.m_nFlowNodeID, -1 );
	EXPECT_EQ( debug.m_nValueNodeID, -1 );
	EXPECT_TRUE( debug.m_SequencePointName.IsNull() );

	CZelto_Chunk chunk;
	// Counts cannot be negative, so a sum of 0 means that all three vectors are empty.
	EXPECT_EQ( chunk.m_Instructions.Count() + chunk.m_Registers.Count() + chunk.m_InstructionDebugInfos.Count(), 0 );
	EXPECT_EQ( chunk.m_Instructions.Capacity(), 0 );
	EXPECT_EQ( chunk.m_nRegisterFrameSize, 0u );
	EXPECT_EQ( chunk.m_nRegisterFrameAlignment, 0u );
	// Asking for the debug record of an instruction that does not exist is allowed and gives null.
	EXPECT_EQ( chunk.GetInstructionDebug( 0 ), nullptr );

	CZelto_Variable var;
	EXPECT_TRUE( var.m_Name.IsEmpty() );
	EXPECT_TRUE( var.m_Description.IsEmpty() );
	EXPECT_EQ( var.m_Type.m_nType, ZVAL_VOID );
	// Compares the header itself, which is stricter than asking whether the document is null: it
	// has to be the header of a free-standing null.
	EXPECT_EQ( var.m_DefaultValue.GetHeader(), Orvane3::FREE_STANDING_NULL_HEADER );
	EXPECT_EQ( var.m_nStorageOffset, 0xFFFF );
	EXPECT_EQ( var.m_nKeysSource, ZeltoVariableKeysSource_t::PRIVATE );
	EXPECT_FALSE( var.m_bIsPublicBlackboardVariable );
	EXPECT_FALSE( var.m_bIsObservable );
	EXPECT_EQ( var.m_nEditorNodeID, -1 );

	CZelto_Constant constant;
	EXPECT_EQ( constant.m_Type.m_nType, ZVAL_VOID );
	EXPECT_EQ( constant.m_Value.GetHeader(), Orvane3::FREE_STANDING_NULL_HEADER );
	EXPECT_EQ( constant.m_nStorageOffset, 0xFFFF );

	CZelto_DomainValue domainValue;
	EXPECT_EQ( domainValue.m_nType, ZeltoDomainValueType_t::INVALID );
	EXPECT_TRUE( domainValue.m_Value.IsNull() );
	EXPECT_EQ( domainValue.m_RequiredRuntimeType.m_nType, ZVAL_VOID );
	EXPECT_EQ( domainValue.m_nStorageOffset, 0xFFFF );

	CZelto_BlackboardReference reference;
	EXPECT_TRUE( reference.m_hBlackboardResource.IsNull() );
	EXPECT_TRUE( reference.m_BlackboardResource.IsEmpty() );
	EXPECT_EQ( reference.m_nNodeID, -1 );
	EXPECT_TRUE( reference.m_NodeName.IsNull() );

	CZelto_InvokeBinding binding;
	EXPECT_TRUE( binding.m_RegisterMap.IsEmpty() );
	EXPECT_TRUE( binding.m_FuncName.IsEmpty() );
	EXPECT_EQ( binding.m_nCellIndex, -1 );
	EXPECT_EQ( binding.m_nSrcChunk, -1 );
	EXPECT_EQ( binding.m_nSrcInstruction, -1 );
	const ZeltoInvokeBindingArgs_t &args = binding.m_RuntimeArgs;
	// Combining the masks with OR checks three fields in one go, since the result is 0 only when
	// none of them has a bit set.
	EXPECT_EQ( args.m_nVariantArgMask | args.m_nMovableArgMask | args.m_nRequiredHostMask, 0u );
	EXPECT_TRUE( args.m_ArgIndices.IsNull() && args.m_ArgDefaults.IsNull() );
	EXPECT_EQ( args.m_Args.m_pParams, nullptr );
	EXPECT_EQ( args.m_Results.m_nCount, 0 );

	CZelto_CallInfo callInfo;
	EXPECT_TRUE( callInfo.m_PortName.IsEmpty() );
	EXPECT_EQ( callInfo.m_nEditorNodeID, -1 );
	EXPECT_EQ( callInfo.m_CallMethodID, -1 );
	EXPECT_EQ( callInfo.m_nSrcChunk, -1 );
	EXPECT_EQ( callInfo.m_nSrcInstruction, -1 );
	EXPECT_TRUE( callInfo.m_RegisterMap.IsEmpty() );

	CZelto_PublicOutput output;
	EXPECT_TRUE( output.m_Name.IsEmpty() && output.m_Description.IsEmpty() && output.m_Args.IsEmpty() );

	CZeltoRuntimeMethodArg arg;
	EXPECT_STREQ( arg.m_Name.Get(), "" );
	EXPECT_EQ( arg.m_Name.m_nToken, 0u );
	EXPECT_EQ( arg.m_Type.m_nType, ZVAL_VOID );
	EXPECT_TRUE( arg.m_DefaultValue.IsEmpty() );

	CZelto_OutflowConnection connection;
	EXPECT_TRUE( connection.m_SourceOutflowName.IsEmpty() );
	EXPECT_EQ( connection.m_nDestChunk, -1 );
	EXPECT_EQ( connection.m_nInstruction, -1 );
	EXPECT_TRUE( connection.m_OutflowRegisterMap.IsEmpty() );
	EXPECT_FALSE( connection.LeadsSomewhere() );
	const CZelto_OutflowConnection &empty = ZeltoGetEmptyOutflowConnection();
	// Both calls return the same object, so the empty connection is shared by its users and its
	// address can be compared.
	EXPECT_EQ( &empty, &ZeltoGetEmptyOutflowConnection() );
	EXPECT_FALSE( empty.LeadsSomewhere() );
	EXPECT_TRUE( empty.m_OutflowRegisterMap.IsEmpty() );
	EXPECT_EQ( empty.m_OutflowRegisterMap.m_Outparams.GetHeader(), Orvane3::FREE_STANDING_NULL_HEADER );
}

// Both numbers must be non-negative. 0 and 0 is a real destination, the first instruction of the
// first chunk, and one negative number is enough to make the connection lead nowhere.
TEST( GraphDefRecords, ConnectionsLeadSomewhereOnlyWithChunkAndInstruction )
{
	const struct
	{
		int32_t m_nChunk, m_nInstruction;
		bool m_bLeads;
	} cases[] = { { 0, 0, true }, { 3, 7, true }, { -1, 0, false }, { 0, -1, false }, { -5, -5, false } };
	for ( const auto &c : cases )
	{
		CZelto_OutflowConnection connection;
		connection.m_nDestChunk = c.m_nChunk;
		connection.m_nInstruction = c.m_nInstruction;
		EXPECT_EQ( connection.LeadsSomewhere(), c.m_bLeads ) << c.m_nChunk << " " << c.m_nInstruction;
	}
}

TEST( GraphDefRecords, RecordsHandTheirDocumentsOverWhenMoved )
{
	// The records live in the inner scope, so their destructors have run by the time the blocks
	// are counted again; a table lost or freed twice on the way would upset the comparison.
	const int64_t nBefore = LiveBlocks();
	{
		ZeltoRegisterMap_t map;
		MakeTable( map.m_Inparams, { { "a", 1 }, { "b", 2 } } );
		MakeTable( map.m_Outparams, { { "retval", 3 } } );
		ZeltoRegisterMap_t moved( std::move( map ) );
		// Looking at the source after the move is intended: the move constructor has to leave it
		// empty, because two maps holding the same documents would both release them.
		EXPECT_TRUE( map.IsEmpty() );
		EXPECT_EQ( MemberValue( moved.m_Inparams, "B" ), 2 ) << "member names compare by token";
		EXPECT_EQ( MemberValue( moved.m_Outparams, "retval" ), 3 );
		// This document was never filled in the source, so the move has to carry over a null as
		// well as the two tables.
		EXPECT_TRUE( moved.m_InparamsWhichCanBeMoved.IsNull() );

		ZeltoRegisterMap_t target;
		// The target starts with a table of its own, so the assignment has something to release
		// before it takes over the new documents.
		MakeTable( target.m_Outparams, { { "old", 9 } } );
		target = std::move( moved );
		EXPECT_EQ( MemberValue( target.m_Outparams, "old" ), -999 ) << "the old table is released";
		EXPECT_EQ( MemberValue( target.m_Inparams, "a" ), 1 );
		// An assignment that released the target's documents first, without checking for itself,
		// would destroy the very tables it is about to take.
		target = std::move( target );
		EXPECT_EQ( MemberValue( target.m_Inparams, "a" ), 1 ) << "onto itself: unchanged";

		CZelto_OutflowConnection connection;
		MakeTable( connection.m_OutflowRegisterMap.m_Outparams, { { "x", 5 } } );
		connection.m_nDestChunk = 3;
		// Moving the connection has to move the register map inside it too, while the plain chunk
		// number is simply carried along.
		CZelto_OutflowConnection other( std::move( connection ) );
		EXPECT_EQ( other.m_nDestChunk, 3 );
		EXPECT_EQ( MemberValue( other.m_OutflowRegisterMap.m_Outparams, "x" ), 5 );
		EXPECT_TRUE( connection.m_OutflowRegisterMap.IsEmpty() );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( GraphDefRecords, ValueRecordVectorsKeepDocumentsThroughGrowthSwapsAndRemoval )
{
	// Symbols are interned for good: make them before counting blocks.
	for ( int i = 0; i < 40; ++i )
		(void)ZeltoSymbol_t( ( "v" + std::to_string( i ) ).c_str() );
	const int64_t nBefore = LiveBlocks();
	{
		CUtlVector<CZelto_Variable> vars;
		for ( int i = 0; i < 40; ++i )
		{
			// The reference is fetched anew for each element and dropped before the next
			// AddToTail, because growing the vector moves the records.
			CZelto_Variable &var = vars[ vars.AddToTail() ];
			var.m_Name.SetText( ( "v" + std::to_string( i ) ).c_str() );
			var.m_Description = "a description long enough to live on the heap";
			// Setting the array type makes the variable own an element type, one more allocation
			// that has to survive each move of the record.
			var.m_Type.SetType( ZVAL_ARRAY );
			MakeTable( var.m_DefaultValue, { { "index", i } } );
		}
		for ( int i = 0; i < 40; ++i )
		{
			EXPECT_EQ( MemberValue( vars[ i ].m_DefaultValue, "index" ), i );
			ASSERT_NE( vars[ i ].m_Type.GetElementType(), nullptr );
		}
		// The swap takes two indices. Name and document must travel together, so slot 2 ends up as
		// "v30" with index 30, and slot 30 holds index 2.
		ZeltoGraphDef_VarsVectorAccessor( SCHEMA_COLLECTION_OP_SWAP, &vars, 2, 30 );
		EXPECT_STREQ( vars[ 2 ].m_Name.String(), "v30" );
		EXPECT_EQ( MemberValue( vars[ 2 ].m_DefaultValue, "index" ), 30 );
		EXPECT_EQ( MemberValue( vars[ 30 ].m_DefaultValue, "index" ), 2 );
		// The arguments are the first index and the number to remove: 40 - 5 leaves 35, and the
		// former element 5 moves to the front. The swapped element in slot 2 is among those
		// destroyed.
		ZeltoGraphDef_VarsVectorAccessor( SCHEMA_COLLECTION_OP_REMOVE, &vars, 0, 5 );
		ASSERT_EQ( vars.Count(), 35 );
		EXPECT_EQ( MemberValue( vars[ 0 ].m_DefaultValue, "index" ), 5 );
		// Growing from 35 to 37 constructs slots 35 and 36 with the defaults of a new variable,
		// not with remains of the elements removed before.
		ZeltoGraphDef_SetVarsCount( &vars, 37 );
		EXPECT_EQ( vars[ 36 ].m_nEditorNodeID, -1 );
		EXPECT_TRUE( vars[ 36 ].m_DefaultValue.IsNull() );

		CUtlVector<CZelto_Constant> constants;
		ZeltoGraphDef_SetConstantsCount( &constants, 3 );
		MakeTable( constants[ 1 ].m_Value, { { "k", 1 } } );
		// Inserting 2 at index 0 shifts the three constants up, so the table from slot 1 is found
		// in slot 3, and slots 0 and 1 are newly constructed.
		ZeltoGraphDef_ConstantsVectorAccessor( SCHEMA_COLLECTION_OP_INSERT, &constants, 0, 2 );
		ASSERT_EQ( constants.Count(), 5 );
		EXPECT_EQ( MemberValue( constants[ 3 ].m_Value, "k" ), 1 );
		EXPECT_EQ( constants[ 0 ].m_nStorageOffset, 0xFFFF );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( GraphDefRecords, RemovingAPublicOutputDestroysItsArguments )
{
	(void)ZeltoSymbol_t( "first" );
	(void)ZeltoSymbol_t( "second" );
	// Taken after both names have been interned above, so that only the blocks of the outputs and
	// their arguments enter the balance.
	const int64_t nBefore = LiveBlocks();
	{
		CUtlVector<CZelto_PublicOutput> outputs;
		ZeltoGraphDef_SetPublicOutputsCount( &outputs, 2 );
		outputs[ 0 ].m_Name.SetText( "first" );
		outputs[ 1 ].m_Name.SetText( "second" );
		for ( CZelto_PublicOutput &output : outputs )
		{
			for ( int i = 0; i < 3; ++i )
			{
				CZeltoRuntimeMethodArg &arg = output.m_Args[ output.m_Args.AddToTail() ];
				// Name, description and default text are long enough or of a kind to need a block
				// each, which gives three blocks per argument for the count below.
				arg.m_Name.Set( "an argument name longer than the inline buffer" );
				arg.m_Description = "described";
				arg.m_DefaultValue.SetString( "a default text that lives on the heap" );
			}
		}
		// Taken while both outputs are complete, so the difference after the removal is exactly
		// what the first output released: 10 blocks. The block of the outputs vector itself
		// remains in use by the output left over.
		const int64_t nWithBoth = LiveBlocks();
		ZeltoGraphDef_PublicOutputsVectorAccessor( SCHEMA_COLLECTION_OP_REMOVE, &outputs, 0, 1 );
		ASSERT_EQ( outputs.Count(), 1 );
		EXPECT_STREQ( outputs[ 0 ].m_Name.String(), "second" );
		EXPECT_EQ( outputs[ 0 ].m_Args.Count(), 3 );
		EXPECT_STREQ( outputs[ 0 ].m_Args[ 2 ].m_Name.Get(), "an argument name longer than the inline buffer" );
		// Each argument held a name buffer, a description and a default text, and the vector its block.
		EXPECT_EQ( nWithBoth - LiveBlocks(), 3 * 3 + 1 );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

// These vectors hold pointers, so a new slot has no record to construct and must read as null
// instead of holding leftover memory.
TEST( GraphDefRecords, PointerTablesInsertEmptySlotsAndMoveTheTailUp )
{
	CZelto_InvokeBinding bindings[ 3 ];
	CUtlVector<CZelto_InvokeBinding *> table;
	for ( CZelto_InvokeBinding &binding : bindings )
		table.AddToTail( &binding );
	// Inserting 2 slots before index 1 turns b0, b1, b2 into b0, null, null, b1, b2. The bindings
	// are on the stack and stay where they are; only the pointers move.
	ZeltoGraphDef_InvokeBindingsVectorAccessor( SCHEMA_COLLECTION_OP_INSERT, &table, 1, 2 );
	ASSERT_EQ( table.Count(), 5 );
	EXPECT_EQ( table[ 0 ], &bindings[ 0 ] );
	EXPECT_EQ( table[ 3 ], &bindings[ 1 ] );
	EXPECT_EQ( table[ 4 ], &bindings[ 2 ] );
	EXPECT_EQ( table[ 1 ], nullptr );
	EXPECT_EQ( table[ 2 ], nullptr );
	ZeltoGraphDef_SetInvokeBindingsCount( &table, 7 );
	EXPECT_EQ( table[ 6 ], nullptr );
	EXPECT_EQ( ZeltoGraphDef_InvokeBindingsVectorAccessor( SCHEMA_COLLECTION_OP_COUNT, &table, 0, 0 ), 7 );
	// The first argument is the operation, so this 7 is unrelated to the count of 7 just returned.
	// A code the accessor does not handle is answered with -1.
	EXPECT_EQ( ZeltoGraphDef_InvokeBindingsVectorAccessor( 7, &table, 0, 0 ), -1 );
}

// Covers the three vectors of a chunk through their schema accessors, where new elements must get
// the constructed values of their record and not plain zeros: m_nReg0 is -1, for example.
TEST( GraphDefRecords, ChunkVectorsGiveNewElementsTheirDefaults )
{
	CZelto_Chunk chunk;
	ZeltoInstructionVector_SchemaAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, &chunk.m_Instructions, 3, 0 );
	ZeltoInstructionDebugVector_SchemaAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, &chunk.m_InstructionDebugInfos, 2, 0 );
	ZeltoRegisterInfoVector_SchemaAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, &chunk.m_Registers, 2, 0 );
	ASSERT_EQ( chunk.m_Instructions.Count(), 3 );
	EXPECT_EQ( chunk.m_Instructions[ 2 ].m_nReg0, -1 );
	EXPECT_EQ( chunk.m_Instructions[ 2 ].m_nDestInstruction, 0 );
	EXPECT_EQ( chunk.m_InstructionDebugInfos[ 1 ].m_nValueNodeID, -1 );
	// Index 2 is a valid instruction but has no debug record, as there are 3 instructions and 2
	// records. The lookup must check against the debug list.
	EXPECT_EQ( chunk.GetInstructionDebug( 2 ), nullptr ) << "fewer debug records than instructions";

	chunk.m_Registers[ 0 ].m_OriginName.Set( "a register name that does not fit inline" );
	chunk.m_Registers[ 0 ].m_Type.InitWithName( ZVAL_EHANDLE, "entity_class" );
	chunk.m_Registers[ 1 ].m_OriginName.Set( "b" );
	// Growing moves the records; each keeps its name and type.
	ZeltoRegisterInfoVector_SchemaAccessor( SCHEMA_COLLECTION_OP_INSERT, &chunk.m_Registers, 0, 20 );
	// Twenty records went in at the front, so the former registers 0 and 1 are now 20 and 21, and
	// the total is 22.
	ASSERT_EQ( chunk.m_Registers.Count(), 22 );
	EXPECT_STREQ( chunk.m_Registers[ 20 ].m_OriginName.Get(), "a register name that does not fit inline" );
	// The token is stored beside the text, so it has to be moved along; a name whose token was
	// lost would no longer be found by token.
	EXPECT_EQ( chunk.m_Registers[ 20 ].m_OriginName.m_nToken, MakeStringToken( "a register name that does not fit inline" ) );
	EXPECT_STREQ( chunk.m_Registers[ 20 ].m_Type.GetName().String(), "entity_class" );
	EXPECT_STREQ( chunk.m_Registers[ 21 ].m_OriginName.Get(), "b" );
	EXPECT_EQ( chunk.m_Registers[ 0 ].m_nReg, -1 );
}

// An insert is valid before any index from 0 to the count, and with a size of at least 1. Anything
// else is a fatal error raised before the vector is changed.
TEST( GraphDefRecords, LeanVectorInsertsOutsideTheVectorEndTheProcess )
{
	CUtlLeanVector<CZeltoRuntimeMethodArg> args;
	args.SetCount( 2 );
	struct Case
	{
		int32_t m_nBefore, m_nSize;
		const char *m_pszMessage;
	} cases[] = {
		{ 3, 1, "InsertBeforeGetPtr: invalid nBeforeIndex 3\n" },
		{ -1, 1, "InsertBeforeGetPtr: invalid nBeforeIndex -1\n" },
		{ 0, 0, "InsertBeforeGetPtr: invalid nSize 0\n" },
		{ 2, -4, "InsertBeforeGetPtr: invalid nSize -4\n" },
		{ 1, 0x7fffffff, "InsertBeforeGetPtr allocation count overflow" },
	};
	for ( const Case &c : cases )
	{
		// The accessor call is wrapped so that the fatal error ends up as text to search; the
		// count of 2 is checked after each case, which also means the next case starts from the
		// same state.
		std::string message = testkit::ExpectFatal(
			[ & ] { ZeltoRuntimeMethodArgLeanVectorAccessor( SCHEMA_COLLECTION_OP_INSERT, &args, c.m_nBefore, c.m_nSize ); } );
		EXPECT_NE( message.find( c.m_pszMessage ), std::string::npos ) << message;
		EXPECT_EQ( args.Count(), 2 ) << "nothing inserted";
	}
	{
		// Repeats the overflow for another element type and checks the whole message: with one
		// element present, adding 2147483647 would exceed the largest count.
		testkit::FatalErrorTrap trap;
		testkit::LogCapture capture;
		CUtlLeanVector<ZGDInstruction_t> instructions;
		instructions.SetCount( 1 );
		EXPECT_THROW(
			ZeltoInstructionVector_SchemaAccessor( SCHEMA_COLLECTION_OP_INSERT, &instructions, 0, 0x7fffffff ), testkit::FatalError );
		EXPECT_TRUE( capture.Contains( "InsertBeforeGetPtr allocation count overflow( add 2147483647 + current 1 > max 2147483647 )\n" ) )
			<< capture.AllText();
	}
	// An index equal to the count appends, the upper edge of the valid range. It also shows that
	// the vector still works after the refused inserts.
	ZeltoRuntimeMethodArgLeanVectorAccessor( SCHEMA_COLLECTION_OP_INSERT, &args, 2, 1 );
	EXPECT_EQ( args.Count(), 3 );
}

// An argument with every member set, tagged so the records can be told apart.
void FillArg( CZeltoRuntimeMethodArg &arg, const std::string &tag )
{
	// The type name is interned and stays allocated, so a test that counts blocks must have used
	// the same tags before its first reading.
	arg.m_Name.Set( ( "name_" + tag ).c_str() );
	arg.m_Description = ( "description of " + tag ).c_str();
	arg.m_Type.InitWithName( ZVAL_TEST_HANDLE, ( "class_" + tag ).c_str() );
	arg.m_DefaultValue.SetString( ( "default " + tag ).c_str() );
}

// Gives name, description, type name and default, joined by bars, so whole arguments can be
// compared as one string. Tags must not contain a bar, because the range test below cuts the text
// at the bars.
std::string Describe( const CZeltoRuntimeMethodArg &arg )
{
	// The data pointer is read as a string only after the type has been checked; any other
	// default, including an empty one, shows as "-".
	const char *pDefault = arg.m_DefaultValue.GetValueType() == ZVAL_STRING
		? static_cast<const CUtlString *>( arg.m_DefaultValue.GetDataPointer() )->Get()
		: "-";
	return std::string( arg.m_Name.Get() ) + "|" + arg.m_Description.Get() + "|" + arg.m_Type.GetName().String() + "|" + pDefault;
}

TEST( GraphDefRecords, AssigningAnArgumentTakesTheDescriptionAndCopiesTheRest )
{
	CZeltoRuntimeMethodArg source, target;
	FillArg( source, "a" );
	FillArg( target, "b" );
	// Despite std::move, only the description is taken from the source; name, type and default are
	// copied. Code that moves arguments must not expect the source to be empty afterwards.
	target = std::move( source );
	EXPECT_EQ( Describe( target ), "name_a|description of a|class_a|default a" );
	EXPECT_EQ( target.m_Name.m_nToken, MakeStringToken( "name_a" ) );
	// The source keeps its name, type and default but not its description.
	EXPECT_EQ( Describe( source ), "name_a||class_a|default a" );
	EXPECT_TRUE( source.m_Description.IsEmpty() );

	// Onto itself nothing is lost.
	CZeltoRuntimeMethodArg &self = target;
	// Because the description is taken over, assigning an argument to itself could empty it; the
	// assignment has to notice this case.
	target = std::move( self );
	EXPECT_EQ( Describe( target ), "name_a|description of a|class_a|default a" );
	EXPECT_EQ( target.m_Name.m_nToken, MakeStringToken( "name_a" ) );

	// An empty name gives token 0.
	CZeltoRuntimeMethodArg blank;
	// The target is full at this point, so the blank argument has to replace the old name, token
	// and default instead of leaving them.
	target = std::move( blank );
	EXPECT_EQ( target.m_Name.m_nToken, 0u );
	EXPECT_TRUE( target.m_DefaultValue.IsEmpty() );
}

TEST( GraphDefRecords, MovingArgumentRangesMatchMovingOneByOne )
{
	// Uses the same tags 0 to 7 as the cases below, so each type name already exists when the
	// blocks are counted.
	for ( int i = 0; i < 8; ++i )
	{
		CZeltoRuntimeMethodArg warm; // interns the type names for good before blocks are counted
		FillArg( warm, std::to_string( i ) );
	}
	const int64_t nBefore = LiveBlocks();
	struct Case
	{
		// The range runs from the first index up to but not including the last, so 2, 6, 0 moves
		// the records 2 to 5 into the slots 0 to 3.
		int m_nFirst, m_nLast, m_nDestination;
	} cases[] = {
		{ 2, 6, 0 }, // down, overlapping
		{ 0, 4, 2 }, // up, overlapping
		{ 1, 3, 5 }, // up, apart
		{ 5, 8, 1 }, // down, apart
		{ 2, 6, 2 }, // onto itself
		{ 3, 3, 0 }, // empty
	};
	for ( const Case &c : cases )
	{
		// Fresh arguments for each case, so no case sees descriptions that an earlier one moved
		// away.
		CZeltoRuntimeMethodArg args[ 8 ];
		std::vector<std::string> expected;
		for ( int i = 0; i < 8; ++i )
		{
			FillArg( args[ i ], std::to_string( i ) );
			expected.push_back( Describe( args[ i ] ) );
		}
		// What moving element by element through a separate copy gives: the destinations get the source records;
		// sources that are not overwritten keep everything but their description.
		std::vector<std::string> sources( expected.begin() + c.m_nFirst, expected.begin() + c.m_nLast );
		// Moving a range onto itself must change nothing, so in that case the sources keep their
		// descriptions.
		if ( c.m_nDestination != c.m_nFirst )
		{
			for ( int i = c.m_nFirst; i < c.m_nLast; ++i )
			{
				const std::string &s = expected[ i ];
				const size_t nBar = s.find( '|' );
				// Joins the part up to the first bar with the part from the second one on:
				// "name_4|description of 4|class_4|default 4" becomes "name_4||class_4|default 4".
				expected[ i ] = s.substr( 0, nBar + 1 ) + s.substr( s.find( '|', nBar + 1 ) );
			}
			// Has to follow the loop that strips the descriptions, since a slot can be source and
			// destination at once and then holds the arriving record. For 2, 6, 0 the slots 0 to 3
			// show the tags 2 to 5, slots 4 and 5 lose their description, and 6 and 7 stay as they
			// were.
			for ( size_t k = 0; k < sources.size(); ++k )
				expected[ c.m_nDestination + k ] = sources[ k ];
		}
		// The direction of the copy matters when the ranges overlap: for 0, 4, 2 the work must
		// start at the end, or the records 2 and 3 would be overwritten before they are read; for
		// 2, 6, 0 it must start at the front.
		ZeltoRuntimeMethodArg_MoveRange( args + c.m_nFirst, args + c.m_nLast, args + c.m_nDestination );
		for ( int i = 0; i < 8; ++i )
			EXPECT_EQ( Describe( args[ i ] ), expected[ i ] ) << c.m_nFirst << ".." << c.m_nLast << " -> " << c.m_nDestination << " at " << i;
	}
	// The arguments of each case are gone by now, so a text dropped without being freed while a
	// record was overwritten would show up here.
	EXPECT_EQ( LiveBlocks(), nBefore );
}

} // namespace
