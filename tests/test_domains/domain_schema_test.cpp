// The schema classes of the domains' instances and cursors: each object answers with its own class, the classes
// name the runtime's instance and cursor classes as their bases, the test-domain instance describes its fields (its
// tracepoint list reached through the list's own accessor) and the turtle cursor its pen, position and heading.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/test_domains/turtle_graphics.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Calls through the description's function pointer, the way a user of the schema would. What the
// returned integer means depends on the operation: a pointer for some, a plain number for others.
intptr_t Callback( const SchemaClassInfo_t &description, uint32_t nOperation, void *pArgument )
{
	return description.m_pfnCallback( nOperation, pArgument );
}

// The binding operation returns its class description as an integer, so it is turned back into a
// pointer before comparing.
const SchemaClassInfo_t *BindingFrom( intptr_t nAnswer ) { return reinterpret_cast<const SchemaClassInfo_t *>( nAnswer ); }

// The base classes' callbacks are exercised with a real object and with none, because the answer
// to the binding question has to come from the object where there is one.
TEST( DomainSchema, TheRuntimesInstanceAndCursorClassesAreBasesThatAskTheObject )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	tdkit::TestDomainKit kit;
	CBaseZeltoGraphInstance &instance = *kit.Create( graph ).GetGraphInstance();

	// Bindings are compared by address throughout these tests, so two classes count as the same
	// only if they share one description object.
	const SchemaClassInfo_t *pBase = g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding;
	const SchemaClassInfo_t *pCursorClass = g_SchemaClass_CZeltoExecCursor.m_pBinding;
	ASSERT_NE( pBase, nullptr );
	ASSERT_NE( pCursorClass, nullptr );
	// Both runtime classes are roots for the schema: no fields and no bases of their own. The flag
	// agrees with the refusals to make objects that are checked further down.
	for ( const SchemaClassInfo_t *pClass : { pBase, pCursorClass } )
	{
		EXPECT_EQ( pClass->m_nFieldCount, 0 ) << pClass->m_pszName;
		EXPECT_EQ( pClass->m_nBaseCount, 0 ) << pClass->m_pszName;
		EXPECT_NE( pClass->m_nFlags & SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION, 0u ) << pClass->m_pszName;
	}
	EXPECT_STREQ( pBase->m_pszName, "CBaseZeltoGraphInstance" );
	EXPECT_STREQ( pCursorClass->m_pszName, "CZeltoExecCursor" );

	// A plain cursor is of the cursor class itself; the base's callback asked about a derived object answers with the
	// object's class, and without an object with its own; it makes and ends no objects.
	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	// This domain has no cursor class of its own, so the object's answer is the very description
	// registered for the base.
	EXPECT_EQ( pCursor->GetSchemaClassBinding(), pCursorClass );
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CZeltoExecCursor, SCHEMA_CLASS_OP_BINDING, pCursor ) ), pCursorClass );
	// A cursor made directly with CreateCursor and never started belongs to the caller here, so
	// the test ends it itself, after its last use.
	delete pCursor;
	// The question goes through the base class's callback but the object is a test-domain
	// instance, so the derived description must come back.
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CBaseZeltoGraphInstance, SCHEMA_CLASS_OP_BINDING, &instance ) ), instance.GetSchemaClassBinding() );
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CBaseZeltoGraphInstance, SCHEMA_CLASS_OP_BINDING, nullptr ) ), pBase );
	// Each of these operations is asked without an object and answers 0, which for the two that
	// would make an object means a null pointer.
	for ( uint32_t nOperation : { SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES, SCHEMA_CLASS_OP_NEW, SCHEMA_CLASS_OP_CONSTRUCT } )
	{
		EXPECT_EQ( Callback( g_SchemaClass_CBaseZeltoGraphInstance, nOperation, nullptr ), 0 ) << nOperation;
		EXPECT_EQ( Callback( g_SchemaClass_CZeltoExecCursor, nOperation, nullptr ), 0 ) << nOperation;
	}
}

