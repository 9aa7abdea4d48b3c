// Function-binding records: friendly names, the registration list, and the preparation of an invoke binding's
// run-time part from a binding and its call site's register map.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "testkit.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/bindings/invoke_binding_args.h"

namespace
{

static_assert( std::string_view( ZeltoFriendlyNameOf<"ArrayRemoveIndex">::Text() ) == "Array Remove Index" );

TEST( FunctionBinding, FriendlyNames )
{
	// A capital after the first character gets a space before it, and an underscore turns into a
	// space. Renamed_Old thus ends up with two spaces, one from the underscore and one before the
	// O, while a digit starts no word, as in Vector2 D.
	struct Case
	{
		const char *m_pName;
		const char *m_pFriendly;
	} cases[] = {
		{ "ArrayRemoveIndex", "Array Remove Index" },
		{ "LengthVector2D", "Length Vector2 D" },
		{ "RSqrt", "R Sqrt" },
		{ "TestFunctionRenamed_Old", "Test Function Renamed  Old" },
		{ "_Target", "  Target" },
		{ "Sin", "Sin" },
		{ "", "" },
	};
	for ( const Case &c : cases )
	{
		// The buffer has just the computed length and starts as question marks, so a length that
		// is too great leaves a mark behind. For _Target that is 8 characters, two spaces and six
		// letters.
		std::string text( ZeltoFriendlyNameLength( c.m_pName ), '?' );
		ZeltoWriteFriendlyName( c.m_pName, text.data() );
		EXPECT_EQ( text, c.m_pFriendly ) << c.m_pName;
	}
	EXPECT_STREQ( ZeltoFriendlyNameOf<"LengthVector2D">::Text(), "Length Vector2 D" );
	EXPECT_STREQ( ZeltoFriendlyNameOf<"TestFunctionRenamed_Old">::Text(), "Test Function Renamed  Old" );
}

TEST( FunctionBinding, RegistrationListIsNewestFirstAndLinksANodeOnce )
{
	// Nodes stay on the registration list for good (these two would be left dangling there).
	if ( !testkit::InFreshProcess() )
		return;
	ZeltoFunctionBindingRegistration_t *pBefore = ZeltoGetFunctionBindingRegistrations();
	ZeltoFunctionBindingRegistration_t first{}, second{};
	first.m_pszClassName = "First";
	second.m_pszClassName = "Second";
	ZeltoRegisterFunctionBindings( &first );
	ZeltoRegisterFunctionBindings( &second );
	ZeltoRegisterFunctionBindings( &first ); // already linked: stays behind the newer node
	ZeltoRegisterFunctionBindings( nullptr );
	ASSERT_EQ( ZeltoGetFunctionBindingRegistrations(), &second );
	EXPECT_EQ( second.m_pNext, &first );
	EXPECT_EQ( first.m_pNext, pBefore );
}

TEST( FunctionBinding, ARecordIsFoundInTheTableThatHoldsIt )
{
	// The node stays on the registration list for good.
	if ( !testkit::InFreshProcess() )
		return;
	static ZeltoFunctionBinding_t s_Records[ 3 ] = {};
	static ZeltoFunctionBinding_t s_Elsewhere = {};
	static ZeltoFunctionBindingRegistration_t s_Empty{}, s_Table{};
	s_Table.m_pszClassName = "CTable";
	s_Table.m_nBindingCount = 2; // the third record lies just past the table
	s_Table.m_pBindings = s_Records;
	s_Empty.m_pszClassName = "CEmpty";
	s_Empty.m_pBindings = &s_Elsewhere; // a count of 0 holds nothing
	ZeltoRegisterFunctionBindings( &s_Table );
	// Linked last and so in front of s_Table; an empty table must neither claim a record nor end
	// the search.
	ZeltoRegisterFunctionBindings( &s_Empty );
	const struct
	{
		const ZeltoFunctionBinding_t *m_pRecord;
		const ZeltoFunctionBindingRegistration_t *m_pTable;
	} cases[] = {
		{ &s_Records[ 0 ], &s_Table },
		{ &s_Records[ 1 ], &s_Table },
		{ &s_Records[ 2 ], nullptr },
		{ &s_Elsewhere, nullptr },
		{ nullptr, nullptr },
	};
	for ( const auto &c : cases )
		EXPECT_EQ( ZeltoFindBindingRegistration( c.m_pRecord ), c.m_pTable ) << ( &c - cases );
}

// ---- Invoke binding arguments ----

CZeltoVariant FloatVariant( float flValue )
{
	CZeltoVariant value;
	value.SetFloat( flValue );
	return value;
}

// Without a default the parameter holds an empty variant, and the build then writes the default
// value of its type, such as 0 for the int argument a.
ZeltoBindingParam_t Param( const char *pName, CZeltoValueFullType type, CZeltoVariant defaultValue = CZeltoVariant() )
{
	return ZeltoBindingParam_t{ COV3MemberName::FromText( pName ), type, defaultValue, 0, nullptr, &ZeltoBindingParamMetadata_None };
}

CZeltoValueFullType ArrayOfAny()
{
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.GetElementType()->SetType( ZVAL_UNKNOWN );
	return type;
}

// a: int, b: variant, c: float with a declared default of 2.5, d: array of any, e: string.
ZeltoBindingParamList_t FiveArgs()
{
	// Static, because the returned list points to this array and a test compares that pointer
	// between calls. The order fixes the indices: a is 0 and e is 4, so bit 3 of a mask stands for
	// d.
	static const ZeltoBindingParam_t s_Params[] = {
		Param( "a", CZeltoValueFullType( ZVAL_INT ) ),
		Param( "b", CZeltoValueFullType( ZVAL_VARIANT ) ),
		Param( "c", CZeltoValueFullType( ZVAL_FLOAT ), FloatVariant( 2.5f ) ),
		Param( "d", ArrayOfAny() ),
		Param( "e", CZeltoValueFullType( ZVAL_STRING ) ),
	};
	return ZeltoMakeBindingParamList( s_Params );
}

ZeltoBindingParamList_t OneResult()
{
	static const ZeltoBindingParam_t s_Params[] = { Param( ZELTO_BINDING_RESULT_NAME, CZeltoValueFullType( ZVAL_INT ) ) };
	return ZeltoMakeBindingParamList( s_Params );
}

// Of the two flags, only the base-observable one shows up in the host mask, as the single bit 1 <<
// ZELTO_HOST_QUERY_BASE_OBSERVABLE.
const ZeltoFunctionBinding_t kFiveArgBinding = { "CTestLib::FiveArgs", "Five Args", "", &FiveArgs, &OneResult, 0, nullptr,
	ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE, 0, nullptr };

// A register-map table owned by the test: name -> register (as a number, or a text when given one).
struct MapTable
{
	// The node stays null until a member is inserted, so a table left unfilled reaches the build
	// as null and stands for a call site that maps nothing.
	MapTable() { m_Node.InitNull(); }
	~MapTable() { m_Node.ReleaseValue(); }
	MapTable &Set( const char *pName, int32_t nRegister )
	{
		m_Node.InsertMember( COV3MemberName::FromText( pName ) )->SetInt32( nRegister );
		return *this;
	}
	MapTable &SetText( const char *pName, const char *pText )
	{
		m_Node.InsertMember( COV3MemberName::FromText( pName ) )->SetString( pText );
		return *this;
	}
	// The member exists but holds null: the name is in the map and yet bound to nothing, which the
	// build treats like a missing entry.
	MapTable &SetNull( const char *pName )
	{
		m_Node.InsertMember( COV3MemberName::FromText( pName ) );
		return *this;
	}
	Orvane3 m_Node;
};

// The names in the default table, in order.
std::vector<std::string> DefaultNames( const ZeltoInvokeBindingArgs_t &args )
{
	std::vector<std::string> names;
	for ( int i = 0; i < args.m_ArgDefaults.GetMemberCount(); ++i )
		names.push_back( args.m_ArgDefaults.GetMemberNameText( i ) );
	return names;
}

TEST( InvokeBindingArgs, CopiesListsFlagsAndIndicesFromTheBinding )
{
	MapTable inparams, movable;
	ZeltoInvokeBindingArgs_t args;
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );

