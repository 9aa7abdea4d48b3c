// The system's part of a saved instance or cursor: the queued events that act on it, the instance's scheduled hook
// calls, the cursor's wake entry and the state cursor-state listeners keep for it.
//
// Rules to keep:
//  - saving reads the queue and the lists and changes nothing;
//  - loaded events go to the end of the queue (loading one state twice queues its events twice); an instance's
//    loaded hooks replace its hooks; a wake time travels as an absolute game time and becomes a delay against the
//    instance's clock when it is read (a time that has passed wakes on the next frame update);
//  - everything runs on the thread that drives the frame update.
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/interfaces/zelto_system_listeners.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/game_time.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// These texts are the keys of the saved documents, used by both the save and the load half, so
// changing one makes documents saved before unreadable for that member. Instance and cursor states
// share the pending-events key, each in its own table.
constexpr COV3MemberName kPendingEvents = OV3_MEMBER_NAME( "pending_events" );
constexpr COV3MemberName kScheduledHooks = OV3_MEMBER_NAME( "scheduled_hooks" );
constexpr COV3MemberName kListeners = OV3_MEMBER_NAME( "listeners" );
constexpr COV3MemberName kInAutoWakeList = OV3_MEMBER_NAME( "bInAutoWakeList" );
constexpr COV3MemberName kWakeTime = OV3_MEMBER_NAME( "flWakeTime" );

// A hook's own members come first, then those of the call nested in it. Both levels name an
// instance, under different keys.
constexpr COV3MemberName kHookInstance = OV3_MEMBER_NAME( "m_hGraphInstance" );
constexpr COV3MemberName kHookCall = OV3_MEMBER_NAME( "m_PreparedHook" );
constexpr COV3MemberName kHookWakeTime = OV3_MEMBER_NAME( "m_flWakeTime" );
constexpr COV3MemberName kHookClockScope = OV3_MEMBER_NAME( "m_ClockScopeID" );
constexpr COV3MemberName kCallInargs = OV3_MEMBER_NAME( "m_Inargs" );
constexpr COV3MemberName kCallInstance = OV3_MEMBER_NAME( "hInstance" );
constexpr COV3MemberName kCallDomain = OV3_MEMBER_NAME( "m_DomainIdentifier" );
constexpr COV3MemberName kCallHookName = OV3_MEMBER_NAME( "m_HookName" );
constexpr COV3MemberName kCallMissingRetval = OV3_MEMBER_NAME( "m_MissingRetvalDefault" );
constexpr COV3MemberName kCallInvoked = OV3_MEMBER_NAME( "m_bInvokedOrScheduled" );

// Adding 15 and clearing the low four bits gives the next multiple of 16, and a multiple stays as
// it is: 24 becomes 39, then 32, while 0 stays 0 and 32 stays 32.
uint64_t RoundUp16( uint64_t n ) { return ( n + 15u ) & ~uint64_t( 15 ); }

// Shared by the instance and the cursor save, which differ only in the test they pass. Matches are
// gathered first because the array is sized before its elements are filled; they keep their queue
// order, which the load repeats by appending.
template <typename Matches> void SavePendingEvents( COV3TransferSaveContext &ctx, CZeltoFrameScheduler &scheduler, Matches &&matches )
{
	CUtlVector<const ZeltoSystemEventBase_t *> events;
	for ( int i = 0; i < scheduler.GetEventCount(); ++i )
	{
		if ( matches( *scheduler.GetEvent( i ) ) )
			events.AddToTail( scheduler.GetEvent( i ) );
	}
	Orvane3 *pArray = ctx.AddMember( kPendingEvents );
	pArray->SetArrayCount( events.Count() );
	// Counts the pointer list, not the events: three matches with 8-byte pointers are 24 bytes,
	// entered as 32.
	ctx.AddScratchBytes( RoundUp16( uint64_t( events.Count() ) * sizeof( void * ) ) );
	for ( int i = 0; i < events.Count(); ++i )
		ZeltoSaveSystemEvent( ctx, *events[ i ], pArray->GetArrayElement( i ) );
}

// Events are read without regard to which instance or cursor is being loaded, since each carries
// its own target. A member that is not an array counts as having no elements.
void LoadPendingEvents( COV3TransferLoadContext &ctx, CZeltoFrameScheduler &scheduler )
{
	OV3WithMember( ctx, kPendingEvents, [ & ]( Orvane3 *pArray ) {
		const int n = pArray->IsArray() ? pArray->GetArrayCount() : 0;
		for ( int i = 0; i < n; ++i )
		{
			// The index stays on the context's path while its element is read. The pop below must
			// run for an element that gives no event too, or later paths would be nested wrongly.
			ctx.PushArrayIndex( i );
			// A null answer skips this element alone. A loaded event is handed to the scheduler
			// and not freed here.
			if ( ZeltoSystemEventBase_t *pEvent = ZeltoLoadSystemEvent( ctx, pArray->GetArrayElement( i ) ) )
				scheduler.AppendEvent( pEvent );
			ctx.PopPath();
		}
	} );
}

