// The debug dump of a loaded definition: identity, blackboards, cells, variables, outputs, call infos, invoke
// bindings and every chunk with its register frame and one line per instruction, on the console.
//
// Rules to keep:
//  - the texts are fixed (tools and tests compare them line for line); each line goes out through one Msg;
//  - instructions print through the print forms of the instruction table, never through a list of codes here;
//  - the output depends on the definition only (no addresses, no hash order), so two dumps of equal definitions are
//    equal;
//  - nothing is read out of range: a missing record prints a placeholder ("NULL ..." for pointer tables, the empty
//    text for value tables), a missing debug record prints -1 for its node ids.
#include "foundation/documents/ov3_text.h"
#include "foundation/utlhashtable.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

typedef CBufferStringN<256> LineText_t;

void PrintLine( const CBufferString &line ) { Msg( "%s", line.Get() ); }

template <typename T> const T *PointerAt( const CUtlVector<T *> &table, int32_t i )
{
	return i >= 0 && i < table.Count() ? table[ i ] : nullptr;
}

template <typename T> const T *ElementAt( const CUtlVector<T> &table, int32_t i )
{
	return i >= 0 && i < table.Count() ? &table[ i ] : nullptr;
}

// "NodeID %d port '%s' called from C%d:I%d".
void AppendCallInfoText( CBufferString &text, const CZelto_CallInfo *pCallInfo )
{
	if ( !pCallInfo )
	{
		text.Append( "NULL CALL INFO" );
		return;
	}
	text.AppendFormat( "NodeID %d port '%s' called from C%d:I%d", int32_t( pCallInfo->m_nEditorNodeID ), pCallInfo->m_PortName.String(),
		int32_t( pCallInfo->m_nSrcChunk ), pCallInfo->m_nSrcInstruction );
}

// "'<function>'" and the register map's text.
void AppendInvokeBindingText( CBufferString &text, const CZelto_InvokeBinding *pBinding )
{
	if ( !pBinding )
	{
		text.Append( "NULL INVOKE BINDING" );
		return;
	}
	text.AppendFormat( "'%s'", pBinding->m_FuncName.String() );
	ZeltoRegisterMap_t::AppendDescription( text, pBinding->m_RegisterMap );
}

// "<kind> '<name>' (<required type>)".
void AppendDomainValueText( CBufferString &text, const CZelto_DomainValue *pValue )
{
	if ( !pValue )
		return;
	const char *pszKind = pValue->m_nType == ZeltoDomainValueType_t::ENTITY_NAME ? "EntityName"
		: pValue->m_nType == ZeltoDomainValueType_t::PANEL_ID                    ? "PanelID"
																				  : "UNKNOWN";
	text.AppendFormat( "%s '%s' (", pszKind, pValue->m_Value.String() );
	pValue->m_RequiredRuntimeType.ToText( text );
	text.Append( ")" );
}

// "<blackboard>::<variable> (<node id>)".
void AppendBlackboardReferenceText( CBufferString &text, const CZelto_BlackboardReference *pReference )
{
	if ( !pReference )
		return;
	text.AppendFormat( "%s::%s (%u)", pReference->m_BlackboardResource.String(), pReference->m_NodeName.String(),
		uint32_t( int32_t( pReference->m_nNodeID ) ) );
}

// The type text of a register of the chunk (the empty text for a register the chunk does not describe).
void AppendRegisterTypeText( CBufferString &text, const CZelto_Chunk &chunk, int32_t nReg )
{
	if ( nReg >= 0 && nReg < chunk.m_Registers.Count() )
		chunk.m_Registers[ nReg ].m_Type.ToText( text );
}

