// The resource service stand-in: names and the resource root, type managers by code, loads with their notices,
// references and purges, reloads and the hand-over status, references resolved during a load.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource_service.h"
#include "testkit.h"

namespace
{

namespace fs = std::filesystem;

using TempRoot = testkit::TempDirectory;

// The object a fake manager makes: the bytes it was loaded from.
struct FakeObject
{
	std::string m_Content;
};

// What LoadDataBlock hands to LoadResource by way of the service. The destructor counts, so a test
// can see that the service destroyed the result.
struct FakeProcessed : IAsyncProcessedDataResult
{
	explicit FakeProcessed( std::string content ) : m_Content( std::move( content ) ) {}
	~FakeProcessed() override { ++s_nDestroyed; }
	std::string m_Content;
	// Static, because the objects are gone by the time the count is read; the fixture sets it back
	// to zero.
	static inline int s_nDestroyed = 0;
};

// Loads files whose bytes do not start with "bad"; "ref:NAME" lines are resolved as references. How it ends a load
// can be set to break the one-notice rule.
class FakeManager final : public IResourceTypeManager
{
public:
	// The first value gives the one notice a load must end with; the others give none or two, in
	// the combinations the service has to sort out.
	enum Ending_t
	{
		END_NORMALLY,
		END_WITHOUT_NOTICE,
		END_WITH_TWO_FAILURES,
		END_WITH_TWO_OBJECTS,
		END_WITH_SUCCESS_AND_FAILURE,
	};

	bool Init( void *pRegistration ) override
	{
		m_Registrations.push_back( pRegistration );
		return true;
	}
	// Stores the object the binding holds at this moment, which shows whether the new one was
	// already in place when the notice came.
	void OnResourceStatusChanged( ResourceBinding_t *pBinding, int32_t nStatus ) override
	{
		m_Statuses.push_back( { pBinding->m_pData, nStatus } );
	}
	// First stage of a load: copies the bytes into a result that the service then owns and passes
	// back through the request.
	IAsyncProcessedDataResult *LoadDataBlock( ResourceBinding_t *, const void *pHeader, size_t nSize ) override
	{
		return new FakeProcessed( std::string( static_cast<const char *>( pHeader ), nSize ) );
	}
	// Second stage: notes the state of the binding, checks that the first stage's result holds the
	// same bytes, resolves the references and then ends the load as m_nEnding says. The notes come
	// first because a notice may change the binding.
	void LoadResource( ResourceBinding_t *pBinding, uint64_t, const void *pHeader, size_t nSize, IResourceLoadRequest *pRequest ) override
	{
		m_Reloads.push_back( pRequest->IsReload() );
		m_LiveDuringLoad.push_back( pBinding->m_pData );
		// The cast holds because LoadDataBlock of this class makes nothing but FakeProcessed.
		auto *pProcessed = static_cast<FakeProcessed *>( pRequest->GetProcessedData() );
		std::string content( static_cast<const char *>( pHeader ), nSize );
		EXPECT_TRUE( pProcessed && pProcessed->m_Content == content );
		for ( size_t nAt = content.find( "ref:" ); nAt != std::string::npos; nAt = content.find( "ref:", nAt + 1 ) )
		{
			// The name runs to the end of the line. For "ref:a.txt" with its newline at 9 the
			// length is 9 - 0 - 4 = 5. Without a newline nEnd is npos, the length becomes huge and
			// substr stops at the end of the content.
			size_t nEnd = content.find( '\n', nAt );
			m_Resolved.push_back( pRequest->ResolveResourceReference( content.substr( nAt + 4, nEnd - nAt - 4 ).c_str() ) );
		}
		switch ( m_nEnding )
		{
		case END_NORMALLY:
			// rfind from position 0 can match only there, so this asks whether the content starts
			// with "bad".
			if ( content.rfind( "bad", 0 ) == 0 )
				pRequest->OnLoadFailed();
			else
				pRequest->OnLoadSucceeded( Make( content ) );
			break;
		case END_WITHOUT_NOTICE:
			break;
		case END_WITH_TWO_FAILURES:
			pRequest->OnLoadFailed();
			pRequest->OnLoadFailed();
			break;
		case END_WITH_TWO_OBJECTS:
			// Each notice brings its own object, so two are alive and both have to come back
			// through DeallocateResource.
			pRequest->OnLoadSucceeded( Make( content ) );
			pRequest->OnLoadSucceeded( Make( content ) );
			break;
		case END_WITH_SUCCESS_AND_FAILURE:
			pRequest->OnLoadSucceeded( Make( content ) );
			pRequest->OnLoadFailed();
			break;
		}
	}
	// Takes an object back. After a failed reload the object offered is the live one, and
	// returning without deleting keeps it in use; with the compile-error flag set it is freed even
	// so.
	void DeallocateResource( void *pObject, IResourceDeallocationRequest *pRequest ) override
	{
		ResourceBinding_t *pBinding = pRequest->GetBinding();
		if ( pRequest->IsFailedReload() && !( pBinding->m_nFlags & RESOURCE_BINDING_FLAG_COMPILE_ERROR ) )
		{
			++m_nKeptOnFailedReload;
			return;
		}
		delete static_cast<FakeObject *>( pObject );
		--m_nLive;
	}

