// The host's graph tools: "dump", "run" and "turtle".
#include "graph_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "console_line.h"
#include "definition_check.h"
#include "engine/graph_debugger.h"
#include "engine/resource_service.h"
#include "float_text.h"
#include "foundation/interface_registry.h"
#include "host_domain.h"
#include "host_files.h"
#include "host_messages.h"
#include "host_test_domain.h"
#include "kovo0/dbg.h"
#include "kovo0/platform.h"
#include "kovo0/strtools.h"
#include "module_loader.h"
#include "module_session.h"
#include "resource_file_name.h"
#include "turtle_drawing.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/test_domains/turtle_graphics.h"
#include "zelto_system/test_domains/turtle_graphics_interface.h"
#include "zelto_system/values/zelto_symbol.h"

namespace fs = std::filesystem;

namespace
{

// Watches the module's warnings on their way to stderr, so that the host's own last line starts on a line of its own
// (some warnings end without a line break), and counts the errors it reports (a cursor stopped by the instruction
// budget, a position outside the code, ...) in log records: a graph that runs without a result to look at fails by them.
class CWarningLineWatch final : public ILoggingListener
{
public:
	CWarningLineWatch() { LoggingSystem_PushListener( this, true ); }
	~CWarningLineWatch() { LoggingSystem_PopListener( this ); }
	CWarningLineWatch( const CWarningLineWatch & ) = delete;
	CWarningLineWatch &operator=( const CWarningLineWatch & ) = delete;