	EXPECT_EQ( args.m_Args.m_nCount, 5 );
	// Equal pointers show that the list refers to the getter's own static array, so that array has
	// to outlive args.
	EXPECT_EQ( args.m_Args.m_pParams, FiveArgs().m_pParams );
	EXPECT_EQ( args.m_Results.m_nCount, 1 );
	EXPECT_EQ( args.m_Results.m_pParams, OneResult().m_pParams );
	EXPECT_EQ( args.m_nRequiredHostMask, 1u << ZELTO_HOST_QUERY_BASE_OBSERVABLE );
	EXPECT_EQ( args.m_bDynamicSignature, 0 );
	// Only b is of type ZVAL_VARIANT. Its index is 1, so the mask is 1 << 1 = 2.
	EXPECT_EQ( args.m_nVariantArgMask, 1ull << 1 );
	EXPECT_EQ( args.m_nMovableArgMask, 0u );

	ASSERT_TRUE( args.m_ArgIndices.IsTable() );
	ASSERT_EQ( args.m_ArgIndices.GetMemberCount(), 5 );
	const char *pNames[] = { "a", "b", "c", "d", "e" };
	for ( int i = 0; i < 5; ++i )
	{
		const Orvane3 *pIndex = args.m_ArgIndices.FindMember( COV3MemberName::FromText( pNames[ i ] ) );
		ASSERT_NE( pIndex, nullptr ) << pNames[ i ];
		EXPECT_EQ( pIndex->GetInt(), i );
		EXPECT_EQ( pIndex->GetSubtype(), OV3_SUBTYPE_INT32 );
	}
}