	// Pairs with DeallocateResource: what is handed to the service must come from here, or m_nLive
	// no longer matches the objects alive.
	FakeObject *Make( const std::string &content )
	{
		++m_nLive;
		return new FakeObject{ content };
	}

	Ending_t m_nEnding = END_NORMALLY;
	int m_nLive = 0;
	int m_nKeptOnFailedReload = 0;
	std::vector<void *> m_Registrations;
	// Gets one entry per load, reload or not, so the tests also use its size as the number of
	// loads.
	std::vector<bool> m_Reloads;
	// What the binding held when each load began: the old object in a reload.
	std::vector<void *> m_LiveDuringLoad;
	std::vector<std::pair<void *, int32_t>> m_Statuses;
	// Holds null for a reference that the service refused.
	std::vector<ResourceBinding_t *> m_Resolved;
};

constexpr uint64_t kTextCode = 0x747874; // "txt"
// The extension packed with its first letter in the lowest byte: d, a, t, a are 64, 61, 74, 61,
// which reads backwards in the number.
constexpr uint64_t kDataCode = 0x61746164; // "data"

class ResourceServiceTest : public ::testing::Test
{
protected:
	ResourceServiceTest()
	{
		FakeProcessed::s_nDestroyed = 0; // counted per test
		EXPECT_TRUE( m_Service.SetResourceRoot( m_Root.Path().c_str() ) );
		m_Service.RegisterTypeManager( kTextCode, "RESOURCE_TYPE_TEXT", &m_Text );
	}
	// m_Text is declared after m_Service and so destroyed before it. Unregistering here makes the
	// service give the objects back while the manager still exists.
	~ResourceServiceTest() override { m_Service.UnregisterTypeManager( &m_Text ); }

	std::string Content( const ResourceBinding_t *pBinding ) const
	{
		return pBinding && pBinding->m_pData ? static_cast<const FakeObject *>( pBinding->m_pData )->m_Content : "<none>";
	}
	// The service's log as short words, one per event.
	std::vector<std::string> EventWords() const
	{
		// Indexed by the event kind, so the words must stay in the order of the enumerators of
		// Kind_t; a new kind needs its word at the same place.
		static const char *const kWords[] = { "register", "refuse", "unregister", "datablock", "load", "succeeded", "failed", "resolve", "deallocate", "status", "manual", "find or load" };
		std::vector<std::string> words;
		for ( const ResourceServiceEvent_t &event : m_Service.GetEvents() )
		{
			std::string word = kWords[ event.m_nKind ];
			if ( event.m_bReload )
				word += "(reload)";
			if ( event.m_bFailedReload )
				word += "(failed reload)";
			// The status is added for status changes alone, giving words such as "status(2)".
			if ( event.m_nKind == ResourceServiceEvent_t::STATUS_CHANGED )
				word += "(" + std::to_string( event.m_nStatus ) + ")";
			words.push_back( word );
		}
		return words;
	}
	int CountEvents( ResourceServiceEvent_t::Kind_t nKind ) const
	{
		int n = 0;
		for ( const ResourceServiceEvent_t &event : m_Service.GetEvents() )
			n += event.m_nKind == nKind;
		return n;
	}

