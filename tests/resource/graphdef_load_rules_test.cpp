// How records read documents that are not what the saver writes: absent members, members of the wrong kind, lossy
// numbers, record nodes that are not tables, the no-defaults flag, the nesting limit, scratch-pool storage, and what
// each reports (with the member path) and whether the load fails.
#include <string>
#include <vector>

#include "graphdef/graphdef_documents.h"
#include "kovo0/memalloc.h"
#include "kovo0/utlscratchmemory.h"
#include "testkit.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/register_map.h"

namespace
{

using namespace graphdef_testing;

// The error lines of a context.
std::vector<std::string> Lines( const COV3TransferContextBase &context )
{
	std::vector<std::string> lines;
	std::string text = context.GetErrorString();
	size_t nStart = 0;
	// An empty error string gives no lines, so a silent load equals an empty vector. The "<="
	// turns a final newline into a last empty line: "a\n" gives "a" and "", which would show up as
	// a difference in the comparisons.
	while ( !text.empty() && nStart <= text.size() )
	{
		const size_t nEnd = text.find( '\n', nStart );
		lines.push_back( text.substr( nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart ) );
		if ( nEnd == std::string::npos )
			break;
		nStart = nEnd + 1;
	}
	return lines;
}

Doc Instruction( std::vector<std::pair<std::string, Doc>> members ) { return Table( std::move( members ) ); }

// An omitted argument still writes its member, as an empty array. Tests about absent members
// therefore build their table directly.
Doc ChunkOf( Doc instructions, Doc registers = Array( {} ), Doc debug = Array( {} ) )
{
	return Table( { { "m_Instructions", std::move( instructions ) }, { "m_Registers", std::move( registers ) },
		{ "m_InstructionDebugInfos", std::move( debug ) } } );
}

// ---- Chunks ----

TEST( GraphDefLoadRules, InstructionCodesLoadByExactNameOrNumberWithWarnings )
{
	// The expected code is a plain int because some results, such as 65535, are compared as bare
	// numbers. -1 wraps to 65535 in an unsigned 16-bit code, and 9.5 is cut to 9; both give a
	// warning, while true becomes 1 without one. Names must match exactly: "nop" is then tried as
	// a number, fails, and gives 0.
	struct Case
	{
		Doc m_Code;
		int m_nCode;
		const char *m_pszLine; // null: none
	} cases[] = {
		{ Text( "NOP" ), 4, nullptr },
		{ Text( "nop" ), 0, "m_Instructions[0].m_nCode: Failed to parse \"nop\" as uint16 (returning 0)" },
		{ Text( "9" ), 9, nullptr },
		{ Int( 9 ), 9, nullptr },
		{ Int( -1 ), 65535, "m_Instructions[0].m_nCode: Cast of -1 loses value information (returning 65535)" },
		{ Double( 9.5 ), 9, "m_Instructions[0].m_nCode: Cast of 9.5 loses value information (returning 9)" },
		{ Bool( true ), 1, nullptr },
		{ Table( {} ), 0, "m_Instructions[0].m_nCode: Unsupported OV3 basic type 'table' (9)!" },
	};
	for ( const Case &c : cases )
	{
		CDocument document( ChunkOf( Array( { Instruction( { { "m_nCode", c.m_Code } } ) } ) ) );
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		ASSERT_EQ( chunk.m_Instructions.Count(), 1 );
		EXPECT_EQ( int( chunk.m_Instructions[ 0 ].m_nCode ), c.m_nCode ) << c.m_pszLine;
		// A code that loses value is a warning: the load does not fail for it.
		EXPECT_TRUE( context.IsOk() );
		EXPECT_EQ( Lines( context ), c.m_pszLine ? std::vector<std::string>{ c.m_pszLine } : std::vector<std::string>{} );
	}

	// Without m_nCode the defaults' code: INVALID.
	CDocument document( ChunkOf( Array( { Instruction( { { "m_nReg0", Int( 3 ) } } ) } ) ) );
	COV3TransferLoadContext context;
	CZelto_Chunk chunk;
	LoadRecord( chunk, document.Root(), context );
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nCode, ZeltoInstructionCode_t::INVALID );
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nReg0, 3 );
	// Members missing from the table take the record's defaults, and these differ: register
	// operands fall back to -1, m_nDestInstruction to 0.
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nReg1, -1 );
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nDestInstruction, 0 );
}