TEST( InvokeBindingArgs, EveryArgumentTheMapDoesNotSupplyGetsADefaultDocument )
{
	MapTable inparams, movable;
	// Five arguments, five kinds of entry: a register number, a null member, a negative number, a
	// text and, for e, no entry at all.
	inparams.Set( "a", 0 ).SetNull( "b" ).Set( "c", -1 ).SetText( "d", "4" );
	ZeltoInvokeBindingArgs_t args;
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );

	// a and d come from registers (d as a decimal text); b is bound to nothing, c to no register.
	EXPECT_EQ( DefaultNames( args ), ( std::vector<std::string>{ "b", "c", "e" } ) );
	struct Case
	{
		const char *m_pName;
		const char *m_pTypeText;
	} cases[] = { { "b", "ZVAL_VARIANT" }, { "c", "ZVAL_FLOAT" }, { "e", "ZVAL_STRING" } };
	for ( const Case &c : cases )
	{
		Orvane3 *pDefault = args.m_ArgDefaults.FindMember( COV3MemberName::FromText( c.m_pName ) );
		ASSERT_NE( pDefault, nullptr ) << c.m_pName;
		ASSERT_TRUE( pDefault->IsArray() ) << c.m_pName;
		ASSERT_EQ( pDefault->GetArrayCount(), 2 ) << c.m_pName;
		EXPECT_STREQ( pDefault->GetArrayElement( 0 )->GetString(), c.m_pTypeText );
	}

	// Without a register map at all (null tables), every argument has a default, arrays of any included.
	Orvane3 none;
	none.InitNull();
	ZeltoBuildInvokeBindingArgs( args, none, none, kFiveArgBinding );
	EXPECT_EQ( DefaultNames( args ), ( std::vector<std::string>{ "a", "b", "c", "d", "e" } ) );
	EXPECT_STREQ( args.m_ArgDefaults.FindMember( COV3MemberName::FromText( "d" ) )->GetArrayElement( 0 )->GetString(), "ZVAL_ARRAY:ZVAL_UNKNOWN" );
}

