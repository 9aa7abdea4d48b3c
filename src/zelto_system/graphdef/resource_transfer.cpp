#include "zelto_system/graphdef/resource_transfer.h"

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/values/transfer_interfaces.h"

void ZeltoLoadGraphResourceHandleMember( COV3TransferLoadContext &context, const Orvane3 &node, CStrongHandle &handle )
{
	// The reader may retype the node it is handed (a document being loaded is ours to change).
	ZeltoLoadGraphResourceHandle( context, const_cast<Orvane3 *>( &node ), &handle );
}
