/*
 * Compares a loaded graph definition with the document it came from and reports where the two
 * differ. HostWarnAboutDefinition reads the resource file again, parses its DATA block into an
 * arena and hands the root node to HostCheckDefinition, which builds the warnings. That check
 * makes two passes: instructions are paired with their document nodes by index, then the argument
 * and result names of each invoke are looked up in the parameter lists of the bound function. The
 * small node helpers accept null, so a missing member reads as absent or empty and ends a loop
 * instead of needing a check at each step.
 */
#include "definition_check.h"

#include <cstring>

#include "foundation/documents/ov3_arena.h"
#include "host_files.h"
#include "host_messages.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/strtools.h"
#include "kovo0/utlbuffer.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/instruction_table.h"

namespace
{

// The member of a table, by its exact name; null when the node is no table or has none.
const Orvane3 *Member( const Orvane3 *pNode, const char *pszName )
{
	// Taking null here lets calls be nested: a missing outer member simply makes the inner lookup
	// null too.
	if ( !pNode || !pNode->IsTable() )
		return nullptr;
	for ( int i = 0; i < pNode->GetMemberCount(); ++i )
	{
		if ( strcmp( pNode->GetMemberNameText( i ), pszName ) == 0 )
			return pNode->GetMemberNode( i );
	}
	return nullptr;
}

// A null node or one of another kind counts as empty, so loops bounded by this never reach Element
// with it.
int ArrayCount( const Orvane3 *pNode ) { return pNode && pNode->IsGenericArray() ? pNode->GetArrayCount() : 0; }

// Has no check of its own: the caller must have a non-null array and an index below ArrayCount.
const Orvane3 *Element( const Orvane3 *pNode, int i ) { return const_cast<Orvane3 *>( pNode )->GetArrayElement( i ); }

// The code the document wrote, as text ("" when it wrote none).
std::string WrittenCode( const Orvane3 *pCode )
{
	if ( !pCode || pCode->IsNull() )
		return "";
	if ( pCode->IsString() )
		return pCode->GetString();
	// A code written as a number is turned into its name, so that it compares equal to the loaded
	// code's name however the document spelled it. A number without a name stays in decimal
	// digits.
	const char *pszName = ZeltoInstructionCodeName( ZeltoInstructionCode_t( pCode->GetInt() ) );
	return pszName ? pszName : std::to_string( pCode->GetInt() );
}

bool HasParameter( const ZeltoBindingParamList_t &params, const char *pszName )
{
	// A list with a count but a null array is treated as having no parameters.
	for ( int32_t i = 0; i < params.m_nCount && params.m_pParams; ++i )
	{
		// Case is ignored here, unlike in Member and FindBinding, because the loader matches
		// parameter names that way; an exact compare would warn about names that do work.
		if ( V_stricmp_fast( params.m_pParams[ i ].m_Name.m_pText, pszName ) == 0 )
			return true;
	}
	return false;
}

std::string ParameterNames( const ZeltoBindingParamList_t &params )
{
	std::string names;
	// The separator is added from the second name on: two parameters "a" and "b" give "a, b".
	for ( int32_t i = 0; i < params.m_nCount && params.m_pParams; ++i )
		names += std::string( names.empty() ? "" : ", " ) + params.m_pParams[ i ].m_Name.m_pText;
	return names.empty() ? "none" : names;
}

// The names of one side of an invoke's register map that no parameter of that side has.
void CheckNames( const Orvane3 *pNames, const ZeltoBindingParamList_t &params, const std::string &where, const char *pszSide, const char *pszMember,
	const std::string &path, std::vector<std::string> &warnings )
{
	if ( !pNames || !pNames->IsTable() )
		return;
	for ( int i = 0; i < pNames->GetMemberCount(); ++i )
	{
		const char *pszName = pNames->GetMemberNameText( i );
		if ( !HasParameter( params, pszName ) )
			warnings.push_back( where + ": " + pszSide + " \"" + pszName + "\" matches no parameter (its " + pszSide + "s: " + ParameterNames( params ) +
				") (" + path + ".m_RegisterMap." + pszMember + "." + pszName + ")" );
	}
}

// The binding of that exact name among the module's registrations (the static tables the host carries a copy of:
// they are the same in every copy of the module); null for a name none has.
const ZeltoFunctionBinding_t *FindBinding( const char *pszName )
{
	// Walks the linked list of registrations and each one's table; the first binding with the name
	// wins.
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		for ( int32_t i = 0; i < pNode->m_nBindingCount; ++i )
		{
			if ( strcmp( pNode->m_pBindings[ i ].m_pszBindingName, pszName ) == 0 )
				return &pNode->m_pBindings[ i ];
		}
	}
	return nullptr;
}

} // namespace

