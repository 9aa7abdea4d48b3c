// Stand-in resource service: names, files under the root, type managers and the load, reload and unload of
// resources through them.
#include "engine/resource_service.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "kovo0/dbg.h"

namespace fs = std::filesystem;

namespace
{

// Both slash kinds split a name, so "a\b.x" and "a/b.x" come out as the same resource.
inline bool IsSeparator( char c )
{
	return c == '/' || c == '\\';
}

// Only the 26 ASCII capitals change, whatever the locale: 'Q' becomes 'q', while digits,
// punctuation and the bytes of multi-byte characters pass through unaltered.
inline char ToLowerAscii( char c )
{
	return ( c >= 'A' && c <= 'Z' ) ? char( c + ( 'a' - 'A' ) ) : c;
}

// FNV-1a: enough to tell a changed file from the one a resource was loaded from.
uint64_t HashBytes( const std::vector<uint8_t> &bytes )
{
	uint64_t nHash = 0xcbf29ce484222325ull;
	for ( uint8_t b : bytes )
	{
		// The byte goes in before the multiplication, which is the order that makes this the 1a
		// variant. An empty file skips the loop and hashes to the starting value.
		nHash ^= b;
		nHash *= 0x100000001b3ull;
	}
	return nHash;
}

// The extension of a normalised name (after the last "." of its last segment), or null.
const char *FindExtension( const std::string &name )
{
	size_t nSlash = name.rfind( '/' );
	size_t nDot = name.rfind( '.' );
	// Three cases have no extension: no dot at all, a last dot that belongs to a directory
	// ("a.b/c": dot at 1, slash at 3), and a dot with nothing after it ("a/b."). The pointer
	// returned points into the given string, so it lasts only while that string is unchanged.
	if ( nDot == std::string::npos || ( nSlash != std::string::npos && nDot < nSlash ) || nDot + 1 >= name.size() )
		return nullptr;
	return name.c_str() + nDot + 1;
}

// The bytes of a regular file no larger than the limit.
bool ReadFileBytes( const std::string &path, std::vector<uint8_t> *pBytes, std::string *pError )
{
	std::error_code ec;
	// The error_code overload reports a missing file through the status instead of throwing, and
	// the status then picks the error text.
	const fs::file_status status = fs::status( path, ec );
	if ( !fs::is_regular_file( status ) )
	{
		*pError = ( !fs::exists( status ) ? "no such file: " : fs::is_directory( status ) ? "a directory, not a file: " : "not a regular file: " ) + path;
		return false;
	}
	// The size is checked before any memory is taken for the bytes, so an oversized file costs no
	// allocation.
	uintmax_t nSize = fs::file_size( path, ec );
	if ( ec || nSize > CResourceService::MAX_RESOURCE_FILE_SIZE )
	{
		*pError = ec ? "cannot read " + path : "file too large: " + path;
		return false;
	}
	std::ifstream file( path, std::ios::binary );
	pBytes->resize( size_t( nSize ) );
	// An empty file is a success and skips the read, as its buffer may have no address. A file
	// that has shrunk since its size was taken makes the read fall short and counts as unreadable.
	if ( !file || ( nSize && !file.read( reinterpret_cast<char *>( pBytes->data() ), std::streamsize( nSize ) ) ) )
	{
		*pError = "cannot read " + path;
		return false;
	}
	return true;
}

void SetError( std::string *pError, const std::string &text )
{
	if ( pError )
		*pError = text;
}

} // namespace

// ---- Requests ----

class CResourceService::CLoadRequest final : public IResourceLoadRequest
{
public:
	// Lives on the stack of RunLoad for one load. The notices only count and collect here; RunLoad
	// judges them once the manager's LoadResource has returned.
	CLoadRequest( CResourceService &service, ResourceBinding_t *pBinding, bool bReload, IAsyncProcessedDataResult *pProcessed )
		: m_Service( service ), m_pBinding( pBinding ), m_bReload( bReload ), m_pProcessed( pProcessed )
	{
	}