// Appends what one conversion of an instruction's print form stands for.
void AppendPrintArg( CBufferString &text, ZeltoInstructionPrintArg_t nArg, const CZeltoGraphDef &def, const CZelto_Chunk &chunk,
	const ZGDInstruction_t &instruction )
{
	const CZelto_InvokeBinding *pBinding = PointerAt( def.m_InvokeBindings, instruction.m_nInvokeBindingIndex );
	const int32_t nCell = pBinding ? int32_t( pBinding->m_nCellIndex ) : -1;
	const CZeltoCell_Base *pCell = PointerAt( def.m_Cells, nCell );

	using enum ZeltoInstructionPrintArg_t;
	switch ( nArg )
	{
	case R0:
		text.AppendFormat( "%d", int32_t( instruction.m_nReg0 ) );
		break;
	case R1:
		text.AppendFormat( "%d", int32_t( instruction.m_nReg1 ) );
		break;
	case R2:
		text.AppendFormat( "%d", int32_t( instruction.m_nReg2 ) );
		break;
	case DEST:
		text.AppendFormat( "%d", instruction.m_nDestInstruction );
		break;
	case CHUNK:
		text.AppendFormat( "%d", int32_t( instruction.m_nChunk ) );
		break;
	case VAR:
		text.AppendFormat( "%d", int32_t( instruction.m_nVar ) );
		break;
	case VAR_NAME:
		text.Append( def.GetVariableName( instruction.m_nVar ) );
		break;
	case CALL_INFO_TEXT:
		AppendCallInfoText( text, PointerAt( def.m_CallInfos, instruction.m_nCallInfoIndex ) );
		break;
	case INVOKE_CELL:
		text.AppendFormat( "%d", nCell );
		break;
	case INVOKE_CELL_EDITOR_ID:
		text.AppendFormat( "%d", pCell ? int32_t( pCell->m_nEditorNodeID ) : -1 );
		break;
	case INVOKE_NULL_CELL:
		text.Append( pCell ? "" : "NULL CELL " );
		break;
	case INVOKE_TEXT:
		AppendInvokeBindingText( text, pBinding );
		break;
	case CONST:
		text.AppendFormat( "%d", int32_t( instruction.m_nConstIdx ) );
		break;
	case CONST_TEXT:
		if ( const CZelto_Constant *pConstant = ElementAt( def.m_Constants, instruction.m_nConstIdx ) )
			pConstant->m_Value.ToText( text, OV3_TOTEXT_APPEND );
		break;
	case DOMAIN_VALUE:
		text.AppendFormat( "%d", int32_t( instruction.m_nDomainValueIdx ) );
		break;
	case DOMAIN_VALUE_TEXT:
		AppendDomainValueText( text, ElementAt( def.m_DomainValues, instruction.m_nDomainValueIdx ) );
		break;
	case BLACKBOARD_REFERENCE:
		text.AppendFormat( "%d", int32_t( instruction.m_nBlackboardReferenceIdx ) );
		break;
	case BLACKBOARD_REFERENCE_TEXT:
		AppendBlackboardReferenceText( text, ElementAt( def.m_BlackboardReferences, instruction.m_nBlackboardReferenceIdx ) );
		break;
	case R0_TYPE:
		AppendRegisterTypeText( text, chunk, instruction.m_nReg0 );
		break;
	case R1_TYPE:
		AppendRegisterTypeText( text, chunk, instruction.m_nReg1 );
		break;
	}
}

// The instruction's text by its print form: literal text, "%%" as one percent sign, each "%d" or "%s" as its
// argument (the table's forms are checked at compile time to hold nothing else).
void AppendInstructionText( CBufferString &text, const CZeltoGraphDef &def, const CZelto_Chunk &chunk, const ZGDInstruction_t &instruction )
{
	const ZeltoInstructionInfo_t *pInfo = instruction.GetInfo();
	if ( !pInfo )
	{
		const char *pszName = ZeltoInstructionCodeName( instruction.m_nCode );
		text.AppendFormat( "[***INVALID INSTRUCTION %d (%s)***]\n", int( instruction.m_nCode ), pszName ? pszName : "[unknown]" );
		return;
	}
	const ZeltoInstructionPrintForm_t &form = pInfo->m_Print;
	int nArg = 0;
	const char *pLiteral = form.m_pszFormat;
	for ( const char *p = form.m_pszFormat; *p; ++p )
	{
		if ( *p != '%' )
			continue;
		text.Append( pLiteral, int( p - pLiteral ) );
		++p;
		if ( *p == '%' )
		{
			text.AppendChar( '%' );
		}
		else
		{
			Assert( nArg < form.m_nArgCount );
			AppendPrintArg( text, form.m_Args[ nArg++ ], def, chunk, instruction );
		}
		pLiteral = p + 1;
	}
	text.Append( pLiteral );
}

