// The requirement cells: their members, instance state and criteria records (reflected), the checks, the limit's
// commit, the limit rule the selectors apply, and the registration of the requirement and selector cells.
#include "zelto_system/cells/requirement_cells.h"

#include <cstdint>

#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/cell_arguments.h"
#include "zelto_system/cells/selector_cells.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/runtime/cursor_requirement_store.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/values/schema_enum_traits.h"

namespace
{
const char *const kLimitFriendlyName = "Limit Count";
const char *const kLimitDescription = "Skip this node after the limit. Check Type does not apply, the limit will always be checked.";

const SchemaMetadataEntry_t kLimitMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_LimitCount ),
	{ "MPropertyFriendlyName", &kLimitFriendlyName },
	{ "MPropertyDescription", &kLimitDescription },
};
// An entry without a value: its presence on m_nLimitCount is the whole message.
const SchemaMetadataEntry_t kLimitCountFieldMetadata[] = { { "MPropertyFlattenIntoParentRow", nullptr } };
} // namespace

// m_nLimitCount is the one member described; the running count is left out because it belongs to
// InstanceState_t, not to the cell.
template <>
struct ZeltoReflection<CZeltoCell_LimitCount> : ZeltoCellReflection<CZeltoCell_LimitCount, CZeltoCell_BaseRequirement>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kLimitMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kLimitMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_nLimitCount, kLimitCountFieldMetadata ) }; }
};

// The count is reflected as a record, while the criteria below use the schema-only form: the count
// is saved with the graph instance, whereas criteria are held on a cursor only until a selector
// releases them.
template <> struct ZeltoReflection<CZeltoCell_LimitCount::InstanceState_t> : ZeltoRecordReflection<CZeltoCell_LimitCount::InstanceState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nCurrentCount ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_LimitCount::Criteria_t> : ZeltoSchemaOnlyReflection<CZeltoCell_LimitCount::Criteria_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_bLimitCountPasses ) }; }
};

// No members are listed because the cell holds no setting; the boolean it stores arrives as an
// argument of its check.
template <>
struct ZeltoReflection<CZeltoCell_IsRequirementValid> : ZeltoCellReflection<CZeltoCell_IsRequirementValid, CZeltoCell_BaseRequirement>
{
};

template <>
struct ZeltoReflection<CZeltoCell_IsRequirementValid::Criteria_t> : ZeltoSchemaOnlyReflection<CZeltoCell_IsRequirementValid::Criteria_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_bIsValid ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_LimitCount )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_LimitCount::InstanceState_t, CZeltoCell_LimitCount_InstanceState_t, "CZeltoCell_LimitCount::InstanceState_t" )
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS_AS( CZeltoCell_LimitCount::Criteria_t, CZeltoCell_LimitCount_Criteria_t, "CZeltoCell_LimitCount::Criteria_t" );
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_IsRequirementValid )
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS_AS( CZeltoCell_IsRequirementValid::Criteria_t, CZeltoCell_IsRequirementValid_Criteria_t,
	"CZeltoCell_IsRequirementValid::Criteria_t" );

// The cells' GetRequirementStateClassName and the selectors' searches all take the name from here,
// so a record is looked up under the same name its cell gives for it.
const char *ZeltoRequirementStateClassName( const SchemaClassInfo_t &description )
{
	// The binding's name wins once there is a binding; before that the description's own name is
	// used, so the result can be a different pointer before and after the binding is set.
	return description.m_pBinding ? description.m_pBinding->m_pszName : description.m_pszName;
}

// ---- Criteria records ----

void *CZeltoCell_LimitCount::CreateRequirementState() const { return new Criteria_t(); }

const char *CZeltoCell_LimitCount::GetRequirementStateClassName() const
{
	return ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_LimitCount_Criteria_t );
}

// The cast restores the type that CreateRequirementState allocated; deleting through a void
// pointer would be undefined behavior.
void CZeltoCell_LimitCount::DestroyRequirementState( void *pState ) const { delete static_cast<Criteria_t *>( pState ); }

void *CZeltoCell_IsRequirementValid::CreateRequirementState() const { return new Criteria_t(); }

const char *CZeltoCell_IsRequirementValid::GetRequirementStateClassName() const
{
	return ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_IsRequirementValid_Criteria_t );
}

// Must name this cell's own Criteria_t: the limit cell has a different type of the same short
// name.
void CZeltoCell_IsRequirementValid::DestroyRequirementState( void *pState ) const { delete static_cast<Criteria_t *>( pState ); }

// ---- The limit rule ----

bool ZeltoCheckLimitCountRequirement( CZeltoExecCursor &cursor, const OutflowWithRequirements_t &outflow )
{
	// Receives bare pointers to the records. This function deletes none of them; the selectors
	// hand them back through ReleaseRequirementStates.
	CUtlVector<void *> states;
	cursor.FindRequirementObjects( outflow, ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_LimitCount_Criteria_t ), states );
	// An outflow without a limit record is unlimited, and nothing is reported for it.
	if ( states.Count() == 0 )
		return true;
	const bool bPasses = static_cast<const CZeltoCell_LimitCount::Criteria_t *>( states[ 0 ] )->m_bLimitCountPasses;
	// The record does not know its node, so the id is looked up in the store by the record's
	// address. This has to happen before the selector releases the states.
	cursor.ReportRequirementResult( ZeltoRequirementStateNodeID( cursor.GetRequirementStore(), states[ 0 ] ), bPasses );
	return bPasses;
}

