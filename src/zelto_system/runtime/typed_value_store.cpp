// Layouts and stores of named typed values.
#include "zelto_system/runtime/typed_value_store.h"

#include "kovo0/strtools.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/values/typed_value.h"

// Packs values of mixed types into one block and manages their lifetime there. Add fixes each
// value's offset, relayout builds defaults at those offsets, and destruction walks the same layout
// again. The store keeps only a pointer to its layout, so that layout must stay alive and
// unchanged until the store is destroyed or laid out anew.
bool ZeltoTypedValueLayout_t::Add( const CZeltoValueFullType &type, const char *pszName, int32_t nEditorNodeID )
{
	const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( type.m_nType );
	const uint64_t nAlignment = uint64_t( storage.m_nAlignment ? storage.m_nAlignment : 1 );
	// Rounds up to the next multiple of the alignment: size 5 with alignment 4 gives 8 / 4 * 4 =
	// 8.
	const uint64_t nOffset = ( m_nSize + nAlignment - 1 ) / nAlignment * nAlignment;
	// Tested before the first append, so a refusal leaves the four vectors equally long.
	if ( nOffset + uint64_t( storage.m_nSize ) > ZELTO_STORAGE_OFFSET_NONE - 1 )
		return false;
	m_Types.AddToTail( type );
	m_EditorNodeIDs.AddToTail( nEditorNodeID );
	m_Names.AddToTail( COV3MemberNameWithStorage( pszName ) );
	m_Offsets.AddToTail( uint16_t( nOffset ) );
	m_nSize = nOffset + uint64_t( storage.m_nSize );
	if ( nAlignment > m_nAlignment )
		m_nAlignment = nAlignment;
	return true;
}

int ZeltoTypedValueLayout_t::Find( int32_t nEditorNodeID, const char *pszName ) const
{
	// The ids of all entries are tried first, so a later id match beats an earlier name match.
	for ( int j = 0; j < Count(); ++j )
	{
		if ( m_EditorNodeIDs[ j ] == nEditorNodeID )
			return j;
	}
	if ( !pszName )
		return -1;
	for ( int j = 0; j < Count(); ++j )
	{
		const char *pszEntry = m_Names[ j ].Get();
		if ( V_stricmp_fast( pszEntry ? pszEntry : "", pszName ) == 0 )
			return j;
	}
	return -1;
}

ZeltoNamedValueStore_t ZeltoTypedValueStore_t::AsNamedValues()
{
	if ( !m_pLayout )
		return { 0, nullptr, nullptr, nullptr, Base() };
	return { m_pLayout->Count(), m_pLayout->m_Names.Base(), m_pLayout->m_Types.Base(), m_pLayout->m_Offsets.Base(), Base() };
}

void ZeltoDestroyTypedStorage( ZeltoTypedValueStore_t &store )
{
	if ( const ZeltoTypedValueLayout_t *pLayout = store.m_pLayout )
	{
		for ( int j = 0; j < pLayout->Count(); ++j )
			ZeltoDestroyTypedValue( pLayout->m_Types[ j ], store.Value( j ) );
	}
	// Without a layout, a second destroy finds nothing to do.
	store.m_pLayout = nullptr;
	store.m_nSize = 0;
}

void ZeltoRelayoutTypedStorage( ZeltoTypedValueStore_t &store, const ZeltoTypedValueLayout_t &layout )
{
	// Must come before the block can grow and the layout pointer changes, since the old values are
	// found through both.
	ZeltoDestroyTypedStorage( store );
	// Rounds up to whole quads: 20 bytes give 35 / 16 = 2.
	const int nQuads = int( ( layout.m_nSize + sizeof( ZeltoTypedValueStore_t::Quad_t ) - 1 ) / sizeof( ZeltoTypedValueStore_t::Quad_t ) );
	if ( nQuads > store.m_Bytes.Count() )
		store.m_Bytes.SetCount( nQuads );
	store.m_nSize = int32_t( layout.m_nSize );
	store.m_pLayout = &layout;
	for ( int j = 0; j < layout.Count(); ++j )
		ZeltoInitDefaultValue( layout.m_Types[ j ].m_nType, store.Value( j ) );
}