// The method cell of a cell whose class is the method class or derives from it through first bases at offset 0.
const CZeltoCell_Inflow_Method *AsMethodCell( const CZeltoCell_Base *pCell )
{
	const SchemaClassInfo_t *pMethodClass = g_SchemaClass_CZeltoCell_Inflow_Method.m_pBinding;
	if ( !pCell || !pMethodClass || !ZeltoSchemaIsDerivedFrom( pCell->GetSchemaClassBinding(), pMethodClass ) )
		return nullptr;
	return static_cast<const CZeltoCell_Inflow_Method *>( pCell );
}

typedef CUtlHashTable<int32_t, const CZeltoCell_Inflow_Method *> ChunkMethodMap_t;

// " <-- <label> '<name>'" for every member of the table whose register is nReg.
void AppendRegisterAnnotations( CBufferString &text, const Orvane3 &table, int32_t nReg, const char *pszLabel )
{
	for ( int i = 0, n = table.GetMemberCount(); i < n; ++i )
	{
		if ( table.GetMemberNode( i )->GetInt() == nReg )
			text.AppendFormat( " <-- %s '%s'", pszLabel, table.GetMemberNameText( i ) );
	}
}

void PrintChunk( const CZeltoGraphDef &def, int32_t c, const ChunkMethodMap_t &methods )
{
	LineText_t line;
	const CZelto_Chunk *pChunk = def.m_Chunks[ c ];
	if ( !pChunk )
	{
		line.Format( "[ Chunk%d ] - NULL\n", c );
		PrintLine( line );
		Msg( "\n" );
		return;
	}
	const CZelto_Chunk &chunk = *pChunk;

	const int nMethod = methods.Find( c );
	const CZeltoCell_Inflow_Method *pMethod = nMethod >= 0 ? methods.Element( nMethod ) : nullptr;
	line.Format( "[ Chunk%d ]", c );
	if ( pMethod )
		line.AppendFormat( " ** Entrypoint For Method '%s'", pMethod->m_MethodName.String() );
	line.Append( "\n" );
	PrintLine( line );

	line.Format( "%d register(s) %d byte(s)\n", chunk.m_Registers.Count(), int( chunk.m_nRegisterFrameSize ) );
	PrintLine( line );
	for ( int32_t r = 0; r < chunk.m_Registers.Count(); ++r )
	{
		const CZelto_RegisterInfo &reg = chunk.m_Registers[ r ];
		LineText_t status;
		if ( reg.m_nWrittenByInstruction == -1 )
			status.Format( "[ written at chunk start last-read I%d ]", reg.m_nLastReadByInstruction );
		else
			status.Format( "[ written by I%d last-read I%d ]", reg.m_nWrittenByInstruction, reg.m_nLastReadByInstruction );
		if ( pMethod )
		{
			AppendRegisterAnnotations( status, pMethod->m_RegisterMap.m_Inparams, r, "Retval" );
			AppendRegisterAnnotations( status, pMethod->m_RegisterMap.m_Outparams, r, "Arg" );
		}
		CBufferStringN<64> type;
		reg.m_Type.ToText( type );
		line.Format( "  R%d: %15s %25s %s\n", r, type.Get(), reg.m_OriginName.Get(), status.Get() );
		PrintLine( line );
	}

	line.Format( "%d instruction(s)\n", chunk.m_Instructions.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < chunk.m_Instructions.Count(); ++i )
	{
		const CZelto_InstructionDebug *pDebug = chunk.GetInstructionDebug( i );
		line.Format( "  C%d:I%-2d {F=%-10d,V=%-10d} ", c, i, pDebug ? int32_t( pDebug->m_nFlowNodeID ) : -1,
			pDebug ? int32_t( pDebug->m_nValueNodeID ) : -1 );
		AppendInstructionText( line, def, chunk, chunk.m_Instructions[ i ] );
		line.Append( "\n" );
		PrintLine( line );
	}
	Msg( "\n" );
}

} // namespace

