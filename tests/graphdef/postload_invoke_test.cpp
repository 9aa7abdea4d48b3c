// Invoke instructions: the function of each invoke binding found through the first registered domain scope loader,
// its argument tables built once per definition, and bindings that cannot be resolved turned into NOP with one log
// line per instruction (none under minimal definition loading).
#include <string>

#include "postload_testing.h"
#include "testkit.h"
#include "module_schema.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/system/zelto_system.h"

using namespace postload_testing;

namespace
{

// Raised by each call of AddArgs, which shows how often the argument tables of a binding are
// built. It is a global because the binding holds AddArgs as a plain function pointer that cannot
// carry state.
int g_nArgListRequests = 0;

// Stands for a library function; the tests look for its address in m_pfnInvoke and do not depend
// on what it returns.
int32_t InvokeAdd( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}
// A second function apart from InvokeAdd, so that a test can tell from the address which binding
// an instruction was given.
int32_t InvokeCellInflow( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	return ZELTO_INVOKE_OK;
}

// The order matters: it gives "a" index 0 and "b" index 1, the index the first test reads back
// from m_ArgIndices.
const ZeltoBindingParam_t kAddArgs[] = {
	{ OV3_MEMBER_NAME( "a" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "b" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
};
ZeltoBindingParamList_t AddArgs()
{
	++g_nArgListRequests;
	return ZeltoMakeBindingParamList( kAddArgs );
}

// The metadata entry stores the address of this pointer, not the text itself, so the pointer has
// to be a variable that lives as long as the binding table.
const char *const kOldAddName = "CTestMath::OldAdd";
const ZeltoBindingMetadata_t kAddMetadata[] = { { ZELTO_META_LEGACY_NAME, &kOldAddName } };

// The first row can be found under two names, its own and the legacy one in its metadata. The last
// row can be found by name but has a null function, which the tests expect to end the same way as
// a name not found.
ZeltoFunctionBinding_t s_Bindings[] = {
	{ "CTestMath::Add", "Add", "", &AddArgs, nullptr, 1, kAddMetadata, ZELTO_BINDING_FLAG_LIBRARY, 0, &InvokeAdd },
	{ "CTestCell::Inflow", "Inflow", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, &InvokeCellInflow },
	// Describes an outflow only: nothing to call.
	{ "CTestCell::OnDone", "On Done", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, nullptr },
};
// The 3 is the number of rows in s_Bindings and must change with it. The table kind is 0 rather
// than ZELTO_BINDING_TABLE_KIND_CELL, so its functions are not tied to a cell class.
ZeltoFunctionBindingRegistration_t s_Node = { nullptr, "BaseDomain", 0, 3, s_Bindings, 0, nullptr, "CTestMath", 0, 0, 0 };

// Inflows of two cell classes of the module: the entry-point base class and the method class, one each.
ZeltoFunctionBinding_t s_EntrypointInflow[] = {
	{ "CTestEntrypointCell::Enter", "Enter", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, &InvokeCellInflow } };
ZeltoFunctionBinding_t s_MethodInflow[] = {
	{ "CTestMethodCell::Enter", "Enter", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 0, &InvokeCellInflow } };
// The class name given here decides which cells may use the functions, not the prefix of the
// function name: CTestEntrypointCell::Enter belongs to CZeltoCell_Inflow_BaseEntrypoint.
ZeltoFunctionBindingRegistration_t s_EntrypointNode = { nullptr, "BaseDomain", 0, 1, s_EntrypointInflow, 0, nullptr,
	"CZeltoCell_Inflow_BaseEntrypoint", ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 };
ZeltoFunctionBindingRegistration_t s_MethodNode = { nullptr, "BaseDomain", 0, 1, s_MethodInflow, 0, nullptr, "CZeltoCell_Inflow_Method",
	ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 };

const char kNotFound[] = "Invoke binding %d (%s) not found, converting to NOP\n";

// Builds the expected line with the same wording for each index. Where no binding object exists,
// the caller passes "(null)" as the name.
std::string NotFoundLine( int nIndex, const char *pszName )
{
	char szLine[ 256 ];
	snprintf( szLine, sizeof( szLine ), kNotFound, nIndex, pszName );
	return szLine;
}

// Returns the texts on the Zelto channel in the order logged. It also checks that each is an
// error, so a record of another severity fails the calling test even if its text is right.
std::vector<std::string> ZeltoLines( const testkit::LogCapture &log )
{
	std::vector<std::string> lines;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
	{
		EXPECT_EQ( record.m_nSeverity, LS_ERROR ) << record.m_Text;
		lines.push_back( record.m_Text );
	}
	return lines;
}

// A loader of the test scope at the head of the loader list, with the bindings above in its maps.
struct InvokeFixture : ::testing::Test
{
	// The order counts: the tables are registered before the maps are built, so that the maps
	// contain them, and the counter is cleared last, so that requests made during this setup are
	// not charged to a test.
	InvokeFixture()
	{
		ZeltoRegisterFunctionBindings( &s_Node );
		ZeltoRegisterFunctionBindings( &s_EntrypointNode );
		ZeltoRegisterFunctionBindings( &s_MethodNode );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		g_nArgListRequests = 0;
	}

	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
};

TEST_F( InvokeFixture, BindingsFoundByNameOrLegacyNameGiveTheirFunctionBuiltOnce )
{
	CDefinition d;
	const int c = d.AddChunk( { Type( ZVAL_INT ), Type( ZVAL_INT ) } );
	const int nAdd = d.AddInvokeBinding( "CTestMath::Add" );
	const int nOldAdd = d.AddInvokeBinding( "CTestMath::OldAdd" );
	const int nInflow = d.AddInvokeBinding( "CTestCell::Inflow" );
	// Only the binding under the current name gets a register map, and the value must be a table
	// before a member can be inserted. Parameter "a" is mapped to register 0 and "b" is left out,
	// which the defaults checked at the end rely on.
	d.m_Def.m_InvokeBindings[ nAdd ]->m_RegisterMap.m_Inparams.MakeEmptyTable();
	d.m_Def.m_InvokeBindings[ nAdd ]->m_RegisterMap.m_Inparams.InsertMember( OV3_MEMBER_NAME( "a" ) )->SetInt32( 0 );
	// Four instructions share two bindings, with the first binding used again after the second.
	// Building per instruction would request the argument list four times instead of the two
	// expected below.
	for ( int nBinding : { nAdd, nAdd, nOldAdd, nAdd } )
		d.m_Def.m_Chunks[ c ]->m_Instructions[ d.Add( c, Code::LIBRARY_INVOKE ) ].m_nInvokeBindingIndex = nBinding;
	d.m_Def.m_Chunks[ c ]->m_Instructions[ d.Add( c, Code::CELL_INVOKE ) ].m_nInvokeBindingIndex = nInflow;

	testkit::LogCapture log;
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_TRUE( ZeltoLines( log ).empty() );
	for ( int i = 0; i < 4; ++i )
	{
		EXPECT_EQ( d.Instruction( c, i ).m_nCode, Code::LIBRARY_INVOKE ) << i;
		EXPECT_EQ( d.Instruction( c, i ).m_pfnInvoke, &InvokeAdd ) << i;
	}
	EXPECT_EQ( d.Instruction( c, 4 ).m_nCode, Code::CELL_INVOKE );
	EXPECT_EQ( d.Instruction( c, 4 ).m_pfnInvoke, &InvokeCellInflow );

	// Each distinct binding had its argument tables built once: Add's by its name, once more by its legacy name.
	EXPECT_EQ( g_nArgListRequests, 2 );
	// The runtime tables belong to the binding in the definition, not to the instruction, which is
	// why several instructions can share them.
	const ZeltoInvokeBindingArgs_t &args = d.m_Def.m_InvokeBindings[ nAdd ]->m_RuntimeArgs;
	EXPECT_EQ( args.m_Args.m_nCount, 2 );
	ASSERT_TRUE( args.m_ArgIndices.IsTable() );
	EXPECT_EQ( args.m_ArgIndices.FindMember( OV3_MEMBER_NAME( "b" ) )->GetInt(), 1 );
	// "a" comes from a register; only "b" needs a default.
	ASSERT_TRUE( args.m_ArgDefaults.IsTable() );
	EXPECT_EQ( args.m_ArgDefaults.FindMember( OV3_MEMBER_NAME( "a" ) ), nullptr );
	EXPECT_NE( args.m_ArgDefaults.FindMember( OV3_MEMBER_NAME( "b" ) ), nullptr );
}

TEST_F( InvokeFixture, UnresolvedBindingsBecomeNopWithALineForEveryInstruction )
{
	CDefinition d;
	const int c = d.AddChunk( {} );
	// The definition starts empty, so the three bindings get indices 0, 1 and 2 and the null entry
	// gets 3. Those numbers appear in the expected log lines.
	const int nMissing = d.AddInvokeBinding( "CTestMath::Missing" );
	const int nUnnamed = d.AddInvokeBinding( "" );
	const int nOutflowOnly = d.AddInvokeBinding( "CTestCell::OnDone" );
	const int nNullEntry = d.m_Def.m_InvokeBindings.AddToTail( nullptr );
	// Covers a repeated unknown name, no index at all, an empty name, a binding without a
	// function, a null entry, and 17, which is past the end of the four bindings.
	const int nIndices[] = { nMissing, nMissing, -1, nUnnamed, nOutflowOnly, nNullEntry, 17 };
	for ( int nIndex : nIndices )
		d.m_Def.m_Chunks[ c ]->m_Instructions[ d.Add( c, Code::CELL_INVOKE ) ].m_nInvokeBindingIndex = nIndex;

	testkit::LogCapture log;
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_TRUE( d.m_bOk ) << "an unresolved binding does not fail the load";
	for ( int i = 0; i < int( std::size( nIndices ) ); ++i )
	{
		EXPECT_EQ( d.Instruction( c, i ).m_nCode, Code::NOP ) << i;
		EXPECT_EQ( d.Instruction( c, i ).m_pfnInvoke, nullptr ) << i;
	}
	// Seven instructions give seven lines, so the second use of binding 0 is reported again. An
	// existing binding with an empty name prints nothing between the brackets, while -1, 3 and 17
	// have no binding to take a name from and print "(null)".
	EXPECT_EQ( ZeltoLines( log ), ( std::vector<std::string>{ NotFoundLine( 0, "CTestMath::Missing" ), NotFoundLine( 0, "CTestMath::Missing" ),
										NotFoundLine( -1, "(null)" ), NotFoundLine( 1, "" ), NotFoundLine( 2, "CTestCell::OnDone" ),
										NotFoundLine( 3, "(null)" ), NotFoundLine( 17, "(null)" ) } ) );
}

std::string NotACellFunctionLine( int nIndex, const char *pszName, int nCell, const char *pszCellClass )
{
	char szLine[ 256 ];
	snprintf( szLine, sizeof( szLine ), "Invoke binding %d (%s) is not a function of cell %d (%s), converting to NOP\n", nIndex, pszName, nCell,
		pszCellClass );
	return szLine;
}

// A function from a cell table is accepted if the cell is of the table's class or derives from it.
// The check goes one way: the method cell accepts the entry-point base's function, but the hook
// cell refuses the method class's.
TEST_F( InvokeFixture, ACellClassFunctionResolvesOnlyOnACellOfItsClass )
{
	testkit::ModuleSchema();
	CDefinition d;
	const int c = d.AddChunk( {} );
	// The order of these three gives the cell indices used in the cases: 0 is the method cell, 1
	// the hook cell and 2 the unknown cell.
	d.m_Def.m_Cells.AddToTail( new CZeltoCell_Inflow_Method );
	d.m_Def.m_Cells.AddToTail( new CZeltoCell_Inflow_GraphHook );
	d.m_Def.m_Cells.AddToTail( new CZeltoCell_Unknown );
	const struct
	{
		const char *m_pszFunction;
		int m_nCell;
		Code m_nCode; // what the CELL_INVOKE becomes
	} cases[] = {
		{ "CTestMethodCell::Enter", 0, Code::CELL_INVOKE },
		{ "CTestEntrypointCell::Enter", 0, Code::CELL_INVOKE }, // a method cell is an entry-point cell
		{ "CTestEntrypointCell::Enter", 1, Code::CELL_INVOKE },
		{ "CTestMethodCell::Enter", 1, Code::NOP },             // a hook cell is no method cell
		{ "CTestMethodCell::Enter", 2, Code::NOP },             // an unknown cell is of no known class
		{ "CTestEntrypointCell::Enter", 2, Code::NOP },
		{ "CTestCell::Inflow", 2, Code::CELL_INVOKE },          // no cell class's table: its functions take no cell
		{ "CTestMethodCell::Enter", -1, Code::CELL_INVOKE },    // no cell: the invoke fails its cursor, calling nothing
	};
	std::vector<std::string> expected;
	for ( const auto &k : cases )
	{
		// Each case gets its own binding even when the function name repeats, because the cell
		// index is stored on the binding and not on the instruction. The binding index therefore
		// equals the case number, 0 to 7.
		const int b = d.AddInvokeBinding( k.m_pszFunction );
		d.m_Def.m_InvokeBindings[ b ]->m_nCellIndex = k.m_nCell;
		d.m_Def.m_Chunks[ c ]->m_Instructions[ d.Add( c, Code::CELL_INVOKE ) ].m_nInvokeBindingIndex = b;
		// Looking up the cell here stays in range because the cases that become NOP name cells 1,
		// 2 and 2; the case with cell -1 keeps its code and never reaches this line.
		if ( k.m_nCode == Code::NOP )
			expected.push_back( NotACellFunctionLine( b, k.m_pszFunction, k.m_nCell, d.m_Def.m_Cells[ k.m_nCell ]->GetClassName() ) );
	}
	// The same binding without its cell is no cell invoke: it keeps its function.
	d.m_Def.m_Chunks[ c ]->m_Instructions[ d.Add( c, Code::LIBRARY_INVOKE ) ].m_nInvokeBindingIndex = 4;

	testkit::LogCapture log;
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_TRUE( d.m_bOk );
	for ( int i = 0; i < int( std::size( cases ) ); ++i )
	{
		EXPECT_EQ( d.Instruction( c, i ).m_nCode, cases[ i ].m_nCode ) << i;
		EXPECT_EQ( d.Instruction( c, i ).m_pfnInvoke, cases[ i ].m_nCode == Code::NOP ? nullptr : &InvokeCellInflow ) << i;
	}
	// This instruction uses binding 4, which was refused for the CELL_INVOKE of case 4. It still
	// resolves, so the refusal depends on the instruction's code as well as the binding and must
	// not be stored as a failure of the binding.
	EXPECT_EQ( d.Instruction( c, int( std::size( cases ) ) ).m_nCode, Code::LIBRARY_INVOKE );
	EXPECT_EQ( ZeltoLines( log ), expected );
}

TEST_F( InvokeFixture, MinimalDefinitionLoadingTurnsThemIntoNopSilently )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	// The global is set for this test and put back to null at its end, so the pointer does not
	// stay set after the checks.
	g_pZeltoSystem = ZeltoGetSystemObject();
	{
		// The inner scope catches whatever switching the mode on logs and ends before the load,
		// keeping it out of the capture that must stay empty.
		testkit::LogCapture announcement;
		g_pZeltoSystem->EnableMinimalDefinitionLoading();
	}
	CDefinition d;
	const int c = d.AddChunk( {} );
	d.AddInvokeBinding( "CTestMath::Missing" );
	d.Add( c, Code::LIBRARY_INVOKE );
	d.Add( c, Code::LIBRARY_INVOKE );
	// Only the first instruction is pointed at the unknown binding; the second keeps the index Add
	// left it with. Both have to end as NOP without a line.
	d.Instruction( c, 0 ).m_nInvokeBindingIndex = 0;
	{
		testkit::LogCapture log;
		EXPECT_EQ( d.PostLoad(), "" );
		EXPECT_TRUE( ZeltoLines( log ).empty() );
	}
	EXPECT_EQ( d.Instruction( c, 0 ).m_nCode, Code::NOP );
	EXPECT_EQ( d.Instruction( c, 1 ).m_nCode, Code::NOP );
	g_pZeltoSystem = nullptr;
}

// Only the first loader of the list is asked; the module's own has not built its maps before the system connects.
TEST( PostLoadInvoke, WithoutAConnectedLoaderNothingResolves )
{
	// Registers the table without the fixture, so the function is known to the registration but no
	// loader has it in its maps. The name that resolves in the fixture tests therefore fails here.
	ZeltoRegisterFunctionBindings( &s_Node );
	CZeltoDomainScopeLoader *pHead = CZeltoDomainScopeLoader::GetRegistrationListHead();
	// States the starting point the test needs: either no loader is linked, or the first one has
	// no maps yet. The null test comes first, so AreMapsBuilt is not called without a loader.
	ASSERT_TRUE( !pHead || !pHead->AreMapsBuilt() );
	CDefinition d;
	const int c = d.AddChunk( {} );
	d.AddInvokeBinding( "CTestMath::Add" );
	d.Add( c, Code::LIBRARY_INVOKE );
	d.Instruction( c, 0 ).m_nInvokeBindingIndex = 0;
	testkit::LogCapture log;
	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_EQ( d.Instruction( c, 0 ).m_nCode, Code::NOP );
	EXPECT_EQ( ZeltoLines( log ), std::vector<std::string>{ NotFoundLine( 0, "CTestMath::Add" ) } );
}

TEST_F( InvokeFixture, ResolveInvokeBindingsKeepsItsAnswerPerBindingInTheCache )
{
	CDefinition d;
	d.AddInvokeBinding( "CTestMath::Add" );
	d.AddInvokeBinding( "CTestMath::Missing" );
	// The caller owns the cache and passes the same one to each call; a new cache per instruction
	// would forget earlier answers and build the argument tables again.
	ZeltoInvokeResolutionCache_t cache;
	ZGDInstruction_t first, second, missing;
	first.m_nCode = second.m_nCode = missing.m_nCode = Code::LIBRARY_INVOKE;
	first.m_nInvokeBindingIndex = second.m_nInvokeBindingIndex = 0;
	missing.m_nInvokeBindingIndex = 1;
	EXPECT_TRUE( d.m_Def.ResolveInvokeBindings( first, cache ) );
	// The second instruction takes the answer from the cache yet still has its own m_pfnInvoke
	// filled in, while the argument list is requested only once for both.
	EXPECT_TRUE( d.m_Def.ResolveInvokeBindings( second, cache ) );
	EXPECT_EQ( second.m_pfnInvoke, &InvokeAdd );
	EXPECT_EQ( g_nArgListRequests, 1 );
	testkit::LogCapture log;
	EXPECT_FALSE( d.m_Def.ResolveInvokeBindings( missing, cache ) );
	// The instruction is already NOP after the first call, but the call still looks at its binding
	// index, returns false again and logs a second line: the cache saves the search, not the
	// report.
	EXPECT_FALSE( d.m_Def.ResolveInvokeBindings( missing, cache ) );
	EXPECT_EQ( missing.m_nCode, Code::NOP );
	EXPECT_EQ( ZeltoLines( log ).size(), 2u );
	// Four calls leave two entries, because entries are indexed by binding and not by instruction:
	// 0 for the function found, 1 for the missing one.
	ASSERT_EQ( cache.m_Entries.Count(), 2 );
	EXPECT_EQ( cache.m_Entries[ 0 ].m_nState, ZeltoInvokeResolutionCache_t::RESOLVED );
	EXPECT_EQ( cache.m_Entries[ 1 ].m_nState, ZeltoInvokeResolutionCache_t::UNRESOLVED );
}

} // namespace
