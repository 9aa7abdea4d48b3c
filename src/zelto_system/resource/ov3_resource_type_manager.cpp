// Document resources: the version check, the "DATA" block's document, the one notice of a load, and the source
// locations of the "FLCI" block for types that want them.
#include "zelto_system/resource/ov3_resource_type_manager.h"

#include <climits>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_table.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/handles/strong_handle.h"

namespace
{

// The load's one notice. What a load calls (Allocate, a domain loader) is handed this in place of the service's
// request: questions go through to it, a notice is taken as the load's outcome, and the load ends with Send, the one
// notice the service's request hears.
class CResourceLoadOutcome final : public IResourceLoadRequest
{
public:
	explicit CResourceLoadOutcome( IResourceLoadRequest &request ) : m_Request( request ) {}
	// A failure reported anywhere in the load fails it.
	void OnLoadFailed() override { m_bFailed = true; }
	// The object is what Allocate returns.
	void OnLoadSucceeded( void * ) override {}
	bool IsReload() const override { return m_Request.IsReload(); }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_Request.GetProcessedData(); }
	ResourceBinding_t *ResolveResourceReference( const char *pszName ) override { return m_Request.ResolveResourceReference( pszName ); }

	// Sends the notice: success with the object, failure when there is none or a failure was reported on the way.
	// True for a success.
	bool Send( void *pObject )
	{
		Assert( !m_bSent );
		m_bSent = true;
		if ( pObject && !m_bFailed )
		{
			m_Request.OnLoadSucceeded( pObject );
			return true;
		}
		m_Request.OnLoadFailed();
		return false;
	}

private:
	IResourceLoadRequest &m_Request;
	bool m_bFailed = false;
	bool m_bSent = false;
};

constexpr COV3MemberName kFlcCount = COV3MemberName::FromText( "flc_count" );
constexpr COV3MemberName kFlcFileList = COV3MemberName::FromText( "flc_file_list" );
constexpr COV3MemberName kFlcFileIds = COV3MemberName::FromText( "flc_file_ids" );
constexpr COV3MemberName kFlcLines = COV3MemberName::FromText( "flc_lines" );
constexpr COV3MemberName kFlcColumns = COV3MemberName::FromText( "flc_columns" );

// Every node of the document loses its place: depth first, without recursion.
void ClearSourceLocations( Orvane3 *pRoot )
{
	CUtlVector<Orvane3 *> pending;
	pending.AddToTail( pRoot );
	while ( pending.Count() )
	{
		Orvane3 *pNode = pending.Tail();
		pending.Remove( pending.Count() - 1 );
		pNode->SetSourceLocation( "", 0, 0 );
		if ( pNode->IsArray() )
		{
			for ( Orvane3 *pElement : pNode->GetArrayElements() )
				pending.AddToTail( pElement );
		}
		else if ( COV3Table *pTable = pNode->GetTable() )
		{
			for ( uint32_t i = 0; i < pTable->Count(); ++i )
				pending.AddToTail( pTable->Nodes()[ i ] );
		}
	}
}

// The locations document's reason not to apply, or null when it fits: a root table with a count and four members,
// the last three arrays of exactly that many elements.
const char *CheckLocationDocument( Orvane3 *pRoot, COV3LocationApplier *pApplier )
{
	if ( !pRoot->IsTable() )
		return "root is not a table";
	Orvane3 *pCount = pRoot->FindMember( kFlcCount );
	if ( !pCount || pCount->GetInt() < 0 )
		return "flc_count missing or negative";
	pApplier->m_nEntryCount = pCount->GetInt();
	pApplier->m_pFileNames = pRoot->FindMember( kFlcFileList );
	pApplier->m_pFileIndices = pRoot->FindMember( kFlcFileIds );
	pApplier->m_pLines = pRoot->FindMember( kFlcLines );
	pApplier->m_pColumns = pRoot->FindMember( kFlcColumns );
	if ( !pApplier->m_pFileNames || !pApplier->m_pFileNames->IsArray() )
		return "flc_file_list missing";
	for ( Orvane3 *pList : { pApplier->m_pFileIndices, pApplier->m_pLines, pApplier->m_pColumns } )
	{
		if ( !pList || !pList->IsArray() || pList->GetArrayCount() != pApplier->m_nEntryCount )
			return "entry list missing or of another length than flc_count";
	}
	return nullptr;
}

} // namespace

// ---- The block result ----

// The arena purges itself as it goes.
COV3ResourceBlockHelper::~COV3ResourceBlockHelper() = default;

COV3ResourceBlockHelper *COV3ResourceBlockHelper::LoadFromBlock( const ResourceBinding_t *pBinding, const void *pData, size_t nSize, const OV3FormatDescriptor_t &format )
{
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );

	// A view of the block, read as it lies in the resource.
	if ( nSize > size_t( INT_MAX ) )
	{
		Warning( "Bad OV3 data for resource '%s': %s\n", name.Get(), "block too large" );
		return nullptr;
	}
	CUtlBuffer buffer( pData, int( nSize ), CUtlBuffer::READ_ONLY );
	std::unique_ptr<COV3ResourceBlockHelper> pHelper = std::make_unique<COV3ResourceBlockHelper>();
	CBufferStringN<256> error;
	if ( !LoadOV3( pHelper->GetArena(), &error, buffer, &format, name.Get(), 0 ) )
	{
		Warning( "Bad OV3 data for resource '%s': %s\n", name.Get(), error.Get() );
		return nullptr;
	}
	// The service's from here on.
	return pHelper.release();
}

