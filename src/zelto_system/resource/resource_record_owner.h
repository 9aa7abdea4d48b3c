// IZeltoResourceRecordOwner: what the graph type manager needs of the object that keeps the per-resource records
// (the system). The type manager sits below the system and cannot name it: the system implements this interface
// and installs itself when its unit's initialiser builds it.
#pragma once

#include <cstdint>

class CZeltoDomainScopeLoader;
class IZeltoReloadListener;
struct CResourceNameBuffer;
struct ZeltoResourceRecord_t;

class IZeltoResourceRecordOwner
{
public:
	// The five loader slots of the domain scopes 0 to 4 (null where no loader entered itself).
	virtual CZeltoDomainScopeLoader **GetDomainScopeRegistry() = 0;
	virtual bool IsMinimalDefinitionLoadingEnabled() = 0;

	virtual ZeltoResourceRecord_t *CreateResourceRecord( const CResourceNameBuffer &name ) = 0;
	virtual ZeltoResourceRecord_t *FindResourceRecord( uint64_t nResourceId ) const = 0;
	virtual void DestroyResourceRecord( ZeltoResourceRecord_t *pRecord ) = 0;
	virtual void BeginGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppLiveRecord ) = 0;
	virtual void EndGraphReload( const CResourceNameBuffer &name, ZeltoResourceRecord_t **ppNewRecord, IZeltoReloadListener *pListener ) = 0;

protected:
	~IZeltoResourceRecordOwner() = default;
};

// The installed owner, null before the system is built and after it is destroyed.
IZeltoResourceRecordOwner *ZeltoGetResourceRecordOwner();
void ZeltoInstallResourceRecordOwner( IZeltoResourceRecordOwner *pOwner );
