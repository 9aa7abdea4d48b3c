/*
 * Runs the two callbacks of a registration node, each after a null check that ends the process
 * instead of calling through nothing.
 */
#include "zelto_system/values/type_registration.h"

#include "kovo0/dbg.h"

CZeltoValueFullType CZeltoTypeRegistration::BuildType() const
{
	if ( !m_pfnTypeBuilder )
		Plat_FatalError( "CZeltoTypeRegistration: called an empty type-builder callback" );
	return m_pfnTypeBuilder();
}

uint32_t CZeltoTypeRegistration::ComputeFingerprint() const
{
	if ( !m_pfnFingerprint )
		Plat_FatalError( "CZeltoTypeRegistration: called an empty fingerprint callback" );
	return m_pfnFingerprint();
}