	void Log( const LoggingRecord_t &record ) override
	{
		const size_t nLength = record.m_pText ? strlen( record.m_pText ) : 0;
		if ( record.m_nSeverity >= LS_WARNING && nLength > 0 )
			m_bLineOpen = record.m_pText[ nLength - 1 ] != '\n';
		if ( record.m_nSeverity >= LS_ERROR )
			++m_nErrors;
	}
	int GetErrorCount() const { return m_nErrors; }
	// Ends an unfinished warning line.
	void EndLine()
	{
		if ( m_bLineOpen )
			fputc( '\n', stderr );
		m_bLineOpen = false;
	}

private:
	bool m_bLineOpen = false;
	int m_nErrors = 0;
};

// Holds a log channel's warnings back while it lives: the channel's minimum severity is raised to errors and put back
// as it was.
class CChannelWarningsOff final
{
public:
	explicit CChannelWarningsOff( const char *pChannel ) : m_nChannel( LoggingSystem_FindChannel( pChannel ) )
	{
		if ( m_nChannel == LOGGING_CHANNEL_INVALID )
			return;
		m_nPrevious = LS_FATAL;
		for ( int nSeverity = LS_DETAILED; nSeverity <= LS_FATAL; ++nSeverity )
		{
			if ( LoggingSystem_IsChannelEnabled( m_nChannel, LoggingSeverity_t( nSeverity ) ) )
			{
				m_nPrevious = LoggingSeverity_t( nSeverity );
				break;
			}
		}
		if ( m_nPrevious < LS_ERROR )
			LoggingSystem_SetChannelMinimumSeverity( m_nChannel, LS_ERROR );
	}
	~CChannelWarningsOff()
	{
		if ( m_nChannel != LOGGING_CHANNEL_INVALID && m_nPrevious < LS_ERROR )
			LoggingSystem_SetChannelMinimumSeverity( m_nChannel, m_nPrevious );
	}
	CChannelWarningsOff( const CChannelWarningsOff & ) = delete;
	CChannelWarningsOff &operator=( const CChannelWarningsOff & ) = delete;

private:
	LoggingChannelID_t m_nChannel;
	LoggingSeverity_t m_nPrevious = LS_FATAL;
};

// The file a resource path names. As the operating system reads it, when its folder exists; otherwise as resource
// names are read, with "." and ".." taken away segment by segment ("sub/../graph.vzelto" is "graph.vzelto" even
// without a folder "sub").
fs::path ResolveResourcePath( const std::string &resourcePath, std::error_code &ec )
{
	fs::path file = fs::absolute( fs::path( resourcePath ), ec );
	if ( ec )
		return file;
	std::error_code existsError;
	if ( !fs::is_directory( file.parent_path(), existsError ) )
		file = file.lexically_normal();
	return file;
}

// Whether the file starts as a document text does (a file that cannot be read is not one).
bool IsDocumentFile( const std::string &path )
{
	static const char kMagic[] = "%ov3-text";
	char head[ sizeof( kMagic ) - 1 ] = {};
	FILE *pFile = fopen( path.c_str(), "rb" );
	if ( !pFile )
		return false;
	const size_t nRead = fread( head, 1, sizeof( head ), pFile );
	fclose( pFile );
	return nRead == sizeof( head ) && memcmp( head, kMagic, sizeof( head ) ) == 0;
}

// The resource's file name under its folder, which becomes the services' resource root; false after a message when
// the path cannot name a loadable resource.
bool PrepareResource( const std::string &resourcePath, CHostServices &services, std::string &fileName )
{
	// The resource is named relative to its own folder, which becomes the resource root.
	std::error_code ec;
	const fs::path file = ResolveResourcePath( resourcePath, ec );
	fileName = file.filename().string();
	if ( ec || fileName.empty() )
	{
		HostError( "%s: not a resource file name", resourcePath.c_str() );
		return false;
	}
	// A missing file is the resource service's to report; anything but a file is refused before it is opened, and
	// before its name is looked at.
	if ( !CheckRegularOrMissing( file.string(), resourcePath ) )
		return false;
	// The likeliest first mistake: the document itself where its resource is wanted.
	if ( IsDocumentFile( file.string() ) )
	{
		HostError( "%s: is a document, not a graph resource; zelto pack %s NAME.vzelto wraps it in one", resourcePath.c_str(), resourcePath.c_str() );
		return false;
	}
	const std::string problem = ResourceFileNameProblem( fileName );
	if ( !problem.empty() )
	{
		HostError( "%s: cannot be loaded by its name, as %s; %s", resourcePath.c_str(), problem.c_str(), kResourceFileNameRule );
		return false;
	}
	if ( !services.m_Resources.SetResourceRoot( file.parent_path().string().c_str() ) )
	{
		HostError( "%s: the resource's folder does not exist", resourcePath.c_str() );
		return false;
	}
	return true;
}

// What a run that reported errors says (a report may come in several log records, so they are not counted).
std::string ErrorsText()
{
	return "the module reported an error as the graph ran (above)";
}

// Starts the session; false after a message (which starts on a line of its own) when the module does not start.
bool StartSession( CModuleSession &session, CWarningLineWatch &warnings )
{
	std::string error;
	if ( session.Start( &error ) )
		return true;
	warnings.EndLine();
	HostError( "cannot start module: %s", error.c_str() );
	return false;
}

// Starts the module's session over the services, loads the resource and hands the system and the loaded resource to
// use (which answers the exit code); a module that does not start or a resource that does not load is reported and
// fails. The session stops (unloading the definition through the module) before the answer is returned.
template <typename UseFn>
int WithLoadedResource( CModuleLoader &loader, CHostServices &services, const std::string &fileName, const std::string &resourcePath,
	bool bMinimalLoading, UseFn &&use, int *pnWarnings = nullptr )
{
	CWarningLineWatch warnings;
	CModuleSession session( loader, services );
	std::string error;
	if ( !StartSession( session, warnings ) )
		return HOST_EXIT_FAILURE;
	IZeltoSystem &system = *static_cast<IZeltoSystem *>( session.GetSystem() );
	if ( bMinimalLoading )
	{
		// The module says that minimal loading may leave definitions incomplete; for a dump that is the point.
		CChannelWarningsOff quiet( "Zelto" );
		system.EnableMinimalDefinitionLoading();
	}
	int nExitCode = HOST_EXIT_FAILURE;
	ResourceBinding_t *pBinding = services.m_Resources.LoadResource( fileName.c_str(), &error );
	if ( pBinding && pBinding->m_pData )
	{
		// What the loader made of the document, before anything runs.
		warnings.EndLine();
		const int nWarnings = HostWarnAboutDefinition( *static_cast<const CZeltoGraphDef *>( pBinding->m_pData ), resourcePath );
		if ( pnWarnings )
			*pnWarnings = nWarnings;
		std::string failure;
		nExitCode = use( system, *pBinding, failure, warnings );
		fflush( stdout );
		if ( !failure.empty() )
		{
			warnings.EndLine();
			HostError( "%s: %s", resourcePath.c_str(), failure.c_str() );
		}
	}
	else
	{
		warnings.EndLine();
		HostError( "%s: %s", resourcePath.c_str(), error.empty() ? "the resource did not load" : error.c_str() );
	}
	services.m_Resources.ReleaseResource( pBinding );
	session.Stop();
	return nExitCode;
}

} // namespace

