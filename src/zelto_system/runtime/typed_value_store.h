// Stores of named typed values laid out together: the copies of a blackboard's public variables that read-only
// blackboard views keep. A layout says which values there are (type, editor node id, name, offset), a store holds
// them in one block at the layout's offsets.
//
// Rules to keep:
//  - entry j of the layout's four vectors describes one value; offsets lie on their type's alignment;
//  - a store holds live values only while it is laid out: ZeltoRelayoutTypedStorage destroys by the old layout
//    before it builds by the new one, ZeltoDestroyTypedStorage destroys by the layout it was built by.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/value_document.h"

struct ZeltoTypedValueLayout_t
{
	uint64_t m_nSize = 0;      // bytes
	uint64_t m_nAlignment = 1; // the largest alignment of the values
	CUtlLeanVector<CZeltoValueFullType> m_Types;
	CUtlVector<int32_t> m_EditorNodeIDs;
	CUtlLeanVector<COV3MemberNameWithStorage> m_Names;
	CUtlVector<uint16_t> m_Offsets;

	int Count() const { return m_Types.Count(); }
	// Appends a value after the others (on its type's alignment); false, adding nothing, when its offset or end
	// would not fit the 16-bit offsets.
	bool Add( const CZeltoValueFullType &type, const char *pszName, int32_t nEditorNodeID );
	// The entry of that editor node id, else the first of that name ignoring case (null: none); -1 when none.
	int Find( int32_t nEditorNodeID, const char *pszName ) const;
};

struct ZeltoTypedValueStore_t
{
	// Storage grows in 16-byte steps so that every value in it is aligned as its type needs.
	struct alignas( 16 ) Quad_t
	{
		uint8_t m_Bytes[ 16 ];
	};

	const ZeltoTypedValueLayout_t *m_pLayout = nullptr; // the layout it is laid out by (none: holds nothing)
	int32_t m_nSize = 0;
	CUtlVectorFixedGrowable<Quad_t, 8> m_Bytes; // 128 bytes inline

	uint8_t *Base() { return m_Bytes.Base()->m_Bytes; }
	const uint8_t *Base() const { return m_Bytes.Base()->m_Bytes; }
	void *Value( int j ) { return Base() + m_pLayout->m_Offsets[ j ]; }
	const void *Value( int j ) const { return Base() + m_pLayout->m_Offsets[ j ]; }
	// The store as the named-value reader takes it.
	ZeltoNamedValueStore_t AsNamedValues();
};

// Destroys the values of the store's old layout, then lays it out by the new one, every value at its default.
void ZeltoRelayoutTypedStorage( ZeltoTypedValueStore_t &store, const ZeltoTypedValueLayout_t &layout );
// Destroys every value of the store and leaves it without layout.
void ZeltoDestroyTypedStorage( ZeltoTypedValueStore_t &store );
