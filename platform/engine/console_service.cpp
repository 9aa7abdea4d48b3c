// Stand-in console service.
//
// Rules kept here:
//  - handles are positions in the entry vectors and are never given out twice, so a stale handle finds nothing;
//  - an unregistered entry is freed at once (a reader holding its record would be a bug the sanitizers show);
//  - a string value is kept in the entry's own text; the record points at it, or holds null when it is empty.
#include "engine/console_service.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kovo0/dbg.h"
#include "kovo0/errorlistener.h"
#include "kovo0/stringparse.h"

// One registered variable together with the storage its record refers to. m_Data holds pointers
// into m_Name, m_Help and m_StringValue, so an entry must stay at one address and must not be
// copied; the vector therefore holds it through a unique_ptr.
struct CConsoleService::ConVarEntry_t
{
	// The record handed out to callers; its address is good until the variable is unregistered.
	ConVarData_t m_Data;
	std::string m_Name;
	std::string m_Help;
	// Used by the string type only. Whoever changes it must set m_Data.m_Value.m_pszString again,
	// because the old characters may be gone.
	std::string m_StringValue;
	// A copy of the caller's setup with its text pointers removed at registration; the limits and
	// the change callback are read from here later.
	ConVarSetup_t m_Setup;
	std::string m_DefaultString; // the setup's default text, copied
	uint64_t m_nModuleId;
};

// Unlike a variable's entry, it has no pointers into itself and may be copied, which
// ExecuteCommandLine relies on. m_nCallbackKind tells which member of m_Callback is in use.
struct CConsoleService::ConCommandEntry_t
{
	std::string m_Name;
	std::string m_Help;
	uint64_t m_nFlags;
	ConCommandCallback_t m_Callback;
	uint8_t m_nCallbackKind;
	ConCommandCompletion_t m_Completion;
	uint64_t m_nModuleId;
};

