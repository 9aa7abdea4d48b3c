// The cell operations a definition uses. Until the cell family is part of the module no cell object can exist, so
// a definition's cell table only ever holds null entries.
#include "zelto_system/graphdef/graphdef_cells.h"

#if __has_include( "zelto_system/cells/cell_base.h" )
#include "engine/schema_interface.h"
#include "zelto_system/cells/cell_base.h"

void ZeltoDeleteCell( CZeltoCell_Base *pCell )
{
	if ( !pCell )
		return;
	const SchemaClassInfo_t *pBinding = pCell->GetSchemaClassBinding();
	if ( pBinding && pBinding->m_pfnCallback )
		pBinding->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pCell );
}
#else
#include "kovo0/dbg.h"

void ZeltoDeleteCell( CZeltoCell_Base *pCell ) { AssertMsg( pCell == nullptr, "a cell exists without the cell family" ); }
#endif
