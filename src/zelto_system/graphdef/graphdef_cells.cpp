// The cell operations a definition uses.
#include "zelto_system/graphdef/graphdef_cells.h"

#include "engine/schema_interface.h"
#include "zelto_system/graphdef/cell_base.h"

void ZeltoDeleteCell( CZeltoCell_Base *pCell )
{
	if ( !pCell )
		return;
	// The cell itself supplies the binding, because the pointer's static type names only the base,
	// not the class to delete.
	const SchemaClassInfo_t *pBinding = pCell->GetSchemaClassBinding();
	if ( pBinding && pBinding->m_pfnCallback )
		pBinding->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pCell );
}
