// Register and argument transfer over the registers of a loaded chunk: arguments into registers (copied, converted,
// unwrapped, refused), registers into arguments (by reference, converted, placed by a binding's parameter table),
// the register cast and the register type query.
#include <cstring>
#include <string>

#include "kovo0/vector_types.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/register_transfer.h"

namespace
{

using namespace runtime_testing;
using graphdef_testing::CDocument;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// Moves values between the active frame of a cursor and an argument frame, in both directions, and
// then tries the handle cast and the type lookup on the same registers. The fixture binds the
// frame to one chunk with a register for each kind of value needed; a test sets registers or
// arguments, runs a transfer and reads the result back as raw memory. A table document says which
// register belongs to which argument name. Without a binding the table's order places the
// arguments, with one its parameter list does. An argument can be the register's own address, so
// the registers must stay bound while arguments are read.
const CZeltoValueFullType kUnset;

// The registers of chunk 0, by number.
enum : int16_t
{
	// Registers are numbered in the order they are added, so this list must keep the order of the
	// type names in the fixture's constructor. R_COUNT is one past the last register and also
	// serves as an invalid index.
	R_INT,
	R_FLOAT,
	R_STRING,
	R_INT2,
	R_VARIANT,
	R_TRANSFORM,
	R_HANDLE_DERIVED,
	R_HANDLE,
	R_HANDLE_OTHER,
	R_COUNT
};

// A ZVAL_VARIANT value holding the value.
CZeltoVariant Wrapped( const CZeltoVariant &inner )
{
	CZeltoVariant value;
	// With this type the data pointer leads to an inner variant, which takes the copy. Copying
	// into the outer value directly would give it the inner type and lose the wrapping.
	value.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	static_cast<CZeltoVariant *>( value.GetDataPointer() )->CopyFrom( inner );
	return value;
}

class RegisterTransfer : public RuntimeTest
{
protected:
	RegisterTransfer()
	{
		GraphBuilder graph;
		graphkit::ChunkBuilder &chunk = graph.AddChunk();
		for ( const char *pszType : { "ZVAL_INT", "ZVAL_FLOAT", "ZVAL_STRING", "ZVAL_INT", "ZVAL_VARIANT", "ZVAL_TRANSFORM", "ZVAL_EHANDLE:CDerived",
				  "ZVAL_EHANDLE", "ZVAL_EHANDLE:COther" } )
			chunk.AddRegister( pszType );
		chunk.Add( Code::RETURN_VOID );
		TestInstance &instance = Instantiate( graph );
		m_pCursor.reset( instance.CreateCursor( nullptr ) );
		Frame().SetPosition( 0, 0, m_pCursor->GetDefinitionChunk( 0 ) );
		// Catches a type list and an enum of different lengths, but not two entries that changed
		// places.
		EXPECT_EQ( Frame().GetRegisterCount(), int( R_COUNT ) );
	}

	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }
	// T must be the type the register stores and r a valid register, since the address is
	// dereferenced unchecked. The reference leads to live register memory, so a later write shows
	// through it; take a copy to keep an old value.
	template <typename T> const T &Reg( int16_t r ) { return *static_cast<const T *>( Frame().GetRegisterAddress( r ) ); }
	std::string TextOf( int16_t r )
	{
		// A string register with no text holds a null pointer, from which a std::string must not
		// be built.
		const char *pszText = Reg<const char *>( r );
		return pszText ? pszText : "";
	}
	// Only an address is passed on, so T must match the register's storage exactly; this is why
	// callers spell out int32_t or uint32_t.
	template <typename T> void Set( int16_t r, const T &value ) { Frame().WriteRegisterFromValue( r, &value ); }
	// A string register's value is its text pointer: a pointer to the characters stands in for one.
	void SetText( int16_t r, const char *pszText ) { Frame().WriteRegisterFromValue( r, &pszText ); }

	CursorPtr m_pCursor;
};

// ---- Arguments into registers ----

