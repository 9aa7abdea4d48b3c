// CZeltoGraphDef: one loaded graph-definition resource: everything the editor's compiler produced for one graph, and
// the run-time layout the post-load pass derives from it. IZeltoGraphDef is the read-only interface through which
// instances, cursors, the interpreter, the system and the debugger see it.
//
// Rules to keep:
//  - the first fourteen fields are the reflected members, in this order in the schema description, in documents
//    and in the loader's and the defaults writer's walks; the run-time fields after them are never in documents;
//  - the definition owns its chunks, cells, invoke bindings, call infos and output connections (each made through
//    its class binding, any of them possibly null) and everything inside its value records; it does not own the
//    cells listed again in m_StatefulCells, the resource binding or the per-resource record;
//  - cells have no virtual destructor: a cell is destroyed and freed through the delete operation of its own class
//    callback (graphdef_cells.h); a definition likewise only through CZeltoGraphDef itself;
//  - once loaded and laid out a definition is not changed (beyond the type manager's bookkeeping) until destroyed.
#pragma once

#include <cstdint>

#include "engine/resource_binding.h"
#include "engine/schema_interface.h"
#include "foundation/utlvector.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/graph_interface_entry.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/schema_vector_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoCell_Base;
class CZeltoCell_Inflow_Method;
struct COV3ClassDefaults;
struct ZGDInstruction_t;
struct ZeltoInvokeResolutionCache_t;
struct ZeltoResourceRecord_t;

// The size and alignment of a definition's per-instance storage block.
struct ZeltoGraphStorageLayout_t
{
	uint64_t m_nSize;
	uint64_t m_nAlignment;
};

// The read-only view of a definition. Every operation is cheap and never fails loudly: an index out of range gives a
// neutral answer (empty text, 0, -1, false, a shared empty document or invalid type, null). Operations that fill an
// output vector append to it and never clear it. A definition is never destroyed through this interface (no
// virtual destructor). The slot order is fixed.
class IZeltoGraphDef
{
public:
	virtual ZeltoSymbol_t GetDomainIdentifier() const = 0;
	virtual CZeltoValueFullType GetDomainSubType() const = 0;
	virtual ZeltoSymbol_t GetParentMapName() const = 0;
	// The blackboard resources the definition references, each name once (compared ignoring case; the spelling of
	// the first reference is kept), in order of first reference; references without a resource name are skipped.
	virtual void GetReferencedBlackboards( CUtlVector<ZeltoSymbol_t> &names ) const = 0;
	// The graph's interface for the editor: the cells' entries in cell order, then one entry per public output,
	// per variable and per output connection.
	virtual void CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const = 0;
	// The names of the domain values of one kind, in order.
	virtual void GetDomainValuesOfType( ZeltoDomainValueType_t nType, CUtlVector<CGlobalSymbolCaseSensitive> &values ) const = 0;
	virtual const char *GetPublicOutputName( int32_t nOutput ) const = 0;
	virtual ZeltoGraphStorageLayout_t GetStorageLayout() const = 0;
	// Prints the definition on the console (graphdef_dump.cpp).
	virtual void DebugPrint() const = 0;
	virtual int32_t GetVariableCount() const = 0;
	// The first variable of that name, ignoring case; -1 when none.
	virtual int32_t FindVariableByName( const char *pszName ) const = 0;
	virtual int32_t FindVariableByEditorNodeID( int32_t nEditorNodeID ) const = 0;
	virtual const Orvane3 &GetVariableDefaultValue( int32_t nVar ) const = 0;
	virtual ZeltoVariableKeysSource_t GetVariableKeysSource( int32_t nVar ) const = 0;
	virtual const char *GetVariableName( int32_t nVar ) const = 0;
	virtual const char *GetVariableDescription( int32_t nVar ) const = 0;
	virtual int32_t GetVariableEditorNodeID( int32_t nVar ) const = 0;
	virtual bool IsVariablePublicBlackboard( int32_t nVar ) const = 0;
	virtual bool IsVariableObservable( int32_t nVar ) const = 0;
	virtual const CZeltoValueFullType &GetVariableType( int32_t nVar ) const = 0;
	// The cells of the named class of the module's schema scope or of a class derived from it, in cell order.
	virtual void GetCellsOfClass( const char *pszClassName, CUtlVector<const CZeltoCell_Base *> &cells ) const = 0;
	// The schema binding of the definition's own class.
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const = 0;
	// The first method entry cell of that name (compared ignoring case), or null.
	virtual const CZeltoCell_Inflow_Method *FindMethodCell( const ZeltoSymbol_t &methodName ) const = 0;

protected:
	~IZeltoGraphDef() = default;
};

