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
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kovo0/dbg.h"

struct CConsoleService::ConVarEntry_t
{
	ConVarData_t m_Data;
	std::string m_Name;
	std::string m_Help;
	std::string m_StringValue;
	ConVarSetup_t m_Setup;
	std::string m_DefaultString; // the setup's default text, copied
	uint64_t m_nModuleId;
};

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

// ---------------------------------------------------------------------------------------------------------------
// Values by type: one table drives parsing, printing and clamping.

bool IsBlank( char c ) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Splits a text at blanks into at most nMax words; false when there are more.
bool SplitWords( const char *pText, std::vector<std::string> *pWords, size_t nMax )
{
	pWords->clear();
	const char *p = pText;
	for ( ;; )
	{
		while ( *p && IsBlank( *p ) )
			++p;
		if ( !*p )
			return true;
		const char *pStart = p;
		while ( *p && !IsBlank( *p ) )
			++p;
		if ( pWords->size() == nMax )
			return false;
		pWords->emplace_back( pStart, p );
	}
}

bool ParseBool( const char *pText, bool *pValue )
{
	std::vector<std::string> words;
	if ( !SplitWords( pText, &words, 1 ) || words.size() != 1 )
		return false;
	const char *p = words[ 0 ].c_str();
	if ( !strcasecmp( p, "true" ) || !strcmp( p, "1" ) || !strcasecmp( p, "yes" ) )
		*pValue = true;
	else if ( !strcasecmp( p, "false" ) || !strcmp( p, "0" ) || !strcasecmp( p, "no" ) )
		*pValue = false;
	else
		return false;
	return true;
}

// Decimal, or hex after "0x" (a leading zero does not mean octal).
int IntegerBase( const std::string &word )
{
	size_t i = word[ 0 ] == '-' || word[ 0 ] == '+' ? 1 : 0;
	return word.size() > i + 1 && word[ i ] == '0' && ( word[ i + 1 ] == 'x' || word[ i + 1 ] == 'X' ) ? 16 : 10;
}

bool ParseSigned( const std::string &word, int64_t nMin, int64_t nMax, int64_t *pValue )
{
	if ( word.empty() )
		return false;
	errno = 0;
	char *pEnd = nullptr;
	long long n = strtoll( word.c_str(), &pEnd, IntegerBase( word ) );
	if ( errno || *pEnd || n < nMin || n > nMax )
		return false;
	*pValue = n;
	return true;
}

bool ParseUnsigned( const std::string &word, uint64_t nMax, uint64_t *pValue )
{
	if ( word.empty() || word[ 0 ] == '-' )
		return false;
	errno = 0;
	char *pEnd = nullptr;
	unsigned long long n = strtoull( word.c_str(), &pEnd, IntegerBase( word ) );
	if ( errno || *pEnd || n > nMax )
		return false;
	*pValue = n;
	return true;
}

bool ParseDouble( const std::string &word, double *pValue )
{
	if ( word.empty() )
		return false;
	char *pEnd = nullptr;
	double fl = strtod( word.c_str(), &pEnd );
	if ( *pEnd )
		return false;
	*pValue = fl;
	return true;
}

bool ParseOneWord( const char *pText, std::string *pWord )
{
	std::vector<std::string> words;
	if ( !SplitWords( pText, &words, 1 ) || words.size() != 1 )
		return false;
	*pWord = words[ 0 ];
	return true;
}

// Reads exactly nCount floats.
bool ParseFloats( const char *pText, float *pValues, size_t nCount )
{
	std::vector<std::string> words;
	if ( !SplitWords( pText, &words, nCount ) || words.size() != nCount )
		return false;
	for ( size_t i = 0; i < nCount; ++i )
	{
		double fl;
		if ( !ParseDouble( words[ i ], &fl ) )
			return false;
		pValues[ i ] = float( fl );
	}
	return true;
}