TEST_F( RegisterTransfer, ArgumentsGoToTheRegistersTheTableNames )
{
	CZeltoArgumentFrame frame;
	frame.SetArgument( OV3_MEMBER_NAME( "three" ), 0, IntValue( 9 ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "none" ), 1, IntValue( 8 ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "text" ), 2, TextValue( "hello" ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "unused" ), 3, IntValue( 7 ), kUnset );
	Set( R_INT, int32_t( 1 ) );
	// The text "3" selects R_INT2 and -1 selects no register. "absent" names R_INT but has no
	// argument, so the 1 set above must survive, while the argument "unused" has no entry here and
	// goes nowhere.
	CDocument table( Table( { { "three", Text( "3" ) }, { "none", Int( -1 ) }, { "text", Int( R_STRING ) }, { "absent", Int( R_INT ) } } ) );
	ZeltoCopyArgumentsToRegisters( m_pCursor.get(), *table.Root(), frame );
	EXPECT_EQ( Reg<int32_t>( R_INT2 ), 9 ) << "a register number may be a text";
	EXPECT_EQ( TextOf( R_STRING ), "hello" );
	EXPECT_EQ( Reg<int32_t>( R_INT ), 1 ) << "a member the frame has no argument for writes nothing";

	// An empty table and a null node both mean that there is nothing to copy.
	for ( const graphkit::Doc &empty : { Table( {} ), graphkit::Null() } )
	{
		CDocument nothing( empty );
		ZeltoCopyArgumentsToRegisters( m_pCursor.get(), *nothing.Root(), frame );
	}
	EXPECT_EQ( Reg<int32_t>( R_INT ), 1 );
}

TEST_F( RegisterTransfer, ArgumentsOfOtherTypesAreUnwrappedConvertedOrReported )
{
	CZeltoArgumentFrame frame;
	frame.SetArgument( OV3_MEMBER_NAME( "wrapped_int" ), 0, Wrapped( IntValue( 5 ) ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "wrapped_kept" ), 1, Wrapped( IntValue( 6 ) ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "int_to_float" ), 2, IntValue( 3 ), kUnset );
	frame.SetArgument( OV3_MEMBER_NAME( "text_to_transform" ), 3, TextValue( "1 2 3" ), kUnset );
	// The member that cannot be converted stands first, so the good values behind it also show
	// that one refusal does not stop the rest.
	CDocument table( Table( { { "text_to_transform", Int( R_TRANSFORM ) }, { "wrapped_int", Int( R_INT ) }, { "wrapped_kept", Int( R_VARIANT ) },
		{ "int_to_float", Int( R_FLOAT ) } } ) );
	Set( R_INT, int32_t( -1 ) );
	// This has to be a copy: a reference from Reg would later be compared with the very memory it
	// refers to.
	CTransform before = Reg<CTransform>( R_TRANSFORM );

	testkit::LogCapture log;
	ZeltoCopyArgumentsToRegisters( m_pCursor.get(), *table.Root(), frame );
	EXPECT_EQ( Reg<int32_t>( R_INT ), 5 ) << "a variant's content goes into a register of another type";
	// The register's variant holds the int itself, not a variant holding an int: one level of
	// wrapping is gone here too.
	const CZeltoVariant &kept = Reg<CZeltoVariant>( R_VARIANT );
	ASSERT_EQ( kept.GetValueType(), ZVAL_INT ) << "a variant register takes the variant";
	EXPECT_EQ( *static_cast<const int32_t *>( kept.GetDataPointer() ), 6 );
	EXPECT_EQ( Reg<float>( R_FLOAT ), 3.0f );
	EXPECT_EQ( memcmp( &Reg<CTransform>( R_TRANSFORM ), &before, sizeof( before ) ), 0 ) << "the refused register keeps its value";
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "INTERNAL ERROR: Cannot convert or reinterpret from ZVAL_STRING to ZVAL_TRANSFORM" ), std::string::npos )
		<< log.AllText();
}

