// Resource references of a document resolved through the resource service's load request.
#include "zelto_system/resource/resource_load_interface.h"

#include "engine/resource_service_interface.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"

bool COV3Transfer_ResourceLoadInterface::LoadResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint64_t nResourceType,
	CStrongHandle *pHandle )
{
	// A null node reads as empty text, so it takes the release exit below before pNode is
	// dereferenced again.
	const char *pText = pNode ? pNode->GetString() : "";
	if ( !pText[ 0 ] )
	{
		pHandle->Release();
		return true;
	}
	if ( !pNode->IsString() || pNode->GetSubtype() != OV3_SUBTYPE_STRING_RESOURCE )
	{
		// The handle is left untouched on this path, while the other exits release it or assign to
		// it.
		ctx.ReportError( "Tried to load resource reference '%s' from a value without a resource reference specific type.", pText );
		return false;
	}
	CResourceNameBuffer name( pText );
	if ( !FixupResourceName( name, nResourceType ) || name.IsEmpty() )
	{
		pHandle->Release();
		return true;
	}
	// Without a load request, a name that gets this far ends as a null binding.
	ResourceBinding_t *pBinding = m_pLoadRequest ? m_pLoadRequest->ResolveResourceReference( name.Get() ) : nullptr;
	// Runs for a null binding too; nothing is reported to ctx then, so the false result tells the
	// caller.
	pHandle->AssignBinding( pBinding );
	return pBinding != nullptr;
}
