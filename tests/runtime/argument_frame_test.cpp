// Argument frames on their own: growth with and without a signature, setting arguments from values (assigned,
// converted, refused), results, copies, the document form, and the limit of 16 arguments.
#include <string>

#include "foundation/documents/ov3_transfer.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/prepared_hook_call.h"

namespace
{

using namespace runtime_testing;
using graphdef_testing::Array;
using graphdef_testing::CDocument;
using graphdef_testing::Int;
using graphdef_testing::Table;
using graphdef_testing::Text;

// Passed as SetArgument's expected type when the caller asks for none. The argument's type then
// comes from the signature if there is one, and otherwise from the value itself.
const CZeltoValueFullType kUnset;

std::string TypeText( const CZeltoValueFullType *pType )
{
	if ( !pType )
		return "<none>";
	CBufferStringN<64> text;
	pType->GetText( text );
	return text.Get();
}

// "name:TYPE=value" of every argument (the value's text form through the frame's own reading).
std::string Describe( const CZeltoArgumentFrame &frame )
{
	std::string text;
	for ( int32_t i = 0; i < frame.GetArgumentCount(); ++i )
	{
		// A text is taken over as it is; a value of another type is converted to ZVAL_STRING
		// first, so numbers print in the library's own form, such as 2.5f as "2.5".
		CZeltoVariant value;
		frame.GetArgument( i, value );
		CZeltoVariant asText;
		if ( value.GetValueType() == ZVAL_STRING )
			asText = value;
		else
			asText.ConvertFrom( CZeltoValueFullType( ZVAL_STRING ), value );
		// The data of a string value is itself a char pointer, hence the double pointer. That
		// inner pointer is null for an empty text and must be tested before use.
		const char *const *ppText = static_cast<const char *const *>( asText.GetDataPointer() );
		text += std::string( i ? " " : "" ) + frame.GetArgumentName( i ).m_pText + ":" + TypeText( frame.GetArgumentFullType( i ) ) + "=" +
			( frame.GetArgumentValue( i ) ? ( *ppText ? *ppText : "" ) : "<none>" );
	}
	return text;
}

const ZeltoBindingParam_t kParams[] = {
	{ OV3_MEMBER_NAME( "count" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "scale" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
};
// Built from kParams, so it has to stay below it: objects at namespace scope are initialised in
// the order they are defined. The tests hand its address to SetSignature.
const ZeltoBindingParamList_t kSignature = ZeltoMakeBindingParamList( kParams );

TEST( ArgumentFrame, GrowingWithoutSignatureGivesEmptyNamesAndVoidTypes )
{
	CZeltoArgumentFrame frame;
	// The parameter is the index that must exist, not a count: index 2 gives three arguments, 0 to
	// 2.
	EXPECT_TRUE( frame.EnsureArgumentCount( 2 ) );
	ASSERT_EQ( frame.GetArgumentCount(), 3 );
	for ( int32_t i = 0; i < 3; ++i )
	{
		EXPECT_STREQ( frame.GetArgumentName( i ).m_pText, "" );
		EXPECT_EQ( frame.GetArgumentName( i ).m_nToken, 0u );
		EXPECT_EQ( TypeText( frame.GetArgumentFullType( i ) ), "ZVAL_VOID" );
		EXPECT_EQ( frame.GetArgumentValue( i ), nullptr );
	}
	// With no signature to supply a type, each argument has an override entry of its own. Both
	// counters grow with the arguments, even though no value exists yet.
	EXPECT_EQ( frame.m_pStorage->m_nTypeOverrideCount, 3 );
	EXPECT_EQ( frame.m_pStorage->m_nOwnedValueCount, 3 );
	// Asking for an index that is already there succeeds and never shrinks the frame, so the count
	// stays 3.
	EXPECT_TRUE( frame.EnsureArgumentCount( 1 ) ) << "an existing argument";
	EXPECT_EQ( frame.GetArgumentCount(), 3 );
	EXPECT_FALSE( frame.EnsureArgumentCount( -1 ) );
}

TEST( ArgumentFrame, ASignatureNamesAndTypesItsArgumentsAndStoresOnlyWhatDiffers )
{
	CZeltoArgumentFrame frame;
	frame.SetSignature( &kSignature );
	// Index 2 lies one past the two parameters, yet growing succeeds. Such an argument has a null
	// type and an empty name, unlike the ZVAL_VOID type given when there is no signature.
	ASSERT_TRUE( frame.EnsureArgumentCount( 2 ) );
	EXPECT_STREQ( frame.GetArgumentName( 1 ).m_pText, "scale" );
	EXPECT_EQ( TypeText( frame.GetArgumentFullType( 0 ) ), "ZVAL_INT" );
	EXPECT_EQ( frame.GetArgumentFullType( 2 ), nullptr ) << "nothing is read past the parameter list";
	EXPECT_STREQ( frame.GetArgumentName( 2 ).m_pText, "" );
	// The names are read from the signature, so the frame's own name list stays empty.
	EXPECT_TRUE( frame.m_pStorage->m_Names.IsEmpty() );
	// Lookup goes by token, and tokens ignore letter case: "SCALE" finds "scale" at index 1.
	EXPECT_EQ( frame.FindArgument( MakeStringToken( "SCALE" ) ), 1 );
	EXPECT_EQ( frame.FindArgument( MakeStringToken( "other" ) ), -1 );

	// Setting the type the signature already gives stores nothing; an override exists only while
	// the two differ.
	frame.SetArgumentType( 0, CZeltoValueFullType( ZVAL_INT ) );
	EXPECT_EQ( frame.m_pStorage->m_pTypeOverrides[ 0 ], nullptr );
	frame.SetArgumentType( 0, CZeltoValueFullType( ZVAL_FLOAT ) );
	EXPECT_EQ( TypeText( frame.GetArgumentFullType( 0 ) ), "ZVAL_FLOAT" );
	frame.SetArgumentType( 0, CZeltoValueFullType( ZVAL_INT ) );
	EXPECT_EQ( frame.m_pStorage->m_pTypeOverrides[ 0 ], nullptr ) << "back to the signature's type: the override goes";
	EXPECT_EQ( TypeText( frame.GetArgumentFullType( 0 ) ), "ZVAL_INT" );
}

TEST( ArgumentFrame, SetArgumentAssignsConvertsOrRefuses )
{
	struct Case
	{
		const char *m_pszWhat;
		int32_t m_nIndex;
		CZeltoVariant m_Value;
		bool m_bResult;
		// The expected Describe text after the call, checked for refusals too. In the last case
		// the refused index 2 has still grown the frame, leaving a third argument with no name or
		// type.
		const char *m_pszFrame;
	} cases[] = {
		{ "an empty value changes nothing", 0, CZeltoVariant(), false, "count:ZVAL_INT=<none> scale:ZVAL_FLOAT=<none>" },
		{ "the parameter's own type", 0, IntValue( 7 ), true, "count:ZVAL_INT=7 scale:ZVAL_FLOAT=<none>" },
		{ "an int for a float parameter is converted", 1, IntValue( 3 ), true, "count:ZVAL_INT=<none> scale:ZVAL_FLOAT=3" },
		{ "a text with a converter", 0, TextValue( "42" ), true, "count:ZVAL_INT=42 scale:ZVAL_FLOAT=<none>" },
		{ "beyond the signature", 2, IntValue( 1 ), false, "count:ZVAL_INT=<none> scale:ZVAL_FLOAT=<none> :<none>=" },
	};
	for ( Case &c : cases )
	{
		// Each case gets its own frame, grown to both parameters, so no value carries over and the
		// text lists the untouched argument as well.
		CZeltoArgumentFrame frame;
		frame.SetSignature( &kSignature );
		frame.EnsureArgumentCount( 1 );
		// The name passed here never shows up in the expected texts, because the signature's names
		// take precedence.
		EXPECT_EQ( frame.SetArgument( OV3_MEMBER_NAME( "ignored" ), c.m_nIndex, c.m_Value, kUnset ), c.m_bResult ) << c.m_pszWhat;
		EXPECT_EQ( Describe( frame ), c.m_pszFrame ) << c.m_pszWhat;
	}

	// Neither assignable nor convertible: refused, and the argument holds its type's default.
	CZeltoArgumentFrame frame;
	frame.SetSignature( &kSignature );
	CZeltoVariant vector;
	vector.SetType( CZeltoValueFullType( ZVAL_VEC3 ) );
	EXPECT_FALSE( frame.SetArgument( OV3_MEMBER_NAME( "count" ), 0, vector, kUnset ) );
	EXPECT_EQ( Describe( frame ), "count:ZVAL_INT=0" );
}

TEST( ArgumentFrame, WithoutSignatureAnArgumentTakesItsNameAndTheValuesType )
{
	CZeltoArgumentFrame frame;
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "first" ), 0, IntValue( 1 ), kUnset ) );
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "second" ), 1, TextValue( "two" ), kUnset ) );
	EXPECT_EQ( Describe( frame ), "first:ZVAL_INT=1 second:ZVAL_STRING=two" );
	EXPECT_EQ( frame.GetArgumentName( 1 ).m_nToken, MakeStringToken( "second" ) );

	// Another value of another type for the same argument: the owned value follows its type.
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "first" ), 0, TextValue( "a text long enough to need a heap block" ), kUnset ) );
	// The two arguments swap kinds, int to text and text to float, so both directions of replacing
	// an owned value are exercised.
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "second" ), 1, FloatValue( 2.5f ), kUnset ) );
	EXPECT_EQ( Describe( frame ), "first:ZVAL_STRING=a text long enough to need a heap block second:ZVAL_FLOAT=2.5" );

	// An expected type is honoured without signature too.
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "third" ), 2, IntValue( 4 ), CZeltoValueFullType( ZVAL_BOOL ) ) );
	// The int 4 would have made this ZVAL_INT; the expected type passed along wins over the
	// value's own.
	EXPECT_EQ( TypeText( frame.GetArgumentFullType( 2 ) ), "ZVAL_BOOL" );
}

