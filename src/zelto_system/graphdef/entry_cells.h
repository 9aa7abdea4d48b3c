// The entry-point cells: where a graph is entered from outside a cursor. Each names the chunk a new cursor starts in
// and the register map that binds the entry's arguments to that chunk's registers. The graph instance finds them by
// class and key (method name, event name, hook name, observed variable) and runs a cursor at their chunk; no inflow
// binding leads to them. Method cells publish the graph's methods in the interface description, entity-output cells
// the outputs the graph handles.
//
// Rules to keep:
//  - lookups accept the class or any class derived from it, and compare names by the case-insensitive symbol;
//    descriptions print the case-sensitive text (an unset name prints as the empty text);
//  - entry cells keep no per-instance and no per-cursor state.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "kovo0/utlstring.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/zelto_symbol.h"

// The base of the entry cells: its own description is the default one (the class name).
class CZeltoCell_Inflow_BaseEntrypoint : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	ZeltoRuntimeChunkIndex_t m_EntryChunk;    // the chunk a cursor entering here starts in (-1: none)
	ZeltoRegisterMap_t m_RegisterMap;         // the entry's inputs mapped to registers of that chunk, and its outputs
};

// A method the host calls by name; its result is "retval".
class CZeltoCell_Inflow_Method : public CZeltoCell_Inflow_BaseEntrypoint
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "CZeltoCell_Inflow_Method '<name>' --> Chunk<n>: <register map>".
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;
	// One method entry (kind 0), public or not.
	void CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const override;

	ZeltoSymbol_t m_MethodName;
	CUtlString m_Description;
	bool m_bIsPublic = false;              // part of the graph's public interface
	CZeltoValueFullType m_ReturnType;      // ZVAL_VOID: no result
	CUtlLeanVector<CZeltoRuntimeMethodArg> m_Args;
};

// An event the host fires.
class CZeltoCell_Inflow_EventHandler : public CZeltoCell_Inflow_BaseEntrypoint
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "CZeltoCell_Inflow_EventHandler '<event>' --> Chunk<n>: <register map>".
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;

	ZeltoSymbol_t m_EventName;
};

// A graph hook.
class CZeltoCell_Inflow_GraphHook : public CZeltoCell_Inflow_BaseEntrypoint
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "CZeltoCell_Inflow_GraphHook '<hook>' --> Chunk<n>: <register map>".
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;

	ZeltoSymbol_t m_HookName;
};

// An output of an entity that the graph handles.
class CZeltoCell_Inflow_EntOutputHandler : public CZeltoCell_Inflow_BaseEntrypoint
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "CZeltoCell_Inflow_EntOutputHandler '<entity>'.'<output>' --> Chunk<n>: <register map>".
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;
	// One entity-output-handler entry (kind 4) named "<entity>::<output> (Entity Output Handler)".
	void CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const override;

	ZeltoSymbol_t m_SourceEntity;
	ZeltoSymbol_t m_SourceOutput;
	CZeltoValueFullType m_ExpectedParamType; // the value the output passes; ZVAL_VOID: none
};

// A change of an observable variable, this graph's own or one of a blackboard.
class CZeltoCell_Inflow_ObservableVariableListener : public CZeltoCell_Inflow_BaseEntrypoint
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// "CZeltoCell_Inflow_ObservableVariableListener '<blackboard or self>'.'<variable> (<node id>)' --> Chunk<n>:
	// <register map>", the names from the definition's blackboard reference.
	void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const override;

	ZeltoRuntimeBlackboardReferenceIndex_t m_nBlackboardReference; // the reference naming the variable (-1: none)
	bool m_bSelfReference = false;                                  // the variable is one of this graph's own
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_BaseEntrypoint );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_Method );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_EventHandler );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_GraphHook );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_EntOutputHandler );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Inflow_ObservableVariableListener );
