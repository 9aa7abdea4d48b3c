// The tag wait cells: their members (reflected), the check, wait and release, the cursor-state documents, the Wait
// inflows and their registration.
#include "zelto_system/cells/tag_wait_cells.h"

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/cursor_funcs.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_tag.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

// Holds a cursor back until few enough other yielded cursors of its instance carry a given tag. A
// Wait inflow settles the tag name and value and calls WaitForTag, which lets the cursor go on,
// makes it return, or yields it with the tag kept in its cursor state. Later results from the
// observed cursors reach OnObservedCursorResult, which repeats the count from that state and
// schedules the resume once it passes. The two concrete cells share this path and differ in their
// virtual answers: how many others may run, whether the passing cursor takes the tag, and how long
// it keeps it.
const char *const kControlFlowNode = "{ className = 'IsControlFlowNode' }";
const SchemaMetadataEntry_t kBaseMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_WaitForCursorsWithTagBase ),
	{ ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &kControlFlowNode },
};

// A metadata entry stores the address of the pointer, not the text itself, so each text needs a
// named pointer that lives as long as the table.
const char *const kWaitFriendlyName = "Wait For Cursors With Tag";
const char *const kWaitDescription =
	"Causes this execution cursor to wait for the completion of other cursors with the given tag. Can optionally kill the tag while waiting.";
const char *const kWaitHeaderIcon = "tools/images/zelto_editor/cursor_tag.png";
const SchemaMetadataEntry_t kWaitMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_WaitForCursorsWithTag ),
	{ "MPropertyFriendlyName", &kWaitFriendlyName },
	{ "MPropertyDescription", &kWaitDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kWaitHeaderIcon },
};

const char *const kQueueFriendlyName = "Cursor Queue";
const char *const kQueueDescription =
	"Causes each execution cursor to wait for the completion of all prior cursors that have visited this node. Use this to safely support "
	"multiple triggers to areas of the graph that take time to complete.";
const char *const kQueueHeaderIcon = "tools/images/zelto_editor/cursor_wait_zone.png";
const SchemaMetadataEntry_t kQueueMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_CursorQueue ),
	{ "MPropertyFriendlyName", &kQueueFriendlyName },
	{ "MPropertyDescription", &kQueueDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kQueueHeaderIcon },
};

// The members' editor texts.
const char *const kAllowedToWaitDescription = "Any extra waiting cursors will be terminated. -1 for infinite cursors.";
const SchemaMetadataEntry_t kAllowedToWaitMetadata[] = { { "MPropertyDescription", &kAllowedToWaitDescription } };
const char *const kTagSelfDescription =
	"Apply the same tag we're waiting on to the resulting cursor upon wait completion. Can be used to wait on our result cursor with the same tag.";
const SchemaMetadataEntry_t kTagSelfMetadata[] = { { "MPropertyDescription", &kTagSelfDescription } };
const char *const kKillPriorityDescription = "When we start waiting, how should we handle existing cursors?";
const SchemaMetadataEntry_t kKillPriorityMetadata[] = { { "MPropertyDescription", &kKillPriorityDescription } };
const char *const kParallelDescription = "Any cursors above this count will wait, up to the limit.";
const SchemaMetadataEntry_t kParallelMetadata[] = { { "MPropertyDescription", &kParallelDescription } };

} // namespace

template <>
struct ZeltoReflection<CZeltoCell_WaitForCursorsWithTagBase>
	: ZeltoCellReflection<CZeltoCell_WaitForCursorsWithTagBase, CZeltoCell_BaseYieldingInflow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kBaseMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kBaseMetadata ) );
	static constexpr auto Members()
	{
		// Both members sit in the base, so the two concrete cells get them through their reflected
		// base class and must not list them again.
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_nCursorsAllowedToWait, kAllowedToWaitMetadata ), ZELTO_MEMBER( m_WaitComplete ) };
	}
};

// Described with its name only, never created by the service and without documents of its own: the cell writes the
// name and the value beside it (SaveCursorState). The service is told the name's field type.
template <>
struct ZeltoReflection<CZeltoCell_WaitForCursorsWithTagBase::CursorState_t>
	: ZeltoSchemaOnlyReflection<CZeltoCell_WaitForCursorsWithTagBase::CursorState_t>
{
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_TagName ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_WaitForCursorsWithTag> : ZeltoCellReflection<CZeltoCell_WaitForCursorsWithTag, CZeltoCell_WaitForCursorsWithTagBase>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kWaitMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kWaitMetadata ) );
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_bTagSelfWhenComplete, kTagSelfMetadata ),
			ZELTO_MEMBER_WITH_METADATA( m_nDesiredKillPriority, kKillPriorityMetadata ) };
	}
};