	TempRoot m_Root;
	// Must stay ahead of m_Service, which is built on it and has to be destroyed first.
	CResourceHandleUtils m_Handles;
	CResourceService m_Service{ m_Handles };
	FakeManager m_Text;
};

TEST( ResourceServiceNames, NormalisedFormsAndRefusals )
{
	// Backslashes count as slashes, repeated ones collapse and letters become lower case. A ".."
	// removes the segment before it, so a/b/../../c.txt ends as c.txt, but one that would climb
	// above the root refuses the name. Absolute names, drive letters and names without an
	// extension are refused as well.
	struct Case
	{
		const char *m_pName;
		const char *m_pNormalised; // null: refused
	} kCases[] = {
		{ "Graphs\\Test\\My.TXT", "graphs/test/my.txt" },
		{ "a//b\\\\c.txt", "a/b/c.txt" },
		{ "a/./b/../c.txt", "a/c.txt" },
		{ "./x.txt", "x.txt" },
		{ "a/b/../../c.txt", "c.txt" },
		{ "x.tar.gz", "x.tar.gz" },
		{ "../x.txt", nullptr },
		{ "a/../../x.txt", nullptr },
		{ "a/..\\..\\x.txt", nullptr },
		{ "..", nullptr },
		{ "/etc/passwd.txt", nullptr },
		{ "\\share\\x.txt", nullptr },
		{ "C:/x.txt", nullptr },
		{ "c:x.txt", nullptr },
		{ "a/b.txt/", nullptr },
		{ "noextension", nullptr },
		{ "dir.d/noextension", nullptr },
		{ "x.", nullptr },
		{ "", nullptr },
		{ ".", nullptr },
	};
	for ( const Case &c : kCases )
	{
		// Filled beforehand to show that a refusal empties the output instead of leaving it.
		std::string normalised = "junk";
		bool bOk = CResourceService::NormaliseResourceName( c.m_pName, &normalised );
		EXPECT_EQ( bOk, c.m_pNormalised != nullptr ) << c.m_pName;
		EXPECT_EQ( normalised, c.m_pNormalised ? c.m_pNormalised : "" ) << c.m_pName;
	}
	std::string normalised;
	EXPECT_FALSE( CResourceService::NormaliseResourceName( nullptr, &normalised ) );

	EXPECT_EQ( CResourceService::GetResourceTypeCode( "a/b.vzelto" ), 0x00006f746c657a76ull );
	// A trailing "_c" does not count towards the type, so both spellings lead to one manager.
	EXPECT_EQ( CResourceService::GetResourceTypeCode( "a/b.vzelto_c" ), 0x00006f746c657a76ull );
	// Nine letters do not fit the eight bytes of a code, and 0 means no type.
	EXPECT_EQ( CResourceService::GetResourceTypeCode( "a/b.abcdefghi" ), 0u );
	// The dot belongs to the directory, so the file has no extension.
	EXPECT_EQ( CResourceService::GetResourceTypeCode( "a.b/c" ), 0u );
}

TEST_F( ResourceServiceTest, NothingOutsideTheRootIsOpened )
{
	TempRoot outside;
	outside.Write( "secret.txt", "secret" );
	m_Root.Write( "inside.txt", "inside" );
	// Three links: a file and a directory that lead out of the root, and one that stays inside it.
	fs::create_symlink( fs::path( outside.Path() ) / "secret.txt", fs::path( m_Root.Path() ) / "link.txt" );
	fs::create_directory_symlink( outside.Path(), fs::path( m_Root.Path() ) / "away" );
	fs::create_symlink( fs::path( m_Root.Path() ) / "inside.txt", fs::path( m_Root.Path() ) / "alias.txt" );

	// Climbs out of the root and into the other directory by name, which reaches the file when
	// both lie in the same parent directory.
	const std::string escape = "../" + fs::path( outside.Path() ).filename().string() + "/secret.txt";
	for ( const std::string &name : { escape, std::string( "link.txt" ), std::string( "away/secret.txt" ), outside.Path() + "/secret.txt" } )
	{
		std::string error;
		// Preset to success, so a service that forgot to write the result would fail the check.
		ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
		EXPECT_EQ( m_Service.LoadResource( name.c_str(), &error, &nResult ), nullptr ) << name;
		// The two links have well-formed names, and their targets exist. They are refused as bad
		// names all the same, so the check has to follow links and not just read the text.
		EXPECT_EQ( nResult, RESOURCE_LOAD_BAD_NAME ) << name;
		EXPECT_FALSE( error.empty() );
	}
	EXPECT_TRUE( m_Text.m_Reloads.empty() ) << "the manager saw a file from outside the root";

	// A link that stays inside the root is followed.
	ResourceBinding_t *pAlias = m_Service.LoadResource( "Alias.TXT" );
	ASSERT_NE( pAlias, nullptr );
	EXPECT_EQ( Content( pAlias ), "inside" );
	// The binding keeps the normalised name that was asked for, not that of the link's target.
	EXPECT_STREQ( pAlias->m_pNameRecord->m_pName, "alias.txt" );
	m_Service.ReleaseResource( pAlias );
}

// A synchronous find-or-load loads once, keeps no reference for the caller and names who asked; it follows the root
// rule and fails like a load.
TEST_F( ResourceServiceTest, FindOrLoadLoadsOnceWithoutAReferenceUnderTheRootOnly )
{
	m_Root.Write( "graphs/a.txt", "alpha" );
	// Drops the fixture's registration event, so that the first event below is the one from this
	// call.
	m_Service.ClearEvents();
	ResourceBinding_t *pBinding = m_Service.FindOrLoadResourceSync( "Graphs/A.txt", "test_zelto" );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_EQ( Content( pBinding ), "alpha" );
	EXPECT_EQ( pBinding->m_nRefCount.load(), 0u );
	EXPECT_EQ( m_Service.FindOrLoadResourceSync( "graphs/a.txt", "test_zelto" ), pBinding );
	EXPECT_EQ( m_Text.m_Reloads.size(), 1u ) << "a loaded resource is not loaded again";
	ASSERT_FALSE( m_Service.GetEvents().empty() );
	// The request is logged ahead of the load it causes, with the name as the caller spelled it.
	EXPECT_EQ( m_Service.GetEvents().front().m_nKind, ResourceServiceEvent_t::FIND_OR_LOAD );
	EXPECT_EQ( m_Service.GetEvents().front().m_Name, "Graphs/A.txt" );
	EXPECT_EQ( m_Service.GetEvents().front().m_Referrer, "test_zelto" );
	// Nobody refers to it: the purge unloads it.
	EXPECT_EQ( m_Service.PurgeUnreferencedResources(), 1 );

	TempRoot outside;
	outside.Write( "b.txt", "beta" );
	const std::string escape = "../" + fs::path( outside.Path() ).filename().string() + "/b.txt";
	// Two names outside the root, a missing file and a name without an extension: each gives null
	// before a manager is asked.
	for ( const std::string &name : { escape, outside.Path() + "/b.txt", std::string( "missing.txt" ), std::string( "noext" ) } )
		EXPECT_EQ( m_Service.FindOrLoadResourceSync( name.c_str(), "test_zelto" ), nullptr ) << name;
	EXPECT_EQ( m_Text.m_Reloads.size(), 1u ) << "nothing else reached the manager";
}

TEST_F( ResourceServiceTest, LoadFailuresNameTheirReason )
{
	m_Root.Write( "bad.txt", "bad bytes" );
	m_Root.Write( "x.data", "data" );
	// A directory whose name looks like a resource counts as no file.
	fs::create_directory( fs::path( m_Root.Path() ) / "folder.txt" );
	struct Case
	{
		const char *m_pName;
		ResourceLoadResult_t m_nResult;
		int m_nLoads; // loads the manager saw
	} kCases[] = {
		{ "missing.txt", RESOURCE_LOAD_NO_FILE, 0 },
		{ "folder.txt", RESOURCE_LOAD_NO_FILE, 0 },
		{ "x.data", RESOURCE_LOAD_NO_TYPE_MANAGER, 0 },
		{ "bad.txt", RESOURCE_LOAD_FAILED, 1 },
		{ "", RESOURCE_LOAD_BAD_NAME, 0 },
	};
	for ( const Case &c : kCases )
	{
		// The list grows over the whole test, so each row looks at the difference.
		size_t nLoadsBefore = m_Text.m_Reloads.size();
		std::string error;
		ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
		EXPECT_EQ( m_Service.LoadResource( c.m_pName, &error, &nResult ), nullptr ) << c.m_pName;
		EXPECT_EQ( nResult, c.m_nResult ) << c.m_pName;
		EXPECT_FALSE( error.empty() ) << c.m_pName;
		EXPECT_EQ( int( m_Text.m_Reloads.size() - nLoadsBefore ), c.m_nLoads ) << c.m_pName;
	}
	EXPECT_EQ( m_Service.GetLoadedResourceCount(), 0 );
	// The failed load's binding is unreferenced and goes at the next purge.
	EXPECT_NE( m_Handles.FindBinding( "bad.txt" ), nullptr );
	m_Service.PurgeUnreferencedResources();
	EXPECT_EQ( m_Handles.FindBinding( "bad.txt" ), nullptr );

	// A second service with handle utilities of its own, so the fixture's bindings play no part.
	// m_Text is registered with both services for a while.
	CResourceHandleUtils handles;
	CResourceService rootless( handles );
	rootless.RegisterTypeManager( kTextCode, "RESOURCE_TYPE_TEXT", &m_Text );
	// A file is no root. The service is left without one, and the load below reports that before
	// it looks for the file.
	EXPECT_FALSE( rootless.SetResourceRoot( ( m_Root.Path() + "/bad.txt" ).c_str() ) );
	ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
	EXPECT_EQ( rootless.LoadResource( "bad.txt", nullptr, &nResult ), nullptr );
	EXPECT_EQ( nResult, RESOURCE_LOAD_NO_ROOT );
	rootless.UnregisterTypeManager( &m_Text );

	// Under the root "/", a name of one segment lies directly below it.
	CResourceService top( handles );
	// The root already ends in a slash, so joining must not add a second one.
	ASSERT_TRUE( top.SetResourceRoot( "/" ) );
	std::string path;
	EXPECT_TRUE( top.GetResourceFilePath( "graph.vzelto", &path ) );
	EXPECT_EQ( path, "/graph.vzelto" );
	EXPECT_TRUE( top.GetResourceFilePath( "tmp/graph.vzelto", &path ) );
	EXPECT_EQ( path, "/tmp/graph.vzelto" );
}

TEST_F( ResourceServiceTest, TypeManagersAreRegisteredByCode )
{
	ASSERT_EQ( m_Text.m_Registrations.size(), 1u );
	EXPECT_NE( m_Text.m_Registrations[ 0 ], nullptr );
	EXPECT_EQ( m_Service.FindTypeManager( kTextCode ), &m_Text );
	EXPECT_EQ( m_Service.FindTypeManager( kDataCode ), nullptr );

	// A code keeps its first manager; no manager and no code are refused as well.
	FakeManager other;
	{
		// Captured because each refusal is reported to the log. The three calls fail for a taken
		// code, a zero code and a null manager.
		testkit::LogCapture log;
		m_Service.RegisterTypeManager( kTextCode, "RESOURCE_TYPE_OTHER", &other );
		m_Service.RegisterTypeManager( 0, "RESOURCE_TYPE_NONE", &other );
		m_Service.RegisterTypeManager( kDataCode, "RESOURCE_TYPE_NULL", nullptr );
		EXPECT_EQ( CountEvents( ResourceServiceEvent_t::REFUSE_TYPE_MANAGER ), 3 );
		EXPECT_TRUE( log.Contains( "refused type manager registration for RESOURCE_TYPE_OTHER" ) );
	}
	// Init was never called on the refused manager.
	EXPECT_TRUE( other.m_Registrations.empty() );
	EXPECT_EQ( m_Service.FindTypeManager( kTextCode ), &m_Text );

	m_Service.RegisterTypeManager( kDataCode, "RESOURCE_TYPE_DATA", &other );
	m_Root.Write( "a.txt", "text" );
	m_Root.Write( "a.data", "data" );
	m_Root.Write( "b.data", "more data" );
	ResourceBinding_t *pText = m_Service.LoadResource( "a.txt" );
	ResourceBinding_t *pData = m_Service.LoadResource( "a.data" );
	ResourceBinding_t *pMore = m_Service.LoadResource( "b.data" );
	EXPECT_EQ( m_Text.m_nLive, 1 );
	EXPECT_EQ( other.m_nLive, 2 );
	EXPECT_EQ( Content( pData ), "data" );

	// Unregistering unloads the manager's resources, and only those; its type loads no more.
	m_Service.UnregisterTypeManager( &other );
	EXPECT_EQ( other.m_nLive, 0 );
	EXPECT_EQ( pData->m_pData, nullptr );
	EXPECT_EQ( pMore->m_pData, nullptr );
	EXPECT_EQ( Content( pText ), "text" );
	EXPECT_EQ( m_Service.GetLoadedResourceCount(), 1 );
	ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
	EXPECT_EQ( m_Service.LoadResource( "a.data", nullptr, &nResult ), nullptr );
	EXPECT_EQ( nResult, RESOURCE_LOAD_NO_TYPE_MANAGER );
	// The bindings outlive their objects while references are held, so they can still be released
	// after the manager has gone.
	for ( ResourceBinding_t *pBinding : { pText, pData, pMore } )
		m_Service.ReleaseResource( pBinding );
}

TEST_F( ResourceServiceTest, ReferencesKeepAResourceLoadedUntilThePurge )
{
	m_Root.Write( "graphs/a.txt", "alpha" );
	ResourceBinding_t *pFirst = m_Service.LoadResource( "Graphs/A.txt" );
	// Another spelling of the same name leads to the same binding and adds a second reference.
	ResourceBinding_t *pSecond = m_Service.LoadResource( "graphs\\a.txt" );
	ASSERT_NE( pFirst, nullptr );
	EXPECT_EQ( pFirst, pSecond );
	EXPECT_EQ( m_Text.m_Reloads.size(), 1u ) << "a loaded resource is not loaded again";
	EXPECT_EQ( pFirst->m_nRefCount.load(), 2u );
	EXPECT_EQ( m_Service.FindResource( "GRAPHS/a.txt" ), pFirst );
	EXPECT_EQ( FakeProcessed::s_nDestroyed, 1 ) << "the data block result is the service's to destroy";

	m_Service.ReleaseResource( pSecond );
	// One reference remains, so the purge finds nothing to unload.
	EXPECT_EQ( m_Service.PurgeUnreferencedResources(), 0 );
	EXPECT_EQ( Content( pFirst ), "alpha" );

	// A released binding whose object is still loaded survives a purge of the handle utilities alone.
	m_Service.ReleaseResource( pFirst );
	// The notice comes with the last reference: two releases have been made and one notice
	// counted.
	EXPECT_EQ( m_Handles.GetReleaseNoticeCount(), 1 );
	EXPECT_EQ( m_Handles.PurgeUnreferencedBindings(), 0 );
	EXPECT_EQ( Content( m_Service.FindResource( "graphs/a.txt" ) ), "alpha" );

	EXPECT_EQ( m_Service.PurgeUnreferencedResources(), 1 );
	EXPECT_EQ( m_Text.m_nLive, 0 );
	EXPECT_EQ( m_Service.FindResource( "graphs/a.txt" ), nullptr );
	EXPECT_EQ( m_Service.GetLoadedResourceCount(), 0 );

	// A forced unload gives the object back while references remain; the binding stays and loads again.
	ResourceBinding_t *pAgain = m_Service.LoadResource( "graphs/a.txt" );
	EXPECT_TRUE( m_Service.UnloadResource( "graphs/a.txt" ) );
	// Nothing is loaded any more, so the second unload reports false.
	EXPECT_FALSE( m_Service.UnloadResource( "graphs/a.txt" ) );
	EXPECT_EQ( pAgain->m_pData, nullptr );
	EXPECT_EQ( m_Text.m_nLive, 0 );
	// The binding still had its first reference and this load adds another, which is why two
	// releases follow.
	EXPECT_EQ( m_Service.LoadResource( "graphs/a.txt" ), pAgain );
	EXPECT_EQ( Content( pAgain ), "alpha" );
	m_Service.ReleaseResource( pAgain );
	m_Service.ReleaseResource( pAgain );
}

TEST_F( ResourceServiceTest, AChangedFileIsReloadedAndTheStatusChangeFollows )
{
	m_Root.Write( "a.txt", "one" );
	m_Root.Write( "b.txt", "unchanged" );
	ResourceBinding_t *pA = m_Service.LoadResource( "a.txt" );
	ResourceBinding_t *pB = m_Service.LoadResource( "b.txt" );
	void *pOld = pA->m_pData;
	EXPECT_EQ( m_Service.ReloadChangedResources(), 0 );

	// The new content has the same length as the old, so a comparison of file sizes would miss the
	// change.
	m_Root.Write( "a.txt", "two" );
	m_Service.ClearEvents();
	// Starts at -1 to prove that the service writes the count even when it is zero.
	int nFailed = -1;
	EXPECT_EQ( m_Service.ReloadChangedResources( &nFailed ), 1 );
	EXPECT_EQ( nFailed, 0 );
	EXPECT_EQ( Content( pA ), "two" );
	EXPECT_EQ( Content( pB ), "unchanged" );
	// The new object is made first, then the old one is given back, and the status change comes
	// last.
	EXPECT_EQ( EventWords(), ( std::vector<std::string>{ "datablock", "load(reload)", "succeeded", "deallocate", "status(2)" } ) );
	EXPECT_EQ( m_Service.GetEvents()[ 3 ].m_pObject, pOld );
	// During the load the binding still held the live object; the status change comes with the new one in place.
	EXPECT_EQ( m_Text.m_Reloads.back(), true );
	EXPECT_EQ( m_Text.m_LiveDuringLoad.back(), pOld );
	ASSERT_EQ( m_Text.m_Statuses.size(), 1u );
	// At the time of the notice the binding already held the new object.
	EXPECT_EQ( m_Text.m_Statuses[ 0 ].first, pA->m_pData );
	// One object each for a.txt and b.txt; the replaced one is gone.
	EXPECT_EQ( m_Text.m_nLive, 2 );
	EXPECT_EQ( m_Service.ReloadChangedResources(), 0 );

	// A reload that fails keeps the live object: it is offered back as a failed reload, and the status change still
	// comes so the manager can hand over to it.
	m_Root.Write( "a.txt", "bad three" );
	m_Service.ClearEvents();
	EXPECT_EQ( m_Service.ReloadResource( "a.txt" ), RESOURCE_LOAD_FAILED );
	// The object in this deallocate event is the live one, which the manager keeps, so the status
	// change has something to hand over to.
	EXPECT_EQ( EventWords(), ( std::vector<std::string>{ "datablock", "load(reload)", "failed", "deallocate(failed reload)", "status(2)" } ) );
	EXPECT_EQ( Content( pA ), "two" );
	EXPECT_EQ( m_Text.m_nKeptOnFailedReload, 1 );
	EXPECT_EQ( m_Text.m_Statuses.back().first, pA->m_pData );

	// In the compile-error state the manager frees the live object, and the resource is no longer loaded.
	pA->m_nFlags = RESOURCE_BINDING_FLAG_COMPILE_ERROR;
	m_Service.ClearEvents();
	EXPECT_EQ( m_Service.ReloadResource( "a.txt" ), RESOURCE_LOAD_FAILED );
	// No status change this time, since no object is left to report.
	EXPECT_EQ( EventWords(), ( std::vector<std::string>{ "datablock", "load(reload)", "failed", "deallocate(failed reload)" } ) );
	EXPECT_EQ( pA->m_pData, nullptr );
	EXPECT_EQ( m_Text.m_nLive, 1 );
	EXPECT_EQ( m_Service.ReloadResource( "a.txt" ), RESOURCE_LOAD_NOT_LOADED );
	EXPECT_EQ( m_Service.ReloadResource( "never.txt" ), RESOURCE_LOAD_NOT_LOADED );

	m_Service.ReleaseResource( pA );
	m_Service.ReleaseResource( pB );
}

TEST_F( ResourceServiceTest, AnObjectProvidedByHandIsLoadedWithoutAFileUntilItIsUnloaded )
{
	// Made through Make, so the count returns to 0 when the service hands the object back.
	FakeObject *pObject = m_Text.Make( "by hand" );
	ResourceBinding_t *pBinding = m_Service.AddManualResource( "Hand/Made.txt", pObject );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_EQ( m_Service.FindResource( "hand/made.txt" ), pBinding );
	EXPECT_EQ( pBinding->m_pData, pObject );
	EXPECT_EQ( pBinding->m_nRefCount.load(), 0u ) << "no reference is taken for the caller";
	// The first word comes from the fixture's registration. There is no data block and no load,
	// because no file is read.
	EXPECT_EQ( EventWords(), ( std::vector<std::string>{ "register", "manual" } ) );

	// Refused, taking nothing: a name of the same resource, a refused name, a type without manager, no object.
	FakeObject other{ "other" };
	EXPECT_EQ( m_Service.AddManualResource( "hand/made.txt", &other ), nullptr );
	EXPECT_EQ( m_Service.AddManualResource( "../made.txt", &other ), nullptr );
	EXPECT_EQ( m_Service.AddManualResource( "made.data", &other ), nullptr );
	EXPECT_EQ( m_Service.AddManualResource( "made2.txt", nullptr ), nullptr );
	EXPECT_EQ( m_Service.GetLoadedResourceCount(), 1 );

	// No file stands for it, even when one of its name appears: reloads leave it alone.
	m_Root.Write( "hand/made.txt", "from disk" );
	EXPECT_EQ( m_Service.ReloadChangedResources(), 0 );
	std::string error;
	// A direct reload is refused too, although a file of that name now exists, and the error text
	// says why.
	EXPECT_EQ( m_Service.ReloadResource( "hand/made.txt", &error ), RESOURCE_LOAD_NO_FILE );
	EXPECT_NE( error.find( "provided by hand" ), std::string::npos ) << error;
	EXPECT_EQ( Content( pBinding ), "by hand" );
	// A load of the name finds it loaded.
	ResourceBinding_t *pLoaded = m_Service.LoadResource( "hand/made.txt" );
	EXPECT_EQ( pLoaded, pBinding );
	EXPECT_EQ( Content( pBinding ), "by hand" );
	m_Service.ReleaseResource( pLoaded );

	// Unreferenced, it goes back to its manager at the purge.
	EXPECT_EQ( m_Service.PurgeUnreferencedResources(), 1 );
	EXPECT_EQ( m_Text.m_nLive, 0 );
	EXPECT_EQ( m_Service.FindResource( "hand/made.txt" ), nullptr );
}

TEST_F( ResourceServiceTest, EveryLoadEndsWithOneNotice )
{
	m_Root.Write( "a.txt", "fine" );
	m_Root.Write( "bad.txt", "bad" );
	EXPECT_EQ( m_Service.LoadResource( "bad.txt" ), nullptr );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::LOAD_FAILED ), 1 );

	// A manager that breaks the rule is reported, its load counts as failed, and whatever it made is given back.
	struct Case
	{
		FakeManager::Ending_t m_nEnding;
		int m_nNotices;
	} kCases[] = {
		{ FakeManager::END_WITHOUT_NOTICE, 0 },
		{ FakeManager::END_WITH_TWO_FAILURES, 2 },
		{ FakeManager::END_WITH_TWO_OBJECTS, 2 },
		{ FakeManager::END_WITH_SUCCESS_AND_FAILURE, 2 },
	};
	// The rows share one name, which works because a failed load leaves nothing loaded: the next
	// row loads the file anew.
	for ( const Case &c : kCases )
	{
		m_Text.m_nEnding = c.m_nEnding;
		testkit::LogCapture log;
		ResourceLoadResult_t nResult = RESOURCE_LOAD_OK;
		EXPECT_EQ( m_Service.LoadResource( "a.txt", nullptr, &nResult ), nullptr );
		EXPECT_EQ( nResult, RESOURCE_LOAD_FAILED );
		// The message carries the number of notices the manager gave, 0 or 2 here.
		EXPECT_TRUE( log.Contains( "ended the load of \"a.txt\" with " + std::to_string( c.m_nNotices ) + " notices" ) ) << log.AllText();
		// For the ending with two objects this means that both were given back, not just the
		// second.
		EXPECT_EQ( m_Text.m_nLive, 0 );
		EXPECT_EQ( m_Service.GetLoadedResourceCount(), 0 );
	}
}

