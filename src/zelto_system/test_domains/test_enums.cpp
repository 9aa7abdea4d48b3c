// The schema descriptions of the test enumerations, with the names the editor shows.
#include "zelto_system/test_domains/test_enums.h"

#include <iterator>

namespace
{

// Metadata values of texts point at the text pointer.
const char *const kColorNames[] = { "Black", "White", "Red", "Green", "Blue" };
const char *const kShapeNames[] = { "Circle", "Square", "Triangle" };

// Entry i holds the name of enumerator i, and kColors picks it by the same index, so the three
// colour arrays must be reordered together.
const SchemaMetadataEntry_t kColorMetadata[] = {
	{ "MPropertyFriendlyName", &kColorNames[ 0 ] },
	{ "MPropertyFriendlyName", &kColorNames[ 1 ] },
	{ "MPropertyFriendlyName", &kColorNames[ 2 ] },
	{ "MPropertyFriendlyName", &kColorNames[ 3 ] },
	{ "MPropertyFriendlyName", &kColorNames[ 4 ] },
};
const SchemaMetadataEntry_t kShapeMetadata[] = {
	{ "MPropertyFriendlyName", &kShapeNames[ 0 ] },
	{ "MPropertyFriendlyName", &kShapeNames[ 1 ] },
	{ "MPropertyFriendlyName", &kShapeNames[ 2 ] },
};

const SchemaEnumeratorInfo_t kColors[] = {
	{ "BLACK", BLACK, 1, &kColorMetadata[ 0 ] },
	{ "WHITE", WHITE, 1, &kColorMetadata[ 1 ] },
	{ "RED", RED, 1, &kColorMetadata[ 2 ] },
	{ "GREEN", GREEN, 1, &kColorMetadata[ 3 ] },
	{ "BLUE", BLUE, 1, &kColorMetadata[ 4 ] },
};
// Values and metadata positions are unrelated here: SQUARE has the value 200 but uses metadata
// entry 1. Never index these arrays by enumerator value.
const SchemaEnumeratorInfo_t kShapes[] = {
	{ "CIRCLE", CIRCLE, 1, &kShapeMetadata[ 0 ] },
	{ "SQUARE", SQUARE, 1, &kShapeMetadata[ 1 ] },
	{ "TRIANGLE", TRIANGLE, 1, &kShapeMetadata[ 2 ] },
};

} // namespace

// Size and alignment are taken from the enum type, and the enumerator count from the array, here
// 5, so an added row is counted without a further edit.
SchemaEnumInfo_t g_SchemaEnum_ZeltoTestEnumColor_t = { nullptr, "ZeltoTestEnumColor_t", uint8_t( sizeof( ZeltoTestEnumColor_t ) ),
	uint8_t( alignof( ZeltoTestEnumColor_t ) ), 0, uint16_t( std::size( kColors ) ), kColors, 0, nullptr, nullptr };
SchemaEnumInfo_t g_SchemaEnum_ZeltoTestEnumShape_t = { nullptr, "ZeltoTestEnumShape_t", uint8_t( sizeof( ZeltoTestEnumShape_t ) ),
	uint8_t( alignof( ZeltoTestEnumShape_t ) ), 0, uint16_t( std::size( kShapes ) ), kShapes, 0, nullptr, nullptr };

// Registers type nodes, whereas the descriptions above are plain data that needs no call. The
// domain registration leaves this step to the module initialiser.
void ZeltoTestEnums_StaticInit()
{
	ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumColor_t>::RegisterType();
	ZeltoBindingSchemaEnumTraits_t<ZeltoTestEnumShape_t>::RegisterType();
}
