// The module's answers to the module loader.
#include "zelto_system/module/module_properties.h"

namespace
{

struct Property_t
{
	uint32_t m_nKind;
	const char *m_pszText;
	uint64_t m_nInteger;
};

// The property ID is the row index, so a row inserted in the middle renumbers those after it: ID 3
// answers "zelto_system", ID 6 the integer 2.
constexpr Property_t s_Properties[] = {
	{ ZELTO_BINARY_PROPERTY_TEXT, "Release", 0 },
	{ ZELTO_BINARY_PROPERTY_INTEGER, nullptr, 0 },
	{ ZELTO_BINARY_PROPERTY_INTEGER, nullptr, 1 },
	{ ZELTO_BINARY_PROPERTY_TEXT, "zelto_system", 0 },
	{ ZELTO_BINARY_PROPERTY_INTEGER, nullptr, 0 },
	{ ZELTO_BINARY_PROPERTY_INTEGER, nullptr, 1 },
	{ ZELTO_BINARY_PROPERTY_INTEGER, nullptr, 2 },
};

} // namespace

bool BinaryProperties_GetValue( uint32_t nPropertyID, ZeltoBinaryPropertyValue_t *pValue )
{
	// IDs 0 to 6 pass; a refused call leaves *pValue untouched.
	if ( !pValue || nPropertyID >= sizeof( s_Properties ) / sizeof( s_Properties[ 0 ] ) )
		return false;
	const Property_t &property = s_Properties[ nPropertyID ];
	pValue->m_nKind = property.m_nKind;
	// Text travels as its address in the integer field; it points to a string literal, so the
	// caller must not free it.
	pValue->m_nValue = property.m_nKind == ZELTO_BINARY_PROPERTY_TEXT ? uint64_t( reinterpret_cast<uintptr_t>( property.m_pszText ) ) : property.m_nInteger;
	return true;
}

int32_t ExtractModuleMetadata( const char **ppText )
{
	if ( ppText )
		*ppText = "Inert VModuleMetadata";
	return 0;
}
