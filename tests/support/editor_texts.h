// Editor texts of a described class as the schema service receives them, as comparable lines.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/schema_interface.h"

namespace testkit
{

// Metadata pairs as "key" or "key=text" for the keys that carry an editor text, in order; the class-defaults key is
// left out.
inline std::string EditorTexts( int32_t nCount, const SchemaMetadataEntry_t *pMetadata )
{
	static const std::set<std::string> kTextKeys = { "MPropertyFriendlyName", "MPropertyDescription", "MZeltoEditorHeaderText", "MZeltoEditorHeaderIcon",
		"MZeltoEditorCanvasItemSpecOV3" };
	std::string out;
	for ( int32_t i = 0; i < nCount; ++i )
	{
		const std::string key = pMetadata[ i ].m_pszName;
		if ( key == "MGetOV3ClassDefaults" )
			continue;
		out += ( out.empty() ? "" : "; " ) + key;
		if ( kTextKeys.count( key ) )
			out += std::string( "=" ) + *static_cast<const char *const *>( pMetadata[ i ].m_pValue );
	}
	return out;
}

// The class's own editor texts, then one line per field that carries metadata.
inline std::vector<std::string> DescribedEditorTexts( const SchemaClassInfo_t &description )
{
	std::vector<std::string> lines = { EditorTexts( description.m_nMetadataCount, description.m_pMetadata ) };
	for ( int16_t i = 0; i < description.m_nFieldCount; ++i )
	{
		const SchemaFieldInfo_t &field = description.m_pFields[ i ];
		if ( field.m_nMetadataCount > 0 )
			lines.push_back( std::string( field.m_pszName ) + ": " + EditorTexts( field.m_nMetadataCount, field.m_pMetadata ) );
	}
	return lines;
}

} // namespace testkit