template <> struct ZeltoReflection<CZeltoCell_CursorQueue> : ZeltoCellReflection<CZeltoCell_CursorQueue, CZeltoCell_WaitForCursorsWithTagBase>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kQueueMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kQueueMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_nCursorsAllowedToRunParallel, kParallelMetadata ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_WaitForCursorsWithTagBase )
SchemaClassInfo_t g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase_CursorState_t =
	ZeltoReflectedClassInfo<CZeltoCell_WaitForCursorsWithTagBase::CursorState_t>( "CZeltoCell_WaitForCursorsWithTagBase::CursorState_t",
		&ZeltoReflectedClassCallback<CZeltoCell_WaitForCursorsWithTagBase::CursorState_t> );
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_WaitForCursorsWithTag )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_CursorQueue )

// ---- The tag-wait operations ----

int32_t CZeltoCell_WaitForCursorsWithTagBase::GetOtherCursorsAllowedToRun() const { return 0; }
bool CZeltoCell_WaitForCursorsWithTagBase::ShouldTagCursorWhenComplete() const { return false; }
bool CZeltoCell_WaitForCursorsWithTagBase::ShouldRemoveTagWhenOutOfScope() const { return false; }

// The checking cursor is not part of the count it is compared with, so the limit on the others is
// one lower than the parallel count. With 1 the result is 0 and the cursor passes only when no
// other holds the tag; with 3 it still passes beside two others; with 0 the result is -1, which no
// count can meet.
int32_t CZeltoCell_CursorQueue::GetOtherCursorsAllowedToRun() const
{
	// Saturating: the lowest parallel count lets nobody pass rather than wrapping to "everybody".
	return m_nCursorsAllowedToRunParallel == INT32_MIN ? INT32_MIN : m_nCursorsAllowedToRunParallel - 1;
}

// ---- The wait ----

namespace
{

// Callers must expect null, which they take to mean that the cursor holds no state for this cell.
// The cast depends on CreateCursorState making exactly this type.
CZeltoCell_WaitForCursorsWithTagBase::CursorState_t *StateOf( const CZeltoExecCursor *pCursor, const CZeltoCell_WaitForCursorsWithTagBase *pCell )
{
	return pCursor ? static_cast<CZeltoCell_WaitForCursorsWithTagBase::CursorState_t *>( pCursor->GetCellStateAt( pCell ) ) : nullptr;
}

// Compares the cell pointer in the yield record, so it counts the waiters at this one cell.
// Cursors that passed it and yielded elsewhere do not use up a waiting place, even when they carry
// the tag.
int32_t CountYieldedAt( const CBaseZeltoGraphInstance &instance, const CZeltoCell_BaseYieldingInflow *pCell )
{
	int32_t nCount = 0;
	for ( const CZeltoExecCursor *pCursor : instance.m_YieldedCursors )
	{
		const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
		nCount += pYield && pYield->m_pYieldingCell == pCell ? 1 : 0;
	}
	return nCount;
}

} // namespace

// Searches the instance for yielded cursors with the tag, leaves the checking cursor out and
// compares the rest with the cell's limit. WaitForTag uses it first as a pure question and then to
// register; OnObservedCursorResult does both in one call.
bool CZeltoCell_WaitForCursorsWithTagBase::CheckTaggedCursors( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue,
	bool bRegister ) const
{
	CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
	// With no instance there is nobody to wait for, so the check passes.
	if ( !pInstance )
		return true;
	CUtlVector<ZeltoCursorHandle_t> handles;
	pInstance->FindYieldedCursorsWithTag( pszTagName, tagValue, ZELTO_NO_NODE_TO_SKIP, handles );
	int32_t nOthers = 0;
	// A waiting cursor may itself be yielded with the tag and turn up in the search; counting it
	// could make it wait for itself.
	for ( const ZeltoCursorHandle_t &hTagged : handles )
		nOthers += hTagged.GetCursor() != pCursor ? 1 : 0;
	// For a queue with a parallel count of 2 the limit is 1: one other tagged cursor gives 1 <= 1
	// and passes, two give 2 <= 1 and the cursor has to wait.
	if ( nOthers <= GetOtherCursorsAllowedToRun() )
		return true;
	if ( bRegister )
	{
		// Registers with each tagged cursor found, not just with the surplus ones, because
		// whichever finishes first may free the place.
		for ( const ZeltoCursorHandle_t &hTagged : handles )
		{
			if ( CZeltoExecCursor *pTagged = hTagged.GetCursor(); pTagged && pTagged != pCursor )
				CZeltoExecCursor::RegisterObserver( *pTagged, *pCursor );
		}
	}
	return false;
}

