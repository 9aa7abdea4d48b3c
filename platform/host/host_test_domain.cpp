/*
 * Drives one graph instance through a fixed series of steps and reports on stdout what it did. A
 * --fire text is parsed beforehand into a kind, a name and a value, so the run itself only
 * switches on the kind. The run prepares the method call, makes the instance, then does the call,
 * the fires and the frames in turn. After each of them two printers catch up with new tracepoints
 * and checkpoints, so these come before the result line of a call or fire but after the line of a
 * frame. Failures go back to the caller as text in error.
 */
#include "host_test_domain.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/test_script_manager.h"
#include "float_text.h"
#include "host_domain.h"
#include "host_messages.h"
#include "kovo0/strtools.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/variant.h"

namespace
{

const char *const kTestDomains[] = { "TestDomain", "TestDomain_Derived", "TestDomainReadOnlyBlackboardConsumer" };
constexpr const char *kEventPrefix = "CZeltoGraphInstance_TestDomain::";

// An event --fire can name. When m_bTakesInt is true the text after the equals sign goes to the
// int parser; when it is false such a text is refused.
struct EventName_t
{
	const char *m_pszName;
	HostFire_t::Kind_t m_nKind;
	bool m_bTakesInt;
};
const EventName_t kEvents[] = {
	{ "HandleInt", HostFire_t::HANDLE_INT, true },
	{ "GenerateInt", HostFire_t::GENERATE_INT, true },
	{ "GenerateVector", HostFire_t::GENERATE_VECTOR, false },
	{ "GenerateIntWithResult", HostFire_t::GENERATE_INT_WITH_RESULT, false },
};

// Prints the tracepoints recorded since the last call.
class CTracePrinter
{
public:
	explicit CTracePrinter( IZeltoGraphInstance_TestDomain &instance ) : m_Instance( instance ) {}
	void PrintNew()
	{
		for ( ; m_nPrinted < m_Instance.GetTracepointCount(); ++m_nPrinted )
			printf( "trace: %s\n", PrintableText( m_Instance.GetTracepoint( m_nPrinted ) ).c_str() );
	}

private:
	IZeltoGraphInstance_TestDomain &m_Instance;
	// Index of the first tracepoint not yet printed. It starts at 0, so tracepoints the instance
	// already holds when the printer is made are printed too.
	int32_t m_nPrinted = 0;
};

// Prints the checkpoints reached since the last call.
class CCheckpointPrinter
{
public:
	// Starts at the manager's present count, so only checkpoints reached after this point are
	// printed. The manager is held by reference and must outlive the printer.
	explicit CCheckpointPrinter( const CTestScriptManager &manager ) : m_Manager( manager ), m_nPrinted( manager.GetCheckpoints().size() ) {}
	void PrintNew()
	{
		for ( ; m_nPrinted < m_Manager.GetCheckpoints().size(); ++m_nPrinted )
			printf( "checkpoint: %s\n", PrintableText( m_Manager.GetCheckpoints()[ m_nPrinted ] ).c_str() );
	}

private:
	const CTestScriptManager &m_Manager;
	size_t m_nPrinted;
};

// Fires one event or hook; the line that tells what it gave, or false when a hook is not in the graph.
bool Fire( IZeltoGraphInstance_TestDomain &instance, const HostFire_t &fire, std::string &line, std::string &error )
{
	// Used only for lines built from ints, whose length is bounded (59 characters at most). The
	// vector and hook cases, with texts of other lengths, fill line themselves and return early.
	char text[ 128 ];
	switch ( fire.m_nKind )
	{
	case HostFire_t::HANDLE_INT:
		instance.HandleInt( fire.m_nValue );
		snprintf( text, sizeof( text ), "HandleInt(%d)", int( fire.m_nValue ) );
		break;
	case HostFire_t::GENERATE_INT:
	{
		const int32_t nResult = instance.GenerateInt( fire.m_nValue );
		snprintf( text, sizeof( text ), "GenerateInt(%d) -> %d", int( fire.m_nValue ), int( nResult ) );
		break;
	}
	case HostFire_t::GENERATE_VECTOR:
	{
		const Vector v = instance.GenerateVector();
		line = "GenerateVector() -> " + HostFloatText( v.x ) + " " + HostFloatText( v.y ) + " " + HostFloatText( v.z );
		return true;
	}
	case HostFire_t::GENERATE_INT_WITH_RESULT:
	{
		int32_t nStatus = 0;
		const int32_t nResult = instance.GenerateIntWithResult( &nStatus );
		snprintf( text, sizeof( text ), "GenerateIntWithResult() -> %d (status %d)", int( nResult ), int( nStatus ) );
		break;
	}
	case HostFire_t::HOOK:
	{
		CZeltoArgumentFrame arguments;
		CZeltoVariant result;
		// The argument frame stays empty, since HostParseFire refuses a value for a hook.
		if ( !instance.GetGraphInstance()->FireGraphHook( ZeltoSymbol_t( fire.m_Name.c_str() ), &arguments, &result ) )
		{
			error = "it has no graph hook \"" + fire.m_Name + "\"";
			return false;
		}
		line = PrintableText( fire.m_Name );
		// A hook without a result prints its name alone, with no arrow.
		if ( result.GetType().m_nType != ZVAL_VOID )
			line += " -> " + PrintableText( HostValueText( result ) );
		return true;
	}
	}
	line = text;
	return true;
}

} // namespace

