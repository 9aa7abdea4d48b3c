// The example criteria and selector cells: their members and criteria record (reflected), the check, the
// selection, and their registration.
#include "zelto_system/test_domains/example_selector_cells.h"

#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/cell_arguments.h"
#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/exec_cursor.h"

namespace
{
// The metadata tables hold the addresses of these pointers, not the texts, so the pointers
// themselves must live as long as the tables.
const char *const kCriteriaFriendlyName = "Example Criteria";
const char *const kCriteriaDescription = "An example of requirement data with ports";
const char *const kSelectorFriendlyName = "Select Example Criteria";

const SchemaMetadataEntry_t kCriteriaMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_ExampleCriteria ),
	{ "MPropertyFriendlyName", &kCriteriaFriendlyName },
	{ "MPropertyDescription", &kCriteriaDescription },
};
const SchemaMetadataEntry_t kSelectorMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_ExampleSelector ),
	{ "MPropertyFriendlyName", &kSelectorFriendlyName },
	{ "MPropertyDescription", &g_pszZeltoSelectorDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &g_pszZeltoSelectorHeaderIcon },
	{ ZELTO_META_EDITOR_CANVAS_ITEM_SPEC, &g_pszZeltoSelectorCanvasItemSpec },
};
} // namespace

template <>
struct ZeltoReflection<CZeltoCell_ExampleCriteria> : ZeltoCellReflection<CZeltoCell_ExampleCriteria, CZeltoCell_BaseRequirement>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kCriteriaMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kCriteriaMetadata ) );
};

template <> struct ZeltoReflection<CZeltoCell_ExampleCriteria::Criteria_t> : ZeltoSchemaOnlyReflection<CZeltoCell_ExampleCriteria::Criteria_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_flFloatValue1 ), ZELTO_MEMBER( m_flFloatValue2 ), ZELTO_MEMBER( m_bMyBool ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_ExampleSelector> : ZeltoCellReflection<CZeltoCell_ExampleSelector, CZeltoCell_BaseFlow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kSelectorMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kSelectorMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_OutflowList ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_ExampleCriteria )
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS_AS( CZeltoCell_ExampleCriteria::Criteria_t, CZeltoCell_ExampleCriteria_Criteria_t, "CZeltoCell_ExampleCriteria::Criteria_t" );
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_ExampleSelector )

void *CZeltoCell_ExampleCriteria::CreateRequirementState() const { return new Criteria_t(); }

// ProcessSelector asks for states by the name computed from this same schema class. If the two
// differed, stored criteria would not be found and outflows would be weighed as if they had none.
const char *CZeltoCell_ExampleCriteria::GetRequirementStateClassName() const
{
	return ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_ExampleCriteria_Criteria_t );
}

// The cast restores the type CreateRequirementState allocated; deleting through a void pointer
// would be undefined.
void CZeltoCell_ExampleCriteria::DestroyRequirementState( void *pState ) const { delete static_cast<Criteria_t *>( pState ); }

// ---- Inflows ----

