// The data records of a graph definition: its variables, the typed constants instructions read, the values the host
// domain supplies to an instance, and references to variables of other graphs used as blackboards.
//
// Rules to keep:
//  - the records live by value in the definition's vectors, which move them bytewise: every member holds its heap
//    storage through a pointer and none points into the record (documents are free-standing nodes);
//  - a document value a record holds (m_DefaultValue, m_Value) is owned by the record: null when constructed,
//    released with the record, handed over by moves, never copied as bytes;
//  - m_nStorageOffset is written once by the post-load pass; 0xFFFF means none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/documents/ov3_node.h"
#include "foundation/utlelementtraits.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/utlstring.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

// Where the initial values of a variable's keys come from. Scoped: the names are the schema names.
enum class ZeltoVariableKeysSource_t : int32_t
{
	PRIVATE = 0,
	CPP = 1,
	WRLD = 2,
	MSHD = 3,
	XML = 4,
	COUNT = 5,
};

// The kinds of domain value.
enum class ZeltoDomainValueType_t : int32_t
{
	INVALID = -1,
	ENTITY_NAME = 0, // the parent map's entity
	PANEL_ID = 1,    // the parent XML panel
	COUNT = 2,
};

class COV3TransferLoadContext;
class COV3TransferSaveContext;
struct COV3ClassDefaults;

ZELTO_DECLARE_SCHEMA_ENUM( ZeltoVariableKeysSource_t );
ZELTO_DECLARE_SCHEMA_ENUM( ZeltoDomainValueType_t );

struct CZelto_Variable
{
	CZelto_Variable();
	~CZelto_Variable();
	CZelto_Variable( CZelto_Variable &&other ) noexcept;
	CZelto_Variable &operator=( CZelto_Variable &&other ) noexcept;
	CZelto_Variable( const CZelto_Variable & ) = delete;
	CZelto_Variable &operator=( const CZelto_Variable & ) = delete;

	ZeltoSymbol_t m_Name;
	CUtlString m_Description;
	CZeltoValueFullType m_Type;
	Orvane3 m_DefaultValue;                     // the initial value of the variable in every instance
	uint16_t m_nStorageOffset = ZELTO_STORAGE_OFFSET_NONE; // run time: offset in an instance's storage block
	ZeltoVariableKeysSource_t m_nKeysSource = ZeltoVariableKeysSource_t::PRIVATE;
	bool m_bIsPublicBlackboardVariable = false;
	bool m_bIsObservable = false; // writes notify listeners
	ZeltoDocNodeID_t m_nEditorNodeID;
	// The record's members into the context's current table (made an empty table by the caller), and back from the
	// current node; absent members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_Constant
{
	CZelto_Constant();
	~CZelto_Constant();
	CZelto_Constant( CZelto_Constant &&other ) noexcept;
	CZelto_Constant &operator=( CZelto_Constant &&other ) noexcept;
	CZelto_Constant( const CZelto_Constant & ) = delete;
	CZelto_Constant &operator=( const CZelto_Constant & ) = delete;

	CZeltoValueFullType m_Type;
	Orvane3 m_Value;                                        // the value as a document, read into storage after loading
	uint16_t m_nStorageOffset = ZELTO_STORAGE_OFFSET_NONE;  // run time: offset in the definition's constant storage
	// The record's members into the context's current table (made an empty table by the caller), and back from the
	// current node; absent members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_DomainValue
{
	ZeltoDomainValueType_t m_nType = ZeltoDomainValueType_t::INVALID;
	CGlobalSymbolCaseSensitive m_Value;                     // the value's name within its kind
	CZeltoValueFullType m_RequiredRuntimeType;              // the type the resolved value must have
	uint16_t m_nStorageOffset = ZELTO_STORAGE_OFFSET_NONE;  // run time: offset in an instance's storage block
	// The record's members into the context's current table (made an empty table by the caller), and back from the
	// current node; absent members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_BlackboardReference
{
	CStrongHandle m_hBlackboardResource;  // the graph-definition resource serving as the blackboard
	ZeltoSymbol_t m_BlackboardResource;   // its resource name
	ZeltoDocNodeID_t m_nNodeID;           // editor id of the referenced variable
	CGlobalSymbol m_NodeName;             // name of the referenced variable
	// The record's members into the context's current table (made an empty table by the caller), and back from the
	// current node; absent members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( CZelto_Variable );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_Constant );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_DomainValue );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_BlackboardReference );

// Every member holds its storage through a pointer that nothing else refers to (see the rules above).
template <> struct CUtlBytewiseMovable<CZelto_Variable> : std::true_type
{
};
template <> struct CUtlBytewiseMovable<CZelto_Constant> : std::true_type
{
};
template <> struct CUtlBytewiseMovable<CZelto_DomainValue> : std::true_type
{
};
template <> struct CUtlBytewiseMovable<CZelto_BlackboardReference> : std::true_type
{
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CZelto_DataRecordsLayout_t
{
	static_assert( sizeof( CZelto_Variable ) == 80 && sizeof( CZelto_Constant ) == 48 );
	static_assert( sizeof( CZelto_DomainValue ) == 48 && sizeof( CZelto_BlackboardReference ) == 40 );
	static_assert( offsetof( CZelto_Variable, m_DefaultValue ) == 48 && offsetof( CZelto_Variable, m_nKeysSource ) == 68 );
	static_assert( offsetof( CZelto_Variable, m_nEditorNodeID ) == 76 );
	static_assert( sizeof( ZeltoVariableKeysSource_t ) == 4 && sizeof( ZeltoDomainValueType_t ) == 4 );
};
#pragma GCC diagnostic pop