TEST( InvokeBindingArgs, OnlyTheLastReaderOfARegisterMayMoveIt )
{
	// A value may be moved out only by the last reader, since a move by an earlier one would take
	// it from those that follow. When a and d both read register 3, only d at index 3 gets its
	// bit, 1 << 3 = 8. If d is not listed as movable the mask is 0, and a does not get the bit
	// instead.
	struct Case
	{
		const char *m_pWhat;
		std::vector<std::pair<const char *, int32_t>> m_Inparams;
		std::vector<const char *> m_Movable;
		// For the last case, a is the sole reader of register 1 and d the later reader of register
		// 2. The mask is 1 + 8 = 9, and b gets no bit although it is listed.
		uint64_t m_nExpectedMask;
	} cases[] = {
		{ "one movable reader", { { "d", 2 } }, { "d" }, 1ull << 3 },
		{ "listed but not supplied", { { "a", 0 } }, { "d" }, 0 },
		{ "supplied but not listed", { { "d", 2 } }, {}, 0 },
		{ "two movable readers of one register", { { "a", 3 }, { "d", 3 } }, { "a", "d" }, 1ull << 3 },
		{ "the later reader is not movable", { { "a", 3 }, { "d", 3 } }, { "a" }, 0 },
		{ "two registers", { { "a", 1 }, { "b", 2 }, { "d", 2 } }, { "a", "b", "d" }, ( 1ull << 0 ) | ( 1ull << 3 ) },
	};
	for ( const Case &c : cases )
	{
		MapTable inparams, movable;
		for ( const auto &entry : c.m_Inparams )
			inparams.Set( entry.first, entry.second );
		// Being named in the table makes an argument movable; the value 0 is only a filler.
		for ( const char *pName : c.m_Movable )
			movable.Set( pName, 0 );
		ZeltoInvokeBindingArgs_t args;
		ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );
		EXPECT_EQ( args.m_nMovableArgMask, c.m_nExpectedMask ) << c.m_pWhat;
	}
}

// Claims three parameters but has no array. The build has to take such a list as empty and not
// read through the null pointer.
ZeltoBindingParamList_t NoParams() { return ZeltoBindingParamList_t{ 3, nullptr }; }

TEST( InvokeBindingArgs, RebuildingReplacesEverythingAndEmptyListsStayEmpty )
{
	MapTable inparams, movable;
	movable.Set( "d", 0 );
	inparams.Set( "d", 1 );
	ZeltoInvokeBindingArgs_t args;
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );
	ASSERT_NE( args.m_nMovableArgMask, 0u );

	// A dynamic-signature binding without getters, then one whose getter claims parameters it does not have.
	const ZeltoFunctionBinding_t dynamic = { "CTestCell::Fire", "Fire", "", nullptr, nullptr, 0, nullptr,
		ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR, 1, nullptr };
	// The maps still name d, which this binding does not have, so the entries must be ignored.
	// What the first build left in args has to be replaced, not added to.
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, dynamic );
	EXPECT_EQ( args.m_Args.m_nCount, 0 );
	EXPECT_EQ( args.m_Args.m_pParams, nullptr );
	EXPECT_EQ( args.m_Results.m_nCount, 0 );
	EXPECT_EQ( args.m_bDynamicSignature, 1 );
	EXPECT_EQ( args.m_nRequiredHostMask, 1u << ZELTO_HOST_QUERY_CURSOR );
	EXPECT_EQ( args.m_nVariantArgMask, 0u );
	EXPECT_EQ( args.m_nMovableArgMask, 0u );
	EXPECT_TRUE( args.m_ArgIndices.IsTable() );
	EXPECT_EQ( args.m_ArgIndices.GetMemberCount(), 0 );
	EXPECT_EQ( args.m_ArgDefaults.GetMemberCount(), 0 );

	const ZeltoFunctionBinding_t broken = { "CTestLib::Broken", "Broken", "", &NoParams, &NoParams, 0, nullptr, 0, 0, nullptr };
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, broken );
	EXPECT_EQ( args.m_Args.m_nCount, 0 );
	EXPECT_EQ( args.m_Results.m_nCount, 0 );

	// A rebuild without arguments leaves an index table with no members, whereas Reset takes both
	// nodes back to null.
	args.Reset();
	EXPECT_TRUE( args.m_ArgIndices.IsNull() );
	EXPECT_TRUE( args.m_ArgDefaults.IsNull() );
}