// Writes one member per argument, keyed by the argument's name, into the context's current node.
// That node must already be a table, which the caller ensures with OV3PrepareEmptyTable.
void SaveArguments( const CZeltoArgumentFrame &frame, COV3TransferSaveContext &ctx )
{
	Orvane3 *pTable = ctx.GetCurrentNode();
	for ( int32_t i = 0; i < frame.GetArgumentCount(); ++i )
	{
		const CZeltoValueFullType *pType = frame.GetArgumentFullType( i );
		const void *pValue = frame.GetArgumentValue( i );
		Orvane3 *pMember = pTable->InsertMember( frame.GetArgumentName( i ) );
		CZeltoVariant value;
		// An argument lacking a type or a value is still written, as an untouched variant, so its
		// name stays in the table.
		if ( pType && pValue )
		{
			// The variant must take the type before its data pointer is asked for, as the copy
			// writes a value of that type there.
			value.SetType( *pType );
			ZeltoCopyTypedValue( *pType, pValue, value.GetDataPointer() );
		}
		OV3WithCurrentNode( ctx, pMember, [ & ] { value.SaveToOV3( ctx ); } );
	}
}

void SavePreparedHookCall( const ZeltoPreparedHookCall_t &call, COV3TransferSaveContext &ctx )
{
	OV3AddMemberNested( ctx, kCallInargs, &call.m_Inargs, OV3PrepareEmptyTable, &SaveArguments );
	// The call holds a pointer, which means nothing in a saved document, so the instance's id is
	// written instead, with 0 for no instance.
	const ZeltoGraphHandle_t hInstance = { call.hInstance ? call.hInstance->GetInstanceID() : 0u };
	ZeltoSaveGraphHandleNested( ctx, &hInstance, ctx.AddMember( kCallInstance ) );
	ctx.AddMemberString( kCallDomain, call.m_DomainIdentifier.String() );
	ctx.AddMemberString( kCallHookName, call.m_HookName.String() );
	OV3AddMemberNested( ctx, kCallMissingRetval, &call.m_MissingRetvalDefault, OV3PrepareNull, &CZeltoVariant::SaveToOV3 );
	ctx.AddMemberBool( kCallInvoked, call.m_bInvokedOrScheduled );
}

void SaveScheduledHook( const ZeltoScheduledHook_t &hook, COV3TransferSaveContext &ctx )
{
	const ZeltoGraphHandle_t hInstance = { hook.m_nInstanceID };
	ZeltoSaveGraphHandleNested( ctx, &hInstance, ctx.AddMember( kHookInstance ) );
	OV3AddMemberNested( ctx, kHookCall, &hook.m_Call, OV3PrepareEmptyTable, &SavePreparedHookCall );
	ZeltoAddMemberGameTime( ctx, kHookWakeTime, GameTime_t{ hook.m_flWakeTime } );
	ctx.AddMemberString( kHookClockScope, hook.m_ClockScopeID.String() );
}

// A node of another kind reads as empty text, so the loaders can build a symbol without checking
// the node first.
const char *TextOf( const Orvane3 *pNode ) { return pNode->IsString() ? pNode->GetString() : ""; }

void LoadPreparedHookCall( ZeltoPreparedHookCall_t &call, COV3TransferLoadContext &ctx, CZeltoSystem &system )
{
	ZeltoGraphHandle_t hInstance = { 0 };
	OV3WithMember( ctx, kCallInstance, [ & ]( Orvane3 *pNode ) { ZeltoLoadGraphHandleNested( ctx, pNode, hInstance ); } );
	OV3WithMember( ctx, kCallDomain, [ & ]( Orvane3 *pNode ) { call.m_DomainIdentifier = ZeltoSymbol_t( TextOf( pNode ) ); } );
	OV3WithMember( ctx, kCallHookName, [ & ]( Orvane3 *pNode ) { call.m_HookName = ZeltoSymbol_t( TextOf( pNode ) ); } );
	OV3WithMember( ctx, kCallInargs, [ & ]( Orvane3 *pNode ) { OV3LoadNested( ctx, pNode, call.m_Inargs, &CZeltoArgumentFrame::LoadFromOV3 ); } );
	OV3WithMember( ctx, kCallMissingRetval, [ & ]( Orvane3 *pNode ) { OV3LoadNested( ctx, pNode, call.m_MissingRetvalDefault, &CZeltoVariant::LoadFromOV3 ); } );
	OV3WithMember( ctx, kCallInvoked, [ & ]( Orvane3 *pNode ) { call.m_bInvokedOrScheduled = pNode->GetBool(); } );
	// The id becomes a pointer again through the registry at this moment, so the instance must be
	// registered under its saved id before the hook is loaded. An id of 0 gives null without a
	// lookup.
	call.hInstance = hInstance.m_nGraphID ? system.GetGraphInstanceByID( hInstance.m_nGraphID ) : nullptr;
}

