// The cycle cells: the entering cursor goes on through one of the cell's outputs, chosen anew each time: in turn
// (ordered), at random, or once each per sweep in a random order (shuffled). The same cursor jumps to the output; no
// cursor is made.
//
// Rules to keep:
//  - the ordered and shuffled cells keep where they are per instance, in their instance state (saved with the
//    instance); all cursors of an instance share it, and each run is one uninterrupted step;
//  - a state restored from a document may hold anything: no value of it ever selects outside the outputs or the bag
//    (a negative counter wraps like any other, a bag whose count or entries do not fit the outputs is refilled, a
//    negative sweep position starts a new sweep);
//  - bag entries are full integers in memory, so every output of any number of them takes its turn; the document
//    keeps the bag as an integer array;
//  - a cell whose state was not laid out touches no storage: ordered takes its first output, shuffled a random one.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/cells/cell_instance_state.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_Outflow_CycleOrdered : public ZeltoCellWithInstanceState<CZeltoCell_Outflow_CycleOrdered>
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct InstanceState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		int32_t m_nNextIndex = 0; // the next output, modulo the number of outputs
	};

	// The output a run takes next, advancing the state (null: the cell has no state in the instance).
	int32_t TakeNextOutput( InstanceState_t *pState ) const;

	CUtlLeanVector<CZelto_OutflowConnection> m_Outputs; // in output order
};

class CZeltoCell_Outflow_CycleRandom : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	CUtlLeanVector<CZelto_OutflowConnection> m_Outputs;
};

class CZeltoCell_Outflow_CycleShuffled : public ZeltoCellWithInstanceState<CZeltoCell_Outflow_CycleShuffled>
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct InstanceState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		CUtlLeanVectorFixedGrowable<uint32_t, 8> m_Shuffle; // the bag: a permutation of the output indices
		int32_t m_nNextShuffle = 0;                         // the bag position of the next draw
	};

	// The output a run takes next, drawing from the bag (null: the cell has no state in the instance).
	int32_t TakeNextOutput( InstanceState_t *pState ) const;

	CUtlLeanVector<CZelto_OutflowConnection> m_Outputs;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Outflow_CycleOrdered );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_Outflow_CycleOrdered::InstanceState_t, CZeltoCell_Outflow_CycleOrdered_InstanceState_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Outflow_CycleRandom );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Outflow_CycleShuffled );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_Outflow_CycleShuffled::InstanceState_t, CZeltoCell_Outflow_CycleShuffled_InstanceState_t );

// The one inflow of each, "Run", for the standard cells' registration.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleOrdered_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleRandom_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleShuffled_Bindings[ 1 ];