TEST_F( RegisterTransfer, AResultWrittenInPlaceIsNotCopiedAgain )
{
	CZeltoArgumentFrame frame;
	frame.SetArgument( OV3_MEMBER_NAME( "s" ), 0, TextValue( "x" ), kUnset );
	// The argument's storage is now the register itself, so when the arguments are copied back,
	// source and destination are the same address.
	frame.BindArgumentToStorage( 0, CZeltoValueFullType( ZVAL_STRING ), Frame().GetRegisterAddressForWrite( R_STRING ) );
	SetText( R_STRING, "a text the callee wrote into its register" );
	const char *pszBefore = Reg<const char *>( R_STRING );
	// Marked after SetText, because a register write clears the bit; the check at the end then
	// shows that the transfer cleared it although it copied nothing.
	Frame().MarkRegisterDetached( R_STRING );
	CDocument table( Table( { { "s", Int( R_STRING ) } } ) );

	// The spy starts after the setup, so that only allocator calls of the transfer are counted.
	testkit::AllocatorSpy spy;
	ZeltoCopyArgumentsToRegisters( m_pCursor.get(), *table.Root(), frame );
	EXPECT_TRUE( spy.Calls().empty() );
	EXPECT_EQ( Reg<const char *>( R_STRING ), pszBefore );
	EXPECT_FALSE( Frame().IsRegisterDetached( R_STRING ) ) << "the register was written";
}

// ---- Registers into arguments ----

TEST_F( RegisterTransfer, WithoutBindingEachMemberSetsTheArgumentOfItsPosition )
{
	Set( R_INT, int32_t( 4 ) );
	SetText( R_STRING, "four" );
	// There are nine registers, so 40 is invalid and "nothing" must not become a third argument.
	CDocument table( Table( { { "number", Int( R_INT ) }, { "name", Int( R_STRING ) }, { "nothing", Int( 40 ) } } ) );
	CZeltoArgumentFrame frame;
	ZeltoCopyRegistersToArguments( *table.Root(), nullptr, Frame(), frame );
	ASSERT_EQ( frame.GetArgumentCount(), 2 ) << "an invalid register gives no argument";
	EXPECT_STREQ( frame.GetArgumentName( 0 ).m_pText, "number" );
	EXPECT_STREQ( frame.GetArgumentName( 1 ).m_pText, "name" );
	EXPECT_EQ( *static_cast<const int32_t *>( frame.GetArgumentValue( 0 ) ), 4 );
	EXPECT_NE( frame.GetArgumentValue( 0 ), Frame().GetRegisterAddress( R_INT ) ) << "without a type to expect, the value is copied";
	EXPECT_STREQ( *static_cast<const char *const *>( frame.GetArgumentValue( 1 ) ), "four" );
}