bool ParseValue( int16_t nType, const char *pText, ConVarValue_t *pValue, std::string *pString )
{
	ConVarValue_t value{};
	std::string word;
	int64_t n;
	uint64_t u;
	double fl;
	switch ( nType )
	{
	case CONVAR_TYPE_BOOL:
		if ( !ParseBool( pText, &value.m_bValue ) )
			return false;
		break;
	case CONVAR_TYPE_INT16:
		if ( !ParseOneWord( pText, &word ) || !ParseSigned( word, INT16_MIN, INT16_MAX, &n ) )
			return false;
		value.m_i16Value = int16_t( n );
		break;
	case CONVAR_TYPE_UINT16:
		if ( !ParseOneWord( pText, &word ) || !ParseUnsigned( word, UINT16_MAX, &u ) )
			return false;
		value.m_u16Value = uint16_t( u );
		break;
	case CONVAR_TYPE_INT32:
		if ( !ParseOneWord( pText, &word ) || !ParseSigned( word, INT32_MIN, INT32_MAX, &n ) )
			return false;
		value.m_i32Value = int32_t( n );
		break;
	case CONVAR_TYPE_UINT32:
		if ( !ParseOneWord( pText, &word ) || !ParseUnsigned( word, UINT32_MAX, &u ) )
			return false;
		value.m_u32Value = uint32_t( u );
		break;
	case CONVAR_TYPE_INT64:
		if ( !ParseOneWord( pText, &word ) || !ParseSigned( word, INT64_MIN, INT64_MAX, &n ) )
			return false;
		value.m_i64Value = n;
		break;
	case CONVAR_TYPE_UINT64:
		if ( !ParseOneWord( pText, &word ) || !ParseUnsigned( word, UINT64_MAX, &u ) )
			return false;
		value.m_u64Value = u;
		break;
	case CONVAR_TYPE_FLOAT32:
		if ( !ParseOneWord( pText, &word ) || !ParseDouble( word, &fl ) )
			return false;
		value.m_fl32Value = float( fl );
		break;
	case CONVAR_TYPE_FLOAT64:
		if ( !ParseOneWord( pText, &word ) || !ParseDouble( word, &fl ) )
			return false;
		value.m_fl64Value = fl;
		break;
	case CONVAR_TYPE_STRING:
		*pString = pText;
		break;
	case CONVAR_TYPE_COLOR:
	{
		std::vector<std::string> words;
		if ( !SplitWords( pText, &words, 4 ) || words.size() < 3 )
			return false;
		uint8_t bytes[ 4 ] = { 0, 0, 0, 255 };
		for ( size_t i = 0; i < words.size(); ++i )
		{
			if ( !ParseUnsigned( words[ i ], 255, &u ) )
				return false;
			bytes[ i ] = uint8_t( u );
		}
		value.m_Color = { bytes[ 0 ], bytes[ 1 ], bytes[ 2 ], bytes[ 3 ] };
		break;
	}
	case CONVAR_TYPE_VECTOR2:
		if ( !ParseFloats( pText, &value.m_vec2Value.x, 2 ) )
			return false;
		break;
	case CONVAR_TYPE_VECTOR3:
		if ( !ParseFloats( pText, &value.m_vec3Value.x, 3 ) )
			return false;
		break;
	case CONVAR_TYPE_VECTOR4:
		if ( !ParseFloats( pText, &value.m_vec4Value.x, 4 ) )
			return false;
		break;
	case CONVAR_TYPE_QANGLE:
		if ( !ParseFloats( pText, &value.m_angValue.x, 3 ) )
			return false;
		break;
	default:
		return false;
	}
	*pValue = value;
	return true;
}

// The fewest digits that read back to the same value.
template <typename T> std::string FormatFloat( T fl )
{
	char szText[ 64 ];
	std::to_chars_result result = std::to_chars( szText, szText + sizeof( szText ), fl );
	return std::string( szText, result.ptr );
}

std::string FormatFloats( const float *pValues, size_t nCount )
{
	std::string text;
	for ( size_t i = 0; i < nCount; ++i )
	{
		if ( i )
			text += ' ';
		text += FormatFloat( pValues[ i ] );
	}
	return text;
}

std::string FormatValue( int16_t nType, const ConVarValue_t &value )
{
	char szText[ 64 ];
	switch ( nType )
	{
	case CONVAR_TYPE_BOOL:
		return value.m_bValue ? "true" : "false";
	case CONVAR_TYPE_INT16:
		return std::to_string( value.m_i16Value );
	case CONVAR_TYPE_UINT16:
		return std::to_string( value.m_u16Value );
	case CONVAR_TYPE_INT32:
		return std::to_string( value.m_i32Value );
	case CONVAR_TYPE_UINT32:
		return std::to_string( value.m_u32Value );
	case CONVAR_TYPE_INT64:
		return std::to_string( value.m_i64Value );
	case CONVAR_TYPE_UINT64:
		return std::to_string( value.m_u64Value );
	case CONVAR_TYPE_FLOAT32:
		return FormatFloat( value.m_fl32Value );
	case CONVAR_TYPE_FLOAT64:
		return FormatFloat( value.m_fl64Value );
	case CONVAR_TYPE_STRING:
		return value.m_pszString ? value.m_pszString : "";
	case CONVAR_TYPE_COLOR:
		snprintf( szText, sizeof( szText ), "%u %u %u %u", value.m_Color.r, value.m_Color.g, value.m_Color.b, value.m_Color.a );
		return szText;
	case CONVAR_TYPE_VECTOR2:
		return FormatFloats( &value.m_vec2Value.x, 2 );
	case CONVAR_TYPE_VECTOR3:
		return FormatFloats( &value.m_vec3Value.x, 3 );
	case CONVAR_TYPE_VECTOR4:
		return FormatFloats( &value.m_vec4Value.x, 4 );
	case CONVAR_TYPE_QANGLE:
		return FormatFloats( &value.m_angValue.x, 3 );
	default:
		return std::string();
	}
}

