// The graph interface description: what a definition offers the editor and the host (methods, public outputs,
// variables, output connections, entity output handlers), one entry each, filled by the cells and the definition.
//
// Rules to keep:
//  - a fresh entry is empty: no name, empty texts, kind -1, unset types (-1), a null default value, no parameters;
//  - entries and parameters own what they hold (texts, types, the default-value document) and move only through
//    their move operations (a parameter's name keeps its text inline).
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/zelto_symbol.h"

enum ZeltoGraphInterfaceEntryKind_t : int32_t
{
	ZELTO_INTERFACE_ENTRY_NONE = -1,
	ZELTO_INTERFACE_ENTRY_METHOD = 0,
	ZELTO_INTERFACE_ENTRY_PUBLIC_OUTPUT = 1,
	ZELTO_INTERFACE_ENTRY_VARIABLE = 2,
	ZELTO_INTERFACE_ENTRY_OUTPUT_CONNECTION = 3,
	ZELTO_INTERFACE_ENTRY_ENTITY_OUTPUT_HANDLER = 4,
};

// One parameter of a method or public output.
struct ZeltoGraphInterfaceParam_t
{
	COV3MemberNameWithStorage m_Name; // the StringToken_t of the lower-cased name (0 for the empty name) and its text
	CUtlString m_Description;
	CZeltoValueFullType m_Type;
};

struct ZeltoGraphInterfaceEntry_t
{
	ZeltoGraphInterfaceEntry_t() { m_DefaultValue.InitNull(); }
	~ZeltoGraphInterfaceEntry_t() { m_DefaultValue.ReleaseValue(); }
	ZeltoGraphInterfaceEntry_t( ZeltoGraphInterfaceEntry_t &&other ) noexcept;
	ZeltoGraphInterfaceEntry_t &operator=( ZeltoGraphInterfaceEntry_t &&other ) noexcept;
	ZeltoGraphInterfaceEntry_t( const ZeltoGraphInterfaceEntry_t & ) = delete;
	ZeltoGraphInterfaceEntry_t &operator=( const ZeltoGraphInterfaceEntry_t & ) = delete;

	ZeltoSymbol_t m_Name;
	CUtlString m_Description;
	ZeltoGraphInterfaceEntryKind_t m_nKind = ZELTO_INTERFACE_ENTRY_NONE;
	CZeltoValueFullType m_ValueType;     // a variable's type
	Orvane3 m_DefaultValue;              // a variable's default (free-standing)
	int32_t m_nKeysSource = 0;           // a variable's ZeltoVariableKeysSource_t
	bool m_bIsPublicBlackboardVariable = false;
	bool m_bIsObservable = false;
	int32_t m_nEditorNodeID = -1;
	CUtlLeanVector<ZeltoGraphInterfaceParam_t> m_Params;
	CZeltoValueFullType m_ReturnType;    // a method's result type
	bool m_bIsPublic = false;
	// Entity output handlers: source entity and output. Output connections: target entity, input and parameter.
	ZeltoSymbol_t m_SourceEntity;
	ZeltoSymbol_t m_SourceOutput;
	ZeltoSymbol_t m_TargetEntity;
	ZeltoSymbol_t m_TargetInput;
	ZeltoSymbol_t m_Param;
};

// The list a definition collects its interface into (the cells and the definition append, never clear).
typedef CUtlLeanVector<ZeltoGraphInterfaceEntry_t> ZeltoGraphInterfaceEntryList_t;
