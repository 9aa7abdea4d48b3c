// Resolution of 32-bit handles through a weak handle table filled here the way the handle allocation fills it.
#include <string>

#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

// An object that keeps a copy of its own handle. The record points at that copy, and a handle
// resolves only while the two agree.
struct FakeObject_t
{
	uint32_t m_nHandle = ZELTO_WEAK_HANDLE_INVALID;
};

// Slots 0..3; slot 2 is live with serial 5 and names m_Object as {ZVAL_TEST_HANDLE, "fake_derived_b"}.
struct HandleTableFixture : ::testing::Test
{
	// A handle is ( serial << 10 ) | index, so serial 5 at index 2 gives 5 * 1024 + 2 = 5122.
	static constexpr uint32_t kIndex = 2;
	static constexpr uint32_t kSerial = 5;

	// The record points into m_Object and slot 2 points at the record, so the fixture is wired to
	// its own address and must not be copied.
	HandleTableFixture()
	{
		m_Record.m_pObject = &m_Object;
		m_Record.m_pObjectHandle = &m_Object.m_nHandle;
		m_Record.m_Type = CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_b" );
		m_Object.m_nHandle = ZeltoMakeWeakHandle( kSerial, kIndex );
		// A slot's position in m_Slots is the index that handles use, so the order of these four
		// additions matters.
		m_Table.m_Slots.AddToTail( { 0, nullptr } );
		// Free, but with 1 in its serial bits, so that a handle of serial 1 and index 1 is refused
		// because of the free bit and not for a wrong serial.
		m_Table.m_Slots.AddToTail( { ZELTO_WEAK_HANDLE_SLOT_FREE | 1, nullptr } );
		m_Table.m_Slots.AddToTail( { kSerial, &m_Record } );
		// The serial matches that of the live slot, which leaves the missing record as the sole
		// reason to refuse it.
		m_Table.m_Slots.AddToTail( { kSerial, nullptr } );
		m_Table.m_nLiveCount = 1;
	}

	void *Resolve( uint32_t nHandle, const CZeltoValueFullType &desired ) const
	{
		return ZeltoResolveHandleObjectInTable( &m_Table, nHandle, desired );
	}

	FakeObject_t m_Object;
	// Declared ahead of m_Table because slot 2 points here: members are destroyed in reverse
	// order, so the record outlives the table.
	ZeltoWeakHandleRecord_t m_Record{};
	CZeltoWeakHandleTable m_Table;
	const CZeltoValueFullType m_Exact{ ZVAL_TEST_HANDLE, "fake_derived_b" };
};

TEST_F( HandleTableFixture, ALiveHandleResolvesToItsObject )
{
	uint32_t nHandle = ZeltoMakeWeakHandle( kSerial, kIndex );
	EXPECT_EQ( nHandle, ( 5u << 10 ) | 2u );
	EXPECT_EQ( Resolve( nHandle, m_Exact ), &m_Object );
	// The system's own table does not exist yet: nothing resolves through it.
	EXPECT_EQ( ZeltoGetWeakHandleTable(), nullptr );
	EXPECT_EQ( ZeltoResolveHandleObject( nHandle, m_Exact ), nullptr );
	EXPECT_EQ( ZeltoResolveHandleObjectInTable( nullptr, nHandle, m_Exact ), nullptr );
}