	void OnLoadFailed() override
	{
		++m_nFailureNotices;
		m_Service.Record( ResourceServiceEvent_t::LOAD_FAILED, BindingName( m_pBinding ) );
	}
	void OnLoadSucceeded( void *pObject ) override
	{
		// A success without an object still counts as a notice, but leaves m_pObject null, and
		// RunLoad treats that load as failed.
		++m_nSuccessNotices;
		m_Service.Record( ResourceServiceEvent_t::LOAD_SUCCEEDED, BindingName( m_pBinding ), pObject );
		// A second object in one load would be lost otherwise: the manager gets back all but the first.
		if ( !pObject )
			return;
		if ( !m_pObject )
			m_pObject = pObject;
		else
			m_Extra.push_back( pObject );
	}
	bool IsReload() const override { return m_bReload; }
	IAsyncProcessedDataResult *GetProcessedData() const override { return m_pProcessed; }
	ResourceBinding_t *ResolveResourceReference( const char *pszName ) override
	{
		// The name is logged as the manager gave it, before it is normalised, so a refused
		// reference shows up in the log too.
		m_Service.Record( ResourceServiceEvent_t::RESOLVE_REFERENCE, pszName ? pszName : "" ).m_Referrer = BindingName( m_pBinding );
		// The referenced resource gets a binding but is not loaded here, so resources that refer
		// to each other do not recurse.
		return m_Service.ResolveResource( pszName );
	}

	CResourceService &m_Service;
	ResourceBinding_t *m_pBinding;
	bool m_bReload;
	IAsyncProcessedDataResult *m_pProcessed;
	int m_nFailureNotices = 0;
	int m_nSuccessNotices = 0;
	void *m_pObject = nullptr;
	std::vector<void *> m_Extra;
};

class CResourceService::CDeallocationRequest final : public IResourceDeallocationRequest
{
public:
	CDeallocationRequest( ResourceBinding_t *pBinding, bool bFailedReload ) : m_pBinding( pBinding ), m_bFailedReload( bFailedReload ) {}
	ResourceBinding_t *GetBinding() const override { return m_pBinding; }
	bool IsFailedReload() const override { return m_bFailedReload; }

private:
	ResourceBinding_t *m_pBinding;
	bool m_bFailedReload;
};

// ---- Service ----

CResourceService::CResourceService( CResourceHandleUtils &handles ) : m_Handles( handles ) {}

CResourceService::~CResourceService()
{
	// UnloadBinding takes the entry out of the map before it calls the manager, so each pass
	// shrinks the map. Starting again from begin() avoids holding an iterator across that call.
	while ( !m_Loaded.empty() )
		UnloadBinding( m_Loaded.begin()->first );
}

const char *CResourceService::BindingName( const ResourceBinding_t *pBinding )
{
	// A binding without a name record or name gives "", so callers can build log and error text
	// without checks. The pointer belongs to the binding's record and must not be used once the
	// binding may be freed.
	return pBinding && pBinding->m_pNameRecord && pBinding->m_pNameRecord->m_pName ? pBinding->m_pNameRecord->m_pName : "";
}

ResourceServiceEvent_t &CResourceService::Record( ResourceServiceEvent_t::Kind_t nKind, const std::string &name, const void *pObject )
{
	// The reference returned is good only until the next Record, since growing the vector moves
	// the entries. Callers therefore set the extra field in the same statement.
	ResourceServiceEvent_t &event = m_Events.emplace_back();
	event.m_nKind = nKind;
	event.m_Name = name;
	event.m_pObject = pObject;
	return event;
}

IResourceTypeManager *CResourceService::FindTypeManager( uint64_t nTypeCode )
{
	// At most one entry can match, because RegisterTypeManager refuses a type code that is already
	// taken.
	for ( const auto &pRegistration : m_Registrations )
	{
		if ( pRegistration->m_nTypeCode == nTypeCode )
			return pRegistration->m_pManager;
	}
	return nullptr;
}

