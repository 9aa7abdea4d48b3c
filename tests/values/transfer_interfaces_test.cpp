// The system's no-operation transfer interfaces and their bundles, and the readers of game times and graph-definition
// references built on the interfaces.
#include <string>
#include <vector>

#include "document_harness.h"
#include "foundation/stringtoken.h"
#include "testkit.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/values/game_time.h"

using namespace values_test;

namespace
{

// Keeps the order in which the interfaces were added, so one comparison checks their number, names
// and order.
std::vector<StringToken_t> Keys( const COV3TransferContextBase &ctx )
{
	std::vector<StringToken_t> keys;
	for ( int i = 0; i < ctx.m_InterfaceKeys.Count(); ++i )
		keys.push_back( ctx.m_InterfaceKeys[ i ] );
	return keys;
}

TEST( NoOpInterfaces, TheSaveBundleRegistersItsFourInterfacesAndChangesNothing )
{
	COV3TransferSaveContext ctx;
	// The constructor registers the bundle's bases with the context, which from then on hands out
	// pointers into the bundle. The bundle must therefore live as long as those pointers are used.
	CZeltoInterfaceHelpers_Save_NoOp bundle( ctx );
	EXPECT_EQ( Keys( ctx ), ( std::vector<StringToken_t>{ MakeStringToken( "IZeltoInstanceSaveAPI" ),
								MakeStringToken( "IOV3TransferInterface_GameTime_Save" ),
								MakeStringToken( "IOV3TransferInterface_EHandle_Save" ),
								MakeStringToken( "IOV3TransferInterface_Worldspace_Save" ) } ) );
	auto *pInstances = ctx.GetTransferInterface<IZeltoInstanceSaveAPI>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE ), false );
	auto *pTimes = ctx.GetTransferInterface<IOV3TransferInterface_GameTime_Save>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE ), false );
	auto *pHandles = ctx.GetTransferInterface<IOV3TransferInterface_EHandle_Save>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_SAVE ), false );
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Save>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_SAVE ), false );
	// Each pointer is the base registered under its name.
	EXPECT_EQ( pInstances, static_cast<IZeltoInstanceSaveAPI *>( &bundle ) );
	// The interfaces are separate bases at different addresses inside one object. A pointer
	// registered for the wrong base would still point into the bundle, but calls through it would
	// reach another interface's methods.
	EXPECT_EQ( pTimes, static_cast<IOV3TransferInterface_GameTime_Save *>( &bundle ) );
	EXPECT_EQ( pHandles, static_cast<IOV3TransferInterface_EHandle_Save *>( &bundle ) );
	EXPECT_EQ( pWorld, static_cast<IOV3TransferInterface_Worldspace_Save *>( &bundle ) );

	EXPECT_EQ( pInstances->RemapGraphInstanceID( 0xDEADBEEF ), 0xDEADBEEFu );
	EXPECT_EQ( pTimes->ConvertGameTime( -1.25 ), -1.25 );
	const Vector v{ 1, -2, 3 };
	EXPECT_EQ( pWorld->ConvertVector( v ), v );
	const CTransform t{ { 1, 2, 3 }, 0.5f, { 0, 0, 0.6f, 0.8f } };
	const CTransform tBack = pWorld->ConvertTransform( t );
	// Compared byte by byte, so that even a rounding or a renormalised rotation would count as a
	// change.
	EXPECT_EQ( memcmp( &tBack, &t, sizeof( t ) ), 0 );

	FreeNode node;
	// The top bit is set on purpose of the payload check below: widened as a signed number, the
	// handle would become 0xFFFFFFFF80000001 in the 64-bit node instead of 0x80000001.
	const uint32_t nHandle = 0x80000001u;
	pHandles->SaveEHandle( ctx, node.Get(), &nHandle );
	EXPECT_EQ( node->GetType(), OV3_TYPE_UINT );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_UINT64 );
	EXPECT_EQ( node->GetPayload(), 0x80000001u );

	// The graph handle writer finds the instance API and keeps the id.
	node->MakeEmptyTable();
	// The writer adds its member to the node on top of the context's stack, so the node has to be
	// a table before it is pushed, and the push needs its matching pop.
	ctx.PushNode( node.Get() );
	ZeltoSaveGraphHandle( ZeltoGraphHandle_t{ 17 }, ctx );
	ctx.PopNode();
	EXPECT_EQ( node->FindMember( OV3_MEMBER_NAME( "m_nGraphID" ) )->GetPayload(), 17u );
	EXPECT_TRUE( ctx.IsOk() );
}

