// The graph resource type manager.
#include "zelto_system/graphdef/type_manager.h"

// Implements a resource type manager that turns down each load: LoadResource answers its request
// with a failure straight away, so no object is produced, and the status, deallocation and
// data-block entry points have no work to do. Init just keeps the registration pointer and
// succeeds.
const ZeltoDocumentFormat_t g_ZeltoGraphDefDocumentFormat = {
	"vzelto_c2", { 0x00, 0xa2, 0x77, 0x0a, 0xb7, 0xff, 0x1f, 0x47, 0xa0, 0xb3, 0x13, 0x72, 0x67, 0x33, 0x6f, 0x06 } };

CZeltoTypeManager::CZeltoTypeManager() : m_Format( g_ZeltoGraphDefDocumentFormat ) {}

bool CZeltoTypeManager::Init( void *pRegistration )
{
	m_pRegistration = pRegistration;
	return true;
}

void CZeltoTypeManager::OnResourceStatusChanged( ResourceBinding_t *, int32_t ) {}

// Graph resources do not load yet.
void CZeltoTypeManager::LoadResource( ResourceBinding_t *, uint64_t, const void *, size_t, IResourceLoadRequest *pRequest )
{
	pRequest->OnLoadFailed();
}

void CZeltoTypeManager::DeallocateResource( void *, IResourceDeallocationRequest * ) {}

IAsyncProcessedDataResult *CZeltoTypeManager::LoadDataBlock( ResourceBinding_t *, const void *, size_t ) { return nullptr; }