// ---- The manager ----

bool COV3ResourceTypeManagerBase::Init( void *pRegistration )
{
	m_pRegistration = pRegistration;
	return true;
}

IAsyncProcessedDataResult *COV3ResourceTypeManagerBase::LoadDataBlock( ResourceBinding_t *pBinding, const void *pHeader, size_t nSize )
{
	// A table or block outside the resource is no block at all.
	ResourceBlock_t block;
	if ( !pHeader || ResourceFile_FindBlock( pHeader, nSize, RESOURCE_BLOCK_DATA, &block ) != RESOURCE_FILE_OK )
	{
		Warning( "No DATA block for resource\n" );
		return nullptr;
	}
	std::unique_ptr<COV3ResourceBlockHelper> pHelper( COV3ResourceBlockHelper::LoadFromBlock( pBinding, block.m_pData, block.m_nSize, m_Format ) );
	if ( pHelper && WantsSourceLocations() && !ApplySourceLocations( pBinding, pHeader, nSize, *pHelper->GetArena() ) )
		return nullptr;
	return pHelper.release();
}

void COV3ResourceTypeManagerBase::LoadResource( ResourceBinding_t *pBinding, uint64_t nPassThrough, const void *pHeader, size_t nSize, IResourceLoadRequest *pRequest )
{
	if ( !pRequest )
		return;
	CResourceLoadOutcome outcome( *pRequest );
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );

	// A resource too short for its header has no version to check and no document.
	ResourceFileHeader_t header;
	if ( !pHeader || !ResourceFile_ReadHeader( pHeader, nSize, &header ) )
	{
		Warning( "Couldn't load OV3 for resource: %s", name.Get() );
		outcome.Send( nullptr );
		return;
	}
	if ( header.m_nResourceVersion != m_nExpectedResourceVersion )
	{
		Warning( "Unsupported version %d for resource '%s' (Expected %d)\n", int( header.m_nResourceVersion ), name.Get(), int( m_nExpectedResourceVersion ) );
		outcome.Send( nullptr );
		return;
	}
	IAsyncProcessedDataResult *pProcessed = pRequest->GetProcessedData();
	if ( !pProcessed )
	{
		Warning( "Couldn't load OV3 for resource: %s", name.Get() );
		outcome.Send( nullptr );
		return;
	}

	void *pObject = AllocateFromProcessedData( pBinding, nPassThrough, pProcessed, &outcome );
	// An object built by a load that reported a failure on the way is nobody's once the failure is sent.
	if ( !outcome.Send( pObject ) && pObject )
		Deallocate( pBinding, pObject );
}

void *COV3ResourceTypeManagerBase::AllocateFromProcessedData( ResourceBinding_t *pBinding, uint64_t nPassThrough, IAsyncProcessedDataResult *pProcessed,
															  IResourceLoadRequest *pRequest )
{
	// The service hands back what this manager's LoadDataBlock produced.
	COV3ResourceBlockHelper *pHelper = static_cast<COV3ResourceBlockHelper *>( pProcessed );
	if ( !pHelper )
		return nullptr;
	return Allocate( pBinding, nPassThrough, pHelper->GetArena()->Root(), pRequest );
}

bool COV3ResourceTypeManagerBase::ApplySourceLocations( const ResourceBinding_t *pBinding, const void *pHeader, size_t nSize, COV3Arena &arena ) const
{
	ResourceBlock_t block;
	ResourceFileStatus_t nStatus = ResourceFile_FindBlock( pHeader, nSize, RESOURCE_BLOCK_SOURCE_LOCATIONS, &block );
	if ( nStatus == RESOURCE_FILE_TOO_SHORT || nStatus == RESOURCE_FILE_NO_BLOCK_TABLE || nStatus == RESOURCE_FILE_BLOCK_NOT_FOUND )
		return true;

	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	if ( nStatus != RESOURCE_FILE_OK || block.m_nSize > uint32_t( INT_MAX ) )
	{
		Warning( "Bad FLC data for resource '%s': %s\n", name.Get(), nStatus != RESOURCE_FILE_OK ? ResourceFile_StatusText( nStatus ) : "block too large" );
		return false;
	}
	COV3Arena locations;
	CUtlBuffer buffer( block.m_pData, int( block.m_nSize ), CUtlBuffer::READ_ONLY );
	CBufferStringN<256> error;
	if ( !LoadOV3( &locations, &error, buffer, &OV3_FORMAT_GENERIC, name.Get(), 0 ) )
	{
		Warning( "Bad FLC data for resource '%s': %s\n", name.Get(), error.Get() );
		return false;
	}

	COV3LocationApplier applier = {};
	Orvane3 *pDocument = arena.Root();
	const char *pReason = CheckLocationDocument( locations.Root(), &applier );
	if ( !pReason )
	{
		arena.EnableSourceLocations();
		if ( !applier.ApplyNext( pDocument ) || applier.m_nNextEntry != applier.m_nEntryCount )
			pReason = "the entries do not match the document's nodes";
	}
	if ( pReason )
	{
		ClearSourceLocations( pDocument );
		Warning( "Failed to apply FLC data to resource '%s': %s\n", name.Get(), pReason );
		return false;
	}
	return true;
}
