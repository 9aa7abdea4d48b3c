// System events in documents: a polymorphic table per event, "_class" first, then the members of its class.
//
// Rules to keep:
//  - every member is written, none compared with defaults; every member is read, an absent one from the null node;
//  - nested members (handles, the resume point, value holders) respect the depth limit and end null on save once the
//    context has failed;
//  - an event read from a document points nowhere it should not: a resume point is only ever used through Resume,
//    whose run checks its position against the definition the cursor has then.
#include <cstring>

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/ov3_file.h"
#include "kovo0/strtools.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/runtime/cursor_documents.h"
#include "zelto_system/system/system_events.h"

namespace
{

// Save and Load share these keys, and several events use the same ones, so changing a name here
// makes members in documents already saved read as absent.
constexpr COV3MemberName kClockScope = OV3_MEMBER_NAME( "m_ClockScopeID" );
constexpr COV3MemberName kObserver = OV3_MEMBER_NAME( "m_hObserver" );
constexpr COV3MemberName kSubject = OV3_MEMBER_NAME( "m_nSubject" );
constexpr COV3MemberName kResult = OV3_MEMBER_NAME( "m_nResult" );
constexpr COV3MemberName kCursor = OV3_MEMBER_NAME( "m_hCursor" );
constexpr COV3MemberName kResumePoint = OV3_MEMBER_NAME( "m_ResumePoint" );
constexpr COV3MemberName kInstance = OV3_MEMBER_NAME( "m_hInstance" );
constexpr COV3MemberName kVarNode = OV3_MEMBER_NAME( "m_nVarDocNodeID" );
constexpr COV3MemberName kPrevious = OV3_MEMBER_NAME( "m_prevValue" );
constexpr COV3MemberName kCurrent = OV3_MEMBER_NAME( "m_curValue" );
constexpr COV3MemberName kBlackboard = OV3_MEMBER_NAME( "m_BlackboardResourceName" );
constexpr COV3MemberName kListener = OV3_MEMBER_NAME( "m_hListenerInstance" );

// The index is the numeric result, so the order matters: 0 is "Succeeded" and 3 is
// "OngoingNotify". Moving a name changes the meaning of saved events.
const char *const kResultNames[] = { "Succeeded", "Canceled", "Failed", "OngoingNotify" };

// An absent member gives 0. Any other node goes through the checked read, which gets the context.
int32_t ReadInt32( COV3TransferLoadContext &ctx, const COV3MemberName &name )
{
	int32_t nValue = 0;
	OV3WithMember( ctx, name, [ & ]( Orvane3 *pNode ) { nValue = pNode->IsNull() ? 0 : pNode->GetInt32Checked( &ctx ); } );
	return nValue;
}

// A node that isn't a string, the null node included, gives the symbol of the empty text, so the
// old value never survives a load.
void ReadSymbol( COV3TransferLoadContext &ctx, const COV3MemberName &name, ZeltoSymbol_t &symbol )
{
	OV3WithMember( ctx, name, [ & ]( Orvane3 *pNode ) { symbol = ZeltoSymbol_t( pNode->IsString() ? pNode->GetString() : "" ); } );
}

void WriteSymbol( COV3TransferSaveContext &ctx, const COV3MemberName &name, const ZeltoSymbol_t &symbol )
{
	const char *pszText = symbol.String();
	ctx.AddMemberString( name, pszText ? pszText : "" );
}

// The reader may be a free function or a member function of the object, as the handle and variant
// loaders below show.
template <typename T, typename Reader> void ReadNested( COV3TransferLoadContext &ctx, const COV3MemberName &name, T &object, Reader &&reader )
{
	OV3WithMember( ctx, name, [ & ]( Orvane3 *pNode ) { OV3LoadNested( ctx, pNode, object, reader ); } );
}

// The id is wrapped in a graph handle so that it goes through the handle's own nested saver;
// LoadGraphID unwraps it the same way.
void SaveGraphID( COV3TransferSaveContext &ctx, const COV3MemberName &name, uint32_t nID )
{
	const ZeltoGraphHandle_t handle = { nID };
	ZeltoSaveGraphHandleNested( ctx, &handle, ctx.AddMember( name ) );
}

uint32_t LoadGraphID( COV3TransferLoadContext &ctx, const COV3MemberName &name )
{
	// Starts at 0, the id that names no instance, so a handle the loader leaves untouched makes
	// the event's Execute return false.
	ZeltoGraphHandle_t handle = { 0 };
	OV3WithMember( ctx, name, [ & ]( Orvane3 *pNode ) { ZeltoLoadGraphHandleNested( ctx, pNode, handle ); } );
	return handle.m_nGraphID;
}

// A value's node starts as null, while cursor handles and resume points start as empty tables.
void SaveValue( COV3TransferSaveContext &ctx, const COV3MemberName &name, const CZeltoVariant &value )
{
	OV3SaveNested( ctx, &value, ctx.AddMember( name ), OV3PrepareNull, &CZeltoVariant::SaveToOV3 );
}

void LoadValue( COV3TransferLoadContext &ctx, const COV3MemberName &name, CZeltoVariant &value )
{
	ReadNested( ctx, name, value, &CZeltoVariant::LoadFromOV3 );
}

} // namespace