void CZeltoGraphDef::DebugPrint() const
{
	LineText_t line;
	Msg( "== ZeltoGraphDef ==\n" );
	line.Format( "Domain: %s\n", m_DomainIdentifier.String() );
	PrintLine( line );
	line.Format( "Parent Map: %s\n", m_ParentMapName.IsEmpty() ? "<none>" : m_ParentMapName.String() );
	PrintLine( line );

	CUtlVector<ZeltoSymbol_t> blackboards;
	GetReferencedBlackboards( blackboards );
	line.Set( "Game Blackboards: " );
	if ( blackboards.Count() == 0 )
	{
		line.Append( "<none>\n" );
	}
	else
	{
		line.Append( "[ " );
		for ( int i = 0; i < blackboards.Count(); ++i )
			line.AppendFormat( i == 0 ? "%s" : ", %s", blackboards[ i ].String() );
		line.Append( " ]\n" );
	}
	PrintLine( line );

	// The method entry cells by their entry chunk; the first cell for a chunk wins.
	ChunkMethodMap_t methods;
	line.Format( "%d Cells:\n", m_Cells.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_Cells.Count(); ++i )
	{
		const CZeltoCell_Base *pCell = m_Cells[ i ];
		if ( !pCell )
		{
			line.Format( "  Cell%d - NULL\n", i );
			PrintLine( line );
			continue;
		}
		const SchemaClassInfo_t *pClass = pCell->GetSchemaClassBinding();
		LineText_t description;
		pCell->Describe( this, description );
		line.Format( "  Cell%d EditorID:%d [%s]: %s\n", i, int32_t( pCell->m_nEditorNodeID ), pClass ? pClass->m_pszName : pCell->GetClassName(),
			description.Get() );
		PrintLine( line );
		if ( const CZeltoCell_Inflow_Method *pMethod = AsMethodCell( pCell ) )
			methods.Insert( int32_t( pMethod->m_EntryChunk ), pMethod );
	}

	line.Format( "%d Vars:\n", m_Vars.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_Vars.Count(); ++i )
	{
		CBufferStringN<64> type;
		m_Vars[ i ].m_Type.GetText( type );
		line.Format( "  V%d: '%s' (%s)\n", i, m_Vars[ i ].m_Name.String(), type.Get() );
		PrintLine( line );
	}

	line.Format( "%d PublicOutputs:\n", m_PublicOutputs.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_PublicOutputs.Count(); ++i )
	{
		line.Format( "  Output%d: '%s' (%s)\n", i, m_PublicOutputs[ i ].m_Name.String(), m_PublicOutputs[ i ].m_Description.Get() );
		PrintLine( line );
	}

	line.Format( "%d OutputConnections:\n", m_OutputConnections.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_OutputConnections.Count(); ++i )
	{
		const CZelto_OutputConnection *pConnection = m_OutputConnections[ i ];
		if ( pConnection )
			line.Format( "  Output Connection %d: '%s' -> '%s' : %s( %s )\n", i, pConnection->m_SourceOutput.String(),
				pConnection->m_TargetEntity.String(), pConnection->m_TargetInput.String(), pConnection->m_Param.String() );
		else
			line.Format( "  Output Connection %d - NULL\n", i );
		PrintLine( line );
	}

	line.Format( "%d CallInfos:\n", m_CallInfos.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_CallInfos.Count(); ++i )
	{
		if ( m_CallInfos[ i ] )
		{
			line.Format( "  CallInfo%d: ", i );
			AppendCallInfoText( line, m_CallInfos[ i ] );
			line.Append( "\n" );
		}
		else
		{
			line.Format( "  CallInfo%d - NULL\n", i );
		}
		PrintLine( line );
	}

	line.Format( "%d InvokeBindings:\n", m_InvokeBindings.Count() );
	PrintLine( line );
	for ( int32_t i = 0; i < m_InvokeBindings.Count(); ++i )
	{
		const CZelto_InvokeBinding *pBinding = m_InvokeBindings[ i ];
		if ( !pBinding )
		{
			line.Format( "  Invoke%d - NULL\n", i );
			PrintLine( line );
			continue;
		}
		LineText_t binding;
		AppendInvokeBindingText( binding, pBinding );
		if ( pBinding->m_nCellIndex == -1 )
			line.Format( "  Invoke%d: LibraryFunc %s\n", i, binding.Get() );
		else
			line.Format( "  Invoke%d: Cell%d %s\n", i, int32_t( pBinding->m_nCellIndex ), binding.Get() );
		PrintLine( line );
	}

	line.Format( "%d Chunks:\n", m_Chunks.Count() );
	PrintLine( line );
	for ( int32_t c = 0; c < m_Chunks.Count(); ++c )
		PrintChunk( *this, c, methods );
}
