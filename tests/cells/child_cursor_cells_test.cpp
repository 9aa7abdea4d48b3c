// The fire-cursors and external-method cells as documents and bindings see them: their members in order with their
// defaults, the call mode by name, the description, the inflows and where the module registers them.
#include <algorithm>
#include <string>
#include <vector>

#include "graphdef/cells_testing.h"
#include "testkit.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/cells/call_external_method_cell.h"
#include "zelto_system/cells/fire_cursors_cell.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/host_interfaces.h"

using namespace celltest;

namespace
{

// The cell a table of only "_class" loads as, saved again.
std::vector<std::string> DefaultMembers( const char *pszClass, Document &saved )
{
	// A table without members makes the load fall back on its defaults, and saving the result
	// writes those defaults out. Both steps must report no error text.
	Document source;
	source.Cell( pszClass );
	LoadedCell cell;
	EXPECT_EQ( LoadCell( cell, source.Root() ), "" );
	EXPECT_EQ( SaveCell( cell.m_pCell, saved.Root() ), "" );
	// Only the names are returned, in the order they were saved. The caller keeps the saved
	// document and reads the default values from it.
	return MemberNames( *saved.Root() );
}

} // namespace

TEST_F( CellsTest, TheChildCursorCellsMembersAndDefaults )
{
	Document fire;
	// The whole ordered list is compared, so a member that is added, dropped or moved fails here.
	EXPECT_EQ( DefaultMembers( "CZeltoCell_FireCursors", fire ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_Outflows", "m_bWaitForChildOutflows", "m_OnFinished", "m_OnCanceled" } ) );
	EXPECT_TRUE( fire.Root()->FindMember( N( "m_bWaitForChildOutflows" ) )->GetBool() ) << "waits by default";

	Document call;
	EXPECT_EQ( DefaultMembers( "CZeltoCell_Step_CallExternalMethod", call ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_MethodName", "m_nBlackboardIndex", "m_ExpectedArgs", "m_nAsyncCallMode", "m_OnFinished" } ) );
	EXPECT_EQ( call.Root()->FindMember( N( "m_nBlackboardIndex" ) )->GetInt(), -1 );
	EXPECT_STREQ( call.Root()->FindMember( N( "m_nAsyncCallMode" ) )->GetString(), "ASYNC_FIRE_AND_FORGET" );
}

// The mode reads by enumerator name or by its integer, and saves by name; the description names the method.
TEST_F( CellsTest, TheExternalCallsModeAndDescription )
{
	// Both passes must give the same cell, since 0 is the integer behind SYNC_WAIT_FOR_COMPLETION.
	// The default is ASYNC_FIRE_AND_FORGET, so a load that ignored the member would fail either
	// way.
	for ( const bool bByName : { true, false } )
	{
		Document source;
		TableBuilder table = source.Cell( "CZeltoCell_Step_CallExternalMethod" );
		table.Text( "m_MethodName", "DoIt" );
		if ( bByName )
			table.Text( "m_nAsyncCallMode", "SYNC_WAIT_FOR_COMPLETION" );
		else
			table.Int( "m_nAsyncCallMode", 0 );
		LoadedCell cell;
		// An assertion rather than an expectation, because the cast cell is dereferenced right
		// after it.
		ASSERT_EQ( LoadCell( cell, source.Root() ), "" );
		const auto *pCall = static_cast<const CZeltoCell_Step_CallExternalMethod *>( cell.m_pCell );
		EXPECT_EQ( pCall->m_nAsyncCallMode, ZeltoMethodCallMode_t::SYNC_WAIT_FOR_COMPLETION );
		Document saved;
		EXPECT_EQ( SaveCell( cell.m_pCell, saved.Root() ), "" );
		// The pass that read the integer 0 is held to the name as well, so a saved document does
		// not keep the spelling it was loaded from.
		EXPECT_STREQ( saved.Root()->FindMember( N( "m_nAsyncCallMode" ) )->GetString(), "SYNC_WAIT_FOR_COMPLETION" );
		CBufferStringN<64> text;
		// The buffer starts with text in it to show that Describe replaces the content instead of
		// appending to it.
		text.Set( "old" );
		cell->Describe( nullptr, text );
		EXPECT_STREQ( text.Get(), "CZeltoCell_Step_CallExternalMethod 'DoIt'" );
	}
	// This cell comes from its schema class and not from a document, so its method name was never
	// set. The quotes must still be printed, with nothing between them.
	CellHolder<CZeltoCell_Step_CallExternalMethod> unnamed( g_SchemaClass_CZeltoCell_Step_CallExternalMethod );
	CBufferStringN<64> text;
	unnamed->Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "CZeltoCell_Step_CallExternalMethod ''" );
}

// The module registers the fire-cursors cell between the gradient and the curve, and the external call last among
// the standard cells (the lists hold the newest first); the loader finds each inflow with its kind.
TEST( ChildCursorCellInflows, TheCellsRegisterInTheModulesOrder )
{
	ZeltoModuleStaticInit();
	std::vector<std::string> classes;
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
		classes.push_back( p->m_pszClassName );
	// The index counts from the newest registration. A class that is not in the list gives the
	// length of the list.
	const auto position = [ & ]( const char *pszClass ) { return std::find( classes.begin(), classes.end(), pszClass ) - classes.begin(); };
	// With the newest first, a lower index means a later registration, so the external call comes
	// directly after the debug log. If FireCursors is at 5, the lines below want the curve at 4
	// and the gradient at 6.
	EXPECT_EQ( position( "CZeltoCell_Step_CallExternalMethod" ) + 1, position( "CZeltoCell_Step_DebugLog" ) );
	EXPECT_EQ( position( "CZeltoCell_Value_Curve" ) + 1, position( "CZeltoCell_FireCursors" ) );
	EXPECT_EQ( position( "CZeltoCell_FireCursors" ) + 1, position( "CZeltoCell_Value_Gradient" ) );

	// The lookups by name below go through the loader, so its maps are built first.
	CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt();
	const CZeltoDomainScopeLoader &loader = *CZeltoDomainScopeLoader::GetRegistrationListHead();
	// Start and Run need a cursor that can yield. The inflows that cancel or stop a wait ask only
	// for a cursor.
	constexpr uint64_t kYielding = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;
	constexpr uint64_t kCursor = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
	const struct
	{
		const char *m_pszName;
		const char *m_pszFriendlyName;
		uint64_t m_nFlags;
		int32_t m_nArgs;
		uint8_t m_bDynamic;
		// True where the record must carry one metadata entry, the cursor-terminates key. The two
		// StopWaiting inflows differ here: the fire-cursors one has the key, the external call's
		// has none.
		bool m_bTerminates;
	} kBindings[] = {
		{ "CZeltoCell_FireCursors::Start", "Start", kYielding, 0, 0, false },
		{ "CZeltoCell_FireCursors::Cancel", "Cancel", kCursor, 0, 0, true },
		{ "CZeltoCell_FireCursors::StopWaiting", "Stop Waiting", kCursor, 0, 0, true },
		{ "CZeltoCell_Step_CallExternalMethod::Run", "Run", kYielding, 1, 1, false },
		{ "CZeltoCell_Step_CallExternalMethod::StopWaiting", "Stop Waiting", kCursor, 0, 0, false },
	};
	for ( const auto &b : kBindings )
	{
		const ZeltoFunctionBinding_t *pBinding = loader.FindFunctionBinding( b.m_pszName );
		ASSERT_NE( pBinding, nullptr ) << b.m_pszName;
		EXPECT_STREQ( pBinding->m_pszFriendlyName, b.m_pszFriendlyName );
		EXPECT_EQ( pBinding->m_nFlags, b.m_nFlags ) << b.m_pszName;
		EXPECT_EQ( pBinding->m_bDynamicSignature, b.m_bDynamic ) << b.m_pszName;
		// A record without a parameter getter counts as having no parameters, the same as a getter
		// that returns an empty list.
		EXPECT_EQ( pBinding->m_pfnGetArgs ? pBinding->m_pfnGetArgs().m_nCount : 0, b.m_nArgs ) << b.m_pszName;
		EXPECT_EQ( pBinding->m_nMetadataCount, b.m_bTerminates ? 1 : 0 ) << b.m_pszName;
		if ( b.m_bTerminates )
		{
			EXPECT_STREQ( pBinding->m_pMetadata[ 0 ].m_pszKey, ZELTO_META_CURSOR_TERMINATES );
		}

		// Without a cell object an inflow does nothing.
		ZeltoArgumentFrameStorage_t storage;
		CZeltoArgumentFrame arguments( storage );
		ZeltoHostInterfaceSet_t hosts;
		// The graph instance and the cursor are null too, so the binding has to return before it
		// uses either. The expected code tells this early return from a call that ran.
		EXPECT_EQ( pBinding->m_pfnInvoke( nullptr, nullptr, nullptr, &hosts, &arguments, 0, nullptr ), ZELTO_INVOKE_TARGET_MISSING ) << b.m_pszName;
	}
	// Record 0 of the cell's own array is Run, the only one of its two inflows above that takes a
	// parameter.
	const ZeltoBindingParamList_t args = g_CZeltoCell_Step_CallExternalMethod_Bindings[ 0 ].m_pfnGetArgs();
	EXPECT_STREQ( args.m_pParams[ 0 ].m_Name.m_pText, "hTarget" );
	EXPECT_EQ( args.m_pParams[ 0 ].m_Type.m_nType, ZVAL_VARIANT );
}
