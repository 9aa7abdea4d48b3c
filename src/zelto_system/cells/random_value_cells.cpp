// The random value cells: their class metadata (reflected, no members of their own) and their evaluations.
#include "zelto_system/cells/random_value_cells.h"

#include "kovo0/random.h"
#include "zelto_system/cells/value_cell_eval.h"
#include "zelto_system/graphdef/cell_class_glue.h"

namespace
{

// The metadata entries below store the address of each of these pointers rather than the text, so
// every string needs a named pointer object with static storage.
const char *const kRandomIntFriendlyName = "Random Integer";
const char *const kRandomIntDescription = "Generate a random integer between min and max (inclusive)";
const char *const kRandomFloatFriendlyName = "Random Float";
const char *const kRandomFloatDescription = "Generate a random float between min and max (inclusive)";
const char *const kRandomHeaderIcon = "tools/images/zelto_editor/exit_cycle_random.png";

const SchemaMetadataEntry_t kRandomIntMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Value_RandomInt ),
	{ "MPropertyFriendlyName", &kRandomIntFriendlyName },
	{ "MPropertyDescription", &kRandomIntDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kRandomHeaderIcon },
};

const SchemaMetadataEntry_t kRandomFloatMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Value_RandomFloat ),
	{ "MPropertyFriendlyName", &kRandomFloatFriendlyName },
	{ "MPropertyDescription", &kRandomFloatDescription },
	{ ZELTO_META_EDITOR_HEADER_ICON, &kRandomHeaderIcon },
};

} // namespace

// The specialization has to stand before the ZELTO_DEFINE_REFLECTED_CELL lines: C++ requires an
// explicit specialization to be declared before anything would instantiate the primary template
// for that type.
template <> struct ZeltoReflection<CZeltoCell_Value_RandomInt> : ZeltoCellReflection<CZeltoCell_Value_RandomInt, CZeltoCell_BaseValue>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kRandomIntMetadata;
	// Taken from the array itself, so an entry added to the metadata needs no second edit here.
	static constexpr int32_t kMetadataCount = int32_t( std::size( kRandomIntMetadata ) );
};

template <> struct ZeltoReflection<CZeltoCell_Value_RandomFloat> : ZeltoCellReflection<CZeltoCell_Value_RandomFloat, CZeltoCell_BaseValue>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kRandomFloatMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kRandomFloatMetadata ) );
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Value_RandomInt )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Value_RandomFloat )

int32_t CZeltoCell_Value_RandomInt::Draw( int32_t nMin, int32_t nMax ) const
{
	// Both ends can come up: bounds 1 and 6 may give 1 as well as 6. The bounds are not swapped or
	// checked here.
	return RandomInt( nMin, nMax );
}

float CZeltoCell_Value_RandomFloat::Draw( float flMin, float flMax ) const
{
	return RandomFloat( flMin, flMax );
}

namespace
{

// Describes the inputs in the order and with the types of Draw's parameters, the lower bound
// first; a change to either side has to be made on both.
ZeltoBindingParamList_t RandomIntArgs()
{
	// Built on the first call and kept until the program ends, so the returned list can refer to
	// the array without outliving it.
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "nMin" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
		{ OV3_MEMBER_NAME( "nMax" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

ZeltoBindingParamList_t RandomIntResult()
{
	// The single result carries the shared result name, and its ZVAL_INT matches the int32_t that
	// Draw returns.
	static const ZeltoBindingParam_t s_Results[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Results );
}

ZeltoBindingParamList_t RandomFloatArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "flMin" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
		{ OV3_MEMBER_NAME( "flMax" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

ZeltoBindingParamList_t RandomFloatResult()
{
	// Has to stay ZVAL_FLOAT as long as Draw returns a float.
	static const ZeltoBindingParam_t s_Results[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Results );
}

} // namespace

// RandomIntResult appears twice, as the table's result getter and as a template argument of the
// invoker, so replacing it means changing both. The flags are 0: unlike the selector and
// requirement inflows, this one declares neither a flow inflow nor the need for a cursor.
const ZeltoFunctionBinding_t g_CZeltoCell_Value_RandomInt_Bindings[ 1 ] = {
	{ "CZeltoCell_Value_RandomInt::Eval", "Eval", "", &RandomIntArgs, &RandomIntResult, 0, nullptr, 0, 0,
		&ZeltoInvokeCellEval<&CZeltoCell_Value_RandomInt::Draw, &RandomIntResult> },
};

// Same layout as the integer table; the invoker is instantiated with the float Draw and the float
// result getter, which have to agree.
const ZeltoFunctionBinding_t g_CZeltoCell_Value_RandomFloat_Bindings[ 1 ] = {
	{ "CZeltoCell_Value_RandomFloat::Eval", "Eval", "", &RandomFloatArgs, &RandomFloatResult, 0, nullptr, 0, 0,
		&ZeltoInvokeCellEval<&CZeltoCell_Value_RandomFloat::Draw, &RandomFloatResult> },
};