TEST( DomainSchema, TheTestDomainInstanceDescribesItsNineFieldsOnTheInstanceBase )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	tdkit::TestDomainKit kit;
	// The cast is unchecked. It holds because a TestGraph without a domain name creates a
	// test-domain instance; a graph of an unrelated domain would make every member access below
	// undefined.
	CZeltoGraphInstance_TestDomain &td = static_cast<CZeltoGraphInstance_TestDomain &>( *kit.Create( graph ).GetGraphInstance() );

	const SchemaClassInfo_t *pClass = td.GetSchemaClassBinding();
	ASSERT_NE( pClass, nullptr );
	EXPECT_EQ( pClass, g_SchemaClass_CZeltoGraphInstance_TestDomain.m_pBinding );
	EXPECT_STREQ( pClass->m_pszName, "CZeltoGraphInstance_TestDomain" );
	ASSERT_EQ( pClass->m_nBaseCount, 1 );
	// With the base at offset 0, the address of the instance and that of its base part are the
	// same, and field offsets can be counted from either.
	EXPECT_EQ( pClass->m_pBases[ 0 ].m_nOffset, 0 );
	EXPECT_EQ( pClass->m_pBases[ 0 ].m_pClass, g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding );
	EXPECT_TRUE( ZeltoSchemaIsDerivedFrom( pClass, g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding ) );
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CZeltoGraphInstance_TestDomain, SCHEMA_CLASS_OP_BINDING, &td ) ), pClass );
	EXPECT_EQ( Callback( g_SchemaClass_CZeltoGraphInstance_TestDomain, SCHEMA_CLASS_OP_NEW, nullptr ), 0 ) << "never made by the service";

	// The start from which the expected offsets are measured.
	const char *pBase = reinterpret_cast<const char *>( static_cast<CBaseZeltoGraphInstance *>( &td ) );
	// One expected field: its name, its address inside the live instance and its builtin type.
	// Taking the address from the object means no offset is written down as a number, so a change
	// of layout needs no change here.
	struct Field
	{
		const char *m_pszName;
		const void *m_pMember;
		int32_t m_nBuiltin; // SCHEMA_BUILTIN_NONE: the tracepoint collection
	};
	// The order matters, because entry i is compared with the description's field i. A field added
	// to the class description needs its row at the same position.
	const Field fields[] = {
		{ "m_bIsRunningUnitTests", &td.m_bIsRunningUnitTests, SCHEMA_BUILTIN_BOOL },
		{ "m_bExplicitTimeStepping", &td.m_bExplicitTimeStepping, SCHEMA_BUILTIN_BOOL },
		{ "m_bExpectingToDestroyWithYieldedCursors", &td.m_bExpectingToDestroyWithYieldedCursors, SCHEMA_BUILTIN_BOOL },
		{ "m_bQuietTracepoints", &td.m_bQuietTracepoints, SCHEMA_BUILTIN_BOOL },
		{ "m_bExpectingCursorTerminatedDueToMaxInstructions", &td.m_bExpectingCursorTerminatedDueToMaxInstructions, SCHEMA_BUILTIN_BOOL },
		{ "m_nCursorsTerminatedDueToMaxInstructions", &td.m_nCursorsTerminatedDueToMaxInstructions, SCHEMA_BUILTIN_INT32 },
		{ "m_nNextValidateIndex", &td.m_nNextValidateIndex, SCHEMA_BUILTIN_INT32 },
		{ "m_Tracepoints", &td.m_Tracepoints, SCHEMA_BUILTIN_NONE },
		{ "m_bTestYesOrNoPath", &td.m_bTestYesOrNoPath, SCHEMA_BUILTIN_BOOL },
	};
	// An assertion that stops the test, since the loop indexes both arrays by the described count
	// and would run past the table if that count were larger.
	ASSERT_EQ( pClass->m_nFieldCount, int16_t( std::size( fields ) ) );
	for ( int i = 0; i < pClass->m_nFieldCount; ++i )
	{
		const SchemaFieldInfo_t &field = pClass->m_pFields[ i ];
		EXPECT_STREQ( field.m_pszName, fields[ i ].m_pszName );
		// The distance in bytes from the start of the instance to the member must equal the
		// described offset; a wrong one would make the schema read some other member.
		EXPECT_EQ( field.m_nOffset, reinterpret_cast<const char *>( fields[ i ].m_pMember ) - pBase ) << field.m_pszName;
		EXPECT_EQ( field.m_nBuiltinType, fields[ i ].m_nBuiltin ) << field.m_pszName;
	}
	// Index 7 is the row of m_Tracepoints in the table above, and has to move along if a field is
	// put before it. Being a collection, this field carries a type description in place of a
	// builtin type.
	const SchemaType_t *pList = pClass->m_pFields[ 7 ].m_pType;
	ASSERT_NE( pList, nullptr );
	EXPECT_EQ( pList->m_nCategory, SCHEMA_TYPE_COLLECTION );
	EXPECT_STREQ( pList->m_pszName, "CUtlLeanVector" );
	// The element size has to be that of the stored string class, or stepping from one element to
	// the next would land inside an element.
	EXPECT_EQ( pList->m_nElementSize, int32_t( sizeof( CUtlString ) ) );
	ASSERT_NE( pList->m_pInner, nullptr );
	EXPECT_STREQ( pList->m_pInner->m_pszName, "CUtlString" );
	// The accessor is the same function that the last test of the file calls directly.
	EXPECT_EQ( pList->m_pfnAccessor, &ZeltoTestDomainTracepointListAccessor );
}