namespace
{

// A fixed set that does not depend on the locale; bytes above 127 count as part of a word.
bool IsBlank( char c ) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// ---------------------------------------------------------------------------------------------------------------
// Values by type: one table drives parsing, printing and clamping. Every member of the value union sits at its
// start, so the operations copy a T in and out of it. Strings are the entries' own business (see SetValue).

template <typename T> T LoadValue( const ConVarValue_t &value )
{
	T result;
	memcpy( &result, &value, sizeof( T ) );
	return result;
}

// The whole union is zeroed before the copy, so the bytes a small type does not use have a known
// value. SetValue compares complete unions with memcmp, and leftover bytes behind an int16_t would
// look like a change.
template <typename T> void StoreValue( ConVarValue_t *pValue, const T &value )
{
	*pValue = ConVarValue_t{};
	memcpy( pValue, &value, sizeof( T ) );
}

// Values are read with the core library's parsers, so the console takes the syntax of every other text reader.
template <typename T, T ( *fnParse )( const char *, T, bool *, const char **, int, IErrorListener * )>
bool ParseNumber( const char *pText, ConVarValue_t *pValue )
{
	bool bSuccess = false;
	// T{} is only the parser's fallback; it is not stored, because a failed parse leaves *pValue
	// as it was.
	T value = fnParse( pText, T{}, &bSuccess, nullptr, V_PARSE_LEVEL_ERROR, nullptr );
	if ( bSuccess )
		StoreValue( pValue, value );
	return bSuccess;
}

// Separate from ParseNumber because these parsers take their default by reference, which makes
// them a different function pointer type.
template <typename T, T ( *fnParse )( const char *, const T &, bool *, const char **, int, IErrorListener * )>
bool ParseVector( const char *pText, ConVarValue_t *pValue )
{
	bool bSuccess = false;
	T value = fnParse( pText, T{}, &bSuccess, nullptr, V_PARSE_LEVEL_ERROR, nullptr );
	if ( bSuccess )
		StoreValue( pValue, value );
	return bSuccess;
}

// The core library's colour is one word; the value keeps red, green, blue, alpha as four bytes.
bool ParseColor( const char *pText, ConVarValue_t *pValue )
{
	bool bSuccess = false;
	Color color = V_StringToColor( pText, Color(), &bSuccess, nullptr, V_PARSE_LEVEL_ERROR, nullptr );
	if ( bSuccess )
		StoreValue( pValue, ConVarColor_t{ color.r(), color.g(), color.b(), color.a() } );
	return bSuccess;
}

// The fewest digits that read back to the same value.
template <typename T> std::string FormatFloat( T fl )
{
	// Longer than the shortest form of any float or double, so the result's error code needs no
	// test.
	char szText[ 64 ];
	std::to_chars_result result = std::to_chars( szText, szText + sizeof( szText ), fl );
	// to_chars writes no terminator; the end comes from result.ptr. Formatting in T itself
	// matters: a float 0.1 gives "0.1", while widened to double it would give 0.10000000149011612.
	return std::string( szText, result.ptr );
}

std::string FormatBool( const ConVarValue_t &value ) { return value.m_bValue ? "true" : "false"; }
template <typename T> std::string FormatInteger( const ConVarValue_t &value ) { return std::to_string( LoadValue<T>( value ) ); }
template <typename T> std::string FormatReal( const ConVarValue_t &value ) { return FormatFloat( LoadValue<T>( value ) ); }
// An empty string value is stored as null, so null prints as empty text.
std::string FormatString( const ConVarValue_t &value ) { return value.m_pszString ? value.m_pszString : ""; }

std::string FormatColor( const ConVarValue_t &value )
{
	char szText[ 32 ];
	// The longest result, "255 255 255 255", has 15 characters and fits.
	snprintf( szText, sizeof( szText ), "%u %u %u %u", value.m_Color.r, value.m_Color.g, value.m_Color.b, value.m_Color.a );
	return szText;
}

template <size_t nCount> std::string FormatFloats( const ConVarValue_t &value )
{
	// Reads the value as nCount consecutive floats, which is how the vector and angle rows of
	// kValueOps use it. The pair 1 and 0.5 becomes "1 0.5".
	float components[ nCount ];
	memcpy( components, &value, sizeof( components ) );
	std::string text;
	for ( size_t i = 0; i < nCount; ++i )
	{
		if ( i )
			text += ' ';
		text += FormatFloat( components[ i ] );
	}
	return text;
}

// Each component keeps its value when it compares greater than the minimum, else takes it; then likewise against
// the maximum. A NaN thus takes the minimum (the maximum without one).
template <typename T, size_t nCount> void ClampComponents( ConVarValue_t *pValue, const ConVarValue_t *pMin, const ConVarValue_t *pMax )
{
	// The limit arrays are filled only when their pointer is given, and the loop reads them under
	// the same test.
	T value[ nCount ], minimum[ nCount ], maximum[ nCount ];
	memcpy( value, pValue, sizeof( value ) );
	if ( pMin )
		memcpy( minimum, pMin, sizeof( minimum ) );
	if ( pMax )
		memcpy( maximum, pMax, sizeof( maximum ) );
	for ( size_t i = 0; i < nCount; ++i )
	{
		// The minimum is applied first, so the maximum wins when the two contradict each other: 5
		// with minimum 10 and maximum 3 becomes 10, then 3.
		if ( pMin && !( value[ i ] > minimum[ i ] ) )
			value[ i ] = minimum[ i ];
		if ( pMax && !( value[ i ] < maximum[ i ] ) )
			value[ i ] = maximum[ i ];
	}
	// Writes back only the components; the rest of the union keeps its bytes.
	memcpy( pValue, value, sizeof( value ) );
}

// The operations of one value type. The two null cases carry meaning: without a parser
// SetConVarValueFromText takes the text as it is, and without a clamp ClampValue leaves the value
// alone.
struct ValueOps_t
{
	bool ( *m_pfnParse )( const char *pText, ConVarValue_t *pValue ); // null for strings
	std::string ( *m_pfnFormat )( const ConVarValue_t &value );
	void ( *m_pfnClamp )( ConVarValue_t *pValue, const ConVarValue_t *pMin, const ConVarValue_t *pMax ); // null: no order
};

// Indexed by type number, so the rows must stay in the order of the type constants. A missing row
// at the end would compile as null pointers, and m_pfnFormat is called without a test. Vectors,
// angles and colours are clamped component by component, not by length.
const ValueOps_t kValueOps[ CONVAR_TYPE_COUNT ] = {
	{ &ParseNumber<bool, V_StringToBool>, &FormatBool, nullptr },
	{ &ParseNumber<int16_t, V_StringToInt16>, &FormatInteger<int16_t>, &ClampComponents<int16_t, 1> },
	{ &ParseNumber<uint16_t, V_StringToUint16>, &FormatInteger<uint16_t>, &ClampComponents<uint16_t, 1> },
	{ &ParseNumber<int32_t, V_StringToInt32>, &FormatInteger<int32_t>, &ClampComponents<int32_t, 1> },
	{ &ParseNumber<uint32_t, V_StringToUint32>, &FormatInteger<uint32_t>, &ClampComponents<uint32_t, 1> },
	{ &ParseNumber<int64_t, V_StringToInt64>, &FormatInteger<int64_t>, &ClampComponents<int64_t, 1> },
	{ &ParseNumber<uint64_t, V_StringToUint64>, &FormatInteger<uint64_t>, &ClampComponents<uint64_t, 1> },
	{ &ParseNumber<float, V_StringToFloat32>, &FormatReal<float>, &ClampComponents<float, 1> },
	{ &ParseNumber<double, V_StringToFloat64>, &FormatReal<double>, &ClampComponents<double, 1> },
	{ nullptr, &FormatString, nullptr },
	{ &ParseColor, &FormatColor, &ClampComponents<uint8_t, 4> },
	{ &ParseVector<Vector2D, V_StringToVector2D>, &FormatFloats<2>, &ClampComponents<float, 2> },
	{ &ParseVector<Vector, V_StringToVector>, &FormatFloats<3>, &ClampComponents<float, 3> },
	{ &ParseVector<Vector4D, V_StringToVector4D>, &FormatFloats<4>, &ClampComponents<float, 4> },
	{ &ParseVector<QAngle, V_StringToQAngle>, &FormatFloats<3>, &ClampComponents<float, 3> },
};

// Only valid types reach the entries (registration refuses the others).
const ValueOps_t &OpsOf( int16_t nType )
{
	Assert( nType >= 0 && nType < CONVAR_TYPE_COUNT );
	return kValueOps[ nType ];
}

// Either limit may be null for "no limit on this side"; with neither, nothing is touched.
void ClampValue( int16_t nType, ConVarValue_t *pValue, const ConVarValue_t *pMin, const ConVarValue_t *pMax )
{
	if ( OpsOf( nType ).m_pfnClamp && ( pMin || pMax ) )
		OpsOf( nType ).m_pfnClamp( pValue, pMin, pMax );
}

// Refuses null, empty text, blanks and quotes. In TokenizeCommandLine a blank would split a bare
// name in two, and a leading quote would start a quoted word.
bool IsValidName( const char *pName )
{
	if ( !pName || !*pName )
		return false;
	for ( const char *p = pName; *p; ++p )
	{
		if ( IsBlank( *p ) || *p == '"' )
			return false;
	}
	return true;
}

// Splits a command line into words; quoted parts keep their blanks. pArgsStart receives the offset of the text
// after the first word.
void TokenizeCommandLine( const char *pLine, std::vector<std::string> *pWords, size_t *pArgsStart )
{
	// For the line say "a b" c the words are say, a b and c, and *pArgsStart is 4, the position of
	// the opening quote. The end of the line is the preset, which an empty line keeps.
	pWords->clear();
	*pArgsStart = strlen( pLine );
	const char *p = pLine;
	for ( ;; )
	{
		while ( *p && IsBlank( *p ) )
			++p;
		// True in the one round after the first word, when p has passed the blanks and stands at
		// the second word or at the end. It has to come before the end test, or a line with a
		// single word and trailing blanks would miss it.
		if ( pWords->size() == 1 )
			*pArgsStart = size_t( p - pLine );
		if ( !*p )
			return;
		std::string word;
		// A quote opens a quoted part only at the start of a word; inside a bare word it is an
		// ordinary character, so a"b c" gives a"b and c".
		if ( *p == '"' )
		{
			++p;
			while ( *p && *p != '"' )
				word += *p++;
			// An unclosed quote runs to the end of the line. A closing one ends the word even
			// without a blank after it, so "a"b gives a and b, and "" gives an empty word.
			if ( *p == '"' )
				++p;
		}
		else
		{
			while ( *p && !IsBlank( *p ) )
				word += *p++;
		}
		pWords->push_back( std::move( word ) );
	}
}

} // namespace