// The cell's answers decide both steps: the queue takes the tag and has it removed with the frame,
// while the plain wait takes it only if its member says so and keeps it beyond the frame.
void CZeltoCell_WaitForCursorsWithTagBase::TagWhenComplete( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue ) const
{
	if ( ShouldTagCursorWhenComplete() )
		pCursor->AddTag( pszTagName, tagValue, false, ShouldRemoveTagWhenOutOfScope() );
}

void CZeltoCell_WaitForCursorsWithTagBase::WaitForTag( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue ) const
{
	// Asks without registering, because a cursor that goes on or is turned away must not be left
	// observing others.
	if ( CheckTaggedCursors( pCursor, pszTagName, tagValue, false ) )
	{
		// The tag goes on before the jump, so it is already in place for whatever the outflow
		// runs.
		TagWhenComplete( pCursor, pszTagName, tagValue );
		pCursor->JumpToOutflow( m_WaitComplete, nullptr );
		return;
	}
	const CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance();
	// The arriving cursor has not yielded yet and is not in the count. With a limit of 2 and two
	// cursors waiting, 2 >= 2 turns it away; a limit of 0 turns away every cursor that cannot pass
	// at once, and a negative one disables the test.
	if ( m_nCursorsAllowedToWait >= 0 && pInstance && CountYieldedAt( *pInstance, this ) >= m_nCursorsAllowedToWait )
	{
		pCursor->Return();
		return;
	}
	// The yield has to come first: the state filled in below is looked up on the cursor by this
	// cell.
	pCursor->Yield( this );
	// Called for its registrations; the answer is not used, as the same question was just answered
	// with no.
	CheckTaggedCursors( pCursor, pszTagName, tagValue, true );
	if ( CursorState_t *pState = StateOf( pCursor, this ) )
	{
		// The call's arguments are gone when a result arrives later, so the state keeps what is
		// needed to repeat the search.
		pState->m_TagName = ZeltoSymbol_t( pszTagName );
		pState->m_TagValue = ZeltoCursorTagValueOf( tagValue );
	}
}

// Which cursor reported and how it ended make no difference; any result only prompts a new count.
void CZeltoCell_WaitForCursorsWithTagBase::OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t, ZeltoCursorExecResult_t ) const
{
	const CursorState_t *pState = StateOf( pCursor, this );
	if ( !pState )
		return;
	// Copies: the resume may end the cursor, and its state with it.
	const ZeltoSymbol_t name = pState->m_TagName;
	const CZeltoVariant value = pState->m_TagValue;
	const char *pszName = name.String() ? name.String() : "";
	// Registering again on failure also picks up cursors that took the tag after this one began to
	// wait, so their results are heard too.
	if ( !CheckTaggedCursors( pCursor, pszName, value, true ) )
		return;
	// Tagging must come before the resume is scheduled. Say A holds a queue with a parallel count
	// of 1 while B and C wait: when A ends, B finds no other and takes the tag, so C then counts
	// B, 1 <= 0 fails, and C stays. Tagged any later, B would be missed and both would pass.
	TagWhenComplete( pCursor, pszName, value );
	ZeltoScheduleResumeAtOutflow( pCursor, m_WaitComplete, nullptr );
}

// ---- The cursor state ----

namespace
{
// Saving and loading share these names; changing one makes the values in documents already written
// unreachable.
constexpr COV3MemberName kTagName = OV3_MEMBER_NAME( "m_TagName" );
constexpr COV3MemberName kTagValue = OV3_MEMBER_NAME( "m_TagValue" );
} // namespace

void *CZeltoCell_WaitForCursorsWithTagBase::CreateCursorState() const { return new CursorState_t(); }

// The pointer has to be cast back to the type CreateCursorState allocated, so that the destructors
// of the name and the value run.
void CZeltoCell_WaitForCursorsWithTagBase::DestroyCursorState( void *pState ) const { delete static_cast<CursorState_t *>( pState ); }

// A cursor with no state here has nothing to write, which counts as success. A null name is
// written as "", and the value gets a node of its own because it writes its type along with its
// content.
bool CZeltoCell_WaitForCursorsWithTagBase::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const
{
	const CursorState_t *pState = StateOf( pCursor, this );
	if ( !pState )
		return true;
	const char *pszName = pState->m_TagName.String();
	context.AddMemberString( kTagName, pszName ? pszName : "" );
	OV3WithCurrentNode( context, context.AddMember( kTagValue ), [ & ] { pState->m_TagValue.SaveToOV3( context ); } );
	return true;
}