std::vector<std::string> HostCheckDefinition( const CZeltoGraphDef &def, const Orvane3 &document )
{
	std::vector<std::string> warnings;
	const Orvane3 *pChunks = Member( &document, "m_Chunks" );
	// Both counts bound the loop, since chunk c of the document is compared with chunk c of the
	// definition and either side may be shorter.
	for ( int c = 0; c < ArrayCount( pChunks ) && c < def.m_Chunks.Count(); ++c )
	{
		const CZelto_Chunk *pChunk = def.m_Chunks[ c ];
		const Orvane3 *pInstructions = Member( Element( pChunks, c ), "m_Instructions" );
		for ( int i = 0; pChunk && i < ArrayCount( pInstructions ) && i < pChunk->m_Instructions.Count(); ++i )
		{
			const ZeltoInstructionCode_t nLoaded = pChunk->m_Instructions[ i ].m_nCode;
			// Any other loaded code is passed over: only these two can show that the loader
			// dropped what was written.
			if ( nLoaded != ZeltoInstructionCode_t::NOP && nLoaded != ZeltoInstructionCode_t::INVALID )
				continue;
			const std::string written = WrittenCode( Member( Element( pInstructions, i ), "m_nCode" ) );
			const char *pszLoaded = ZeltoInstructionCodeName( nLoaded );
			// A document that itself wrote this code got what it asked for, so there is nothing to
			// report.
			if ( written == pszLoaded )
				continue;
			const std::string path = "m_Chunks[" + std::to_string( c ) + "].m_Instructions[" + std::to_string( i ) + "].m_nCode";
			// For chunk 0, instruction 2 with the written code "X", the text starts: chunk 0,
			// instruction 2: "X" loaded as, and ends with the path
			// m_Chunks[0].m_Instructions[2].m_nCode. An empty written code reads as "no code",
			// without quotes.
			warnings.push_back( "chunk " + std::to_string( c ) + ", instruction " + std::to_string( i ) + ": " +
				( written.empty() ? std::string( "no code" ) : "\"" + written + "\"" ) + " loaded as " + pszLoaded +
				( nLoaded == ZeltoInstructionCode_t::NOP ? ", which does nothing (the loader could not use it)" : "" ) + " (" + path + ")" );
		}
	}

	// Argument names as the loader matches them: against the bound function of that name, ignoring case.
	const Orvane3 *pInvokes = Member( &document, "m_InvokeBindings" );
	for ( int k = 0; k < ArrayCount( pInvokes ); ++k )
	{
		const Orvane3 *pInvoke = Element( pInvokes, k );
		const Orvane3 *pName = Member( pInvoke, "m_FuncName" );
		const ZeltoFunctionBinding_t *pBinding = pName && pName->IsString() ? FindBinding( pName->GetString() ) : nullptr;
		// Without a binding there is no parameter list to compare with, and a dynamic signature
		// has no fixed one, so neither kind is checked.
		if ( !pBinding || pBinding->m_bDynamicSignature )
			continue;
		const Orvane3 *pChunk = Member( pInvoke, "m_nSrcChunk" );
		const Orvane3 *pInstruction = Member( pInvoke, "m_nSrcInstruction" );
		// A source chunk or instruction the document leaves out is shown as -1.
		const std::string where = "chunk " + std::to_string( pChunk ? pChunk->GetInt() : -1 ) + ", instruction " +
			std::to_string( pInstruction ? pInstruction->GetInt() : -1 ) + ": invoke of \"" + pBinding->m_pszBindingName + "\"";
		const std::string path = "m_InvokeBindings[" + std::to_string( k ) + "]";
		// A binding without a getter gets an empty list, so each name written on that side is
		// reported, with "none" as the known parameters.
		const ZeltoBindingParamList_t args = pBinding->m_pfnGetArgs ? pBinding->m_pfnGetArgs() : ZeltoBindingParamList_t{ 0, nullptr };
		const ZeltoBindingParamList_t results = pBinding->m_pfnGetOutputs ? pBinding->m_pfnGetOutputs() : ZeltoBindingParamList_t{ 0, nullptr };
		const Orvane3 *pMap = Member( pInvoke, "m_RegisterMap" );
		CheckNames( Member( pMap, "m_Inparams" ), args, where, "argument", "m_Inparams", path, warnings );
		CheckNames( Member( pMap, "m_Outparams" ), results, where, "result", "m_Outparams", path, warnings );
	}
	return warnings;
}

int HostWarnAboutDefinition( const CZeltoGraphDef &def, const std::string &path )
{
	CInputFile input;
	std::vector<char> bytes;
	// Each failure from here to LoadOV3 returns 0 and prints nothing at that point: the comparison
	// is an extra, and not being able to make it must not look like a warning about the graph.
	if ( !input.Open( path ) || !input.ReadAll( &bytes ) )
		return 0;
	ResourceBlock_t block;
	if ( ResourceFile_FindBlock( bytes.data(), bytes.size(), RESOURCE_BLOCK_DATA, &block ) != RESOURCE_FILE_OK || !block.m_pData )
		return 0;
	OV3TextHeader_t header;
	CBufferString error;
	if ( !ReadOV3TextHeader( block.m_pData, block.m_nSize, &header, &error ) )
		return 0;
	OV3FormatDescriptor_t format;
	// The format is taken from the text's own header, so the document is loaded as whatever format
	// it names. The name pointer refers into header, which must therefore stay alive until LoadOV3
	// is done.
	format.m_pName = header.m_szFormatName;
	memcpy( format.m_Guid, header.m_Guid, sizeof( format.m_Guid ) );
	COV3Arena arena;
	CUtlBuffer buffer( block.m_pData, int( block.m_nSize ), CUtlBuffer::READ_ONLY );
	if ( !LoadOV3( &arena, &error, buffer, &format, path.c_str(), 0 ) )
		return 0;
	// The document nodes belong to the arena, so the comparison has to finish while it lives; the
	// warnings are strings of their own.
	const std::vector<std::string> warnings = HostCheckDefinition( def, *arena.Root() );
	for ( const std::string &warning : warnings )
		HostWarning( "%s: %s", path.c_str(), warning.c_str() );
	return int( warnings.size() );
}
