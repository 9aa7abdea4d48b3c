// The flow-shape test cells: every shape of cell the compiler and the runtime meet, small enough that a test graph's
// trace shows what the runtime did with it. A cell without inflow, two cells of two inflows (one with a default
// inflow), a cell of two outflows that carry typed arguments, a constant value, and two cells that pick one of two
// outflows (at random, or as the test domain's flag says).
//
// Rules to keep:
//  - an inflow marked as ending the cursor ends its active frame itself (Return); the default inflow lets it go on;
//  - in an instance that is not a test domain nothing is traced and the flag reads as true; the moves still happen.
#pragma once

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_Test_NoInflow : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Test_MultiInflow_WithDefault : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Test_MultiInflow_NoDefault : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Test_MultiOutflow_WithParams : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	SignatureOutflow_Continue m_Out1; // nRetValue, nRetValue2
	SignatureOutflow_Continue m_Out2; // pRetName
};

class CZeltoCell_Value_TestValue50 : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Outflow_TestRandomYesNo : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	CZelto_OutflowConnection m_Yes;
	CZelto_OutflowConnection m_No;
};

class CZeltoCell_Outflow_TestExplicitYesNo : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	CZelto_OutflowConnection m_Yes;
	CZelto_OutflowConnection m_No;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Test_NoInflow );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Test_MultiInflow_WithDefault );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Test_MultiInflow_NoDefault );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Test_MultiOutflow_WithParams );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Value_TestValue50 );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Outflow_TestRandomYesNo );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Outflow_TestExplicitYesNo );

extern const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiInflow_WithDefault_Bindings[ 2 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiInflow_NoDefault_Bindings[ 2 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiOutflow_WithParams_Bindings[ 2 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Value_TestValue50_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_TestRandomYesNo_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_TestExplicitYesNo_Bindings[ 1 ];

// The outflow signatures of the two-outflow cell, OnOut1 then OnOut2 (on its cell-class node).
extern const ZeltoFunctionBindingSignature_t g_CZeltoCell_Test_MultiOutflow_WithParams_Signatures[ 2 ];