// The derived events call this first, so the clock scope comes before their own members.
void ZeltoSystemEventBase_t::Save( COV3TransferSaveContext &ctx ) const { WriteSymbol( ctx, kClockScope, m_ClockScopeID ); }

void ZeltoSystemEventBase_t::Load( COV3TransferLoadContext &ctx ) { ReadSymbol( ctx, kClockScope, m_ClockScopeID ); }

// A known result is written by name, another as a plain number: 2 becomes "Failed", 7 stays 7.
// Load accepts both forms.
void ZeltoSystemEventCursorResult_t::Save( COV3TransferSaveContext &ctx ) const
{
	ZeltoSystemEventBase_t::Save( ctx );
	OV3AddMemberNested( ctx, kObserver, &m_hObserver, OV3PrepareEmptyTable, &ZeltoSaveCursorHandle );
	ctx.AddMemberInt32( kSubject, m_nSubject );
	if ( m_nResult >= 0 && m_nResult < int32_t( sizeof( kResultNames ) / sizeof( kResultNames[ 0 ] ) ) )
		ctx.AddMemberString( kResult, kResultNames[ m_nResult ] );
	else
		ctx.AddMemberInt32( kResult, m_nResult );
}

void ZeltoSystemEventCursorResult_t::Load( COV3TransferLoadContext &ctx )
{
	ZeltoSystemEventBase_t::Load( ctx );
	ReadNested( ctx, kObserver, m_hObserver, &ZeltoLoadCursorHandle );
	m_nSubject = ReadInt32( ctx, kSubject );
	OV3WithMember( ctx, kResult, [ & ]( Orvane3 *pNode ) {
		// Names are compared exactly, case included: "Failed" stops at n = 2. A node that isn't a
		// string skips the loop and is read as a number below.
		for ( int n = 0; pNode->IsString() && n < int( sizeof( kResultNames ) / sizeof( kResultNames[ 0 ] ) ); ++n )
		{
			if ( strcmp( pNode->GetString(), kResultNames[ n ] ) == 0 )
			{
				m_nResult = n;
				// Leaves only the lambda; without it the numeric read below would overwrite the
				// result just found.
				return;
			}
		}
		m_nResult = pNode->IsNull() ? 0 : pNode->GetInt32CheckedDefaultFlags( &ctx );
	} );
}

void ZeltoSystemEventYieldResume_t::Save( COV3TransferSaveContext &ctx ) const
{
	ZeltoSystemEventBase_t::Save( ctx );
	OV3AddMemberNested( ctx, kCursor, &m_hCursor, OV3PrepareEmptyTable, &ZeltoSaveCursorHandle );
	// The resume point is saved through its base class, so only that part of it reaches the
	// document. Load casts to the same base and must stay in step.
	OV3AddMemberNested( ctx, kResumePoint, static_cast<const CZelto_OutflowConnection *>( &m_ResumePoint ), OV3PrepareEmptyTable,
		&CZelto_OutflowConnection::SaveToOV3 );
}

void ZeltoSystemEventYieldResume_t::Load( COV3TransferLoadContext &ctx )
{
	ZeltoSystemEventBase_t::Load( ctx );
	ReadNested( ctx, kCursor, m_hCursor, &ZeltoLoadCursorHandle );
	ReadNested( ctx, kResumePoint, static_cast<CZelto_OutflowConnection &>( m_ResumePoint ), &CZelto_OutflowConnection::LoadFromOV3 );
}

// Both values travel with the event, so after a load Execute can still pass on the old and the new
// one without asking the variable.
void ZeltoSystemEventObservableVariableSourceChanged_t::Save( COV3TransferSaveContext &ctx ) const
{
	ZeltoSystemEventBase_t::Save( ctx );
	SaveGraphID( ctx, kInstance, m_hInstance );
	ctx.AddMemberInt32( kVarNode, m_nVarDocNodeID );
	SaveValue( ctx, kPrevious, m_prevValue );
	SaveValue( ctx, kCurrent, m_curValue );
}