void LoadScheduledHook( ZeltoScheduledHook_t &hook, COV3TransferLoadContext &ctx, CZeltoSystem &system )
{
	ZeltoGraphHandle_t hInstance = { 0 };
	OV3WithMember( ctx, kHookInstance, [ & ]( Orvane3 *pNode ) { ZeltoLoadGraphHandleNested( ctx, pNode, hInstance ); } );
	// Unlike the call's instance, this one is kept as an id and not looked up.
	hook.m_nInstanceID = hInstance.m_nGraphID;
	OV3WithMember( ctx, kHookCall, [ & ]( Orvane3 *pNode ) {
		// The lambda is there to carry the system along, which the call's loader needs for its
		// instance lookup.
		OV3LoadNested( ctx, pNode, hook.m_Call, [ & ]( ZeltoPreparedHookCall_t &call, COV3TransferLoadContext &context ) {
			LoadPreparedHookCall( call, context, system );
		} );
	} );
	OV3WithMember( ctx, kHookWakeTime, [ & ]( Orvane3 *pNode ) {
		// A null node thus gives a wake time of 0, whatever the hook held before.
		hook.m_flWakeTime = 0.0f;
		if ( !pNode->IsNull() )
			ZeltoLoadGameTime( ctx, pNode, &hook.m_flWakeTime );
	} );
	OV3WithMember( ctx, kHookClockScope, [ & ]( Orvane3 *pNode ) { hook.m_ClockScopeID = ZeltoClockScopeID_t( TextOf( pNode ) ); } );
}

} // namespace

// A null instance is treated as id 0, as in the matching load. Cursor results and yield resumes
// answer false to IsForGraphInstance, so they are left to the cursor's own saved state.
void CZeltoSystem::SaveInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferSaveContext &ctx )
{
	ctx.GetCurrentNode()->MakeEmptyTable();
	const uint32_t nID = pInstance ? pInstance->GetInstanceID() : 0u;
	SavePendingEvents( ctx, m_FrameScheduler, [ nID ]( const ZeltoSystemEventBase_t &event ) { return event.IsForGraphInstance( nID ); } );

	CZeltoScheduledHooks &hooks = m_FrameScheduler.GetScheduledHooks();
	// Holds pointers into the scheduler's hooks, so nothing may add or remove hooks until the
	// array below is written.
	CUtlVector<const ZeltoScheduledHook_t *> matching;
	for ( int i = 0; i < hooks.Count(); ++i )
	{
		if ( hooks.Get( i ).m_nInstanceID == nID )
			matching.AddToTail( &hooks.Get( i ) );
	}
	Orvane3 *pArray = ctx.AddMember( kScheduledHooks );
	pArray->SetArrayCount( matching.Count() );
	ctx.AddScratchBytes( RoundUp16( uint64_t( matching.Count() ) * sizeof( ZeltoScheduledHook_t ) ) );
	for ( int i = 0; i < matching.Count(); ++i )
		OV3SaveNested( ctx, matching[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &SaveScheduledHook );
}

void CZeltoSystem::LoadInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferLoadContext &ctx )
{
	LoadPendingEvents( ctx, m_FrameScheduler );

	// Hooks are gathered here while the document is read, and the instance's present hooks stay in
	// the scheduler until that is done. Each has its own allocation, so the growing list does not
	// move a hook that was read.
	CUtlVector<ZeltoScheduledHook_t *> loaded;
	OV3WithMember( ctx, kScheduledHooks, [ & ]( Orvane3 *pArray ) {
		const int n = pArray->IsArray() ? pArray->GetArrayCount() : 0;
		for ( int i = 0; i < n; ++i )
		{
			ZeltoScheduledHook_t *pHook = new ZeltoScheduledHook_t;
			loaded.AddToTail( pHook );
			OV3LoadNestedElement( ctx, pArray, i, *pHook,
				[ this ]( ZeltoScheduledHook_t &hook, COV3TransferLoadContext &context ) { LoadScheduledHook( hook, context, *this ); } );
		}
	} );

	CZeltoScheduledHooks &hooks = m_FrameScheduler.GetScheduledHooks();
	// This runs even when nothing was loaded, so a document without hooks leaves the instance with
	// none. Removal goes by the id of the instance passed in, while the loaded hooks keep the id
	// from the document.
	hooks.RemoveHooksOfInstance( pInstance ? pInstance->GetInstanceID() : 0u );
	for ( ZeltoScheduledHook_t *pHook : loaded )
	{
		hooks.AppendHook( *pHook );
		delete pHook;
	}
}

