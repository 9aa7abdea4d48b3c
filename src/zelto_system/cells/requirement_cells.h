// The requirement cells: conditions the graph compiler attaches to the outflows of a selector. Before the selector
// runs, each requirement's "Check Requirement" leaves a criteria record on the cursor; the selector reads them, and
// its commit hands them back.
//   CZeltoCell_LimitCount          a step may be taken at most m_nLimitCount times per graph instance: "Commit Step"
//                                  counts the steps taken, in the instance's state of the cell
//   CZeltoCell_IsRequirementValid  passes a boolean of the graph through as a requirement
//
// Rules to keep:
//  - the limit count lives in the instance (saved with it under "_cells") and is shared by all its cursors; it
//    saturates at INT32_MAX, so it never wraps back under the limit;
//  - a limit cell whose state was not laid out touches no storage: its check passes as if nothing were counted, and
//    its commit counts nothing;
//  - each check stores one more record; nothing is looked up or replaced.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/cell_instance_state.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoExecCursor;
struct OutflowWithRequirements_t;

class CZeltoCell_LimitCount : public ZeltoCellWithInstanceState<CZeltoCell_LimitCount, CZeltoCell_BaseRequirement>
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// The steps committed in one instance.
	struct InstanceState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		int32_t m_nCurrentCount = 0;
	};
	static_assert( sizeof( InstanceState_t ) == 4 && alignof( InstanceState_t ) == 4 );

	// The record a check leaves on the cursor.
	struct Criteria_t
	{
		bool m_bLimitCountPasses = true;
	};

	void *CreateRequirementState() const override;
	const char *GetRequirementStateClassName() const override;
	void DestroyRequirementState( void *pState ) const override;

	int32_t m_nLimitCount = 1;
};

class CZeltoCell_IsRequirementValid : public CZeltoCell_BaseRequirement
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct Criteria_t
	{
		bool m_bIsValid = true;
	};

	void *CreateRequirementState() const override;
	const char *GetRequirementStateClassName() const override;
	void DestroyRequirementState( void *pState ) const override;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_LimitCount );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_LimitCount::Criteria_t, CZeltoCell_LimitCount_Criteria_t );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_LimitCount::InstanceState_t, CZeltoCell_LimitCount_InstanceState_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_IsRequirementValid );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_IsRequirementValid::Criteria_t, CZeltoCell_IsRequirementValid_Criteria_t );

// The schema class name of a criteria record as its installed binding gives it (the described name before the
// schema data are installed).
const char *ZeltoRequirementStateClassName( const SchemaClassInfo_t &description );

// The limit rule of an outflow for a selector: true when the cursor holds no limit-count record for it; otherwise
// the first one decides: its result is reported for the node it was stored under and returned, later ones are not
// looked at.
bool ZeltoCheckLimitCountRequirement( CZeltoExecCursor &cursor, const OutflowWithRequirements_t &outflow );

// Check Requirement and Commit Step; Check Requirement ( m_bIsValid ).
extern const ZeltoFunctionBinding_t g_CZeltoCell_LimitCount_Bindings[ 2 ];
extern ZeltoFunctionBinding_t g_CZeltoCell_IsRequirementValid_Bindings[ 1 ];

// The unit's registration: the bindings and cell classes of the two requirement cells and the two selectors.
void ZeltoRequirementCells_Register();
