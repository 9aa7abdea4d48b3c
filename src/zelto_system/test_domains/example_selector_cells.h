// The example requirement and selector: how a graph author adds a requirement with data and a selector that weighs
// it, on the requirement and selector protocol of the standard cells.
//   CZeltoCell_ExampleCriteria  a requirement cell with ports: each check stores its three inputs on the cursor
//   CZeltoCell_ExampleSelector  follows the outflow whose example criteria score highest (the two floats summed,
//                               the flag set), the earliest among equals; without one the cursor's frame ends
//
// Rules to keep:
//  - an outflow without example criteria is weighed as the criteria {0, 0, true}; an outflow whose limit fails is
//    skipped before its criteria are read;
//  - the selector commits every requirement state of the cursor, also those stored for other selectors.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/selector_cells.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoCell_ExampleCriteria : public CZeltoCell_BaseRequirement
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct Criteria_t
	{
		float m_flFloatValue1 = 0.0f;
		float m_flFloatValue2 = 0.0f;
		bool m_bMyBool = true;
	};

	void *CreateRequirementState() const override;
	const char *GetRequirementStateClassName() const override;
	void DestroyRequirementState( void *pState ) const override;
};

class CZeltoCell_ExampleSelector : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	ZeltoSelectorOutflowList_t m_OutflowList;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_ExampleCriteria );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_ExampleCriteria::Criteria_t, CZeltoCell_ExampleCriteria_Criteria_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_ExampleSelector );

// Check Requirement ( m_flFloatValue1, m_flFloatValue2, m_bMyBool ); Process Selector.
extern ZeltoFunctionBinding_t g_CZeltoCell_ExampleCriteria_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_ExampleSelector_Bindings[ 1 ];

// Gives Check Requirement its parameters and links the two cells' binding and cell-class nodes (the criteria's
// first): part of the test function library's registration, right after its own node.
void ZeltoExampleSelectorCells_Register();