class CZeltoGraphDef : public IZeltoGraphDef
{
public:
	CZeltoGraphDef();
	// Not virtual: releases everything the definition owns, in a fixed order (see the source).
	~CZeltoGraphDef();
	CZeltoGraphDef( const CZeltoGraphDef & ) = delete;
	CZeltoGraphDef &operator=( const CZeltoGraphDef & ) = delete;

	// ---- Queries (graphdef_queries.cpp) ----
	ZeltoSymbol_t GetDomainIdentifier() const override;
	CZeltoValueFullType GetDomainSubType() const override;
	ZeltoSymbol_t GetParentMapName() const override;
	void GetReferencedBlackboards( CUtlVector<ZeltoSymbol_t> &names ) const override;
	void CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const override;
	void GetDomainValuesOfType( ZeltoDomainValueType_t nType, CUtlVector<CGlobalSymbolCaseSensitive> &values ) const override;
	const char *GetPublicOutputName( int32_t nOutput ) const override;
	ZeltoGraphStorageLayout_t GetStorageLayout() const override;
	void DebugPrint() const override;
	int32_t GetVariableCount() const override;
	int32_t FindVariableByName( const char *pszName ) const override;
	int32_t FindVariableByEditorNodeID( int32_t nEditorNodeID ) const override;
	const Orvane3 &GetVariableDefaultValue( int32_t nVar ) const override;
	ZeltoVariableKeysSource_t GetVariableKeysSource( int32_t nVar ) const override;
	const char *GetVariableName( int32_t nVar ) const override;
	const char *GetVariableDescription( int32_t nVar ) const override;
	int32_t GetVariableEditorNodeID( int32_t nVar ) const override;
	bool IsVariablePublicBlackboard( int32_t nVar ) const override;
	bool IsVariableObservable( int32_t nVar ) const override;
	const CZeltoValueFullType &GetVariableType( int32_t nVar ) const override;
	void GetCellsOfClass( const char *pszClassName, CUtlVector<const CZeltoCell_Base *> &cells ) const override;
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	const CZeltoCell_Inflow_Method *FindMethodCell( const ZeltoSymbol_t &methodName ) const override;

	// The call info of a ZELTO_CALL_SYNC instruction (what a cursor's frame and the return of a call need); null
	// for any other instruction, an instruction or chunk that does not exist, or a call-info index out of range.
	const CZelto_CallInfo *GetCallInfoForInstruction( int32_t nChunk, int32_t nInstruction ) const;
	// The cell of an editor node: the first cell with that node id, or null.
	const CZeltoCell_Base *FindCellByNodeID( int32_t nEditorNodeID ) const;
	// The node's cell when it is a method entry cell (its schema class is the method class or derives from it
	// through first bases at offset 0), else null.
	const CZeltoCell_Inflow_Method *FindMethodCellByNodeID( int32_t nEditorNodeID ) const;