void ZeltoSystemEventObservableVariableSourceChanged_t::Load( COV3TransferLoadContext &ctx )
{
	ZeltoSystemEventBase_t::Load( ctx );
	m_hInstance = LoadGraphID( ctx, kInstance );
	m_nVarDocNodeID = ReadInt32( ctx, kVarNode );
	LoadValue( ctx, kPrevious, m_prevValue );
	LoadValue( ctx, kCurrent, m_curValue );
}

// Unlike the source event, this one carries the blackboard's resource name, and its handle names
// the listening instance.
void ZeltoSystemEventObservableVariableListenerNotify_t::Save( COV3TransferSaveContext &ctx ) const
{
	ZeltoSystemEventBase_t::Save( ctx );
	WriteSymbol( ctx, kBlackboard, m_BlackboardResourceName );
	SaveGraphID( ctx, kListener, m_hListenerInstance );
	ctx.AddMemberInt32( kVarNode, m_nVarDocNodeID );
	SaveValue( ctx, kPrevious, m_prevValue );
	SaveValue( ctx, kCurrent, m_curValue );
}

void ZeltoSystemEventObservableVariableListenerNotify_t::Load( COV3TransferLoadContext &ctx )
{
	ZeltoSystemEventBase_t::Load( ctx );
	ReadSymbol( ctx, kBlackboard, m_BlackboardResourceName );
	m_hListenerInstance = LoadGraphID( ctx, kListener );
	m_nVarDocNodeID = ReadInt32( ctx, kVarNode );
	LoadValue( ctx, kPrevious, m_prevValue );
	LoadValue( ctx, kCurrent, m_curValue );
}

// Writes the class name first, then lets the virtual Save add the members to the pushed node. The
// loader picks the type by that name, so GetEventClassName must return a name it knows.
void ZeltoSaveSystemEvent( COV3TransferSaveContext &ctx, const ZeltoSystemEventBase_t &event, Orvane3 *pNode )
{
	OV3MakeClassNode( pNode, OV3_CLASS_NODE_WITH_NAME, event.GetEventClassName() );
	ctx.PushNode( pNode );
	if ( ctx.CheckDepthLimit() )
		event.Save( ctx );
	// Pops even when the depth limit stopped the save, to match the push above.
	ctx.PopNode();
	// A failed save leaves null, not a half-written table; ZeltoLoadSystemEvent reads null as no
	// event.
	if ( !ctx.IsOk() )
		pNode->SetNull();
}

// Null comes back silently for a missing or null node, and with an error for a missing or unknown
// class. Otherwise the result is a new event, which the caller has to delete.
ZeltoSystemEventBase_t *ZeltoLoadSystemEvent( COV3TransferLoadContext &ctx, Orvane3 *pNode )
{
	if ( !pNode || pNode->IsNull() )
		return nullptr;
	// A node that isn't a table is treated like a table without a class and ends in the same
	// error.
	const Orvane3 *pClass = pNode->IsTable() ? pNode->FindMember( g_OV3ClassMemberName ) : nullptr;
	const char *pszClass = pClass && pClass->IsString() ? pClass->GetString() : "";
	if ( !*pszClass )
	{
		DebugPrintOV3( pNode );
		ctx.ReportError( "Tried to load a polymorphic pointer with no '%s' key", OV3_CLASS_MEMBER_NAME );
		return nullptr;
	}
	ZeltoSystemEventBase_t *pEvent = nullptr;
	// Class names match ignoring case. A new event type needs its own branch here, or its saved
	// events fail to load.
	if ( V_stricmp_fast( pszClass, "ZeltoSystemEventCursorResult_t" ) == 0 )
		pEvent = new ZeltoSystemEventCursorResult_t;
	else if ( V_stricmp_fast( pszClass, "ZeltoSystemEventYieldResume_t" ) == 0 )
		pEvent = new ZeltoSystemEventYieldResume_t;
	else if ( V_stricmp_fast( pszClass, "ZeltoSystemEventObservableVariableSourceChanged_t" ) == 0 )
		pEvent = new ZeltoSystemEventObservableVariableSourceChanged_t;
	else if ( V_stricmp_fast( pszClass, "ZeltoSystemEventObservableVariableListenerNotify_t" ) == 0 )
		pEvent = new ZeltoSystemEventObservableVariableListenerNotify_t;
	else
	{
		ctx.ReportError( "Failed to allocate an instance of class '%s'", pszClass );
		return nullptr;
	}
	ctx.PushNode( pNode );
	// Past the depth limit Load is skipped, yet the event is still returned, with its members as
	// constructed.
	if ( ctx.CheckDepthLimit() )
		pEvent->Load( ctx );
	ctx.PopNode();
	return pEvent;
}
