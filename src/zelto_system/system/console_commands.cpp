// The module's console commands: print a graph definition, list the loaded graphs and their instances, open an
// instance's graph in the editor, print execution histories.
//
// Rules to keep:
//  - handlers run on the thread that drives the system; the list reads the records and instance lists unlocked;
//  - a command's argument 0 is its name; a command that gets the wrong count does what its help text says (print
//    usage, do nothing, or print everything), never guesses.
#include "zelto_system/system/console_commands.h"

#include <algorithm>

#include "foundation/convar_registration.h"
#include "foundation/utlleanvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/stringparse.h"
#include "kovo0/strtools.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/editor_link.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

// One row of the command table: what registration needs, plus the handle it fills in. Registration
// and the unregistering at exit both take the address of m_nHandle, so rows must be writable and
// live as long as the module.
struct ZeltoConCommand_t
{
	const char *m_pszName;
	const char *m_pszHelp;
	uint64_t m_nFlags;
	FnConCommandCallback_t m_pfnHandler;
	uint64_t m_nHandle;
};

// Registered in this order.
ZeltoConCommand_t s_Commands[] = {
	{ "zelto_debug_print", "Usage: zelto_debug_print <vzelto_resource>", 2, &ZeltoDebugPrintCommand, CONCOMMAND_HANDLE_INVALID },
	{ "zelto_list_graphs", "List all the active zelto graph instances", 0x4000, &ZeltoListGraphsCommand, CONCOMMAND_HANDLE_INVALID },
	{ "zelto_open_graph_id", "Open a specific graph instance by id", 0x4000, &ZeltoOpenGraphIdCommand, CONCOMMAND_HANDLE_INVALID },
	{ "zelto_print_graph_execution_history", "Prints the execution history of a graph by filename or instanceid", 0x4000,
		&ZeltoPrintExecutionHistoryCommand, CONCOMMAND_HANDLE_INVALID },
};

// Tests the same channel and severity that Write and WriteLink log to; change all three together.
bool ListEnabled() { return LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_WARNING ); }

// Passes the text as an argument of "%s", so a percent sign in a graph name is not read as a
// format.
void Write( const char *pszText ) { LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "%s", pszText ); }

// Logs pszText as a link that carries pszCommand. The link holds only the pointer, so the caller's
// buffer must stay unchanged until this returns.
void WriteLink( const char *pszCommand, Color color, const char *pszText )
{
	LoggingMetaData_t link;
	link.m_pLinkKind = "CmdLinkA";
	link.m_pCommand = pszCommand;
	LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, &link, color, "%s", pszText );
}

// Names that differ only in case compare equal, and std::sort leaves the order of such records
// open.
bool ZeltoCompareGraphsByName( const ZeltoResourceRecord_t *pA, const ZeltoResourceRecord_t *pB )
{
	return V_stricmp_fast( pA->m_Name.Get(), pB->m_Name.Get() ) < 0;
}

// Keeps an instance with its description, so that sorting compares stored text instead of asking
// the instance again at every comparison.
struct DescribedInstance_t
{
	CBaseZeltoGraphInstance *m_pInstance;
	CUtlString m_Description;
};

bool ZeltoCompareInstancesByName( const DescribedInstance_t &a, const DescribedInstance_t &b )
{
	return V_stricmp_fast( a.m_Description.Get(), b.m_Description.Get() ) < 0;
}

} // namespace

void ZeltoRegisterConsoleCommands()
{
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before the loop, so a later call returns early and no handle in the table is registered
	// twice.
	s_bDone = true;
	for ( ZeltoConCommand_t &command : s_Commands )
	{
		RegisterConCommand( &command.m_nHandle, command.m_pszName, command.m_pfnHandler, command.m_pszHelp, command.m_nFlags );
		ConCommand_UnregisterAtExit( &command.m_nHandle );
	}
}

void ZeltoDebugPrintCommand( const CConCommandArgs &args )
{
	// The count includes the command's name, so 2 means exactly one argument.
	if ( args.Count() != 2 )
	{
		// Index 0 must stay the row of zelto_debug_print, or another command's usage is printed.
		// Without a console service the table's own text serves.
		const char *pszHelp = g_pConsoleService ? g_pConsoleService->GetConCommandHelpText( s_Commands[ 0 ].m_nHandle ) : s_Commands[ 0 ].m_pszHelp;
		Warning( "%s\n", pszHelp );
		return;
	}
	CResourceNameBuffer name;
	name.m_Name.Set( args[ 1 ] );
	FixupResourceName( name, 0 );
	// The type code is tested before the lookup because the cast below has no check of its own:
	// data of another resource type would be read as a graph definition.
	if ( !name.IsEmpty() && name.m_nTypeCode == ZeltoResourceTypeCode && g_pResourceService )
	{
		// Found, or loaded now: a definition nobody has loaded yet can be printed too.
		const ResourceBinding_t *pBinding = g_pResourceService->FindOrLoadResourceSync( name.Get(), "test_zelto" );
		if ( const CZeltoGraphDef *pDef = pBinding ? static_cast<const CZeltoGraphDef *>( pBinding->m_pData ) : nullptr )
		{
			pDef->DebugPrint();
			return;
		}
	}
	// Every failure ends here: an empty name, another type, no resource service, no binding or no
	// data. The name shown is the one after the fixup, not the text typed.
	Warning( "Failed to load: '%s' graph not found\n", name.Get() );
}