void CResourceService::RegisterTypeManager( uint64_t nTypeCode, const char *pszTypeName, IResourceTypeManager *pManager )
{
	std::string typeName = pszTypeName ? pszTypeName : "";
	// The first manager of a type keeps it; a later one is refused, not swapped in. Code 0 is
	// refused because GetResourceTypeCode uses it for "no usable type".
	if ( !pManager || nTypeCode == 0 || FindTypeManager( nTypeCode ) )
	{
		Record( ResourceServiceEvent_t::REFUSE_TYPE_MANAGER, typeName );
		Warning( "ResourceService: refused type manager registration for %s (%s)\n", typeName.c_str(),
			!pManager ? "no manager" : nTypeCode == 0 ? "no type code" : "the type has a manager" );
		return;
	}
	// Each registration is its own heap object, so its address holds when the vector grows. The
	// entries of m_Loaded and the pointer passed to Init rely on that.
	m_Registrations.push_back( std::make_unique<TypeManagerRegistration_t>( TypeManagerRegistration_t{ nTypeCode, typeName, pManager } ) );
	Record( ResourceServiceEvent_t::REGISTER_TYPE_MANAGER, typeName );
	// Init comes last, so a manager that looks itself up by type code during Init finds its
	// registration.
	pManager->Init( m_Registrations.back().get() );
}

void CResourceService::UnregisterTypeManager( IResourceTypeManager *pManager )
{
	for ( auto it = m_Registrations.begin(); it != m_Registrations.end(); ++it )
	{
		if ( ( *it )->m_pManager != pManager )
			continue;
		TypeManagerRegistration_t *pRegistration = it->get();
		// The bindings are gathered first because UnloadBinding erases from m_Loaded, which would
		// break the iteration over it.
		std::vector<ResourceBinding_t *> owned;
		for ( const auto &[ pBinding, loaded ] : m_Loaded )
		{
			if ( loaded.m_pRegistration == pRegistration )
				owned.push_back( pBinding );
		}
		for ( ResourceBinding_t *pBinding : owned )
			UnloadBinding( pBinding );
		Record( ResourceServiceEvent_t::UNREGISTER_TYPE_MANAGER, pRegistration->m_TypeName );
		// The erase destroys the registration, so it has to follow the unloads, which call the
		// manager through it, and the log entry, which copies its type name.
		m_Registrations.erase( it );
		return;
	}
}

ResourceBinding_t *CResourceService::FindResource( const char *pszName )
{
	std::string name;
	// Unlike ResolveResource, this makes no binding: an unknown name gives null, just as a refused
	// one does.
	return NormaliseResourceName( pszName, &name ) ? m_Handles.FindBinding( name.c_str() ) : nullptr;
}

ResourceBinding_t *CResourceService::FindOrLoadResourceSync( const char *pszName, const char *pszContext )
{
	// Logged before the load is tried, so a request that fails is on record with the context that
	// asked.
	Record( ResourceServiceEvent_t::FIND_OR_LOAD, pszName ? pszName : "" ).m_Referrer = pszContext ? pszContext : "";
	ResourceBinding_t *pBinding = LoadResource( pszName );
	// The object stays in the binding without the reference: a binding that holds one is never freed.
	ReleaseResource( pBinding );
	return pBinding;
}

ResourceBinding_t *CResourceService::ResolveResource( const char *pszName )
{
	std::string name;
	// The binding may be empty and the file need not exist. A later LoadResource of the same name
	// fills this same binding, so handles taken earlier then see the object.
	return NormaliseResourceName( pszName, &name ) ? m_Handles.FindOrCreateBinding( name.c_str() ) : nullptr;
}

// ---- Names and files ----