// Constructor and destructor are defined here because the entry structs are complete only in this
// file, and a unique_ptr needs the complete type to delete its entry.
CConsoleService::CConsoleService() = default;
CConsoleService::~CConsoleService() = default;

// Stores the batch depth at the time of the call, so callers that change the depth must choose
// whether to log before or after.
void CConsoleService::Log( ConsoleServiceEvent_t::Kind_t nKind, const char *pName, uint64_t nHandle, uint64_t nModuleId )
{
	m_Events.push_back( { nKind, pName ? pName : "", nHandle, nModuleId, m_nBatchDepth } );
}

// pName must not be null, as strcasecmp reads it; the registration functions check the name first.
bool CConsoleService::IsRefused( const char *pName ) const
{
	if ( m_bRefuseAll )
		return true;
	for ( const std::string &name : m_RefusedNames )
	{
		if ( !strcasecmp( name.c_str(), pName ) )
			return true;
	}
	return false;
}

// Variables and commands share one set of names, compared without case. ExecuteCommandLine looks
// for a command first, so a variable of the same name could not be reached. Slots of unregistered
// entries are skipped, which frees their names for a new registration.
bool CConsoleService::IsNameTaken( const char *pName ) const
{
	for ( const std::unique_ptr<ConVarEntry_t> &pEntry : m_ConVars )
	{
		if ( pEntry && !strcasecmp( pEntry->m_Name.c_str(), pName ) )
			return true;
	}
	for ( const std::unique_ptr<ConCommandEntry_t> &pEntry : m_ConCommands )
	{
		if ( pEntry && !strcasecmp( pEntry->m_Name.c_str(), pName ) )
			return true;
	}
	return false;
}