TEST( ArgumentFrame, ACopyHasEveryNameTypeAndValueAndOwnsThem )
{
	int32_t nOutside = 11;
	CZeltoArgumentFrame source;
	source.SetArgument( OV3_MEMBER_NAME( "a" ), 0, TextValue( "alpha" ), kUnset );
	source.SetArgument( OV3_MEMBER_NAME( "b" ), 1, IntValue( 0 ), kUnset );
	// From here argument 1 reads nOutside, so the source shows 11 and no longer the 0 set just
	// before.
	source.BindArgumentToStorage( 1, CZeltoValueFullType( ZVAL_INT ), &nOutside );

	CZeltoArgumentFrame copy;
	// Gives the copy an argument with another name and type, which CopyFrom must replace rather
	// than merge with.
	copy.SetArgument( OV3_MEMBER_NAME( "stale" ), 0, IntValue( 5 ), kUnset );
	copy.CopyFrom( source );
	EXPECT_EQ( Describe( copy ), "a:ZVAL_STRING=alpha b:ZVAL_INT=11" );
	EXPECT_NE( copy.GetArgumentValue( 1 ), &nOutside );
	// The bound value was copied into storage the copy owns, so the later change of nOutside to 12
	// does not reach it.
	EXPECT_EQ( copy.GetArgumentValue( 1 ), copy.m_pStorage->m_pOwnedValues[ 1 ]->GetDataPointer() );
	nOutside = 12;
	EXPECT_EQ( Describe( copy ), "a:ZVAL_STRING=alpha b:ZVAL_INT=11" );

	// A frame with a signature copies into one without.
	CZeltoArgumentFrame typed;
	typed.SetSignature( &kSignature );
	// Setting index 1 also creates argument 0, which has no value. In the copy it appears as 0,
	// the default of its type.
	typed.SetArgument( OV3_MEMBER_NAME( "" ), 1, FloatValue( 0.5f ), kUnset );
	copy.CopyFrom( typed );
	// The copy does not take over the signature, so it must hold the names and types itself.
	EXPECT_EQ( copy.GetSignature(), nullptr );
	EXPECT_EQ( Describe( copy ), "count:ZVAL_INT=0 scale:ZVAL_FLOAT=0.5" );
}

