// The math library's registration: its seventy records in table order with their names, flags, metadata and aliases,
// their parameter and result descriptors, the registration node the module initialiser links, and the schema class.
#include <cfloat>
#include <cstring>
#include <string>

#include "foundation/documents/ov3.h"
#include "foundation/simd_startup.h"
#include "libraries/mathlib_testing.h"
#include "testkit.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/module/module_init.h"

namespace
{

using namespace mathlib_testing;

// Holds the math library's static tables against expectations written out by hand, so that a
// changed name, flag, alias or descriptor fails with the record named. Row and kRows mirror the
// record table index for index: moving, adding or removing a record needs the same change here,
// and a new count also touches the totals of the first test and the node's count. Most tests take
// records straight from CZeltoMathlib or through FindMathRecord and call their getters for the
// descriptors. The registration test instead runs the module initialiser first, then reaches the
// same records through the linked node and the domain loader.
struct Row
{
	// Without the class prefix; the first test puts "CZeltoMathlib::" in front before it compares.
	const char *m_pszFunction;
	// In these rows a space stands before each capital after the first letter and none before a
	// digit, hence "Deg2 Rad", "R Sqrt" and "Length Vector2 D".
	const char *m_pszFriendlyName;
	// Not unique: "min" serves both MinFloat and MinInt, and "lerp" three records, so an alias
	// alone does not pick out a row.
	const char *m_pszAlias; // null: none
};

// The records in order.
const Row kRows[] = {
	{ "Sin", "Sin", "sin" },
	{ "ArcSin", "Arc Sin", "asin" },
	{ "Cos", "Cos", "cos" },
	{ "ArcCos", "Arc Cos", "acos" },
	{ "Tan", "Tan", "tan" },
	{ "ArcTan", "Arc Tan", "atan" },
	{ "Deg2Rad", "Deg2 Rad", "deg2rad" },
	{ "Rad2Deg", "Rad2 Deg", "rad2deg" },
	{ "Pow", "Pow", "pow" },
	{ "MinFloat", "Min Float", "min" },
	{ "MinInt", "Min Int", "min" },
	{ "MaxFloat", "Max Float", "max" },
	{ "MaxInt", "Max Int", "max" },
	{ "ClampFloat", "Clamp Float", "clamp" },
	{ "ClampInt", "Clamp Int", "clamp" },
	{ "RemapClampedFloat", "Remap Clamped Float", "remap" },
	{ "LerpFloat", "Lerp Float", "lerp" },
	{ "LerpVector", "Lerp Vector", "lerp" },
	{ "LerpWorldVector", "Lerp World Vector", "lerp" },
	{ "RandomWorldPosition", "Random World Position", "random_position" },
	{ "AbsFloat", "Abs Float", "abs" },
	{ "AbsInt", "Abs Int", "abs" },
	{ "IntegerDivide", "Integer Divide", "idiv" },
	{ "RoundFloat", "Round Float", "round" },
	{ "FloorFloat", "Floor Float", "floor" },
	{ "CeilingFloat", "Ceiling Float", "ceil" },
	{ "Pi", "Pi", "pi" },
	{ "Sqrt", "Sqrt", "sqrt" },
	{ "RSqrt", "R Sqrt", "rsqrt" },
	{ "SqrFloat", "Sqr Float", "sqr" },
	{ "SqrInt", "Sqr Int", "sqr" },
	{ "Frac", "Frac", "frac" },
	{ "Saturate", "Saturate", "saturate" },
	{ "Log", "Log", "log" },
	{ "Log2", "Log2", "log2" },
	{ "Log10", "Log10", "log10" },
	{ "Exp", "Exp", nullptr },
	{ "Exp2", "Exp2", nullptr },
	{ "SignFloat", "Sign Float", "sign" },
	{ "SignInt", "Sign Int", "sign" },
	{ "IsValidVector", "Is Valid Vector", nullptr },
	{ "IsValidWorldVector", "Is Valid World Vector", nullptr },
	{ "LengthVector", "Length Vector", "length3d" },
	{ "LengthVector2D", "Length Vector2 D", "length2d" },
	{ "NormalizeVector", "Normalize Vector", nullptr },
	{ "CrossProductVector", "Cross Product Vector", nullptr },
	{ "DotProductVector", "Dot Product Vector", nullptr },
	{ "MakeVector2D", "Make Vector2 D", nullptr },
	{ "SplitVector2D", "Split Vector2 D", nullptr },
	{ "MakeVector", "Make Vector", nullptr },
	{ "SplitVector", "Split Vector", nullptr },
	{ "MakeVector4D", "Make Vector4 D", nullptr },
	{ "SplitVector4D", "Split Vector4 D", nullptr },
	{ "MakeWorldVector", "Make World Vector", nullptr },
	{ "SplitWorldVector", "Split World Vector", nullptr },
	{ "MakeTransform", "Make Transform", nullptr },
	{ "SplitTransform", "Split Transform", nullptr },
	{ "MakeWorldTransform", "Make World Transform", nullptr },
	{ "SplitWorldTransform", "Split World Transform", nullptr },
	{ "MakeColor", "Make Color", nullptr },
	{ "SplitColor", "Split Color", nullptr },
	{ "MakeAngle", "Make Angle", nullptr },
	{ "SplitAngle", "Split Angle", nullptr },
	{ "FloatToGameTime", "Float To Game Time", nullptr },
	{ "GameTimeToFloat", "Game Time To Float", nullptr },
	{ "StringsAreEqualCaseSensitive", "Strings Are Equal Case Sensitive", nullptr },
	{ "VectorToWorldVector", "Vector To World Vector", nullptr },
	{ "WorldVectorToVector", "World Vector To Vector", nullptr },
	{ "MakeAngleFromForwardVector", "Make Angle From Forward Vector", nullptr },
	{ "StringLength", "String Length", nullptr },
};

// Walks the registration list from its head and gives null when the library is not linked, so
// callers check the result before they read it.
const ZeltoFunctionBindingRegistration_t *MathNode()
{
	for ( const ZeltoFunctionBindingRegistration_t *p = ZeltoGetFunctionBindingRegistrations(); p; p = p->m_pNext )
	{
		// Nodes are told apart by the address of their record table, not by class name, so the
		// name can be checked afterwards as a result of its own.
		if ( p->m_pBindings == CZeltoMathlib::GetBindings() )
			return p;
	}
	return nullptr;
}

} // namespace

