// CZeltoCell_Unknown: the cell a definition gets for a cell table whose class the module does not have (or cannot
// create). It keeps the whole table and writes it back unchanged, so a definition survives a load and save by a
// module that lacks some of its cell classes. It never runs: no inflow binding leads to it.
//
// Rules to keep:
//  - m_UnknownKeys is a free-standing node the cell owns: null, or a deep copy of the table as loaded ("_class"
//    included);
//  - the class has no class-defaults document of its own: its one base member reads the defaults of
//    CZeltoCell_Base.
#pragma once

#include "foundation/documents/ov3_node.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoCell_Unknown : public CZeltoCell_Base
{
public:
	CZeltoCell_Unknown() { m_UnknownKeys.InitNull(); }
	~CZeltoCell_Unknown() { m_UnknownKeys.ReleaseValue(); }

	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	// m_nEditorNodeID, then the current table is replaced by the kept table.
	void SaveToOV3( COV3TransferSaveContext &context ) const override;
	// m_nEditorNodeID, then a deep copy of the whole current node; logs the missing class unless definitions are
	// loaded minimally.
	void LoadFromOV3( COV3TransferLoadContext &context ) override;
	const char *GetClassName() const override;

	Orvane3 m_UnknownKeys;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Unknown );