int RunDumpCommand( const std::string &modulePath, const std::string &resourcePath )
{
	CHostServices services;
	std::string fileName;
	if ( !PrepareResource( resourcePath, services, fileName ) )
		return HOST_EXIT_FAILURE;
	// The definition is compared with its document against the function registrations of the module the host
	// carries (the loaded library's are the same tables).
	ZeltoModuleStaticInit();
	CModuleLoader loader;
	if ( !loader.Load( modulePath ) )
	{
		HostError( "cannot load module: %s", loader.GetError().c_str() );
		return HOST_EXIT_FAILURE;
	}
	const int nExitCode = WithLoadedResource( loader, services, fileName, resourcePath, true, []( IZeltoSystem &, ResourceBinding_t &resource, std::string &, const CWarningLineWatch & ) {
		// The graph type manager's objects are definitions.
		static_cast<const IZeltoGraphDef *>( resource.m_pData )->DebugPrint();
		return int( HOST_EXIT_OK );
	} );
	loader.Unload();
	return nExitCode;
}

int RunCheckCommand( const std::string &resourcePath )
{
	CHostServices services;
	std::string fileName;
	if ( !PrepareResource( resourcePath, services, fileName ) )
		return HOST_EXIT_FAILURE;
	ZeltoModuleStaticInit();
	CModuleLoader loader;
	loader.UseLinkedModule( &CreateInterface );
	int nWarnings = 0;
	const int nExitCode = WithLoadedResource(
		loader, services, fileName, resourcePath, false,
		[]( IZeltoSystem &, ResourceBinding_t &, std::string &, const CWarningLineWatch & ) { return int( HOST_EXIT_OK ); }, &nWarnings );
	if ( nExitCode != HOST_EXIT_OK )
		return nExitCode;
	if ( nWarnings > 0 )
	{
		HostError( "%s: %d instruction%s or name%s the loader did not take as written", resourcePath.c_str(), nWarnings, nWarnings == 1 ? "" : "s",
			nWarnings == 1 ? "" : "s" );
		return HOST_EXIT_FAILURE;
	}
	printf( "%s: loads as written\n", resourcePath.c_str() );
	return HOST_EXIT_OK;
}

int RunRunCommand( const std::string &resourcePath, const std::string &methodName, const std::vector<std::string> &arguments,
	const HostTestDomainSteps_t &steps )
{
	CHostServices services;
	std::string fileName;
	if ( !PrepareResource( resourcePath, services, fileName ) )
		return HOST_EXIT_FAILURE;
	// The host's domain is compiled against the module, so it runs on the module built into the host; its
	// initialiser runs here, as loading a module library runs it.
	ZeltoModuleStaticInit();
	CModuleLoader loader;
	loader.UseLinkedModule( &CreateInterface );
	return WithLoadedResource( loader, services, fileName, resourcePath, false,
		[ &resourcePath, &methodName, &arguments, &steps, &services ]( IZeltoSystem &system, ResourceBinding_t &resource, std::string &failure,
			const CWarningLineWatch &watch ) {
			const CZeltoGraphDef &def = *static_cast<const CZeltoGraphDef *>( resource.m_pData );
			if ( HostIsTestDomainGraph( def ) )
			{
				const int nErrorsBefore = watch.GetErrorCount();
				bool bOk = HostRunTestDomain( system, resource, methodName, arguments, steps, services.m_TestScripts, failure );
				fflush( stderr );
				if ( bOk && watch.GetErrorCount() > nErrorsBefore )
				{
					failure = ErrorsText();
					bOk = false;
				}
				return int( bOk ? HOST_EXIT_OK : HOST_EXIT_FAILURE );
			}
			if ( V_stricmp_fast( def.m_DomainIdentifier.String(), "TurtleGraphics" ) == 0 )
			{
				failure = "a turtle graph runs from its Go hook, which draws: zelto turtle " + resourcePath + " [-o FILE.svg]";
				return int( HOST_EXIT_FAILURE );
			}
			if ( !steps.IsEmpty() || methodName.empty() )
			{
				failure = std::string( "its domain \"" ) + def.m_DomainIdentifier.String() +
					"\" is not a test domain: it runs one method, without --fire, --frames or --until-checkpoint";
				return int( HOST_EXIT_FAILURE );
			}
			const HostCallResult_t call = HostCallMethod( system, resource, methodName, arguments );
			fflush( stderr );
			if ( !call.m_bSucceeded )
			{
				failure = call.m_Error;
				return int( HOST_EXIT_FAILURE );
			}
			if ( call.m_bHasResult )
				printf( "%s\n", call.m_Result.c_str() );
			return int( HOST_EXIT_OK );
		} );
}