// Unlike the plain test domain, the turtle domain has a cursor class of its own. The instance adds
// no fields, while the cursor adds four, which are checked against a live cursor.
TEST( DomainSchema, TheTurtleClassesStandOnTheInstanceAndCursorBases )
{
	tdkit::TestGraph graph( "TurtleGraphics" );
	graph.Hook( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	tdkit::TestDomainKit kit;
	CBaseZeltoGraphInstance &instance = *kit.CreateTurtle( graph ).GetGraphInstance();

	const SchemaClassInfo_t *pInstanceClass = instance.GetSchemaClassBinding();
	ASSERT_NE( pInstanceClass, nullptr );
	EXPECT_STREQ( pInstanceClass->m_pszName, "CZeltoGraphInstance_TurtleGraphics" );
	EXPECT_EQ( pInstanceClass->m_nFieldCount, 0 );
	ASSERT_EQ( pInstanceClass->m_nBaseCount, 1 );
	EXPECT_EQ( pInstanceClass->m_pBases[ 0 ].m_pClass, g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding );
	// Here too the base's callback has to give the object's own class and not the base's.
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CBaseZeltoGraphInstance, SCHEMA_CLASS_OP_BINDING, &instance ) ), pInstanceClass );

	CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
	// Valid only because the turtle instance makes cursors of this class; the class name checked
	// below confirms it.
	CZeltoTurtleGraphicsCursor &turtle = static_cast<CZeltoTurtleGraphicsCursor &>( *pCursor );
	const SchemaClassInfo_t *pCursorClass = pCursor->GetSchemaClassBinding();
	ASSERT_NE( pCursorClass, nullptr );
	EXPECT_STREQ( pCursorClass->m_pszName, "CZeltoTurtleGraphicsCursor" );
	ASSERT_EQ( pCursorClass->m_nBaseCount, 1 );
	EXPECT_EQ( pCursorClass->m_pBases[ 0 ].m_nOffset, 0 );
	EXPECT_EQ( pCursorClass->m_pBases[ 0 ].m_pClass, g_SchemaClass_CZeltoExecCursor.m_pBinding );
	EXPECT_TRUE( ZeltoSchemaIsDerivedFrom( pCursorClass, g_SchemaClass_CZeltoExecCursor.m_pBinding ) );
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_CZeltoExecCursor, SCHEMA_CLASS_OP_BINDING, pCursor ) ), pCursorClass );

	// Like the instance's table, with one more column: a field without a builtin type also names
	// the atomic type it must be described with.
	struct Field
	{
		const char *m_pszName;
		const void *m_pMember;
		int32_t m_nBuiltin;
		const char *m_pszAtomic; // the type of a field that is not builtin
	};
	const Field fields[] = {
		{ "m_Color", &turtle.m_Color, SCHEMA_BUILTIN_NONE, "Color" },
		{ "m_vPos", &turtle.m_vPos, SCHEMA_BUILTIN_NONE, "Vector2D" },
		{ "m_flHeadingDeg", &turtle.m_flHeadingDeg, SCHEMA_BUILTIN_FLOAT32, nullptr },
		{ "m_bPenUp", &turtle.m_bPenUp, SCHEMA_BUILTIN_BOOL, nullptr },
	};
	// Stops the test on a different count, so that the loop stays inside the table.
	ASSERT_EQ( pCursorClass->m_nFieldCount, int16_t( std::size( fields ) ) );
	for ( int i = 0; i < pCursorClass->m_nFieldCount; ++i )
	{
		const SchemaFieldInfo_t &field = pCursorClass->m_pFields[ i ];
		EXPECT_STREQ( field.m_pszName, fields[ i ].m_pszName );
		// Measured from the address of the cursor's base class, which is also the start of the
		// turtle cursor because the base offset was found to be 0.
		EXPECT_EQ( field.m_nOffset, reinterpret_cast<const char *>( fields[ i ].m_pMember ) - reinterpret_cast<const char *>( pCursor ) ) << field.m_pszName;
		EXPECT_EQ( field.m_nBuiltinType, fields[ i ].m_nBuiltin ) << field.m_pszName;
		// Builtin fields have a null name in this column, and their type description is not looked
		// at.
		if ( fields[ i ].m_pszAtomic )
		{
			ASSERT_NE( field.m_pType, nullptr ) << field.m_pszName;
			EXPECT_EQ( field.m_pType->m_nCategory, SCHEMA_TYPE_ATOMIC ) << field.m_pszName;
			EXPECT_STREQ( field.m_pType->m_pszName, fields[ i ].m_pszAtomic );
		}
	}
	// Deleted last, since the turtle reference and the member addresses in the table all point
	// into this cursor.
	delete pCursor;
}