bool HostParseFire( const std::string &text, HostFire_t &fire, std::string &error )
{
	const size_t nEquals = text.find( '=' );
	// Only the first equals sign splits: "HandleInt=5" gives the name "HandleInt" and the value
	// "5", "A=1=2" gives "A" and "1=2". Without one, nEquals is npos and substr takes the whole
	// text.
	std::string name = text.substr( 0, nEquals );
	if ( name.empty() )
	{
		error = "--fire needs an event or hook name";
		return false;
	}
	const bool bHasValue = nEquals != std::string::npos;
	const std::string valueText = bHasValue ? text.substr( nEquals + 1 ) : std::string();
	const size_t nPrefix = strlen( kEventPrefix );
	// The class prefix is optional and dropped for the event lookup only. The prefix with nothing
	// after it is not longer than itself, so it stays whole.
	const std::string shortName =
		name.size() > nPrefix && V_stricmp_fast( name.substr( 0, nPrefix ).c_str(), kEventPrefix ) == 0 ? name.substr( nPrefix ) : name;
	// Events are tried before hooks, so a graph hook with the same name as an event cannot be
	// fired from the command line.
	for ( const EventName_t &event : kEvents )
	{
		if ( V_stricmp_fast( shortName.c_str(), event.m_pszName ) != 0 )
			continue;
		fire.m_nKind = event.m_nKind;
		fire.m_Name = event.m_pszName;
		if ( !event.m_bTakesInt )
		{
			if ( bHasValue )
			{
				error = std::string( "--fire " ) + event.m_pszName + " takes no value";
				return false;
			}
			return true;
		}
		std::string reason;
		if ( !HostParseInt32( valueText, fire.m_nValue, reason ) )
		{
			error = std::string( "--fire " ) + event.m_pszName + " needs an int: " + event.m_pszName + "=VALUE";
			return false;
		}
		return true;
	}
	if ( bHasValue )
	{
		error = "--fire " + name + ": a graph hook is fired without a value (the events that take one: HandleInt, GenerateInt)";
		return false;
	}
	// The graph is not at hand here, so whatever else comes without a value is taken as a hook,
	// under its name as typed; Fire reports it when the graph has none.
	fire.m_nKind = HostFire_t::HOOK;
	fire.m_Name = name;
	return true;
}

bool HostIsTestDomainGraph( const CZeltoGraphDef &def )
{
	for ( const char *pszDomain : kTestDomains )
	{
		if ( V_stricmp_fast( def.m_DomainIdentifier.String(), pszDomain ) == 0 )
			return true;
	}
	return false;
}

