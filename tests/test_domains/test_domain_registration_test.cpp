// What the test domains announce to the module once it starts: the domain "TestDomain" (which the loader knows but
// cannot instantiate), the inflows of its step and value cells, and the cell-class nodes of its cells and its
// instance class with its events.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/test_domains/test_enums.h"

namespace
{

// Shared set-up for the registration tests. They look names up through the loader or walk the
// module's linked lists directly, and compare what they find with tables written out in each test.
class TestDomainRegistration : public ::testing::Test
{
protected:
	TestDomainRegistration()
	{
		// The static initialisation runs before the loader is asked to build its maps, because the
		// maps can only hold what has been registered by then. A new fixture is constructed for
		// each test, so in one process these calls are repeated and have to tolerate that.
		ZeltoModuleStaticInit();
		m_pLoader = ZeltoGetModuleDomainScopeLoader();
		m_pLoader->EnsureMapsBuilt();
	}
	// Borrowed from the module; the fixture does not delete it.
	CZeltoDomainScopeLoader *m_pLoader = nullptr;
};

// Knowing a domain and being able to create it are separate: the descriptor is found by name, but
// its factory is null and the loader's creation call returns null.
TEST_F( TestDomainRegistration, TheLoaderKnowsTheDomainButMakesNoInstanceOfIt )
{
	EXPECT_TRUE( m_pLoader->DomainExists( "TestDomain" ) );
	EXPECT_TRUE( m_pLoader->DomainExists( "testdomain" ) );
	EXPECT_EQ( m_pLoader->CreateDomainInstance( "TestDomain" ), nullptr );
	// Looked up by name and scope index 0. The assertion after it stops the test on null, since
	// the descriptor is dereferenced from there on.
	const ZeltoDomainDescriptor_t *pDomain = ZeltoFindDomainDescriptor( "TestDomain", 0 );
	ASSERT_NE( pDomain, nullptr );
	EXPECT_STREQ( pDomain->m_pszDisplayName, "Test Domain" );
	EXPECT_STREQ( pDomain->m_pszDescription, "A testing-only domain that doesn't correspond to any in-engine use case." );
	EXPECT_STREQ( pDomain->m_pszCursorClass, "CZeltoExecCursor" );
	EXPECT_EQ( pDomain->m_pfnFactory, nullptr );
	// The domain of target-owned test graphs comes before it in the list; it has no instances either.
	EXPECT_EQ( pDomain->m_pNext, ZeltoFindDomainDescriptor( "TestDomainEntity", 0 ) );
	EXPECT_TRUE( m_pLoader->DomainExists( "TestDomainEntity" ) );
	EXPECT_EQ( m_pLoader->CreateDomainInstance( "TestDomainEntity" ), nullptr );
	EXPECT_STREQ( pDomain->m_pNext->m_pszDescription, "A testing-only domain for target-owned graphs." );
}

// Finds each binding by its full Class::Function name and compares flags and parameter lists with
// the table. Flags are compared for equality, so an extra flag fails as surely as a missing one.
TEST_F( TestDomainRegistration, TheCellsInflowsResolveWithTheirFlagsAndSignatures )
{
	// The step cells' Run takes part in the flow and needs a cursor. The value cells' Eval entries
	// below need the cursor too, but carry no flow flag.
	const uint64_t kStep = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
	const struct
	{
		const char *m_pszName;
		uint64_t m_nFlags;
		const char *m_pszArgs;
		const char *m_pszResults;
	} kCases[] = {
		{ "CZeltoCell_Step_TestDomainTracepoint::Run", kStep, "pTraceString:ZVAL_STRING", "" },
		{ "CZeltoCell_Step_TestDomainCreateFakeEntity::Run", kStep, "pName:ZVAL_STRING pClass:ZVAL_STRING", "retval:ZVAL_TEST_HANDLE" },
		{ "CZeltoCell_Step_TestDomainDestroyFakeEntity::Run", kStep, "hEntity:ZVAL_TEST_HANDLE", "" },
		{ "CZeltoCell_Step_TestDomainEntFire::Run", kStep, "pEnt:ZVAL_TEST_HANDLE pParam:ZVAL_STRING", "" },
		{ "CZeltoCell_Val_TestDomainGetEntityName::Eval", ZELTO_BINDING_REQUIRES_CURSOR, "hEntity:ZVAL_TEST_HANDLE", "retval:ZVAL_STRING" },
		{ "CZeltoCell_Val_TestDomainFindEntityByName::Eval", ZELTO_BINDING_REQUIRES_CURSOR, "pName:ZVAL_STRING", "retval:ZVAL_TEST_HANDLE" },
	};
	// Turns a parameter list into one comparable line, each parameter as name:type with a space
	// between. The two parameters of the create step give "pName:ZVAL_STRING pClass:ZVAL_STRING".
	const auto text = []( ZeltoBindingParamGetterFn_t pfnGet ) {
		std::string out;
		// A binding without a getter gives the empty text, the same as a getter returning no
		// parameters, so the table's "" accepts either.
		if ( !pfnGet )
			return out;
		const ZeltoBindingParamList_t list = pfnGet();
		for ( int32_t i = 0; i < list.m_nCount; ++i )
		{
			CBufferStringN<64> type;
			list.m_pParams[ i ].m_Type.GetText( type );
			out += std::string( i ? " " : "" ) + list.m_pParams[ i ].m_Name.m_pText + ":" + type.Get();
		}
		return out;
	};
	for ( const auto &c : kCases )
	{
		// Adds the binding's name to any failure inside the loop, as the checks below do not print
		// it themselves.
		SCOPED_TRACE( c.m_pszName );
		const ZeltoFunctionBinding_t *pBinding = m_pLoader->FindFunctionBinding( c.m_pszName );
		ASSERT_NE( pBinding, nullptr );
		EXPECT_EQ( pBinding->m_nFlags, c.m_nFlags );
		EXPECT_EQ( text( pBinding->m_pfnGetArgs ), c.m_pszArgs );
		EXPECT_EQ( text( pBinding->m_pfnGetOutputs ), c.m_pszResults );
	}
}

// The module's three lists hold the test domains' entries exactly in this order, newest first (other units' entries
// may stand between them).

struct ExpectedBindings
{
	// Compared as text but not used for filtering: a known class registered under the wrong domain
	// is still picked up and fails the comparison.
	std::string m_Domain;
	// Selects the entries to compare; tables of classes not named in the expectations are skipped.
	std::string m_Class;
	// True for a cell, false for the class of a domain's instance or cursor.
	bool m_bCell;
	// Function names without their class prefix, in table order. Empty when the class registers a
	// table with no bindings.
	std::vector<std::string> m_Bindings;
};

// One expected node of the cell-class list, which is separate from the function-binding list and
// carries the events and outflow signatures.
struct ExpectedClassNode
{
	// The base instance class for cells, but the domain's name for a domain's instance class.
	std::string m_Host;
	std::string m_Class;
	// Full names with the class prefix, unlike the shortened ones in ExpectedBindings.
	std::vector<std::string> m_Signatures;
};

// Walks the three lists in turn, keeps the entries named in the expectations and compares the
// whole sequence. A missing, repeated or reordered entry therefore fails, while an unrelated one
// in between does not.
TEST_F( TestDomainRegistration, TheListsHoldTheTestDomainEntriesInTheirOrder )
{
	// Serves both as the filter and as the expected order from the head of the list.
	const std::vector<std::string> kDomains = { "TestDomainReadOnlyBlackboardConsumer", "TestDomain_Derived", "TestDomain", "TestDomainEntity" };
	std::vector<std::string> domains;
	for ( const ZeltoDomainDescriptor_t *p = ZeltoGetDomainListHead(); p; p = p->m_pNext )
		if ( std::find( kDomains.begin(), kDomains.end(), p->m_pszName ) != kDomains.end() )
		{
			domains.push_back( p->m_pszName );
			EXPECT_EQ( p->m_nScopeIndex, 0 ) << p->m_pszName;
			EXPECT_EQ( p->m_pfnFactory, nullptr ) << p->m_pszName;
		}
	EXPECT_EQ( domains, kDomains );

	const std::string kTD = "TestDomain";
	// The order is part of the expectation: a new or moved registration needs its row at the
	// matching place here, and in the node table further down if it has a cell-class node.
	const std::vector<ExpectedBindings> kBindings = {
		{ kTD, "CZeltoCell_Outflow_TestExplicitYesNo", true, { "Run" } },
		{ kTD, "CZeltoCell_Outflow_TestRandomYesNo", true, { "Run" } },
		{ kTD, "CZeltoCell_Value_TestValue50", true, { "Eval" } },
		{ kTD, "CZeltoCell_Test_MultiOutflow_WithParams_Yielding", true, { "Start", "Stop" } },
		{ kTD, "CZeltoCell_Test_MultiOutflow_WithParams", true, { "InflowA", "InflowB" } },
		{ kTD, "CZeltoCell_Test_MultiInflow_NoDefault", true, { "InflowA", "InflowB" } },
		{ kTD, "CZeltoCell_Test_MultiInflow_WithDefault", true, { "InflowA", "InflowB" } },
		{ kTD, "CZeltoCell_Test_NoInflow", true, {} },
		{ "TestDomainReadOnlyBlackboardConsumer", "CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView", false, {} },
		{ "TestDomain_Derived", "CZeltoGraphInstance_TestDomain_Derived", false, { "SetInstanceValueX", "GetInstanceValueX" } },
		{ "TestDomain_Derived", "CTestDomainDerived_Cursor", false, { "SetCursorValueA", "GetCursorValueA", "SetCursorValueB", "GetCursorValueB" } },
		{ kTD, "CZeltoCell_TestWaitWithCursorState", true, { "Wait", "FailImmediately" } },
		{ kTD, "CZeltoCell_Val_TestDomainFindEntityByName", true, { "Eval" } },
		{ kTD, "CZeltoCell_Val_TestDomainGetEntityName", true, { "Eval" } },
		{ kTD, "CZeltoCell_Step_TestDomainEntFire", true, { "Run" } },
		{ kTD, "CZeltoCell_Step_TestDomainDestroyFakeEntity", true, { "Run" } },
		{ kTD, "CZeltoCell_Step_TestDomainCreateFakeEntity", true, { "Run" } },
		{ kTD, "CZeltoCell_Step_TestDomainTracepoint", true, { "Run" } },
		{ kTD, "CZeltoGraphInstance_TestDomain", false, {} },
		{ "TestDomainEntity", "CZeltoGraphInstance_TestDomain_FakeEntityOwner", false, {} },
	};
	// Both are emptied and used again for the cell-class nodes.
	std::vector<std::string> expected, actual;
	// Flattens an entry into one line so that a failure prints readably, for example "TestDomain
	// CZeltoCell_Step_TestDomainTracepoint cell: Run". Expected and actual entries go through the
	// same function, so their format cannot differ.
	const auto line = []( const std::string &domain, const std::string &cls, bool bCell, const std::vector<std::string> &bindings ) {
		std::string text = domain + " " + cls + ( bCell ? " cell:" : " domain class:" );
		for ( const std::string &binding : bindings )
			text += " " + binding;
		return text;
	};
	for ( const ExpectedBindings &entry : kBindings )
		expected.push_back( line( entry.m_Domain, entry.m_Class, entry.m_bCell, entry.m_Bindings ) );
	for ( const ZeltoFunctionBindingRegistration_t *p = ZeltoGetFunctionBindingRegistrations(); p; p = p->m_pNext )
	{
		if ( std::none_of( kBindings.begin(), kBindings.end(), [ p ]( const ExpectedBindings &e ) { return e.m_Class == p->m_pszClassName; } ) )
			continue;
		std::vector<std::string> bindings;
		for ( int32_t i = 0; i < p->m_nBindingCount; ++i )
		{
			const std::string name = p->m_pBindings[ i ].m_pszBindingName;
			// Searching backwards from position 0 can only match at the very start, which makes
			// this a prefix test.
			EXPECT_EQ( name.rfind( std::string( p->m_pszClassName ) + "::", 0 ), 0u ) << name;
			// Drops the class and the two colons, so
			// "CZeltoCell_Test_MultiInflow_NoDefault::InflowA" is compared as "InflowA".
			bindings.push_back( name.substr( name.find( "::" ) + 2 ) );
		}
		// A cell has the cell kind and no domain-class mark. Anything else must have kind 0 and
		// the mark set to 1, so a table that mixes the two fails the next check instead of passing
		// as a domain class.
		const bool bCell = p->m_nKind == ZELTO_BINDING_TABLE_KIND_CELL && !p->m_bDomainClass;
		EXPECT_TRUE( bCell || ( p->m_nKind == 0 && p->m_bDomainClass == 1 ) ) << p->m_pszClassName;
		// Events and outflow signatures sit on the cell-class nodes: every second table here is empty.
		EXPECT_EQ( p->m_nSignatureCount, 0 ) << p->m_pszClassName;
		EXPECT_EQ( p->m_pSignatures, nullptr ) << p->m_pszClassName;
		actual.push_back( line( p->m_pszDomain, p->m_pszClassName, bCell, bindings ) );
	}
	EXPECT_EQ( actual, expected );

	const std::string kBase = "CBaseZeltoGraphInstance";
	const std::string kYielding = "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::";
	// Nearly the same classes as in the binding table, in the same relative order. The derived
	// cursor class is absent: it has function bindings but no node expected here.
	const std::vector<ExpectedClassNode> kNodes = {
		{ kBase, "CZeltoCell_Outflow_TestExplicitYesNo", {} },
		{ kBase, "CZeltoCell_Outflow_TestRandomYesNo", {} },
		{ kBase, "CZeltoCell_Value_TestValue50", {} },
		{ kBase, "CZeltoCell_Test_MultiOutflow_WithParams_Yielding",
			{ kYielding + "OnOut1", kYielding + "OnAsyncChild1", kYielding + "OnAsyncChild2", kYielding + "OnYieldResume1", kYielding + "OnYieldResume2" } },
		{ kBase, "CZeltoCell_Test_MultiOutflow_WithParams",
			{ "CZeltoCell_Test_MultiOutflow_WithParams::OnOut1", "CZeltoCell_Test_MultiOutflow_WithParams::OnOut2" } },
		{ kBase, "CZeltoCell_Test_MultiInflow_NoDefault", {} },
		{ kBase, "CZeltoCell_Test_MultiInflow_WithDefault", {} },
		{ kBase, "CZeltoCell_Test_NoInflow", {} },
		{ "TestDomainReadOnlyBlackboardConsumer", "CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView", {} },
		{ "TestDomain_Derived", "CZeltoGraphInstance_TestDomain_Derived", { "CZeltoGraphInstance_TestDomain_Derived::HandleIntDerived" } },
		{ kBase, "CZeltoCell_TestWaitWithCursorState", {} },
		{ kBase, "CZeltoCell_Val_TestDomainFindEntityByName", {} },
		{ kBase, "CZeltoCell_Val_TestDomainGetEntityName", {} },
		{ kBase, "CZeltoCell_Step_TestDomainEntFire", {} },
		{ kBase, "CZeltoCell_Step_TestDomainDestroyFakeEntity", {} },
		{ kBase, "CZeltoCell_Step_TestDomainCreateFakeEntity", {} },
		{ kBase, "CZeltoCell_Step_TestDomainTracepoint", {} },
		{ kTD, "CZeltoGraphInstance_TestDomain",
			{ "CZeltoGraphInstance_TestDomain::HandleInt", "CZeltoGraphInstance_TestDomain::GenerateInt", "CZeltoGraphInstance_TestDomain::GenerateVector",
				"CZeltoGraphInstance_TestDomain::GenerateIntWithResult" } },
		{ "TestDomainEntity", "CZeltoGraphInstance_TestDomain_FakeEntityOwner", {} },
	};
	// The results of the binding list have been compared by now; leaving them in would mix both
	// lists in the final comparison.
	expected.clear();
	actual.clear();
	// The counterpart of the line function above for nodes. A class without signatures ends at the
	// colon, as in "CBaseZeltoGraphInstance CZeltoCell_Test_NoInflow:".
	const auto nodeLine = []( const std::string &host, const std::string &cls, const std::vector<std::string> &signatures ) {
		std::string text = host + " " + cls + ":";
		for ( const std::string &signature : signatures )
			text += " " + signature;
		return text;
	};
	for ( const ExpectedClassNode &node : kNodes )
		expected.push_back( nodeLine( node.m_Host, node.m_Class, node.m_Signatures ) );
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
	{
		// Filters by class name alone, so a node under an unexpected host still reaches the
		// comparison and fails there.
		if ( std::none_of( kNodes.begin(), kNodes.end(), [ p ]( const ExpectedClassNode &e ) { return e.m_Class == p->m_pszClassName; } ) )
			continue;
		std::vector<std::string> signatures;
		for ( int32_t i = 0; i < p->m_nSignatureCount; ++i )
			signatures.push_back( p->m_pSignatures[ i ].m_pszBindingName );
		// Cells carry the empty text and flag 1, domain classes no text and flag 0.
		const bool bCell = p->m_pszInstanceClassName == kBase;
		EXPECT_EQ( p->m_nFlags, bCell ? 1 : 0 ) << p->m_pszClassName;
		// Comparing two truth values checks both directions at once: a cell must have a text and a
		// domain class must have none.
		EXPECT_EQ( p->m_pszText == nullptr, !bCell ) << p->m_pszClassName;
		actual.push_back( nodeLine( p->m_pszInstanceClassName, p->m_pszClassName, signatures ) );
	}
	EXPECT_EQ( actual, expected );
}

// Every signature record on the cell-class list is whole: named under its class, with its friendly name, its
// description and metadata texts in the one pointer form; an outflow signature names its outflow and lists what the
// outflow hands on, with the parameters' descriptions.
TEST_F( TestDomainRegistration, SignatureRecordsAreRegisteredWhole )
{
	// Includes the quotes that the loop below puts around a parameter's description, so it can be
	// appended directly to name:type.
	const std::string kTimer = "'Time since the start of the timer'";
	const std::string kFraction = "'Value 0-1 how far along duration (always 0 if duration is -1)'";
	const std::string kYielding = "CZeltoCell_Test_MultiOutflow_WithParams_Yielding::";
	// Covers every outflow signature on the list, not just those of the test domains, which is why
	// the interval timer is here. A cell anywhere in the module that gains such a signature needs
	// an entry.
	const std::map<std::string, std::string> kOutflowSignatures = {
		{ "CZeltoCell_IntervalTimer::OnInterval", "m_OnInterval (flElapsed:ZVAL_FLOAT" + kTimer + " flPercentage:ZVAL_FLOAT" + kFraction + ")" },
		{ "CZeltoCell_Test_MultiOutflow_WithParams::OnOut1", "m_Out1 (nRetValue:ZVAL_INT nRetValue2:ZVAL_FLOAT)" },
		{ "CZeltoCell_Test_MultiOutflow_WithParams::OnOut2", "m_Out2 (pRetName:ZVAL_STRING)" },
		{ kYielding + "OnOut1", "m_Out1 (nRetValue:ZVAL_INT)" },
		{ kYielding + "OnAsyncChild1", "m_AsyncChild1 (nAsyncRet1:ZVAL_INT)" },
		{ kYielding + "OnAsyncChild2", "m_AsyncChild2 (pAsyncRet2:ZVAL_STRING)" },
		{ kYielding + "OnYieldResume1", "m_YieldResume1 (nYieldArg1:ZVAL_INT)" },
		{ kYielding + "OnYieldResume2", "m_YieldResume2 (pYieldArg2:ZVAL_STRING)" },
	};
	// Keyed by name, so the order of the list does not matter here. A repeated name would
	// overwrite its entry unnoticed, but the separate count still rises.
	std::map<std::string, std::string> outflowSignatures;
	// Counts outflow signatures and others alike. The final check expects the 8 entries of the map
	// plus 6 more, 14 in all.
	int nSignatures = 0;
	for ( const ZeltoCellClassRegistration_t *p = ZeltoGetCellClassRegistrations(); p; p = p->m_pNext )
	{
		for ( int32_t i = 0; i < p->m_nSignatureCount; ++i )
		{
			const ZeltoFunctionBindingSignature_t &signature = p->m_pSignatures[ i ];
			const std::string name = signature.m_pszBindingName;
			++nSignatures;
			EXPECT_EQ( name.rfind( std::string( p->m_pszClassName ) + "::", 0 ), 0u ) << name;
			ASSERT_NE( signature.m_pszFriendlyName, nullptr ) << name;
			// The friendly name is the part after the class prefix, for example "OnOut1".
			EXPECT_EQ( signature.m_pszFriendlyName, name.substr( name.find( "::" ) + 2 ) );
			ASSERT_NE( signature.m_pszDescription, nullptr ) << name;
			EXPECT_NE( signature.m_pszDescription[ 0 ], 0 ) << name;
			EXPECT_EQ( signature.m_nFlags, 0u ) << name;
			// Stays null unless the metadata names an outflow. That is what separates outflow
			// signatures from events and other hooks, whose records have already been counted and
			// checked when they are skipped below.
			const char *pszOutflow = nullptr;
			for ( uint16_t m = 0; m < signature.m_nMetadataCount; ++m )
			{
				const ZeltoBindingMetadata_t &pair = signature.m_pMetadata[ m ];
				// Keys are compared by their text, not by pointer, so it does not matter where the
				// key string is stored.
				if ( strcmp( pair.m_pszKey, ZELTO_META_SIGNATURE_FOR_OUTFLOW ) == 0 )
					pszOutflow = ZeltoBindingMetadataText( pair );
				if ( strcmp( pair.m_pszKey, ZELTO_META_PROPERTY_DESCRIPTION ) == 0 )
				{
					// The description is held twice, in the record and in its metadata, and the
					// two have to agree. A record without this metadata pair is not failed here.
					EXPECT_STREQ( ZeltoBindingMetadataText( pair ), signature.m_pszDescription ) << name;
				}
			}
			if ( !pszOutflow )
				continue;
			// The description of an outflow signature follows a fixed pattern ending in the short
			// name, such as "Signature hook to fill out arguments for OnOut1".
			EXPECT_EQ( std::string( signature.m_pszDescription ), "Signature hook to fill out arguments for " + name.substr( name.find( "::" ) + 2 ) );
			std::string text = std::string( pszOutflow ) + " (";
			// Without a getter an empty list stands in, so the loop needs no special case and the
			// text ends in "()".
			const ZeltoBindingParamList_t args = signature.m_pfnGetArgs ? signature.m_pfnGetArgs() : ZeltoBindingParamList_t{ 0, nullptr };
			for ( int32_t a = 0; a < args.m_nCount; ++a )
			{
				const ZeltoBindingParam_t &param = args.m_pParams[ a ];
				CBufferStringN<32> type;
				param.m_Type.GetText( type );
				// Builds the same form as the map above: the outflow's name, then the parameters
				// in brackets, as in "m_Out1 (nRetValue:ZVAL_INT nRetValue2:ZVAL_FLOAT)".
				text += std::string( a ? " " : "" ) + param.m_Name.m_pText + ":" + type.Get();
				for ( uint16_t m = 0; m < param.m_nMetadataCount; ++m )
				{
					// Only described parameters get a quoted text after their type. One that gains
					// or loses its description changes the line and fails the comparison.
					if ( strcmp( param.m_pMetadata[ m ].m_pszKey, ZELTO_META_PROPERTY_DESCRIPTION ) == 0 )
						text += std::string( "'" ) + ZeltoBindingMetadataText( param.m_pMetadata[ m ] ) + "'";
				}
			}
			// An outflow signature hands values on as arguments and has no outputs of its own.
			EXPECT_EQ( signature.m_pfnGetOutputs, nullptr ) << name;
			outflowSignatures[ name ] = text + ")";
		}
	}
	EXPECT_EQ( outflowSignatures, kOutflowSignatures );
	// The outflows above, the four test-domain events, the derived domain's and the turtle's hook.
	EXPECT_EQ( nSignatures, int( kOutflowSignatures.size() ) + 6 );
}

// Checks the schema records of both enumerations, then that the binding traits tie the colour
// enumeration to its registration and value type.
TEST_F( TestDomainRegistration, TheTestEnumerationsAreSchemaEnumsOfTheirValues )
{
	const SchemaEnumInfo_t &shape = g_SchemaEnum_ZeltoTestEnumShape_t;
	// The count is asserted before any enumerator is indexed, so a shorter table stops the test
	// instead of being read past its end. The same is done for the colours.
	ASSERT_EQ( shape.m_nEnumeratorCount, 3 );
	for ( int i = 0; i < shape.m_nEnumeratorCount; ++i )
		EXPECT_NE( shape.m_pEnumerators[ i ].m_nValue, 0 ) << "no shape is 0";
	EXPECT_STREQ( shape.m_pEnumerators[ 1 ].m_pszName, "SQUARE" );
	EXPECT_EQ( shape.m_pEnumerators[ 1 ].m_nValue, 200 );
	const SchemaEnumInfo_t &color = g_SchemaEnum_ZeltoTestEnumColor_t;
	ASSERT_EQ( color.m_nEnumeratorCount, 5 );
	// Index 4 is the last of the five, so this also fixes where the table ends.
	EXPECT_STREQ( color.m_pEnumerators[ 4 ].m_pszName, "BLUE" );
	// The metadata value points to a string pointer, not to the characters, hence the cast and one
	// dereference before the text is compared.
	EXPECT_STREQ( *static_cast<const char *const *>( color.m_pEnumerators[ 4 ].m_pMetadata[ 0 ].m_pValue ), "Blue" );
	ASSERT_NE( ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::GetRegistration(), nullptr );
	// The full type is the general schema-enum type together with the enumeration's name; the name
	// is what tells one enumeration's values from another's.
	EXPECT_TRUE( ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::BuildType() == CZeltoValueFullType( ZVAL_SCHEMA_ENUM, "ZeltoTestEnumColor_t" ) );
}

} // namespace