// Fills a state that must already exist on the cursor; without one nothing is read and the load
// still succeeds. Only the name and value come back here, not the observer registrations.
bool CZeltoCell_WaitForCursorsWithTagBase::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const
{
	CursorState_t *pState = StateOf( pCursor, this );
	if ( !pState )
		return true;
	OV3WithMember( context, kTagName, [ & ]( Orvane3 *pName ) { ZeltoConvertSymbol( context, *pName, pState->m_TagName ); } );
	OV3WithMember( context, kTagValue, [ & ]( Orvane3 *pValue ) {
		OV3WithCurrentNode( context, pValue, [ & ] { pState->m_TagValue.LoadFromOV3( context ); } );
	} );
	return true;
}

// ---- Inflows ----

namespace
{

// A missing frame, argument or text gives "". Otherwise the pointer belongs to the string in the
// argument frame and is good only while that string is unchanged.
const char *TagNameArgument( const CZeltoArgumentFrame *pArguments )
{
	const CUtlString *pName = pArguments ? static_cast<const CUtlString *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
	return pName && pName->Get() ? pName->Get() : "";
}

int32_t WaitForCursorsWithTag( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	const char *pszName = TagNameArgument( pArguments );
	const CZeltoVariant *pValue = pArguments ? static_cast<const CZeltoVariant *>( pArguments->GetArgumentValue( 1 ) ) : nullptr;
	// Reduces the argument to the tag's inner value, so the cancel, the search and the saved state
	// all work with the same form. A missing argument gives a default variant.
	const CZeltoVariant value = pValue ? ZeltoCursorTagValueOf( *pValue ) : CZeltoVariant();
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_WaitForCursorsWithTag *pCell = static_cast<const CZeltoCell_WaitForCursorsWithTag *>( pObject );
	CZeltoExecCursor *pCursor = pHosts->Cursor()->GetExecCursor();
	// Cursors already waiting here are spared: they wait for the same tag as this one.
	if ( CBaseZeltoGraphInstance *pInstance = pCursor->GetGraphInstance() )
		pInstance->CancelCursorsWithTag( pszName, value, pCell->m_nDesiredKillPriority, pCell->m_nEditorNodeID );
	// The wait follows the cancel, so tagged cursors that the cancel ended no longer count, while
	// those still yielded with the tag are waited for like any others.
	pCell->WaitForTag( pCursor, pszName, value );
	return ZELTO_INVOKE_OK;
}

int32_t CursorQueueWait( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_CursorQueue *pCell = static_cast<const CZeltoCell_CursorQueue *>( pObject );
	CZeltoVariant value;
	// The node id as value keeps queues of one instance apart: cursors tagged by node 12 are not
	// found by the queue at node 15, though the tag name is the same.
	value.SetInt( pCell->m_nEditorNodeID );
	pCell->WaitForTag( pHosts->Cursor()->GetExecCursor(), CZeltoCell_CursorQueue::kTagName, value );
	return ZELTO_INVOKE_OK;
}

// Both inflows use the exec cursor without a null check and may yield it, so they must be bound
// with this requirement.
constexpr uint64_t kYieldingFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR;

} // namespace

// The handler reads the name at index 0 and the value at index 1, so the order in
// ZeltoCursorTagParams must stay the same.
const ZeltoFunctionBinding_t g_CZeltoCell_WaitForCursorsWithTag_Bindings[ 1 ] = {
	{ "CZeltoCell_WaitForCursorsWithTag::Wait", "Wait", "", &ZeltoCursorTagParams, nullptr, 0, nullptr, kYieldingFlow, 0, &WaitForCursorsWithTag },
};

const ZeltoFunctionBinding_t g_CZeltoCell_CursorQueue_Bindings[ 1 ] = {
	{ "CZeltoCell_CursorQueue::Wait", "Wait", "", nullptr, nullptr, 0, nullptr, kYieldingFlow, 0, &CursorQueueWait },
};

void ZeltoTagWaitCells_Register()
{
	// The registry links the nodes inside these objects by address, so they have to be static and
	// outlive the call.
	static ZeltoCellRegistration_t s_Wait = ZeltoBaseDomainCell( "CZeltoCell_WaitForCursorsWithTag", g_CZeltoCell_WaitForCursorsWithTag_Bindings );
	static ZeltoCellRegistration_t s_Queue = ZeltoBaseDomainCell( "CZeltoCell_CursorQueue", g_CZeltoCell_CursorQueue_Bindings );
	ZeltoRegisterFunctionBindings( &s_Wait.m_BindingNode );
	ZeltoRegisterFunctionBindings( &s_Queue.m_BindingNode );
	ZeltoRegisterCellClass( &s_Wait.m_ClassNode );
	ZeltoRegisterCellClass( &s_Queue.m_ClassNode );
}