// Operands are stricter than m_nCode: the same kinds of conversion loss that only warn for the
// code make the context fail here. The converted value is stored all the same, so a caller must
// look at IsOk() and not at the record.
TEST( GraphDefLoadRules, BadOperandMembersAreReportedWithTheirPathAndFailTheLoad )
{
	// The operands differ in width, so each row carries a small reader that widens its member to
	// int32_t. Lambdas without captures convert to this pointer type.
	typedef int32_t ( *Read_t )( const ZGDInstruction_t & );
	struct Case
	{
		const char *m_pszMember;
		Doc m_Value;
		Read_t m_pfnRead;
		int32_t m_nLoaded;
		const char *m_pszLine;
	} cases[] = {
		{ "m_nReg0", Table( {} ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nReg0 ); }, 0,
			"m_Instructions[0].m_nReg0: Unsupported OV3 basic type 'table' (9)!" },
		{ "m_nReg1", Int( 70000 ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nReg1 ); }, 70000 - 65536,
			"m_Instructions[0].m_nReg1: Cast of 70000 loses value information (returning 4464)" },
		{ "m_nConstIdx", Int( 40000 ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nConstIdx ); }, 40000 - 65536,
			"m_Instructions[0].m_nConstIdx: Cast of 40000 loses value information (returning -25536)" },
		{ "m_nChunk", Double( 2.5 ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nChunk ); }, 2,
			"m_Instructions[0].m_nChunk: Cast of 2.5 loses value information (returning 2)" },
		{ "m_nVar", Text( "x1" ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nVar ); }, 0,
			"m_Instructions[0].m_nVar: Failed to parse \"x1\" as int32 (returning 0)" },
		{ "m_nDestInstruction", UInt( 5, OV3_SUBTYPE_POINTER ), []( const ZGDInstruction_t &i ) { return i.m_nDestInstruction; }, 0,
			"m_Instructions[0].m_nDestInstruction: Pointers cannot be used as numeric values" },
		{ "m_nCallInfoIndex", Array( { Int( 1 ) } ), []( const ZGDInstruction_t &i ) { return int32_t( i.m_nCallInfoIndex ); }, 0,
			"m_Instructions[0].m_nCallInfoIndex: Unsupported OV3 basic type 'array' (8)!" },
	};
	for ( const Case &c : cases )
	{
		CDocument document( ChunkOf( Array( { Instruction( { { "m_nCode", Text( "COPY" ) }, { c.m_pszMember, c.m_Value } } ) } ) ) );
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		EXPECT_EQ( c.m_pfnRead( chunk.m_Instructions[ 0 ] ), c.m_nLoaded ) << c.m_pszMember;
		// The code comes through intact beside the bad operand, and the single expected line shows
		// that nothing else was reported.
		EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nCode, ZeltoInstructionCode_t::COPY );
		EXPECT_FALSE( context.IsOk() ) << c.m_pszMember;
		EXPECT_EQ( Lines( context ), std::vector<std::string>{ c.m_pszLine } );
	}
}

TEST( GraphDefLoadRules, RecordsThatAreNoTablesTakeTheirDefaultsAndSaySoForEveryMember )
{
	// The arrays keep their element counts, so a wrong element still yields a record: an int and a
	// null give two instructions, and a text gives one register.
	CDocument document( ChunkOf( Array( { Int( 7 ), Null() } ), Array( { Text( "r" ) } ) ) );
	COV3TransferLoadContext context;
	CZelto_Chunk chunk;
	LoadRecord( chunk, document.Root(), context );
	ASSERT_EQ( chunk.m_Instructions.Count(), 2 );
	for ( const ZGDInstruction_t &instruction : chunk.m_Instructions )
	{
		EXPECT_EQ( instruction.m_nCode, ZeltoInstructionCode_t::INVALID );
		EXPECT_EQ( instruction.m_nReg2, -1 );
		EXPECT_EQ( instruction.m_nDestInstruction, 0 );
	}
	ASSERT_EQ( chunk.m_Registers.Count(), 1 );
	EXPECT_EQ( chunk.m_Registers[ 0 ].m_nReg, -1 );
	EXPECT_EQ( chunk.m_Registers[ 0 ].m_Type.m_nType, ZVAL_VOID );
	// Twelve lookups in the int element, five in the text element; the null element reads its defaults silently.
	std::vector<std::string> expected( 12, "m_Instructions[0]: Class data is a 'int', not a table" );
	expected.insert( expected.end(), 5, "m_Registers[0]: Class data is a 'string', not a table" );
	// The default register number is -1, which cannot equal position 0, so the position check adds
	// its own line after the five lookups.
	expected.push_back( "m_Registers[0]: Register record 0 names register -1; each record must name its own position" );
	EXPECT_EQ( Lines( context ), expected );
	EXPECT_FALSE( context.IsOk() );
}