void CZeltoSystem::SaveCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferSaveContext &ctx )
{
	ctx.GetCurrentNode()->MakeEmptyTable();
	Orvane3 *pListeners = ctx.AddMember( kListeners );
	if ( m_CursorStateListeners.Count() > 0 )
	{
		pListeners->MakeEmptyTable();
		for ( IZeltoCursorStateListener *pListener : m_CursorStateListeners )
		{
			// The name is the key by which the load finds this state again, so it must be stable
			// between save and load and differ between listeners. A null name is treated as empty
			// text on both sides.
			const char *pszName = pListener->GetName();
			Orvane3 *pState = pListeners->InsertMember( COV3MemberName::FromText( pszName ? pszName : "" ) );
			OV3WithCurrentNode( ctx, pState, [ & ] { pListener->SaveCursorState( pCursor, ctx ); } );
		}
	}

	const ZeltoCursorHandle_t hCursor = ZeltoCursorHandle_t::FromCursor( pCursor );
	// A result event matches by its observer, not its subject, so it is saved with the cursor that
	// waits for it.
	SavePendingEvents( ctx, m_FrameScheduler, [ &hCursor ]( const ZeltoSystemEventBase_t &event ) { return event.IsForCursor( hCursor ); } );

	float flWakeTime = 0.0f;
	// The time is filled in only on success, hence the flag saved beside it: the load reads a wake
	// time only if the flag is true.
	const bool bInWakeList = pCursor && m_FrameScheduler.GetCursorAutoWakeTime( pCursor, flWakeTime );
	ctx.AddMemberBool( kInAutoWakeList, bInWakeList );
	if ( bInWakeList )
		ZeltoAddMemberGameTime( ctx, kWakeTime, GameTime_t{ flWakeTime } );
}

void CZeltoSystem::LoadCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &ctx )
{
	if ( !pCursor )
		return;
	uint32_t nHint = 0;
	// The save makes this member a table only if there were listeners, so another kind of node
	// means there is nothing to hand out.
	if ( Orvane3 *pListeners = ctx.FindMember( kListeners, nHint ); pListeners && pListeners->IsTable() )
	{
		ctx.PushMemberName( kListeners );
		// The walk goes over the listeners registered now, not the saved members. State of a
		// listener that is gone is ignored, and a listener without saved state is not called.
		for ( IZeltoCursorStateListener *pListener : m_CursorStateListeners )
		{
			const char *pszName = pListener->GetName();
			const COV3MemberName name = COV3MemberName::FromText( pszName ? pszName : "" );
			if ( Orvane3 *pState = pListeners->FindMember( name ) )
			{
				ctx.PushMemberName( name );
				OV3WithCurrentNode( ctx, pState, [ & ] { pListener->LoadCursorState( pCursor, ctx ); } );
				ctx.PopPath();
			}
		}
		ctx.PopPath();
	}

	// This must come before the wake entry, because the return below ends the load for a cursor
	// that was not in the wake list.
	LoadPendingEvents( ctx, m_FrameScheduler );

	bool bInWakeList = false;
	OV3WithMember( ctx, kInAutoWakeList, [ & ]( Orvane3 *pNode ) { bInWakeList = pNode->GetBool(); } );
	if ( !bInWakeList )
		return;
	float flWakeTime = 0.0f;
	OV3WithMember( ctx, kWakeTime, [ & ]( Orvane3 *pNode ) {
		if ( !pNode->IsNull() )
			ZeltoLoadGameTime( ctx, pNode, &flWakeTime );
	} );
	// Without an instance the current time stays 0, and the saved time itself becomes the delay.
	float flNow = 0.0f;
	ZeltoClockScopeID_t clockScope;
	if ( CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance() )
		pInstance->GetTime( flNow, clockScope );
	// A saved time of 12.5 read at 10 gives a delay of 2.5; read at 14 it gives -1.5, which is
	// raised to 0 below.
	const float flDelay = flWakeTime - flNow;
	m_FrameScheduler.AddCursorToAutoWakeList( pCursor, flDelay > 0.0f ? flDelay : 0.0f );
}
