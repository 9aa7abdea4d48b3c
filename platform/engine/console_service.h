// Stand-in of the engine's console service: keeps the variables and commands modules register, runs command lines
// typed by a user, reads and sets variable values as text. For tests it can refuse registrations and it records
// every registration, unregistration and batch bracket in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/console_interface.h"

// Outcome of running one command line.
enum ConsoleExecResult_t
{
	CONSOLE_EXEC_OK = 0,
	CONSOLE_EXEC_EMPTY_LINE,      // nothing but blanks
	CONSOLE_EXEC_UNKNOWN_COMMAND, // the first word names no command and no variable
	CONSOLE_EXEC_BAD_VALUE,       // a variable was given a text its type does not read
};

// One entry of the service's log.
struct ConsoleServiceEvent_t
{
	enum Kind_t
	{
		REGISTER_CONVAR,
		REFUSE_CONVAR,
		UNREGISTER_CONVAR,
		REGISTER_CONCOMMAND,
		REFUSE_CONCOMMAND,
		UNREGISTER_CONCOMMAND,
		BATCH_BEGIN,
		BATCH_END,
	};
	Kind_t m_nKind;
	std::string m_Name;      // empty for batch brackets
	uint64_t m_nHandle;      // the handle given out or unregistered (invalid for refusals and brackets)
	uint64_t m_nModuleId;    // the registering module (0 for the others)
	int m_nBatchDepth;       // depth of the batch bracket at the time
};

class CConsoleService : public IConsoleService
{
public:
	CConsoleService();
	virtual ~CConsoleService();
	CConsoleService( const CConsoleService & ) = delete;
	CConsoleService &operator=( const CConsoleService & ) = delete;

	// IConsoleService. A registration is refused when its name is empty, holds a blank or a quote, is taken by a
	// live variable or command (letter case ignored), when a variable's type or a command's callback is not valid,
	// when the handles run out, or when the test switch below says so.
	void RegisterConVar( const ConVarCreation_t &creation, uint64_t nModuleId, uint64_t *pHandle, ConVarData_t **ppData ) override;
	void UnregisterConVar( uint64_t nHandle ) override;
	void SetBatchRegistration( bool bBegin ) override;
	ConVarData_t *FindConVarData( int32_t nHandleIndex, int16_t nTypeIndex ) override;
	uint64_t RegisterConCommand( const ConCommandCreation_t &creation, uint64_t nModuleId ) override;
	void UnregisterConCommand( uint64_t nHandle ) override;
	const char *GetConCommandHelpText( uint64_t nHandle ) override;

	// Runs one command line. Words are split at blanks; a double-quoted part is one word without its quotes (an
	// unclosed quote runs to the end). The first word names a command (its callback gets every word, the name
	// first) or a variable: alone it prints "<name> = <value>" through Msg, with more text it sets the value from
	// that text.
	ConsoleExecResult_t ExecuteCommandLine( const char *pLine );
	// The first word of a command line as ExecuteCommandLine reads it ("" for an empty line).
	static std::string GetCommandName( const char *pLine );

	// Variables and commands by name (letter case ignored); null / CONCOMMAND_HANDLE_INVALID when there is none.
	ConVarData_t *FindConVar( const char *pName );
	uint64_t FindConCommand( const char *pName );

	// A variable's value as text: bool "true" or "false"; integers in decimal; floats with the fewest digits that
	// read back exactly; a colour "r g b a"; vectors and angles their components separated by one blank. False when
	// there is no such variable.
	bool GetConVarValueText( const char *pName, std::string *pText );
	// Sets a variable's value from text in the syntax of the core library's parsers (kovo0/stringparse.h; a string
	// takes any text), clamped to the variable's limits. The change callback runs when the value changed. False
	// when there is no such variable or the text does not read as its type (the value is left alone).
	bool SetConVarValueFromText( const char *pName, const char *pText );

	// Test switch: refuse every registration of that name (letter case ignored), or every registration at all when
	// pName is null. ClearRefusals accepts again.
	void RefuseRegistrations( const char *pName = nullptr );
	void ClearRefusals();

	const std::vector<ConsoleServiceEvent_t> &GetEventLog() const { return m_Events; }
	void ClearEventLog() { m_Events.clear(); }
	int GetBatchDepth() const { return m_nBatchDepth; }
	int GetLiveConVarCount() const;
	int GetLiveConCommandCount() const;

private:
	struct ConVarEntry_t;
	struct ConCommandEntry_t;

	bool IsRefused( const char *pName ) const;
	bool IsNameTaken( const char *pName ) const;
	ConVarEntry_t *FindConVarEntry( const char *pName );
	void SetValue( ConVarEntry_t &entry, const ConVarValue_t &value, const std::string &stringValue );
	void Log( ConsoleServiceEvent_t::Kind_t nKind, const char *pName, uint64_t nHandle, uint64_t nModuleId );

	std::vector<std::unique_ptr<ConVarEntry_t>> m_ConVars;         // by handle; null once unregistered
	std::vector<std::unique_ptr<ConCommandEntry_t>> m_ConCommands; // by handle; null once unregistered
	std::vector<std::string> m_RefusedNames;
	bool m_bRefuseAll = false;
	int m_nBatchDepth = 0;
	std::vector<ConsoleServiceEvent_t> m_Events;
};
