// CZeltoTypeManager: the object through which the resource service turns graph-definition resources (type
// "vzelto") into definitions. One exists, embedded in the system object, which registers it with the resource service
// under the graph resource type code.
#pragma once

#include <cstdint>

#include "engine/resource_service_interface.h"

// The document format of a resource's data block: its name and its 16-byte identifier (in memory order).
struct ZeltoDocumentFormat_t
{
	const char *m_pszName;
	uint8_t m_Guid[ 16 ];
};

// The format graph definitions are written in.
extern const ZeltoDocumentFormat_t g_ZeltoGraphDefDocumentFormat;

// The resource type name the type manager is registered under.
#define ZELTO_GRAPH_DEF_RESOURCE_TYPE_NAME "RESOURCE_TYPE_ZELTO_GRAPH_DEF"

class CZeltoTypeManager : public IResourceTypeManager
{
public:
	CZeltoTypeManager();
	~CZeltoTypeManager() = default;
	CZeltoTypeManager( const CZeltoTypeManager & ) = delete;
	CZeltoTypeManager &operator=( const CZeltoTypeManager & ) = delete;

	// Keeps the service's registration record (never read by the module); true.
	bool Init( void *pRegistration ) override;
	void OnResourceStatusChanged( ResourceBinding_t *pBinding, int32_t nStatus ) override;
	void LoadResource( ResourceBinding_t *pBinding, uint64_t nPassThrough, const void *pHeader, size_t nSize, IResourceLoadRequest *pRequest ) override;
	void DeallocateResource( void *pObject, IResourceDeallocationRequest *pRequest ) override;
	IAsyncProcessedDataResult *LoadDataBlock( ResourceBinding_t *pBinding, const void *pHeader, size_t nSize ) override;

	void *GetRegistration() const { return m_pRegistration; }
	uint32_t GetExpectedResourceVersion() const { return m_nExpectedResourceVersion; }
	const ZeltoDocumentFormat_t &GetDocumentFormat() const { return m_Format; }

private:
	void *m_pRegistration = nullptr;
	uint32_t m_nExpectedResourceVersion = 0; // the only resource version read
	ZeltoDocumentFormat_t m_Format;
};