TEST( ArgumentFrame, AResultGoesWhereTheCallerBoundItOrIntoANewValue )
{
	float flRegister = 0.0f;
	CZeltoArgumentFrame bound;
	bound.SetSignature( &kSignature );
	bound.EnsureArgumentCount( 0 );
	bound.BindArgumentToStorage( 0, CZeltoValueFullType( ZVAL_INT ), &flRegister );
	// The bound type matches the requested one, so the caller's address comes back and a result is
	// written straight into it.
	EXPECT_EQ( bound.PrepareReturnValue( OV3_MEMBER_NAME( "count" ), CZeltoValueFullType( ZVAL_INT ) ), &flRegister );
	// The count covers slots, not values: one slot exists, but it is null because nothing had to
	// be allocated.
	EXPECT_EQ( bound.m_pStorage->m_nOwnedValueCount, 1 );
	EXPECT_EQ( bound.m_pStorage->m_pOwnedValues[ 0 ], nullptr );

	CZeltoArgumentFrame fresh;
	// Creates argument 0 and returns the address of its storage, so the 6 written through the
	// pointer is what Describe reads.
	int32_t *pResult = static_cast<int32_t *>( fresh.PrepareIntReturnValue( OV3_MEMBER_NAME( "retval" ) ) );
	ASSERT_NE( pResult, nullptr );
	*pResult = 6;
	EXPECT_EQ( Describe( fresh ), "retval:ZVAL_INT=6" );
	// Asked again for another type, the value is of that type.
	char **ppText = static_cast<char **>( fresh.PrepareReturnValue( OV3_MEMBER_NAME( "retval" ), CZeltoValueFullType( ZVAL_STRING ) ) );
	ASSERT_NE( ppText, nullptr );
	EXPECT_EQ( *ppText, nullptr ) << "a fresh empty text";
	EXPECT_EQ( TypeText( fresh.GetArgumentFullType( 0 ) ), "ZVAL_STRING" );
}

