// The read-only queries of a loaded definition (IZeltoGraphDef).
//
// Rules to keep:
//  - nothing here fails loudly or changes the definition: an index out of range gives the neutral answer, a null
//    entry of a pointer table (cells, chunks, output connections) is skipped, and output vectors are appended to;
//  - names are compared through their case-insensitive symbols, never by text.
#include "foundation/utlhashtable.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Keys a hash set by case-insensitive symbol, with the hash the symbol table keeps for it.
struct SymbolHash
{
	uint32_t operator()( const CGlobalSymbol &symbol ) const { return symbol.GetHash(); }
};

// The by-index variable getters share this range check: with three variables, 0 to 2 give a
// pointer and -1 or 3 gives null. The pointer goes straight into the vector's storage, so it must
// not be kept across anything that resizes the table.
const CZelto_Variable *VariableAt( const CUtlVector<CZelto_Variable> &vars, int32_t nVar )
{
	return nVar >= 0 && nVar < vars.Count() ? &vars[ nVar ] : nullptr;
}

// Appends one interface parameter per argument record.
void AppendParams( CUtlLeanVector<ZeltoGraphInterfaceParam_t> &params, const CUtlLeanVector<CZeltoRuntimeMethodArg> &args )
{
	for ( const CZeltoRuntimeMethodArg &arg : args )
	{
		// AddToTail returns the new index and may move the storage, so the reference is taken
		// afresh for each record and not used after the next append.
		ZeltoGraphInterfaceParam_t &param = params[ params.AddToTail() ];
		param.m_Name.Set( arg.m_Name.Get() );
		param.m_Description.Set( arg.m_Description.Get() );
		param.m_Type.CopyFrom( arg.m_Type );
	}
}

} // namespace

ZeltoSymbol_t CZeltoGraphDef::GetDomainIdentifier() const { return m_DomainIdentifier; }

CZeltoValueFullType CZeltoGraphDef::GetDomainSubType() const { return m_DomainSubType; }

ZeltoSymbol_t CZeltoGraphDef::GetParentMapName() const { return m_ParentMapName; }

void CZeltoGraphDef::GetReferencedBlackboards( CUtlVector<ZeltoSymbol_t> &names ) const
{
	// The set lives for one call and knows nothing of what names already held, so a second call
	// with the same vector appends the same names again.
	CUtlHashTable<CGlobalSymbol, CUtlHashNoValue, SymbolHash> seen;
	for ( const CZelto_BlackboardReference &reference : m_BlackboardReferences )
	{
		const CGlobalSymbol symbol = reference.m_BlackboardResource.m_Symbol;
		// Names come out in the order of their first reference: the resources "a", "B", "A" append
		// "a" and then "B", since the third has the first one's symbol. References without a
		// resource name are dropped.
		if ( symbol.IsNull() || seen.HasElement( symbol ) )
			continue;
		seen.Insert( symbol );
		names.AddToTail( reference.m_BlackboardResource );
	}
}

void CZeltoGraphDef::CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const
{
	for ( const CZeltoCell_Base *pCell : m_Cells )
	{
		// Entries are grouped by source: what the cells add comes first, then public outputs,
		// variables and output connections, each group in table order.
		if ( pCell )
			pCell->CollectInterfaceEntries( entries );
	}

	for ( const CZelto_PublicOutput &output : m_PublicOutputs )
	{
		// This reference is good only until the next append to entries, so the whole entry is
		// filled within its own iteration.
		ZeltoGraphInterfaceEntry_t &entry = entries[ entries.AddToTail() ];
		entry.m_Name = output.m_Name;
		entry.m_Description.Set( output.m_Description.Get() );
		entry.m_nKind = ZELTO_INTERFACE_ENTRY_PUBLIC_OUTPUT;
		entry.m_bIsPublic = true;
		// Reserving the exact count first spares AppendParams from regrowing the list as it adds
		// one parameter at a time.
		entry.m_Params.EnsureCapacity( output.m_Args.Count(), UTL_LEAN_GROW_EXACT );
		AppendParams( entry.m_Params, output.m_Args );
	}

	for ( const CZelto_Variable &var : m_Vars )
	{
		ZeltoGraphInterfaceEntry_t &entry = entries[ entries.AddToTail() ];
		entry.m_Name = var.m_Name;
		entry.m_Description.Set( var.m_Description.Get() );
		entry.m_nKind = ZELTO_INTERFACE_ENTRY_VARIABLE;
		entry.m_ValueType.CopyFrom( var.m_Type );
		entry.m_DefaultValue.CopyFrom( &var.m_DefaultValue );
		// The enum is stored as a plain integer here, so a reader of the entry has to cast it back
		// to ZeltoVariableKeysSource_t.
		entry.m_nKeysSource = int32_t( var.m_nKeysSource );
		entry.m_bIsPublicBlackboardVariable = var.m_bIsPublicBlackboardVariable;
		entry.m_bIsObservable = var.m_bIsObservable;
		entry.m_nEditorNodeID = var.m_nEditorNodeID;
	}

	for ( const CZelto_OutputConnection *pConnection : m_OutputConnections )
	{
		if ( !pConnection )
			continue;
		ZeltoGraphInterfaceEntry_t &entry = entries[ entries.AddToTail() ];
		entry.m_Name = pConnection->m_SourceOutput;
		// The source output's name serves as the description too, so both fields show the same
		// text.
		entry.m_Description.Set( pConnection->m_SourceOutput.String() );
		entry.m_nKind = ZELTO_INTERFACE_ENTRY_OUTPUT_CONNECTION;
		entry.m_TargetEntity = pConnection->m_TargetEntity;
		entry.m_TargetInput = pConnection->m_TargetInput;
		entry.m_Param = pConnection->m_Param;
	}
}

