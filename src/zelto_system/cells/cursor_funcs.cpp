// The cursor functions: their parameters, bodies and registration.
#include "zelto_system/cells/cursor_funcs.h"

#include "kovo0/utlstring.h"
#include "zelto_system/cells/tag_wait_cells.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/schema_enum_traits.h"

namespace
{

const char *const kLibraryDescription = "Library for interacting with zelto cursors.";
// A metadata entry holds the address of the string pointer, not the string itself, which is why
// each text here has its own named pointer with static lifetime.
const SchemaMetadataEntry_t kLibraryMetadata[] = { { "MPropertyDescription", &kLibraryDescription } };

} // namespace

template <> struct ZeltoReflection<CZeltoCursorFuncs> : ZeltoSchemaOnlyReflection<CZeltoCursorFuncs>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kLibraryMetadata;
	// Counted by hand: another entry in kLibraryMetadata needs this number raised too.
	static constexpr int32_t kMetadataCount = 1;
};

ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoCursorFuncs );

namespace
{

// ---- Parameters ----

const char *const kTagNameDescription =
	"A string associated with this Cursor, to use later for remote Kill or Wait requests. Cursors can have any number of Tags associated with them.";
const char *const kTagValueDescription =
	"Optional. Type 'Any'. An associated value, e.g. the Entity Handle which is responsible for this Cursor. The Tag is defined by the unique "
	"combination of Name and Value.";
const char *const kInheritDescription = "If this cursor spawns other work via Fire And Forget, should this Tag be inherited?";

const ZeltoBindingMetadata_t kTagNameMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kTagNameDescription } };
const ZeltoBindingMetadata_t kTagValueMetadata[] = { { ZELTO_META_ADVANCED, nullptr }, { ZELTO_META_PROPERTY_DESCRIPTION, &kTagValueDescription } };
const ZeltoBindingMetadata_t kInheritMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kInheritDescription }, { ZELTO_META_ADVANCED, nullptr } };
const ZeltoBindingMetadata_t kAdvanced[] = { { ZELTO_META_ADVANCED, nullptr } };

// Indexes into the Params() table, whose entries must stand in this order. The first three are
// also argument positions: functions whose list starts at PARAM_TAG_NAME read name, value and
// bInherit at 0, 1 and 2. PARAM_KILL_PRIORITY (3) is a table index only, because both kill
// functions take the priority at another position.
enum CursorFuncParam_t
{
	PARAM_TAG_NAME,
	PARAM_TAG_VALUE,
	PARAM_INHERIT,
	PARAM_KILL_PRIORITY,
	PARAM_COUNT,
};

// Every parameter a function of the library takes, in one table built on first use.
const ZeltoBindingParam_t *Params()
{
	// Static because the parameter lists point straight into it and must stay valid after they are
	// handed out. A new entry goes at the place of its enumerator, else ParamsFrom and
	// KillWithTagParams pick the wrong parameter.
	static const struct Table_t
	{
		ZeltoBindingParam_t m_Params[ PARAM_COUNT ];
		Table_t()
			: m_Params{
				  { OV3_MEMBER_NAME( "pTagName" ), CZeltoValueFullType( ZVAL_STRING ), CZeltoVariant(), 1, kTagNameMetadata, nullptr },
				  { OV3_MEMBER_NAME( "tagValue" ), CZeltoValueFullType( ZVAL_VARIANT ), EmptyVariantValue(), 2, kTagValueMetadata, nullptr },
				  { OV3_MEMBER_NAME( "bInherit" ), CZeltoValueFullType( ZVAL_BOOL ), BoolValue( false ), 2, kInheritMetadata, nullptr },
				  { OV3_MEMBER_NAME( "nKillPriority" ), PriorityType(), PriorityValue( ZeltoCursorCancelPriority_t::HardCancel ), 1, kAdvanced, nullptr },
			  }
		{
		}
		static CZeltoValueFullType PriorityType() { return CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "ZeltoCursorCancelPriority_t" ); }
		// The default of tagValue: a call that gives only a name works with the tag of that name
		// and an empty value.
		static CZeltoVariant EmptyVariantValue()
		{
			// A variant that holds a variant holding nothing.
			CZeltoVariant value;
			value.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
			return value;
		}
		static CZeltoVariant BoolValue( bool bValue )
		{
			CZeltoVariant value;
			// The type is set before the data pointer is taken, since the write that follows
			// treats the storage as a bool.
			value.SetType( CZeltoValueFullType( ZVAL_BOOL ) );
			*static_cast<bool *>( value.GetDataPointer() ) = bValue;
			return value;
		}
		// The enum default is stored as 64 bits whatever the width of the enum itself, and
		// KillPriority reads an int64_t back. The two have to change together.
		static CZeltoVariant PriorityValue( ZeltoCursorCancelPriority_t nPriority )
		{
			CZeltoVariant value;
			value.SetType( PriorityType() );
			*static_cast<int64_t *>( value.GetDataPointer() ) = int64_t( nPriority );
			return value;
		}
	} s_Table;
	return s_Table.m_Params;
}