TEST( GraphDefLoadRules, ChunkMembersThatAreAbsentOrNoArrays )
{
	// A chunk table without members: three empty vectors, nothing reported.
	{
		CDocument document( Table( {} ) );
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		// Two instructions are put in first so that the load has something to empty; an absent
		// array replaces old contents instead of leaving them.
		chunk.m_Instructions.SetCount( 2 );
		LoadRecord( chunk, document.Root(), context );
		EXPECT_EQ( chunk.m_Instructions.Count() + chunk.m_Registers.Count() + chunk.m_InstructionDebugInfos.Count(), 0 );
		EXPECT_TRUE( context.IsOk() && Lines( context ).empty() );
	}
	// With the no-defaults flag the chunk keeps what it has.
	{
		// Only m_Registers is present, so one load shows both cases: the absent instruction array
		// stays untouched, while the listed array still sets the count and cuts three registers to
		// one.
		CDocument document( Table( { { "m_Registers", Array( { Table( { { "m_nReg", Int( 0 ) } } ) } ) } } ) );
		COV3TransferLoadContext context;
		// Must be set before the load, since it decides whether absent members are reset or left
		// alone.
		context.m_bNoDefaults = 1;
		CZelto_Chunk chunk;
		chunk.m_Instructions.SetCount( 2 );
		chunk.m_Instructions[ 1 ].m_nReg0 = 5;
		chunk.m_Registers.SetCount( 3 );
		chunk.m_Registers[ 0 ].m_OriginName.Set( "kept" );
		chunk.m_Registers[ 0 ].m_nWrittenByInstruction = 8;
		LoadRecord( chunk, document.Root(), context );
		EXPECT_EQ( chunk.m_Instructions.Count(), 2 );
		EXPECT_EQ( chunk.m_Instructions[ 1 ].m_nReg0, 5 );
		ASSERT_EQ( chunk.m_Registers.Count(), 1 );
		EXPECT_EQ( chunk.m_Registers[ 0 ].m_nReg, 0 );
		EXPECT_STREQ( chunk.m_Registers[ 0 ].m_OriginName.Get(), "kept" ) << "absent members keep their value";
		EXPECT_EQ( chunk.m_Registers[ 0 ].m_nWrittenByInstruction, 8 );
	}
	// A table where the instruction array belongs gives an empty vector, silently; member names ignore case.
	{
		// The register names position 0 under an upper-case key, which satisfies the position
		// check; otherwise the load would report an error and the silence expected below would not
		// hold.
		CDocument document( Table( { { "m_Instructions", Table( { { "m_nCode", Text( "NOP" ) } } ) },
			{ "M_REGISTERS", Array( { Table( { { "M_NREG", Int( 0 ) }, { "m_type", Text( "ZVAL_NOT_A_TYPE" ) } } ) } ) } } ) );
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		EXPECT_EQ( chunk.m_Instructions.Count(), 0 );
		ASSERT_EQ( chunk.m_Registers.Count(), 1 );
		EXPECT_EQ( chunk.m_Registers[ 0 ].m_nReg, 0 );
		EXPECT_EQ( chunk.m_Registers[ 0 ].m_Type.m_nType, ZVAL_VOID ) << "a type text that does not parse";
		EXPECT_TRUE( context.IsOk() && Lines( context ).empty() ) << context.GetErrorString();
	}
}

TEST( GraphDefLoadRules, ARegisterRecordMustNameItsOwnPosition )
{
	// The type is fixed and valid, so the register number is the only thing that can cause a
	// report.
	const auto Register = []( int64_t n ) { return Table( { { "m_nReg", Int( n ) }, { "m_Type", Text( "ZVAL_INT" ) } } ); };
	struct Case
	{
		std::vector<int64_t> m_Numbers;
		std::vector<std::string> m_Lines;
	} cases[] = {
		{ { 0, 1, 2 }, {} },
		{ {}, {} },
		{ { 0, 2, 1 },
			{ "m_Registers[1]: Register record 1 names register 2; each record must name its own position",
				"m_Registers[2]: Register record 2 names register 1; each record must name its own position" } },
		{ { 0, 0 }, { "m_Registers[1]: Register record 1 names register 0; each record must name its own position" } },
		{ { 5 }, { "m_Registers[0]: Register record 0 names register 5; each record must name its own position" } },
	};
	for ( const Case &c : cases )
	{
		std::vector<Doc> registers;
		for ( int64_t n : c.m_Numbers )
			registers.push_back( Register( n ) );
		CDocument document( ChunkOf( Array( {} ), Array( registers ) ) );
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		// A misnumbered record is reported but not dropped: the vector has the document's count
		// even when the load fails.
		EXPECT_EQ( chunk.m_Registers.Count(), int( c.m_Numbers.size() ) );
		EXPECT_EQ( Lines( context ), c.m_Lines );
		EXPECT_EQ( context.IsOk(), c.m_Lines.empty() );
	}
}