TEST( ArgumentFrame, GetArgumentTypeIsTheTypeOfArgumentZero )
{
	CZeltoArgumentFrame empty;
	// With no argument 0 the result is a default type returned by value, whereas
	// GetArgumentFullType yields a pointer that can be null.
	EXPECT_EQ( empty.GetArgumentType(), CZeltoValueFullType() );
	CZeltoArgumentFrame typed;
	typed.SetSignature( &kSignature );
	typed.EnsureArgumentCount( 1 );
	EXPECT_EQ( typed.GetArgumentType(), CZeltoValueFullType( ZVAL_INT ) );
	// An override takes precedence over the signature's type here as well.
	typed.SetArgumentType( 0, CZeltoValueFullType( ZVAL_STRING ) );
	EXPECT_EQ( typed.GetArgumentType(), CZeltoValueFullType( ZVAL_STRING ) );
}

// ---- Documents ----

CZeltoArgumentFrame *Load( const graphdef_testing::Doc &doc, CZeltoArgumentFrame &frame, std::string *pError = nullptr )
{
	// The document has to outlive the load, since the context works on its root node. PushNode and
	// PopNode must stay paired around LoadFromOV3.
	CDocument document( doc );
	COV3TransferLoadContext context;
	context.PushNode( document.Root() );
	frame.LoadFromOV3( context );
	context.PopNode();
	if ( pError )
		*pError = context.GetErrorString();
	return &frame;
}

