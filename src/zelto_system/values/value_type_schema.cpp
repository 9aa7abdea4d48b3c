// The schema description of ZeltoValueType_t. Every enumerator comes from g_ZeltoValueTypes, so the description
// cannot drift from the table: its friendly name ("MPropertyFriendlyName", when it has one) and whether users see it
// ("MPropertySuppressEnumerator").
#include "zelto_system/values/value_type_schema.h"

#include <array>

#include "zelto_system/values/value_type.h"

namespace
{

constexpr int kCount = ZELTO_VALUE_TYPE_ENUMERATOR_COUNT;

// Metadata values of texts point at the text pointer.
constexpr std::array<const char *, kCount> kFriendlyNames = [] {
	std::array<const char *, kCount> names{};
	for ( int i = 0; i < kCount; ++i )
		names[ i ] = g_ZeltoValueTypes[ i ].m_pFriendlyName;
	return names;
}();

struct EnumeratorMetadata_t
{
	SchemaMetadataEntry_t m_Entries[ 2 ];
	int32_t m_nCount;
};

constexpr std::array<EnumeratorMetadata_t, kCount> kMetadata = [] {
	std::array<EnumeratorMetadata_t, kCount> metadata{};
	for ( int i = 0; i < kCount; ++i )
	{
		EnumeratorMetadata_t &entry = metadata[ i ];
		entry.m_nCount = 0;
		if ( g_ZeltoValueTypes[ i ].m_pFriendlyName )
			entry.m_Entries[ entry.m_nCount++ ] = { "MPropertyFriendlyName", &kFriendlyNames[ i ] };
		if ( g_ZeltoValueTypes[ i ].m_bSuppressed )
			entry.m_Entries[ entry.m_nCount++ ] = { "MPropertySuppressEnumerator", nullptr };
	}
	return metadata;
}();

constexpr std::array<SchemaEnumeratorInfo_t, kCount> kEnumerators = [] {
	std::array<SchemaEnumeratorInfo_t, kCount> enumerators{};
	for ( int i = 0; i < kCount; ++i )
		enumerators[ i ] = { g_ZeltoValueTypes[ i ].m_pName, int64_t( g_ZeltoValueTypes[ i ].m_nValue ), kMetadata[ i ].m_nCount,
			kMetadata[ i ].m_nCount ? kMetadata[ i ].m_Entries : nullptr };
	return enumerators;
}();

static_assert( kCount <= 0xffff );

} // namespace

SchemaEnumInfo_t g_SchemaEnum_ZeltoValueType_t = { nullptr, "ZeltoValueType_t", uint8_t( sizeof( ZeltoValueType_t ) ),
	uint8_t( alignof( ZeltoValueType_t ) ), 0, uint16_t( kCount ), kEnumerators.data(), 0, nullptr, nullptr };
