// ZeltoObservableBoolExpression_t: a boolean condition over observable values, as the graph compiler leaves it: the
// chunk that computes it and the lists of what it reads (variables of the own graph, blackboard references of the
// own definition). The observable cells evaluate it when a cursor arrives and again whenever one of those changes.
//
// Rules to keep:
//  - a change is tested against the two short lists before anything else: an unrelated change creates no cursor;
//  - the condition runs on a temporary cursor of the waiting cursor's instance, whose frame starts as a copy of the
//    waiting cursor's; it never outlives the evaluation: one that yields is hard-canceled and deleted, and the
//    condition counts as false;
//  - the answer is the first byte of the returned value; no value (an empty chunk, a failed or yielding run) is false.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CZeltoExecCursor;
struct ZeltoCursorHandle_t;

struct ZeltoObservableBoolExpression_t
{
	ZELTO_RECORD_GLUE_DECLS();

	// Runs the condition for the waiting cursor: observables it reads reach the cursor's open observable scope.
	bool Evaluate( CZeltoExecCursor *pCursor ) const;
	// True when a change of the variable of that editor node id can change the condition: with the empty source, a
	// variable of the cursor's own graph listed in m_DependentObservableVars; with any other source (a blackboard),
	// a listed blackboard reference of the cursor's definition whose node id is the changed one (the source's name
	// itself is not compared).
	bool DependsOn( const CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID ) const;

	CZelto_OutflowConnection m_EvaluateConnection; // the condition's chunk; returns it as "retval"
	CUtlLeanVector<ZeltoRuntimeVarIndex_t> m_DependentObservableVars;
	CUtlLeanVector<ZeltoRuntimeBlackboardReferenceIndex_t> m_DependentObservableBlackboardReferences;
};

ZELTO_DECLARE_SCHEMA_CLASS( ZeltoObservableBoolExpression_t );

// A domain's observable changed for the cursor of the handle: the cursor, when the handle resolves and the nearest
// observable scope of the cursor or of the cursors it evaluates for takes the change for its own; else null.
CZeltoExecCursor *ZeltoCursorWhoseScopeTakesChange( const ZeltoCursorHandle_t &hCursor );