TEST( MathlibRegistration, RecordsStandInTableOrderWithTheirNamesFlagsAndAliases )
{
	// Has to stop the test on a mismatch: the loop below runs to the library's count and would
	// index past the end of kRows if the library had more records.
	ASSERT_EQ( CZeltoMathlib::GetBindingCount(), int32_t( std::size( kRows ) ) );
	int nAliases = 0, nPure = 0;
	for ( int32_t i = 0; i < CZeltoMathlib::GetBindingCount(); ++i )
	{
		const ZeltoFunctionBinding_t &record = CZeltoMathlib::GetBindings()[ i ];
		const Row &row = kRows[ i ];
		SCOPED_TRACE( row.m_pszFunction );
		EXPECT_EQ( std::string( record.m_pszBindingName ), std::string( "CZeltoMathlib::" ) + row.m_pszFunction );
		EXPECT_STREQ( record.m_pszFriendlyName, row.m_pszFriendlyName );
		EXPECT_GT( strlen( record.m_pszDescription ), 0u );
		EXPECT_EQ( record.m_bDynamicSignature, 0 );
		EXPECT_NE( record.m_pfnInvoke, nullptr );
		ASSERT_NE( record.m_pfnGetArgs, nullptr );
		ASSERT_NE( record.m_pfnGetOutputs, nullptr );

		// Every record but RandomWorldPosition is a pure value function: bit 37 and its metadata pair, first.
		const bool bPure = strcmp( row.m_pszFunction, "RandomWorldPosition" ) != 0;
		// 0x2000000001 is bit 37 plus bit 0. Bit 0 is expected on all the records, so
		// RandomWorldPosition is left with 0x1.
		EXPECT_EQ( record.m_nFlags, bPure ? 0x2000000001ull : 0x1ull );
		// Sin has two pairs (pure and alias), Exp one (pure), RandomWorldPosition one (alias). The
		// exact count also bounds the reads through nPair below.
		const uint16_t nExpectedPairs = uint16_t( ( bPure ? 1 : 0 ) + ( row.m_pszAlias ? 1 : 0 ) );
		ASSERT_EQ( record.m_nMetadataCount, nExpectedPairs );
		// Index of the next pair to check. It moves on only past a pure pair, so the alias is
		// looked for at 1 in Sin but at 0 in RandomWorldPosition.
		int nPair = 0;
		if ( bPure )
		{
			EXPECT_STREQ( record.m_pMetadata[ nPair ].m_pszKey, "MZeltoValuePure" );
			EXPECT_EQ( record.m_pMetadata[ nPair ].m_pData, nullptr );
			++nPair;
			++nPure;
		}
		if ( row.m_pszAlias )
		{
			EXPECT_STREQ( record.m_pMetadata[ nPair ].m_pszKey, "MZeltoExpressionAlias" );
			// Unlike the pure marker, whose data is null, an alias carries its text in the data,
			// so this must hold before the text is read.
			ASSERT_NE( record.m_pMetadata[ nPair ].m_pData, nullptr );
			EXPECT_STREQ( ZeltoBindingMetadataText( record.m_pMetadata[ nPair ] ), row.m_pszAlias );
			++nAliases;
		}
	}
	// The loop takes its expectations from kRows, so an alias dropped from both the row and the
	// record would pass there; the fixed totals catch that. 69 is the seventy records less
	// RandomWorldPosition.
	EXPECT_EQ( nAliases, 40 );
	EXPECT_EQ( nPure, 69 );
}

