// COV3ResourceTypeManager: the format-generic half of a type manager whose resources keep an Orvane3 document in
// their "DATA" block. It checks the resource version, finds the block, reads the document into an arena ahead of the
// load and hands the document's root to the type-specific Allocate; the subclass builds (and frees) the objects.
//
// Rules to keep:
//  - resource bytes come from outside: the header, the block table and every block are read only after their
//    positions and sizes are checked against the resource's length (kovo0/resourcefile.h);
//  - a load ends with exactly one notice to the service's request, sent by LoadResource and nowhere else: the
//    subclass and whatever it calls are handed the load's outcome in place of the request, so a failure they report
//    fails the load and is the load's one failure notice (never a second one);
//  - the document arena is the service's once LoadDataBlock hands it over, and it goes when the load has ended:
//    nothing built by Allocate may point into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/resource_service_interface.h"
#include "foundation/documents/ov3_arena.h"
#include "kovo0/ov3_file.h"

class Orvane3;

// The processed-data result of reading a "DATA" block: the document, in an arena of its own.
class COV3ResourceBlockHelper final : public IAsyncProcessedDataResult
{
public:
	COV3ResourceBlockHelper() : m_pArena( std::make_unique<COV3Arena>() ) {}
	// Purges and frees the arena.
	~COV3ResourceBlockHelper() override;
	COV3ResourceBlockHelper( const COV3ResourceBlockHelper & ) = delete;
	COV3ResourceBlockHelper &operator=( const COV3ResourceBlockHelper & ) = delete;

	// Reads the block's bytes as a document of the format into a new helper; null (with the warning "Bad OV3 data
	// for resource '%s': %s\n") when they do not read. The binding's name, normalised, names the resource.
	static COV3ResourceBlockHelper *LoadFromBlock( const ResourceBinding_t *pBinding, const void *pData, size_t nSize, const OV3FormatDescriptor_t &format );

	COV3Arena *GetArena() const { return m_pArena.get(); }

private:
	std::unique_ptr<COV3Arena> m_pArena;
};

class COV3ResourceTypeManagerBase : public IResourceTypeManager
{
public:
	// Keeps the service's registration record (never read); true.
	bool Init( void *pRegistration ) override;
	// The version check, the processed data and the one notice; the object itself comes from Allocate.
	void LoadResource( ResourceBinding_t *pBinding, uint64_t nPassThrough, const void *pHeader, size_t nSize, IResourceLoadRequest *pRequest ) override;
	// The "DATA" block's document, or null with "No DATA block for resource\n" (also for a resource whose header or
	// block table is cut off or lies outside it) or the bad-data warning.
	IAsyncProcessedDataResult *LoadDataBlock( ResourceBinding_t *pBinding, const void *pHeader, size_t nSize ) override;

	// Builds the object from the document's root, or null. pRequest may be asked questions; a failure notice sent to
	// it fails the load (an object built all the same is handed back to Deallocate).
	virtual void *Allocate( ResourceBinding_t *pBinding, uint64_t nPassThrough, const Orvane3 *pRoot, IResourceLoadRequest *pRequest ) = 0;
	// Frees an object Allocate built.
	virtual void Deallocate( ResourceBinding_t *pBinding, void *pObject ) = 0;
	// Allocate with the root of the result's document.
	virtual void *AllocateFromProcessedData( ResourceBinding_t *pBinding, uint64_t nPassThrough, IAsyncProcessedDataResult *pProcessed, IResourceLoadRequest *pRequest );
	// Whether the "FLCI" block's source locations are applied to the document; not by default.
	virtual bool WantsSourceLocations() const { return false; }

	void *GetRegistration() const { return m_pRegistration; }
	uint32_t GetExpectedResourceVersion() const { return m_nExpectedResourceVersion; }
	const OV3FormatDescriptor_t &GetDocumentFormat() const { return m_Format; }

protected:
	COV3ResourceTypeManagerBase( uint32_t nExpectedResourceVersion, const OV3FormatDescriptor_t &format )
		: m_nExpectedResourceVersion( nExpectedResourceVersion ), m_Format( format )
	{
	}
	~COV3ResourceTypeManagerBase() = default;

private:
	// Applies the "FLCI" block's source locations to the document of the "DATA" block. True when there is no such
	// block or every entry was applied; false with a warning otherwise (the document then has no locations).
	bool ApplySourceLocations( const ResourceBinding_t *pBinding, const void *pHeader, size_t nSize, COV3Arena &arena ) const;

	void *m_pRegistration = nullptr;
	uint32_t m_nExpectedResourceVersion;
	OV3FormatDescriptor_t m_Format;
};

// The base for the resources of one type code (the extension packed as resource_name.h packs it).
template <uint64_t RESOURCE_TYPE_CODE> class COV3ResourceTypeManager : public COV3ResourceTypeManagerBase
{
public:
	static constexpr uint64_t kResourceTypeCode = RESOURCE_TYPE_CODE;

protected:
	using COV3ResourceTypeManagerBase::COV3ResourceTypeManagerBase;
	~COV3ResourceTypeManager() = default;
};
