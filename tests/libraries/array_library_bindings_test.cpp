// The array library as graphs and editors see it: its eleven records with their parameter and result descriptors,
// the registration node the module initialiser links, and the library's schema class.
#include <cstring>
#include <string>

#include "foundation/documents/ov3.h"
#include "libraries/array_testing.h"
#include "testkit.h"
#include "zelto_system/module/module_init.h"

namespace
{

using namespace array_testing;

// "name:TYPE" of every descriptor, comma-separated.
std::string Signature( const ZeltoBindingParamList_t &params )
{
	// For ArraySetCount's arguments this builds "a:ZVAL_ARRAY:ZVAL_UNKNOWN, nCount:ZVAL_INT"; a
	// list with no parameters gives the empty text.
	std::string text;
	for ( int32_t i = 0; i < params.m_nCount; ++i )
	{
		CBufferStringN<64> type;
		params.m_pParams[ i ].m_Type.GetText( type );
		// The separator is made a std::string first because two plain character pointers cannot be
		// joined with +. It is empty for the first parameter, which keeps the text free of a
		// leading comma.
		text += std::string( i ? ", " : "" ) + params.m_pParams[ i ].m_Name.m_pText + ":" + type.Get();
	}
	return text;
}

// "key=text" of every metadata pair ("key" alone for a flag), comma-separated.
std::string Metadata( uint16_t nCount, const ZeltoBindingMetadata_t *pMetadata )
{
	std::string text;
	for ( uint16_t i = 0; i < nCount; ++i )
	{
		text += std::string( i ? ", " : "" ) + pMetadata[ i ].m_pszKey;
		// A null text marks a flag, and then the key stands alone. The pair for ArrayAppend's
		// result reads "MZeltoPolymorphicDependentReturn=a:fulltype".
		if ( const char *pszText = ZeltoBindingMetadataText( pMetadata[ i ] ) )
			text += std::string( "=" ) + pszText;
	}
	return text;
}

// The bindings describe an array without fixing its element type, hence ZVAL_UNKNOWN. The type's
// text has a colon of its own, so a full entry reads "a:ZVAL_ARRAY:ZVAL_UNKNOWN".
const char kArray[] = "ZVAL_ARRAY:ZVAL_UNKNOWN";

TEST( ArrayLibraryBindings, RecordsInTableOrder )
{
	// Rows are matched to bindings by position, not by name: row i is compared with pBindings[ i
	// ]. A binding added, dropped or moved in the library needs the same change here.
	struct Record
	{
		const char *m_pszName;
		const char *m_pszFriendlyName;
		const char *m_pszDescription;
		std::string m_Args;
		std::string m_Result;
		bool m_bNeedsCursor;
		// False for ArrayCount and ArrayFindElementMatching, whose result is an int; the others
		// return an array that takes its full type from a.
		bool m_bResultFollowsA;
	} const records[] = {
		{ "ArrayCount", "Array Count", "Return the number of elements in the array.", std::string( "a:" ) + kArray, "retval:ZVAL_INT", false,
			false },
		{ "ArraySetCount", "Array Set Count", "Set the number of elements in the array.", std::string( "a:" ) + kArray + ", nCount:ZVAL_INT",
			std::string( "retval:" ) + kArray, false, true },
		{ "ArrayFirstNElements", "Array First N Elements",
			"Returns up to the maximum requested elements. Never grows the array (unlike SetCount).",
			std::string( "a:" ) + kArray + ", nMaxElements:ZVAL_INT", std::string( "retval:" ) + kArray, false, true },
		{ "ArrayAppend", "Array Append", "Copy 'element' to the end of 'a', increasing its count by one.",
			std::string( "a:" ) + kArray + ", element:ZVAL_VARIANT", std::string( "retval:" ) + kArray, false, true },
		{ "ArrayInsert", "Array Insert",
			"Insert 'element' in the given index in 'a', increasing its count by one and moving the elements after index.",
			std::string( "a:" ) + kArray + ", nIndex:ZVAL_INT, element:ZVAL_VARIANT", std::string( "retval:" ) + kArray, false, true },
		{ "ArrayRemoveIndex", "Array Remove Index",
			"Remove the element at the given index in 'a', decreasing its count by one and moving the elements after index.",
			std::string( "a:" ) + kArray + ", nIndex:ZVAL_INT", std::string( "retval:" ) + kArray, false, true },
		{ "ArrayRemoveElementMatching", "Array Remove Element Matching", "Remove all elements from 'a' which compare equal to 'element'.",
			std::string( "a:" ) + kArray + ", element:ZVAL_VARIANT", std::string( "retval:" ) + kArray, true, true },
		{ "ArrayRemoveInvalidElements", "Array Remove Invalid Elements", "Remove all elements from 'a' which are invalid instances.",
			std::string( "a:" ) + kArray, std::string( "retval:" ) + kArray, true, true },
		{ "ArrayConcatenate", "Array Concatenate", "Add the array 'b' to the end of 'a'.", std::string( "a:" ) + kArray + ", b:" + kArray,
			std::string( "retval:" ) + kArray, false, true },
		{ "ArrayShuffle", "Array Shuffle", "Randomizes the order of items in the array (Knuth/Fisher-Yates Shuffle)", std::string( "a:" ) + kArray,
			std::string( "retval:" ) + kArray, false, true },
		{ "ArrayFindElementMatching", "Array Find Element Matching",
			"Find first element 'a' which compare equal to 'element' and return its index.", std::string( "a:" ) + kArray + ", element:ZVAL_VARIANT",
			"retval:ZVAL_INT", false, false },
	};
	// A changed binding count stops the build here, before the loop below could read past the end
	// of records.
	static_assert( std::size( records ) == ZELTO_ARRAYLIB_BINDING_COUNT );

	const ZeltoFunctionBinding_t *pBindings = ZeltoArraylib_GetBindings();
	for ( int32_t i = 0; i < ZELTO_ARRAYLIB_BINDING_COUNT; ++i )
	{
		const Record &expected = records[ i ];
		const ZeltoFunctionBinding_t &binding = pBindings[ i ];
		SCOPED_TRACE( expected.m_pszName );
		EXPECT_EQ( std::string( binding.m_pszBindingName ), std::string( "CZeltoArraylib::" ) + expected.m_pszName );
		EXPECT_STREQ( binding.m_pszFriendlyName, expected.m_pszFriendlyName );
		EXPECT_STREQ( binding.m_pszDescription, expected.m_pszDescription );
		EXPECT_EQ( Signature( binding.m_pfnGetArgs() ), expected.m_Args );
		EXPECT_EQ( Signature( binding.m_pfnGetOutputs() ), expected.m_Result );
		EXPECT_EQ( binding.m_nFlags, ZELTO_BINDING_FLAG_LIBRARY | ( expected.m_bNeedsCursor ? ZELTO_BINDING_REQUIRES_CURSOR : 0 ) );
		// The shift binds before the &, so this tests bit 34 by its number. The line above would
		// still pass if the constant moved to another bit; this one would not.
		EXPECT_EQ( binding.m_nFlags >> 34 & 1, expected.m_bNeedsCursor ? 1u : 0u ) << "needs cursor is bit 34";
		EXPECT_EQ( Metadata( binding.m_nMetadataCount, binding.m_pMetadata ),
			expected.m_bResultFollowsA ? "MZeltoPolymorphicDependentReturn=a:fulltype" : "" );
		EXPECT_EQ( binding.m_bDynamicSignature, 0 );
		EXPECT_NE( binding.m_pfnInvoke, nullptr );
		// Built once: every call answers the same array.
		EXPECT_EQ( binding.m_pfnGetArgs().m_pParams, binding.m_pfnGetArgs().m_pParams );
		EXPECT_EQ( binding.m_pfnGetOutputs().m_pParams, binding.m_pfnGetOutputs().m_pParams );
	}
}

TEST( ArrayLibraryBindings, DescriptorsNameTheirTokensMetadataDefaultsAndEditorHints )
{
	struct Descriptor
	{
		const char *m_pszMetadata;
		bool m_bPolymorphicHint;
		int32_t m_nDefault; // INT32_MIN: the empty default
	};
	// What a parameter must carry follows from its name: element is tied to a:typeparam, b to
	// a:fulltype, and nMaxElements has a default, 1. INT32_MIN stands for no default here, so it
	// cannot be used as a real one.
	const auto expect = []( const std::string &name ) -> Descriptor {
		if ( name == "element" )
			return { "MZeltoPolymorphicDependentArg=a:typeparam", false, INT32_MIN };
		if ( name == "b" )
			return { "MZeltoPolymorphicDependentArg=a:fulltype", true, INT32_MIN };
		if ( name == "nMaxElements" )
			return { "", false, 1 };
		return { "", name == "a", INT32_MIN };
	};

	int nChecked = 0;
	const ZeltoFunctionBinding_t *pBindings = ZeltoArraylib_GetBindings();
	for ( int32_t i = 0; i < ZELTO_ARRAYLIB_BINDING_COUNT; ++i )
	{
		for ( const ZeltoBindingParamList_t &params : { pBindings[ i ].m_pfnGetArgs(), pBindings[ i ].m_pfnGetOutputs() } )
		{
			for ( int32_t j = 0; j < params.m_nCount; ++j )
			{
				const ZeltoBindingParam_t &param = params.m_pParams[ j ];
				const std::string name = param.m_Name.m_pText;
				SCOPED_TRACE( std::string( pBindings[ i ].m_pszBindingName ) + " " + name );
				std::string lower = name;
				// Tokens are made from the lower-case name: nIndex must carry the token of
				// "nindex".
				for ( char &c : lower )
					c = char( tolower( c ) );
				EXPECT_EQ( param.m_Name.m_nToken, MakeStringToken( lower.c_str() ) );
				EXPECT_EQ( param.m_Name.m_nSymbolIndexHint, -1 );

				// A name is not enough to settle the hint: retval is an int for ArrayCount and an
				// array for ArrayAppend. The type decides it in the end.
				Descriptor expected = expect( name );
				// Every array parameter or result tells the editor it is polymorphic.
				expected.m_bPolymorphicHint = param.m_Type.m_nType == ZVAL_ARRAY;
				EXPECT_EQ( Metadata( param.m_nMetadataCount, param.m_pMetadata ), expected.m_pszMetadata );
				if ( expected.m_nDefault == INT32_MIN )
				{
					EXPECT_TRUE( param.m_DefaultValue.IsEmpty() );
					EXPECT_EQ( param.m_pfnWriteDefaultValue, nullptr );
				}
				else
				{
					// The fatal check comes first because the next line reads the value's storage
					// as an int32_t, which holds only for ZVAL_INT.
					ASSERT_EQ( param.m_DefaultValue.GetValueType(), ZVAL_INT );
					EXPECT_EQ( *static_cast<const int32_t *>( param.m_DefaultValue.GetDataPointer() ), expected.m_nDefault );
					// The editor's node receives the default as a variant document: type text and value.
					ASSERT_NE( param.m_pfnWriteDefaultValue, nullptr );
					// For nMaxElements the written document is the two-element array [ "ZVAL_INT",
					// 1 ]. Its kind and length are checked fatally before the elements are read.
					COV3Arena written;
					param.m_pfnWriteDefaultValue( written.Root() );
					ASSERT_TRUE( written.Root()->IsArray() );
					ASSERT_EQ( written.Root()->GetArrayCount(), 2 );
					EXPECT_STREQ( written.Root()->GetArrayElement( 0 )->GetString(), "ZVAL_INT" );
					EXPECT_EQ( written.Root()->GetArrayElement( 1 )->GetInt64(), expected.m_nDefault );
				}

				COV3Arena arena;
				Orvane3 &table = *arena.Root();
				// Starting from an empty table makes the member count below equal to what the
				// callback added: 1 for an array, 0 for the rest.
				table.MakeEmptyTable();
				ASSERT_NE( param.m_pfnAddEditorMetadata, nullptr );
				param.m_pfnAddEditorMetadata( &table );
				uint32_t nHint = 0;
				const Orvane3 *pHint = table.FindMember( OV3_MEMBER_NAME( "polymorphic_arg" ), nHint );
				EXPECT_EQ( table.GetMemberCount(), expected.m_bPolymorphicHint ? 1 : 0 );
				if ( expected.m_bPolymorphicHint )
				{
					ASSERT_NE( pHint, nullptr );
					EXPECT_TRUE( pHint->GetBool() );
				}
				++nChecked;
			}
		}
	}
	// The arguments number 20 (1, 2, 2, 2, 3, 2, 2, 1, 2, 1 and 2 in table order) and each of the
	// 11 functions has one result, which makes 31. The total would catch lists that came back
	// empty and left the inner loop with nothing to check.
	EXPECT_EQ( nChecked, 31 );
}

TEST( ArrayLibraryBindings, TheModuleLinksOneNodeForBaseDomain )
{
	ZeltoModuleStaticInit();
	int nNodes = 0;
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		// Nodes of other classes share the list, and a node may lack a class name; the null test
		// has to precede strcmp.
		if ( !pNode->m_pszClassName || strcmp( pNode->m_pszClassName, "CZeltoArraylib" ) != 0 )
			continue;
		++nNodes;
		EXPECT_STREQ( pNode->m_pszDomain, "BaseDomain" );
		EXPECT_EQ( pNode->m_nTableFlags, 0u );
		EXPECT_EQ( pNode->m_nBindingCount, ZELTO_ARRAYLIB_BINDING_COUNT );
		EXPECT_EQ( pNode->m_pBindings, ZeltoArraylib_GetBindings() );
		EXPECT_EQ( pNode->m_nSignatureCount, 0 );
		EXPECT_EQ( pNode->m_pSignatures, nullptr );
		EXPECT_EQ( pNode->m_nKind, 0 ) << "a library, not a cell class";
		EXPECT_EQ( pNode->m_bDomainClass, 0 );
		EXPECT_EQ( pNode->m_bComponentApi, 0 );
	}
	// Checks inside the loop prove nothing if no node matched, so the count is tested too; it also
	// catches a node linked twice.
	EXPECT_EQ( nNodes, 1 );
}

TEST( ArrayLibraryBindings, TheSchemaClassOnlyNamesTheLibrary )
{
	const SchemaClassInfo_t &info = g_SchemaClass_CZeltoArraylib;
	EXPECT_STREQ( info.m_pszName, "CZeltoArraylib" );
	EXPECT_EQ( info.m_nFieldCount, 0 );
	EXPECT_EQ( info.m_nBaseCount, 0 );
	ASSERT_EQ( info.m_nMetadataCount, 1 );
	EXPECT_STREQ( info.m_pMetadata[ 0 ].m_pszName, "MPropertyDescription" );
	// The metadata value is the address of a text pointer, not of the text, which is why it is
	// cast to a pointer to a pointer and read through once. The fatal count check above guards
	// index 0.
	EXPECT_STREQ( *static_cast<const char *const *>( info.m_pMetadata[ 0 ].m_pValue ), "Array support." );
	EXPECT_EQ( info.m_nFlags, uint32_t( SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION ) ) << "the service never makes one";
}

} // namespace
