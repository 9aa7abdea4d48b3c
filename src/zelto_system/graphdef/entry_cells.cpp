// The entry-point cells' descriptions and interface entries.
#include "zelto_system/graphdef/entry_cells.h"

#include "kovo0/bufferstring.h"
#include "zelto_system/graphdef/graph_interface_entry.h"
#include "zelto_system/graphdef/graphdef.h"

namespace
{

// "<prefix> --> Chunk<n>:" and the register map's text, after the class's own part already in the text.
void AppendEntryTarget( CBufferString &text, const CZeltoCell_Inflow_BaseEntrypoint &cell )
{
	// Appends only, so the class's part of the text survives. The cast gives the variadic call the
	// plain int that %d needs. Chunk 3 yields " --> Chunk3:", and an entry without a chunk yields
	// " --> Chunk-1:".
	text.AppendFormat( " --> Chunk%d:", int32_t( cell.m_EntryChunk ) );
	text.Append( " " );
	ZeltoRegisterMap_t::AppendDescription( text, cell.m_RegisterMap );
}

// "<class> '<name>' --> Chunk<n>: <map>".
void DescribeNamedEntry( CBufferString &text, const char *pszClassName, const ZeltoSymbol_t &name, const CZeltoCell_Inflow_BaseEntrypoint &cell )
{
	// Format starts the text and has to run before AppendEntryTarget, which adds to what is
	// already there.
	text.Format( "%s '%s'", pszClassName, name.String() );
	AppendEntryTarget( text, cell );
}

} // namespace

// ---- Descriptions ----

void CZeltoCell_Inflow_Method::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	DescribeNamedEntry( text, "CZeltoCell_Inflow_Method", m_MethodName, *this );
}

void CZeltoCell_Inflow_EventHandler::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	DescribeNamedEntry( text, "CZeltoCell_Inflow_EventHandler", m_EventName, *this );
}

void CZeltoCell_Inflow_GraphHook::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	DescribeNamedEntry( text, "CZeltoCell_Inflow_GraphHook", m_HookName, *this );
}

void CZeltoCell_Inflow_EntOutputHandler::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	// Two separately quoted names do not fit DescribeNamedEntry, so the first part is built here
	// and only the target part is shared.
	text.Format( "CZeltoCell_Inflow_EntOutputHandler '%s'.'%s'", m_SourceEntity.String(), m_SourceOutput.String() );
	AppendEntryTarget( text, *this );
}

void CZeltoCell_Inflow_ObservableVariableListener::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	// The names come from the definition's blackboard reference. An index outside its references (or no
	// definition) describes a reference without names and without node (-1).
	const CZelto_BlackboardReference *pReference = nullptr;
	// The definition is tested first, so its reference count is read only when there is one.
	if ( pDefinition && m_nBlackboardReference.IsValidFor( pDefinition->m_BlackboardReferences.Count() ) )
		pReference = &pDefinition->m_BlackboardReferences[ m_nBlackboardReference ];
	// The self flag wins over the reference's resource name, but the variable and node below still
	// come from the reference.
	const char *pszBlackboard = m_bSelfReference ? "self" : ( pReference ? pReference->m_BlackboardResource.String() : "" );
	const char *pszVariable = pReference ? pReference->m_NodeName.String() : "";
	const int32_t nNodeID = pReference ? int32_t( pReference->m_nNodeID ) : -1;
	// The node ID is printed unsigned, so a missing reference shows -1 as 4294967295: without the
	// self flag the names read ''.' (4294967295)'.
	text.Format( "CZeltoCell_Inflow_ObservableVariableListener '%s'.'%s (%u)'", pszBlackboard, pszVariable, uint32_t( nNodeID ) );
	AppendEntryTarget( text, *this );
}

// ---- Interface entries ----

void CZeltoCell_Inflow_Method::CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const
{
	// AddToTail returns the new index. The reference stays usable because nothing more is appended
	// to entries while it is held; growing the list could move its elements.
	ZeltoGraphInterfaceEntry_t &entry = entries[ entries.AddToTail() ];
	entry.m_Name = m_MethodName;
	entry.m_Description.Set( m_Description.Get() );
	entry.m_nKind = ZELTO_INTERFACE_ENTRY_METHOD;
	entry.m_ReturnType.CopyFrom( m_ReturnType );
	entry.m_bIsPublic = m_bIsPublic;
	// The argument count is known, so the room is reserved once at exactly that size instead of
	// growing in the loop.
	entry.m_Params.EnsureCapacity( m_Args.Count(), UTL_LEAN_GROW_EXACT );
	for ( const CZeltoRuntimeMethodArg &arg : m_Args )
	{
		// Taken anew for each argument and not used after the next append.
		ZeltoGraphInterfaceParam_t &param = entry.m_Params[ entry.m_Params.AddToTail() ];
		param.m_Name.Set( arg.m_Name.Get() );
		param.m_Description.Set( arg.m_Description.Get() );
		param.m_Type.CopyFrom( arg.m_Type );
	}
}

void CZeltoCell_Inflow_EntOutputHandler::CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const
{
	ZeltoGraphInterfaceEntry_t &entry = entries[ entries.AddToTail() ];
	CBufferStringN<128> name;
	name.Format( "%s::%s (Entity Output Handler)", m_SourceEntity.String(), m_SourceOutput.String() );
	entry.m_Name.SetText( name.Get() );
	// The handler has no description of its own, so the generated label serves as both name and
	// description.
	entry.m_Description.Set( name.Get() );
	entry.m_nKind = ZELTO_INTERFACE_ENTRY_ENTITY_OUTPUT_HANDLER;
	// Entity and output are also kept apart, so a reader of the entry need not split the label.
	entry.m_SourceEntity = m_SourceEntity;
	entry.m_SourceOutput = m_SourceOutput;
}