TEST( ArgumentFrame, LoadingATableNamesTheArgumentsInMemberOrder )
{
	CZeltoArgumentFrame frame;
	Load( Table( { { "previous_value", Array( { Text( "ZVAL_INT" ), Int( 3 ) } ) },
				 { "current_value", Array( { Text( "ZVAL_STRING" ), Text( "now" ) } ) } } ),
		frame );
	EXPECT_EQ( Describe( frame ), "previous_value:ZVAL_INT=3 current_value:ZVAL_STRING=now" );

	// An empty table, a plain number and an array all leave the frame without arguments.
	for ( const graphdef_testing::Doc &doc : { Table( {} ), Int( 4 ), Array( { Int( 1 ) } ) } )
	{
		CZeltoArgumentFrame other;
		Load( doc, other );
		EXPECT_EQ( other.GetArgumentCount(), 0 );
	}
}

// ---- At most 16 arguments ----

TEST( ArgumentFrame, IndicesOfSixteenAndAboveAreRefusedWithAReport )
{
	testkit::LogCapture log;
	CZeltoArgumentFrame frame;
	// Index 20 would need 21 arguments: the call fails, but the frame has still grown to 16.
	EXPECT_FALSE( frame.EnsureArgumentCount( 20 ) );
	EXPECT_EQ( frame.GetArgumentCount(), ZELTO_ARGUMENT_FRAME_CAPACITY ) << "grown as far as the frame goes";
	// 16 is the first index refused and 15 the last one accepted.
	EXPECT_FALSE( frame.SetArgument( OV3_MEMBER_NAME( "x" ), 16, IntValue( 1 ), kUnset ) );
	EXPECT_TRUE( frame.SetArgument( OV3_MEMBER_NAME( "x" ), 15, IntValue( 1 ), kUnset ) );
	EXPECT_EQ( frame.GetArgumentCount(), ZELTO_ARGUMENT_FRAME_CAPACITY );
	EXPECT_EQ( frame.m_pStorage->m_nTypeOverrideCount, ZELTO_ARGUMENT_FRAME_CAPACITY );
	const std::string text = log.ChannelText( "Zelto" );
	// The report quotes the requested index, not the number of arguments.
	EXPECT_NE( text.find( "Argument 20 cannot be passed: a call carries at most 16 arguments" ), std::string::npos ) << text;
	EXPECT_NE( text.find( "Argument 16 cannot be passed" ), std::string::npos ) << text;

	// A document of 17 members loads 16 and reports the rest to its load.
	std::vector<std::pair<std::string, graphdef_testing::Doc>> members;
	// Makes members a0 to a16, so a15 is the last one kept and a16 is dropped.
	for ( int j = 0; j < 17; ++j )
		members.push_back( { "a" + std::to_string( j ), Array( { Text( "ZVAL_INT" ), Int( j ) } ) } );
	CZeltoArgumentFrame loaded;
	std::string error;
	Load( Table( members ), loaded, &error );
	EXPECT_EQ( loaded.GetArgumentCount(), 16 );
	EXPECT_STREQ( loaded.GetArgumentName( 15 ).m_pText, "a15" );
	// This report goes to the load context's error string, not to the log channel read above.
	EXPECT_NE( error.find( "17 arguments: a call carries at most 16, the others are dropped" ), std::string::npos ) << error;
}

TEST( ArgumentFrame, APreparedHookCallOwnsItsNamedArguments )
{
	ZeltoPreparedHookCall_t call;
	call.m_HookName.SetText( "OnHit" );
	call.m_Inargs.SetArgument( OV3_MEMBER_NAME( "damage" ), 0, IntValue( 30 ), kUnset );
	EXPECT_EQ( Describe( call.m_Inargs ), "damage:ZVAL_INT=30" );
	// No initialiser is given for the call, so these starting values come from the type itself.
	EXPECT_EQ( call.hInstance, nullptr );
	EXPECT_EQ( call.m_nFireResult, 0 );
	EXPECT_FALSE( call.m_bInvokedOrScheduled );
	EXPECT_TRUE( call.m_Retval.IsEmpty() );
}

} // namespace
