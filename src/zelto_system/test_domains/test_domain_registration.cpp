// The records the test-domain units link into the module's lists: the domain descriptor, the binding registrations
// and cell-class nodes of the test domain's instance class and cells, and the test-domain maker of the system.
#include "zelto_system/test_domains/test_domain_registration.h"

#include <iterator>

#include "kovo0/strtools.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/derived_test_domain.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/read_only_blackboard_consumer.h"
#include "zelto_system/test_domains/test_domain_cells.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/test_domains/test_flow_cells.h"
#include "zelto_system/test_domains/test_wait_cell.h"
#include "zelto_system/test_domains/test_yielding_outflow_cell.h"

namespace
{

// Builds the records that make four test domains and their cells known to the module, and supplies
// the factory that creates test-domain instances from a domain name. ZeltoTestDomain_StaticInit
// passes static nodes to the registration calls, and a guard lets this happen once. The small
// functions ahead of it build parameter and result lists, which the event signature table refers
// to by function pointer. Order matters: the lists are linked newest first, and some tables are
// paired by index. The factory pair is installed last, when the domains it serves have been
// registered.
ZeltoBindingParamList_t IntValueArgs()
{
	// A function-local static is built on the first call and reused by later ones, so its type and
	// variant objects need no construction at program start.
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "nValue" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t IntParamArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "nParam" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t IntResult()
{
	// A result is declared like a parameter, but under ZELTO_BINDING_RESULT_NAME. GenerateInt and
	// GenerateIntWithResult share this list; they differ in that the first also takes nParam.
	static const ZeltoBindingParam_t s_Params[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t VectorResult()
{
	static const ZeltoBindingParam_t s_Params[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_VEC3 ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}

// These are named pointer variables because a metadata entry stores the address of the text
// pointer, not the text itself. The signature table reads the same variables, so an event's
// description and its metadata cannot drift apart.
const char *const kHandleIntDescription = "External system providing an int for the test graph to consume";
const char *const kGenerateIntDescription = "External system requesting an int from the test graph";
const char *const kGenerateVectorDescription = "External system requesting a vector from the test graph";
const char *const kGenerateIntWithResultDescription = "External system requesting an int from the test graph (variant)";

const ZeltoBindingMetadata_t kHandleIntMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kHandleIntDescription } };
const ZeltoBindingMetadata_t kGenerateIntMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kGenerateIntDescription } };
const ZeltoBindingMetadata_t kGenerateVectorMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kGenerateVectorDescription } };
const ZeltoBindingMetadata_t kGenerateIntWithResultMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kGenerateIntWithResultDescription } };

// Paired by index with g_ZeltoTestDomainCellBindings: entry 3, the EntFire cell, is registered
// with binding 3. A name added or moved here needs the same change in that table, or a cell ends
// up with another cell's function.
const char *const kCellClasses[] = {
	"CZeltoCell_Step_TestDomainTracepoint",
	"CZeltoCell_Step_TestDomainCreateFakeEntity",
	"CZeltoCell_Step_TestDomainDestroyFakeEntity",
	"CZeltoCell_Step_TestDomainEntFire",
	"CZeltoCell_Val_TestDomainGetEntityName",
	"CZeltoCell_Val_TestDomainFindEntityByName",
};

// A cell of the test domain: its class node and its inflow table.
template <size_t N> constexpr ZeltoCellRegistration_t TestDomainCell( const char *pszClassName, const ZeltoFunctionBinding_t ( &bindings )[ N ] )
{
	// Taking the table by array reference keeps its length N in the type, so no caller has to
	// write a count that could disagree with the table.
	ZeltoCellRegistration_t cell = ZeltoBaseDomainCell( pszClassName, bindings );
	// The domain is replaced on the binding node alone; the class node keeps what
	// ZeltoBaseDomainCell put there.
	cell.m_BindingNode.m_pszDomain = "TestDomain";
	return cell;
}
constexpr ZeltoCellRegistration_t TestDomainCell( const char *pszClassName )
{
	// The variant for a cell that has no inflow table, such as CZeltoCell_Test_NoInflow.
	ZeltoCellRegistration_t cell = ZeltoBaseDomainCell( pszClassName );
	cell.m_BindingNode.m_pszDomain = "TestDomain";
	return cell;
}