template <typename T> void ClampOne( T *pValue, const T *pMin, const T *pMax )
{
	// Written so that a NaN float takes the minimum (or the maximum without a minimum).
	if ( pMin && !( *pValue > *pMin ) )
		*pValue = *pMin;
	if ( pMax && !( *pValue < *pMax ) )
		*pValue = *pMax;
}

template <typename T> void ClampComponents( T *pValue, const T *pMin, const T *pMax, size_t nCount )
{
	for ( size_t i = 0; i < nCount; ++i )
		ClampOne( pValue + i, pMin ? pMin + i : nullptr, pMax ? pMax + i : nullptr );
}

void ClampValue( int16_t nType, ConVarValue_t *pValue, const ConVarValue_t *pMin, const ConVarValue_t *pMax )
{
	if ( !pMin && !pMax )
		return;
#define ZELTO_CLAMP_MEMBER( member ) ClampOne( &pValue->member, pMin ? &pMin->member : nullptr, pMax ? &pMax->member : nullptr )
#define ZELTO_CLAMP_FLOATS( member, n ) \
	ClampComponents( &pValue->member.x, pMin ? &pMin->member.x : nullptr, pMax ? &pMax->member.x : nullptr, n )
	switch ( nType )
	{
	case CONVAR_TYPE_INT16: ZELTO_CLAMP_MEMBER( m_i16Value ); break;
	case CONVAR_TYPE_UINT16: ZELTO_CLAMP_MEMBER( m_u16Value ); break;
	case CONVAR_TYPE_INT32: ZELTO_CLAMP_MEMBER( m_i32Value ); break;
	case CONVAR_TYPE_UINT32: ZELTO_CLAMP_MEMBER( m_u32Value ); break;
	case CONVAR_TYPE_INT64: ZELTO_CLAMP_MEMBER( m_i64Value ); break;
	case CONVAR_TYPE_UINT64: ZELTO_CLAMP_MEMBER( m_u64Value ); break;
	case CONVAR_TYPE_FLOAT32: ZELTO_CLAMP_MEMBER( m_fl32Value ); break;
	case CONVAR_TYPE_FLOAT64: ZELTO_CLAMP_MEMBER( m_fl64Value ); break;
	case CONVAR_TYPE_COLOR:
		ClampComponents( &pValue->m_Color.r, pMin ? &pMin->m_Color.r : nullptr, pMax ? &pMax->m_Color.r : nullptr, 4 );
		break;
	case CONVAR_TYPE_VECTOR2: ZELTO_CLAMP_FLOATS( m_vec2Value, 2 ); break;
	case CONVAR_TYPE_VECTOR3: ZELTO_CLAMP_FLOATS( m_vec3Value, 3 ); break;
	case CONVAR_TYPE_VECTOR4: ZELTO_CLAMP_FLOATS( m_vec4Value, 4 ); break;
	case CONVAR_TYPE_QANGLE: ZELTO_CLAMP_FLOATS( m_angValue, 3 ); break;
	default: break; // bool and string have no order
	}
#undef ZELTO_CLAMP_MEMBER
#undef ZELTO_CLAMP_FLOATS
}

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
	pWords->clear();
	*pArgsStart = strlen( pLine );
	const char *p = pLine;
	for ( ;; )
	{
		while ( *p && IsBlank( *p ) )
			++p;
		if ( pWords->size() == 1 )
			*pArgsStart = size_t( p - pLine );
		if ( !*p )
			return;
		std::string word;
		if ( *p == '"' )
		{
			++p;
			while ( *p && *p != '"' )
				word += *p++;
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

CConsoleService::CConsoleService() = default;
CConsoleService::~CConsoleService() = default;

void CConsoleService::Log( ConsoleServiceEvent_t::Kind_t nKind, const char *pName, uint64_t nHandle, uint64_t nModuleId )
{
	m_Events.push_back( { nKind, pName ? pName : "", nHandle, nModuleId, m_nBatchDepth } );
}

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
	bool bValid = IsValidName( creation.m_pszName ) && setup.m_nTypeIndex >= 0 && setup.m_nTypeIndex < CONVAR_TYPE_COUNT &&
		m_ConVars.size() < CONVAR_HANDLE_INVALID;
	if ( !bValid || IsNameTaken( creation.m_pszName ) || IsRefused( creation.m_pszName ) )
	{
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
	pEntry->m_Setup.m_DefaultValue.m_pszString = nullptr;
	if ( setup.m_nTypeIndex == CONVAR_TYPE_STRING )
		pEntry->m_Setup.m_MinValue = pEntry->m_Setup.m_MaxValue = ConVarValue_t{};

	ConVarData_t &data = pEntry->m_Data;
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
		ClampValue( setup.m_nTypeIndex, &data.m_Value, setup.m_bHasMin ? &setup.m_MinValue : nullptr,
			setup.m_bHasMax ? &setup.m_MaxValue : nullptr );
	}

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
	Log( ConsoleServiceEvent_t::UNREGISTER_CONVAR, m_ConVars[ nHandle ]->m_Name.c_str(), nHandle, m_ConVars[ nHandle ]->m_nModuleId );
	m_ConVars[ nHandle ].reset();
}

void CConsoleService::SetBatchRegistration( bool bBegin )
{
	if ( bBegin )
	{
		++m_nBatchDepth;
		Log( ConsoleServiceEvent_t::BATCH_BEGIN, nullptr, CONVAR_HANDLE_INVALID, 0 );
	}
	else
	{
		Log( ConsoleServiceEvent_t::BATCH_END, nullptr, CONVAR_HANDLE_INVALID, 0 );
		if ( m_nBatchDepth > 0 )
			--m_nBatchDepth;
	}
}

ConVarData_t *CConsoleService::FindConVarData( int32_t nHandleIndex, int16_t nTypeIndex )
{
	if ( nHandleIndex < 0 || size_t( nHandleIndex ) >= m_ConVars.size() || !m_ConVars[ nHandleIndex ] )
		return nullptr;
	ConVarData_t &data = m_ConVars[ nHandleIndex ]->m_Data;
	if ( nTypeIndex != CONVAR_TYPE_INVALID && nTypeIndex != data.m_nTypeIndex )
		return nullptr;
	return &data;
}

uint64_t CConsoleService::RegisterConCommand( const ConCommandCreation_t &creation, uint64_t nModuleId )
{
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

const char *CConsoleService::GetConCommandHelpText( uint64_t nHandle )
{
	if ( nHandle >= m_ConCommands.size() || !m_ConCommands[ nHandle ] )
		return "";
	return m_ConCommands[ nHandle ]->m_Help.c_str();
}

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

bool CConsoleService::GetConVarValueText( const char *pName, std::string *pText )
{
	ConVarEntry_t *pEntry = FindConVarEntry( pName );
	if ( !pEntry )
		return false;
	*pText = FormatValue( pEntry->m_Data.m_nTypeIndex, pEntry->m_Data.m_Value );
	return true;
}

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
		ClampValue( data.m_nTypeIndex, &value, setup.m_bHasMin ? &setup.m_MinValue : nullptr, setup.m_bHasMax ? &setup.m_MaxValue : nullptr );
		bChanged = memcmp( &value, &data.m_Value, sizeof( value ) ) != 0;
		data.m_Value = value;
	}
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
	if ( !ParseValue( pEntry->m_Data.m_nTypeIndex, pText, &value, &stringValue ) )
		return false;
	SetValue( *pEntry, value, stringValue );
	return true;
}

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
	while ( !argsText.empty() && IsBlank( argsText.back() ) )
		argsText.pop_back();

	uint64_t nCommand = FindConCommand( words[ 0 ].c_str() );
	if ( nCommand != CONCOMMAND_HANDLE_INVALID )
	{
		std::vector<const char *> args;
		args.reserve( words.size() );
		for ( const std::string &word : words )
			args.push_back( word.c_str() );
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
		Msg( "%s = %s\n", pVar->m_Name.c_str(), FormatValue( pVar->m_Data.m_nTypeIndex, pVar->m_Data.m_Value ).c_str() );
		return CONSOLE_EXEC_OK;
	}
	// A string takes its text as one quoted word when it was quoted, otherwise the whole rest of the line.
	const char *pValueText = pVar->m_Data.m_nTypeIndex == CONVAR_TYPE_STRING && words.size() == 2 ? words[ 1 ].c_str() : argsText.c_str();
	return SetConVarValueFromText( pVar->m_Name.c_str(), pValueText ) ? CONSOLE_EXEC_OK : CONSOLE_EXEC_BAD_VALUE;
}

std::string CConsoleService::GetCommandName( const char *pLine )
{
	std::vector<std::string> words;
	size_t nArgsStart;
	TokenizeCommandLine( pLine ? pLine : "", &words, &nArgsStart );
	return words.empty() ? std::string() : words[ 0 ];
}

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