// The order here fixes the argument positions under a binding: count is 0, scale is 1 and any is
// 2.
const ZeltoBindingParam_t kParams[] = {
	{ OV3_MEMBER_NAME( "count" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "scale" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	{ OV3_MEMBER_NAME( "any" ), CZeltoValueFullType( ZVAL_VARIANT ), CZeltoVariant(), 0, nullptr, nullptr },
};
// The binding record takes its parameter list as a function, so the array is wrapped in one.
ZeltoBindingParamList_t Params() { return ZeltoMakeBindingParamList( kParams ); }

// An invoke binding of a function of kParams (dynamic: named at each call site) from the call site's inputs.
void Prepare( CZelto_InvokeBinding &binding, const graphkit::Doc &inparams, bool bDynamic )
{
	const ZeltoFunctionBinding_t record = { "CTest::Function", "Function", "", &Params, nullptr, 0, nullptr, 0, uint8_t( bDynamic ), nullptr };
	CDocument document( inparams );
	// The document ends with this function, so the binding gets its own copy of the inputs. The
	// argument table below is built from that copy and must come after it.
	binding.m_RegisterMap.m_Inparams.CopyFrom( document.Root() );
	ZeltoBuildInvokeBindingArgs( binding.m_RuntimeArgs, binding.m_RegisterMap.m_Inparams, binding.m_RegisterMap.m_InparamsWhichCanBeMoved, record );
}

TEST_F( RegisterTransfer, ABindingPlacesArgumentsByReferenceConvertedOrWrapped )
{
	CZelto_InvokeBinding binding;
	// The members stand in another order than the parameters, and two of them share R_INT2, so the
	// results show that placement goes by name. "stray" is no parameter, and the binding is not
	// dynamic.
	Prepare( binding, Table( { { "any", Int( R_INT2 ) }, { "scale", Int( R_INT ) }, { "count", Int( R_INT2 ) }, { "stray", Int( R_INT ) } } ), false );
	// The int 2 reaches scale as 2.0f, while the 8 reaches count unchanged and any inside a
	// variant.
	Set( R_INT, int32_t( 2 ) );
	Set( R_INT2, int32_t( 8 ) );
	CZeltoArgumentFrame frame;
	frame.SetSignature( &binding.m_RuntimeArgs.m_Args );
	// Only two places exist beforehand; "any" belongs at index 2, so the transfer itself has to
	// raise the count to 3.
	frame.EnsureArgumentCount( 2 );
	ZeltoCopyRegistersToArguments( binding.m_RegisterMap.m_Inparams, &binding, Frame(), frame );

	EXPECT_EQ( frame.GetArgumentCount(), 3 ) << "a name the binding does not know is skipped";
	EXPECT_EQ( frame.GetArgumentValue( 0 ), Frame().GetRegisterAddress( R_INT2 ) ) << "same type: the register itself";
	EXPECT_EQ( *static_cast<const float *>( frame.GetArgumentValue( 1 ) ), 2.0f ) << "converted to the parameter's type";
	const CZeltoVariant &any = *static_cast<const CZeltoVariant *>( frame.GetArgumentValue( 2 ) );
	ASSERT_EQ( any.GetValueType(), ZVAL_INT ) << "a variant parameter gets the register wrapped";
	EXPECT_EQ( *static_cast<const int32_t *>( any.GetDataPointer() ), 8 );
}

TEST_F( RegisterTransfer, ADynamicSignatureTakesUnknownNamesAfterTheArgumentsSetSoFar )
{
	CZelto_InvokeBinding binding;
	// Only "count" is a parameter. The other two names follow at 1 and 2 in table order, and the
	// parameters scale and any, which get no input here, leave no gap before them.
	Prepare( binding, Table( { { "count", Int( R_INT ) }, { "first", Int( R_STRING ) }, { "second", Int( R_INT2 ) } } ), true );
	Set( R_INT, int32_t( 1 ) );
	SetText( R_STRING, "one" );
	Set( R_INT2, int32_t( 2 ) );
	CZeltoArgumentFrame frame;
	ZeltoCopyRegistersToArguments( binding.m_RegisterMap.m_Inparams, &binding, Frame(), frame );
	ASSERT_EQ( frame.GetArgumentCount(), 3 );
	EXPECT_STREQ( frame.GetArgumentName( 0 ).m_pText, "count" );
	EXPECT_STREQ( frame.GetArgumentName( 1 ).m_pText, "first" );
	EXPECT_STREQ( frame.GetArgumentName( 2 ).m_pText, "second" );
	EXPECT_EQ( *static_cast<const int32_t *>( frame.GetArgumentValue( 2 ) ), 2 );

	// Past 16 arguments the rest are refused with a report.
	std::vector<std::pair<std::string, graphkit::Doc>> many;
	// None of the 18 names is a parameter, so all of them are appended: a0 to a15 fill the 16
	// places, a16 and a17 are refused.
	for ( int j = 0; j < 18; ++j )
		many.push_back( { "a" + std::to_string( j ), Int( R_INT ) } );
	CZelto_InvokeBinding wide;
	Prepare( wide, Table( many ), true );
	CZeltoArgumentFrame full;
	testkit::LogCapture log;
	ZeltoCopyRegistersToArguments( wide.m_RegisterMap.m_Inparams, &wide, Frame(), full );
	EXPECT_EQ( full.GetArgumentCount(), 16 );
	EXPECT_STREQ( full.GetArgumentName( 15 ).m_pText, "a15" );
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "Argument 17 cannot be passed: a call carries at most 16 arguments" ), std::string::npos )
		<< log.AllText();
}

