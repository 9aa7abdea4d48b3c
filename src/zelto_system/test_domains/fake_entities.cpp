// Fake entities: creation, resolution and the deletion of them all.
#include "zelto_system/test_domains/fake_entities.h"

#include "kovo0/dbg.h"
#include "kovo0/strtools.h"
#include "zelto_system/test_domains/fake_entity_api.h"
#include "zelto_system/test_domains/test_handle_service.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/weak_handle_table.h"

int32_t FakeEntity_t::s_InstanceCount = 0;

namespace
{

const CGlobalSymbol &TestComponentSymbol()
{
	static const CGlobalSymbol s_Symbol = _MakeGlobalSymbol( "TestComponent_t" );
	return s_Symbol;
}

// The assertion service reports a failed check and execution goes on.
void Check( bool bCondition, const char *pszCondition )
{
	// File and line always point here, so the condition text is what identifies the failed check.
	if ( !bCondition )
		Assert_ConditionFailed( __FILE__, __LINE__, pszCondition, nullptr );
}

} // namespace

// Operation 0 gives the text its type; the service never makes components.
template <> struct ZeltoReflection<TestComponent_t> : ZeltoDescribedReflection<TestComponent_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_ComponentData ) }; }
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( TestComponent_t );

const SchemaClassInfo_t *TestComponent_t::GetSchemaClassBinding() const { return g_SchemaClass_TestComponent_t.m_pBinding; }

// Returns the object itself and allocates nothing, so the caller must not delete the result.
TestComponent_t *TestComponent_t::FindComponent( const CGlobalSymbol &name ) { return name == TestComponentSymbol() ? this : nullptr; }

// Only counts the object. The handle stays invalid until ZeltoCreateFakeEntity allocates one, so
// an entity made directly has none to free.
FakeEntity_t::FakeEntity_t() : m_nHandle( ZELTO_WEAK_HANDLE_INVALID ) { ++s_InstanceCount; }

FakeEntity_t::~FakeEntity_t()
{
	--s_InstanceCount;
	if ( m_nHandle == ZELTO_WEAK_HANDLE_INVALID )
		return;
	// A table made after this entity's (the system shut down and started again) may hand the same handle value to
	// another object: only a record of this very entity is freed.
	CZeltoWeakHandleTable *pTable = ZeltoGetWeakHandleTable();
	// No table or no record means there is nothing to free, as after a system shutdown.
	const ZeltoWeakHandleRecord_t *pRecord = pTable ? pTable->FindRecord( m_nHandle ) : nullptr;
	if ( pRecord && pRecord->m_pObject == this )
		pTable->FreeHandle( m_nHandle );
}

const CZeltoValueFullType &ZeltoPlainTestHandleType()
{
	static const CZeltoValueFullType s_Type( ZVAL_TEST_HANDLE );
	return s_Type;
}

CUtlVector<FakeEntity_t *> &ZeltoFakeEntityList()
{
	static CUtlVector<FakeEntity_t *> s_List;
	return s_List;
}

uint32_t ZeltoCreateFakeEntity( const char *pszClassName, const char *pszName, void *pTargetObject )
{
	CUtlVector<FakeEntity_t *> &list = ZeltoFakeEntityList();
	// The slot is added empty to fix the index first and is filled once the object exists.
	const int nIndex = list.AddToTail( nullptr );
	const char *pszClass = pszClassName ? pszClassName : "";
	FakeEntity_t *pEntity = nullptr;
	// An unknown name is accepted: "tree" makes a plain entity whose m_ClassName is "tree" but
	// whose handle type has an empty class name. "Fake_Derived_A" gets the type name
	// "fake_derived_a" and keeps its own spelling in m_ClassName.
	if ( V_stricmp_fast( pszClass, "fake_derived_a" ) == 0 )
		pEntity = new FakeEntityDerivedA_t;
	else if ( V_stricmp_fast( pszClass, "fake_derived_b" ) == 0 )
		pEntity = new FakeEntityDerivedB_t;
	else
		pEntity = new FakeEntity_t;
	list[ nIndex ] = pEntity;
	Check( FakeEntity_t::s_InstanceCount > 0, "FakeEntity_t::s_InstanceCount > 0" );
	Check( pEntity->m_nHandle == ZELTO_WEAK_HANDLE_INVALID, "fakeEnt.m_nHandle.WeakHandle() == ZELTO_WEAK_HANDLE_INVALID" );

	const CZeltoValueFullType type( ZVAL_TEST_HANDLE, pEntity->GetClassName() );
	// The table writes the handle through the pointer. Without a table it stays invalid, yet the
	// entity remains in the list.
	if ( CZeltoWeakHandleTable *pTable = ZeltoGetWeakHandleTable(); pTable && pEntity->m_nHandle == ZELTO_WEAK_HANDLE_INVALID )
		pTable->AllocateHandle( &pEntity->m_nHandle, pEntity, type );
	pEntity->m_Name = pszName;
	pEntity->m_ClassName = pszClass;
	pEntity->m_pTargetObject = pTargetObject;
	// A null name is printed as empty text, since passing null for %s is undefined.
	Msg( "CreateFakeEntity( \"%s\", \"%s\" ) -> idx %d (handle %d)\n", pszClass, pszName ? pszName : "", nIndex, int( pEntity->m_nHandle ) );
	return pEntity->m_nHandle;
}

void ZeltoDestroyAllFakeEntities()
{
	CUtlVector<FakeEntity_t *> &list = ZeltoFakeEntityList();
	// The destructors do not touch the list, so iterating while deleting is fine. They must all
	// run before the checks below, as they lower the count and free the handles.
	for ( FakeEntity_t *pEntity : list )
		delete pEntity;
	list.Purge();
	Check( FakeEntity_t::s_InstanceCount == 0, "FakeEntity_t::s_InstanceCount == 0" );
	const CZeltoWeakHandleTable *pTable = ZeltoGetWeakHandleTable();
	Check( !pTable || !pTable->AnyHandlesAllocated(), "!g_pZeltoSystem->GetWeakHandleTable()->AnyHandlesAllocated()" );
}

FakeEntity_t *ZeltoResolveFakeEntity( uint32_t nHandle )
{
	// The cast matches the FakeEntity_t pointer given to AllocateHandle; storing a derived pointer
	// there instead would break this pairing.
	return static_cast<FakeEntity_t *>( ZeltoResolveHandleObject( nHandle, ZeltoPlainTestHandleType() ) );
}

void ZeltoFakeEntities_StaticInit()
{
	// Later calls do nothing, so the services are registered once per process.
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;
	// Purge drops the pointers without deleting what they point to, so this has to run before the
	// first entity is created.
	ZeltoFakeEntityList().Purge();
	ZeltoTestHandleService_Register();
	ZeltoFakeEntityApi_Register();
}
