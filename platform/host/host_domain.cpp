// The host's base domain and its method calls from the command line.
#include "host_domain.h"

#include <cctype>
#include <cerrno>
#include <climits>

#include <cstdlib>
#include <memory>

#include "float_text.h"
#include "foundation/documents/ov3_node.h"
#include "kovo0/ov3_file.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/variant.h"

namespace
{

// The host's instances: of the base domain, on the base clock.
class CHostBaseDomainInstance final : public CBaseZeltoGraphInstance
{
public:
	// Matches the name HostMakeInstance accepts for its fallback, so a graph written for
	// "BaseDomain" meets an instance that reports the same domain.
	const char *GetDomainName() const override { return "BaseDomain"; }
};

std::string TypeText( const CZeltoValueFullType &type )
{
	CBufferStringN<64> text;
	type.ToText( text );
	return text.Get();
}

} // namespace

// The reason is filled in only for a number out of range; for any other refusal it stays as the
// caller passed it, and nOut is written only on success.
bool HostParseInt32( const std::string &text, int32_t &nOut, std::string &reason )
{
	// strtoll would skip leading blanks; trailing ones it leaves, and both are refused alike.
	if ( text.empty() || isspace( static_cast<unsigned char>( text[ 0 ] ) ) )
		return false;
	// Decimal unless "0x" says otherwise: a leading zero is no octal prefix here ("010" is ten).
	const size_t nDigits = text[ 0 ] == '-' || text[ 0 ] == '+' ? 1 : 0;
	// The test looks past a sign, so "-0x10" is read in base 16 and gives -16. A bare "0x" also
	// picks base 16, but strtoll then stops at the "x" and the text is refused below.
	const bool bHex = text.size() > nDigits + 1 && text[ nDigits ] == '0' && ( text[ nDigits + 1 ] == 'x' || text[ nDigits + 1 ] == 'X' );
	// strtoll sets errno on overflow but does not clear it on success, so an old value would look
	// like a range error.
	errno = 0;
	char *pEnd = nullptr;
	const long long n = strtoll( text.c_str(), &pEnd, bHex ? 16 : 10 );
	// Anything left over refuses the text: "12a" stops at "a", and a lone "-" converts nothing and
	// leaves the end at its start.
	if ( *pEnd != '\0' )
		return false;
	// errno catches what does not fit a long long, the comparisons what fits there but not in 32
	// bits. "0xFFFFFFFF" reads as 4294967295 and is refused, not wrapped to -1.
	if ( errno != 0 || n < INT32_MIN || n > INT32_MAX )
	{
		reason = "an int is 32 bits, from -2147483648 to 2147483647";
		return false;
	}
	nOut = int32_t( n );
	return true;
}

namespace
{

// A command-line text as a value of the parameter's type; false when it is not one, with the reason when there is
// more to say than that.
bool ParseArgument( const std::string &text, const CZeltoValueFullType &type, CZeltoVariant &out, std::string &reason )
{
	switch ( type.m_nType )
	{
	case ZVAL_BOOL:
	{
		// The words match in any case and the digits only as a single "1" or "0", so "TRUE" is
		// taken while "yes" and "01" are refused.
		const bool bTrue = V_stricmp_fast( text.c_str(), "true" ) == 0 || text == "1";
		const bool bFalse = V_stricmp_fast( text.c_str(), "false" ) == 0 || text == "0";
		if ( !bTrue && !bFalse )
			return false;
		out.SetType( type );
		*static_cast<bool *>( out.GetDataPointer() ) = bTrue;
		return true;
	}
	case ZVAL_INT:
	{
		int32_t n;
		if ( !HostParseInt32( text, n, reason ) )
			return false;
		out.SetInt( n );
		return true;
	}
	case ZVAL_FLOAT:
	{
		float fl;
		if ( !HostParseFloat( text, fl ) )
		{
			// The second parse only explains the refusal: a text that reads as a double but not as
			// a float is a number, so the message can speak of size.
			double fl64 = 0.0;
			if ( HostParseDouble( text, fl64 ) )
				reason = "a float is single precision, at most 3.4028235e38 in size";
			return false;
		}
		out.SetFloat( fl );
		return true;
	}
	case ZVAL_STRING:
		// Every text is a valid string, the empty one too, so this case never refuses.
		out.SetString( text.c_str() );
		return true;
	default:
	{
		// Other kinds take what their conversion from a text makes of it.
		CZeltoVariant source;
		// The text becomes a string variant first, and the type is refused before any conversion
		// when no converter leads from a string to it.
		source.SetString( text.c_str() );
		if ( !ZeltoFindValueConverter( source.GetType(), type, false ) )
			return false;
		out.ConvertFrom( type, source );
		return true;
	}
	}
}

// Builds the form used in error messages, such as "Move( x: T, y: T ) -> T", where T stands for a
// type's text. The arrow is left out for a void return.
std::string MethodSignature( const CZeltoCell_Inflow_Method &method )
{
	std::string text = method.m_MethodName.String();
	text += "(";
	// The blanks inside the parentheses come with the first and last parameter, so a method
	// without parameters reads "Name()".
	for ( int i = 0; i < method.m_Args.Count(); ++i )
		text += std::string( i ? ", " : " " ) + method.m_Args[ i ].m_Name.m_pText + ": " + TypeText( method.m_Args[ i ].m_Type ) + ( i + 1 == method.m_Args.Count() ? " " : "" );
	text += ")";
	if ( method.m_ReturnType.m_nType != ZVAL_VOID )
		text += " -> " + TypeText( method.m_ReturnType );
	return text;
}

std::string MethodList( const CZeltoGraphDef &def )
{
	std::string list;
	for ( const CZeltoCell_Base *pCell : def.m_Cells )
	{
		// The cell list may hold null entries and cells of other kinds; the static_cast is valid
		// only after IsA has confirmed the class.
		if ( pCell && pCell->IsA( "CZeltoCell_Inflow_Method" ) )
			list += std::string( list.empty() ? "" : ", " ) + static_cast<const CZeltoCell_Inflow_Method *>( pCell )->m_MethodName.String();
	}
	return list.empty() ? "none" : list;
}

} // namespace