// ---- The system's maker of test-domain instances ----

CBaseZeltoGraphInstance *CreateTestDomainInstance( const char *pszDomainName )
{
	// Null is a valid question here and gets the same answer as an unknown name: no instance.
	if ( !pszDomainName )
		return nullptr;
	// The comparison ignores case but covers the whole name, so the order of the tests does not
	// matter: "testdomain_derived" fails here and matches the next one. The caller receives a
	// newly allocated instance.
	if ( V_stricmp_fast( pszDomainName, "TestDomain" ) == 0 )
		return new CZeltoGraphInstance_TestDomain;
	if ( V_stricmp_fast( pszDomainName, "TestDomain_Derived" ) == 0 )
		return new CZeltoGraphInstance_TestDomain_Derived;
	if ( V_stricmp_fast( pszDomainName, "TestDomainReadOnlyBlackboardConsumer" ) == 0 )
		return new CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView;
	// "TestDomainEntity" also ends here: that domain is registered below, but this factory has no
	// class to build for it.
	return nullptr;
}

// The interface is not a base of CBaseZeltoGraphInstance, so the cast has to look at the object's
// real type at run time. It gives null for a null pointer and for an instance of a class that does
// not implement the interface.
IZeltoGraphInstance_TestDomain *TestDomainInterfaceOf( CBaseZeltoGraphInstance *pInstance ) { return dynamic_cast<IZeltoGraphInstance_TestDomain *>( pInstance ); }

// Kept at namespace scope because its address is handed to ZeltoInstallTestDomainMaker and has to
// stay valid after the initialiser returns.
const ZeltoTestDomainMaker_t kMaker = { &CreateTestDomainInstance, &TestDomainInterfaceOf };

} // namespace

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this unit. The header also promises the order of the four entries. A null in
// place of a list function means that side is absent: HandleInt has no result, GenerateVector has
// no arguments.
const ZeltoFunctionBindingSignature_t g_ZeltoTestDomainEventSignatures[ 4 ] = {
	{ "CZeltoGraphInstance_TestDomain::HandleInt", "HandleInt", kHandleIntDescription, &IntValueArgs, nullptr, 1, kHandleIntMetadata, 0 },
	{ "CZeltoGraphInstance_TestDomain::GenerateInt", "GenerateInt", kGenerateIntDescription, &IntParamArgs, &IntResult, 1, kGenerateIntMetadata, 0 },
	{ "CZeltoGraphInstance_TestDomain::GenerateVector", "GenerateVector", kGenerateVectorDescription, nullptr, &VectorResult, 1, kGenerateVectorMetadata,
		0 },
	{ "CZeltoGraphInstance_TestDomain::GenerateIntWithResult", "GenerateIntWithResult", kGenerateIntWithResultDescription, nullptr, &IntResult, 1,
		kGenerateIntWithResultMetadata, 0 },
};

