/*
 * Walks the registration lists and the console's event log and turns them into one text of titled
 * sections. Each binding or signature record becomes a line through Signature, Parameters and
 * TypeText; the lines gather in a container per section, and Section sorts and appends them.
 * Function binding nodes are read before cell class nodes, because the second pass uses the names
 * gathered by the first to tell a cell class from a domain class and to avoid listing a hook
 * twice.
 */
#include "module_listing.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/console_service.h"
#include "host_domain.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/function_binding.h"

namespace
{

std::string TypeText( const CZeltoValueFullType &type )
{
	CBufferStringN<64> text;
	type.ToText( text );
	return text.Get();
}

// Joins the entries as "name: type", separated by ", ". A null getter or an empty list gives an
// empty string, which Signature relies on to write "()" or to leave out the "->" part.
std::string Parameters( ZeltoBindingParamGetterFn_t pfnGet, bool bDefaults )
{
	const ZeltoBindingParamList_t list = pfnGet ? pfnGet() : ZeltoBindingParamList_t{ 0, nullptr };
	std::string text;
	for ( int32_t i = 0; i < list.m_nCount && list.m_pParams; ++i )
	{
		const ZeltoBindingParam_t &param = list.m_pParams[ i ];
		text += std::string( i ? ", " : "" ) + param.m_Name.m_pText + ": " + TypeText( param.m_Type );
		if ( bDefaults && !param.m_DefaultValue.IsEmpty() )
		{
			const std::string value = HostValueText( param.m_DefaultValue );
			// Only string defaults are quoted, so the text 1 reads differently from the number 1.
			text += " = " + ( param.m_Type.m_nType == ZVAL_STRING ? "\"" + value + "\"" : value );
		}
	}
	return text;
}

// "Name( a: ZVAL_INT = 1 ) -> retval: ZVAL_FLOAT"; a dynamic signature names its arguments at each call.
template <typename Record> std::string Signature( const Record &record, bool bDynamic )
{
	// For a dynamic signature the argument getter is not called at all. Record may be a binding or
	// a signature record, since both have the fields used here.
	const std::string parameters = bDynamic ? "any named arguments" : Parameters( record.m_pfnGetArgs, true );
	std::string text = std::string( record.m_pszBindingName ) + ( parameters.empty() ? "()" : "( " + parameters + " )" );
	// Results are listed without defaults.
	const std::string results = Parameters( record.m_pfnGetOutputs, false );
	if ( !results.empty() )
		text += " -> " + results;
	return text;
}

// Takes the lines by value, so sorting leaves the caller's list as it was. The title is written
// even when there are no lines.
void Section( std::string &out, const char *pszTitle, std::vector<std::string> lines )
{
	std::sort( lines.begin(), lines.end() );
	out += std::string( pszTitle ) + ":\n";
	for ( const std::string &line : lines )
		out += line + "\n";
}

} // namespace

