// The test domain's step and value cells: a tracepoint step, steps that create and destroy fake entities and one
// that records an entity-input firing, and value cells that give an entity's name and the entity of a name. Test
// graphs use them to leave a checkable trace and to drive fake entities without a game.
//
// Rules to keep:
//  - every inflow works on the test-domain instance of the cursor that enters it; in an instance of another domain
//    it does nothing (and gives empty results);
//  - none of them moves, yields or ends the cursor.
#pragma once

#include "kovo0/utlstring.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoCell_Step_TestDomainTracepoint : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Step_TestDomainCreateFakeEntity : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Step_TestDomainDestroyFakeEntity : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Step_TestDomainEntFire : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	CUtlString m_Input; // the entity input the step reports as fired
};

class CZeltoCell_Val_TestDomainGetEntityName : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

class CZeltoCell_Val_TestDomainFindEntityByName : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_TestDomainTracepoint );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_TestDomainCreateFakeEntity );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_TestDomainDestroyFakeEntity );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Step_TestDomainEntFire );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Val_TestDomainGetEntityName );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Val_TestDomainFindEntityByName );

// The inflows' binding records, one per class, in the order of the classes above.
extern const ZeltoFunctionBinding_t g_ZeltoTestDomainCellBindings[ 6 ];