void CZeltoGraphDef::GetDomainValuesOfType( ZeltoDomainValueType_t nType, CUtlVector<CGlobalSymbolCaseSensitive> &values ) const
{
	for ( const CZelto_DomainValue &value : m_DomainValues )
	{
		// Values are not made unique: one that is listed twice under the same type is appended
		// twice.
		if ( value.m_nType == nType )
			values.AddToTail( value.m_Value );
	}
}

const char *CZeltoGraphDef::GetPublicOutputName( int32_t nOutput ) const
{
	// The empty string also stands for an output whose name is empty, so a caller that must tell
	// the two apart has to check the index itself.
	return nOutput >= 0 && nOutput < m_PublicOutputs.Count() ? m_PublicOutputs[ nOutput ].m_Name.String() : "";
}

ZeltoGraphStorageLayout_t CZeltoGraphDef::GetStorageLayout() const
{
	return ZeltoGraphStorageLayout_t{ m_nInstanceStorageSize, m_nInstanceStorageAlignment };
}

int32_t CZeltoGraphDef::GetVariableCount() const { return m_Vars.Count(); }

int32_t CZeltoGraphDef::FindVariableByName( const char *pszName ) const
{
	// The name is turned into a symbol once, before the loop, so each step compares symbols only.
	// If several variables share a name, the lowest index wins.
	const CGlobalSymbol name = _MakeGlobalSymbol( pszName );
	for ( int32_t i = 0; i < m_Vars.Count(); ++i )
	{
		if ( m_Vars[ i ].m_Name.m_Symbol == name )
			return i;
	}
	return -1;
}

int32_t CZeltoGraphDef::FindVariableByEditorNodeID( int32_t nEditorNodeID ) const
{
	for ( int32_t i = 0; i < m_Vars.Count(); ++i )
	{
		// The first match wins. -1 is also what GetVariableEditorNodeID gives for a bad index, so
		// passing that result back in finds a variable whose stored ID is -1, if there is one.
		if ( m_Vars[ i ].m_nEditorNodeID == nEditorNodeID )
			return i;
	}
	return -1;
}

const Orvane3 &CZeltoGraphDef::GetVariableDefaultValue( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	// Both branches name lasting objects, so the returned reference never points at a temporary.
	// It refers either into the variable table or to the shared null value, and is no copy the
	// caller may keep beyond the definition.
	return pVar ? pVar->m_DefaultValue : Orvane3::GlobalNull;
}

ZeltoVariableKeysSource_t CZeltoGraphDef::GetVariableKeysSource( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	// PRIVATE is a real setting as well as the fallback, so the result alone does not show that
	// the index was valid; compare with GetVariableCount for that.
	return pVar ? pVar->m_nKeysSource : ZeltoVariableKeysSource_t::PRIVATE;
}

const char *CZeltoGraphDef::GetVariableName( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	return pVar ? pVar->m_Name.String() : "";
}

const char *CZeltoGraphDef::GetVariableDescription( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	return pVar ? pVar->m_Description.Get() : "";
}

int32_t CZeltoGraphDef::GetVariableEditorNodeID( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	return pVar ? int32_t( pVar->m_nEditorNodeID ) : -1;
}

bool CZeltoGraphDef::IsVariablePublicBlackboard( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	// The null test comes first, so the flag is read only when the variable exists.
	return pVar && pVar->m_bIsPublicBlackboardVariable;
}

bool CZeltoGraphDef::IsVariableObservable( int32_t nVar ) const
{
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	return pVar && pVar->m_bIsObservable;
}

const CZeltoValueFullType &CZeltoGraphDef::GetVariableType( int32_t nVar ) const
{
	// The answer for any index out of range: the unset type, without sub type. Made once, on first use.
	static const CZeltoValueFullType s_InvalidType;
	const CZelto_Variable *pVar = VariableAt( m_Vars, nVar );
	return pVar ? pVar->m_Type : s_InvalidType;
}

