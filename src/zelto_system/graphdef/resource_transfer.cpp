#include "zelto_system/graphdef/resource_transfer.h"

#include "foundation/ov3_transfer.h"

void ZeltoLoadGraphResourceHandle( COV3TransferLoadContext &context, const Orvane3 &node, CStrongHandle &handle )
{
	const char *pName = node.GetString();
	if ( !pName[ 0 ] )
	{
		handle.Release();
		return;
	}
	static constexpr COV3MemberName kInterface = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD );
	auto *pInterface = context.GetTransferInterface<IOV3TransferInterface_ResourceLoad>( kInterface, false );
	if ( !pInterface )
	{
		handle.Release();
		return;
	}
	pInterface->LoadResourceHandle( context, node, ZeltoResourceTypeCode, handle );
}