TEST( NoOpInterfaces, TheLoadBundleRegistersFourAndCarriesTheResourceLoader )
{
	COV3TransferLoadContext ctx;
	CZeltoInterfaceHelpers_Load_NoOp bundle( ctx );
	EXPECT_EQ( Keys( ctx ), ( std::vector<StringToken_t>{ MakeStringToken( "IZeltoInstanceLoadAPI" ),
								MakeStringToken( "IOV3TransferInterface_GameTime_Load" ),
								MakeStringToken( "IOV3TransferInterface_EHandle_Load" ),
								MakeStringToken( "IOV3TransferInterface_Worldspace_Load" ) } ) );
	auto *pInstances = ctx.GetTransferInterface<IZeltoInstanceLoadAPI>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), false );
	auto *pTimes = ctx.GetTransferInterface<IOV3TransferInterface_GameTime_Load>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), false );
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Load>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_LOAD ), false );
	EXPECT_EQ( pInstances, static_cast<IZeltoInstanceLoadAPI *>( &bundle ) );
	EXPECT_EQ( pInstances->RemapGraphInstanceID( 9 ), 9u );
	EXPECT_EQ( pTimes->ConvertGameTime( 3.5 ), 3.5 );
	EXPECT_EQ( pWorld->ConvertVector( Vector{ 4, 5, 6 } ), ( Vector{ 4, 5, 6 } ) );
	EXPECT_TRUE( ctx.IsOk() );
	// The resource loader is carried, not registered.
	EXPECT_EQ( ctx.GetTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), true ), nullptr );
	// A caller that wants resource loading has to add this pointer to the context itself, as the
	// graph reference test below does.
	EXPECT_EQ( bundle.ResourceLoadInterface(), static_cast<IOV3TransferInterface_ResourceLoad *>( &bundle ) );
}

TEST( NoOpInterfaces, EntityHandlesReadFromEveryNodeKind )
{
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pfnMake )( Orvane3 * );
		// An integer node gives its low 32 bits: -5 becomes 0xFFFFFFFB, 0x100000007 becomes 7 and
		// 0xABCD00000003 becomes 3. A node that is no integer gives 0xFFFFFFFF, even the text "4"
		// and the double 4.0, which are not converted. The pointer subtype matters only on the
		// unsigned side, where the handle is 0; the signed node keeps its 9.
		uint32_t m_nExpected;
	} cases[] = {
		{ "int", []( Orvane3 *p ) { p->SetInt32( -5 ); }, 0xFFFFFFFBu },
		{ "wide int", []( Orvane3 *p ) { p->SetInt64( 0x100000007ll ); }, 7 },
		{ "uint", []( Orvane3 *p ) { p->SetUInt64( 9, OV3_SUBTYPE_UINT32 ); }, 9 },
		{ "wide uint", []( Orvane3 *p ) { p->SetUInt64( 0xABCD00000003ull ); }, 3 },
		{ "uint of subtype 27", []( Orvane3 *p ) { p->SetUInt64( 9, OV3_SUBTYPE_POINTER ); }, 0 },
		{ "int of subtype 27", []( Orvane3 *p ) { p->SetInt64( 9, OV3_SUBTYPE_POINTER ); }, 9 },
		{ "null", []( Orvane3 *p ) { p->SetNull(); }, 0xFFFFFFFFu },
		{ "double", []( Orvane3 *p ) { p->SetDouble( 4.0 ); }, 0xFFFFFFFFu },
		{ "text", []( Orvane3 *p ) { p->SetString( "4" ); }, 0xFFFFFFFFu },
		{ "bool", []( Orvane3 *p ) { p->SetBool( true ); }, 0xFFFFFFFFu },
		{ "table", []( Orvane3 *p ) { p->MakeEmptyTable(); }, 0xFFFFFFFFu },
	};
	COV3TransferLoadContext ctx;
	CZeltoInterfaceHelpers_Load_NoOp bundle( ctx );
	auto *pHandles = ctx.GetTransferInterface<IOV3TransferInterface_EHandle_Load>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_LOAD ), false );
	ASSERT_EQ( pHandles, static_cast<IOV3TransferInterface_EHandle_Load *>( &bundle ) );
	for ( const Case &c : cases )
	{
		FreeNode node;
		c.m_pfnMake( node.Get() );
		// Differs from every expected value, so a load that leaves the output unwritten fails the
		// check.
		uint32_t nHandle = 0x12345678u;
		pHandles->LoadEHandle( ctx, node.Get(), &nHandle, 0 );
		EXPECT_EQ( nHandle, c.m_nExpected ) << c.m_pWhat;
	}
	// Nodes of an unsuitable kind yield the invalid value without an error in the context.
	EXPECT_TRUE( ctx.IsOk() );
}

