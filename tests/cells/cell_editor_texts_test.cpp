// The editor texts of the cells that describe their members: class metadata and field metadata as the schema
// service receives them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_texts.h"

#include "zelto_system/cells/boolean_switch_state_cell.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/cells/wait_for_observable_cell.h"

namespace
{

// Compares, class by class, the complete list of texts that testkit::DescribedEditorTexts builds
// from a schema description with a list written out here. The comparison is of whole vectors, so a
// changed word, an extra or absent entry, or a different order fails. A change to a cell's editor
// metadata therefore has to be made in the table as well.
TEST( CellEditorTexts, ClassesAndMembersCarryTheirEditorTexts )
{
	// Shared by the two cells below that expect the same m_Condition entry. An entry is the
	// member's name, a colon, then its metadata joined by "; ", here with the description ahead of
	// the friendly name.
	const std::string kCondition = "m_Condition: MPropertyDescription=Condition to evaluate when any of its dependent values change.; "
								   "MPropertyFriendlyName=Observable";
	const struct
	{
		const SchemaClassInfo_t &m_Description;
		// The class's own metadata comes first as one joined string, then one string per member:
		// the limit count cell expects two entries, its class text and m_nLimitCount.
		std::vector<std::string> m_Expected;
	} kCases[] = {
		{ g_SchemaClass_CZeltoCell_IntervalTimer,
			{ "MPropertyFriendlyName=Interval Timer; MPropertyDescription=Wait for a duration, firing a child cursor at regular (or randomized) intervals; "
			  "MZeltoEditorHeaderIcon=tools/images/zelto_editor/node_timer.png",
				"m_Completed: MPropertyDescription=Called when timer reaches the duration OR is stopped. NOTE: This will run a little while AFTER the last "
				"interval fires unless they line up perfectly.",
				"m_OnInterval: MPropertyDescription=New child cursor starts here every time the wait interval elapses" } },
		{ g_SchemaClass_CZeltoCell_WaitForObservable,
			{ "MZeltoEditorHeaderIcon=tools/images/zelto_editor/observable_variable_listener.png; MPropertyFriendlyName=Wait Until; "
			  "MPropertyDescription=All values connected to this node must be 'observable'. Variables on this graph will be automatically promoted to "
			  "observable. Other value nodes must take an explicit context, look for those nodes with a corresponding icon.",
				kCondition } },
		{ g_SchemaClass_CZeltoCell_BooleanSwitchState,
			{ "MPropertyFriendlyName=Monitor Observable; MPropertyDescription=While active, manage child cursors based on the results of a boolean "
			  "condition. When the observable result changes, the prior cursor will be canceled and the appropriate outflow will fire a new child cursor. "
			  "Will monitor continuously until externally canceled.; MZeltoEditorCanvasItemSpecOV3={ className = 'IsStateNode' item_factory = "
			  "'BooleanSwitchState' }",
				kCondition, "m_Always: MPropertyDescription=Fired immediately when this node begins for chaining purposes.",
				"m_WhenTrue: MPropertyDescription=Fired when the observable boolean is true, and killed when false.",
				"m_WhenFalse: MPropertyDescription=Fired when the observable boolean is false, and killed when true." } },
		{ g_SchemaClass_CZeltoCell_LimitCount,
			{ "MPropertyFriendlyName=Limit Count; MPropertyDescription=Skip this node after the limit. Check Type does not apply, the limit will always be "
			  "checked.",
				"m_nLimitCount: MPropertyFlattenIntoParentRow" } },
	};
	// The struct has no name, hence auto. EXPECT lets the remaining classes be checked after a
	// mismatch, and the class name in the message tells which one differed.
	for ( const auto &c : kCases )
		EXPECT_EQ( testkit::DescribedEditorTexts( c.m_Description ), c.m_Expected ) << c.m_Description.m_pszName;
}

// The timer's start parameters have the float type's editor callback, which adds nothing.
TEST( CellEditorTexts, TheTimersStartParametersHaveTheEmptyEditorCallback )
{
	const ZeltoBindingParamList_t args = ZeltoIntervalTimerStartArgs();
	// Stops the test on another count; with an empty list the loop would check nothing and still
	// pass.
	ASSERT_EQ( args.m_nCount, 3 );
	// Compares the callback's address without calling it, so a null pointer fails too.
	for ( int32_t i = 0; i < args.m_nCount; ++i )
		EXPECT_EQ( args.m_pParams[ i ].m_pfnAddEditorMetadata, &ZeltoBindingParamMetadata_None ) << args.m_pParams[ i ].m_Name.m_pText;
}

} // namespace