// The parameters of each function: a run of the table (the lists are built from it, once).
template <int nFirst, int nCount> ZeltoBindingParamList_t ParamsFrom()
{
	// Serves only parameters that are neighbours in the table: <PARAM_TAG_NAME, 2> gives name and
	// value, <PARAM_TAG_NAME, 3> adds bInherit. Nothing is copied, the list is a count and a
	// pointer into the table.
	return ZeltoBindingParamList_t{ nCount, Params() + nFirst };
}

// The priority is the sole parameter of this list, so the function that uses it reads argument 0.
ZeltoBindingParamList_t KillPriorityOnly()
{
	return ZeltoBindingParamList_t{ 1, Params() + PARAM_KILL_PRIORITY };
}

// name, value, priority: the kill takes the tag and the priority, not bInherit between them.
ZeltoBindingParamList_t KillWithTagParams()
{
	// A list is one unbroken array, and in the table bInherit lies between the value and the
	// priority. The three entries are therefore copied into an array of their own, where the
	// priority lands at position 2.
	static const struct List_t
	{
		ZeltoBindingParam_t m_Params[ 3 ];
		List_t() : m_Params{ Params()[ PARAM_TAG_NAME ], Params()[ PARAM_TAG_VALUE ], Params()[ PARAM_KILL_PRIORITY ] } {}
	} s_List;
	return ZeltoMakeBindingParamList( s_List.m_Params );
}

// The name and type declared here are the ones SetBoolResult prepares its return value with; a
// change to either belongs in both places.
ZeltoBindingParamList_t BoolResult()
{
	static const ZeltoBindingParam_t s_Result[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_BOOL ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Result );
}

// ---- Arguments ----

const char *TagName( const CZeltoArgumentFrame *pArguments )
{
	const CUtlString *pName = pArguments ? static_cast<const CUtlString *>( pArguments->GetArgumentValue( PARAM_TAG_NAME ) ) : nullptr;
	// A missing frame, argument or string reads as the empty name, so callers get a non-null
	// pointer. Otherwise it points into the argument's own string and is good only while the frame
	// keeps that argument.
	return pName && pName->Get() ? pName->Get() : "";
}

// A copy of the tag value: the variant's content.
CZeltoVariant TagValue( const CZeltoArgumentFrame *pArguments )
{
	const CZeltoVariant *pValue = pArguments ? static_cast<const CZeltoVariant *>( pArguments->GetArgumentValue( PARAM_TAG_VALUE ) ) : nullptr;
	return pValue ? *pValue : CZeltoVariant();
}

// i is the priority's position in the calling function's own list (2 for KillCursorsWithTag, 0 for
// KillAllOtherCursors), not PARAM_KILL_PRIORITY. An argument that was not given means HardCancel,
// the same as the declared default.
ZeltoCursorCancelPriority_t KillPriority( const CZeltoArgumentFrame *pArguments, int i )
{
	const int64_t *pValue = pArguments ? static_cast<const int64_t *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pValue ? ZeltoCursorCancelPriority_t( *pValue ) : ZeltoCursorCancelPriority_t::HardCancel;
}