TEST( GraphDefLoadRules, DebugRecordsWithoutASequencePoint )
{
	// The record lists only m_nFlowNodeID, so the same document shows what an absent name does
	// with and without defaults.
	CDocument document( ChunkOf( Array( {} ), Array( {} ), Array( { Table( { { "m_nFlowNodeID", Int( 4 ) } } ) } ) ) );
	{
		COV3TransferLoadContext context;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		ASSERT_EQ( chunk.m_InstructionDebugInfos.Count(), 1 );
		EXPECT_EQ( chunk.m_InstructionDebugInfos[ 0 ].m_nFlowNodeID, 4 );
		EXPECT_EQ( chunk.m_InstructionDebugInfos[ 0 ].m_nValueNodeID, -1 );
		EXPECT_TRUE( chunk.m_InstructionDebugInfos[ 0 ].m_SequencePointName.IsNull() ) << "the empty text is the null symbol";
	}
	{
		COV3TransferLoadContext context;
		context.m_bNoDefaults = 1;
		CZelto_Chunk chunk;
		chunk.m_InstructionDebugInfos.SetCount( 1 );
		// A name set beforehand makes the difference visible: with the flag it must survive, where
		// the load above gave the null symbol.
		chunk.m_InstructionDebugInfos[ 0 ].m_SequencePointName = _MakeGlobalSymbol( "kept" );
		LoadRecord( chunk, document.Root(), context );
		EXPECT_STREQ( chunk.m_InstructionDebugInfos[ 0 ].m_SequencePointName.String(), "kept" );
	}
}

TEST( GraphDefLoadRules, NestedRecordsBeyondTheDepthLimitKeepTheirDefaults )
{
	CDocument document( ChunkOf( Array( { Instruction( { { "m_nCode", Text( "NOP" ) } } ) } ) ) );
	COV3TransferLoadContext context;
	Orvane3 padding;
	padding.InitNull();
	// Fills the context's stack to depth 62, which leaves room for the chunk's node at 63 but not
	// for an element at 64.
	for ( int i = 0; i < 62; ++i )
		context.PushNode( &padding );
	CZelto_Chunk chunk;
	LoadRecord( chunk, document.Root(), context ); // the chunk at depth 63, its elements at 64
	ASSERT_EQ( chunk.m_Instructions.Count(), 1 );
	// The document says NOP; INVALID shows that the element's members were not read, although the
	// vector was already sized for it.
	EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nCode, ZeltoInstructionCode_t::INVALID );
	EXPECT_EQ( Lines( context ), std::vector<std::string>{ "m_Instructions[0]: Stack depth limit hit (64)" } );
	// The depth is back at the padding, so the refused element did not unbalance the pushes and
	// pops.
	EXPECT_EQ( context.GetDepth(), 62 );
}

// A save adds up the pool bytes that loading the same chunk would take, so a pool can be sized
// from it. The vectors are sized but not filled, since only their counts matter to the total.
TEST( GraphDefLoadRules, SavingAChunkCountsTheScratchBytesItsLoadNeeds )
{
	CZelto_Chunk chunk;
	chunk.m_Instructions.SetCount( 3 );
	chunk.m_Registers.SetCount( 2 );
	chunk.m_InstructionDebugInfos.SetCount( 3 );
	CDocument document;
	COV3TransferSaveContext context;
	SaveRecord( chunk, document, context );
	// Three instructions rounded up to 16 bytes, then the records as they are.
	EXPECT_EQ( context.GetScratchTotal(), ( ( 3 * sizeof( ZGDInstruction_t ) + 15 ) & ~size_t( 15 ) ) + 2 * sizeof( CZelto_RegisterInfo ) +
												 3 * sizeof( CZelto_InstructionDebug ) );
	// The check above follows sizeof and moves with the records; this literal sum of 416 does not,
	// so a record that changes size is noticed.
	EXPECT_EQ( context.GetScratchTotal(), 176u + 192u + 48u );
}

