// The installed owner of the per-resource records.
#include "zelto_system/resource/resource_record_owner.h"

namespace
{
IZeltoResourceRecordOwner *s_pOwner = nullptr;
} // namespace

IZeltoResourceRecordOwner *ZeltoGetResourceRecordOwner() { return s_pOwner; }

void ZeltoInstallResourceRecordOwner( IZeltoResourceRecordOwner *pOwner ) { s_pOwner = pOwner; }