bool CResourceService::SetResourceRoot( const char *pszDirectory )
{
	std::error_code ec;
	if ( !pszDirectory || !pszDirectory[ 0 ] || !fs::is_directory( pszDirectory, ec ) )
		return false;
	// The canonical form is absolute and free of links, as is the path GetResourceFilePath
	// compares with it; without this its text comparison would reject files reached through a
	// linked root.
	fs::path root = fs::canonical( pszDirectory, ec );
	if ( ec )
		return false;
	m_Root = root.string();
	return true;
}

// Example: "Models\.\Props/../Crate.VMDL_C" gives the segments "models" and "props", ".." drops
// "props", and "crate.vmdl_c" follows, so the result is "models/crate.vmdl_c". The output is
// cleared first, so a refused name leaves it empty.
bool CResourceService::NormaliseResourceName( const char *pszName, std::string *pNormalised )
{
	pNormalised->clear();
	if ( !pszName || !pszName[ 0 ] || IsSeparator( pszName[ 0 ] ) )
		return false;
	// A drive ("c:...") makes a name absolute wherever the engine runs.
	if ( ( ( pszName[ 0 ] | 0x20 ) >= 'a' && ( pszName[ 0 ] | 0x20 ) <= 'z' ) && pszName[ 1 ] == ':' )
		return false;

	// Segment by segment: "." goes, ".." takes back the previous segment and may not climb above the start.
	std::vector<std::string> segments;
	std::string segment;
	// The loop also handles the terminating zero, so the last segment goes through the same code
	// as the others.
	for ( const char *p = pszName;; ++p )
	{
		if ( *p && !IsSeparator( *p ) )
		{
			segment += ToLowerAscii( *p );
			continue;
		}
		if ( segment == ".." )
		{
			// In "a/../../b.x" the first ".." removes "a" and the second finds nothing left, so
			// the name is refused.
			if ( segments.empty() )
				return false;
			segments.pop_back();
		}
		else if ( !segment.empty() && segment != "." )
		{
			segments.push_back( segment );
		}
		// A trailing separator names a directory, not a resource.
		if ( !*p )
		{
			// Looking one character back is within the string, because the empty name was refused
			// at the start.
			if ( IsSeparator( p[ -1 ] ) )
				return false;
			break;
		}
		segment.clear();
	}
	// Names such as "." or "a/.." cancel out to nothing.
	if ( segments.empty() )
		return false;
	std::string name;
	for ( const std::string &s : segments )
		name += ( name.empty() ? "" : "/" ) + s;
	if ( !FindExtension( name ) )
		return false;
	*pNormalised = name;
	return true;
}

uint64_t CResourceService::GetResourceTypeCode( const std::string &normalisedName )
{
	const char *pExtension = FindExtension( normalisedName );
	if ( !pExtension )
		return 0;
	uint64_t nCode = 0;
	// The first character lands in the lowest byte: "vmdl_c" stops at "_" and packs 0x76, 0x6d,
	// 0x64, 0x6c into 0x6c646d76. An extension that starts with "_" packs nothing and gives 0.
	for ( int i = 0; pExtension[ i ] && pExtension[ i ] != '_'; ++i )
	{
		// Eight characters fill the 64 bits exactly; getting here means there is a ninth.
		if ( i == 8 )
			return 0;
		nCode |= uint64_t( uint8_t( ToLowerAscii( pExtension[ i ] ) ) ) << ( 8 * i );
	}
	return nCode;
}

bool CResourceService::GetResourceFilePath( const char *pszName, std::string *pPath ) const
{
	pPath->clear();
	std::string name;
	if ( m_Root.empty() || !NormaliseResourceName( pszName, &name ) )
		return false;
	// Links are followed as far as the path exists; what they lead to must still be under the root.
	std::error_code ec;
	// The weak form accepts a path whose end does not exist, so a missing file still gets a path
	// here and is reported as missing by ReadFileBytes.
	fs::path path = fs::weakly_canonical( fs::path( m_Root ) / name, ec );
	if ( ec )
		return false;
	// Under the root: the root's text, a separator (the root's own last character when the root is "/"), and more.
	std::string text = path.string();
	// With root "/game" the prefix is 6 characters: "/game/a.x" has its separator at index 5 and
	// passes, while "/game2/a.x" matches the first five characters but has '2' there and is
	// refused. With root "/" the prefix is 1.
	const size_t nPrefix = m_Root.back() == '/' ? m_Root.size() : m_Root.size() + 1;
	if ( text.size() <= nPrefix || text.compare( 0, m_Root.size(), m_Root ) != 0 || text[ nPrefix - 1 ] != '/' )
		return false;
	*pPath = text;
	return true;
}