void CConsoleService::RegisterConVar( const ConVarCreation_t &creation, uint64_t nModuleId, uint64_t *pHandle, ConVarData_t **ppData )
{
	const ConVarSetup_t &setup = creation.m_Setup;
	// The size test keeps the next handle, which is the current size, from ever being the invalid
	// marker.
	bool bValid = IsValidName( creation.m_pszName ) && setup.m_nTypeIndex >= 0 && setup.m_nTypeIndex < CONVAR_TYPE_COUNT &&
		m_ConVars.size() < CONVAR_HANDLE_INVALID;
	// The order matters: bValid rules out a null name before the two lookups pass it to
	// strcasecmp.
	if ( !bValid || IsNameTaken( creation.m_pszName ) || IsRefused( creation.m_pszName ) )
	{
		// On a refusal only the handle is written; *ppData keeps its value, so the caller has to
		// look at the handle.
		if ( pHandle )
			*pHandle = CONVAR_HANDLE_INVALID;
		Log( ConsoleServiceEvent_t::REFUSE_CONVAR, creation.m_pszName, CONVAR_HANDLE_INVALID, nModuleId );
		return;
	}

	auto pEntry = std::make_unique<ConVarEntry_t>();
	pEntry->m_Name = creation.m_pszName;
	pEntry->m_Help = creation.m_pszHelpString ? creation.m_pszHelpString : "";
	pEntry->m_Setup = setup;
	pEntry->m_nModuleId = nModuleId;
	if ( setup.m_nTypeIndex == CONVAR_TYPE_STRING && setup.m_bHasDefault && setup.m_DefaultValue.m_pszString )
		pEntry->m_DefaultString = setup.m_DefaultValue.m_pszString;
	// Drops the caller's text pointer, which the entry does not own. This runs for every type and
	// overlaps the other members of the union, so the start value below is read from setup, not
	// from the entry's copy.
	pEntry->m_Setup.m_DefaultValue.m_pszString = nullptr;
	// Strings are not clamped, and pointers in their limits would belong to the caller as well.
	if ( setup.m_nTypeIndex == CONVAR_TYPE_STRING )
		pEntry->m_Setup.m_MinValue = pEntry->m_Setup.m_MaxValue = ConVarValue_t{};

	ConVarData_t &data = pEntry->m_Data;
	// The pointers may be set now because the strings already sit in the heap object; moving
	// pEntry into the vector later does not move them.
	data.m_pszName = pEntry->m_Name.c_str();
	data.m_pszHelpString = pEntry->m_Help.c_str();
	data.m_nTypeIndex = setup.m_nTypeIndex;
	data.m_nFlags = creation.m_nFlags;
	data.m_Value = ConVarValue_t{};
	if ( setup.m_nTypeIndex == CONVAR_TYPE_STRING )
	{
		pEntry->m_StringValue = pEntry->m_DefaultString;
		data.m_Value.m_pszString = pEntry->m_StringValue.empty() ? nullptr : pEntry->m_StringValue.c_str();
	}
	else
	{
		if ( setup.m_bHasDefault )
			data.m_Value = setup.m_DefaultValue;
		// A start value is clamped like any later one: without a default and with a minimum of 5,
		// the variable starts at 5 instead of 0.
		ClampValue( setup.m_nTypeIndex, &data.m_Value, setup.m_bHasMin ? &setup.m_MinValue : nullptr,
			setup.m_bHasMax ? &setup.m_MaxValue : nullptr );
	}

	// Taken before push_back, so it is the index the new entry will get; the first variable has
	// handle 0.
	uint64_t nHandle = m_ConVars.size();
	if ( pHandle )
		*pHandle = nHandle;
	if ( ppData )
		*ppData = &data;
	m_ConVars.push_back( std::move( pEntry ) );
	Log( ConsoleServiceEvent_t::REGISTER_CONVAR, creation.m_pszName, nHandle, nModuleId );
}