// A sample of records rather than the full table. The comparison is exact, so spelling,
// punctuation and the non-ASCII π and • here must match the record's text byte for byte.
TEST( MathlibRegistration, DescriptionsAreTheEditorTextsAsWritten )
{
	const struct
	{
		const char *m_pszFunction;
		const char *m_pszDescription;
	} cases[] = {
		{ "Sin", "Sine of angle. Input in radians, output in radians" },
		{ "ArcCos", "Arc Cosine of input value. Input must be -1.0, 1.0 range. Output in radians, from 0 to π" },
		{ "IntegerDivide", "Integer division - unlike the divide (/) node, this will truncate any remainder (floor) and return an integer." },
		{ "CeilingFloat", "Ceiling - round float up to nearest integer)" },
		{ "RSqrt", "Reciprocoal square root (1/sqrt)" },
		{ "Exp2", "Computes 2 ( 2.71...) raised to a power" },
		{ "DotProductVector", "Dot Product of Vector a • Vector b" },
		{ "MakeVector4D", "Make a Vector from component parts." },
		{ "GameTimeToFloat", "Convert from a Game Time a raw floating-point time that will NOT fixed up - use with caution!" },
		{ "StringLength",
			"Count the number of codepoints in the string (unicode-aware). If you want rendered glyphs, you probably want to consider using Lumora." },
	};
	for ( const auto &c : cases )
	{
		const ZeltoFunctionBinding_t *pRecord = FindMathRecord( c.m_pszFunction );
		ASSERT_NE( pRecord, nullptr ) << c.m_pszFunction;
		EXPECT_STREQ( pRecord->m_pszDescription, c.m_pszDescription );
	}
}

