// Console variable and command registration: queues until Init, the flush, direct registration afterwards,
// refusals, references and their placeholders, unregistration now and at exit.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/console_service.h"
#include "foundation/convar_registration.h"
#include "testkit.h"

namespace
{

// The service's log in short: "+cmd:x", "+var:x", "-cmd:x", "-var:x", "!cmd:x", "!var:x", "[" and "]".
std::vector<std::string> Log( const CConsoleService &console )
{
	std::vector<std::string> lines;
	for ( const ConsoleServiceEvent_t &event : console.GetEventLog() )
	{
		switch ( event.m_nKind )
		{
		case ConsoleServiceEvent_t::REGISTER_CONVAR: lines.push_back( "+var:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::REFUSE_CONVAR: lines.push_back( "!var:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::UNREGISTER_CONVAR: lines.push_back( "-var:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::REGISTER_CONCOMMAND: lines.push_back( "+cmd:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::REFUSE_CONCOMMAND: lines.push_back( "!cmd:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::UNREGISTER_CONCOMMAND: lines.push_back( "-cmd:" + event.m_Name ); break;
		case ConsoleServiceEvent_t::BATCH_BEGIN: lines.push_back( "[" ); break;
		case ConsoleServiceEvent_t::BATCH_END: lines.push_back( "]" ); break;
		}
	}
	return lines;
}

using Lines = std::vector<std::string>;

std::vector<std::string> g_CommandCalls;
void RecordCommand( const CConCommandArgs &args )
{
	std::string call;
	for ( int i = 0; i < args.Count(); ++i )
		call += ( i ? "|" : "" ) + std::string( args[ i ] );
	g_CommandCalls.push_back( call );
}

ConVarSetup_t Int32Setup( int32_t nDefault ) { return ConVarSetup_WithDefault<int32_t>( nDefault ); }

// Every test binds its own console and leaves the module unbound and its registration uninitialised.
class ConsoleRegistration : public testing::Test
{
protected:
	void TearDown() override
	{
		ConsoleRegistration_RunExitUnregistrations();
		g_pConsoleService = &m_Console; // the mark is cleared only while a console is bound
		ConsoleRegistration_Shutdown();
		g_pConsoleService = nullptr;
	}
	CConsoleService m_Console;
};

TEST_F( ConsoleRegistration, CommandsQueueUntilInitAndFlushNewestChunkFirst )
{
	// The empty variable flush happens at the first Init only, and the flag that records it is never cleared.
	if ( !testkit::InFreshProcess() )
		return;
	// 101 commands: the second chunk holds the last one, and the newest chunk is flushed first.
	static uint64_t s_Handles[ 101 ];
	static std::vector<std::string> s_Names;
	for ( int i = 0; i < 101; ++i )
		s_Names.push_back( "cmd_" + std::to_string( i ) );
	for ( int i = 0; i < 101; ++i )
	{
		s_Handles[ i ] = 12345;
		RegisterConCommand( &s_Handles[ i ], s_Names[ i ].c_str(), &RecordCommand, "help", 0 );
		EXPECT_EQ( s_Handles[ i ], CONCOMMAND_HANDLE_INVALID );
	}

	// Binding alone registers nothing; Init flushes.
	g_pConsoleService = &m_Console;
	EXPECT_TRUE( m_Console.GetEventLog().empty() );
	ConsoleRegistration_Init();

	Lines expected = { "+cmd:cmd_100" };
	for ( int i = 0; i < 100; ++i )
		expected.push_back( "+cmd:cmd_" + std::to_string( i ) );
	expected.insert( expected.end(), { "[", "]" } ); // the variable flush, empty
	EXPECT_EQ( Log( m_Console ), expected );
	for ( int i = 0; i < 101; ++i )
		EXPECT_EQ( s_Handles[ i ], m_Console.FindConCommand( s_Names[ i ].c_str() ) ) << i;

	// After the flush a command registers at once, and runs with its arguments.
	static uint64_t s_hLate;
	RegisterConCommand( &s_hLate, "late_cmd", &RecordCommand, "Usage: late_cmd <x>", 0x4000 );
	EXPECT_EQ( s_hLate, m_Console.FindConCommand( "late_cmd" ) );
	EXPECT_NE( s_hLate, CONCOMMAND_HANDLE_INVALID );
	EXPECT_STREQ( m_Console.GetConCommandHelpText( s_hLate ), "Usage: late_cmd <x>" );
	EXPECT_EQ( m_Console.ExecuteCommandLine( "late_cmd  one \"two words\"" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( g_CommandCalls, ( Lines{ "late_cmd|one|two words" } ) );
}

TEST_F( ConsoleRegistration, HandlerObjectsAndCompletionReachTheService )
{
	struct CHandler : IConCommandHandler
	{
		void OnConCommand( const CConCommandArgs &args ) override { m_Seen = args.ArgsText(); }
		std::string m_Seen;
	};
	static CHandler s_Handler;
	static uint64_t s_hCommand;
	ConCommandCallback_t callback;
	callback.m_pHandler = &s_Handler;
	RegisterConCommand( &s_hCommand, "handler_cmd", callback, CONCOMMAND_CALLBACK_HANDLER, "", 0, ConCommandCompletion_t{ nullptr, nullptr } );
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	EXPECT_EQ( m_Console.ExecuteCommandLine( "handler_cmd 7 42" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( s_Handler.m_Seen, "7 42" );
}

TEST_F( ConsoleRegistration, VariablesReadPlaceholdersUntilRegisteredInOneBatch )
{
	static ConVarRef_t s_Limit, s_Enabled;
	RegisterConVar( &s_Limit, "test_limit", "Keep a history of all instructions run on a per graph basis.", 0x2002, Int32Setup( 10000 ) );
	RegisterConVar( &s_Enabled, "test_enabled", "Keep a history of all instructions run on a per graph basis.", 0x2002,
		ConVarSetup_WithDefault( true ) );

	// Before registration: the placeholders of the two types.
	EXPECT_EQ( s_Limit.m_nHandle, CONVAR_HANDLE_INVALID );
	EXPECT_EQ( s_Limit.m_pData, GetConVarPlaceholder( CONVAR_TYPE_INT32 ) );
	EXPECT_EQ( s_Enabled.m_pData, GetConVarPlaceholder( CONVAR_TYPE_BOOL ) );
	EXPECT_EQ( ConVarRef_GetValue<int32_t>( s_Limit ), 0 );
	EXPECT_FALSE( ConVarRef_GetValue<bool>( s_Enabled ) );

	// Not bound: ConVar_Register does nothing and can run again later.
	ConVar_Register();
	g_pConsoleService = &m_Console;
	ConVar_Register();
	EXPECT_EQ( Log( m_Console ), ( Lines{ "[", "+var:test_limit", "+var:test_enabled", "]" } ) );
	EXPECT_EQ( s_Limit.m_pData, m_Console.FindConVar( "test_limit" ) );
	EXPECT_EQ( s_Limit.m_nHandle, 0u );
	EXPECT_EQ( ConVarRef_GetValue<int32_t>( s_Limit ), 10000 );
	EXPECT_TRUE( ConVarRef_GetValue<bool>( s_Enabled ) );
	EXPECT_EQ( s_Limit.m_pData->m_nFlags, 0x2002u );
	// A read of the wrong type gets that type's zero.
	EXPECT_EQ( ConVarRef_GetValue<float>( s_Limit ), 0.0f );

	// The value is read in place: a change through the console shows at once.
	EXPECT_EQ( m_Console.ExecuteCommandLine( "test_limit 5" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( ConVarRef_GetValue<int32_t>( s_Limit ), 5 );

	// Registered directly from now on, outside a batch.
	static ConVarRef_t s_Late;
	RegisterConVar( &s_Late, "test_late", "", 0, ConVarSetup_WithDefault<const char *>( "text" ) );
	EXPECT_EQ( Log( m_Console ).back(), "+var:test_late" );
	EXPECT_STREQ( ConVarRef_GetString( s_Late ), "text" );
	EXPECT_EQ( m_Console.GetBatchDepth(), 0 );
}

TEST_F( ConsoleRegistration, ReferenceInitFindsTheRecordOrFallsBackToThePlaceholder )
{
	// Unbound: every type's placeholder, and the untyped one for -1.
	for ( int16_t nType = CONVAR_TYPE_INVALID; nType < CONVAR_TYPE_COUNT; ++nType )
	{
		ConVarRef_t ref;
		ConVarRef_Init( &ref, -1, nType );
		ASSERT_NE( ref.m_pData, nullptr ) << nType;
		EXPECT_EQ( ref.m_nHandle, CONVAR_HANDLE_INVALID );
		EXPECT_STREQ( ref.m_pData->m_pszName, "<undefined>" );
		EXPECT_STREQ( ref.m_pData->m_pszHelpString, "This convar is being accessed prior to ConVar_Register being called" );
		EXPECT_EQ( ref.m_pData->m_nTypeIndex, nType );
		EXPECT_EQ( ref.m_pData->m_nFlags, 0x400u );
		for ( uint8_t byte : ref.m_pData->m_Value.m_Bytes )
			EXPECT_EQ( byte, 0 );
	}

	static ConVarRef_t s_Var;
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	RegisterConVar( &s_Var, "some_var", "", 0, Int32Setup( 3 ) );
	ASSERT_EQ( s_Var.m_nHandle, 0u );

	// Bound: the record of a live handle of that type; anything else keeps the reference on a placeholder.
	struct Case
	{
		int32_t m_nHandleIndex;
		int16_t m_nType;
		bool m_bFindsRecord;
	} cases[] = { { 0, CONVAR_TYPE_INT32, true }, { 0, CONVAR_TYPE_FLOAT32, false }, { -1, CONVAR_TYPE_INT32, false }, { 7, CONVAR_TYPE_INT32, false } };
	for ( const Case &c : cases )
	{
		ConVarRef_t ref;
		ConVarRef_Init( &ref, c.m_nHandleIndex, c.m_nType );
		EXPECT_EQ( ref.m_nHandle, CONVAR_HANDLE_INVALID );
		EXPECT_EQ( ref.m_pData, c.m_bFindsRecord ? s_Var.m_pData : GetConVarPlaceholder( c.m_nType ) ) << c.m_nHandleIndex << " " << c.m_nType;
	}
}

TEST_F( ConsoleRegistration, RefusedRegistrationsAreFatalAndLeaveReferencesOnTheirPlaceholder )
{
	static uint64_t s_hGood, s_hBad, s_hLate;
	static ConVarRef_t s_GoodVar, s_BadVar, s_LateVar;
	RegisterConCommand( &s_hGood, "good_cmd", &RecordCommand, "", 0 );
	RegisterConCommand( &s_hBad, "bad_cmd", &RecordCommand, "", 0 );
	RegisterConVar( &s_GoodVar, "good_var", "", 0, Int32Setup( 1 ) );
	RegisterConVar( &s_BadVar, "bad_var", "", 0, Int32Setup( 1 ) );
	g_pConsoleService = &m_Console;
	m_Console.RefuseRegistrations( "bad_cmd" );
	m_Console.RefuseRegistrations( "bad_var" );

	// The command flush stops at the refused command.
	EXPECT_EQ( testkit::ExpectFatal( [] { ConCommand_RegisterQueued(); } ),
		"RegisterConCommand: Unknown error registering con command \"bad_cmd\"!\n" );
	EXPECT_NE( s_hGood, CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( s_hBad, CONCOMMAND_HANDLE_INVALID );

	EXPECT_EQ( testkit::ExpectFatal( [] { ConVar_Register(); } ), "RegisterConVar: Unknown error registering convar \"bad_var\"!\n" );
	EXPECT_NE( s_GoodVar.m_nHandle, CONVAR_HANDLE_INVALID );
	EXPECT_EQ( s_BadVar.m_nHandle, CONVAR_HANDLE_INVALID );
	EXPECT_EQ( s_BadVar.m_pData, GetConVarPlaceholder( CONVAR_TYPE_INT32 ) );

	// Direct registrations after the flush are refused the same way.
	m_Console.RefuseRegistrations();
	EXPECT_EQ( testkit::ExpectFatal( [] { RegisterConCommand( &s_hLate, "late_cmd", &RecordCommand, "", 0 ); } ),
		"RegisterConCommand: Unknown error registering con command \"late_cmd\"!\n" );
	EXPECT_EQ( s_hLate, CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( testkit::ExpectFatal( [] { RegisterConVar( &s_LateVar, "late_var", "", 0, ConVarSetup_WithDefault( 2.5f ) ); } ),
		"RegisterConVar: Unknown error registering convar \"late_var\"!\n" );
	EXPECT_EQ( s_LateVar.m_pData, GetConVarPlaceholder( CONVAR_TYPE_FLOAT32 ) );
	EXPECT_EQ( ConVarRef_GetValue<float>( s_LateVar ), 0.0f );
}

TEST_F( ConsoleRegistration, NothingCallsAnUnboundServiceAndASecondInitRegistersNothingTwice )
{
	static uint64_t s_hFirst, s_hLate;
	static ConVarRef_t s_FirstVar, s_LateVar;
	RegisterConCommand( &s_hFirst, "first_cmd", &RecordCommand, "", 0 );
	RegisterConVar( &s_FirstVar, "first_var", "", 0, Int32Setup( 1 ) );

	// Init and flushes without a service do nothing and keep the queues.
	ConsoleRegistration_Init();
	ConCommand_RegisterQueued();
	ConVar_Register();
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	ConsoleRegistration_Init(); // already initialised
	ConsoleRegistration_Shutdown();
	ConsoleRegistration_Init(); // again after a shutdown: nothing new to register
	EXPECT_EQ( Log( m_Console ), ( Lines{ "+cmd:first_cmd", "[", "+var:first_var", "]" } ) );

	// Requests made while the service is unbound (after a disconnect) wait for the next Init.
	ConsoleRegistration_Shutdown();
	g_pConsoleService = nullptr;
	RegisterConCommand( &s_hLate, "late_cmd", &RecordCommand, "", 0 );
	RegisterConVar( &s_LateVar, "late_var", "", 0, Int32Setup( 9 ) );
	EXPECT_EQ( s_hLate, CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( ConVarRef_GetValue<int32_t>( s_LateVar ), 0 );
	m_Console.ClearEventLog();
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	EXPECT_EQ( Log( m_Console ), ( Lines{ "+cmd:late_cmd", "[", "+var:late_var", "]" } ) );
	EXPECT_EQ( s_hLate, m_Console.FindConCommand( "late_cmd" ) );
	EXPECT_EQ( ConVarRef_GetValue<int32_t>( s_LateVar ), 9 );
}

TEST_F( ConsoleRegistration, UnregistrationNowAndAtExitNewestFirst )
{
	static uint64_t s_hA, s_hB, s_hQueued;
	static ConVarRef_t s_Var, s_Unbound;
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	RegisterConCommand( &s_hA, "cmd_a", &RecordCommand, "", 0 );
	RegisterConCommand( &s_hB, "cmd_b", &RecordCommand, "", 0 );
	RegisterConVar( &s_Var, "var_v", "", 0, ConVarSetup_WithDefault( Vector{ 1, 2, 3 } ) );
	ConCommand_UnregisterAtExit( &s_hA );
	ConVarRef_UnregisterAtExit( &s_Var );
	ConCommand_UnregisterAtExit( &s_hB );
	m_Console.ClearEventLog();

	ConsoleRegistration_RunExitUnregistrations();
	EXPECT_EQ( Log( m_Console ), ( Lines{ "-cmd:cmd_b", "-var:var_v", "-cmd:cmd_a" } ) );
	EXPECT_EQ( s_hA, CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( s_Var.m_nHandle, CONVAR_HANDLE_INVALID );
	// The record is gone with the registration; the reference reads its type's placeholder.
	EXPECT_EQ( s_Var.m_pData, GetConVarPlaceholder( CONVAR_TYPE_VECTOR3 ) );
	EXPECT_EQ( ConVarRef_GetValue<Vector>( s_Var ), ( Vector{ 0, 0, 0 } ) );
	EXPECT_EQ( m_Console.GetLiveConCommandCount(), 0 );
	EXPECT_EQ( m_Console.GetLiveConVarCount(), 0 );

	// A second run, unregistered handles and an unbound service do nothing.
	m_Console.ClearEventLog();
	ConsoleRegistration_RunExitUnregistrations();
	ConCommand_Unregister( &s_hA );
	RegisterConVar( &s_Unbound, "var_u", "", 0, Int32Setup( 1 ) );
	g_pConsoleService = nullptr;
	ConVarRef_Unregister( &s_Unbound );
	g_pConsoleService = &m_Console;
	EXPECT_EQ( Log( m_Console ), ( Lines{ "+var:var_u" } ) );
	EXPECT_NE( s_Unbound.m_nHandle, CONVAR_HANDLE_INVALID );

	// A command still queued at exit has nothing to unregister; its queue is released.
	ConsoleRegistration_Shutdown();
	g_pConsoleService = nullptr;
	RegisterConCommand( &s_hQueued, "cmd_queued", &RecordCommand, "", 0 );
	ConCommand_UnregisterAtExit( &s_hQueued );
	ConsoleRegistration_RunExitUnregistrations();
	g_pConsoleService = &m_Console;
	ConsoleRegistration_Init();
	EXPECT_EQ( m_Console.FindConCommand( "cmd_queued" ), CONCOMMAND_HANDLE_INVALID );
}

// A console that reports each unregistration on stderr, so that the exit of a child process shows them.
class CReportingConsole : public CConsoleService
{
public:
	void UnregisterConCommand( uint64_t nHandle ) override
	{
		fprintf( stderr, "unregister command %llu;", (unsigned long long)nHandle );
		CConsoleService::UnregisterConCommand( nHandle );
	}
	void UnregisterConVar( uint64_t nHandle ) override
	{
		fprintf( stderr, "unregister variable %llu;", (unsigned long long)nHandle );
		CConsoleService::UnregisterConVar( nHandle );
	}
};

CReportingConsole *g_pReportingConsole = nullptr; // reachable until the process ends

TEST( ConsoleRegistrationExit, TheProcessExitUnregistersWhatWasArranged )
{
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	EXPECT_EXIT(
		{
			static uint64_t s_hCommand;
			static ConVarRef_t s_Var;
			g_pReportingConsole = new CReportingConsole;
			g_pConsoleService = g_pReportingConsole;
			ConsoleRegistration_Init();
			RegisterConCommand( &s_hCommand, "exit_cmd", &RecordCommand, "", 0 );
			RegisterConVar( &s_Var, "exit_var", "", 0, Int32Setup( 1 ) );
			ConCommand_UnregisterAtExit( &s_hCommand );
			ConVarRef_UnregisterAtExit( &s_Var );
			exit( 0 );
		},
		testing::ExitedWithCode( 0 ), "unregister variable 0;unregister command 0;" );
}

} // namespace
