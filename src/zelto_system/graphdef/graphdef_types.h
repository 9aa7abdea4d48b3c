// The index types of a graph definition: one-integer records that name an entry of one of the definition's tables
// (or of a chunk's registers), and the byte offset of a cell's state in an instance's storage block.
//
// Rules to keep:
//  - each type is a record with the single member m_Value, and behaves as its integer everywhere (it converts to it
//    and from it), so instructions and records may be copied as plain bytes;
//  - an index is valid when it is 0 or more and below the count of its table; records hold -1 for "none", and every
//    negative value reads as none;
//  - ZeltoRuntimeStateOffset_t holds 0xFFFF for "no state".
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/schema_interface.h"
#include "zelto_system/values/schema_glue.h"

// The schema metadata every index type carries: the record stands for its integer.
#define ZELTO_SCHEMA_META_BOXED_INTEGER "MIsBoxedIntegerType"

#define ZELTO_DECLARE_BOXED_INTEGER( Name, Integer, nNone )                                                  \
	struct Name                                                                                              \
	{                                                                                                        \
		typedef Integer Integer_t;                                                                           \
		static constexpr Integer NONE = Integer( nNone );                                                    \
		Integer m_Value = NONE;                                                                              \
		constexpr Name() = default;                                                                          \
		constexpr Name( Integer nValue ) : m_Value( nValue ) {}                                              \
		constexpr operator Integer() const { return m_Value; }                                              \
		/* Within [0, nCount). */                                                                            \
		constexpr bool IsValidFor( int64_t nCount ) const { return int64_t( m_Value ) >= 0 && int64_t( m_Value ) < nCount; } \
	};                                                                                                       \
	static_assert( sizeof( Name ) == sizeof( Integer ) && std::is_trivially_copyable_v<Name> );                \
	ZELTO_DECLARE_SCHEMA_CLASS( Name )

ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeChunkIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeCellIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeVarIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeInvokeIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeCallInfoIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeOutputIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeEntrypointIndex_t, int32_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeRegisterIndex_t, int16_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeConstantIndex_t, int16_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeDomainValueIndex_t, int16_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeBlackboardReferenceIndex_t, int16_t, -1 );
ZELTO_DECLARE_BOXED_INTEGER( ZeltoRuntimeStateOffset_t, uint16_t, 0xFFFF );
// The editor's id of a document node (-1: none).
ZELTO_DECLARE_BOXED_INTEGER( ZeltoDocNodeID_t, int32_t, -1 );

// Byte offsets in instance, constant and register storage: 16 bits, 0xFFFF for none.
constexpr uint16_t ZELTO_STORAGE_OFFSET_NONE = 0xFFFF;