TEST( MathlibRegistration, DescriptorsAreBuiltOnceAndNamedByTheirLowerCasedToken )
{
	for ( int32_t i = 0; i < CZeltoMathlib::GetBindingCount(); ++i )
	{
		const ZeltoFunctionBinding_t &record = CZeltoMathlib::GetBindings()[ i ];
		SCOPED_TRACE( record.m_pszBindingName );
		// Arguments and results go through the same checks, since both getters have one type and
		// return the same kind of list.
		for ( ZeltoBindingParamGetterFn_t pfnGetter : { record.m_pfnGetArgs, record.m_pfnGetOutputs } )
		{
			const ZeltoBindingParamList_t list = pfnGetter();
			const ZeltoBindingParamList_t again = pfnGetter();
			// Equal addresses from two calls show that the getter hands out one lasting array
			// instead of building a new one each time.
			EXPECT_EQ( list.m_pParams, again.m_pParams );
			EXPECT_EQ( list.m_nCount, again.m_nCount );
			for ( int32_t p = 0; p < list.m_nCount; ++p )
			{
				const ZeltoBindingParam_t &param = list.m_pParams[ p ];
				// Lower-cases a copy; the descriptor keeps its own spelling, so "flScale" is still
				// shown that way while its token is made from "flscale".
				std::string lower = param.m_Name.m_pText;
				for ( char &c : lower )
					c = char( tolower( c ) );
				EXPECT_EQ( param.m_Name.m_nToken, MakeStringToken( lower.c_str() ) ) << param.m_Name.m_pText;
				EXPECT_EQ( param.m_Name.m_nSymbolIndexHint, -1 );
				EXPECT_TRUE( param.m_Type.m_pElementType == nullptr ) << param.m_Name.m_pText;
				EXPECT_EQ( param.m_pfnAddEditorMetadata, &ZeltoBindingParamMetadata_None );
				// flScale alone has a default (and a writer); it and the results "Scale" alone are advanced.
				const bool bScale = strcmp( param.m_Name.m_pText, "flScale" ) == 0;
				// The comparison minds case and prefix: "flScale" is the argument of the Make
				// functions, "Scale" the result of the Split ones. Both are advanced, but only the
				// argument can have a default.
				const bool bAdvanced = bScale || strcmp( param.m_Name.m_pText, "Scale" ) == 0;
				// ZVAL_VOID in the default's place means that the parameter has none, and its
				// writer is then null as well.
				EXPECT_EQ( param.m_DefaultValue.GetValueType(), bScale ? ZVAL_FLOAT : ZVAL_VOID ) << param.m_Name.m_pText;
				EXPECT_EQ( param.m_pfnWriteDefaultValue != nullptr, bScale ) << param.m_Name.m_pText;
				ASSERT_EQ( param.m_nMetadataCount, bAdvanced ? 1 : 0 ) << param.m_Name.m_pText;
				if ( bAdvanced )
				{
					EXPECT_STREQ( param.m_pMetadata[ 0 ].m_pszKey, "MZeltoAdvanced" );
					EXPECT_EQ( param.m_pMetadata[ 0 ].m_pData, nullptr );
				}
			}
		}
	}
	// Pi takes nothing; the tokens ignore case, so the result "X" shares the argument "x"'s.
	const ZeltoBindingParamList_t piArgs = CZeltoMathlib::GetArgs_Pi();
	// The loop above has nothing to visit in an empty list, so the null array that goes with the
	// zero count is checked here.
	EXPECT_EQ( piArgs.m_nCount, 0 );
	EXPECT_EQ( piArgs.m_pParams, nullptr );
	ASSERT_EQ( CZeltoMathlib::GetOutputs_Pi().m_nCount, 1 );
	// Written-out tokens pin the hash itself. The loop above computes its expectation with
	// MakeStringToken and could not notice if that function began to give other values.
	EXPECT_EQ( CZeltoMathlib::GetOutputs_Pi().m_pParams[ 0 ].m_Name.m_nToken, 0x8DA44542u );
	EXPECT_EQ( CZeltoMathlib::GetOutputs_SplitVector().m_pParams[ 0 ].m_Name.m_nToken, 0xF38610FFu );
	EXPECT_EQ( CZeltoMathlib::GetArgs_MakeVector().m_pParams[ 0 ].m_Name.m_nToken, 0xF38610FFu );
}

