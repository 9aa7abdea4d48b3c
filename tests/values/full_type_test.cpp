/*
 * Checks how a value type behaves when it is a tag with an optional name and, for arrays, an owned
 * chain of element types. The tests mostly build their types from colon-separated text through
 * Parsed, act on them, and then compare by equality, by TypeText or by the number of links in the
 * chain. One table drives three related questions about a pair of types: plain assignability,
 * whether a value counts as being of a type, and compatibility decided with the help of a caller's
 * check. The copy and move tests look at ownership of the chain, counting allocator calls or
 * letting source and target overlap.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "testkit.h"
#include "value_samples.h"
#include "zelto_system/values/full_type.h"

using values_test::TypeText;

namespace
{

// A failed parse is reported with its text but does not stop the test; the caller still gets
// whatever the parse left in the type.
CZeltoValueFullType Parsed( const char *pText )
{
	CZeltoValueFullType type;
	EXPECT_TRUE( type.ParseFromText( pText ) ) << pText;
	return type;
}

// Counts the type itself as the first link, so ZVAL_INT gives 1 and ZVAL_ARRAY:ZVAL_INT gives 2.
int ChainLength( const CZeltoValueFullType &type )
{
	int n = 0;
	for ( const CZeltoValueFullType *p = &type; p; p = p->m_pElementType )
		++n;
	return n;
}

TEST( ValueTypes, NamedKindsAndFriendlyNames )
{
	// These are raw values, so adding or renumbering a named kind means changing this list as
	// well.
	const int named[] = { 13, 14, 15, 17, 18, 19, 20, 25, 26, 27, 29 };
	for ( int nType = ZVAL_VOID; nType <= ZVAL_COUNT; ++nType )
	{
		bool bNamed = std::find( std::begin( named ), std::end( named ), nType ) != std::end( named );
		EXPECT_EQ( ZeltoValueTypeIsNamed( nType ), bNamed ) << nType;
	}
	EXPECT_FALSE( ZeltoValueTypeIsNamed( 32 ) );
	// Numbers outside the known kinds give a null name, so callers must test the result before
	// printing it.
	EXPECT_EQ( ZeltoValueTypeToString( -2 ), nullptr );
	EXPECT_EQ( ZeltoValueTypeToString( 32 ), nullptr );

	const ZeltoValueTypeInfo_t *pInfo = ZeltoGetValueTypeInfo( ZVAL_SNDEVT_GUID );
	ASSERT_NE( pInfo, nullptr );
	EXPECT_STREQ( pInfo->m_pName, "ZVAL_SNDEVT_GUID" );
	EXPECT_STREQ( pInfo->m_pFriendlyName, "SoundEvent Instance Handle" );
	EXPECT_EQ( ZeltoGetValueTypeInfo( ZVAL_CURSOR_FLOW )->m_pFriendlyName, nullptr );

	std::vector<int> suppressed;
	for ( const ZeltoValueTypeInfo_t &info : g_ZeltoValueTypes )
	{
		if ( info.m_bSuppressed )
			suppressed.push_back( info.m_nValue );
	}
	// The comparison is ordered, so it also pins the order in which the suppressed entries stand
	// in the table.
	EXPECT_EQ( suppressed, ( std::vector<int>{ ZVAL_CURSOR_FLOW, ZVAL_VARIANT, ZVAL_UNKNOWN, ZVAL_PARTICLE_EHANDLE, ZVAL_COUNT } ) );
}

// Hashes key tables that are compared across runs: pinned values (seed 0x3501a674 xor the length).
TEST( FullType, HashValues )
{
	EXPECT_EQ( CZeltoValueFullType( ZVAL_INT ).Hash(), 0x8b9f4de5u );
	EXPECT_EQ( CZeltoValueFullType().Hash(), 0xbdd531a5u );
	EXPECT_EQ( CZeltoValueFullType( ZVAL_STRING ).Hash(), 0xed9d6c8cu );
	EXPECT_EQ( Parsed( "ZVAL_TEST_HANDLE:fake_derived_a" ).Hash(), 0xf3be2f0fu );
	EXPECT_EQ( Parsed( "ZVAL_ARRAY:ZVAL_SCHEMA_ENUM:ZeltoCursorCancelPriority_t" ).Hash(), 0x7d4e5162u );
	EXPECT_EQ( Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT" ).Hash(), 0x63349ca6u );

	// The absent name and the empty name hash alike.
	CZeltoValueFullType absent( ZVAL_EHANDLE ), empty( ZVAL_EHANDLE, "" ), bare = Parsed( "ZVAL_EHANDLE:" );
	// Pinning one of the three pins them all through the next two lines. Since the types also
	// compare equal, differing hashes would break lookups in a table keyed by them.
	EXPECT_EQ( absent.Hash(), 0x3ca657eau );
	EXPECT_EQ( empty.Hash(), absent.Hash() );
	EXPECT_EQ( bare.Hash(), absent.Hash() );
	EXPECT_TRUE( empty == absent );
}

TEST( FullType, EqualityWalksTheWholeChain )
{
	// The pairs differ in one respect at a time: the name at the third link, the length of the
	// chain, a name against none, and the kind itself.
	EXPECT_TRUE( Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:a" ) == Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:a" ) );
	EXPECT_FALSE( Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:a" ) == Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:b" ) );
	EXPECT_FALSE( Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" ) == Parsed( "ZVAL_ARRAY:ZVAL_INT" ) );
	EXPECT_FALSE( Parsed( "ZVAL_EHANDLE:a" ) == Parsed( "ZVAL_EHANDLE" ) );
	EXPECT_FALSE( Parsed( "ZVAL_INT" ) == Parsed( "ZVAL_FLOAT" ) );
}

// One directed pair; swapping the two texts can change the answers. When the check is not asked,
// IsCompatibleWith must give the same answer as IsAssignableTo.
struct AssignCase
{
	const char *m_pFrom;
	const char *m_pTo;
	bool m_bAssignable;  // IsAssignableTo, with no type service answering
	bool m_bValueOfType; // ZeltoIsValueOfFullType, with no type service answering
	bool m_bAsksCheck;   // IsCompatibleWith hands the question to its check
};

const AssignCase s_AssignCases[] = {
	{ "ZVAL_INT", "ZVAL_INT", true, true, false },
	{ "ZVAL_INT", "ZVAL_FLOAT", false, false, false },
	{ "ZVAL_ARRAY:ZVAL_INT", "ZVAL_INT", false, false, false },
	{ "ZVAL_EHANDLE:CBaseEntity", "ZVAL_EHANDLE:CBaseEntity", true, true, false },
	{ "ZVAL_EHANDLE:CBaseEntity", "ZVAL_EHANDLE", false, true, true },
	{ "ZVAL_EHANDLE", "ZVAL_EHANDLE:CBaseEntity", false, false, true },
	{ "ZVAL_TEST_HANDLE:fake_derived_a", "ZVAL_TEST_HANDLE:fake_base", false, false, true },
	{ "ZVAL_RESOURCE:vmdl", "ZVAL_RESOURCE:vpcf", false, false, true },
	{ "ZVAL_RESOURCE:vmdl", "ZVAL_RESOURCE", false, true, true },
	{ "ZVAL_SCHEMA_ENUM:E_t", "ZVAL_SCHEMA_ENUM:E_t", true, true, false },
	// Arrays: anything goes to an array of unknown elements without asking; the rest asks.
	{ "ZVAL_ARRAY:ZVAL_INT", "ZVAL_ARRAY:ZVAL_UNKNOWN", true, true, false },
	{ "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", "ZVAL_ARRAY:ZVAL_UNKNOWN", true, true, false },
	{ "ZVAL_ARRAY:ZVAL_UNKNOWN", "ZVAL_ARRAY:ZVAL_INT", false, true, true },
	{ "ZVAL_ARRAY:ZVAL_INT", "ZVAL_ARRAY:ZVAL_FLOAT", false, true, true },
	{ "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT", "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_UNKNOWN", false, true, true },
	{ "ZVAL_ARRAY:ZVAL_EHANDLE:a", "ZVAL_ARRAY:ZVAL_EHANDLE:a", true, true, false },
};

// A check object: the function first, then what it records.
struct RecordingCheck
{
	// Must stay the first member: Call turns the address of this field back into the address of
	// the whole recorder.
	ZeltoTypeCompatibilityCheck_t m_Check{ &RecordingCheck::Call };
	int m_nCalls = 0;
	const void *m_pSeenCheck = nullptr;
	bool m_bAnswer = true;

	static bool Call( const CZeltoValueFullType &from, const CZeltoValueFullType &to, const ZeltoTypeCompatibilityCheck_t *pCheck )
	{
		// Works only if IsCompatibleWith passes on the very object it was given, since a copy
		// would have no recorder around it. Casting const away is fine because the test's recorder
		// is not const.
		RecordingCheck *pSelf = reinterpret_cast<RecordingCheck *>( const_cast<ZeltoTypeCompatibilityCheck_t *>( pCheck ) );
		++pSelf->m_nCalls;
		pSelf->m_pSeenCheck = pCheck;
		return pSelf->m_bAnswer;
	}
};

TEST( FullType, AssignabilityTable )
{
	for ( const AssignCase &c : s_AssignCases )
	{
		SCOPED_TRACE( std::string( c.m_pFrom ) + " -> " + c.m_pTo );
		CZeltoValueFullType from = Parsed( c.m_pFrom ), to = Parsed( c.m_pTo );
		int nValue = 7;
		EXPECT_EQ( from.IsAssignableTo( to ), c.m_bAssignable );
		EXPECT_EQ( ZeltoIsValueOfFullType( from, &nValue, to ), c.m_bValueOfType );

		// A fresh recorder for each row, so the call count starts at zero.
		RecordingCheck check;
		bool bCompatible = from.IsCompatibleWith( to, check.m_Check );
		EXPECT_EQ( check.m_nCalls, c.m_bAsksCheck ? 1 : 0 );
		if ( c.m_bAsksCheck )
		{
			// Every row that asks has m_bAssignable false while the recorder answers true, so a
			// true result can only have come from the check.
			EXPECT_TRUE( bCompatible ); // the check's answer is the result
			EXPECT_EQ( check.m_pSeenCheck, &check.m_Check );
		}
		else
		{
			EXPECT_EQ( bCompatible, c.m_bAssignable );
		}
	}
}

// True when the global operators reach the engine allocator in this test program (a sanitizer runtime may bring
// its own, and then the module's are not linked in).
bool OperatorsReachTheAllocator( testkit::AllocatorSpy &spy )
{
	spy.Clear();
	// The volatile pointer keeps the compiler from removing the new and delete pair, which it may
	// otherwise do.
	int *volatile pProbe = new int( 1 );
	delete pProbe;
	bool bSeen = spy.Count( testkit::AllocatorCall::ALLOC ) == 1;
	spy.Clear();
	return bSeen;
}

TEST( FullType, CopyFreesSurplusElements )
{
	testkit::AllocatorSpy spy;
	// Stops the test here, because the counts below would mean nothing if new and delete bypassed
	// the spy.
	ASSERT_TRUE( OperatorsReachTheAllocator( spy ) ) << "the global operators do not reach the allocator";
	CZeltoValueFullType deep = Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" );
	CZeltoValueFullType shallow = Parsed( "ZVAL_ARRAY:ZVAL_EHANDLE:x" );
	// Drops the calls made while parsing, so that only the assignment is counted.
	spy.Clear();
	deep = shallow;
	EXPECT_TRUE( deep == shallow );
	EXPECT_EQ( ChainLength( deep ), 2 );
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::ALLOC ), 0 ); // the target's own elements are reused
	// The target had three elements behind its head and needs one, so two are freed.
	EXPECT_EQ( spy.Count( testkit::AllocatorCall::FREE ), 2 );

	// And the other way: the target grows.
	shallow = Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT" );
	deep.CopyFrom( shallow );
	EXPECT_EQ( TypeText( deep ), "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_FLOAT" );

	// Non-array types never allocate.
	spy.Clear();
	CZeltoValueFullType plain( ZVAL_VEC3 );
	CZeltoValueFullType copy( plain );
	copy = CZeltoValueFullType( ZVAL_STRING );
	EXPECT_EQ( spy.Calls().size(), 0u );
}

TEST( FullType, CopyOntoItsOwnChain )
{
	CZeltoValueFullType outer = Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_EHANDLE:x" );
	// The source lives inside the target's own chain, so releasing that chain before the source
	// has been read would use freed memory.
	outer = *outer.m_pElementType;
	EXPECT_EQ( TypeText( outer ), "ZVAL_ARRAY:ZVAL_EHANDLE:x" );

	outer = Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" );
	*outer.m_pElementType = outer;
	// The element receives outer as it was before the copy: one array in front of the old three
	// links makes four. A copy that followed the source while it grew would never reach the end.
	EXPECT_EQ( TypeText( outer ), "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" );

	outer = static_cast<CZeltoValueFullType &&>( *outer.m_pElementType );
	EXPECT_EQ( TypeText( outer ), "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" );
	*outer.m_pElementType = static_cast<CZeltoValueFullType &&>( outer );
	// Here the moved-from type contains the target, so it must not end up unset as in an ordinary
	// move; that would leave one link instead of four.
	EXPECT_EQ( ChainLength( outer ), 4 );

	// Going through a reference avoids compiler warnings about plain self-assignment. Both the
	// copy and the move must leave the chain intact.
	CZeltoValueFullType &self = outer;
	outer = self;
	outer = static_cast<CZeltoValueFullType &&>( self );
	EXPECT_EQ( ChainLength( outer ), 4 );
}

TEST( FullType, MoveLeavesTheSourceUnset )
{
	CZeltoValueFullType source = Parsed( "ZVAL_ARRAY:ZVAL_TEST_HANDLE:t" );
	CZeltoValueFullType target( static_cast<CZeltoValueFullType &&>( source ) );
	EXPECT_EQ( TypeText( target ), "ZVAL_ARRAY:ZVAL_TEST_HANDLE:t" );
	EXPECT_EQ( source.m_nType, ZVAL_VOID );
	// The elements now belong to the target; a pointer left here would give them two owners and
	// free them twice.
	EXPECT_EQ( source.m_pElementType, nullptr );
	source = static_cast<CZeltoValueFullType &&>( target );
	EXPECT_EQ( TypeText( source ), "ZVAL_ARRAY:ZVAL_TEST_HANDLE:t" );
	EXPECT_EQ( target.m_pElementType, nullptr );
}

TEST( FullType, FixUpSubTypeRestoresTheElementInvariant )
{
	CZeltoValueFullType type( ZVAL_INT );
	EXPECT_EQ( type.m_pElementType, nullptr );
	// Writing the field directly skips the upkeep that SetType does, leaving an array without an
	// element until FixUpSubType adds one of ZVAL_VOID.
	type.m_nType = ZVAL_ARRAY;
	type.FixUpSubType();
	ASSERT_NE( type.m_pElementType, nullptr );
	EXPECT_EQ( type.m_pElementType->m_nType, ZVAL_VOID );
	EXPECT_EQ( TypeText( type ), "ZVAL_ARRAY:ZVAL_VOID" );
	// SetType keeps the rule by itself, also on a nested element: array, array, void makes three
	// links.
	type.m_pElementType->SetType( ZVAL_ARRAY );
	EXPECT_EQ( ChainLength( type ), 3 );
	type.SetType( ZVAL_FLOAT );
	EXPECT_EQ( type.m_pElementType, nullptr );

	CZeltoValueFullType named;
	named.InitWithName( ZVAL_ARRAY, "ignored_by_text" );
	EXPECT_NE( named.m_pElementType, nullptr );
	// Reusing a type that was an array must drop its element, not just replace kind and name.
	named.InitWithName( ZVAL_ENTITY_NAME, "info_target" );
	EXPECT_EQ( named.m_pElementType, nullptr );
	EXPECT_STREQ( named.GetName().String(), "info_target" );
}

TEST( FullType, RuntimeTypeWithoutTypeServices )
{
	struct RuntimeCase
	{
		// A plain integer, so that the table can hold numbers such as 1000 and -7 that are no
		// known kind.
		int32_t m_nType;
		const char *m_pName;
		bool m_bUnset;
	} cases[] = {
		{ ZVAL_CURSOR_FLOW, nullptr, true },
		{ ZVAL_VOID, nullptr, true },
		{ ZVAL_UNKNOWN, nullptr, true },
		{ ZVAL_COUNT, nullptr, true },
		{ 1000, nullptr, true },
		{ -7, nullptr, true },
		{ ZVAL_EHANDLE, "CBaseEntity", false },
		{ ZVAL_TEST_HANDLE, "fake_derived_a", false },
		{ ZVAL_LUMORA_PANEL_HANDLE, "CPanel", false },
		{ ZVAL_RESOURCE, "vmdl", false },
		{ ZVAL_PARTICLE_EHANDLE, nullptr, false },
		{ ZVAL_INT, nullptr, false },
	};
	uint64_t nValue = 0;
	for ( const RuntimeCase &c : cases )
	{
		SCOPED_TRACE( c.m_nType );
		CZeltoValueFullType declared;
		declared.InitWithName( ZeltoValueType_t( c.m_nType ), c.m_pName );
		CZeltoValueFullType runtime = declared.GetRuntimeType( &nValue );
		// Unset means equal to a default-constructed type. Otherwise the declared type must come
		// back with its name, as equality compares names too.
		EXPECT_TRUE( runtime == ( c.m_bUnset ? CZeltoValueFullType() : declared ) );
	}
	CZeltoValueFullType array = Parsed( "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_INT" );
	EXPECT_TRUE( array.GetRuntimeType( &nValue ) == array );
}

} // namespace