namespace
{

// One instance the console run made, of whichever domain: the test and turtle domains hand theirs out through their
// host interfaces, which delete them.
struct ConsoleInstance_t
{
	CBaseZeltoGraphInstance *m_pInstance = nullptr;
	std::unique_ptr<CBaseZeltoGraphInstance> m_pOwned;
	std::unique_ptr<IZeltoGraphInstance_TestDomain> m_pTestDomain;
	std::unique_ptr<IZeltoGraphInstance_TurtleGraphics> m_pTurtle;
};

// An instance of the definition's domain over the loaded resource, as run and turtle make them; false with the reason.
bool MakeConsoleInstance( IZeltoSystem &system, ResourceBinding_t &resource, ConsoleInstance_t &out, std::string &error )
{
	const CZeltoGraphDef &def = *static_cast<const CZeltoGraphDef *>( resource.m_pData );
	if ( HostIsTestDomainGraph( def ) )
	{
		out.m_pTestDomain.reset( system.RestoreTestDomainInstance( def.m_DomainIdentifier, CStrongHandle( &resource ), nullptr ) );
		out.m_pInstance = out.m_pTestDomain ? out.m_pTestDomain->GetGraphInstance() : nullptr;
	}
	else if ( V_stricmp_fast( def.m_DomainIdentifier.String(), "TurtleGraphics" ) == 0 )
	{
		out.m_pTurtle.reset( system.RestoreTurtleGraphicsInstance( CStrongHandle( &resource ), nullptr ) );
		out.m_pInstance = out.m_pTurtle ? out.m_pTurtle->GetGraphInstance() : nullptr;
	}
	else
	{
		out.m_pOwned = HostMakeInstance( system, def, error );
		if ( !out.m_pOwned )
			return false;
		if ( !HostInitInstance( system, *out.m_pOwned, resource, error ) )
			return false;
		out.m_pInstance = out.m_pOwned.get();
	}
	if ( !out.m_pInstance )
		error = std::string( "an instance of domain \"" ) + def.m_DomainIdentifier.String() + "\" does not take the graph";
	return out.m_pInstance != nullptr;
}

} // namespace

