// The writer of an instance's variables block.
#include "zelto_system/runtime/instance_variables_document.h"

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/values/value_document.h"

// Writes each stored variable, then the cell states under one table, from a single storage block:
// the definition supplies the offsets, and the context's node stack decides where each value
// lands.
void ZeltoSaveInstanceVariables( const CZeltoGraphDef &def, const uint8_t *pStorage, COV3TransferSaveContext &ctx, bool bObservableOnly )
{
	for ( const CZelto_Variable &var : def.m_Vars )
	{
		// The none offset is a marker, so adding it to the storage base would address no variable.
		if ( var.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE || ( bObservableOnly && !var.m_bIsObservable ) )
			continue;
		const char *pszName = var.m_Name.String();
		Orvane3 *pMember = ctx.AddMember( COV3MemberName::FromText( pszName ? pszName : "" ) );
		// AddMember answers the member already there for a name written before: the later value replaces it.
		pMember->ReleaseValue();
		// The value writer gets no node argument, only the context, so each push needs its pop
		// before the next variable's member is added.
		ctx.PushNode( pMember );
		ZeltoSaveTypedValueToOV3( var.m_Type, pStorage + var.m_nStorageOffset, ctx );
		ctx.PopNode();
	}
	if ( bObservableOnly )
		return;

	static constexpr COV3MemberName kCells = COV3MemberName::FromText( "_cells" );
	Orvane3 *pCells = ctx.AddMember( kCells );
	// Made even when no cell has state, so a full save then leaves an empty table.
	pCells->MakeEmptyTable();
	for ( const CZeltoCell_Base *pCell : def.m_StatefulCells )
	{
		if ( pCell->m_nInstanceStateOffset == ZELTO_STORAGE_OFFSET_NONE )
			continue;
		ctx.PushNode( pCells->InsertMember( pCell->m_StateMemberName ) );
		pCell->SaveInstanceState( pStorage + pCell->m_nInstanceStateOffset, ctx );
		ctx.PopNode();
	}
}