ResourceBinding_t *CResourceService::AddManualResource( const char *pszName, void *pObject )
{
	std::string name;
	if ( !pObject || !NormaliseResourceName( pszName, &name ) )
		return nullptr;
	const uint64_t nTypeCode = GetResourceTypeCode( name );
	TypeManagerRegistration_t *pRegistration = nullptr;
	for ( const auto &pCandidate : m_Registrations )
	{
		if ( nTypeCode != 0 && pCandidate->m_nTypeCode == nTypeCode )
			pRegistration = pCandidate.get();
	}
	if ( !pRegistration )
		return nullptr;
	ResourceBinding_t *pBinding = m_Handles.FindOrCreateBinding( name.c_str() );
	// An object already in the binding is not replaced; the caller gets null and still owns the
	// object it offered.
	if ( m_Loaded.count( pBinding ) || pBinding->m_pData )
		return nullptr;
	pBinding->m_pData = pObject;
	// Size and hash stay 0 and are not compared, since ReloadChangedResources skips entries marked
	// manual. No reference is taken for the caller.
	LoadedResource_t loaded{ pRegistration, 0, 0 };
	loaded.m_bManual = true;
	m_Loaded[ pBinding ] = loaded;
	Record( ResourceServiceEvent_t::ADD_MANUAL, name, pObject );
	return pBinding;
}

// ---- Loading ----

ResourceLoadResult_t CResourceService::PrepareLoad( const char *pszName, std::string *pError, ResourceBinding_t **ppBinding,
													TypeManagerRegistration_t **ppRegistration, std::string *pPath )
{
	// The checks run in a fixed order (name, root, path, type manager) and the first to fail
	// decides the result. The binding is made only after all have passed, so a refused load does
	// not create one.
	std::string name;
	if ( !NormaliseResourceName( pszName, &name ) )
	{
		SetError( pError, std::string( "illegal resource name \"" ) + ( pszName ? pszName : "" ) + "\"" );
		return RESOURCE_LOAD_BAD_NAME;
	}
	if ( m_Root.empty() )
	{
		SetError( pError, "no resource root set" );
		return RESOURCE_LOAD_NO_ROOT;
	}
	// The name and the root have already passed, so what can still fail is where the path leads.
	if ( !GetResourceFilePath( name.c_str(), pPath ) )
	{
		SetError( pError, "resource \"" + name + "\" lies outside the resource root" );
		return RESOURCE_LOAD_BAD_NAME;
	}
	uint64_t nTypeCode = GetResourceTypeCode( name );
	*ppRegistration = nullptr;
	for ( const auto &pRegistration : m_Registrations )
	{
		if ( nTypeCode != 0 && pRegistration->m_nTypeCode == nTypeCode )
			*ppRegistration = pRegistration.get();
	}
	if ( !*ppRegistration )
	{
		SetError( pError, "no type manager for resource \"" + name + "\"" );
		return RESOURCE_LOAD_NO_TYPE_MANAGER;
	}
	*ppBinding = m_Handles.FindOrCreateBinding( name.c_str() );
	// No reference has been taken on the binding; a caller that goes on to run a manager must take
	// one first.
	return RESOURCE_LOAD_OK;
}