TEST( MathlibRegistration, ParameterListsOfTheCompositeFunctions )
{
	// Flattens a list to "name:type" entries with single spaces between, in parameter order, so
	// one string comparison covers count, order, names and types. GameTimeToFloat's arguments give
	// "flTime:ZVAL_GAMETIME"; an empty list gives an empty string.
	const auto text = []( ZeltoBindingParamList_t list ) {
		std::string out;
		for ( int32_t i = 0; i < list.m_nCount; ++i )
		{
			CBufferStringN<64> type;
			list.m_pParams[ i ].m_Type.GetText( type );
			out += std::string( i ? " " : "" ) + list.m_pParams[ i ].m_Name.m_pText + ":" + type.Get();
		}
		return out;
	};
	const struct
	{
		const char *m_pszFunction, *m_pszArgs, *m_pszResults;
	} cases[] = {
		{ "RemapClampedFloat", "flVal:ZVAL_FLOAT flInputA:ZVAL_FLOAT flInputB:ZVAL_FLOAT flOutputA:ZVAL_FLOAT flOutputB:ZVAL_FLOAT", "retval:ZVAL_FLOAT" },
		{ "RandomWorldPosition", "vCenter:ZVAL_VEC3_WORLDSPACE flMinRadius:ZVAL_FLOAT flMaxRadius:ZVAL_FLOAT", "retval:ZVAL_VEC3_WORLDSPACE" },
		{ "SplitVector4D", "vecValue:ZVAL_VEC4", "X:ZVAL_FLOAT Y:ZVAL_FLOAT Z:ZVAL_FLOAT W:ZVAL_FLOAT" },
		{ "MakeTransform", "origin:ZVAL_VEC3 angle:ZVAL_QANGLE flScale:ZVAL_FLOAT", "retval:ZVAL_TRANSFORM" },
		{ "SplitWorldTransform", "transform:ZVAL_TRANSFORM_WORLDSPACE", "Origin:ZVAL_VEC3_WORLDSPACE Angle:ZVAL_QANGLE Scale:ZVAL_FLOAT" },
		{ "SplitColor", "color:ZVAL_COLOR_RGB", "R:ZVAL_INT G:ZVAL_INT B:ZVAL_INT" },
		{ "GameTimeToFloat", "flTime:ZVAL_GAMETIME", "retval:ZVAL_FLOAT" },
		{ "StringsAreEqualCaseSensitive", "a:ZVAL_STRING b:ZVAL_STRING", "retval:ZVAL_BOOL" },
		{ "StringLength", "strValue:ZVAL_STRING", "retval:ZVAL_INT" },
	};
	for ( const auto &c : cases )
	{
		const ZeltoFunctionBinding_t *pRecord = FindMathRecord( c.m_pszFunction );
		ASSERT_NE( pRecord, nullptr ) << c.m_pszFunction;
		EXPECT_EQ( text( pRecord->m_pfnGetArgs() ), c.m_pszArgs ) << c.m_pszFunction;
		EXPECT_EQ( text( pRecord->m_pfnGetOutputs() ), c.m_pszResults ) << c.m_pszFunction;
	}
}

TEST( MathlibRegistration, TheScaleDefaultIsWrittenAsAFloatVariantDocument )
{
	for ( const char *pszFunction : { "MakeTransform", "MakeWorldTransform" } )
	{
		SCOPED_TRACE( pszFunction );
		// Index 2 is the scale, after the origin and the angle. The reference stays good once the
		// returned list is gone, because it refers to an element of the lasting array the list
		// points to.
		const ZeltoBindingParam_t &scale = FindMathRecord( pszFunction )->m_pfnGetArgs().m_pParams[ 2 ];
		EXPECT_EQ( scale.m_DefaultValue.GetValueType(), ZVAL_FLOAT );
		// The data pointer is untyped, so the cast relies on the value type checked just before.
		EXPECT_EQ( *static_cast<const float *>( scale.m_DefaultValue.GetDataPointer() ), 1.0f );
		ASSERT_NE( scale.m_pfnWriteDefaultValue, nullptr );
		// Owns the nodes the writer fills in, so it has to outlive pNode and the elements read
		// from it.
		COV3Arena arena;
		scale.m_pfnWriteDefaultValue( arena.Root() );
		Orvane3 *pNode = arena.Root();
		ASSERT_TRUE( pNode->IsArray() );
		// The document is a pair, the type's name and then the value: [ "ZVAL_FLOAT", 1.0 ]. Both
		// asserts come before the elements are fetched by index.
		ASSERT_EQ( pNode->GetArrayCount(), 2 );
		EXPECT_STREQ( pNode->GetArrayElement( 0 )->GetString(), "ZVAL_FLOAT" );
		EXPECT_EQ( pNode->GetArrayElement( 1 )->GetDouble(), 1.0 );
	}
}