void CConsoleService::UnregisterConVar( uint64_t nHandle )
{
	if ( nHandle >= m_ConVars.size() || !m_ConVars[ nHandle ] )
		return;
	// Logged before the reset, since the event's name is read from the entry that is about to be
	// freed.
	Log( ConsoleServiceEvent_t::UNREGISTER_CONVAR, m_ConVars[ nHandle ]->m_Name.c_str(), nHandle, m_ConVars[ nHandle ]->m_nModuleId );
	// Only the entry goes; its empty slot stays, because erasing it would shift the handles of all
	// later variables.
	m_ConVars[ nHandle ].reset();
}

void CConsoleService::SetBatchRegistration( bool bBegin )
{
	if ( bBegin )
	{
		// Raised before logging here and lowered after logging below, so both events of a pair
		// carry the same depth: 1 and 1 for an outer batch, 2 and 2 for one inside it.
		++m_nBatchDepth;
		Log( ConsoleServiceEvent_t::BATCH_BEGIN, nullptr, CONVAR_HANDLE_INVALID, 0 );
	}
	else
	{
		Log( ConsoleServiceEvent_t::BATCH_END, nullptr, CONVAR_HANDLE_INVALID, 0 );
		// An end without a begin is still logged, but the depth does not fall below 0.
		if ( m_nBatchDepth > 0 )
			--m_nBatchDepth;
	}
}