// The module is asked first, so a domain it makes instances of wins over the host's fallback. The
// caller owns the result and has to pass it to HostInitInstance before running anything on it.
std::unique_ptr<CBaseZeltoGraphInstance> HostMakeInstance( IZeltoSystem &system, const CZeltoGraphDef &def, std::string &error )
{
	// The domain's own instances when a loader of the module makes them, else the host's base domain.
	const char *pszDomain = def.m_DomainIdentifier.String();
	std::unique_ptr<CBaseZeltoGraphInstance> pInstance( system.CreateDomainInstance( pszDomain ) );
	if ( pInstance )
		return pInstance;
	// A definition with no domain name counts as a base domain graph, and the name is compared
	// without regard to case.
	if ( !def.m_DomainIdentifier.IsEmpty() && V_stricmp_fast( pszDomain, "BaseDomain" ) != 0 )
	{
		error = std::string( "its domain \"" ) + pszDomain + "\" is not one the host can make instances of (the host has \"BaseDomain\")";
		return nullptr;
	}
	return std::make_unique<CHostBaseDomainInstance>();
}

bool HostInitInstance( IZeltoSystem &system, CBaseZeltoGraphInstance &instance, ResourceBinding_t &resource, std::string &error )
{
	CStrongHandle hDef( &resource );
	CZeltoGraphLoadContext context;
	if ( system.RestoreGraphInstance( &instance, hDef, &context ) )
		return true;
	// The definition is looked at only to word the message, so a resource without data gives an
	// empty domain name here instead of a crash.
	const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( resource.m_pData );
	const char *pszDomain = pDef ? pDef->m_DomainIdentifier.String() : nullptr;
	error = std::string( "an instance of domain \"" ) + ( pszDomain ? pszDomain : "" ) + "\" does not take the graph";
	return false;
}

// Checks run from the cheapest to the most specific: the name, the number of arguments, then each
// text. On a refusal the frame may already hold the earlier arguments, so it is usable only when a
// method comes back. The returned pointer belongs to the definition.
const CZeltoCell_Inflow_Method *HostPrepareMethodCall( const CZeltoGraphDef &def, const std::string &methodName, const std::vector<std::string> &arguments,
	CZeltoArgumentFrame &frame, std::string &error )
{
	const CZeltoCell_Inflow_Method *pMethod = def.FindMethodCell( ZeltoSymbol_t( methodName.c_str() ) );
	if ( !pMethod )
	{
		error = "it has no method \"" + methodName + "\" (its methods: " + MethodList( def ) + ")";
		return nullptr;
	}
	const int nParameters = pMethod->m_Args.Count();
	// The count must match exactly; parameter defaults are not filled in on this path.
	if ( int( arguments.size() ) != nParameters )
	{
		error = MethodSignature( *pMethod ) + " takes " + std::to_string( nParameters ) + " argument" + ( nParameters == 1 ? "" : "s" ) + ", " +
			std::to_string( arguments.size() ) + " given";
		return nullptr;
	}
	for ( int i = 0; i < nParameters; ++i )
	{
		const CZeltoRuntimeMethodArg &parameter = pMethod->m_Args[ i ];
		CZeltoVariant value;
		std::string reason;
		if ( !ParseArgument( arguments[ size_t( i ) ], parameter.m_Type, value, reason ) )
		{
			// Arguments are numbered from 1 in the message, and the reason follows only when the
			// parser had one.
			error = std::string( "argument " ) + std::to_string( i + 1 ) + " (" + parameter.m_Name.m_pText + ": " + TypeText( parameter.m_Type ) +
				") cannot be \"" + arguments[ size_t( i ) ] + "\"" + ( reason.empty() ? "" : ": " + reason );
			return nullptr;
		}
		// The frame gets the declared type along with the value, under both the parameter's name
		// and its position.
		frame.SetArgument( parameter.m_Name, i, value, parameter.m_Type );
	}
	return pMethod;
}