TEST( NoOpInterfaces, TheEmptyResourceLoaderResolvesNamesThroughTheResourceService )
{
	testkit::LogCapture log;
	ResourceWorld world;
	ResourceBinding_t *pModel = world.Add( "models/crate.vmdl" );
	ResourceBinding_t *pOther = world.Add( "models/other.vmdl" );
	struct Case
	{
		const char *m_pWhat;
		const char *m_pText; // null: a node that is no text
		// With 0 the name may resolve to a resource of any type; a nonzero code must agree with
		// the name, or the load fails.
		uint64_t m_nType;
		// False is kept for names that are refused: one that climbs above its start, or one of
		// another type. An unknown name, an empty text and a node without text all succeed with a
		// null handle.
		bool m_bResult;
		ResourceBinding_t *m_pExpected;
	} cases[] = {
		{ "a known name, normalised first", "Models\\Crate.VMDL", 0, true, pModel },
		{ "the same by its type", "models/crate.vmdl", MakeResourceTypeCode( "vmdl" ), true, pModel },
		{ "an unknown name", "models/none.vmdl", 0, true, nullptr },
		{ "the empty text", "", 0, true, nullptr },
		{ "no text", nullptr, 0, true, nullptr },
		{ "a name above its start", "../models/crate.vmdl", 0, false, nullptr },
		{ "a name of another type", "models/crate.vmdl", ZeltoResourceTypeCode, false, nullptr },
	};
	COV3TransferLoadContext ctx;
	CZeltoInterfaceHelpers_Load_NoOp bundle( ctx );
	IOV3TransferInterface_ResourceLoad *pLoader = bundle.ResourceLoadInterface();
	for ( const Case &c : cases )
	{
		FreeNode node;
		if ( c.m_pText )
			node->SetStringWithSubtype( c.m_pText, OV3_SUBTYPE_STRING_RESOURCE );
		else
			node->SetInt32( 5 );
		// Starts out holding another resource, so each case, the failing ones included, also shows
		// that the old reference is replaced and released.
		CStrongHandle handle( pOther );
		EXPECT_EQ( pLoader->LoadResourceHandle( ctx, node.Get(), c.m_nType, &handle ), c.m_bResult ) << c.m_pWhat;
		EXPECT_EQ( handle.GetBinding(), c.m_pExpected ) << c.m_pWhat;
		if ( c.m_pExpected )
		{
			// The one reference is the handle's own; a loader that kept a reference of its own
			// from the lookup would leave 2.
			EXPECT_EQ( c.m_pExpected->m_nRefCount.load(), 1u ) << c.m_pWhat;
		}
	}
	EXPECT_EQ( pOther->m_nRefCount.load(), 0u ); // every old reference was given back
	EXPECT_TRUE( ctx.IsOk() );

	// Without a resource service nothing resolves.
	g_pResourceService = nullptr;
	FreeNode node;
	node->SetString( "models/crate.vmdl" );
	CStrongHandle handle;
	// A missing service counts like an unknown name: the load succeeds and the handle stays null.
	EXPECT_TRUE( pLoader->LoadResourceHandle( ctx, node.Get(), 0, &handle ) );
	EXPECT_TRUE( handle.IsNull() );
	// The service pointer is global and has to be put back. The checks above are EXPECT, which
	// carry on after a failure, so this line is still reached.
	g_pResourceService = &world;
}

// A host's game-time interface: times move by an offset.
class ShiftingClock final : public IOV3TransferInterface_GameTime_Load
{
public:
	double ConvertGameTime( double flTime ) override { return flTime + 10.0; }
};

TEST( TransferReaders, GameTimes )
{
	FreeNode node;
	node->SetString( "2.5" );
	float flTime = -1.0f;
	{
		COV3TransferLoadContext ctx;
		ZeltoLoadGameTime( ctx, node.Get(), &flTime );
		EXPECT_STREQ( ctx.GetErrorString(), "Missing required transfer interface: IOV3TransferInterface_GameTime_Load" );
		EXPECT_FALSE( ctx.IsOk() );
		// The missing interface is reported and the target keeps its old value; it is not set to
		// 0.
		EXPECT_EQ( flTime, -1.0f );
	}
	{
		COV3TransferLoadContext ctx;
		CZeltoInterfaceHelpers_Load_NoOp bundle( ctx );
		ZeltoLoadGameTime( ctx, node.Get(), &flTime );
		EXPECT_EQ( flTime, 2.5f );
		node->SetDouble( 0.1 );
		ZeltoLoadGameTime( ctx, node.Get(), &flTime );
		// The interface works in double and the result is narrowed to float at the end, hence the
		// comparison with 0.1f, which is not equal to the double 0.1.
		EXPECT_EQ( flTime, 0.1f );
		EXPECT_TRUE( ctx.IsOk() );
	}
	{
		COV3TransferLoadContext ctx;
		ShiftingClock clock;
		ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), static_cast<IOV3TransferInterface_GameTime_Load *>( &clock ) );
		node->SetNull();
		ZeltoLoadGameTime( ctx, node.Get(), &flTime );
		// A null node reads as time 0, which still passes through the interface: 0 + 10 = 10. A
		// reader that skipped the conversion would give 0.
		EXPECT_EQ( flTime, 10.0f );
	}
}