namespace
{

// Positions in the argument frame. They must follow the order of CriteriaArgs, or the check reads
// one input as another.
enum : int32_t
{
	PARAM_FLOAT_VALUE_1,
	PARAM_FLOAT_VALUE_2,
	PARAM_MY_BOOL,
};

// Stores the inputs on the cursor and judges nothing: the result is ZELTO_INVOKE_OK whatever the
// values are, and also when the cursor gives no state to fill. The weighing is left to
// ProcessSelector.
int32_t CheckRequirement( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_ExampleCriteria &cell = *static_cast<const CZeltoCell_ExampleCriteria *>( pObject );
	if ( auto *pCriteria = static_cast<CZeltoCell_ExampleCriteria::Criteria_t *>( pCursor->StoreRequirementObject( &cell ) ) )
	{
		// The fallbacks repeat the defaults of Criteria_t, so a check without any inputs stores 0,
		// 0 and true. That weighs the same as an outflow that has no criteria at all.
		pCriteria->m_flFloatValue1 = ZeltoFloatArgument( pArguments, PARAM_FLOAT_VALUE_1, 0.0f );
		pCriteria->m_flFloatValue2 = ZeltoFloatArgument( pArguments, PARAM_FLOAT_VALUE_2, 0.0f );
		pCriteria->m_bMyBool = ZeltoBoolArgument( pArguments, PARAM_MY_BOOL, true );
	}
	return ZELTO_INVOKE_OK;
}

// Makes one pass over the outflows, remembering the best index and score, and moves the cursor
// only after the pass. For each outflow the requirement entries are checked first, then the limit
// count, and only then are the stored criteria looked up.
int32_t ProcessSelector( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Stands in for missing criteria. Its sum is 0 and its flag is set, so such an outflow can
	// still be chosen.
	static const CZeltoCell_ExampleCriteria::Criteria_t s_NoCriteria;
	const CZeltoCell_ExampleSelector &cell = *static_cast<const CZeltoCell_ExampleSelector *>( pObject );
	const CUtlLeanVector<OutflowWithRequirements_t> &outflows = cell.m_OutflowList.m_Outflows;
	const char *pszCriteriaClass = ZeltoRequirementStateClassName( g_SchemaClass_CZeltoCell_ExampleCriteria_Criteria_t );
	// The starting score is below the 0 of an outflow without criteria, so that outflow can win
	// when nothing scores higher. A sum of -1 or less does not pass the comparison and is not
	// chosen.
	float flBest = -1.0f;
	int32_t nChosen = -1;
	for ( int32_t i = 0; i < outflows.Count(); ++i )
	{
		// Runs for each outflow, including those the limit test then skips.
		ZeltoCheckSelectorOutflowEntries( *pCursor, cell.m_nEditorNodeID, i, outflows[ i ] );
		if ( !ZeltoCheckLimitCountRequirement( *pCursor, outflows[ i ] ) )
			continue;
		CUtlVector<void *> states;
		pCursor->FindRequirementObjects( outflows[ i ], pszCriteriaClass, states );
		// Only the first state of the class counts; further example criteria on the same outflow
		// do not add to the score.
		const CZeltoCell_ExampleCriteria::Criteria_t &criteria =
			states.Count() > 0 ? *static_cast<const CZeltoCell_ExampleCriteria::Criteria_t *>( states[ 0 ] ) : s_NoCriteria;
		const float flScore = criteria.m_flFloatValue1 + criteria.m_flFloatValue2;
		// The strict comparison keeps the earlier outflow on a tie. Take outflow 0 with 1 + 2 and
		// a set flag, outflow 1 with 2 + 2 and a cleared flag, and outflow 2 with 1.5 + 1.5 and a
		// set flag: 0 wins with 3, 1 is barred by its flag, and 2 only equals 3.
		if ( criteria.m_bMyBool && flScore > flBest )
		{
			nChosen = i;
			flBest = flScore;
		}
	}
	// Reported before the cursor moves, with true when some outflow was chosen.
	pCursor->ReportRequirementResult( cell.m_nEditorNodeID, nChosen != -1 );
	if ( nChosen != -1 )
		pCursor->JumpToOutflow( outflows[ nChosen ].m_Connection, nullptr );
	else
		pCursor->Return();
	// The loop reads criteria straight from the cursor's states by reference, so the release has
	// to come after the last use of them. Both branches above reach it.
	pCursor->ReleaseRequirementStates();
	return ZELTO_INVOKE_OK;
}

// The entry order fixes the PARAM_ indices used by CheckRequirement. Change both together.
ZeltoBindingParamList_t CriteriaArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "m_flFloatValue1" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None },
		{ OV3_MEMBER_NAME( "m_flFloatValue2" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None },
		{ OV3_MEMBER_NAME( "m_bMyBool" ), CZeltoValueFullType( ZVAL_BOOL ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

const ZeltoBindingMetadata_t kCheckMetadata[] = { { ZELTO_META_REQUIREMENT_CHECK, nullptr } };
// Both functions use pCursor without testing it, so their bindings must keep the flag that demands
// a cursor.
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

// The parameter getter is set when the cells register.
ZeltoFunctionBinding_t g_CZeltoCell_ExampleCriteria_Bindings[ 1 ] = {
	{ "CZeltoCell_ExampleCriteria::CheckRequirement", "Check Requirement", "", nullptr, nullptr, 1, kCheckMetadata, kCursorFlow, 1, &CheckRequirement },
};

const ZeltoFunctionBinding_t g_CZeltoCell_ExampleSelector_Bindings[ 1 ] = {
	{ "CZeltoCell_ExampleSelector::ProcessSelector", "Process Selector", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &ProcessSelector },
};

void ZeltoExampleSelectorCells_Register()
{
	// Set before the cell is registered, so the binding is complete by then. This write is why the
	// criteria table is not const while the selector's is.
	g_CZeltoCell_ExampleCriteria_Bindings[ 0 ].m_pfnGetArgs = &CriteriaArgs;
	// Static because the registered nodes must outlive this function.
	static ZeltoCellRegistration_t s_Criteria = ZeltoBaseDomainCell( "CZeltoCell_ExampleCriteria", g_CZeltoCell_ExampleCriteria_Bindings );
	static ZeltoCellRegistration_t s_Selector = ZeltoBaseDomainCell( "CZeltoCell_ExampleSelector", g_CZeltoCell_ExampleSelector_Bindings );
	// The selector's inflow belongs to the test domain; the criteria's to every domain.
	s_Selector.m_BindingNode.m_pszDomain = "TestDomain";
	ZeltoRegisterCell( s_Criteria );
	ZeltoRegisterCell( s_Selector );
}