TEST_F( ResourceServiceTest, ReferencesInsideALoadResolveToBindings )
{
	// Three references: another type in mixed spelling, a name that climbs out of the root, and
	// the file itself.
	m_Root.Write( "a.txt", "ref:Other\\Thing.DATA\nref:../../escape.txt\nref:a.txt\n" );
	m_Service.ClearEvents();
	ResourceBinding_t *pA = m_Service.LoadResource( "a.txt" );
	ASSERT_NE( pA, nullptr );
	ASSERT_EQ( m_Text.m_Resolved.size(), 3u );
	ASSERT_NE( m_Text.m_Resolved[ 0 ], nullptr );
	// Resolving works for a type that has no manager here, since it makes a binding and needs no
	// loader.
	EXPECT_STREQ( m_Text.m_Resolved[ 0 ]->m_pNameRecord->m_pName, "other/thing.data" );
	EXPECT_EQ( m_Text.m_Resolved[ 0 ]->m_pData, nullptr ) << "resolving a name loads nothing";
	EXPECT_EQ( m_Text.m_Resolved[ 1 ], nullptr );
	// A resource that refers to itself gets the binding that is being loaded at that moment.
	EXPECT_EQ( m_Text.m_Resolved[ 2 ], pA );
	EXPECT_EQ( CountEvents( ResourceServiceEvent_t::RESOLVE_REFERENCE ), 3 );
	// The events since the clearing are the data block, the load and then the references, so index
	// 2 is the first of them. It names the resource whose load asked.
	EXPECT_EQ( m_Service.GetEvents()[ 2 ].m_Referrer, "a.txt" );

	// The same resolution through the service itself, and a lookup that makes nothing.
	EXPECT_EQ( m_Service.ResolveResource( "OTHER/thing.data" ), m_Text.m_Resolved[ 0 ] );
	// FindResource makes no binding for an unknown name, where ResolveResource would.
	EXPECT_EQ( m_Service.FindResource( "not/made.data" ), nullptr );
	EXPECT_EQ( m_Service.ResolveResource( "/abs.data" ), nullptr );
	m_Service.ReleaseResource( pA );
}

TEST( ResourceServiceLifetime, ObjectsStillLoadedGoBackToTheirManagerAtTheEnd )
{
	TempRoot root;
	root.Write( "a.txt", "a" );
	FakeManager manager;
	CResourceHandleUtils handles;
	{
		// Scoped inside the block so that the service ends before the manager and the handle
		// utilities it uses.
		CResourceService service( handles );
		service.SetResourceRoot( root.Path().c_str() );
		service.RegisterTypeManager( kTextCode, "RESOURCE_TYPE_TEXT", &manager );
		// The reference is left unreleased on purpose and the manager stays registered: the
		// service's destructor alone has to give the object back.
		ASSERT_NE( service.LoadResource( "a.txt" ), nullptr );
		EXPECT_EQ( manager.m_nLive, 1 );
	}
	EXPECT_EQ( manager.m_nLive, 0 );
}

} // namespace
