// The cell class family: every node type of a graph is a class derived from CZeltoCell_Base. A cell object holds the
// configuration the editor wrote for one node; it belongs to its graph definition and is shared, read-only, by every
// instance of that definition. What a cell needs per instance lives in the instance's storage, what it needs per
// waiting cursor is made when a cursor yields at it, and a requirement cell's state object lives on the cursor.
//
//   CZeltoCell_Base
//     CZeltoCell_BaseFlow                entered by the flow of a cursor
//       CZeltoCell_BaseYieldingInflow    a cursor may wait at it (not instantiable)
//     CZeltoCell_BaseValue               evaluated for a value
//     CZeltoCell_BaseRequirement         gives cursors a state object and checks it
//
// Rules to keep:
//  - a cell is created and destroyed only through its class's schema callback (allocate, free, construct and
//    destruct in place); the family has no virtual destructor, so a cell is never deleted through a base pointer;
//  - the virtual operations keep their slot order: the twelve of the base, then the three requirement operations on
//    requirement classes, the per-cursor operations on yielding classes (operations are looked up by name, never by
//    slot number);
//  - GetClassName answers the schema class name: it is the "_class" value a cell is saved and found again by;
//  - GetSchemaClassBinding is null until the schema data are installed; IsA and the default Describe rely on it;
//  - the instance-state offset and the state member name are set once, by the definition's post-load layout pass,
//    for cells whose state layout has a non-zero size and alignment; everything else is fixed once loaded.
#pragma once

#include <cstdint>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "zelto_system/graphdef/graph_interface_entry.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CBufferString;
class COV3RecordLoader;
class COV3RecordSaver;
class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoExecCursor;
class CZeltoGraphDef;
struct COV3ClassDefaults;
struct ZeltoCursorHandle_t;
enum class ZeltoCursorCancelPriority_t : int32_t;
enum class ZeltoCursorExecResult_t : int32_t;

// The document and schema glue every cell class declares (ZELTO_DEFINE_REFLECTED_CELL, cell_class_glue.h, defines
// it from the class's member list): the overrides of the base's glue operations, its own class-defaults getter, and
// the member writer and reader of the class (base-class members first) with the defaults its members are read with
// (its own, or its nearest base's when it has none).
#define ZELTO_CELL_CLASS_GLUE_DECLS()                                    \
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;     \
	void SaveToOV3( COV3TransferSaveContext &context ) const override;   \
	void LoadFromOV3( COV3TransferLoadContext &context ) override;       \
	const char *GetClassName() const override;                           \
	static const COV3ClassDefaults &GetOV3ClassDefaults();               \
	ZELTO_CELL_MEMBER_GLUE_DECLS()
#define ZELTO_CELL_MEMBER_GLUE_DECLS()                 \
	void SaveMembers( COV3RecordSaver &save ) const;   \
	void LoadMembers( COV3RecordLoader &load );        \
	static const COV3ClassDefaults &GetOV3MemberDefaults()

// Size and alignment of a cell's per-instance state; either being 0 means the cell has none.
struct ZeltoCellStateLayout_t
{
	uint64_t m_nSize;
	uint64_t m_nAlignment;

	bool HasState() const { return m_nSize != 0 && m_nAlignment != 0; }
};

// The base of the records a yielding cell fills for debugging views. A cell fills only records of its own record
// type and answers false for any other.
class IZeltoCellDebugInfo
{
public:
	virtual ~IZeltoCellDebugInfo() = default;
};

class CZeltoCell_Base
{
public:
	CZeltoCell_Base();
	// Not virtual: the class callback of the object's own class destroys it.
	~CZeltoCell_Base() = default;
	CZeltoCell_Base( const CZeltoCell_Base & ) = delete;
	CZeltoCell_Base &operator=( const CZeltoCell_Base & ) = delete;

	// ---- Virtual interface, in slot order ----

	// The schema binding of the object's own class (null before the schema data are installed).
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const;
	// Writes the cell's members (base-class members first) into the context's current table; "_class" is the
	// caller's.
	virtual void SaveToOV3( COV3TransferSaveContext &context ) const;
	// Reads the cell's members from the context's current node; absent members take the class defaults.
	virtual void LoadFromOV3( COV3TransferLoadContext &context );
	// The class name, equal to the schema class name.
	virtual const char *GetClassName() const;
	// Replaces the text with a one-line description of the cell (default: the name of its schema class).
	virtual void Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const;
	// True when the cell's class is the named class or derives from it through first bases.
	virtual bool IsA( const char *pszClassName ) const;
	// Appends the cell's entries of the graph interface description (default: none).
	virtual void CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const;
	// The per-instance state the cell needs (default: none, {0, 1}).
	virtual ZeltoCellStateLayout_t GetInstanceStateLayout() const;
	// The per-instance state at pState (the instance storage plus the cell's offset); called only for cells with a
	// state layout. Defaults do nothing.
	virtual void ConstructInstanceState( void *pState ) const;
	virtual void DestroyInstanceState( void *pState ) const;
	virtual void LoadInstanceState( void *pState, COV3TransferLoadContext &context ) const;
	virtual void SaveInstanceState( const void *pState, COV3TransferSaveContext &context ) const;

