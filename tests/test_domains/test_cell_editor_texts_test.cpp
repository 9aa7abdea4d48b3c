// The editor texts of the test domain's cells: class metadata and field metadata as the schema service receives
// them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_texts.h"

#include "zelto_system/test_domains/test_domain_cells.h"
#include "zelto_system/test_domains/test_flow_cells.h"

namespace
{

// Flattens each cell's schema description into text lines and compares them with a literal list,
// then looks at the raw metadata array for the defaults entry, which the expected lists leave out.
// Changing a cell's editor text means changing its row here too.
TEST( TestCellEditorTexts, ClassesAndMembersCarryTheirEditorTexts )
{
	const struct
	{
		// Bound by reference, so a row reads the global description itself, not a copy.
		const SchemaClassInfo_t &m_Description;
		// The class's own texts come first, joined by "; " into one string, then one string per
		// listed member behind its name: three for the random yes/no cell, one for the tracepoint.
		std::vector<std::string> m_Expected;
	} kCases[] = {
		{ g_SchemaClass_CZeltoCell_Step_TestDomainTracepoint, { "MPropertyFriendlyName=Tracepoint" } },
		{ g_SchemaClass_CZeltoCell_Step_TestDomainCreateFakeEntity, { "MPropertyFriendlyName=Spawn Fake Entity" } },
		{ g_SchemaClass_CZeltoCell_Step_TestDomainDestroyFakeEntity, { "MPropertyFriendlyName=Destroy Fake Entity" } },
		{ g_SchemaClass_CZeltoCell_Step_TestDomainEntFire, { "MPropertyFriendlyName=Fake Ent-Fire; MZeltoEditorHeaderText=Fire input {m_Input}" } },
		{ g_SchemaClass_CZeltoCell_Val_TestDomainGetEntityName, { "MPropertyFriendlyName=Get Fake Entity Name" } },
		{ g_SchemaClass_CZeltoCell_Val_TestDomainFindEntityByName, { "MPropertyFriendlyName=Find Fake Entity" } },
		{ g_SchemaClass_CZeltoCell_Outflow_TestRandomYesNo,
			{ "MPropertyFriendlyName=[Test] Random Yes/No Outflow; MPropertyDescription=Test node that randomly picks between two outflows.",
				"m_Yes: MPropertyFriendlyName=Yes; MPropertyDescription=Randomly taken half of the time",
				"m_No: MPropertyFriendlyName=No; MPropertyDescription=Randomly taken half of the time" } },
		{ g_SchemaClass_CZeltoCell_Outflow_TestExplicitYesNo,
			{ "MPropertyFriendlyName=[Test] Explicit Yes/No Outflow; MPropertyDescription=Test node that picks between two outflows as specified in the "
			  "test domain.",
				"m_Yes: MPropertyFriendlyName=Yes", "m_No: MPropertyFriendlyName=No" } },
	};
	for ( const auto &c : kCases )
	{
		// Whole vectors are compared, so an extra, missing or reordered text fails, but the loop
		// goes on.
		EXPECT_EQ( testkit::DescribedEditorTexts( c.m_Description ), c.m_Expected ) << c.m_Description.m_pszName;
		// Every one publishes its class defaults first.
		ASSERT_GT( c.m_Description.m_nMetadataCount, 0 ) << c.m_Description.m_pszName;
		// Index 0 relies on the count assertion above, which on failure leaves the whole test,
		// later rows included.
		EXPECT_STREQ( c.m_Description.m_pMetadata[ 0 ].m_pszName, "MGetOV3ClassDefaults" ) << c.m_Description.m_pszName;
	}
}

} // namespace