std::string HostModuleListing( CConsoleService &console )
{
	std::vector<std::string> domains;
	for ( const ZeltoDomainDescriptor_t *pDomain = ZeltoGetDomainListHead(); pDomain; pDomain = pDomain->m_pNext )
		domains.push_back( std::string( "  " ) + pDomain->m_pszName + " (\"" + pDomain->m_pszDisplayName + "\", cursors " + pDomain->m_pszCursorClass + ")" );

	// Cell classes: the classes of the inflow tables, and the standard cells that are entered rather than invoked.
	std::map<std::string, std::vector<std::string>> cells;
	std::vector<std::string> functions, events;
	std::map<std::string, std::string> hooks; // by name: a domain class lists its hooks by signature, or by name only
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		const std::string domain = std::string( "[" ) + pNode->m_pszDomain + "] ";
		const bool bCell = pNode->m_nKind == ZELTO_BINDING_TABLE_KIND_CELL;
		// Indexing the map creates the entry, so a cell class with no bindings is still listed by
		// name, and the count() in the class node pass finds it. The pointer stays valid while
		// other classes are added, as map elements do not move.
		std::vector<std::string> *pCell = bCell ? &cells[ pNode->m_pszClassName ] : nullptr;
		for ( int32_t i = 0; i < pNode->m_nBindingCount; ++i )
		{
			const ZeltoFunctionBinding_t &binding = pNode->m_pBindings[ i ];
			const std::string signature = Signature( binding, binding.m_bDynamicSignature != 0 );
			if ( pCell )
				pCell->push_back( "    inflow " + signature );
			else
				functions.push_back( "  " + domain + signature );
		}
		// Signatures describe what a graph is entered by: a cell's outflows, a domain instance's hooks, a library's events.
		for ( int32_t i = 0; i < pNode->m_nSignatureCount; ++i )
		{
			const std::string signature = Signature( pNode->m_pSignatures[ i ], false );
			if ( pCell )
				pCell->push_back( "    outflow " + signature );
			else if ( pNode->m_bDomainClass )
				hooks[ pNode->m_pSignatures[ i ].m_pszBindingName ] = "  " + domain + signature;
			else
				events.push_back( "  " + domain + signature );
		}
	}
	// A class node's signatures: a cell class's outflows, or the hooks and events a domain's graphs are entered by.
	for ( const ZeltoCellClassRegistration_t *pNode = ZeltoGetCellClassRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		// A class counts as a domain class only if the binding pass did not enter it in cells and
		// the lowest bit of m_nFlags is clear. Running this loop before the binding loop would
		// file cell classes without that bit under hooks.
		const bool bDomainClass = !cells.count( pNode->m_pszClassName ) && !( pNode->m_nFlags & 1 );
		std::vector<std::string> *pCell = bDomainClass ? nullptr : &cells[ pNode->m_pszClassName ];
		for ( int32_t i = 0; i < pNode->m_nSignatureCount && pNode->m_pSignatures; ++i )
		{
			const ZeltoFunctionBindingSignature_t &record = pNode->m_pSignatures[ i ];
			const std::string signature = Signature( record, false );
			if ( pCell )
				pCell->push_back( "    outflow " + signature );
			else if ( !hooks.count( record.m_pszBindingName ) )
				hooks[ record.m_pszBindingName ] = std::string( "  [" ) + pNode->m_pszInstanceClassName + "] " + signature;
		}
	}
	std::vector<std::string> cellLines;
	for ( auto &[ name, entries ] : cells )
	{
		// Both passes can give the same outflow, and std::unique drops only neighbouring
		// duplicates, so the sort has to come first. It also puts "inflow" lines ahead of
		// "outflow" lines.
		std::sort( entries.begin(), entries.end() );
		entries.erase( std::unique( entries.begin(), entries.end() ), entries.end() );
		// The class name and its entries form one string with inner line breaks, so the sort in
		// Section moves the whole block and never parts a class from its entries.
		std::string text = "  " + name;
		for ( const std::string &entry : entries )
			text += "\n" + entry;
		cellLines.push_back( text );
	}

	std::vector<std::string> commands, variables;
	for ( const ConsoleServiceEvent_t &event : console.GetEventLog() )
	{
		if ( event.m_nKind == ConsoleServiceEvent_t::REGISTER_CONCOMMAND )
		{
			const char *pszHelp = console.GetConCommandHelpText( event.m_nHandle );
			commands.push_back( "  " + event.m_Name + ( pszHelp && *pszHelp ? std::string( ": " ) + pszHelp : "" ) );
		}
		else if ( event.m_nKind == ConsoleServiceEvent_t::REGISTER_CONVAR )
		{
			std::string value;
			// The log supplies the name only; the value is asked of the console now, at listing
			// time.
			console.GetConVarValueText( event.m_Name.c_str(), &value );
			const ConVarData_t *pData = console.FindConVar( event.m_Name.c_str() );
			const char *pszHelp = pData ? pData->m_pszHelpString : nullptr;
			variables.push_back( "  " + event.m_Name + " = " + value + ( pszHelp && *pszHelp ? std::string( ": " ) + pszHelp : "" ) );
		}
	}

	std::string out;
	Section( out, "domains", domains );
	Section( out, "cell classes", cellLines );
	Section( out, "functions", functions );
	// The map hands out lines in order of hook name, but Section sorts them again by their full
	// text, so they end up ordered by the bracketed label first and then by name.
	std::vector<std::string> hookLines;
	for ( const auto &[ name, line ] : hooks )
		hookLines.push_back( line );
	Section( out, "graph hooks", hookLines );
	Section( out, "events", events );
	Section( out, "console commands", commands );
	Section( out, "console variables", variables );
	return out;
}
