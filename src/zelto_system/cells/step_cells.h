// The step cells a flow passes through without waiting: the public output hands the graph's output of its index,
// with whatever named values the flow supplies, to the instance (whose domain delivers it outside the graph); the
// debug log writes a text to the log of the running graph.
//
// Rules to keep:
//  - neither cell keeps state; both leave the cursor where it is, so the flow goes on after the cell;
//  - the output index is handed on unchecked (-1 included): the receiving instance decides what a bad one means.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoCell_Step_PublicOutput : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	ZeltoRuntimeOutputIndex_t m_OutputIndex; // into the definition's public outputs (default -1)
};

class CZeltoCell_Step_DebugLog : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_PublicOutput );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_DebugLog );

// The one inflow of each, "Run", for the standard cells' registration.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Step_PublicOutput_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Step_DebugLog_Bindings[ 1 ];