ConVarData_t *CConsoleService::FindConVarData( int32_t nHandleIndex, int16_t nTypeIndex )
{
	// The sign is tested before the cast, which would turn a negative index into a huge one.
	if ( nHandleIndex < 0 || size_t( nHandleIndex ) >= m_ConVars.size() || !m_ConVars[ nHandleIndex ] )
		return nullptr;
	ConVarData_t &data = m_ConVars[ nHandleIndex ]->m_Data;
	// CONVAR_TYPE_INVALID asks for a record of any type; every other value must match, so a caller
	// does not read the value as the wrong type.
	if ( nTypeIndex != CONVAR_TYPE_INVALID && nTypeIndex != data.m_nTypeIndex )
		return nullptr;
	return &data;
}

uint64_t CConsoleService::RegisterConCommand( const ConCommandCreation_t &creation, uint64_t nModuleId )
{
	// The kind decides which callback member is looked at, and that one must not be null. A kind
	// other than these two is refused, so ExecuteCommandLine can treat "not a function" as a
	// handler.
	bool bCallbackValid = ( creation.m_nCallbackKind == CONCOMMAND_CALLBACK_FUNCTION && creation.m_Callback.m_fnCallback ) ||
		( creation.m_nCallbackKind == CONCOMMAND_CALLBACK_HANDLER && creation.m_Callback.m_pHandler );
	bool bValid = IsValidName( creation.m_pszName ) && bCallbackValid && m_ConCommands.size() < CONCOMMAND_HANDLE_INVALID;
	if ( !bValid || IsNameTaken( creation.m_pszName ) || IsRefused( creation.m_pszName ) )
	{
		Log( ConsoleServiceEvent_t::REFUSE_CONCOMMAND, creation.m_pszName, CONCOMMAND_HANDLE_INVALID, nModuleId );
		return CONCOMMAND_HANDLE_INVALID;
	}

	auto pEntry = std::make_unique<ConCommandEntry_t>();
	pEntry->m_Name = creation.m_pszName;
	pEntry->m_Help = creation.m_pszHelpString ? creation.m_pszHelpString : "";
	pEntry->m_nFlags = creation.m_nFlags;
	// Name and help are copied, but a handler is held by pointer only, so it has to live until the
	// command is unregistered.
	pEntry->m_Callback = creation.m_Callback;
	pEntry->m_nCallbackKind = creation.m_nCallbackKind;
	pEntry->m_Completion = creation.m_Completion;
	pEntry->m_nModuleId = nModuleId;
	uint64_t nHandle = m_ConCommands.size();
	m_ConCommands.push_back( std::move( pEntry ) );
	Log( ConsoleServiceEvent_t::REGISTER_CONCOMMAND, creation.m_pszName, nHandle, nModuleId );
	return nHandle;
}

void CConsoleService::UnregisterConCommand( uint64_t nHandle )
{
	if ( nHandle >= m_ConCommands.size() || !m_ConCommands[ nHandle ] )
		return;
	Log( ConsoleServiceEvent_t::UNREGISTER_CONCOMMAND, m_ConCommands[ nHandle ]->m_Name.c_str(), nHandle,
		m_ConCommands[ nHandle ]->m_nModuleId );
	m_ConCommands[ nHandle ].reset();
}

// The text belongs to the entry and is valid until the command is unregistered; an unknown or
// stale handle gives an empty text, not null.
const char *CConsoleService::GetConCommandHelpText( uint64_t nHandle )
{
	if ( nHandle >= m_ConCommands.size() || !m_ConCommands[ nHandle ] )
		return "";
	return m_ConCommands[ nHandle ]->m_Help.c_str();
}

// Ignores case and returns the first live match. IsNameTaken kept duplicates out at registration,
// so there is no second one.
CConsoleService::ConVarEntry_t *CConsoleService::FindConVarEntry( const char *pName )
{
	if ( !pName )
		return nullptr;
	for ( std::unique_ptr<ConVarEntry_t> &pEntry : m_ConVars )
	{
		if ( pEntry && !strcasecmp( pEntry->m_Name.c_str(), pName ) )
			return pEntry.get();
	}
	return nullptr;
}

ConVarData_t *CConsoleService::FindConVar( const char *pName )
{
	ConVarEntry_t *pEntry = FindConVarEntry( pName );
	return pEntry ? &pEntry->m_Data : nullptr;
}

