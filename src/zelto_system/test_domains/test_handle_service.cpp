/*
 * Answers type questions about test handles by combining a small table of parent links with a
 * lookup of the fake entity a handle names. OnRegistered fills the table, and until then no class
 * has a parent. IsValueOfType first turns a value into its entity's class through GetDynamicType,
 * then climbs the table in IsTypeAssignable.
 */
#include "zelto_system/test_domains/test_handle_service.h"

#include <utility>

#include "zelto_system/test_domains/fake_entities.h"

namespace
{

// What a test-handle value argument points at: the 32-bit weak handle.
uint32_t HandleAt( const void *pValue ) { return pValue ? *static_cast<const uint32_t *>( pValue ) : 0xFFFFFFFFu; }

} // namespace

void CZeltoTestHandleService::OnRegistered()
{
	const ParentLink_t kLinks[] = {
		{ CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_a" ), CZeltoValueFullType( ZVAL_TEST_HANDLE ) },
		{ CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_b" ), CZeltoValueFullType( ZVAL_TEST_HANDLE, "fake_derived_a" ) },
	};
	for ( const ParentLink_t &link : kLinks )
	{
		// A repeated registration finds both links by their child type and adds nothing, so the
		// table stays at two entries.
		bool bKnown = false;
		for ( const ParentLink_t &existing : m_ParentTypes )
			bKnown = bKnown || existing.m_Type == link.m_Type;
		if ( !bKnown )
			m_ParentTypes.AddToTail( link );
	}
}

bool CZeltoTestHandleService::IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const
{
	// From "fake_derived_b" the walk visits "fake_derived_a", then the plain handle, then the
	// empty type that ends it. The links must never form a cycle, or this loop would not end.
	for ( CZeltoValueFullType current = from; current.GetType() != ZVAL_VOID; current = GetParentType( current ) )
	{
		if ( current == to )
			return true;
	}
	return false;
}

bool CZeltoTestHandleService::IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const
{
	return IsTypeAssignable( GetDynamicType( type, pValue ), desired );
}

bool CZeltoTestHandleService::IsValueValid( const CZeltoValueFullType &, const void *pValue ) const
{
	// A null pointer is looked up as handle 0xFFFFFFFF.
	const FakeEntity_t *pEntity = ZeltoResolveFakeEntity( HandleAt( pValue ) );
	return pEntity && !pEntity->m_bDestroyed;
}

CZeltoValueFullType CZeltoTestHandleService::GetParentType( const CZeltoValueFullType &type ) const
{
	for ( const ParentLink_t &link : m_ParentTypes )
	{
		if ( link.m_Type == type )
			return link.m_Parent;
	}
	return CZeltoValueFullType();
}

CZeltoValueFullType CZeltoTestHandleService::GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const
{
	// The destroyed mark is not tested here, so an entity that still resolves keeps reporting its
	// class even when IsValueValid refuses it.
	if ( const FakeEntity_t *pEntity = ZeltoResolveFakeEntity( HandleAt( pValue ) ) )
		return CZeltoValueFullType( ZVAL_TEST_HANDLE, pEntity->GetClassName() );
	return type;
}

CZeltoTestHandleService &ZeltoTestHandleService()
{
	static CZeltoTestHandleService s_Service;
	return s_Service;
}

void ZeltoTestHandleService_Register() { ZeltoTestHandleService().LinkRegistration(); }