void *CResourceService::RunLoad( ResourceBinding_t *pBinding, TypeManagerRegistration_t &registration, const std::vector<uint8_t> &bytes, bool bReload )
{
	const char *pName = BindingName( pBinding );
	IResourceTypeManager *pManager = registration.m_pManager;
	// An empty file reaches the manager as a null pointer with size 0.
	const void *pData = bytes.empty() ? nullptr : bytes.data();

	// The data block result is owned here and lives until RunLoad returns, so it outlasts the
	// manager's LoadResource and the deallocations below. It may be null.
	std::unique_ptr<IAsyncProcessedDataResult> pProcessed( pManager->LoadDataBlock( pBinding, pData, bytes.size() ) );
	Record( ResourceServiceEvent_t::LOAD_DATA_BLOCK, pName, pProcessed.get() );

	CLoadRequest request( *this, pBinding, bReload, pProcessed.get() );
	Record( ResourceServiceEvent_t::LOAD, pName ).m_bReload = bReload;
	// The request and the bytes last only for this pass, so the manager has to give its notice
	// before this call returns.
	pManager->LoadResource( pBinding, 0, pData, bytes.size(), &request );

	int nNotices = request.m_nFailureNotices + request.m_nSuccessNotices;
	// Exactly one notice, with an object, is a success. A success followed by a failure makes two
	// notices and fails the load, even though an object was delivered.
	bool bSucceeded = nNotices == 1 && request.m_pObject;
	if ( nNotices != 1 )
		Warning( "ResourceService: the %s type manager ended the load of \"%s\" with %d notices (expected one)\n", registration.m_TypeName.c_str(), pName, nNotices );
	else if ( request.m_nSuccessNotices && !request.m_pObject )
		Warning( "ResourceService: the %s type manager reported success for \"%s\" without an object\n", registration.m_TypeName.c_str(), pName );

	// Whatever the manager made but the load does not keep goes back to it.
	for ( void *pExtra : request.m_Extra )
		Deallocate( pBinding, registration, pExtra, false );
	// If a manager delivers A and then B, there are two notices: B went back through m_Extra above
	// and A goes back here.
	if ( !bSucceeded && request.m_pObject )
		Deallocate( pBinding, registration, request.m_pObject, false );
	// The binding is left untouched; the caller decides when the new object goes live, so during a
	// reload the old one is still in place.
	return bSucceeded ? request.m_pObject : nullptr;
}

void CResourceService::Deallocate( ResourceBinding_t *pBinding, TypeManagerRegistration_t &registration, void *pObject, bool bFailedReload )
{
	// Logged before the manager is called, so whatever the manager triggers while freeing appears
	// after this entry.
	Record( ResourceServiceEvent_t::DEALLOCATE, BindingName( pBinding ), pObject ).m_bFailedReload = bFailedReload;
	CDeallocationRequest request( pBinding, bFailedReload );
	registration.m_pManager->DeallocateResource( pObject, &request );
}

void CResourceService::UnloadBinding( ResourceBinding_t *pBinding )
{
	auto it = m_Loaded.find( pBinding );
	if ( it == m_Loaded.end() )
		return;
	TypeManagerRegistration_t *pRegistration = it->second.m_pRegistration;
	// The entry and the binding's pointer are cleared before the manager runs. Handles then no
	// longer reach the dying object, and a nested unload of the same resource returns early
	// instead of giving it back twice.
	m_Loaded.erase( it );
	void *pObject = pBinding->m_pData;
	pBinding->m_pData = nullptr;
	if ( pObject )
		Deallocate( pBinding, *pRegistration, pObject, false );
}