bool HostRunTestDomain( IZeltoSystem &system, ResourceBinding_t &resource, const std::string &methodName, const std::vector<std::string> &arguments,
	const HostTestDomainSteps_t &steps, CTestScriptManager &checkpoints, std::string &error )
{
	// Taken before the instance exists, so what the method and the fires reach lies after this
	// index, and what the manager held earlier lies before it.
	const size_t nFirstCheckpoint = checkpoints.GetCheckpoints().size();
	// The binding must hold a CZeltoGraphDef, because the cast takes its data as one.
	const CZeltoGraphDef &def = *static_cast<const CZeltoGraphDef *>( resource.m_pData );
	CZeltoArgumentFrame frame;
	const CZeltoCell_Inflow_Method *pMethod = nullptr;
	if ( !methodName.empty() )
	{
		// Prepared before the instance is made, so a wrong method name or argument returns with
		// nothing to delete.
		pMethod = HostPrepareMethodCall( def, methodName, arguments, frame, error );
		if ( !pMethod )
			return false;
	}
	IZeltoGraphInstance_TestDomain *pInstance = system.RestoreTestDomainInstance( def.m_DomainIdentifier, CStrongHandle( &resource ), nullptr );
	if ( !pInstance )
	{
		error = std::string( "an instance of domain \"" ) + def.m_DomainIdentifier.String() + "\" does not take the graph";
		return false;
	}
	// The host prints the tracepoints itself, each once, in recording order.
	pInstance->SetQuietTracepoints();
	// From here on the instance has to reach the delete at the end: later failures set bOk and
	// error instead of returning.
	pInstance->SetExplicitTimeStepping( true );
	CTracePrinter trace( *pInstance );
	CCheckpointPrinter checkpointLines( checkpoints );
	const auto printNew = [ & ] {
		trace.PrintNew();
		checkpointLines.PrintNew();
	};

	bool bOk = true;
	if ( pMethod )
	{
		CZeltoVariant result;
		ZeltoCursorHandle_t hCursor;
		pInstance->CallMethodBySymbol( pMethod->m_MethodName, &frame, &result, &hCursor );
		printNew();
		// A cursor handle that differs from a default one means the call is still waiting, so that
		// is reported in place of a result.
		if ( hCursor != ZeltoCursorHandle_t() )
			printf( "%s waits\n", PrintableText( pMethod->m_MethodName.String() ).c_str() );
		else if ( result.GetType().m_nType != ZVAL_VOID )
			printf( "%s -> %s\n", PrintableText( pMethod->m_MethodName.String() ).c_str(), PrintableText( HostValueText( result ) ).c_str() );
	}
	for ( const HostFire_t &fire : steps.m_Fires )
	{
		std::string line;
		// New tracepoints are printed even when the fire fails; after that the remaining fires and
		// the frames are skipped.
		bOk = Fire( *pInstance, fire, line, error );
		printNew();
		if ( !bOk )
			break;
		printf( "%s\n", line.c_str() );
	}
	int nFrame = 0;
	const auto runFrame = [ & ] {
		// The clock moves first and its time is read back from the graph. nFrame counts the frames
		// really run, which the message of a missed checkpoint quotes.
		pInstance->AdvanceExplicitClock( steps.m_flFrameSeconds );
		float flTime = 0.0f;
		ZeltoSymbol_t scope;
		pInstance->GetGraphInstance()->GetTime( flTime, scope );
		printf( "frame %d: %s\n", ++nFrame, HostFloatText( flTime ).c_str() );
		printNew();
		return true;
	};
	// Without a checkpoint exactly m_nFrames frames run; with one, the same number is the limit
	// handed to the wait.
	if ( bOk && steps.m_UntilCheckpoint.empty() )
	{
		for ( int i = 0; i < steps.m_nFrames; ++i )
			runFrame();
	}
	else if ( bOk && !checkpoints.WaitForCheckpoint( steps.m_UntilCheckpoint, runFrame, steps.m_nFrames, nFirstCheckpoint ) )
	{
		error = "the graph did not reach the checkpoint \"" + PrintableText( steps.m_UntilCheckpoint ) + "\" in " + std::to_string( nFrame ) +
			( nFrame == 1 ? " frame" : " frames" );
		bOk = false;
	}
	// Also printed after a failure when a checkpoint was named, since cursors still waiting may
	// tell why it was not reached.
	if ( pInstance->HasYieldedCursors() && ( bOk || !steps.m_UntilCheckpoint.empty() ) )
		printf( "waiting: %d\n", int( pInstance->GetYieldedCursorCount() ) );
	delete pInstance;
	return bOk;
}