TEST( InvokeBindingArgs, AVariantDocumentHoldsTheTypeTextAndTheValue )
{
	Orvane3 node;
	node.InitNull();
	node.SetString( "replaced" );
	ZeltoSaveTypedVariantToOV3( CZeltoVariant(), node );
	ASSERT_TRUE( node.IsArray() );
	EXPECT_EQ( node.GetSubtype(), OV3_SUBTYPE_ARRAY );
	// An empty variant is saved as its type text alone, so a reader has to check the count before
	// it takes element 1.
	ASSERT_EQ( node.GetArrayCount(), 1 );
	EXPECT_STREQ( node.GetArrayElement( 0 )->GetString(), "ZVAL_VOID" );

	CZeltoVariant value;
	value.SetInt( 5 );
	ZeltoSaveTypedVariantToOV3( value, node );
	ASSERT_EQ( node.GetArrayCount(), 2 );
	EXPECT_STREQ( node.GetArrayElement( 0 )->GetString(), "ZVAL_INT" );
	EXPECT_EQ( node.GetArrayElement( 1 )->GetType(), OV3_TYPE_INT );
	EXPECT_EQ( node.GetArrayElement( 1 )->GetInt(), 5 );
	node.ReleaseValue();
}

// The value a call site's default table holds for an argument, read back as a variant.
CZeltoVariant DefaultOf( const ZeltoInvokeBindingArgs_t &args, const char *pName )
{
	CZeltoVariant value;
	Orvane3 *pDefault = args.m_ArgDefaults.FindMember( COV3MemberName::FromText( pName ) );
	// ASSERT macros need a function that returns void, so a missing default is recorded here and
	// an empty variant goes back to the caller.
	EXPECT_NE( pDefault, nullptr ) << pName;
	if ( !pDefault )
		return value;
	COV3TransferLoadContext ctx;
	ctx.PushNode( pDefault );
	value.LoadFromOV3( ctx );
	ctx.PopNode();
	EXPECT_TRUE( ctx.IsOk() ) << ctx.GetErrorString();
	return value;
}

TEST( InvokeBindingArgs, DefaultArgumentValuesRoundTrip )
{
	MapTable inparams, movable;
	ZeltoInvokeBindingArgs_t args;
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );

	// The declared default, and the default values of the other types.
	const CZeltoVariant c = DefaultOf( args, "c" );
	EXPECT_EQ( c.GetValueType(), ZVAL_FLOAT );
	EXPECT_TRUE( c.Equals( FloatVariant( 2.5f ) ) );
	// 2.5 has an exact binary form, so it can be compared for equality both as a float and as the
	// double in the document.
	EXPECT_EQ( args.m_ArgDefaults.FindMember( COV3MemberName::FromText( "c" ) )->GetArrayElement( 1 )->GetDouble(), 2.5 );
	const CZeltoVariant a = DefaultOf( args, "a" );
	EXPECT_EQ( a.GetValueType(), ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( a.GetDataPointer() ), 0 );
	const CZeltoVariant e = DefaultOf( args, "e" );
	EXPECT_EQ( e.GetValueType(), ZVAL_STRING );
	// A variant argument's default is an empty variant inside a variant.
	const CZeltoVariant b = DefaultOf( args, "b" );
	EXPECT_EQ( b.GetValueType(), ZVAL_VARIANT );
	// The cast goes one level down: the outer variant has the type ZVAL_VARIANT, and it is the
	// inner one that holds nothing.
	EXPECT_TRUE( static_cast<const CZeltoVariant *>( b.GetDataPointer() )->IsEmpty() );
	const CZeltoVariant d = DefaultOf( args, "d" );
	EXPECT_EQ( d.GetType(), ArrayOfAny() );
}

// ---- The register plan ----

ZeltoBindingParamList_t TwoResults()
{
	static const ZeltoBindingParam_t s_Params[] = { Param( ZELTO_BINDING_RESULT_NAME, CZeltoValueFullType( ZVAL_INT ) ),
		Param( "extra", CZeltoValueFullType( ZVAL_FLOAT ) ) };
	return ZeltoMakeBindingParamList( s_Params );
}

