// The console service stand-in: registration and its refusals, records and handles, command lines, values as text.
#include <cmath>
#include <string>
#include <vector>

#include "engine/console_service.h"
#include "testkit.h"

namespace
{

// Starts from a value-initialised creation and fills just name, help, flags and type; a test that
// wants a default, limits or a change callback sets those setup fields afterwards. The strings go
// in as bare pointers, so they must stay alive until the registration call returns. pName may be
// null, which the refusal test uses.
ConVarCreation_t VarCreation( const char *pName, int16_t nType, uint64_t nFlags = 0, const char *pHelp = "help" )
{
	ConVarCreation_t creation{};
	creation.m_pszName = pName;
	creation.m_pszHelpString = pHelp;
	creation.m_nFlags = nFlags;
	creation.m_Setup.m_nTypeIndex = nType;
	return creation;
}

// Shared by the tests and not reset between them, so a test clears it before it compares.
std::vector<std::string> g_Calls;
// Joins the split arguments with "|", argument 0 being the command name, and adds the raw argument
// text in angle brackets. The line echo "a b" c is recorded as echo|a b|c <"a b" c>: the quotes
// are gone from the arguments and still there in the raw text.
void RecordCall( const CConCommandArgs &args )
{
	std::string call;
	for ( int i = 0; i < args.Count(); ++i )
		call += ( i ? "|" : "" ) + std::string( args[ i ] );
	g_Calls.push_back( call + " <" + args.ArgsText() + ">" );
}

// Fills the function member of the callback. A test that wants a handler object has to replace
// both the member and the kind, because the two must agree.
ConCommandCreation_t CommandCreation( const char *pName, FnConCommandCallback_t fnCallback = &RecordCall, const char *pHelp = "" )
{
	ConCommandCreation_t creation{};
	creation.m_pszName = pName;
	creation.m_pszHelpString = pHelp;
	creation.m_Callback.m_fnCallback = fnCallback;
	creation.m_nCallbackKind = CONCOMMAND_CALLBACK_FUNCTION;
	return creation;
}

struct Registered
{
	// Not zero, so a handle that the service failed to write cannot pass for the first handle,
	// which is 0.
	uint64_t m_nHandle = 77;
	ConVarData_t *m_pData = nullptr;
};

// Registers under module 0 and lets the service write the handle and the record pointer. The
// record belongs to the service, so m_pData may be read only while the console lives and the
// variable stays registered.
Registered Register( CConsoleService &console, const ConVarCreation_t &creation )
{
	Registered result;
	console.RegisterConVar( creation, 0, &result.m_nHandle, &result.m_pData );
	return result;
}

TEST( ConsoleService, VariableRecordsAndHandles )
{
	CConsoleService console;
	// A writable array rather than a literal, because the name is altered after the registration.
	char szName[] = "my_Var";
	ConVarCreation_t creation = VarCreation( szName, CONVAR_TYPE_INT32, 0x2002, "Some help." );
	// The default of 50 lies above the maximum of 10 and no minimum is set, so the record has to
	// start at 10.
	creation.m_Setup.m_DefaultValue.m_i32Value = 50;
	creation.m_Setup.m_bHasDefault = true;
	creation.m_Setup.m_MaxValue.m_i32Value = 10;
	creation.m_Setup.m_bHasMax = true;
	Registered var = Register( console, creation );
	szName[ 0 ] = 'X'; // the service keeps its own copy

	ASSERT_EQ( var.m_nHandle, 0u );
	ASSERT_NE( var.m_pData, nullptr );
	EXPECT_STREQ( var.m_pData->m_pszName, "my_Var" );
	EXPECT_STREQ( var.m_pData->m_pszHelpString, "Some help." );
	EXPECT_EQ( var.m_pData->m_nTypeIndex, CONVAR_TYPE_INT32 );
	EXPECT_EQ( var.m_pData->m_nFlags, 0x2002u );
	EXPECT_EQ( var.m_pData->m_Value.m_i32Value, 10 ) << "the default is clamped too";

	// The lookup ignores case: the variable was registered as my_Var.
	EXPECT_EQ( console.FindConVar( "MY_VAR" ), var.m_pData );
	// Handle 0 is found with its own type and also with CONVAR_TYPE_INVALID, which stands for
	// "whatever type". A wrong type, the unused handle 1 and the negative handle give null.
	struct Case
	{
		int32_t m_nHandle;
		int16_t m_nType;
		bool m_bFound;
	} cases[] = { { 0, CONVAR_TYPE_INT32, true }, { 0, CONVAR_TYPE_INVALID, true }, { 0, CONVAR_TYPE_UINT32, false }, { 1, CONVAR_TYPE_INT32, false },
		{ -1, CONVAR_TYPE_INT32, false } };
	for ( const Case &c : cases )
		EXPECT_EQ( console.FindConVarData( c.m_nHandle, c.m_nType ), c.m_bFound ? var.m_pData : nullptr ) << c.m_nHandle << " " << c.m_nType;

	// Unregistered: the record is gone, the handle is never given out again, the name is free again.
	console.UnregisterConVar( 0 );
	// Removing a handle twice, or one that was never given out, must change nothing.
	console.UnregisterConVar( 0 );
	console.UnregisterConVar( 999 );
	EXPECT_EQ( console.FindConVarData( 0, CONVAR_TYPE_INVALID ), nullptr );
	EXPECT_EQ( console.FindConVar( "my_var" ), nullptr );
	// The freed name comes back in another case and with another type, and gets handle 1 instead
	// of the old 0.
	Registered again = Register( console, VarCreation( "my_var", CONVAR_TYPE_BOOL ) );
	EXPECT_EQ( again.m_nHandle, 1u );
	EXPECT_EQ( console.GetLiveConVarCount(), 1 );
}

TEST( ConsoleService, RefusesBadAndDuplicateRegistrations )
{
	CConsoleService console;
	// One variable and one command are held from here on, so that the bad names below can clash
	// with either kind. Both get handle 0, since variables and commands are numbered separately.
	ASSERT_EQ( Register( console, VarCreation( "taken_var", CONVAR_TYPE_BOOL ) ).m_nHandle, 0u );
	ASSERT_EQ( console.RegisterConCommand( CommandCreation( "taken_cmd" ), 0 ), 0u );
	// Given in mixed case and tried below in lower case: refusals ignore case as lookups do.
	console.RefuseRegistrations( "Refused_Name" );

	// Null, empty, a space, a tab and a quote are bad in themselves; the rest are taken or refused
	// names. Each is tried as a variable and as a command, because the two kinds share one set of
	// names.
	const char *badVarNames[] = { nullptr, "", "two words", "tab\tname", "quo\"te", "TAKEN_VAR", "taken_cmd", "refused_name" };
	for ( const char *pName : badVarNames )
	{
		Registered result = Register( console, VarCreation( pName, CONVAR_TYPE_INT32 ) );
		EXPECT_EQ( result.m_nHandle, CONVAR_HANDLE_INVALID ) << ( pName ? pName : "(null)" );
		EXPECT_EQ( result.m_pData, nullptr ) << "a refusal leaves the record pointer alone";
		EXPECT_EQ( console.RegisterConCommand( CommandCreation( pName ), 0 ), CONCOMMAND_HANDLE_INVALID ) << ( pName ? pName : "(null)" );
	}
	// Type indices that name no value type are refused even though the variable name is free.
	for ( int16_t nType : { int16_t( CONVAR_TYPE_INVALID ), int16_t( CONVAR_TYPE_COUNT ), int16_t( 300 ) } )
		EXPECT_EQ( Register( console, VarCreation( "typed_var", nType ) ).m_nHandle, CONVAR_HANDLE_INVALID ) << nType;

	// The kind says function but the function is null, so there would be nothing to call.
	ConCommandCreation_t noCallback = CommandCreation( "new_cmd", nullptr );
	EXPECT_EQ( console.RegisterConCommand( noCallback, 0 ), CONCOMMAND_HANDLE_INVALID );
	ConCommandCreation_t badKind = CommandCreation( "new_cmd" );
	// A valid function does not help when the kind is neither function nor handler.
	badKind.m_nCallbackKind = 7;
	EXPECT_EQ( console.RegisterConCommand( badKind, 0 ), CONCOMMAND_HANDLE_INVALID );

	// Without a name the refusal covers names that were free a moment ago, for commands and
	// variables alike.
	console.RefuseRegistrations();
	EXPECT_EQ( console.RegisterConCommand( CommandCreation( "new_cmd" ), 0 ), CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( Register( console, VarCreation( "new_var", CONVAR_TYPE_BOOL ) ).m_nHandle, CONVAR_HANDLE_INVALID );
	console.ClearRefusals();
	// The refused attempts used up no handles: taken_cmd holds 0, so the next command gets 1. The
	// same goes for the variable below.
	EXPECT_EQ( console.RegisterConCommand( CommandCreation( "new_cmd" ), 0 ), 1u );
	EXPECT_EQ( Register( console, VarCreation( "refused_name", CONVAR_TYPE_BOOL ) ).m_nHandle, 1u );
	EXPECT_EQ( console.GetLiveConVarCount(), 2 );
	EXPECT_EQ( console.GetLiveConCommandCount(), 2 );
}

TEST( ConsoleService, RecordsRegistrationOrderWithBatchDepthAndModule )
{
	CConsoleService console;
	// Opening the batch raises the depth before the event is logged, and closing it logs before
	// the depth drops. Both batch events therefore carry depth 1, as does a_var between them,
	// while what follows carries 0.
	console.SetBatchRegistration( true );
	Registered var;
	console.RegisterConVar( VarCreation( "a_var", CONVAR_TYPE_BOOL ), 3, &var.m_nHandle, &var.m_pData );
	console.SetBatchRegistration( false );
	uint64_t hCommand = console.RegisterConCommand( CommandCreation( "a_cmd", &RecordCall, "Usage: a_cmd" ), 3 );
	// The name is still held by module 3, so this is refused, and the refusal is logged under the
	// asking module, 4.
	console.RegisterConCommand( CommandCreation( "a_cmd" ), 4 );
	// No module is passed here; the log takes module 3 from the registration.
	console.UnregisterConCommand( hCommand );
	console.UnregisterConVar( var.m_nHandle );

	using E = ConsoleServiceEvent_t;
	struct Expected
	{
		E::Kind_t m_nKind;
		const char *m_pName;
		uint64_t m_nModule;
		int m_nDepth;
	} expected[] = { { E::BATCH_BEGIN, "", 0, 1 }, { E::REGISTER_CONVAR, "a_var", 3, 1 }, { E::BATCH_END, "", 0, 1 },
		{ E::REGISTER_CONCOMMAND, "a_cmd", 3, 0 }, { E::REFUSE_CONCOMMAND, "a_cmd", 4, 0 }, { E::UNREGISTER_CONCOMMAND, "a_cmd", 3, 0 },
		{ E::UNREGISTER_CONVAR, "a_var", 3, 0 } };
	const std::vector<ConsoleServiceEvent_t> &log = console.GetEventLog();
	// Must stop the test on a mismatch, since the loop below indexes expected by the size of the
	// log.
	ASSERT_EQ( log.size(), std::size( expected ) );
	for ( size_t i = 0; i < log.size(); ++i )
	{
		EXPECT_EQ( log[ i ].m_nKind, expected[ i ].m_nKind ) << i;
		EXPECT_EQ( log[ i ].m_Name, expected[ i ].m_pName ) << i;
		EXPECT_EQ( log[ i ].m_nModuleId, expected[ i ].m_nModule ) << i;
		EXPECT_EQ( log[ i ].m_nBatchDepth, expected[ i ].m_nDepth ) << i;
	}
	EXPECT_EQ( console.GetBatchDepth(), 0 );
	// Help for a handle that is gone or unknown is an empty string, not null, so callers can print
	// it directly.
	EXPECT_STREQ( console.GetConCommandHelpText( hCommand ), "" ) << "unregistered";
	EXPECT_STREQ( console.GetConCommandHelpText( 12345 ), "" );
}

TEST( ConsoleService, CommandLinesAreSplitIntoArguments )
{
	CConsoleService console;
	uint64_t hEcho = console.RegisterConCommand( CommandCreation( "echo", &RecordCall, "Usage: echo <text>" ), 0 );
	EXPECT_STREQ( console.GetConCommandHelpText( hEcho ), "Usage: echo <text>" );

	// m_pCall is the exact string RecordCall builds. In the third row the command is found despite
	// its case, argument 0 keeps the case as typed, and the raw text loses the outer white space
	// but keeps the tab between a and b.
	struct Case
	{
		const char *m_pLine;
		const char *m_pCall;
	} cases[] = {
		{ "echo", "echo <>" },
		{ "echo a b", "echo|a|b <a b>" },
		{ "  ECHO   a\t b  \n", "ECHO|a|b <a\t b>" },
		{ "echo \"a b\" c", "echo|a b|c <\"a b\" c>" },
		{ "echo \"\" x", "echo||x <\"\" x>" },
		{ "echo \"unclosed tail", "echo|unclosed tail <\"unclosed tail>" },
		{ "\"echo\" 1", "echo|1 <1>" },
	};
	for ( const Case &c : cases )
	{
		g_Calls.clear();
		EXPECT_EQ( console.ExecuteCommandLine( c.m_pLine ), CONSOLE_EXEC_OK ) << c.m_pLine;
		// Comparing the whole list also proves that the command ran exactly once.
		EXPECT_EQ( g_Calls, std::vector<std::string>{ c.m_pCall } ) << c.m_pLine;
	}

	g_Calls.clear();
	EXPECT_EQ( console.ExecuteCommandLine( "" ), CONSOLE_EXEC_EMPTY_LINE );
	EXPECT_EQ( console.ExecuteCommandLine( " \t\n" ), CONSOLE_EXEC_EMPTY_LINE );
	EXPECT_EQ( console.ExecuteCommandLine( nullptr ), CONSOLE_EXEC_EMPTY_LINE );
	// A registered name that is merely the beginning of the typed one does not match.
	EXPECT_EQ( console.ExecuteCommandLine( "echoo a" ), CONSOLE_EXEC_UNKNOWN_COMMAND );
	EXPECT_TRUE( g_Calls.empty() );
	// The name is cut out without a lookup: leading blanks and quotes go, and the result may even
	// be a name that registration would refuse.
	EXPECT_EQ( CConsoleService::GetCommandName( "  \"my cmd\" x" ), "my cmd" );
	EXPECT_EQ( CConsoleService::GetCommandName( "" ), "" );
}

// The callback is a plain function pointer, so its lambda cannot capture; the console and the
// handle reach it through these two variables, which must be set before the command runs.
CConsoleService *g_pSelfUnregisteringConsole;
uint64_t g_hSelfUnregistering;

TEST( ConsoleService, HandlerObjectsAndCallbacksThatUnregisterThemselves )
{
	// Declared before the console and so destroyed after it: the service calls the handler through
	// the pointer it was given.
	struct CHandler : IConCommandHandler
	{
		// The count includes the command name, so "handled 1 2 3" gives 4.
		void OnConCommand( const CConCommandArgs &args ) override { m_nCount = args.Count(); }
		int m_nCount = 0;
	} handler;
	CConsoleService console;
	ConCommandCreation_t creation = CommandCreation( "handled" );
	creation.m_nCallbackKind = CONCOMMAND_CALLBACK_HANDLER;
	creation.m_Callback.m_pHandler = &handler;
	ASSERT_NE( console.RegisterConCommand( creation, 0 ), CONCOMMAND_HANDLE_INVALID );
	EXPECT_EQ( console.ExecuteCommandLine( "handled 1 2 3" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( handler.m_nCount, 4 );

	g_pSelfUnregisteringConsole = &console;
	// The lambda reads the handle when it runs, not when it is registered, so assigning it from
	// this call's result is early enough.
	g_hSelfUnregistering = console.RegisterConCommand(
		CommandCreation( "once", []( const CConCommandArgs & ) { g_pSelfUnregisteringConsole->UnregisterConCommand( g_hSelfUnregistering ); } ), 0 );
	// The command removes its own registration while the service is still executing it. The call
	// must still end well, and the second one must find no command.
	EXPECT_EQ( console.ExecuteCommandLine( "once" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( console.ExecuteCommandLine( "once" ), CONSOLE_EXEC_UNKNOWN_COMMAND );
}

TEST( ConsoleService, ValuesAsTextPerType )
{
	// Integers outside the range of their type are refused, not wrapped: 32767 is the INT16 limit,
	// so 32768 fails. A leading 0x means hexadecimal (0x7f is 7 * 16 + 15 = 127), but a leading
	// zero does not mean octal, so 010 is 10. A colour of three parts gets an alpha of 255, and a
	// wrong number of parts is refused.
	struct Case
	{
		int16_t m_nType;
		const char *m_pText;
		const char *m_pExpected; // null: the text is refused
	} cases[] = {
		{ CONVAR_TYPE_BOOL, "yes", "true" },
		{ CONVAR_TYPE_BOOL, "FALSE", "false" },
		{ CONVAR_TYPE_BOOL, "1", "true" },
		{ CONVAR_TYPE_BOOL, "maybe", nullptr },
		{ CONVAR_TYPE_INT16, "-32768", "-32768" },
		{ CONVAR_TYPE_INT16, "32768", nullptr },
		{ CONVAR_TYPE_INT16, "0x7f", "127" },
		{ CONVAR_TYPE_INT16, "010", "10" },
		{ CONVAR_TYPE_INT16, " 12 ", "12" },
		{ CONVAR_TYPE_INT16, "1 2", nullptr },
		{ CONVAR_TYPE_INT16, "", nullptr },
		{ CONVAR_TYPE_INT16, "12abc", nullptr },
		{ CONVAR_TYPE_UINT16, "65535", "65535" },
		{ CONVAR_TYPE_UINT16, "-1", nullptr },
		{ CONVAR_TYPE_INT32, "-2147483648", "-2147483648" },
		{ CONVAR_TYPE_INT32, "2147483648", nullptr },
		{ CONVAR_TYPE_UINT32, "4294967295", "4294967295" },
		{ CONVAR_TYPE_INT64, "-9223372036854775808", "-9223372036854775808" },
		{ CONVAR_TYPE_INT64, "9223372036854775808", nullptr },
		{ CONVAR_TYPE_UINT64, "18446744073709551615", "18446744073709551615" },
		{ CONVAR_TYPE_UINT64, "18446744073709551616", nullptr },
		{ CONVAR_TYPE_FLOAT32, "2.5", "2.5" },
		{ CONVAR_TYPE_FLOAT32, "0.1", "0.1" },
		{ CONVAR_TYPE_FLOAT32, "abc", nullptr },
		{ CONVAR_TYPE_FLOAT64, "0.1", "0.1" },
		{ CONVAR_TYPE_FLOAT64, "-1e300", "-1e+300" },
		{ CONVAR_TYPE_STRING, "hello world", "hello world" },
		{ CONVAR_TYPE_STRING, "", "" },
		{ CONVAR_TYPE_COLOR, "255 128 0", "255 128 0 255" },
		{ CONVAR_TYPE_COLOR, "1 2 3 4", "1 2 3 4" },
		{ CONVAR_TYPE_COLOR, "256 0 0", nullptr },
		{ CONVAR_TYPE_COLOR, "1 2", nullptr },
		{ CONVAR_TYPE_COLOR, "1 2 3 4 5", nullptr },
		{ CONVAR_TYPE_VECTOR2, "1 -2.5", "1 -2.5" },
		{ CONVAR_TYPE_VECTOR3, "1.5 -2 3", "1.5 -2 3" },
		{ CONVAR_TYPE_VECTOR3, "1 2", nullptr },
		{ CONVAR_TYPE_VECTOR4, "1 2 3 4", "1 2 3 4" },
		{ CONVAR_TYPE_QANGLE, "0 90 180", "0 90 180" },
		{ CONVAR_TYPE_QANGLE, "0 90 x", nullptr },
	};
	int nCase = 0;
	for ( const Case &c : cases )
	{
		// A new console for each row, so no value or name carries over from the row before.
		CConsoleService console;
		std::string name = "var_" + std::to_string( nCase++ );
		ASSERT_NE( Register( console, VarCreation( name.c_str(), c.m_nType ) ).m_nHandle, CONVAR_HANDLE_INVALID );
		std::string before, after;
		// Kept so that a refused text can be shown to leave the value as it was.
		ASSERT_TRUE( console.GetConVarValueText( name.c_str(), &before ) );
		EXPECT_EQ( console.SetConVarValueFromText( name.c_str(), c.m_pText ), c.m_pExpected != nullptr ) << c.m_nType << " '" << c.m_pText << "'";
		ASSERT_TRUE( console.GetConVarValueText( name.c_str(), &after ) );
		EXPECT_EQ( after, c.m_pExpected ? c.m_pExpected : before ) << c.m_nType << " '" << c.m_pText << "'";
	}
	CConsoleService console;
	std::string text;
	EXPECT_FALSE( console.GetConVarValueText( "missing", &text ) );
	EXPECT_FALSE( console.SetConVarValueFromText( "missing", "1" ) );
}

std::vector<std::string> g_Changes;
// Reads the new value from the record, so it relies on being called after the store. Types other
// than string are read as a 32-bit float, so attach it to FLOAT32 and STRING variables.
// std::to_string prints six decimals: 0.5 becomes 0.500000.
void RecordChange( ConVarData_t *pVar, const ConVarValue_t &oldValue )
{
	// A string value can be null, and a std::string must not be built from a null pointer.
	if ( pVar->m_nTypeIndex == CONVAR_TYPE_STRING )
		g_Changes.push_back( std::string( oldValue.m_pszString ? oldValue.m_pszString : "(null)" ) + " -> " +
			( pVar->m_Value.m_pszString ? pVar->m_Value.m_pszString : "(null)" ) );
	else
		g_Changes.push_back( std::to_string( oldValue.m_fl32Value ) + " -> " + std::to_string( pVar->m_Value.m_fl32Value ) );
}

TEST( ConsoleService, LimitsAndChangeCallbacks )
{
	CConsoleService console;
	ConVarCreation_t clamped = VarCreation( "clamped", CONVAR_TYPE_FLOAT32 );
	clamped.m_Setup.m_MinValue.m_fl32Value = 0.0f;
	clamped.m_Setup.m_MaxValue.m_fl32Value = 1.0f;
	clamped.m_Setup.m_bHasMin = clamped.m_Setup.m_bHasMax = true;
	clamped.m_Setup.m_fnChangeCallback = &RecordChange;
	Registered var = Register( console, clamped );

	// The rows run in order on one variable, each starting from the value the last one left, so
	// reordering them changes the list of expected callbacks.
	struct Case
	{
		const char *m_pText;
		float m_flExpected;
	} cases[] = { { "0.5", 0.5f }, { "0.5", 0.5f }, { "7", 1.0f }, { "-7", 0.0f }, { "nan", 0.0f }, { "inf", 1.0f } };
	for ( const Case &c : cases )
	{
		// A number beyond the limits, and even nan, is accepted and clamped; that differs from
		// text that cannot be read, which is refused.
		EXPECT_TRUE( console.SetConVarValueFromText( "clamped", c.m_pText ) ) << c.m_pText;
		EXPECT_EQ( var.m_pData->m_Value.m_fl32Value, c.m_flExpected ) << c.m_pText;
	}
	// Unchanged values (0.5 twice, nan clamped to the 0 it already had) call nobody.
	EXPECT_EQ( g_Changes, ( std::vector<std::string>{ "0.000000 -> 0.500000", "0.500000 -> 1.000000", "1.000000 -> 0.000000",
		"0.000000 -> 1.000000" } ) );

	// Drops the float changes, as the string variable reports into the same list.
	g_Changes.clear();
	ConVarCreation_t text = VarCreation( "text", CONVAR_TYPE_STRING );
	text.m_Setup.m_DefaultValue.m_pszString = "start";
	text.m_Setup.m_bHasDefault = true;
	text.m_Setup.m_fnChangeCallback = &RecordChange;
	Registered textVar = Register( console, text );
	EXPECT_STREQ( textVar.m_pData->m_Value.m_pszString, "start" );
	EXPECT_TRUE( console.SetConVarValueFromText( "text", "next" ) );
	EXPECT_TRUE( console.SetConVarValueFromText( "text", "" ) );
	// Stored as null, yet GetConVarValueText gives it back as an empty text.
	EXPECT_EQ( textVar.m_pData->m_Value.m_pszString, nullptr ) << "an empty text is null";
	EXPECT_EQ( g_Changes, ( std::vector<std::string>{ "start -> next", "next -> (null)" } ) );
}

TEST( ConsoleService, CommandLinesReadAndSetVariables )
{
	CConsoleService console;
	Register( console, VarCreation( "limit", CONVAR_TYPE_INT32 ) );
	Register( console, VarCreation( "title", CONVAR_TYPE_STRING ) );
	Register( console, VarCreation( "where", CONVAR_TYPE_VECTOR3 ) );

	EXPECT_EQ( console.ExecuteCommandLine( "limit 42" ), CONSOLE_EXEC_OK );
	// The failed set must leave 42 in place, which the printed value below confirms.
	EXPECT_EQ( console.ExecuteCommandLine( "LIMIT lots" ), CONSOLE_EXEC_BAD_VALUE );
	// The whole rest of the line is the value, so a vector needs no quotes.
	EXPECT_EQ( console.ExecuteCommandLine( "where 1 2 3" ), CONSOLE_EXEC_OK );
	EXPECT_EQ( console.ExecuteCommandLine( "title \"two words\"" ), CONSOLE_EXEC_OK );
	{
		// A variable name without a value prints the variable through the log, and the capture is
		// scoped to just these lines.
		testkit::LogCapture capture;
		EXPECT_EQ( console.ExecuteCommandLine( "limit" ), CONSOLE_EXEC_OK );
		EXPECT_EQ( console.ExecuteCommandLine( "where" ), CONSOLE_EXEC_OK );
		EXPECT_EQ( console.ExecuteCommandLine( "title" ), CONSOLE_EXEC_OK );
		EXPECT_EQ( capture.AllText(), "limit = 42\nwhere = 1 2 3\ntitle = two words\n" );
	}
	// Unquoted text is taken from the raw line and not rejoined from arguments: the double space
	// inside survives, the blanks at both ends do not.
	EXPECT_EQ( console.ExecuteCommandLine( "title  several  plain words " ), CONSOLE_EXEC_OK );
	std::string text;
	ASSERT_TRUE( console.GetConVarValueText( "title", &text ) );
	EXPECT_EQ( text, "several  plain words" );
}

} // namespace