// The entity owner class the "TestDomainEntity" registrations name stands on the instance base with no fields; the
// fake entities' component describes its text and answers with its own class.
TEST( DomainSchema, TheEntityOwnerAndTheTestComponentAreDescribed )
{
	tdkit::TestDomainKit kit;
	// No owner instance is made; only the registered description is examined.
	const SchemaClassInfo_t *pOwner = g_SchemaClass_CZeltoGraphInstance_TestDomain_FakeEntityOwner.m_pBinding;
	ASSERT_NE( pOwner, nullptr );
	EXPECT_STREQ( pOwner->m_pszName, "CZeltoGraphInstance_TestDomain_FakeEntityOwner" );
	EXPECT_EQ( pOwner->m_nFieldCount, 0 );
	ASSERT_NE( pOwner->m_pBases, nullptr );
	EXPECT_EQ( pOwner->m_pBases[ 0 ].m_pClass, g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding );
	EXPECT_EQ( Callback( g_SchemaClass_CZeltoGraphInstance_TestDomain_FakeEntityOwner, SCHEMA_CLASS_OP_NEW, nullptr ), 0 );

	TestComponent_t component;
	const SchemaClassInfo_t *pComponent = component.GetSchemaClassBinding();
	ASSERT_NE( pComponent, nullptr );
	EXPECT_STREQ( pComponent->m_pszName, "TestComponent_t" );
	// The component answers the same way as the instances: the callback, given the object, returns
	// the description that the object itself reports.
	EXPECT_EQ( BindingFrom( Callback( g_SchemaClass_TestComponent_t, SCHEMA_CLASS_OP_BINDING, &component ) ), pComponent );
	EXPECT_EQ( Callback( g_SchemaClass_TestComponent_t, SCHEMA_CLASS_OP_NEW, nullptr ), 0 );
	ASSERT_EQ( pComponent->m_nFieldCount, 1 );
	EXPECT_STREQ( pComponent->m_pFields[ 0 ].m_pszName, "m_ComponentData" );
	// Both addresses are taken as bytes, so the difference is the offset of the text inside the
	// component.
	EXPECT_EQ( pComponent->m_pFields[ 0 ].m_nOffset,
		reinterpret_cast<const char *>( &component.m_ComponentData ) - reinterpret_cast<const char *>( &component ) );
	ASSERT_NE( pComponent->m_pFields[ 0 ].m_pType, nullptr );
	EXPECT_STREQ( pComponent->m_pFields[ 0 ].m_pType->m_pszName, "CUtlString" );
}