// The value is saved into a document node, and the node's type then picks the way it is written.
// If no way applies, the text is empty.
std::string HostValueText( const CZeltoVariant &value )
{
	Orvane3 node;
	node.InitNull();
	ZeltoSaveVariantToOV3( value, node );
	CBufferStringN<256> text;
	std::string result;
	const uint8_t nType = node.GetType();
	if ( nType == OV3_TYPE_DOUBLE )
		result = HostDoubleText( node.GetDouble() );
	else if ( ( nType == OV3_TYPE_ARRAY_FLOAT32 || nType == OV3_TYPE_ARRAY_FLOAT64 ) && node.GetPackedCount() <= 4 )
	{
		// A vector or an angle: its components, one blank between them.
		const void *pValues = node.GetPackedArrayData( nullptr, nullptr );
		// The node's type tells the element size, so the raw data has to be cast to match it.
		// Three floats 1, 2 and 3 come out as "1 2 3"; packed arrays of more than four elements
		// take the general routes below.
		for ( uint32_t i = 0; i < node.GetPackedCount(); ++i )
		{
			result += i ? " " : "";
			result += nType == OV3_TYPE_ARRAY_FLOAT32 ? HostFloatText( static_cast<const float *>( pValues )[ i ] )
													  : HostDoubleText( static_cast<const double *>( pValues )[ i ] );
		}
	}
	// Other values in their one-line text; values without one (arrays, tables) in the document text, which writes
	// floats in their shortest form too.
	else if ( node.ToText( text, 0 ) )
		result = text.Get();
	else if ( SaveOV3Text_NoHeader( &node, &text ) )
		result = text.Get();
	// The node holds the saved value until it is released, so this comes after the last read of
	// its data.
	node.ReleaseValue();
	return result;
}

// Each step fills m_Error and returns early when it fails, leaving m_bSucceeded false. The
// instance lives only for this call, and the resource must stay loaded throughout, since the
// method cell points into its definition.
HostCallResult_t HostCallMethod( IZeltoSystem &system, ResourceBinding_t &resource, const std::string &methodName,
	const std::vector<std::string> &arguments )
{
	HostCallResult_t result;
	const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( resource.m_pData );
	if ( !pDef )
	{
		result.m_Error = "the resource holds no graph";
		return result;
	}

	std::unique_ptr<CBaseZeltoGraphInstance> pInstance = HostMakeInstance( system, *pDef, result.m_Error );
	if ( !pInstance )
		return result;

	CZeltoArgumentFrame frame;
	const CZeltoCell_Inflow_Method *pMethod = HostPrepareMethodCall( *pDef, methodName, arguments, frame, result.m_Error );
	if ( !pMethod )
		return result;

	// Initialising waits until the arguments have parsed, so a mistyped argument is refused before
	// the graph is set up.
	if ( !HostInitInstance( system, *pInstance, resource, result.m_Error ) )
		return result;
	// An entry chunk of -1 marks a method without code, and there is nothing to hand to Run.
	if ( pMethod->m_EntryChunk == -1 )
	{
		result.m_Error = "method \"" + methodName + "\" has no code";
		return result;
	}

	// The cursor is run here rather than through the instance's CallMethod, which hands nothing back: the host wants
	// the value and how the run ended.
	CZeltoVariant value;
	ZeltoCursorRunArgs_t args;
	// The run works through pointers to these locals, so the frame and the value have to outlive
	// Run.
	args.m_pArguments = &frame;
	args.m_pResult = &value;
	args.m_pRegisterMap = &pMethod->m_RegisterMap;
	CZeltoExecCursor *pCursor = pInstance->CreateCursor( nullptr );
	// The outcome is read from the control storage after the run, so the storage is made sure of
	// beforehand.
	pCursor->EnsureControlStorage();
	pCursor->Run( pMethod->m_EntryChunk, 0, &args );
	if ( pCursor->IsYielded() )
	{
		result.m_Error = "method \"" + methodName + "\" waits (its cursor yielded); a single call from the command line cannot wait for it";
		return result; // the instance deletes the waiting cursor when it goes
	}
	// Copied out before the cursor is deleted, because the storage is reached through the cursor.
	const ZeltoCursorExecResult_t nEnd = ZeltoCursorExecResult_t( pCursor->GetControlStorage()->m_nLastResult );
	pCursor->RetireAndDelete();
	if ( nEnd != ZeltoCursorExecResult_t::Succeeded )
	{
		result.m_Error = std::string( "method \"" ) + methodName + "\" " + ( nEnd == ZeltoCursorExecResult_t::Canceled ? "was canceled" : "failed" );
		return result;
	}

	result.m_bSucceeded = true;
	// A method without a result leaves the value void; the call still succeeds, with m_bHasResult
	// false so that nothing is taken for an empty result.
	if ( value.GetType().m_nType != ZVAL_VOID )
	{
		result.m_Result = HostValueText( value );
		result.m_bHasResult = true;
	}
	return result;
}