int RunConsoleOverGraphs( const std::vector<std::string> &resourcePaths, bool bDebug, const std::string &callName,
	const std::vector<std::string> &callArguments, const std::string &commandLine )
{
	CHostServices services;
	std::vector<std::string> fileNames;
	std::string root;
	for ( const std::string &resourcePath : resourcePaths )
	{
		std::string fileName;
		if ( !PrepareResource( resourcePath, services, fileName ) )
			return HOST_EXIT_FAILURE;
		std::error_code ec;
		const std::string folder = ResolveResourcePath( resourcePath, ec ).parent_path().string();
		if ( !root.empty() && folder != root )
		{
			HostError( "%s: every resource of one console run must lie in one folder (the first lies in %s)", resourcePath.c_str(), root.c_str() );
			return HOST_EXIT_FAILURE;
		}
		root = folder;
		fileNames.push_back( fileName );
	}

	ZeltoModuleStaticInit();
	CModuleLoader loader;
	loader.UseLinkedModule( &CreateInterface );
	std::optional<CWarningLineWatch> warnings( std::in_place );
	CModuleSession session( loader, services );
	std::string error;
	if ( !StartSession( session, *warnings ) )
		return HOST_EXIT_FAILURE;
	IZeltoSystem &system = *static_cast<IZeltoSystem *>( session.GetSystem() );

	std::vector<ResourceBinding_t *> bindings;
	std::vector<ConsoleInstance_t> instances;
	std::vector<std::unique_ptr<CRecordingGraphDebugger>> debuggers;
	int nExitCode = HOST_EXIT_OK;
	bool bCalled = false;
	const auto fail = [ & ]( const std::string &resourcePath, const std::string &reason ) {
		warnings->EndLine();
		HostError( "%s: %s", resourcePath.c_str(), reason.c_str() );
		nExitCode = HOST_EXIT_FAILURE;
	};
	for ( size_t i = 0; i < fileNames.size() && nExitCode == HOST_EXIT_OK; ++i )
	{
		ResourceBinding_t *pBinding = services.m_Resources.LoadResource( fileNames[ i ].c_str(), &error );
		bindings.push_back( pBinding );
		const CZeltoGraphDef *pDef = pBinding ? static_cast<const CZeltoGraphDef *>( pBinding->m_pData ) : nullptr;
		ConsoleInstance_t instance;
		if ( !pDef )
		{
			fail( resourcePaths[ i ], error.empty() ? "the resource did not load" : error );
			break;
		}
		if ( !MakeConsoleInstance( system, *pBinding, instance, error ) )
		{
			fail( resourcePaths[ i ], error );
			break;
		}
		if ( bDebug )
		{
			debuggers.push_back( std::make_unique<CRecordingGraphDebugger>() );
			system.SetGraphInstanceDebugger( instance.m_pInstance, debuggers.back().get() );
		}
		if ( !callName.empty() && pDef->FindMethodCell( ZeltoSymbol_t( callName.c_str() ) ) )
		{
			// Without arguments the parameters take their defaults.
			CZeltoArgumentFrame arguments;
			if ( !callArguments.empty() && !HostPrepareMethodCall( *pDef, callName, callArguments, arguments, error ) )
			{
				fail( resourcePaths[ i ], error );
				instances.push_back( std::move( instance ) );
				break;
			}
			instance.m_pInstance->CallMethod( callName.c_str(), &arguments );
			bCalled = true;
		}
		instances.push_back( std::move( instance ) );
	}
	if ( nExitCode == HOST_EXIT_OK && !callName.empty() && !bCalled )
	{
		warnings->EndLine();
		HostError( "--call %s: no loaded graph has a method \"%s\"", callName.c_str(), callName.c_str() );
		nExitCode = HOST_EXIT_FAILURE;
	}

	if ( nExitCode == HOST_EXIT_OK )
	{
		// The console line sorts the module's output itself.
		fflush( stderr );
		warnings.reset();
		nExitCode = HostExecuteConsoleLine( services, commandLine );
		for ( const ToolMessage_t &message : services.m_Tools.GetMessages() )
			printf( "tool %s: %s\n", message.m_ToolName.c_str(), message.m_Text.c_str() );
		for ( size_t i = 0; i < debuggers.size(); ++i )
		{
			for ( const std::string &call : debuggers[ i ]->GetCalls() )
				printf( "debugger %u: %s\n", instances[ i ].m_pInstance->GetInstanceID(), call.c_str() );
		}
		fflush( stdout );
	}
	// The instances go before their debuggers, which hear of it, and before the session ends.
	instances.clear();
	for ( ResourceBinding_t *pBinding : bindings )
		services.m_Resources.ReleaseResource( pBinding );
	session.Stop();
	return nExitCode;
}