TEST( MathlibRegistration, TheModuleLinksOneBaseDomainNodeAndItsLoaderFindsTheRecords )
{
	// Must come before MathNode, so that this test does not depend on another one having linked
	// the node.
	ZeltoModuleStaticInit();
	const ZeltoFunctionBindingRegistration_t *pNode = MathNode();
	ASSERT_NE( pNode, nullptr );
	EXPECT_STREQ( pNode->m_pszDomain, "BaseDomain" );
	EXPECT_STREQ( pNode->m_pszClassName, "CZeltoMathlib" );
	EXPECT_EQ( pNode->m_nTableFlags, 0u );
	// A literal, not GetBindingCount, so the node is checked apart from the library's own count.
	EXPECT_EQ( pNode->m_nBindingCount, 70 );
	EXPECT_EQ( pNode->m_nSignatureCount, 0 );
	EXPECT_EQ( pNode->m_pSignatures, nullptr );
	EXPECT_EQ( pNode->m_nKind, 0 );
	EXPECT_EQ( pNode->m_bDomainClass, 0 );
	EXPECT_EQ( pNode->m_bComponentApi, 0 );

	// A second registration leaves the list as it was.
	ZeltoMathlib_Register();
	// Counts this very node by address over the whole list; each comparison adds 0 or 1.
	int nNodes = 0;
	for ( const ZeltoFunctionBindingRegistration_t *p = ZeltoGetFunctionBindingRegistrations(); p; p = p->m_pNext )
		nNodes += p == pNode;
	EXPECT_EQ( nNodes, 1 );

	// The shared "not set" world vector is set by the time any library runs.
	EXPECT_EQ( Bits( g_vecInvalidWorldVector.x ), 0x7F7FFFFFu );
	// Bit patterns leave no room for rounding: each component must hold exactly this value.
	EXPECT_EQ( Bits( g_vecInvalidWorldVector.y ), 0x7F7FFFFFu );
	EXPECT_EQ( Bits( g_vecInvalidWorldVector.z ), 0x7F7FFFFFu );

	CZeltoDomainScopeLoader loader( ZELTO_DOMAIN_SCOPE_TEST );
	// Comes before the lookups, which go by full binding name.
	loader.EnsureMapsBuilt();
	// Pointer equality: the loader must give the library's own record, not a copy of it.
	EXPECT_EQ( loader.FindFunctionBinding( "CZeltoMathlib::Sqrt" ), FindMathRecord( "Sqrt" ) );
	EXPECT_EQ( loader.FindFunctionBinding( "CZeltoMathlib::StringLength" ), FindMathRecord( "StringLength" ) );
	// Binding names mind case, unlike parameter tokens, and the alias "sqrt" does not work as a
	// function name here.
	EXPECT_EQ( loader.FindFunctionBinding( "CZeltoMathlib::sqrt" ), nullptr );
}

TEST( MathlibRegistration, TheLibraryIsASchemaClassWithADescriptionAndNoMembers )
{
	const SchemaClassInfo_t &info = g_SchemaClass_CZeltoMathlib;
	EXPECT_STREQ( info.m_pszName, "CZeltoMathlib" );
	EXPECT_EQ( info.m_nFieldCount, 0 );
	EXPECT_EQ( info.m_nBaseCount, 0 );
	// Stops the test before entry 0 is read if there is no metadata.
	ASSERT_EQ( info.m_nMetadataCount, 1 );
	EXPECT_STREQ( info.m_pMetadata[ 0 ].m_pszName, "MPropertyDescription" );
	// The value points to a string pointer, not to the characters, hence the extra dereference.
	EXPECT_STREQ( *static_cast<const char *const *>( info.m_pMetadata[ 0 ].m_pValue ), "Basic math support." );
}