// A caller that passes no result frame simply gets no answer; the function has still run.
void SetBoolResult( CZeltoArgumentFrame *pResults, bool bValue )
{
	if ( pResults )
		*static_cast<bool *>( pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_BOOL ) ) ) = bValue;
}

// The cursor comes from the host set, not from the cursor parameter, which ZELTO_CURSOR_FUNC
// leaves unnamed. pHosts, its cursor host and the cursor must all exist, as the callers use the
// result directly; the bindings ask for a cursor with ZELTO_BINDING_REQUIRES_CURSOR.
CZeltoExecCursor *CallingCursor( const ZeltoHostInterfaceSet_t *pHosts )
{
	return pHosts->Cursor()->GetExecCursor();
}

// ---- The functions ----

#define ZELTO_CURSOR_FUNC( Name )                                                                                                         \
	int32_t Name( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments, \
		uint64_t, CZeltoArgumentFrame *pResults )

ZELTO_CURSOR_FUNC( TagCursor )
{
	// A missing bInherit counts as false, in line with its declared default.
	const bool *pbInherit = pArguments ? static_cast<const bool *>( pArguments->GetArgumentValue( PARAM_INHERIT ) ) : nullptr;
	CallingCursor( pHosts )->AddTag( TagName( pArguments ), TagValue( pArguments ), pbInherit && *pbInherit, false );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( CursorHasTag )
{
	SetBoolResult( pResults, CallingCursor( pHosts )->HasTag( TagName( pArguments ), TagValue( pArguments ) ) );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( AnyOtherCursorsHaveTag )
{
	// Only yielded cursors are searched, and no node is left out of the search. Without an
	// instance the list stays empty and the answer is false.
	CUtlVector<ZeltoCursorHandle_t> handles;
	if ( pInstance )
		pInstance->FindYieldedCursorsWithTag( TagName( pArguments ), TagValue( pArguments ), ZELTO_NO_NODE_TO_SKIP, handles );
	SetBoolResult( pResults, !handles.IsEmpty() );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( KillCursorsWithTag )
{
	// Position 2 follows from KillWithTagParams: name 0, value 1, priority 2.
	if ( pInstance )
		pInstance->CancelCursorsWithTag( TagName( pArguments ), TagValue( pArguments ), KillPriority( pArguments, 2 ), ZELTO_NO_NODE_TO_SKIP );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( KillAllOtherCursors )
{
	// The handles are gathered in full before the first cancel, so cursors that end or appear
	// while the cancels run do not disturb the walk. Without an instance the list is empty and
	// nothing is cancelled.
	CUtlVector<ZeltoCursorHandle_t> handles;
	if ( pInstance )
		pInstance->GetYieldedCursorHandles( handles );
	ZeltoApplyCursorCancel( handles, KillPriority( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( RemoveTagFromCursor )
{
	CallingCursor( pHosts )->RemoveTag( TagName( pArguments ), TagValue( pArguments ) );
	return ZELTO_INVOKE_OK;
}

ZELTO_CURSOR_FUNC( KillThisCursorAndCancel )
{
	// The cursor ends as Canceled, yet the call itself still answers ZELTO_INVOKE_OK: the return
	// value speaks of the invocation, not of the cursor's result.
	CallingCursor( pHosts )->Complete( ZeltoCursorExecResult_t::Canceled );
	return ZELTO_INVOKE_OK;
}

#undef ZELTO_CURSOR_FUNC

// Shared by all seven bindings, the two that only ask a question included, so a flag changed here
// changes the whole library.
constexpr uint64_t kCursorFunction = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

const char *const kTagIcon = "tools/images/zelto_editor/cursor_tag.png";
const char *const kKillWithTagIcon = "tools/images/zelto_editor/kill_cursor_with_tag.png";
const char *const kKillIcon = "tools/images/zelto_editor/cursor_kill.png";
const char *const kControlFlowNode = "{ className = 'IsControlFlowNode' }";
// Used by the two functions that change the cursor's tags. The tag queries take kTagMetadata,
// which has the same icon but no canvas item spec.
const ZeltoBindingMetadata_t kTagFlowMetadata[] = { { ZELTO_META_EDITOR_HEADER_ICON, &kTagIcon }, { ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &kControlFlowNode } };
const ZeltoBindingMetadata_t kTagMetadata[] = { { ZELTO_META_EDITOR_HEADER_ICON, &kTagIcon } };
const ZeltoBindingMetadata_t kKillWithTagMetadata[] = { { ZELTO_META_EDITOR_HEADER_ICON, &kKillWithTagIcon } };
const ZeltoBindingMetadata_t kKillMetadata[] = { { ZELTO_META_EDITOR_HEADER_ICON, &kKillIcon } };

} // namespace

// Parameter and result lists are given as functions, so the tables behind them are built when a
// list is asked for and not during static initialisation. The number before each metadata array is
// its length, written by hand: 2 for kTagFlowMetadata, 1 for the others. A null in place of a list
// function means no parameters or no results.
const ZeltoFunctionBinding_t g_CZeltoCursorFuncs_Bindings[ 7 ] = {
	{ "CZeltoCursorFuncs::TagCursor", "Tag Cursor", "Save a named value of any type on the cursor.", &ParamsFrom<PARAM_TAG_NAME, 3>, nullptr, 2,
		kTagFlowMetadata, kCursorFunction, 0, &TagCursor },
	{ "CZeltoCursorFuncs::CursorHasTag", "Cursor Has Tag", "Check if the cursor already has the given tag.", &ParamsFrom<PARAM_TAG_NAME, 2>,
		&BoolResult, 1, kTagMetadata, kCursorFunction, 0, &CursorHasTag },
	{ "CZeltoCursorFuncs::AnyOtherCursorsHaveTag", "Any Other Cursors Have Tag", "Check if any yielded cursors on the graph already have the given tag.",
		&ParamsFrom<PARAM_TAG_NAME, 2>, &BoolResult, 1, kTagMetadata, kCursorFunction, 0, &AnyOtherCursorsHaveTag },
	{ "CZeltoCursorFuncs::KillCursorsWithTag", "Kill Cursors With Tag", "Find all the yielded cursors on this graph with the matching tag and cancel them.",
		&KillWithTagParams, nullptr, 1, kKillWithTagMetadata, kCursorFunction, 0, &KillCursorsWithTag },
	{ "CZeltoCursorFuncs::KillAllOtherCursors", "Kill All Other Cursors", "Find all the yielded cursors on this graph and cancel them.", &KillPriorityOnly,
		nullptr, 1, kKillMetadata, kCursorFunction, 0, &KillAllOtherCursors },
	{ "CZeltoCursorFuncs::RemoveTagFromCursor", "Remove Tag From Cursor",
		"Remove the given tag from this cursor. If other cursors are waiting on us, they will resume.", &ParamsFrom<PARAM_TAG_NAME, 2>, nullptr, 2,
		kTagFlowMetadata, kCursorFunction, 0, &RemoveTagFromCursor },
	{ "CZeltoCursorFuncs::KillThisCursorAndCancel", "Kill This Cursor And Cancel",
		"Optional. After taking an OnCanceled outflow, signal to any observers that this cursor is now canceled. Equivalent to not handling the original "
		"cancel outflow. If you don't use this, handling OnCanceled will be treated as success.",
		nullptr, nullptr, 1, kKillMetadata, kCursorFunction, 0, &KillThisCursorAndCancel },
};

ZeltoBindingParamList_t ZeltoCursorTagParams() { return ParamsFrom<PARAM_TAG_NAME, 2>(); }

void ZeltoCursorTagCells_Register()
{
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before the work starts, so a call that comes back here during registration returns at
	// once.
	s_bDone = true;
	// Static because registration is given its address, which has to outlive this call. The
	// binding count follows the array.
	static ZeltoFunctionBindingRegistration_t s_Library = { nullptr, "BaseDomain", 0, int32_t( std::size( g_CZeltoCursorFuncs_Bindings ) ),
		g_CZeltoCursorFuncs_Bindings, 0, nullptr, "CZeltoCursorFuncs", 0, 0, 0 };
	ZeltoRegisterFunctionBindings( &s_Library );
	ZeltoTagWaitCells_Register();
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
}