void ZeltoTestDomain_StaticInit()
{
	// The domain of target-owned test graphs: named and described, with no instance class of its own in this module.
	static ZeltoDomainDescriptor_t s_EntityDomain = { nullptr, "TestDomainEntity", "Test Domain Entity", "A testing-only domain for target-owned graphs.",
		"CZeltoExecCursor", 0, nullptr };
	static ZeltoCellClassRegistration_t s_EntityClassNode = { nullptr, "TestDomainEntity", 0, nullptr, "CZeltoGraphInstance_TestDomain_FakeEntityOwner",
		nullptr, 0 };
	static ZeltoFunctionBindingRegistration_t s_EntityBindingNode = { nullptr, "TestDomainEntity", 0, 0, nullptr, 0, nullptr,
		"CZeltoGraphInstance_TestDomain_FakeEntityOwner", 0, 1, 0 };
	static ZeltoDomainDescriptor_t s_TestDomain = { nullptr, "TestDomain", "Test Domain",
		"A testing-only domain that doesn't correspond to any in-engine use case.", "CZeltoExecCursor", 0, nullptr };
	// The nodes are static because their addresses are passed to the registration calls and must
	// outlive this function. They start zeroed and are filled in the loop below, just before each
	// one is registered.
	static ZeltoCellClassRegistration_t s_CellClassNodes[ std::size( kCellClasses ) ] = {};
	static ZeltoFunctionBindingRegistration_t s_CellBindingNodes[ std::size( kCellClasses ) ] = {};
	// The events are the instance class's signature records; its binding node has no second table.
	static ZeltoCellClassRegistration_t s_InstanceClassNode = { nullptr, "TestDomain", int32_t( std::size( g_ZeltoTestDomainEventSignatures ) ),
		g_ZeltoTestDomainEventSignatures, "CZeltoGraphInstance_TestDomain", nullptr, 0 };
	static ZeltoFunctionBindingRegistration_t s_InstanceBindingNode = { nullptr, "TestDomain", 0, 0, nullptr, 0, nullptr, "CZeltoGraphInstance_TestDomain",
		0, 1, 0 };
	static bool s_bDone = false;
	// A second call must not reach the registration calls, as it would link the same static nodes
	// into the lists again. The flag is a plain bool, so it guards against repeated calls, not
	// against two threads calling at once.
	if ( s_bDone )
		return;
	s_bDone = true;

	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoFakeEntities_StaticInit();

	// Linked newest first: the cells end up ahead of the instance class, the last cell at the head, and the entity
	// domain's entries last.
	ZeltoRegisterDomain( &s_EntityDomain );
	ZeltoRegisterCellClass( &s_EntityClassNode );
	ZeltoRegisterFunctionBindings( &s_EntityBindingNode );
	ZeltoRegisterDomain( &s_TestDomain );
	ZeltoRegisterCellClass( &s_InstanceClassNode );
	ZeltoRegisterFunctionBindings( &s_InstanceBindingNode );
	for ( size_t i = 0; i < std::size( kCellClasses ); ++i )
	{
		// The class node names "CBaseZeltoGraphInstance" where the binding node names
		// "TestDomain", so the two must not be filled from one shared domain constant.
		s_CellClassNodes[ i ] = { nullptr, "CBaseZeltoGraphInstance", 0, nullptr, kCellClasses[ i ], "", 1 };
		// Each cell owns exactly one binding, hence the count of 1 with the address of a single
		// table element rather than the whole table.
		s_CellBindingNodes[ i ] = { nullptr, "TestDomain", 0, 1, &g_ZeltoTestDomainCellBindings[ i ], 0, nullptr, kCellClasses[ i ],
			ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 };
		ZeltoRegisterCellClass( &s_CellClassNodes[ i ] );
		ZeltoRegisterFunctionBindings( &s_CellBindingNodes[ i ] );
	}

	// Static for the same reason as the nodes above, and initialised when control first gets here,
	// which is past the guard.
	static ZeltoCellRegistration_t s_WaitCell = TestDomainCell( "CZeltoCell_TestWaitWithCursorState", g_CZeltoCell_TestWaitWithCursorState_Bindings );
	ZeltoRegisterCell( s_WaitCell );

	// The derived domain: its cursor class's methods, then its instance class with its own methods and event.
	static ZeltoDomainDescriptor_t s_DerivedDomain = { nullptr, "TestDomain_Derived", "TestDomain_Derived", "", "CTestDomainDerived_Cursor", 0, nullptr };
	// The cursor class has its own binding node, separate from the instance class's node below,
	// though both belong to "TestDomain_Derived". Their counts come from the tables, so a method
	// added to either table is picked up here.
	static ZeltoFunctionBindingRegistration_t s_DerivedCursorBindingNode = { nullptr, "TestDomain_Derived", 0,
		int32_t( std::size( g_ZeltoTestDomainDerivedCursorBindings ) ), g_ZeltoTestDomainDerivedCursorBindings, 0, nullptr, "CTestDomainDerived_Cursor", 0,
		1, 0 };
	// The count is a literal 1 because the signature is a single object and not an array; a second
	// event would need an array and its size.
	static ZeltoCellClassRegistration_t s_DerivedClassNode = { nullptr, "TestDomain_Derived", 1, &g_ZeltoTestDomainDerivedEventSignature,
		"CZeltoGraphInstance_TestDomain_Derived", nullptr, 0 };
	static ZeltoFunctionBindingRegistration_t s_DerivedBindingNode = { nullptr, "TestDomain_Derived", 0,
		int32_t( std::size( g_ZeltoTestDomainDerivedInstanceBindings ) ), g_ZeltoTestDomainDerivedInstanceBindings, 0, nullptr,
		"CZeltoGraphInstance_TestDomain_Derived", 0, 1, 0 };
	ZeltoRegisterDomain( &s_DerivedDomain );
	ZeltoRegisterFunctionBindings( &s_DerivedCursorBindingNode );
	ZeltoRegisterCellClass( &s_DerivedClassNode );
	ZeltoRegisterFunctionBindings( &s_DerivedBindingNode );

	// The domain that reads the read-only copies of blackboards: no bindings or events of its own.
	static ZeltoDomainDescriptor_t s_ConsumerDomain = { nullptr, "TestDomainReadOnlyBlackboardConsumer", "TestDomain_UseReadOnlyBlackboardView", "",
		"CZeltoExecCursor", 0, nullptr };
	static ZeltoCellClassRegistration_t s_ConsumerClassNode = { nullptr, "TestDomainReadOnlyBlackboardConsumer", 0, nullptr,
		"CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView", nullptr, 0 };
	static ZeltoFunctionBindingRegistration_t s_ConsumerBindingNode = { nullptr, "TestDomainReadOnlyBlackboardConsumer", 0, 0, nullptr, 0, nullptr,
		"CZeltoGraphInstance_TestDomain_UseReadOnlyBlackboardView", 0, 1, 0 };
	ZeltoRegisterDomain( &s_ConsumerDomain );
	ZeltoRegisterCellClass( &s_ConsumerClassNode );
	ZeltoRegisterFunctionBindings( &s_ConsumerBindingNode );

	// The flow-shape cells and the yielding two-child cell, the last of them at the head of the lists.
	static ZeltoCellRegistration_t s_FlowCells[] = {
		TestDomainCell( "CZeltoCell_Test_NoInflow" ),
		TestDomainCell( "CZeltoCell_Test_MultiInflow_WithDefault", g_CZeltoCell_Test_MultiInflow_WithDefault_Bindings ),
		TestDomainCell( "CZeltoCell_Test_MultiInflow_NoDefault", g_CZeltoCell_Test_MultiInflow_NoDefault_Bindings ),
		TestDomainCell( "CZeltoCell_Test_MultiOutflow_WithParams", g_CZeltoCell_Test_MultiOutflow_WithParams_Bindings ),
		TestDomainCell( "CZeltoCell_Test_MultiOutflow_WithParams_Yielding", g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Bindings ),
		TestDomainCell( "CZeltoCell_Value_TestValue50", g_CZeltoCell_Value_TestValue50_Bindings ),
		TestDomainCell( "CZeltoCell_Outflow_TestRandomYesNo", g_CZeltoCell_Outflow_TestRandomYesNo_Bindings ),
		TestDomainCell( "CZeltoCell_Outflow_TestExplicitYesNo", g_CZeltoCell_Outflow_TestExplicitYesNo_Bindings ),
	};
	// TestDomainCell takes no signatures, so they are added afterwards, and before the loop that
	// registers the cells. The indices 3 and 4 are the positions of the two MultiOutflow cells in
	// the array above; inserting a cell ahead of them means changing these numbers too.
	s_FlowCells[ 3 ].m_ClassNode.m_nSignatureCount = int32_t( std::size( g_CZeltoCell_Test_MultiOutflow_WithParams_Signatures ) );
	s_FlowCells[ 3 ].m_ClassNode.m_pSignatures = g_CZeltoCell_Test_MultiOutflow_WithParams_Signatures;
	s_FlowCells[ 4 ].m_ClassNode.m_nSignatureCount = int32_t( std::size( g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Signatures ) );
	s_FlowCells[ 4 ].m_ClassNode.m_pSignatures = g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Signatures;
	// The loop variable is a reference so that the static element itself is registered. A copy
	// would be gone at the end of its iteration.
	for ( ZeltoCellRegistration_t &cell : s_FlowCells )
		ZeltoRegisterCell( cell );

	// The test enums register from the module initialiser, after the system's schema scope.
	ZeltoInstallTestDomainMaker( &kMaker );
}
