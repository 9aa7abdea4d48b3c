// The host's graph tools: "dump".
#include "graph_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/resource_service.h"
#include "kovo0/dbg.h"
#include "module_loader.h"
#include "module_session.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"

namespace fs = std::filesystem;

namespace
{

// Watches the module's warnings on their way to stderr, so that the host's own last line starts on a line of its own
// (some warnings end without a line break).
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
	}
	// Ends an unfinished warning line.
	void EndLine()
	{
		if ( m_bLineOpen )
			fputc( '\n', stderr );
		m_bLineOpen = false;
	}

private:
	bool m_bLineOpen = false;
};

} // namespace

int RunDumpCommand( const std::string &modulePath, const std::string &resourcePath )
{
	// The resource is named relative to its own folder, which becomes the resource root.
	std::error_code ec;
	const fs::path file = fs::absolute( fs::path( resourcePath ), ec );
	const std::string fileName = file.filename().string();
	if ( ec || fileName.empty() )
	{
		fprintf( stderr, "zelto: %s: not a resource file name\n", resourcePath.c_str() );
		return 1;
	}
	std::string name;
	if ( !CResourceService::NormaliseResourceName( fileName.c_str(), &name ) || name != fileName )
	{
		// Names are used lower case only; a file whose name is not its own normalised form would not be found.
		fprintf( stderr, "zelto: %s: a resource file name is lower case with an extension (e.g. graph.vzelto)\n", resourcePath.c_str() );
		return 1;
	}

	CHostServices services;
	if ( !services.m_Resources.SetResourceRoot( file.parent_path().string().c_str() ) )
	{
		fprintf( stderr, "zelto: %s: the resource's folder does not exist\n", resourcePath.c_str() );
		return 1;
	}
	CModuleLoader loader;
	if ( !loader.Load( modulePath ) )
	{
		fprintf( stderr, "zelto: cannot load module: %s\n", loader.GetError().c_str() );
		return 1;
	}
	int nExitCode = 1;
	{
		CWarningLineWatch warnings;
		CModuleSession session( loader, services );
		std::string error;
		if ( !session.Start( &error ) )
		{
			warnings.EndLine();
			fprintf( stderr, "zelto: cannot start module: %s\n", error.c_str() );
			return 1;
		}
		static_cast<IZeltoSystem *>( session.GetSystem() )->EnableMinimalDefinitionLoading();

		ResourceBinding_t *pBinding = services.m_Resources.LoadResource( name.c_str(), &error );
		if ( pBinding && pBinding->m_pData )
		{
			// The graph type manager's objects are definitions.
			static_cast<const IZeltoGraphDef *>( pBinding->m_pData )->DebugPrint();
			fflush( stdout );
			nExitCode = 0;
		}
		else
		{
			warnings.EndLine();
			fprintf( stderr, "zelto: %s: %s\n", resourcePath.c_str(), error.empty() ? "the resource did not load" : error.c_str() );
		}
		services.m_Resources.ReleaseResource( pBinding );
		// Stopping unloads the definition through the module while the module is still there.
		session.Stop();
	}
	loader.Unload();
	return nExitCode;
}
