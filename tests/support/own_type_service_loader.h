// A domain scope loader that puts the questions about one value type to a service the test brings, ahead of the
// module's own service of that type: the module's loaders take the module's services (linked first) over later ones,
// and the module has a service of its own for test handles.
#pragma once

#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/type_queries.h"

namespace testkit
{

class OwnTypeServiceLoader : public CZeltoDomainScopeLoader
{
public:
	explicit OwnTypeServiceLoader( const IZeltoTypeQueriesForScope &service )
		: CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_MODULE ), m_Service( service )
	{
	}

	bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const override
	{
		return Own( from ) ? m_Service.IsTypeAssignable( from, to ) : CZeltoDomainScopeLoader::IsTypeAssignable( from, to );
	}
	bool IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const override
	{
		return Own( type ) ? m_Service.IsValueOfType( type, pValue, desired ) : CZeltoDomainScopeLoader::IsValueOfType( type, pValue, desired );
	}
	bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const override
	{
		return Own( type ) ? m_Service.IsValueValid( type, pValue ) : CZeltoDomainScopeLoader::IsValueValid( type, pValue );
	}
	CZeltoValueFullType GetParentType( const CZeltoValueFullType &type ) const override
	{
		return Own( type ) ? m_Service.GetParentType( type ) : CZeltoDomainScopeLoader::GetParentType( type );
	}
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const override
	{
		return Own( type ) ? m_Service.GetDynamicType( type, pValue ) : CZeltoDomainScopeLoader::GetDynamicType( type, pValue );
	}

private:
	bool Own( const CZeltoValueFullType &type ) const { return type.GetType() == m_Service.GetValueType(); }

	const IZeltoTypeQueriesForScope &m_Service;
};

} // namespace testkit
