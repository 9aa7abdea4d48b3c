// The cursor functions: their binding records, the kills of waiting cursors at each priority, and the end of the
// calling cursor as canceled.
#include "system/frame_testing.h"
#include "zelto_system/cells/cursor_funcs.h"
#include "zelto_system/runtime/argument_frame.h"

namespace
{

using namespace frame_testing;
using Priority = ZeltoCursorCancelPriority_t;

// Indices into g_CZeltoCursorFuncs_Bindings, so their order must match the order of the records
// there. The name check in the first test would show a record that moved.
enum : int
{
	TAG_CURSOR,
	CURSOR_HAS_TAG,
	ANY_OTHER_CURSORS_HAVE_TAG,
	KILL_CURSORS_WITH_TAG,
	KILL_ALL_OTHER_CURSORS,
	REMOVE_TAG_FROM_CURSOR,
	KILL_THIS_CURSOR_AND_CANCEL,
};

// Serves argument getters and output getters alike. A null getter gives an empty list, so a
// function without parameters passes whether it has no getter or one that lists nothing.
std::vector<std::string> ParamNames( ZeltoBindingParamGetterFn_t pfnGet )
{
	std::vector<std::string> names;
	if ( !pfnGet )
		return names;
	const ZeltoBindingParamList_t list = pfnGet();
	for ( int32_t i = 0; i < list.m_nCount; ++i )
		names.push_back( list.m_pParams[ i ].m_Name.m_pText );
	return names;
}

// The records: seven library functions with flow that need the calling cursor, their parameters in order.
TEST( CursorFuncs, TheBindingRecordsListTheirParametersInOrder )
{
	// The names stand in the order of the enum above, which ties each index to its function before
	// the later checks rely on it.
	const char *const kNames[] = { "CZeltoCursorFuncs::TagCursor", "CZeltoCursorFuncs::CursorHasTag", "CZeltoCursorFuncs::AnyOtherCursorsHaveTag",
		"CZeltoCursorFuncs::KillCursorsWithTag", "CZeltoCursorFuncs::KillAllOtherCursors", "CZeltoCursorFuncs::RemoveTagFromCursor",
		"CZeltoCursorFuncs::KillThisCursorAndCancel" };
	for ( int i = 0; i < 7; ++i )
	{
		EXPECT_STREQ( g_CZeltoCursorFuncs_Bindings[ i ].m_pszBindingName, kNames[ i ] );
		// The flag word is compared as a whole, so an extra flag fails just as a missing one does.
		EXPECT_EQ( g_CZeltoCursorFuncs_Bindings[ i ].m_nFlags, 0x400000101ull ) << kNames[ i ];
	}
	using Names = std::vector<std::string>;
	EXPECT_EQ( ParamNames( g_CZeltoCursorFuncs_Bindings[ TAG_CURSOR ].m_pfnGetArgs ), ( Names{ "pTagName", "tagValue", "bInherit" } ) );
	EXPECT_EQ( ParamNames( g_CZeltoCursorFuncs_Bindings[ CURSOR_HAS_TAG ].m_pfnGetArgs ), ( Names{ "pTagName", "tagValue" } ) );
	EXPECT_EQ( ParamNames( g_CZeltoCursorFuncs_Bindings[ CURSOR_HAS_TAG ].m_pfnGetOutputs ), ( Names{ "retval" } ) );
	EXPECT_EQ( ParamNames( g_CZeltoCursorFuncs_Bindings[ KILL_CURSORS_WITH_TAG ].m_pfnGetArgs ), ( Names{ "pTagName", "tagValue", "nKillPriority" } ) );
	EXPECT_EQ( ParamNames( g_CZeltoCursorFuncs_Bindings[ KILL_ALL_OTHER_CURSORS ].m_pfnGetArgs ), ( Names{ "nKillPriority" } ) );
	EXPECT_TRUE( ParamNames( g_CZeltoCursorFuncs_Bindings[ KILL_THIS_CURSOR_AND_CANCEL ].m_pfnGetArgs ).empty() );

	const ZeltoBindingParam_t &priority = g_CZeltoCursorFuncs_Bindings[ KILL_ALL_OTHER_CURSORS ].m_pfnGetArgs().m_pParams[ 0 ];
	EXPECT_EQ( priority.m_Type.m_nType, ZVAL_SCHEMA_ENUM );
	// An enum default is stored in the variant as an int64_t, the same width that Call writes
	// below.
	EXPECT_EQ( *static_cast<const int64_t *>( priority.m_DefaultValue.GetDataPointer() ), int64_t( Priority::HardCancel ) );
	const ZeltoBindingParam_t &value = g_CZeltoCursorFuncs_Bindings[ TAG_CURSOR ].m_pfnGetArgs().m_pParams[ 1 ];
	EXPECT_EQ( value.m_Type.m_nType, ZVAL_VARIANT );
	EXPECT_EQ( value.m_DefaultValue.GetType().m_nType, ZVAL_VARIANT ) << "an empty value of its own type";
}

class CursorFuncKills : public FrameTest
{
protected:
	// Invokes a binding record directly with the priority as its only argument, and returns the
	// result code of the invoke. That fits KillAllOtherCursors; KillCursorsWithTag expects a tag
	// name and value before the priority.
	int32_t Call( int nFunction, CZeltoExecCursor *pCaller, Priority nPriority )
	{
		ZeltoHostInterfaceSet_t hosts;
		// The interface set is built from the calling cursor, which is also handed to the invoke
		// itself.
		BuildHostInterfaceSet( hosts, *static_cast<IZeltoHost_Unknown *>( pCaller ) );
		CZeltoArgumentFrame arguments;
		CZeltoVariant priority;
		const CZeltoValueFullType type( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" );
		// The type is set before the value is written, so that the data pointer refers to storage
		// of the enum's type.
		priority.SetType( type );
		*static_cast<int64_t *>( priority.GetDataPointer() ) = int64_t( nPriority );
		// Index 0 is where KillAllOtherCursors lists its priority. KillThisCursorAndCancel lists
		// no parameters, so the value passed along has no say there.
		arguments.SetArgument( OV3_MEMBER_NAME( "nKillPriority" ), 0, priority, type );
		return g_CZeltoCursorFuncs_Bindings[ nFunction ].m_pfnInvoke( pCaller->GetGraphInstance(), pCaller, nullptr, &hosts, &arguments, 0, nullptr );
	}

	struct CursorDeleter
	{
		void operator()( CZeltoExecCursor *pCursor ) const { delete pCursor; }
	};
	// The caller is created runnable and never put to wait, and the test owns it. Its state can
	// therefore still be read after it has been ended.
	std::unique_ptr<CZeltoExecCursor, CursorDeleter> Caller() { return std::unique_ptr<CZeltoExecCursor, CursorDeleter>( m_pInstance->CreateCursor( nullptr ) ); }
};

// Killing all other cursors: None touches nothing; HardCancel ends every waiting cursor of the instance (the default
// cancel) and tells a cell with its own wind-down once; a second call finds nothing more to do. The calling cursor and
// the cursors of other instances are spared.
TEST_F( CursorFuncKills, KillAllOtherCursorsAtEachPriority )
{
	// A local cell that winds down by itself, so its cursor is told of the cancel but is not ended
	// on the spot like the plain one.
	TestWaitCell windsDown;
	windsDown.m_bWindsDown = true;
	windsDown.m_pLog = &m_Log;
	CZeltoExecCursor *pPlain = Wait( m_Cell );
	// The handle shows whether the cursor still exists, because it gives null once the cursor is
	// gone. The id is copied now for the same reason: pPlain must not be read after the kill.
	const ZeltoCursorHandle_t hPlain = ZeltoCursorHandle_t::FromCursor( pPlain );
	const std::string plain = std::to_string( pPlain->GetCursorID() );
	CZeltoExecCursor *pWinding = Wait( windsDown );
	CZeltoExecCursor *pElsewhere = Wait( m_Cell, AddInstance( 8 ) );
	auto pCaller = Caller();

	EXPECT_EQ( Call( KILL_ALL_OTHER_CURSORS, pCaller.get(), Priority::None ), 0 );
	EXPECT_EQ( hPlain.GetCursor(), pPlain );
	EXPECT_EQ( Call( KILL_ALL_OTHER_CURSORS, pCaller.get(), Priority::HardCancel ), 0 );
	EXPECT_EQ( hPlain.GetCursor(), nullptr );
	// The log is taken for the first time here, so it also covers the None call, which must have
	// left no entry. Each of the two waiting cursors appears once, and the one on instance 8 not
	// at all.
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "canceled " + plain + " at 3", "canceled " + std::to_string( pWinding->GetCursorID() ) + " at 3" } ) );
	// After a HardCancel, neither a SoftCancel nor a second HardCancel may tell the winding cell
	// again.
	EXPECT_EQ( Call( KILL_ALL_OTHER_CURSORS, pCaller.get(), Priority::SoftCancel ), 0 );
	EXPECT_EQ( Call( KILL_ALL_OTHER_CURSORS, pCaller.get(), Priority::HardCancel ), 0 );
	EXPECT_TRUE( TakeLog().empty() ) << "already at HardCancel";
	EXPECT_TRUE( pElsewhere->IsYielded() );
	EXPECT_EQ( pCaller->GetState(), ZELTO_CURSOR_RUNNABLE );
	// The winding cursor refers to windsDown, a local of this test, so the waiting cursors are
	// deleted before that cell goes out of scope.
	DeleteWaitingCursors();
}

// KillThisCursorAndCancel ends the calling cursor Canceled; its observers hear Canceled in their frame update.
TEST_F( CursorFuncKills, KillThisCursorAndCancelEndsTheCaller )
{
	auto pCaller = Caller();
	CZeltoExecCursor *pObserver = Wait( m_Cell );
	// The first argument is the cursor being watched, the second the one that hears of its end.
	CZeltoExecCursor::RegisterObserver( *pCaller, *pObserver );
	// None is passed on purpose: the caller must end all the same, as this function takes no
	// priority.
	EXPECT_EQ( Call( KILL_THIS_CURSOR_AND_CANCEL, pCaller.get(), Priority::None ), 0 );
	// The state says only that the cursor has completed. That it was canceled shows in the result
	// its observer receives, the 1 at the end of the log line.
	EXPECT_EQ( pCaller->GetState(), ZELTO_CURSOR_COMPLETED );
	EXPECT_EQ( RunFrame(), 1 );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "observed " + std::to_string( pObserver->GetCursorID() ) + " <- " +
							  std::to_string( pCaller->GetCursorID() ) + ":1" } ) );
	DeleteWaitingCursors();
}

} // namespace