uint64_t CConsoleService::FindConCommand( const char *pName )
{
	if ( !pName )
		return CONCOMMAND_HANDLE_INVALID;
	for ( size_t i = 0; i < m_ConCommands.size(); ++i )
	{
		if ( m_ConCommands[ i ] && !strcasecmp( m_ConCommands[ i ]->m_Name.c_str(), pName ) )
			return i;
	}
	return CONCOMMAND_HANDLE_INVALID;
}

// *pText is written only when the variable exists. The text comes from the same formatter that the
// console prints with.
bool CConsoleService::GetConVarValueText( const char *pName, std::string *pText )
{
	ConVarEntry_t *pEntry = FindConVarEntry( pName );
	if ( !pEntry )
		return false;
	*pText = OpsOf( pEntry->m_Data.m_nTypeIndex ).m_pfnFormat( pEntry->m_Data.m_Value );
	return true;
}

// Stores a new value and reports a change. Strings use stringValue and the other types newValue,
// with the unused one ignored. stringValue must not be the entry's own m_StringValue, because the
// swap empties that before the copy is made.
void CConsoleService::SetValue( ConVarEntry_t &entry, const ConVarValue_t &newValue, const std::string &stringValue )
{
	ConVarData_t &data = entry.m_Data;
	ConVarValue_t oldValue = data.m_Value;
	bool bChanged;
	std::string oldString;
	if ( data.m_nTypeIndex == CONVAR_TYPE_STRING )
	{
		// The old text stays alive until the callback has seen it.
		oldString.swap( entry.m_StringValue );
		entry.m_StringValue = stringValue;
		data.m_Value.m_pszString = entry.m_StringValue.empty() ? nullptr : entry.m_StringValue.c_str();
		oldValue.m_pszString = oldString.empty() ? nullptr : oldString.c_str();
		bChanged = oldString != entry.m_StringValue;
	}
	else
	{
		ConVarValue_t value = newValue;
		const ConVarSetup_t &setup = entry.m_Setup;
		// Clamped before the comparison: setting 20 on a variable that already stands at its
		// maximum of 10 gives 10 again and calls no callback.
		ClampValue( data.m_nTypeIndex, &value, setup.m_bHasMin ? &setup.m_MinValue : nullptr, setup.m_bHasMax ? &setup.m_MaxValue : nullptr );
		// A comparison by bytes: 0.0 and -0.0 count as different, and a NaN with the same bits
		// counts as unchanged.
		bChanged = memcmp( &value, &data.m_Value, sizeof( value ) ) != 0;
		data.m_Value = value;
	}
	// Runs after the store, so the callback finds the new value in data and gets the old one as
	// its argument.
	if ( bChanged && entry.m_Setup.m_fnChangeCallback )
		entry.m_Setup.m_fnChangeCallback( &data, oldValue );
}

bool CConsoleService::SetConVarValueFromText( const char *pName, const char *pText )
{
	ConVarEntry_t *pEntry = FindConVarEntry( pName );
	if ( !pEntry || !pText )
		return false;
	ConVarValue_t value{};
	std::string stringValue;
	// Null marks the string type, whose text goes through stringValue while value stays zero.
	bool ( *pfnParse )( const char *, ConVarValue_t * ) = OpsOf( pEntry->m_Data.m_nTypeIndex ).m_pfnParse;
	// Leaves before SetValue, so text that cannot be parsed keeps the old value and calls no
	// callback.
	if ( pfnParse && !pfnParse( pText, &value ) )
		return false;
	if ( !pfnParse )
		stringValue = pText; // a string takes any text
	SetValue( *pEntry, value, stringValue );
	return true;
}