	// ---- Document glue ----

	// The class-defaults document: what a default-constructed cell of the class saves, "_class" included.
	static const COV3ClassDefaults &GetOV3ClassDefaults();
	// The member writer and reader of the class; a derived class extends them with its own members (after the
	// base's) and reads them with its own class defaults.
	ZELTO_CELL_MEMBER_GLUE_DECLS();

	// ---- Members ----

	ZeltoDocNodeID_t m_nEditorNodeID;             // the editor node the cell was compiled from (-1: none)
	ZeltoRuntimeStateOffset_t m_nInstanceStateOffset; // its state in an instance's storage (0xFFFF: none)
	COV3MemberNameWithStorage m_StateMemberName;  // its state's member name: the decimal m_nEditorNodeID
};

// Flow cells: entered by a cursor.
class CZeltoCell_BaseFlow : public CZeltoCell_Base
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

// Value cells: evaluated for a value.
class CZeltoCell_BaseValue : public CZeltoCell_Base
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
};

// Requirement cells: a cursor that checks one keeps the cell's state object until it releases it.
class CZeltoCell_BaseRequirement : public CZeltoCell_Base
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// A new state object, or null (default).
	virtual void *CreateRequirementState() const;
	// The schema class name of the state objects (default: the empty text); compared ignoring case.
	virtual const char *GetRequirementStateClassName() const;
	// Frees a state object made by CreateRequirementState (default: nothing).
	virtual void DestroyRequirementState( void *pState ) const;
};

// Flow cells at which a cursor waits. Not instantiable: it publishes no class defaults of its own (the getter gives
// the empty pair) and reads its members with those of CZeltoCell_BaseFlow.
class CZeltoCell_BaseYieldingInflow : public CZeltoCell_BaseFlow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// ---- Per-cursor operations, in slot order ----

	// A cancel request of the given priority reached a cursor waiting here. The default ends the cursor Canceled
	// at once, whatever the priority (a Canceled resume that leads nowhere).
	virtual void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const;
	// A cursor the waiting cursor observes ended (default: nothing).
	virtual void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult ) const;
	// The system's wake pass reached the waiting cursor (default: nothing).
	virtual void OnCursorWake( CZeltoExecCursor *pCursor ) const;
	// An observable variable changed; true when the cell acted on it (default: false).
	virtual bool OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID ) const;
	// A domain's observable changed: pScopeValue is handed on to the cursor's observable scope, pReserved is
	// ignored, nKey names the observable (default: nothing).
	virtual void OnObservableScopeChanged( void *pScopeValue, void *pReserved, const ZeltoCursorHandle_t &hCursor, uint64_t nKey ) const;
	// Per-cursor data made when a cursor yields here, or null (default).
	virtual void *CreateCursorState() const;
	// Frees what CreateCursorState made (default: nothing).
	virtual void DestroyCursorState( void *pState ) const;
	// The per-cursor data into and out of the cursor's frame document; false only on failure (default: true,
	// nothing transferred).
	virtual bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const;
	virtual bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const;
	// Fills a debugging record of the cell's own record type; false for any other (default: false).
	virtual bool FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const;
};

// What the default OnCursorCanceled does with the canceled cursor. The cursor's resume machinery lies above the cell
// base, so the execution runtime installs it at start-up; until then a canceled cursor is left as it is.
typedef void ( *ZeltoDefaultCursorCancel_t )( CZeltoExecCursor *pCursor );
void ZeltoInstallDefaultCursorCancel( ZeltoDefaultCursorCancel_t pfnCancel );

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Base );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseFlow );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseValue );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseRequirement );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_BaseYieldingInflow );

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CZeltoCell_BaseLayout
{
	// The virtual table, then the three fields in this order.
	static_assert( offsetof( CZeltoCell_Base, m_nEditorNodeID ) == 8 && offsetof( CZeltoCell_Base, m_nInstanceStateOffset ) == 12 );
	static_assert( offsetof( CZeltoCell_Base, m_StateMemberName ) == 16 && sizeof( CZeltoCell_Base ) == 16 + sizeof( COV3MemberNameWithStorage ) );
	static_assert( sizeof( CZeltoCell_BaseFlow ) == sizeof( CZeltoCell_Base ) && sizeof( CZeltoCell_BaseYieldingInflow ) == sizeof( CZeltoCell_Base ) );
};
#pragma GCC diagnostic pop