TEST_F( HandleTableFixture, StaleForeignAndBrokenHandlesResolveToNull )
{
	const uint32_t nLive = ZeltoMakeWeakHandle( kSerial, kIndex );
	struct Case
	{
		const char *m_pWhat;
		uint32_t m_nHandle;
	};
	// Index 4 is the first one past the four slots, and 1023 is the largest that ten bits can
	// hold. Handle 0 decodes to serial 0 and index 0, which does match slot 0, so only its null
	// record stops it.
	const Case cases[] = {
		{ "invalid handle", ZELTO_WEAK_HANDLE_INVALID },
		{ "index beyond the table", ZeltoMakeWeakHandle( kSerial, 4 ) },
		{ "index far beyond the table", ZeltoMakeWeakHandle( kSerial, 1023 ) },
		{ "serial of an older handle", ZeltoMakeWeakHandle( kSerial - 1, kIndex ) },
		{ "serial of a newer handle", ZeltoMakeWeakHandle( kSerial + 1, kIndex ) },
		{ "free slot, matching serial", ZeltoMakeWeakHandle( 1, 1 ) },
		{ "free slot, serial with the free bit", ZELTO_WEAK_HANDLE_SLOT_FREE | ZeltoMakeWeakHandle( 1, 1 ) },
		{ "slot without record", ZeltoMakeWeakHandle( kSerial, 3 ) },
		{ "slot 0 without record", 0 },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( Resolve( c.m_nHandle, m_Exact ), nullptr ) << c.m_pWhat;
	// Shows that the nulls above came from the handles and not from a broken fixture, and that
	// failed lookups leave the table as it was.
	EXPECT_EQ( Resolve( nLive, m_Exact ), &m_Object );
}

// Each step breaks one link of the record, expects null, and mends the link before the next step,
// so every null has a single cause. The last check shows that all the links were mended.
TEST_F( HandleTableFixture, TheRecordMustNameAnObjectThatKeepsThisHandle )
{
	const uint32_t nLive = ZeltoMakeWeakHandle( kSerial, kIndex );

	// The object records another handle (its slot was reused for it).
	m_Object.m_nHandle = ZeltoMakeWeakHandle( kSerial, 1 );
	EXPECT_EQ( Resolve( nLive, m_Exact ), nullptr );
	m_Object.m_nHandle = nLive;

	// Without a pointer to the object's own copy the handle cannot be confirmed, and the answer is
	// null instead of an unconfirmed object.
	m_Record.m_pObjectHandle = nullptr;
	EXPECT_EQ( Resolve( nLive, m_Exact ), nullptr );
	m_Record.m_pObjectHandle = &m_Object.m_nHandle;

	m_Record.m_pObject = nullptr;
	EXPECT_EQ( Resolve( nLive, m_Exact ), nullptr );
	m_Record.m_pObject = &m_Object;

	EXPECT_EQ( Resolve( nLive, m_Exact ), &m_Object );
}

// Answers that every test handle type may stand for every other.
class CLenientHandleService final : public IZeltoTypeQueriesForScope
{
public:
	CLenientHandleService() : IZeltoTypeQueriesForScope( ZVAL_TEST_HANDLE ) {}
	ZeltoValueType_t GetValueType() const override { return ZVAL_TEST_HANDLE; }
	void OnRegistered() override {}
	// Says yes even across kinds, so when another kind is refused in the test below, the refusal
	// comes from outside this service.
	bool IsTypeAssignable( const CZeltoValueFullType &, const CZeltoValueFullType & ) const override { return true; }
	bool IsValueOfType( const CZeltoValueFullType &, const void *, const CZeltoValueFullType & ) const override { return true; }
	bool IsValueValid( const CZeltoValueFullType &, const void * ) const override { return true; }
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override { return CZeltoValueFullType(); }
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void * ) const override { return type; }
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &, CUtlVector<uint32_t> * ) const override {}
};

TEST_F( HandleTableFixture, TheObjectsTypeMustBeAssignableToTheDesiredOne )
{
	const uint32_t nLive = ZeltoMakeWeakHandle( kSerial, kIndex );
	const CZeltoValueFullType plain( ZVAL_TEST_HANDLE );
	const CZeltoValueFullType otherClass( ZVAL_TEST_HANDLE, "fake_derived_a" );
	// Has the same name as the record's type and differs in kind alone, so a match by name does
	// not suffice.
	const CZeltoValueFullType otherKind( ZVAL_OPAQUE_HANDLE, "fake_derived_b" );

	// Without a service only the exact type is assignable.
	EXPECT_EQ( Resolve( nLive, plain ), nullptr );
	EXPECT_EQ( Resolve( nLive, otherClass ), nullptr );
	EXPECT_EQ( Resolve( nLive, otherKind ), nullptr );

	// With a service that knows the classes, other names of the kind pass; another kind never does.
	CLenientHandleService service;
	// The service is linked first, then the loader, and the maps are built last. Both are locals
	// that have to live through the lookups below.
	service.LinkRegistration();
	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_MODULE );
	loader.LinkRegistration();
	loader.BuildMaps();
	EXPECT_EQ( Resolve( nLive, plain ), &m_Object );
	EXPECT_EQ( Resolve( nLive, otherClass ), &m_Object );
	EXPECT_EQ( Resolve( nLive, otherKind ), nullptr );
}

TEST_F( HandleTableFixture, SerialsUseAllTwentyTwoHandleBits )
{
	const uint32_t nSerial = 0x1FFFFE;
	// The slot word holds serial and flags together, so storing a bare serial also leaves the free
	// bit clear.
	m_Table.m_Slots[ int( kIndex ) ].m_nSerialAndFlags = nSerial;
	// The object's copy has to change along with the slot, or the lookup would fail on that
	// comparison whatever the serial's width.
	m_Object.m_nHandle = ZeltoMakeWeakHandle( nSerial, kIndex );
	// The handle is ( 0x1FFFFE << 10 ) | 2 = 0x7FFFF802. Cut to 16 bits the serial is 0xFFFE,
	// which gives 0x3FFF802: the same slot, but a serial that no longer matches.
	EXPECT_EQ( Resolve( ZeltoMakeWeakHandle( nSerial, kIndex ), m_Exact ), &m_Object );
	// The same low bits with a serial cut to fewer bits name nothing.
	EXPECT_EQ( Resolve( ZeltoMakeWeakHandle( nSerial & 0xFFFF, kIndex ), m_Exact ), nullptr );
}

} // namespace