ResourceBinding_t *CResourceService::LoadResource( const char *pszName, std::string *pError, ResourceLoadResult_t *pResult )
{
	ResourceLoadResult_t nDummy;
	// With a stand-by variable behind the reference, the result can be written below without
	// asking whether the caller wants it.
	ResourceLoadResult_t &nResult = pResult ? *pResult : nDummy;
	ResourceBinding_t *pBinding = nullptr;
	TypeManagerRegistration_t *pRegistration = nullptr;
	std::string path;
	nResult = PrepareLoad( pszName, pError, &pBinding, &pRegistration, &path );
	if ( nResult != RESOURCE_LOAD_OK )
		return nullptr;

	// The caller's reference keeps the binding through the load (a handle dropped meanwhile cannot free it).
	pBinding->m_nRefCount.fetch_add( 1, std::memory_order_relaxed );
	// An already loaded resource, manual ones included, is returned without reading its file; the
	// reference just taken is the caller's.
	if ( m_Loaded.count( pBinding ) )
		return pBinding;

	std::vector<uint8_t> bytes;
	std::string readError;
	if ( !ReadFileBytes( path, &bytes, &readError ) )
	{
		SetError( pError, readError );
		nResult = RESOURCE_LOAD_NO_FILE;
		ReleaseResource( pBinding );
		return nullptr;
	}
	void *pObject = RunLoad( pBinding, *pRegistration, bytes, false );
	if ( !pObject )
	{
		// The text is built before the release, because dropping the last reference may free the
		// binding and the name with it.
		SetError( pError, std::string( "the type manager failed to load \"" ) + BindingName( pBinding ) + "\"" );
		nResult = RESOURCE_LOAD_FAILED;
		ReleaseResource( pBinding );
		return nullptr;
	}
	pBinding->m_pData = pObject;
	// The size and hash kept here are what ReloadChangedResources later compares the file with.
	m_Loaded[ pBinding ] = LoadedResource_t{ pRegistration, bytes.size(), HashBytes( bytes ) };
	return pBinding;
}

void CResourceService::ReleaseResource( ResourceBinding_t *pBinding )
{
	if ( !pBinding )
		return;
	// The value returned is the count before the decrement, so 1 means this was the last reference
	// and 0 means there was none to drop.
	uint32_t nBefore = pBinding->m_nRefCount.fetch_sub( 1, std::memory_order_acq_rel );
	AssertMsg( nBefore > 0, "resource reference released more often than taken" );
	if ( nBefore == 1 )
		m_Handles.ReleaseUnreferencedBinding( pBinding );
}

ResourceLoadResult_t CResourceService::ReloadResource( const char *pszName, std::string *pError )
{
	ResourceBinding_t *pBinding = nullptr;
	TypeManagerRegistration_t *pRegistration = nullptr;
	std::string path;
	ResourceLoadResult_t nResult = PrepareLoad( pszName, pError, &pBinding, &pRegistration, &path );
	if ( nResult != RESOURCE_LOAD_OK )
		return nResult;
	// A resource that was only resolved has a binding but no entry here, so it is reported as not
	// loaded rather than loaded for the first time.
	auto it = m_Loaded.find( pBinding );
	if ( it == m_Loaded.end() )
	{
		SetError( pError, std::string( "resource \"" ) + BindingName( pBinding ) + "\" is not loaded" );
		return RESOURCE_LOAD_NOT_LOADED;
	}
	if ( it->second.m_bManual )
	{
		SetError( pError, std::string( "resource \"" ) + BindingName( pBinding ) + "\" was provided by hand and has no file" );
		return RESOURCE_LOAD_NO_FILE;
	}
	// The resource stays with the manager it was loaded by.
	pRegistration = it->second.m_pRegistration;

	std::vector<uint8_t> bytes;
	std::string readError;
	// The file is read before anything changes, so an unreadable one leaves the live object in
	// place and the manager uncalled.
	if ( !ReadFileBytes( path, &bytes, &readError ) )
	{
		SetError( pError, readError );
		return RESOURCE_LOAD_NO_FILE;
	}

	// This reference keeps the binding in being while the manager runs and may drop handles; it is
	// given back at the very end.
	pBinding->m_nRefCount.fetch_add( 1, std::memory_order_relaxed );
	void *pOld = pBinding->m_pData;
	void *pNew = RunLoad( pBinding, *pRegistration, bytes, true );
	if ( pNew )
	{
		// The new object goes into the binding before the old one is given back, so handles do not
		// see an object that is being freed.
		pBinding->m_pData = pNew;
		m_Loaded[ pBinding ] = LoadedResource_t{ pRegistration, bytes.size(), HashBytes( bytes ) };
		Deallocate( pBinding, *pRegistration, pOld, false );
		nResult = RESOURCE_LOAD_OK;
	}
	else
	{
		// The live object is offered back; a resource in the compile-error state is freed by its manager.
		Deallocate( pBinding, *pRegistration, pOld, true );
		// Without the flag the old object stays live under its old size and hash, so the next
		// ReloadChangedResources still finds the file different and tries again. With it, the
		// service only forgets the object, which it has just handed over.
		if ( pBinding->m_nFlags & RESOURCE_BINDING_FLAG_COMPILE_ERROR )
		{
			pBinding->m_pData = nullptr;
			m_Loaded.erase( pBinding );
		}
		SetError( pError, std::string( "the type manager failed to reload \"" ) + BindingName( pBinding ) + "\"" );
		nResult = RESOURCE_LOAD_FAILED;
	}
	// The reload has ended either way: the manager hands over to whatever object is live.
	if ( pBinding->m_pData )
	{
		Record( ResourceServiceEvent_t::STATUS_CHANGED, BindingName( pBinding ) ).m_nStatus = RESOURCE_STATUS_RELOADED;
		// Also sent after a failed reload that kept its old object, but not when the binding has
		// been emptied.
		pRegistration->m_pManager->OnResourceStatusChanged( pBinding, RESOURCE_STATUS_RELOADED );
	}
	ReleaseResource( pBinding );
	return nResult;
}