int64_t LiveBlocks()
{
	// The figure covers the whole allocator. Whatever is built once and then kept, such as class
	// defaults or interned names, must exist before the first reading or it looks like a leak.
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

TEST( GraphDefLoadRules, WithAScratchPoolRecordVectorsUseThePoolsStorage )
{
	CDocument document( ChunkOf( Array( { Instruction( { { "m_nCode", Text( "NOP" ) } } ), Instruction( {} ) } ),
		Array( { Table( { { "m_nReg", Int( 0 ) }, { "m_OriginName", Text( "a register" ) } } ) } ) ) );
	CDocument output( Table( { { "m_Name", Text( "out" ) },
		{ "m_Args", Array( { Table( { { "m_Name", Text( "x" ) } } ), Table( { { "m_Name", Text( "y" ) } } ) } ) },
		{ "m_ParamType", Text( "ZVAL_INT" ) } } ) );
	(void)ZGDInstruction_t::GetOV3ClassDefaults(); // build the defaults before counting blocks
	(void)CZelto_Chunk::GetOV3ClassDefaults();
	(void)CZelto_RegisterInfo::GetOV3ClassDefaults();
	(void)CZelto_InstructionDebug::GetOV3ClassDefaults();
	(void)CZelto_PublicOutput::GetOV3ClassDefaults();
	(void)CZeltoRuntimeMethodArg::GetOV3ClassDefaults();
	(void)ZeltoSymbol_t( "out" );

	// Declared before the inner scope, so it outlives the vectors that point into its blocks.
	CUtlScratchMemoryPool pool;
	(void)pool.Alloc( 1 ); // the pool's first block, which holds everything below
	const int64_t nBefore = LiveBlocks();
	{
		COV3TransferLoadContext context;
		// Set before the load: this is what makes the record vectors take their storage from the
		// pool.
		context.m_pScratchPool = &pool;
		CZelto_Chunk chunk;
		LoadRecord( chunk, document.Root(), context );
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
		ASSERT_EQ( chunk.m_Instructions.Count(), 2 );
		// The vector uses the pool's memory without owning it, so its destructor must leave the
		// block alone. The capacity is exactly the count of 2, and growing further means moving
		// elsewhere.
		EXPECT_FALSE( chunk.m_Instructions.IsMemoryOwned() );
		EXPECT_EQ( chunk.m_Instructions.Capacity(), 2 );
		// Instructions are placed on a 16-byte boundary, which matches the rounding to 16 in the
		// scratch total that a save counts.
		EXPECT_EQ( reinterpret_cast<uintptr_t>( chunk.m_Instructions.Base() ) % 16, 0u );
		EXPECT_EQ( chunk.m_Instructions[ 0 ].m_nCode, ZeltoInstructionCode_t::NOP );
		EXPECT_FALSE( chunk.m_Registers.IsMemoryOwned() );
		// The register vector does not own its storage, yet the records in it can own memory, such
		// as their texts. Those still have to be destroyed, and the block count at the end checks
		// this.
		EXPECT_STREQ( chunk.m_Registers[ 0 ].m_OriginName.Get(), "a register" );
		EXPECT_FALSE( chunk.m_InstructionDebugInfos.IsMemoryOwned() );

		CZelto_PublicOutput publicOutput;
		LoadRecord( publicOutput, output.Root(), context );
		// Two listed arguments from the pool; the older form's argument then grows the vector onto the heap.
		ASSERT_EQ( publicOutput.m_Args.Count(), 3 );
		// Read after the vector has grown, so this also shows that the two arguments from the pool
		// were carried over to the new storage.
		EXPECT_STREQ( publicOutput.m_Args[ 1 ].m_Name.Get(), "y" );
		EXPECT_STREQ( publicOutput.m_Args[ 2 ].m_Name.Get(), "param" );

		CZelto_PublicOutput plain;
		// Without m_ParamType no further argument is added, so the vector is not forced to grow
		// and stays in the pool's storage.
		CDocument listed( Table( { { "m_Args", Array( { Table( { { "m_Name", Text( "x" ) } } ) } ) } } ) );
		LoadRecord( plain, listed.Root(), context );
		EXPECT_FALSE( plain.m_Args.IsMemoryOwned() ) << "the output does not free the pool's block";
	}
	EXPECT_EQ( LiveBlocks(), nBefore ) << "everything the records own is released; the pool's blocks stay with the pool";
}

// ---- Register maps and outflow connections ----

TEST( GraphDefLoadRules, RegisterMapsReplaceEveryTableAndHaveNoDefaults )
{
	ZeltoRegisterMap_t map;
	// Filled beforehand so that the null expected after the load proves a replacement and not just
	// an untouched table.
	Write( Table( { { "old", Int( 1 ) } } ), &map.m_Outparams );
	CDocument document( Table( { { "m_Inparams", Table( { { "a", Int( 0 ) } } ) } } ) );
	COV3TransferLoadContext context;
	LoadRecord( map, document.Root(), context );
	EXPECT_EQ( Describe( &map.m_Inparams ), "{a: 0}" );
	EXPECT_TRUE( map.m_Outparams.IsNull() ) << "absent: null, whatever it held";
	EXPECT_TRUE( map.m_InparamsWhichCanBeMoved.IsNull() );
	EXPECT_TRUE( context.IsOk() );

	CDocument number( Int( 5 ) );
	COV3TransferLoadContext numberContext;
	Write( Table( { { "a", Int( 0 ) } } ), &map.m_Outparams );
	LoadRecord( map, number.Root(), numberContext );
	EXPECT_TRUE( map.IsEmpty() );
	// One line for each of the three tables, all without a member path because the node itself is
	// the record.
	EXPECT_EQ( Lines( numberContext ), std::vector<std::string>( 3, "Class data is a 'int', not a table" ) );

	// The movable set is written only when it is not null; an empty set is not null.
	ZeltoRegisterMap_t sets;
	EXPECT_EQ( SaveRecord( sets ), "{m_Inparams: null, m_Outparams: null}" );
	// Null and empty differ in the saved text: after this call the member appears as {}, where
	// before it was left out.
	sets.m_InparamsWhichCanBeMoved.MakeEmptyTable();
	EXPECT_EQ( SaveRecord( sets ), "{m_Inparams: null, m_InparamsWhichCanBeMoved: {}, m_Outparams: null}" );
}

TEST( GraphDefLoadRules, AConnectionWithoutDestinationLeadsNowhere )
{
	CDocument document( Table( { { "m_SourceOutflowName", Text( "OnDone" ) } } ) );
	COV3TransferLoadContext context;
	CZelto_OutflowConnection connection;
	// The presets differ from -1, so the checks below show that absent members were reset.
	connection.m_nDestChunk = 4;
	connection.m_nInstruction = 2;
	Write( Table( { { "x", Int( 1 ) } } ), &connection.m_OutflowRegisterMap.m_Outparams );
	LoadRecord( connection, document.Root(), context );
	EXPECT_STREQ( connection.m_SourceOutflowName.String(), "OnDone" );
	EXPECT_EQ( connection.m_nDestChunk, -1 );
	EXPECT_EQ( connection.m_nInstruction, -1 );
	EXPECT_FALSE( connection.LeadsSomewhere() );
	EXPECT_TRUE( connection.m_OutflowRegisterMap.IsEmpty() ) << "an absent map empties all three tables";
	EXPECT_TRUE( context.IsOk() );

	// Only a movable set: the map is not written, and reads back as three null tables.
	CZelto_OutflowConnection setOnly;
	setOnly.m_nDestChunk = 1;
	setOnly.m_nInstruction = 0;
	// The connection's save looks at the other two tables only, so this set is lost on the way
	// through the document, as the empty map below confirms.
	Write( Table( { { "a", Bool( true ) } } ), &setOnly.m_OutflowRegisterMap.m_InparamsWhichCanBeMoved );
	CDocument saved;
	COV3TransferSaveContext saveContext;
	EXPECT_EQ( SaveRecord( setOnly, saved, saveContext ), "{m_SourceOutflowName: \"\", m_nDestChunk: 1, m_nInstruction: 0}" );
	CZelto_OutflowConnection loaded;
	COV3TransferLoadContext loadContext;
	LoadRecord( loaded, saved.Root(), loadContext );
	EXPECT_TRUE( loaded.m_OutflowRegisterMap.IsEmpty() );
	EXPECT_TRUE( loaded.LeadsSomewhere() );

	// A connection node that is no table: each lookup says so; the connection leads nowhere.
	CDocument text( Text( "chunk 3" ) );
	COV3TransferLoadContext textContext;
	LoadRecord( loaded, text.Root(), textContext );
	// The connection led to chunk 1 before this load; a node of the wrong kind resets it instead
	// of keeping the old target.
	EXPECT_EQ( loaded.m_nDestChunk, -1 );
	// One line for each member looked up: the outflow name, the chunk, the instruction and the
	// register map.
	EXPECT_EQ( Lines( textContext ).size(), 4u );
}

// ---- Data records ----

TEST( GraphDefLoadRules, KeysSourcesLoadByExactNameOrNumber )
{
	// The conversion follows the same pattern as instruction codes, but through int32. "WRLD" is a
	// known name and gives 2; "wrld" is not, fails as a number too, and gives 0 with a warning.
	struct Case
	{
		Doc m_Value;
		int m_nLoaded;
		const char *m_pszLine; // a warning; null: none
	} cases[] = {
		{ Text( "WRLD" ), 2, nullptr },
		{ Int( 3 ), 3, nullptr },
		{ Text( "7" ), 7, nullptr },
		{ Text( "wrld" ), 0, "m_nKeysSource: Failed to parse \"wrld\" as int32 (returning 0)" },
		{ Double( 1.5 ), 1, "m_nKeysSource: Cast of 1.5 loses value information (returning 1)" },
	};
	for ( const Case &c : cases )
	{
		CDocument document( Table( { { "m_nKeysSource", c.m_Value } } ) );
		COV3TransferLoadContext context;
		CZelto_Variable var;
		// Only m_nKeysSource is in the table; the other members fall back to their defaults
		// silently, so the one expected line belongs to the conversion.
		LoadRecord( var, document.Root(), context );
		EXPECT_EQ( int( var.m_nKeysSource ), c.m_nLoaded );
		EXPECT_TRUE( context.IsOk() ) << "enumerations convert with warnings only";
		EXPECT_EQ( Lines( context ), c.m_pszLine ? std::vector<std::string>{ c.m_pszLine } : std::vector<std::string>{} );
	}
	CDocument domain( Table( { { "m_nType", Text( "PANEL_ID" ) } } ) );
	COV3TransferLoadContext context;
	CZelto_DomainValue domainValue;
	LoadRecord( domainValue, domain.Root(), context );
	EXPECT_EQ( domainValue.m_nType, ZeltoDomainValueType_t::PANEL_ID );
}

TEST( GraphDefLoadRules, AbsentMembersComeFromTheDefaultsUnlessKept )
{
	CDocument document( Table( { { "m_Name", Text( "Speed" ) } } ) );
	// One variable goes through both loads, and their order matters: the flagged load must leave
	// the presets in place for the plain load to reset.
	CZelto_Variable var;
	var.m_Description = "kept?";
	var.m_nEditorNodeID = 5;
	var.m_bIsObservable = true;
	{
		COV3TransferLoadContext context;
		context.m_bNoDefaults = 1;
		LoadRecord( var, document.Root(), context );
		EXPECT_STREQ( var.m_Name.String(), "Speed" );
		EXPECT_STREQ( var.m_Description.Get(), "kept?" );
		EXPECT_EQ( var.m_nEditorNodeID, 5 );
		EXPECT_TRUE( var.m_bIsObservable );
	}
	{
		COV3TransferLoadContext context;
		LoadRecord( var, document.Root(), context );
		EXPECT_TRUE( var.m_Description.IsEmpty() );
		EXPECT_EQ( var.m_nEditorNodeID, -1 );
		EXPECT_FALSE( var.m_bIsObservable );
		EXPECT_TRUE( context.IsOk() && Lines( context ).empty() );
	}
	// A record node of another kind: every member says so and comes from the defaults.
	CDocument number( Int( 12 ) );
	COV3TransferLoadContext context;
	// Set again because the load before it already reset the member; otherwise -1 would prove
	// nothing.
	var.m_nEditorNodeID = 5;
	LoadRecord( var, number.Root(), context );
	EXPECT_EQ( var.m_nEditorNodeID, -1 );
	EXPECT_TRUE( var.m_Name.IsEmpty() );
	// Eight lookups fail, one for each member the record reads, each with the same text.
	EXPECT_EQ( Lines( context ), std::vector<std::string>( 8, "Class data is a 'int', not a table" ) );
	EXPECT_FALSE( context.IsOk() );
}

TEST( GraphDefLoadRules, NamesAreInternedWithTheirCaseRule )
{
	CZelto_DomainValue upper, lower;
	CZelto_BlackboardReference upperRef, lowerRef;
	// Each document serves two record types: a domain value reads m_Value, a blackboard reference
	// reads m_NodeName, and each ignores the other's member without a report.
	CDocument a( Table( { { "m_Value", Text( "MainPanel" ) }, { "m_NodeName", Text( "Score" ) } } ) );
	CDocument b( Table( { { "m_Value", Text( "mainpanel" ) }, { "m_NodeName", Text( "SCORE" ) } } ) );
	COV3TransferLoadContext context;
	LoadRecord( upper, a.Root(), context );
	LoadRecord( lower, b.Root(), context );
	LoadRecord( upperRef, a.Root(), context );
	LoadRecord( lowerRef, b.Root(), context );
	EXPECT_NE( upper.m_Value, lower.m_Value ) << "domain values are case-sensitive";
	EXPECT_STREQ( lower.m_Value.String(), "mainpanel" );
	// "Score" and "SCORE" give the same symbol, so comparing symbols is enough to match such names
	// whatever their case.
	EXPECT_EQ( upperRef.m_NodeName, lowerRef.m_NodeName ) << "blackboard variable names are not";
}

// ---- Call records ----

TEST( GraphDefLoadRules, PublicOutputsTakeTheOlderSingleArgumentForm )
{
	// m_ParamType, when it parses to something other than void, appends one argument named "param"
	// behind those in m_Args. With "a" listed and ZVAL_BOOL given, the result is "a:ZVAL_INT
	// param:ZVAL_BOOL". Void, an unknown type text, or a table in place of the array adds nothing.
	struct Case
	{
		Doc m_Document;
		const char *m_pszArgs;
	} cases[] = {
		{ Table( { { "m_ParamType", Text( "ZVAL_FLOAT" ) } } ), "param:ZVAL_FLOAT" },
		{ Table( { { "m_Args", Array( { Table( { { "m_Name", Text( "a" ) }, { "m_Type", Text( "ZVAL_INT" ) } } ) } ) },
			  { "m_ParamType", Text( "ZVAL_BOOL" ) } } ),
			"a:ZVAL_INT param:ZVAL_BOOL" },
		{ Table( { { "m_ParamType", Text( "ZVAL_VOID" ) } } ), "" },
		{ Table( { { "m_ParamType", Text( "not a type" ) } } ), "" },
		{ Table( { { "m_Args", Table( { { "m_Name", Text( "a" ) } } ) } } ), "" },
	};
	for ( const Case &c : cases )
	{
		CDocument document( c.m_Document );
		COV3TransferLoadContext context;
		CZelto_PublicOutput output;
		LoadRecord( output, document.Root(), context );
		std::string args;
		for ( const CZeltoRuntimeMethodArg &arg : output.m_Args )
		{
			CBufferStringN<32> type;
			arg.m_Type.GetText( type );
			// Joins the arguments as name:type with a space between them, so one string comparison
			// covers their count, order, names and types.
			args += std::string( args.empty() ? "" : " " ) + arg.m_Name.Get() + ":" + type.Get();
			EXPECT_TRUE( arg.m_Description.IsEmpty() );
		}
		EXPECT_EQ( args, c.m_pszArgs ) << document.Describe();
		// A type text that does not parse is skipped quietly and does not fail the load.
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
}

TEST( GraphDefLoadRules, RegisterMapsOfCallsComeFromTheDefaultsWhenAbsent )
{
	CZelto_InvokeBinding binding;
	// Filled beforehand: the flagged load must keep this table, and the plain load after it must
	// clear it.
	Write( Table( { { "a", Int( 1 ) } } ), &binding.m_RegisterMap.m_Inparams );
	CDocument document( Table( { { "m_FuncName", Text( "Lib::F" ) } } ) );
	{
		COV3TransferLoadContext context;
		context.m_bNoDefaults = 1;
		LoadRecord( binding, document.Root(), context );
		EXPECT_EQ( Describe( &binding.m_RegisterMap.m_Inparams ), "{a: 1}" ) << "not read at all";
	}
	COV3TransferLoadContext context;
	LoadRecord( binding, document.Root(), context );
	// A map loaded by itself clears its absent tables with no defaults involved; as a member of a
	// call record, an absent map is taken from that record's defaults.
	EXPECT_TRUE( binding.m_RegisterMap.IsEmpty() ) << "the defaults' map: null tables";
	EXPECT_STREQ( binding.m_FuncName.String(), "Lib::F" );
	EXPECT_EQ( binding.m_nCellIndex, -1 );

	CDocument map( Table( { { "m_RegisterMap", Table( { { "m_Outparams", Table( { { "retval", Int( 2 ) } } ) } } ) } } ) );
	// Goes into the same binding and context as the load before, so the final IsOk() covers both.
	LoadRecord( binding, map.Root(), context );
	EXPECT_EQ( Describe( &binding.m_RegisterMap.m_Outparams ), "{retval: 2}" );
	EXPECT_TRUE( context.IsOk() );
}

// ---- Saving ----

TEST( GraphDefLoadRules, SavingIntoATableThatHoldsTheMembersReportsEachDoubleSave )
{
	// The first record holds only defaults and the second differs in two members, so the final
	// text shows which save each value came from.
	ZGDInstruction_t first, second;
	second.m_nCode = ZeltoInstructionCode_t::NOP;
	second.m_nReg0 = 3;
	CDocument document;
	COV3TransferSaveContext context;
	SaveRecord( first, document, context );
	EXPECT_TRUE( context.IsOk() );
	// Pushing the root of the filled document makes the second save write into the same table. The
	// matching pop is needed because the save itself works on whatever node is on top.
	context.PushNode( document.Root() );
	second.SaveToOV3( context );
	context.PopNode();
	EXPECT_FALSE( context.IsOk() );
	const std::vector<std::string> lines = Lines( context );
	// The second save reports all twelve members in the order it writes them, so the first and
	// last lines name the first and last member.
	ASSERT_EQ( lines.size(), 12u );
	EXPECT_EQ( lines[ 0 ], "Double-save to Member 'm_nCode'" );
	EXPECT_EQ( lines[ 11 ], "Double-save to Member 'm_nBlackboardReferenceIdx'" );
	// One member each, holding the last value written.
	EXPECT_EQ( document.Describe(),
		"{m_nCode: \"NOP\", m_nVar: -1, m_nReg0: 3, m_nReg1: -1, m_nReg2: -1, m_nInvokeBindingIndex: -1, m_nChunk: -1, "
		"m_nDestInstruction: 0, m_nCallInfoIndex: -1, m_nConstIdx: -1, m_nDomainValueIdx: -1, m_nBlackboardReferenceIdx: -1}" );
}

TEST( GraphDefLoadRules, ANestedSaveAfterAFailureLeavesItsNodeNull )
{
	CZelto_Chunk chunk;
	chunk.m_Instructions.SetCount( 1 );
	chunk.m_Registers.SetCount( 1 );
	CDocument document;
	COV3TransferSaveContext context;
	// Puts the context into its failed state before anything is saved.
	context.ReportError( "an earlier failure" );
	SaveRecord( chunk, document, context );
	// The arrays are still written at full length, so one instruction and one register each leave
	// a null element, and the empty vector gives [].
	EXPECT_EQ( document.Describe(), "{m_Instructions: [null], m_Registers: [null], m_InstructionDebugInfos: []}" );
}

} // namespace