// A game time of 0 needs no interface to be written (null, nothing reported); any other time does.
TEST( TransferWriters, GameTimesAreNullWithoutTheInterfaceAndReportedUnlessZero )
{
	for ( float flTime : { 0.0f, 2.5f } )
	{
		SCOPED_TRACE( flTime );
		FreeNode node;
		node->MakeEmptyTable();
		COV3TransferSaveContext ctx;
		ctx.PushNode( node.Get() );
		ZeltoAddMemberGameTime( ctx, OV3_MEMBER_NAME( "t" ), GameTime_t{ flTime } );
		ctx.PopNode();
		EXPECT_TRUE( node->FindMember( OV3_MEMBER_NAME( "t" ) )->IsNull() );
		// The member is written as null for both times, so only the context's error state tells a
		// real zero from a time that could not be converted.
		EXPECT_EQ( ctx.IsOk(), flTime == 0.0f ) << ctx.GetErrorString();
	}
	FreeNode node;
	node->MakeEmptyTable();
	COV3TransferSaveContext ctx;
	CZeltoInterfaceHelpers_Save_NoOp bundle( ctx );
	ctx.PushNode( node.Get() );
	ZeltoAddMemberGameTime( ctx, OV3_MEMBER_NAME( "t" ), GameTime_t{ 2.5f } );
	ctx.PopNode();
	const Orvane3 *pTime = node->FindMember( OV3_MEMBER_NAME( "t" ) );
	EXPECT_EQ( pTime->GetDouble(), 2.5 );
	EXPECT_EQ( pTime->GetSubtype(), OV3_SUBTYPE_FLOAT64 );
}

TEST( TransferReaders, GraphDefinitionReferences )
{
	ResourceWorld world;
	ResourceBinding_t *pGraph = world.Add( "graphs/main.vzelto" );
	ResourceBinding_t *pOther = world.Add( "graphs/other.vzelto" );
	// Only its address is used, to give the context an owner that is not null.
	int nOwner = 0;
	struct Case
	{
		const char *m_pWhat;
		const char *m_pText; // null: no node
		bool m_bOwner;
		bool m_bLoader;
		// The loader interface is asked for when there is a name or an owner. With neither, the
		// handle is simply cleared and a missing loader is no error. "graphs/main" gets the
		// extension and "GRAPHS/main.vzelto" is normalised, so both lead to the same graph.
		ResourceBinding_t *m_pExpected;
		const char *m_pErrors;
	} cases[] = {
		{ "empty, nothing asked", "", false, false, nullptr, "" },
		{ "no node, nothing asked", nullptr, false, false, nullptr, "" },
		{ "a name without a loader", "graphs/main", false, false, nullptr,
			"Missing required transfer interface: IOV3TransferInterface_ResourceLoad" },
		{ "a name, the extension added", "graphs/main", false, true, pGraph, "" },
		{ "a full name", "GRAPHS/main.vzelto", false, true, pGraph, "" },
		{ "empty with an owner: the host decides", "", true, false, nullptr,
			"Missing required transfer interface: IOV3TransferInterface_ResourceLoad" },
		{ "empty with an owner and a loader", "", true, true, nullptr, "" },
		{ "no node with an owner and a loader", nullptr, true, true, nullptr, "" },
	};
	for ( const Case &c : cases )
	{
		COV3TransferLoadContext ctx;
		// The bundle alone does not make a loader available; the rows that want one add it by hand
		// below.
		CZeltoInterfaceHelpers_Load_NoOp bundle( ctx );
		if ( c.m_bLoader )
			ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), bundle.ResourceLoadInterface() );
		if ( c.m_bOwner )
			ctx.SetOwnerObject( &nOwner );
		FreeNode node;
		if ( c.m_pText )
			node->SetStringWithSubtype( c.m_pText, OV3_SUBTYPE_STRING_RESOURCE );
		// Must be let go in every row, also where the loader is missing and an error is reported;
		// the count after the loop confirms it.
		CStrongHandle handle( pOther );
		ZeltoLoadGraphResourceHandle( ctx, c.m_pText ? node.Get() : nullptr, &handle );
		EXPECT_EQ( handle.GetBinding(), c.m_pExpected ) << c.m_pWhat;
		EXPECT_STREQ( ctx.GetErrorString(), c.m_pErrors ) << c.m_pWhat;
	}
	EXPECT_EQ( pOther->m_nRefCount.load(), 0u );
}

} // namespace