int CResourceService::ReloadChangedResources( int *pnFailed )
{
	// Names first: a reload may change the set of loaded resources.
	std::vector<std::string> changed;
	for ( const auto &[ pBinding, loaded ] : m_Loaded )
	{
		std::string path, error;
		std::vector<uint8_t> bytes;
		if ( loaded.m_bManual || !GetResourceFilePath( BindingName( pBinding ), &path ) || !ReadFileBytes( path, &bytes, &error ) )
			continue;
		// The size is compared first, which spares hashing when the length differs; an edit of
		// equal length is caught by the hash.
		if ( bytes.size() != loaded.m_nFileSize || HashBytes( bytes ) != loaded.m_nContentHash )
			changed.push_back( BindingName( pBinding ) );
	}
	int nFailed = 0;
	for ( const std::string &name : changed )
	{
		// The reload looks the name up and reads the file afresh, so a resource that an earlier
		// reload in this loop unloaded counts as failed.
		if ( ReloadResource( name.c_str() ) != RESOURCE_LOAD_OK )
			++nFailed;
	}
	if ( pnFailed )
		*pnFailed = nFailed;
	// Failed reloads are included: three changed files with one failure return 3 and set the
	// failure count to 1.
	return int( changed.size() );
}

bool CResourceService::UnloadResource( const char *pszName )
{
	ResourceBinding_t *pBinding = FindResource( pszName );
	if ( !pBinding || !m_Loaded.count( pBinding ) )
		return false;
	// The reference count is not consulted. The binding itself remains, so a later load of the
	// name can fill it again for the handles that still point to it.
	UnloadBinding( pBinding );
	return true;
}

int CResourceService::PurgeUnreferencedResources()
{
	// Collected first, as unloading erases from the map being walked. The pointers stay usable
	// because bindings are purged only after the last unload.
	std::vector<ResourceBinding_t *> unreferenced;
	for ( const auto &entry : m_Loaded )
	{
		if ( entry.first->m_nRefCount.load( std::memory_order_acquire ) == 0 )
			unreferenced.push_back( entry.first );
	}
	for ( ResourceBinding_t *pBinding : unreferenced )
		UnloadBinding( pBinding );
	// This has to follow the unloads: a binding that still holds an object is not freed, so
	// purging first would leave these behind.
	m_Handles.PurgeUnreferencedBindings();
	return int( unreferenced.size() );
}