// ---- Inflows ----

namespace
{

// Compares the steps committed so far with the limit and stores the answer as a record; the count
// itself changes only in LimitCommitStep. With m_nLimitCount 2, counts 0 and 1 pass and count 2
// fails.
int32_t LimitCheckRequirement( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_LimitCount &cell = *static_cast<const CZeltoCell_LimitCount *>( pObject );
	// Null when the instance has no state for this cell; the count is then read as 0, so a limit
	// of 1 or more passes while a limit of 0 still fails, since 0 < 0 is false.
	const CZeltoCell_LimitCount::InstanceState_t *pState = ZeltoCellInstanceState( cell, pCursor->GetGraphInstance() );
	// Without a record there is nowhere to write the answer, and the inflow still reports success.
	if ( auto *pCriteria = static_cast<CZeltoCell_LimitCount::Criteria_t *>( pCursor->StoreRequirementObject( &cell ) ) )
		pCriteria->m_bLimitCountPasses = ( pState ? pState->m_nCurrentCount : 0 ) < cell.m_nLimitCount;
	return ZELTO_INVOKE_OK;
}

// Counts one step for the whole graph instance, whichever cursor takes it. It does not compare
// against the limit, so the count can go past m_nLimitCount if commits arrive without a passing
// check.
int32_t LimitCommitStep( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_LimitCount &cell = *static_cast<const CZeltoCell_LimitCount *>( pObject );
	CZeltoCell_LimitCount::InstanceState_t *pState = ZeltoCellInstanceState( cell, pCursor->GetGraphInstance() );
	// Stopping at INT32_MAX avoids signed overflow, which is undefined in C++. At that value the
	// check's "count < limit" is false for every int32_t limit, so a saturated count can't pass
	// again.
	if ( pState && pState->m_nCurrentCount < INT32_MAX )
		++pState->m_nCurrentCount;
	return ZELTO_INVOKE_OK;
}

// Turns the inflow's boolean argument into a criteria record; the selectors later count it as one
// validity rule.
int32_t ValidCheckRequirement( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_IsRequirementValid &cell = *static_cast<const CZeltoCell_IsRequirementValid *>( pObject );
	// The record starts out as true, so this write is what lets the requirement fail.
	if ( auto *pCriteria = static_cast<CZeltoCell_IsRequirementValid::Criteria_t *>( pCursor->StoreRequirementObject( &cell ) ) )
		pCriteria->m_bIsValid = ZeltoBoolArgument( pArguments, 0, false );
	return ZELTO_INVOKE_OK;
}

// The one entry is the argument ValidCheckRequirement reads at position 0; an entry inserted
// before it would shift that position.
ZeltoBindingParamList_t IsValidArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "m_bIsValid" ), CZeltoValueFullType( ZVAL_BOOL ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

// These marks, not the display names, tell an inflow that checks from one that commits. Both
// cells' checks share the first.
const ZeltoBindingMetadata_t kCheckMetadata[] = { { ZELTO_META_REQUIREMENT_CHECK, nullptr } };
const ZeltoBindingMetadata_t kCommitMetadata[] = { { ZELTO_META_REQUIREMENT_COMMIT, nullptr } };

// Both handlers use pCursor without testing it for null, so they depend on the cursor requirement
// declared here.
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

const ZeltoFunctionBinding_t g_CZeltoCell_LimitCount_Bindings[ 2 ] = {
	{ "CZeltoCell_LimitCount::CheckRequirement", "Check Requirement", "", nullptr, nullptr, 1, kCheckMetadata, kCursorFlow, 0, &LimitCheckRequirement },
	{ "CZeltoCell_LimitCount::CommitStep", "Commit Step", "", nullptr, nullptr, 1, kCommitMetadata, kCursorFlow, 0, &LimitCommitStep },
};

// The argument getter is set when the unit registers.
ZeltoFunctionBinding_t g_CZeltoCell_IsRequirementValid_Bindings[ 1 ] = {
	{ "CZeltoCell_IsRequirementValid::CheckRequirement", "Check Requirement", "", nullptr, nullptr, 1, kCheckMetadata, kCursorFlow, 1,
		&ValidCheckRequirement },
};

// Registers the selectors along with the requirement cells, since the selectors are of use only
// with the records these checks leave.
void ZeltoRequirementCells_Register()
{
	// Static so that the registrations outlive this call; each is passed to ZeltoRegisterCell as a
	// modifiable reference.
	static ZeltoCellRegistration_t s_Cells[] = {
		ZeltoBaseDomainCell( "CZeltoCell_LimitCount", g_CZeltoCell_LimitCount_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_IsRequirementValid", g_CZeltoCell_IsRequirementValid_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_InlineNodeSkipSelector", g_CZeltoCell_InlineNodeSkipSelector_Bindings ),
		ZeltoBaseDomainCell( "CZeltoCell_PickBestOutflowSelector", g_CZeltoCell_PickBestOutflowSelector_Bindings ),
	};
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	for ( ZeltoCellRegistration_t &cell : s_Cells )
		ZeltoRegisterCell( cell );
	// The table is not const because of this write; until it runs, the getter in the table is
	// null.
	g_CZeltoCell_IsRequirementValid_Bindings[ 0 ].m_pfnGetArgs = &IsValidArgs;
}