void ZeltoListGraphs()
{
	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	if ( !pSystem )
		return;
	CUtlVector<ZeltoResourceRecord_t *> records;
	const CUtlHashTable<uint64_t, ZeltoResourceRecord_t *> &map = pSystem->GetResourceRecordMap();
	for ( int i = map.FirstIndex(); i >= 0; i = map.NextIndex( i ) )
	{
		// Skipping records without instances also guarantees that instances[ 0 ] exists further
		// down.
		if ( map.Element( i )->m_Instances.Count() > 0 )
			records.AddToTail( map.Element( i ) );
	}
	std::sort( records.begin(), records.end(), ZeltoCompareGraphsByName );

	const Color kGrey( 127, 127, 127, 255 );
	const Color kRed( 255, 0, 0, 255 );
	for ( const ZeltoResourceRecord_t *pRecord : records )
	{
		CUtlLeanVector<DescribedInstance_t> instances;
		for ( CBaseZeltoGraphInstance *pInstance : pRecord->m_Instances )
		{
			// The reference is good only until the next AddToTail, which may move the elements.
			DescribedInstance_t &described = instances[ instances.AddToTail() ];
			described.m_pInstance = pInstance;
			CBufferStringN<256> description;
			pInstance->GetDescription( description );
			described.m_Description.Set( description.Get() );
		}
		if ( !ListEnabled() )
			continue;
		const int nCount = instances.Count();
		CBufferStringN<256> text;
		Write( "- Graph Def '" );
		text.Format( "open_asset %s", pRecord->m_Name.Get() );
		WriteLink( text.Get(), Color(), pRecord->m_Name.Get() );
		// Continues the line begun above: three instances give "- Graph Def 'name': [3
		// instances]", a single one gives "[1 instance]".
		text.Format( "': [%d %s]", nCount, nCount == 1 ? "instance" : "instances" );
		Write( text.Get() );
		// Read from the record's first instance, as the sort by description comes later. A null
		// binding just leaves the error mark out.
		const ResourceBinding_t *pBinding = instances[ 0 ].m_pInstance->m_hDef.GetBinding();
		if ( pBinding && ( pBinding->m_nFlags & RESOURCE_BINDING_FLAG_COMPILE_ERROR ) )
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, kRed, "%s", " *** COMPILE ERROR ***" );
		Write( "\n" );

		std::sort( instances.begin(), instances.end(), ZeltoCompareInstancesByName );
		for ( const DescribedInstance_t &described : instances )
		{
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, kGrey, "    - %s ", described.m_Description.Get() );
			// The link runs zelto_open_graph_id with this id, so the format must match what
			// ZeltoOpenGraphIdCommand parses.
			text.Format( "zelto_open_graph_id %u", described.m_pInstance->GetInstanceID() );
			WriteLink( text.Get(), kGrey, "(debug)" );
			Write( "\n" );
		}
	}
}

void ZeltoListGraphsCommand( const CConCommandArgs & ) { ZeltoListGraphs(); }

void ZeltoOpenGraphIdCommand( const CConCommandArgs &args )
{
	if ( args.Count() < 2 )
		return;
	const uint32_t nInstanceID = uint32_t( V_atoi( args[ 1 ] ) );
	// -1 stands for no node given.
	const int32_t nNodeID = args.Count() > 2 ? V_atoi( args[ 2 ] ) : -1;
	CZeltoSystem *pSystem = ZeltoGetSystemObject();
	// The id is looked up when the command runs, so a link printed earlier does nothing once its
	// id finds no instance.
	if ( CBaseZeltoGraphInstance *pInstance = pSystem ? pSystem->GetGraphInstanceByID( nInstanceID ) : nullptr )
		ZeltoOpenGraphInEditor( pInstance, nNodeID );
}

void ZeltoPrintExecutionHistoryCommand( const CConCommandArgs &args )
{
	// Handed on unparsed, since it may be an instance id or a graph name; a missing argument
	// becomes null, not an empty string.
	const char *pszText = args.Count() >= 2 ? args[ 1 ] : nullptr;
	if ( CZeltoSystem *pSystem = ZeltoGetSystemObject() )
		pSystem->PrintExecutionHistory( pszText );
}