void CZeltoGraphDef::GetCellsOfClass( const char *pszClassName, CUtlVector<const CZeltoCell_Base *> &cells ) const
{
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	if ( !pScope || !pszClassName )
		return;
	const SchemaType_t *pType = pScope->FindDeclaredClass( pszClassName );
	// A type can be found and still carry no class info; both cases leave pWanted null and append
	// nothing.
	const SchemaClassInfo_t *pWanted = pType ? pType->m_pClassInfo : nullptr;
	if ( !pWanted )
		return;
	for ( const CZeltoCell_Base *pCell : m_Cells )
	{
		// The method lookups below use ZeltoSchemaIsDerivedFrom instead, because they downcast.
		// Here cells are handed out as base pointers, so no cast rests on this test.
		if ( pCell && ZeltoSchemaReachesAlongFirstBases( pCell->GetSchemaClassBinding(), pWanted ) )
			cells.AddToTail( pCell );
	}
}

const CZeltoCell_Inflow_Method *CZeltoGraphDef::FindMethodCell( const ZeltoSymbol_t &methodName ) const
{
	// The class binding is a pointer that may still be null; without it no cell can be recognised
	// as a method cell, so the search ends before the loop.
	const SchemaClassInfo_t *pMethodClass = g_SchemaClass_CZeltoCell_Inflow_Method.m_pBinding;
	if ( !pMethodClass )
		return nullptr;
	for ( const CZeltoCell_Base *pCell : m_Cells )
	{
		// The cell's schema class derives from the method class, so the object is a method cell.
		if ( !pCell || !ZeltoSchemaIsDerivedFrom( pCell->GetSchemaClassBinding(), pMethodClass ) )
			continue;
		const CZeltoCell_Inflow_Method *pMethod = static_cast<const CZeltoCell_Inflow_Method *>( pCell );
		// With several method cells of one name, the one earliest in the cell table is returned.
		if ( pMethod->m_MethodName.m_Symbol == methodName.m_Symbol )
			return pMethod;
	}
	return nullptr;
}

const CZelto_CallInfo *CZeltoGraphDef::GetCallInfoForInstruction( int32_t nChunk, int32_t nInstruction ) const
{
	// The order matters: the index is checked before the entry is read, and the entry is checked
	// for null before the chunk is dereferenced below.
	if ( nChunk < 0 || nChunk >= m_Chunks.Count() || !m_Chunks[ nChunk ] )
		return nullptr;
	const CZelto_Chunk &chunk = *m_Chunks[ nChunk ];
	if ( nInstruction < 0 || nInstruction >= chunk.m_Instructions.Count() )
		return nullptr;
	const ZGDInstruction_t &instruction = chunk.m_Instructions[ nInstruction ];
	// The call info index is used only for ZELTO_CALL_SYNC, and only after it was checked against
	// the table's count; an instruction with any other code gives null whatever its index field
	// holds.
	if ( instruction.m_nCode != ZeltoInstructionCode_t::ZELTO_CALL_SYNC || !instruction.m_nCallInfoIndex.IsValidFor( m_CallInfos.Count() ) )
		return nullptr;
	// The table holds pointers and an entry may itself be null, so a valid call instruction can
	// still give null.
	return m_CallInfos[ instruction.m_nCallInfoIndex ];
}

const CZeltoCell_Base *CZeltoGraphDef::FindCellByNodeID( int32_t nEditorNodeID ) const
{
	for ( const CZeltoCell_Base *pCell : m_Cells )
	{
		// Several cells may carry the same node ID; the lowest table index is returned.
		if ( pCell && pCell->m_nEditorNodeID == nEditorNodeID )
			return pCell;
	}
	return nullptr;
}

const CZeltoCell_Inflow_Method *CZeltoGraphDef::FindMethodCellByNodeID( int32_t nEditorNodeID ) const
{
	// Only the node's first cell counts, whatever the cells after it are.
	const CZeltoCell_Base *pCell = FindCellByNodeID( nEditorNodeID );
	const SchemaClassInfo_t *pMethodClass = g_SchemaClass_CZeltoCell_Inflow_Method.m_pBinding;
	// If node 7 owns a plain cell at index 2 and a method cell at index 5, the lookup yields cell
	// 2 and the answer is null. The class test must pass before the cast below, which checks
	// nothing at run time.
	if ( !pCell || !pMethodClass || !ZeltoSchemaIsDerivedFrom( pCell->GetSchemaClassBinding(), pMethodClass ) )
		return nullptr;
	return static_cast<const CZeltoCell_Inflow_Method *>( pCell );
}