// Runs one line: a command is called with its arguments, a variable alone on the line is printed,
// and a variable with text after it is set. Commands are looked up before variables.
ConsoleExecResult_t CConsoleService::ExecuteCommandLine( const char *pLine )
{
	if ( !pLine )
		return CONSOLE_EXEC_EMPTY_LINE;
	std::vector<std::string> words;
	size_t nArgsStart;
	TokenizeCommandLine( pLine, &words, &nArgsStart );
	if ( words.empty() )
		return CONSOLE_EXEC_EMPTY_LINE;

	// The text after the name, trailing blanks removed.
	std::string argsText( pLine + nArgsStart );
	// The leading blanks are already gone, as nArgsStart points behind them.
	while ( !argsText.empty() && IsBlank( argsText.back() ) )
		argsText.pop_back();

	uint64_t nCommand = FindConCommand( words[ 0 ].c_str() );
	if ( nCommand != CONCOMMAND_HANDLE_INVALID )
	{
		// These pointers refer to the strings in words, which must stay unchanged until the
		// callback has returned.
		std::vector<const char *> args;
		args.reserve( words.size() );
		for ( const std::string &word : words )
			args.push_back( word.c_str() );
		// The callback gets both forms: for say "a b" the words are say and a b, while the text
		// keeps its quotes.
		CConCommandArgs commandArgs( int( args.size() ), args.data(), argsText.c_str() );
		// Copied: the callback may unregister its own command.
		ConCommandEntry_t entry = *m_ConCommands[ nCommand ];
		if ( entry.m_nCallbackKind == CONCOMMAND_CALLBACK_FUNCTION )
			entry.m_Callback.m_fnCallback( commandArgs );
		else
			entry.m_Callback.m_pHandler->OnConCommand( commandArgs );
		return CONSOLE_EXEC_OK;
	}

	ConVarEntry_t *pVar = FindConVarEntry( words[ 0 ].c_str() );
	if ( !pVar )
		return CONSOLE_EXEC_UNKNOWN_COMMAND;
	if ( words.size() == 1 )
	{
		Msg( "%s = %s\n", pVar->m_Name.c_str(), OpsOf( pVar->m_Data.m_nTypeIndex ).m_pfnFormat( pVar->m_Data.m_Value ).c_str() );
		return CONSOLE_EXEC_OK;
	}
	// A string takes its text as one quoted word when it was quoted, otherwise the whole rest of the line.
	const char *pValueText = pVar->m_Data.m_nTypeIndex == CONVAR_TYPE_STRING && words.size() == 2 ? words[ 1 ].c_str() : argsText.c_str();
	// For a string variable, the rest "a b" in quotes is two words in all and stores a b without
	// them; an unquoted a b is three words and stores the text as written. Quotes around nothing
	// store the empty string.
	return SetConVarValueFromText( pVar->m_Name.c_str(), pValueText ) ? CONSOLE_EXEC_OK : CONSOLE_EXEC_BAD_VALUE;
}

// Splits the line as ExecuteCommandLine does, so a quoted name comes back without its quotes; null
// or blank lines give an empty string. The name is not looked up.
std::string CConsoleService::GetCommandName( const char *pLine )
{
	std::vector<std::string> words;
	size_t nArgsStart;
	TokenizeCommandLine( pLine ? pLine : "", &words, &nArgsStart );
	return words.empty() ? std::string() : words[ 0 ];
}

// Adds one name, or with null refuses every name. It affects later registrations only; entries
// that already exist stay. The refusals add up until ClearRefusals.
void CConsoleService::RefuseRegistrations( const char *pName )
{
	if ( pName )
		m_RefusedNames.emplace_back( pName );
	else
		m_bRefuseAll = true;
}

void CConsoleService::ClearRefusals()
{
	m_RefusedNames.clear();
	m_bRefuseAll = false;
}

// Counts the filled slots; the size of the vector would include variables that were unregistered.
int CConsoleService::GetLiveConVarCount() const
{
	int n = 0;
	for ( const std::unique_ptr<ConVarEntry_t> &pEntry : m_ConVars )
		n += pEntry ? 1 : 0;
	return n;
}

int CConsoleService::GetLiveConCommandCount() const
{
	int n = 0;
	for ( const std::unique_ptr<ConCommandEntry_t> &pEntry : m_ConCommands )
		n += pEntry ? 1 : 0;
	return n;
}