// The schema reaches the recorded tracepoints through the accessor; indices outside the list change nothing.
TEST( DomainSchema, TheTracepointAccessorReachesTheRecordedTextsAndRefusesIndicesOutsideThem )
{
	tdkit::TestGraph graph;
	graph.Method( "Run" );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CZeltoGraphInstance_TestDomain &instance = static_cast<CZeltoGraphInstance_TestDomain &>( *td.GetGraphInstance() );
	// The texts go in through the normal tracepoint call and are then reached through the
	// accessor, so both must be working on the same list.
	for ( const char *pszText : { "a", "b", "c" } )
		td.Tracepoint( pszText );
	void *pList = &instance.m_Tracepoints;
	// The meaning of a and b depends on the operation: an index for an element, two indices for a
	// swap, an index and a number of elements for insert and remove, and the new count in a for
	// setting the count.
	auto access = [ & ]( uint32_t nOperation, int32_t a, int32_t b ) { return ZeltoTestDomainTracepointListAccessor( nOperation, pList, a, b ); };
	auto text = [ & ]( int32_t a ) {
		// The answer is an element's address as an integer. A refused index gives 0, and a string
		// may hold no text, so both are turned into an empty string before std::string could be
		// built from null.
		const CUtlString *pText = reinterpret_cast<const CUtlString *>( access( SCHEMA_COLLECTION_OP_ELEMENT_CONST, a, 0 ) );
		return std::string( pText && pText->Get() ? pText->Get() : "" );
	};

	EXPECT_EQ( access( SCHEMA_COLLECTION_OP_COUNT, 0, 0 ), 3 );
	EXPECT_EQ( text( 1 ), "b" );
	// A successful change answers with the list's own address. Swapping 0 and 2 turns a, b, c into
	// c, b, a.
	EXPECT_EQ( access( SCHEMA_COLLECTION_OP_SWAP, 0, 2 ), reinterpret_cast<intptr_t>( pList ) );
	// Unlike TraceIs, Trace leaves the list as it is, so the steps below build on each other.
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "c", "b", "a" } ) );
	// Puts two elements in front of index 1. They start out empty, and b and a move up to indices
	// 3 and 4.
	access( SCHEMA_COLLECTION_OP_INSERT, 1, 2 );
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "c", "", "", "b", "a" } ) );
	// Takes two elements from index 0: c and the first of the empty ones.
	access( SCHEMA_COLLECTION_OP_REMOVE, 0, 2 );
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "", "b", "a" } ) );

	// One call that must be refused and the answer it must give: 0 for an element, as a null
	// address, and -1 for the others.
	struct Refused
	{
		uint32_t m_nOperation;
		int32_t a, b;
		intptr_t m_nAnswer;
	};
	// The list holds three elements here, so index 3 is just past the end. Inserting at 4 lies
	// beyond the last allowed place, 3, and removing three from index 1 would need a fourth
	// element. Negative indices and counts are refused as well, and so is the operation number 7.
	const Refused refused[] = {
		{ SCHEMA_COLLECTION_OP_ELEMENT, 3, 0, 0 },
		{ SCHEMA_COLLECTION_OP_ELEMENT_CONST, -1, 0, 0 },
		{ SCHEMA_COLLECTION_OP_SWAP, 0, 3, -1 },
		{ SCHEMA_COLLECTION_OP_SWAP, -1, 0, -1 },
		{ SCHEMA_COLLECTION_OP_INSERT, 4, 1, -1 },
		{ SCHEMA_COLLECTION_OP_INSERT, 0, -1, -1 },
		{ SCHEMA_COLLECTION_OP_REMOVE, 1, 3, -1 },
		{ SCHEMA_COLLECTION_OP_REMOVE, -1, 1, -1 },
		{ SCHEMA_COLLECTION_OP_SET_COUNT, -1, 0, -1 },
		{ 7, 0, 0, -1 },
	};
	for ( const Refused &r : refused )
		EXPECT_EQ( access( r.m_nOperation, r.a, r.b ), r.m_nAnswer ) << "operation " << r.m_nOperation << " (" << r.a << ", " << r.b << ")";
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "", "b", "a" } ) ) << "nothing refused changed the list";

	// Cutting the list from three to one keeps only the empty first element. Growing it again to
	// two adds a new empty one and does not bring back b.
	access( SCHEMA_COLLECTION_OP_SET_COUNT, 1, 0 );
	EXPECT_EQ( td.GetTracepointCount(), 1 );
	access( SCHEMA_COLLECTION_OP_SET_COUNT, 2, 0 );
	EXPECT_EQ( tdkit::Trace( td ), ( std::vector<std::string>{ "", "" } ) );
}

} // namespace