	// The class callback (factory glue; operation 6 asks the object).
	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );

	// ---- The document (graphdef_transfer.cpp) ----

	// Reads the context's current node (the definition's table) into this freshly constructed definition, member by
	// member, absent members from the class defaults, then runs PostLoad. Every problem is reported to the context,
	// with its member path; success is the context's ok flag.
	void LoadFromOV3( COV3TransferLoadContext &context );
	// Writes the fourteen members into the context's current table (what the class defaults are built from).
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	// The saved form of a constructed definition, built once.
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	// ---- The post-load pass (graphdef_postload.cpp, graphdef_postload.h) ----

	// Lays out the instance storage, the constant storage (reading each constant's value into it) and every chunk's
	// register frame, then checks and specialises every instruction. Runs once, at the end of LoadFromOV3. Invokes
	// resolve through the loader the context carries (ZELTO_TRANSFER_INTERFACE_DOMAIN_SCOPE_LOADER), if any.
	void PostLoad( COV3TransferLoadContext &context );
	// Resolves a CELL_INVOKE or LIBRARY_INVOKE through the cache's loader (without one, the first registered domain
	// scope loader): true with the invoke function stored in the instruction; false with the instruction made NOP
	// (and logged unless minimal definition loading is on). Each binding is looked up, and its argument tables built,
	// once per cache.
	bool ResolveInvokeBindings( ZGDInstruction_t &instruction, ZeltoInvokeResolutionCache_t &cache );
	// AND and OR keep their code when R0, R1 and R2 are all bools, else become NOP. The registers must lie inside the
	// chunk's register records.
	void SpecialiseLogicalOp( const CZelto_Chunk &chunk, ZGDInstruction_t &instruction ) const;

	// ---- Reflected members ----
	ZeltoSymbol_t m_DomainIdentifier;     // the domain the graph was written for; picks the domain scope loader
	CZeltoValueFullType m_DomainSubType;  // the domain's sub type; ZVAL_VOID when unset
	ZeltoSymbol_t m_ParentMapName;
	ZeltoSymbol_t m_ParentXmlName;
	CUtlVector<CZelto_Chunk *> m_Chunks;           // owned, by ZeltoRuntimeChunkIndex_t
	CUtlVector<CZeltoCell_Base *> m_Cells;         // owned, by ZeltoRuntimeCellIndex_t
	CUtlVector<CZelto_Variable> m_Vars;            // by ZeltoRuntimeVarIndex_t
	CUtlVector<CZelto_PublicOutput> m_PublicOutputs; // by ZeltoRuntimeOutputIndex_t
	CUtlVector<CZelto_InvokeBinding *> m_InvokeBindings; // owned, by ZeltoRuntimeInvokeIndex_t
	CUtlVector<CZelto_CallInfo *> m_CallInfos;           // owned, by ZeltoRuntimeCallInfoIndex_t
	CUtlVector<CZelto_Constant> m_Constants;             // by ZeltoRuntimeConstantIndex_t
	CUtlVector<CZelto_DomainValue> m_DomainValues;       // by ZeltoRuntimeDomainValueIndex_t
	CUtlVector<CZelto_BlackboardReference> m_BlackboardReferences; // by ZeltoRuntimeBlackboardReferenceIndex_t
	CUtlVector<CZelto_OutputConnection *> m_OutputConnections;     // owned

	// ---- Run time ----
	uint64_t m_nInstanceStorageSize = 0;       // the per-instance storage block
	uint64_t m_nInstanceStorageAlignment = 0;
	CUtlVector<CZeltoCell_Base *> m_StatefulCells; // the cells with instance state, in cell order (not owned)
	ResourceBinding_t *m_pResourceBinding = nullptr; // the resource it was loaded for (not owned)
	CUtlVector<uint8_t> m_ConstantStorage;      // the typed values of all constants
	int32_t m_nLoaderScopeIndex = ZELTO_DOMAIN_SCOPE_NONE;
	ZeltoResourceRecord_t *m_pResourceRecord = nullptr; // the system's record of the resource (not owned)
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphDef );

// The element accessors of the definition's vector fields (operation 6 of each also sizes the vector for the
// loader: pointer slots read null until it fills them); the fields are described with them.
inline constexpr auto &ZeltoGraphDef_ChunksVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_Chunks )>;
inline constexpr auto &ZeltoGraphDef_CellsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_Cells )>;
inline constexpr auto &ZeltoGraphDef_VarsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_Vars )>;
inline constexpr auto &ZeltoGraphDef_PublicOutputsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_PublicOutputs )>;
inline constexpr auto &ZeltoGraphDef_InvokeBindingsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_InvokeBindings )>;
inline constexpr auto &ZeltoGraphDef_CallInfosVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_CallInfos )>;
inline constexpr auto &ZeltoGraphDef_ConstantsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_Constants )>;
inline constexpr auto &ZeltoGraphDef_DomainValuesVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_DomainValues )>;
inline constexpr auto &ZeltoGraphDef_BlackboardReferencesVectorAccessor =
	ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_BlackboardReferences )>;
inline constexpr auto &ZeltoGraphDef_OutputConnectionsVectorAccessor = ZeltoSchemaVectorAccessor<decltype( CZeltoGraphDef::m_OutputConnections )>;

void ZeltoGraphDef_SetVarsCount( CUtlVector<CZelto_Variable> *pVector, int32_t nCount );
void ZeltoGraphDef_SetPublicOutputsCount( CUtlVector<CZelto_PublicOutput> *pVector, int32_t nCount );
void ZeltoGraphDef_SetInvokeBindingsCount( CUtlVector<CZelto_InvokeBinding *> *pVector, int32_t nCount );
void ZeltoGraphDef_SetCallInfosCount( CUtlVector<CZelto_CallInfo *> *pVector, int32_t nCount );
void ZeltoGraphDef_SetConstantsCount( CUtlVector<CZelto_Constant> *pVector, int32_t nCount );
void ZeltoGraphDef_SetDomainValuesCount( CUtlVector<CZelto_DomainValue> *pVector, int32_t nCount );
void ZeltoGraphDef_SetBlackboardReferencesCount( CUtlVector<CZelto_BlackboardReference> *pVector, int32_t nCount );