namespace
{

// Goes the instance on destruction, through its host interface.
struct CTurtleInstance
{
	explicit CTurtleInstance( IZeltoGraphInstance_TurtleGraphics *pTurtle ) : m_pTurtle( pTurtle ) {}
	~CTurtleInstance() { delete m_pTurtle; }
	CTurtleInstance( const CTurtleInstance & ) = delete;
	CTurtleInstance &operator=( const CTurtleInstance & ) = delete;
	IZeltoGraphInstance_TurtleGraphics *m_pTurtle;
};

} // namespace

int RunTurtleCommand( const std::string &resourcePath, const std::string &outputPath, double flWaitLimitSeconds )
{
	CHostServices services;
	std::string fileName;
	if ( !PrepareResource( resourcePath, services, fileName ) )
		return HOST_EXIT_FAILURE;
	if ( !outputPath.empty() )
	{
		if ( IsSameFile( outputPath, resourcePath ) )
		{
			HostError( "%s: the picture would overwrite the resource", outputPath.c_str() );
			return HOST_EXIT_FAILURE;
		}
		if ( !CheckRegularOrMissing( outputPath, outputPath ) )
			return HOST_EXIT_FAILURE;
	}
	// The turtle domain is compiled into the module the host carries, as for "run".
	ZeltoModuleStaticInit();
	CModuleLoader loader;
	loader.UseLinkedModule( &CreateInterface );
	return WithLoadedResource( loader, services, fileName, resourcePath, false,
		[ &outputPath, flWaitLimitSeconds ]( IZeltoSystem &system, ResourceBinding_t &resource, std::string &failure, const CWarningLineWatch &watch ) {
			CStrongHandle hDef( &resource );
			CTurtleInstance turtle( system.RestoreTurtleGraphicsInstance( hDef, nullptr ) );
			if ( !turtle.m_pTurtle )
			{
				failure = "not a graph of the domain \"TurtleGraphics\"";
				return int( HOST_EXIT_FAILURE );
			}
			// The hook is fired as the instance's Go does, which does not tell whether the graph has one.
			CBaseZeltoGraphInstance &instance = *turtle.m_pTurtle->GetGraphInstance();
			CZeltoArgumentFrame arguments;
			CZeltoVariant result;
			if ( !instance.FireGraphHook( ZeltoSymbol_t( ZELTO_TURTLE_GRAPHICS_GO_HOOK ), &arguments, &result ) )
			{
				failure = "the graph has no \"Go\" hook (\"" ZELTO_TURTLE_GRAPHICS_GO_HOOK "\"), which a turtle graph draws from";
				return int( HOST_EXIT_FAILURE );
			}
			// The turtle clock is the platform's: waiting cursors wake as real time passes. What was drawn by the limit
			// is written all the same.
			static const ZeltoSymbol_t s_AutoRun( "TestClock_AutoRun" );
			const double flStart = Plat_FloatTime();
			while ( !instance.m_YieldedCursors.IsEmpty() && failure.empty() )
			{
				if ( Plat_FloatTime() - flStart > flWaitLimitSeconds )
				{
					failure = "the graph still waits after " + HostDoubleText( flWaitLimitSeconds ) +
						" seconds (--wait-limit): the drawing is cut short there";
					break;
				}
				std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
				system.RunFrame( s_AutoRun );
			}
			fflush( stderr );
			if ( failure.empty() && watch.GetErrorCount() > 0 )
				failure = ErrorsText() + ": the drawing may be cut short";
			const int nExitCode = failure.empty() ? HOST_EXIT_OK : HOST_EXIT_FAILURE;
			const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines = *turtle.m_pTurtle->GetLines();
			if ( outputPath.empty() )
			{
				const std::string text = TurtleLinesText( lines );
				fwrite( text.data(), 1, text.size(), stdout );
				return nExitCode;
			}
			int nLeftOut = 0;
			const std::string svg = TurtleLinesSvg( lines, &nLeftOut );
			if ( nLeftOut > 0 )
				HostWarning( "%s: %d segment%s with an end that is not a finite number left out of the picture", outputPath.c_str(), nLeftOut,
					nLeftOut == 1 ? "" : "s" );
			return ReplaceFile( outputPath, svg.data(), svg.size() ) ? nExitCode : int( HOST_EXIT_FAILURE );
		} );
}