// A plan holds one register for each argument and result, in the order of the binding's lists. It
// is refused if an argument lacks a register, a result goes to register -1, two results share a
// register, or the signature is dynamic.
TEST( InvokeBindingArgs, ARegisterPlanIsMadeOnlyWhereItGivesWhatTheMapGives )
{
	ZeltoFunctionBinding_t twoResults = kFiveArgBinding;
	twoResults.m_pfnGetOutputs = &TwoResults;
	ZeltoFunctionBinding_t dynamic = kFiveArgBinding;
	dynamic.m_bDynamicSignature = 1;
	// In a plan, -1 marks a result the call site does not take, as when the map names only other.
	// In the results' map itself, -1 refuses the plan instead.
	struct Case
	{
		const char *m_pWhat;
		const ZeltoFunctionBinding_t *m_pBinding;
		std::vector<std::pair<const char *, int32_t>> m_Inparams, m_Outparams;
		bool m_bPlan;
		std::vector<int16_t> m_ArgRegisters, m_ResultRegisters;
	} cases[] = {
		{ "every argument from a register", &kFiveArgBinding, { { "e", 4 }, { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 } }, { { "retval", 7 } }, true,
			{ 0, 1, 2, 3, 4 }, { 7 } },
		{ "names the binding lacks are left out", &kFiveArgBinding, { { "a", 5 }, { "b", 6 }, { "c", 7 }, { "d", 8 }, { "e", 9 }, { "zz", 1 } },
			{ { "other", 2 } }, true, { 5, 6, 7, 8, 9 }, { -1 } },
		{ "an argument that takes a default", &kFiveArgBinding, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 } }, {}, false, {}, {} },
		{ "an argument bound to no register", &kFiveArgBinding, { { "a", 0 }, { "b", 1 }, { "c", -1 }, { "d", 3 }, { "e", 4 } }, {}, false, {}, {} },
		{ "arguments named at the call site", &dynamic, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 }, { "e", 4 } }, {}, false, {}, {} },
		{ "a result to no register", &kFiveArgBinding, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 }, { "e", 4 } }, { { "retval", -1 } }, false,
			{}, {} },
		{ "two results to one register", &twoResults, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 }, { "e", 4 } },
			{ { "retval", 6 }, { "extra", 6 } }, false, {}, {} },
		{ "two results to two registers", &twoResults, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 }, { "e", 4 } },
			{ { "extra", 6 }, { "retval", 5 } }, true, { 0, 1, 2, 3, 4 }, { 5, 6 } },
	};
	for ( const Case &c : cases )
	{
		MapTable inparams, outparams, movable;
		for ( const auto &member : c.m_Inparams )
			inparams.Set( member.first, member.second );
		for ( const auto &member : c.m_Outparams )
			outparams.Set( member.first, member.second );
		ZeltoInvokeBindingArgs_t args;
		ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, *c.m_pBinding );
		// Needs the build before it, as the plan has no binding to go by and takes the lists from
		// args.
		ZeltoBuildInvokeRegisterPlan( args, inparams.m_Node, outparams.m_Node );
		EXPECT_EQ( args.m_bRegisterPlan != 0, c.m_bPlan ) << c.m_pWhat;
		if ( !c.m_bPlan )
			continue;
		// The order is the binding's and not the map's: the first case names e first, yet its
		// register 4 comes last.
		EXPECT_EQ( std::vector<int16_t>( args.m_ArgRegisters, args.m_ArgRegisters + args.m_Args.m_nCount ), c.m_ArgRegisters ) << c.m_pWhat;
		EXPECT_EQ( std::vector<int16_t>( args.m_ResultRegisters, args.m_ResultRegisters + args.m_Results.m_nCount ), c.m_ResultRegisters ) << c.m_pWhat;
	}

	// Rebuilding the arguments drops the plan.
	MapTable inparams, movable;
	// Arguments may share a register, unlike results, so all five reading register 0 still allows
	// a plan.
	for ( const char *pName : { "a", "b", "c", "d", "e" } )
		inparams.Set( pName, 0 );
	ZeltoInvokeBindingArgs_t args;
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );
	// The empty movable table serves as the results' map here; results without an entry do not
	// prevent a plan.
	ZeltoBuildInvokeRegisterPlan( args, inparams.m_Node, movable.m_Node );
	ASSERT_TRUE( args.m_bRegisterPlan );
	// Registers planned for an earlier build could belong to other arguments, so the plan has to
	// be made again after each build.
	ZeltoBuildInvokeBindingArgs( args, inparams.m_Node, movable.m_Node, kFiveArgBinding );
	EXPECT_FALSE( args.m_bRegisterPlan );
}

} // namespace