// ---- The register cast and the type query ----

TEST_F( RegisterTransfer, ReinterpretCastsAHandleOrReportsAndKeepsTheDestination )
{
	// The handles are set as raw 32-bit values. With 5 in the source and 9 in both destinations, a
	// cast can be told from a destination that was kept.
	Set( R_HANDLE_DERIVED, uint32_t( 5 ) );
	Set( R_HANDLE, uint32_t( 9 ) );
	Set( R_HANDLE_OTHER, uint32_t( 9 ) );
	// The destination comes before the source.
	ZeltoReinterpretInstance( Frame(), R_HANDLE, R_HANDLE_DERIVED );
	EXPECT_EQ( Reg<uint32_t>( R_HANDLE ), 5u ) << "any handle is a handle without class";

	testkit::LogCapture log;
	ZeltoReinterpretInstance( Frame(), R_HANDLE_OTHER, R_HANDLE_DERIVED );
	EXPECT_EQ( Reg<uint32_t>( R_HANDLE_OTHER ), 9u );
	// Without a domain to ask, the value counts as being of its declared class.
	EXPECT_NE( log.ChannelText( "Zelto" ).find(
				   "Cannot reinterpret instance (actual: ZVAL_EHANDLE:CDerived) from (original) ZVAL_EHANDLE:CDerived to (desired) ZVAL_EHANDLE:COther" ),
		std::string::npos )
		<< log.AllText();

	// The refused cast above left a record, which would spoil the check for an empty log.
	log.Clear();
	// An invalid index on either side, -1 as the source or R_COUNT as the destination, ends the
	// call without a report.
	ZeltoReinterpretInstance( Frame(), R_HANDLE, -1 );
	ZeltoReinterpretInstance( Frame(), R_COUNT, R_HANDLE );
	EXPECT_TRUE( log.Records().empty() );
}

TEST_F( RegisterTransfer, TheRegisterTypeOfAnIndexTakenAs16Bits )
{
	const CZelto_Chunk *pChunk = m_pCursor->GetDefinitionChunk( 0 );
	struct Case
	{
		// Wider than the 16 bits that count: 65536 + R_FLOAT is 65537, whose low 16 bits are 1, so
		// it finds the float register. -1 and R_COUNT match no register and give ZVAL_VOID.
		int32_t m_nIndex;
		const char *m_pszType;
	} cases[] = { { R_STRING, "ZVAL_STRING" }, { R_HANDLE_DERIVED, "ZVAL_EHANDLE:CDerived" }, { 65536 + R_FLOAT, "ZVAL_FLOAT" }, { -1, "ZVAL_VOID" },
		{ R_COUNT, "ZVAL_VOID" } };
	for ( const Case &c : cases )
	{
		// Starts as a type that no case expects, so an output left untouched fails in the void
		// cases as well.
		CZeltoValueFullType type( ZVAL_ARRAY );
		ZeltoGetChunkRegisterType( type, pChunk, c.m_nIndex );
		CBufferStringN<64> text;
		type.GetText( text );
		EXPECT_STREQ( text.Get(), c.m_pszType ) << c.m_nIndex;
	}
	// Without a chunk the output is still overwritten: the int type set here must become the
	// default type.
	CZeltoValueFullType none( ZVAL_INT );
	ZeltoGetChunkRegisterType( none, nullptr, 0 );
	EXPECT_EQ( none, CZeltoValueFullType() );
}

} // namespace
