/*
 * Exercises the member protocol, by which C++ records write themselves to document nodes and read
 * themselves back. A save context keeps a stack of current nodes, adds members to the top one and
 * collects errors; a load context does the same for reading and also tracks the path of the member
 * being read. Small records, cells and chains defined here play the part of real classes. The
 * tests then follow absent members to the class defaults or the null node, and failures to the
 * reported text and the nodes left behind. Pushes and pops must pair up, so several tests check
 * that depth and path return to zero.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/documents/ov3_member_protocol.h"
#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::FreeNode;

// A nested record of the test record.
struct CTestPoint
{
	// The two defaults differ from zero and from each other, so a null read or a swap of the two
	// members would show.
	int32_t m_nX = -1;
	int32_t m_nY = -2;

	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		COV3RecordSaver save( ctx );
		save.Int32( OV3_MEMBER_NAME( "m_nX" ), m_nX );
		save.Int32( OV3_MEMBER_NAME( "m_nY" ), m_nY );
	}
	void LoadFromOV3( COV3TransferLoadContext &ctx )
	{
		// The record brings its own class defaults, so a nested point falls back to -1 and -2
		// whatever defaults its enclosing record was loaded with.
		COV3RecordLoader load( ctx, OV3GetClassDefaults<CTestPoint>() );
		load.Int32( OV3_MEMBER_NAME( "m_nX" ), m_nX );
		load.Int32( OV3_MEMBER_NAME( "m_nY" ), m_nY );
	}
};

// A record with one member of every kind the foundation writes; its defaults differ from zero so that a value
// taken from the class defaults can be told from one taken from the global null node.
struct CTestRecord
{
	int32_t m_nCount = 7;
	bool m_bEnabled = true;
	float m_flScale = 0.5f;
	CUtlString m_Name = "default name";
	CTestPoint m_Point;

	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		COV3RecordSaver save( ctx );
		save.Int32( OV3_MEMBER_NAME( "m_nCount" ), m_nCount );
		save.Bool( OV3_MEMBER_NAME( "m_bEnabled" ), m_bEnabled );
		save.Float( OV3_MEMBER_NAME( "m_flScale" ), m_flScale );
		save.String( OV3_MEMBER_NAME( "m_Name" ), m_Name );
		save.Record( OV3_MEMBER_NAME( "m_Point" ), m_Point, &CTestPoint::SaveToOV3 );
	}
	// LoadWith is separate so that a test can hand in other defaults, such as the empty pair. They
	// reach the members of this record but not those of m_Point, which loads through
	// CTestPoint::LoadFromOV3 and its own defaults.
	void LoadFromOV3( COV3TransferLoadContext &ctx ) { LoadWith( ctx, OV3GetClassDefaults<CTestRecord>() ); }
	void LoadWith( COV3TransferLoadContext &ctx, const COV3ClassDefaults &defaults )
	{
		COV3RecordLoader load( ctx, defaults );
		load.Int32( OV3_MEMBER_NAME( "m_nCount" ), m_nCount );
		load.Bool( OV3_MEMBER_NAME( "m_bEnabled" ), m_bEnabled );
		load.Float( OV3_MEMBER_NAME( "m_flScale" ), m_flScale );
		load.String( OV3_MEMBER_NAME( "m_Name" ), m_Name );
		load.Record( OV3_MEMBER_NAME( "m_Point" ), m_Point, &CTestPoint::LoadFromOV3 );
	}
};

void ExpectRecord( const CTestRecord &r, int32_t nCount, bool bEnabled, float flScale, const char *pName, int32_t nX, int32_t nY )
{
	EXPECT_EQ( r.m_nCount, nCount );
	EXPECT_EQ( r.m_bEnabled, bEnabled );
	EXPECT_EQ( r.m_flScale, flScale );
	EXPECT_STREQ( r.m_Name.Get(), pName );
	EXPECT_EQ( r.m_Point.m_nX, nX );
	EXPECT_EQ( r.m_Point.m_nY, nY );
}

// Saves a root object through the same nested writer that members use, so the root takes up one
// level of the depth limit.
template <typename T> void Save( COV3TransferSaveContext &ctx, const T &object, Orvane3 *pRoot )
{
	OV3SaveNested( ctx, &object, pRoot, OV3PrepareEmptyTable, &T::SaveToOV3 );
}

// The reading twin of Save. It doesn't reset the object, so a member the load leaves alone keeps
// its former value.
template <typename T> void Load( COV3TransferLoadContext &ctx, T &object, Orvane3 *pRoot )
{
	OV3LoadNested( ctx, pRoot, object, &T::LoadFromOV3 );
}

// "name:type/subtype" of every member, in order (nested tables in braces).
std::string Shape( const Orvane3 *pNode )
{
	std::string text;
	// A null node or an empty table gives the empty text, so tests that must tell the two apart
	// check IsNull or IsTable as well.
	for ( int i = 0; i < pNode->GetMemberCount(); ++i )
	{
		const Orvane3 *pMember = pNode->GetMemberNode( i );
		text += i ? " " : "";
		text += pNode->GetMemberNameText( i );
		text += ":" + std::to_string( pMember->GetType() ) + "/" + std::to_string( pMember->GetSubtype() );
		// Only tables are opened up. An array shows as its type and subtype without its elements.
		if ( pMember->IsTable() )
			text += "{" + Shape( pMember ) + "}";
	}
	return text;
}

TEST( OV3MemberProtocol, RecordsRoundTripMemberByMemberInDeclarationOrder )
{
	// Every value differs from the class default, so a member that was not saved or not loaded
	// can't pass by accident.
	CTestRecord saved;
	saved.m_nCount = -123456;
	saved.m_bEnabled = false;
	saved.m_flScale = 0.1f;
	saved.m_Name = "a longer name";
	saved.m_Point = { 10, 20 };

	COV3Arena arena;
	COV3TransferSaveContext save;
	Save( save, saved, arena.Root() );
	ASSERT_TRUE( save.IsOk() ) << save.GetErrorString();
	// The nested save pushed and popped in balance, for the root as well as for m_Point.
	EXPECT_EQ( save.GetDepth(), 0 );
	EXPECT_EQ( Shape( arena.Root() ), "m_nCount:3/20 m_bEnabled:2/13 m_flScale:5/24 m_Name:6/26 m_Point:9/12{m_nX:3/20 m_nY:3/20}" );
	// The stored double is 0.1f widened, about 0.100000001490116, and not the nearest double to
	// 0.1.
	EXPECT_EQ( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_flScale" ) )->GetDouble(), double( 0.1f ) ) << "widened, not rounded";

	CTestRecord loaded;
	// 99 is neither the saved value nor the default, so it can only disappear if the load
	// overwrites it.
	loaded.m_nCount = 99;
	COV3TransferLoadContext load;
	Load( load, loaded, arena.Root() );
	EXPECT_TRUE( load.IsOk() ) << load.GetErrorString();
	EXPECT_STREQ( load.GetErrorString(), "" ) << "0.1f narrows back without a warning";
	EXPECT_EQ( load.GetDepth(), 0 );
	EXPECT_EQ( load.GetPathDepth(), 0 );
	ExpectRecord( loaded, -123456, false, 0.1f, "a longer name", 10, 20 );
}

TEST( OV3MemberProtocol, TextsUpToSevenCharactersAreInlineLongerOnesOwnedCopies )
{
	// Seven characters and their terminator make eight bytes, the most that stays inline; the
	// eighth character moves the text to the owned type. The subtype is the same for both.
	struct Case
	{
		const char *m_pText;
		uint8_t m_nType;
	} cases[] = { { "", OV3_TYPE_STRING_INLINE }, { "seven77", OV3_TYPE_STRING_INLINE }, { "eight888", OV3_TYPE_STRING } };
	for ( const Case &c : cases )
	{
		COV3Arena arena;
		COV3TransferSaveContext save;
		// Members go to the node on top of the stack, so without a nested writer the test pushes
		// and pops the root itself.
		save.PushNode( arena.Root() );
		save.AddMemberString( OV3_MEMBER_NAME( "m_Name" ), CUtlString( c.m_pText ) );
		save.AddMemberString( OV3_MEMBER_NAME( "m_Null" ), static_cast<const char *>( nullptr ) );
		save.PopNode();
		const Orvane3 *pMember = arena.Root()->FindMember( OV3_MEMBER_NAME( "m_Name" ) );
		EXPECT_EQ( pMember->GetType(), c.m_nType ) << c.m_pText;
		EXPECT_EQ( pMember->GetSubtype(), OV3_SUBTYPE_STRING );
		EXPECT_STREQ( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_Null" ) )->GetString(), "" ) << "a null text is the empty text";

		// The old text lets the empty case prove something: the load must replace it with "" and
		// not skip the member.
		CUtlString out( "old" );
		uint32_t nHint = 0;
		COV3TransferLoadContext load;
		load.PushNode( arena.Root() );
		load.LoadMemberString( OV3_MEMBER_NAME( "m_Name" ), nHint, out, COV3ClassDefaults{} );
		load.PopNode();
		EXPECT_STREQ( out.Get(), c.m_pText );
	}
}

TEST( OV3MemberProtocol, AbsentMembersComeFromTheClassDefaultsWithoutAPathOrAnError )
{
	const COV3ClassDefaults &defaults = OV3GetClassDefaults<CTestRecord>();
	// Comparing addresses shows that both calls return one shared object, so callers may keep the
	// reference instead of a copy.
	EXPECT_EQ( &defaults, &OV3GetClassDefaults<CTestRecord>() ) << "built once";
	ASSERT_NE( defaults.m_pDefaults, nullptr );
	EXPECT_EQ( Shape( defaults.m_pDefaults ), "m_nCount:3/20 m_bEnabled:2/13 m_flScale:5/24 m_Name:6/26 m_Point:9/12{m_nX:3/20 m_nY:3/20}" );
	ASSERT_NE( defaults.m_pAnnotation, nullptr );
	EXPECT_TRUE( defaults.m_pAnnotation->IsNull() );
	EXPECT_EQ( COV3ClassDefaults::FindMember( defaults, OV3_MEMBER_NAME( "m_nCount" ) )->GetInt(), 7 );
	// A name the defaults lack gives a null pointer, not a null node, and so does a pair without a
	// defaults document. A caller must test the result before reading through it.
	EXPECT_EQ( COV3ClassDefaults::FindMember( defaults, OV3_MEMBER_NAME( "m_Missing" ) ), nullptr );
	EXPECT_EQ( COV3ClassDefaults::FindMember( COV3ClassDefaults{}, OV3_MEMBER_NAME( "m_nCount" ) ), nullptr );

	// A document with one member and one of the nested record's members.
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_bEnabled" ) )->SetBool( false );
	// The new m_Point node becomes a table through this insertion. It gets just one of its two
	// members, so the other must come from the defaults.
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_Point" ) )->InsertMember( OV3_MEMBER_NAME( "m_nY" ) )->SetInt32( 5 );

	CTestRecord r;
	// The fields are moved away from their defaults first. Otherwise a load that did nothing would
	// look the same as one that applied the defaults.
	r.m_nCount = 0;
	r.m_flScale = 0;
	r.m_Name = "";
	r.m_Point = { 0, 0 };
	COV3TransferLoadContext load;
	Load( load, r, pRoot );
	EXPECT_TRUE( load.IsOk() );
	EXPECT_STREQ( load.GetErrorString(), "" );
	// The 7, 0.5 and the name come from the record's defaults, false and 5 from the document, and
	// -1 from the defaults of the point.
	ExpectRecord( r, 7, false, 0.5f, "default name", -1, 5 );

	// A nested member the document lacks reads the defaults' node, whose members are the nested class's.
	COV3Arena empty;
	CTestRecord fromDefaults;
	// Just the point is cleared, since this part is about the nested record. The other fields
	// still hold their defaults from construction.
	fromDefaults.m_Point = { 0, 0 };
	COV3TransferLoadContext load2;
	Load( load2, fromDefaults, empty.Root() );
	ExpectRecord( fromDefaults, 7, true, 0.5f, "default name", -1, -2 );
}

TEST( OV3MemberProtocol, WithoutDefaultsAbsentMembersReadTheGlobalNullOrStayWhenKept )
{
	COV3Arena arena;
	// An empty table is needed here: a root that is no table would be a different case, with
	// errors reported.
	arena.Root()->MakeEmptyTable();

	// The empty pair: every absent member reads the global null node.
	CTestRecord r;
	COV3TransferLoadContext load;
	load.PushNode( arena.Root() );
	r.LoadWith( load, COV3ClassDefaults{} );
	load.PopNode();
	// An absent member is no error even without defaults. It silently becomes zero, false or the
	// empty text.
	EXPECT_TRUE( load.IsOk() );
	// The nested record read the null node with its own defaults.
	ExpectRecord( r, 0, false, 0.0f, "", -1, -2 );

	// The no-defaults flag and an owner object keep what the object had.
	for ( bool bOwner : { false, true } )
	{
		CTestRecord kept;
		// 42, 3 and 4 are neither defaults nor zeros, so they survive only if the load doesn't
		// touch absent members, nested ones included.
		kept.m_nCount = 42;
		kept.m_Point = { 3, 4 };
		COV3TransferLoadContext keep;
		if ( bOwner )
			keep.SetOwnerObject( &kept );
		else
			keep.m_bNoDefaults = 1;
		Load( keep, kept, arena.Root() );
		EXPECT_TRUE( keep.IsOk() );
		ExpectRecord( kept, 42, true, 0.5f, "default name", 3, 4 );
	}
}

TEST( OV3MemberProtocol, ACurrentNodeThatIsNoTableIsReportedOncePerMemberAndDefaultsApply )
{
	COV3Arena arena;
	// The root is a number, so each member lookup on it fails for the same reason.
	arena.Root()->SetInt32( 5 );
	CTestRecord r;
	r.m_nCount = 0;
	COV3TransferLoadContext load;
	Load( load, r, arena.Root() );
	EXPECT_FALSE( load.IsOk() );
	// Five lines stand for the five members of the record. m_Point adds one and not three: its
	// lookup fails once, and the point is then read from the defaults' node, which is a proper
	// table.
	EXPECT_STREQ( load.GetErrorString(), "Class data is a 'int', not a table\n"
										 "Class data is a 'int', not a table\n"
										 "Class data is a 'int', not a table\n"
										 "Class data is a 'int', not a table\n"
										 "Class data is a 'int', not a table" );
	ExpectRecord( r, 7, true, 0.5f, "default name", -1, -2 );

	// A null current node (a null member, or no node at all) is silent.
	for ( Orvane3 *pNode : { static_cast<Orvane3 *>( nullptr ), &Orvane3::GlobalNull } )
	{
		// Null stands for missing data and not for data of the wrong kind, so both lookup variants
		// return a null pointer without a message.
		COV3TransferLoadContext quiet;
		quiet.PushNode( pNode );
		uint32_t nHint = 0;
		EXPECT_EQ( quiet.FindMember( OV3_MEMBER_NAME( "m_nCount" ), nHint ), nullptr );
		EXPECT_EQ( quiet.FindMemberDirect( OV3_MEMBER_NAME( "m_nCount" ), nHint ), nullptr );
		quiet.PopNode();
		EXPECT_TRUE( quiet.IsOk() );
	}

	// The report names every basic type; its path is the record's own.
	COV3Arena doc;
	doc.Root()->InsertMember( OV3_MEMBER_NAME( "m_Point" ) )->SetString( "not a point" );
	CTestRecord r2;
	COV3TransferLoadContext load2;
	Load( load2, r2, doc.Root() );
	// Here the record is a table and the point is not, so the point's two members each report. The
	// path stops at m_Point because the fault lies in that node and not in m_nX or m_nY.
	EXPECT_STREQ( load2.GetErrorString(), "m_Point: Class data is a 'string', not a table\nm_Point: Class data is a 'string', not a table" );
}

TEST( OV3MemberProtocol, LossyConversionsFailTheLoadWithThePath )
{
	// Each row sets one member to a value that its C++ type can't hold and expects a single
	// message. 1 << 40 has 32 zero low bits and comes back as 0, and 2.5 is cut to 2. 16777217 is
	// 2^24 + 1, which a float can't represent, so it becomes 16777216. A text must parse as a
	// whole: "1.5x" gives 0 and not 1.5.
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pfnSet )( Orvane3 * );
		const char *m_pMember;
		const char *m_pError;
	} cases[] = {
		{ "an int beyond 32 bits", []( Orvane3 *p ) { p->SetInt64( int64_t( 1 ) << 40 ); }, "m_nCount",
		  "m_nCount: Cast of 1099511627776 loses value information (returning 0)" },
		{ "a fraction into an int", []( Orvane3 *p ) { p->SetDouble( 2.5 ); }, "m_nCount", "m_nCount: Cast of 2.5 loses value information (returning 2)" },
		{ "a pointer", []( Orvane3 *p ) { p->SetUInt64( 0x1234, OV3_SUBTYPE_POINTER ); }, "m_nCount", "m_nCount: Pointers cannot be used as numeric values" },
		{ "a table into an int", []( Orvane3 *p ) { p->MakeEmptyTable(); }, "m_nCount", "m_nCount: Unsupported OV3 basic type 'table' (9)!" },
		{ "an int a float cannot hold", []( Orvane3 *p ) { p->SetInt64( 16777217 ); }, "m_flScale",
		  "m_flScale: Cast of 16777217 loses value information (returning 16777216)" },
		{ "an array into a float", []( Orvane3 *p ) { p->SetArrayCount( 1 ); }, "m_flScale", "m_flScale: Unsupported OV3 basic type 'array' (8)!" },
		{ "a text that is no int", []( Orvane3 *p ) { p->SetString( "twelve" ); }, "m_nCount", "m_nCount: Failed to parse \"twelve\" as int32 (returning 0)" },
		{ "a text that is no float", []( Orvane3 *p ) { p->SetString( "1.5x" ); }, "m_flScale",
		  "m_flScale: Failed to parse \"1.5x\" as float32 (returning 0)" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		COV3Arena arena;
		// The member name comes from the row at run time, so it is built with FromText and not
		// with the macro the other tests use for literals.
		c.m_pfnSet( arena.Root()->InsertMember( COV3MemberName::FromText( c.m_pMember ) ) );
		CTestRecord r;
		COV3TransferLoadContext load;
		Load( load, r, arena.Root() );
		EXPECT_FALSE( load.IsOk() );
		EXPECT_STREQ( load.GetErrorString(), c.m_pError );
		// The path entry of the failing member must be popped too, or later messages would carry a
		// stale prefix.
		EXPECT_EQ( load.GetPathDepth(), 0 );
	}
}

TEST( OV3MemberProtocol, DoubleSaveReportsKeepsOneMemberAndTheLaterValueWins )
{
	COV3Arena arena;
	COV3TransferSaveContext save;
	save.PushNode( arena.Root() );
	save.AddMemberInt32( OV3_MEMBER_NAME( "m_nCount" ), 1 );
	EXPECT_TRUE( save.IsOk() );
	// The Direct variant makes the same check for duplicates as the plain one. The error marks the
	// context as failed, yet the value 2 is still written.
	save.AddMemberInt32Direct( OV3_MEMBER_NAME( "m_nCount" ), 2 );
	EXPECT_FALSE( save.IsOk() );
	EXPECT_STREQ( save.GetErrorString(), "Double-save to Member 'm_nCount'" );
	EXPECT_EQ( arena.Root()->GetMemberCount(), 1 );
	EXPECT_EQ( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_nCount" ) )->GetInt(), 2 );

	// A typed writer replaces whatever the member held; AddMember hands the existing node back unchanged.
	save.AddMemberString( OV3_MEMBER_NAME( "M_NCOUNT" ), "text" );
	// M_NCOUNT reached the member stored as m_nCount, because names match without case. The int it
	// held has given way to the text.
	EXPECT_STREQ( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_nCount" ) )->GetString(), "text" );
	Orvane3 *pExisting = save.AddMemberDup( OV3_MEMBER_NAME( "m_nCount" ) );
	EXPECT_STREQ( pExisting->GetString(), "text" );
	save.PopNode();
	// One line for each repeated add, spelled as that caller wrote the name and not as the table
	// stores it.
	EXPECT_STREQ( save.GetErrorString(), "Double-save to Member 'm_nCount'\nDouble-save to Member 'M_NCOUNT'\nDouble-save to Member 'm_nCount'" );

	// A nested record saved twice: reported, and the failed context leaves the member null.
	COV3Arena nested;
	COV3TransferSaveContext save2;
	save2.PushNode( nested.Root() );
	CTestPoint point;
	OV3AddMemberNested( save2, OV3_MEMBER_NAME( "m_Point" ), &point, OV3PrepareEmptyTable, &CTestPoint::SaveToOV3 );
	EXPECT_TRUE( nested.Root()->FindMember( OV3_MEMBER_NAME( "m_Point" ) )->IsTable() );
	// The second save reports the duplicate first, which makes the context fail, and a nested
	// writer leaves its node null in a failed context. The good table written by the first call is
	// lost as well, unlike the int above, where the later value was kept.
	OV3AddMemberNested( save2, OV3_MEMBER_NAME( "m_Point" ), &point, OV3PrepareEmptyTable, &CTestPoint::SaveToOV3 );
	save2.PopNode();
	EXPECT_STREQ( save2.GetErrorString(), "Double-save to Member 'm_Point'" );
	EXPECT_TRUE( nested.Root()->FindMember( OV3_MEMBER_NAME( "m_Point" ) )->IsNull() );
}

TEST( OV3MemberProtocol, AddMemberMakesTheCurrentNodeATableAndNewMembersStartNull )
{
	FreeNode node;
	// Starting from an array shows that adding a member discards whatever the current node held
	// and turns it into a table.
	node->SetArrayCount( 3 );
	COV3TransferSaveContext save;
	save.PushNode( node.Get() );
	Orvane3 *pMember = save.AddMemberDirect( OV3_MEMBER_NAME( "m_x" ) );
	Orvane3 *pSecond = save.AddMember( OV3_MEMBER_NAME( "m_y" ) );
	save.PopNode();
	EXPECT_TRUE( node->IsTable() );
	EXPECT_EQ( node->GetMemberCount(), 2 );
	for ( Orvane3 *p : { pMember, pSecond } )
	{
		// A new member is null until its writer gives it a type, so adding one without writing
		// leaves a valid null member.
		EXPECT_EQ( p->GetType(), OV3_TYPE_NULL );
		EXPECT_EQ( p->GetSubtype(), OV3_SUBTYPE_NULL );
	}
	EXPECT_EQ( node->GetMemberNode( 1 ), pSecond );
	EXPECT_TRUE( save.IsOk() );
}

TEST( OV3MemberProtocol, AddMemberAnswersTheNewMemberWhenTheTableGrows )
{
	// Past the first storage of a table, in an arena and free-standing: every answer is the member just added.
	COV3Arena arena;
	FreeNode node;
	for ( Orvane3 *pTable : { arena.Root(), node.Get() } )
	{
		pTable->MakeEmptyTable();
		COV3TransferSaveContext save;
		save.PushNode( pTable );
		// Forty members are enough to make the table outgrow its first storage on the way, so an
		// answer pointing into the old storage would lose its value.
		for ( int i = 0; i < 40; ++i )
		{
			const std::string name = "m_n" + std::to_string( i );
			save.AddMemberInt32( COV3MemberName::FromText( name.c_str() ), i );
			ASSERT_EQ( pTable->GetMemberCount(), i + 1 );
		}
		save.PopNode();
		// Reading back by index once the growth is over shows that each value reached the storage
		// the table now uses.
		for ( int i = 0; i < 40; ++i )
			EXPECT_EQ( pTable->GetMemberNode( i )->GetInt(), i );
		EXPECT_TRUE( save.IsOk() );
	}
}

TEST( OV3MemberProtocol, AddMemberWithoutACurrentNodeIsAFatalError )
{
	// The context is built inside the closure and nothing is pushed. A missing current node is a
	// mistake of the calling code and not of the data, so it ends in a fatal error instead of an
	// entry in the context's error text.
	const std::string message = testkit::ExpectFatal( [] {
		COV3TransferSaveContext save;
		save.AddMemberInt32( OV3_MEMBER_NAME( "m_nCount" ), 1 );
	} );
	EXPECT_EQ( message, "AddMember of 'm_nCount' without a current node\n" );
}

TEST( OV3MemberProtocol, ClassNodeModes )
{
	// Mode 2 gives a table that holds the class name and mode 3 a null node, while 0, 1 and the
	// unlisted 7 give an empty table. The shape is empty for a null as well as for an empty table,
	// hence the separate m_bNull.
	struct Case
	{
		int32_t m_nMode;
		const char *m_pShape;
		bool m_bNull;
	} cases[] = { { 2, "_class:6/26", false }, { 3, "", true }, { 0, "", false }, { 1, "", false }, { 7, "", false } };
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_nMode );
		COV3Arena arena;
		Orvane3 *pNode = arena.Root();
		const int32_t values[] = { 1, 2, 3 };
		// The node starts as an array, so each mode has to replace old content and can't pass on a
		// node that was already right.
		pNode->SetInt32Array( 3, values );
		EXPECT_TRUE( OV3MakeClassNode( pNode, c.m_nMode, "CZeltoCell_Test" ) );
		EXPECT_EQ( pNode->IsNull(), c.m_bNull );
		EXPECT_EQ( pNode->IsTable(), !c.m_bNull );
		if ( pNode->IsTable() )
		{
			EXPECT_EQ( pNode->GetSubtype(), OV3_SUBTYPE_TABLE );
		}
		EXPECT_EQ( Shape( pNode ), c.m_pShape );
	}

	// A table's old members go; the class name is read back by "_class".
	COV3Arena arena;
	// The old member must be gone afterwards: preparing a class node starts the table afresh and
	// doesn't add to it.
	arena.Root()->InsertMember( OV3_MEMBER_NAME( "m_Old" ) )->SetInt32( 1 );
	OV3MakeClassNode( arena.Root(), OV3_CLASS_NODE_WITH_NAME, "CZeltoCell_LongClassName" );
	EXPECT_EQ( arena.Root()->GetMemberCount(), 1 );
	EXPECT_STREQ( arena.Root()->GetMemberString( g_OV3ClassMemberName, "" ), "CZeltoCell_LongClassName" );
	// The token of "_CLASS" is the same as that of "_class", because tokens ignore case.
	EXPECT_EQ( g_OV3ClassMemberName.m_nToken, MakeStringToken( "_CLASS" ) );
}

// A polymorphic pair: the class name comes from the object.
class CTestCellBase
{
public:
	virtual ~CTestCellBase() = default;
	virtual const char *GetClassName() const { return "CTestCellBase"; }
	// Each level of the class writes its own members, so an override has to call its base to keep
	// the base's members in the document.
	virtual void SaveToOV3( COV3TransferSaveContext &ctx ) const { ctx.AddMemberInt32( OV3_MEMBER_NAME( "m_nEditorNodeID" ), m_nEditorNodeID ); }
	int32_t m_nEditorNodeID = -1;
};
class CTestCellDerived : public CTestCellBase
{
public:
	const char *GetClassName() const override { return "CTestCellDerived"; }
	void SaveToOV3( COV3TransferSaveContext &ctx ) const override
	{
		// The base goes first, which puts m_nEditorNodeID ahead of m_flDelay in the table.
		CTestCellBase::SaveToOV3( ctx );
		ctx.AddMemberFloat( OV3_MEMBER_NAME( "m_flDelay" ), m_flDelay );
	}
	float m_flDelay = 1.5f;
};

TEST( OV3MemberProtocol, PolymorphicClassDefaultsStartWithTheClassName )
{
	const COV3ClassDefaults &defaults = OV3GetPolymorphicClassDefaults<CTestCellDerived>();
	ASSERT_NE( defaults.m_pDefaults, nullptr );
	// The class name stands before the members because the node is prepared with it before
	// SaveToOV3 runs.
	EXPECT_EQ( Shape( defaults.m_pDefaults ), "_class:6/26 m_nEditorNodeID:3/20 m_flDelay:5/24" );
	EXPECT_STREQ( defaults.m_pDefaults->GetMemberString( g_OV3ClassMemberName, "" ), "CTestCellDerived" );

	// A polymorphic object saved through a base pointer names its own class.
	CTestCellDerived cell;
	const CTestCellBase *pCell = &cell;
	COV3Arena arena;
	COV3TransferSaveContext save;
	save.PushNode( arena.Root() );
	// The preparation asks the object for its name, and calling through a pointer to a virtual
	// member function still picks the override. Both the name and m_flDelay are therefore those of
	// the derived class, though the static type is the base.
	OV3AddMemberNested(
		save, OV3_MEMBER_NAME( "m_Cell" ), pCell,
		[ pCell ]( Orvane3 *pNode ) { OV3MakeClassNode( pNode, OV3_CLASS_NODE_WITH_NAME, pCell->GetClassName() ); }, &CTestCellBase::SaveToOV3 );
	save.PopNode();
	EXPECT_EQ( Shape( arena.Root() ), "m_Cell:9/12{_class:6/26 m_nEditorNodeID:3/20 m_flDelay:5/24}" );
}

// A class whose default instance cannot be saved.
struct CTestBrokenRecord
{
	int32_t m_nValue = 3;
	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		// Writing one name twice is the simplest way to make a save fail, since the second add
		// reports a double save.
		ctx.AddMemberInt32( OV3_MEMBER_NAME( "m_nValue" ), m_nValue );
		ctx.AddMemberInt32( OV3_MEMBER_NAME( "m_nValue" ), m_nValue );
	}
};

TEST( OV3MemberProtocol, AClassWhoseDefaultsFailToSaveGetsANullDefaultsDocument )
{
	const COV3ClassDefaults &defaults = OV3GetClassDefaults<CTestBrokenRecord>();
	ASSERT_NE( defaults.m_pDefaults, nullptr );
	// The failed document is dropped as a whole: m_pDefaults still points to a node, but a null
	// one, so the value 3 that was written before the error can't be found.
	EXPECT_TRUE( defaults.m_pDefaults->IsNull() );
	EXPECT_EQ( COV3ClassDefaults::FindMember( defaults, OV3_MEMBER_NAME( "m_nValue" ) ), nullptr );

	COV3Arena arena;
	arena.Root()->MakeEmptyTable();
	COV3TransferLoadContext load;
	load.PushNode( arena.Root() );
	// 9 is neither the member's initial value 3 nor the 0 of the null node, so the result tells
	// which source was read.
	int32_t nValue = 9;
	uint32_t nHint = 0;
	load.LoadMemberInt32( OV3_MEMBER_NAME( "m_nValue" ), nHint, nValue, defaults );
	load.PopNode();
	EXPECT_EQ( nValue, 0 ) << "the global null node";
	// The failure belongs to the context that built the defaults. A later load sees just an absent
	// member and stays free of errors.
	EXPECT_TRUE( load.IsOk() );
}

// Counts the default instances built for the class defaults.
std::atomic<int> g_nConcurrentRecordsBuilt{ 0 };
// At least a pointer wide: calling a member function through a pointer reads a table pointer from the object on
// the path for virtual functions, and GCC 12 warns of that read on a smaller object once it is inlined.
struct alignas( void * ) CTestConcurrentRecord
{
	int32_t m_nValue = 11;
	// Counting in the default constructor shows how many times the defaults were built, even if a
	// surplus instance were thrown away afterwards.
	CTestConcurrentRecord() { ++g_nConcurrentRecordsBuilt; }
	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		// Giving up the processor in the middle of the build widens the window in which another
		// thread could begin a second one.
		std::this_thread::yield();
		ctx.AddMemberInt32( OV3_MEMBER_NAME( "m_nValue" ), m_nValue );
	}
};

TEST( OV3MemberProtocol, ConcurrentFirstRequestsBuildTheDefaultsOnce )
{
	std::vector<std::thread> threads;
	// The vector has its full size before the threads start, so each thread writes its own element
	// and no growth moves them.
	std::vector<const COV3ClassDefaults *> results( 8, nullptr );
	std::atomic<bool> bGo{ false };
	for ( size_t i = 0; i < results.size(); ++i )
		threads.emplace_back( [ &, i ] {
			// The threads wait here until all have been created. Otherwise the first could finish
			// the build before the last exists, and there would be no race to test.
			while ( !bGo )
				std::this_thread::yield();
			results[ i ] = &OV3GetClassDefaults<CTestConcurrentRecord>();
		} );
	bGo = true;
	// Joining first makes the plain pointers in results visible to this thread and ends all work
	// on the counter.
	for ( std::thread &t : threads )
		t.join();
	EXPECT_EQ( g_nConcurrentRecordsBuilt, 1 );
	for ( const COV3ClassDefaults *p : results )
		EXPECT_EQ( p, results[ 0 ] );
	EXPECT_EQ( COV3ClassDefaults::FindMember( *results[ 0 ], OV3_MEMBER_NAME( "m_nValue" ) )->GetInt(), 11 );
}

// A host filter: vetoes the members whose turn is in the veto list, counting its questions.
class CTestSaveFilter : public COV3SaveFilter
{
public:
	// One answer holds for every question: true vetoes each member, false lets each one through.
	explicit CTestSaveFilter( bool bVetoAll ) : m_bVetoAll( bVetoAll ) {}
	bool VetoSave() override
	{
		++m_nQuestions;
		return m_bVetoAll;
	}
	bool m_bVetoAll;
	int m_nQuestions = 0;
};

TEST( OV3MemberProtocol, ASaveFilterLeavesEmptyMembersOutAndAVetoSuppressesEveryMember )
{
	// All the members of the record itself are zero, false or empty, while the point keeps -1 and
	// -2.
	CTestRecord r;
	r.m_nCount = 0;
	r.m_bEnabled = false;
	r.m_flScale = 0.0f;
	r.m_Name = "";

	// Without a filter every member is written, empty or not.
	{
		COV3Arena arena;
		COV3TransferSaveContext save;
		Save( save, r, arena.Root() );
		// The empty name is there as type 22, the inline text, where the longer default name shows
		// as type 6.
		EXPECT_EQ( Shape( arena.Root() ), "m_nCount:3/20 m_bEnabled:2/13 m_flScale:5/24 m_Name:22/26 m_Point:9/12{m_nX:3/20 m_nY:3/20}" );
	}
	// A filter that allows: the empty text is left out, numbers, bools and nested records are written.
	{
		CTestSaveFilter filter( false );
		COV3Arena arena;
		COV3TransferSaveContext save;
		save.SetSaveFilter( &filter );
		Save( save, r, arena.Root() );
		EXPECT_EQ( Shape( arena.Root() ), "m_nCount:3/20 m_bEnabled:2/13 m_flScale:5/24 m_Point:9/12{m_nX:3/20 m_nY:3/20}" );
		// Five questions for the members of the record and two for those of the point make seven.
		// The empty name was asked about as well, so it is left out after the question and not
		// instead of it.
		EXPECT_EQ( filter.m_nQuestions, 7 ) << "asked once before every member";
		EXPECT_TRUE( save.IsOk() );
	}
	// A vetoing filter: nothing is written.
	{
		CTestSaveFilter filter( true );
		COV3Arena arena;
		COV3TransferSaveContext save;
		save.SetSaveFilter( &filter );
		Save( save, r, arena.Root() );
		// The filter guards members and not the preparation of the node, so the root is a table
		// even when all its members are vetoed.
		EXPECT_TRUE( arena.Root()->IsTable() );
		EXPECT_EQ( arena.Root()->GetMemberCount(), 0 );
		// Five and not seven: the veto on m_Point means the point's own two members are never
		// reached.
		EXPECT_EQ( filter.m_nQuestions, 5 );
	}

	// A null filter is the ordinary case and allows everything, so callers need no check of their
	// own.
	EXPECT_TRUE( OV3MemberFilterAllowsSave( nullptr ) );
	CTestSaveFilter allow( false ), veto( true );
	EXPECT_TRUE( OV3MemberFilterAllowsSave( &allow ) );
	EXPECT_FALSE( OV3MemberFilterAllowsSave( &veto ) );
}

TEST( OV3MemberProtocol, ShouldSaveObjectAsksTheFilterAndTheObjectsSecondWord )
{
	struct Name_t
	{
		const void *m_pCaseSensitive;
		const void *m_pSymbol;
	};
	const Name_t set = { "Name", "name" };
	const Name_t unset = { nullptr, nullptr };
	CTestSaveFilter allow( false ), veto( true );
	// Without a filter even an unset name is saved. With a filter that allows, the object must be
	// set too, and a veto wins even over a set one.
	struct Case
	{
		COV3SaveFilter *m_pFilter;
		const Name_t *m_pName;
		bool m_bSave;
	} cases[] = {
		{ nullptr, &set, true }, { nullptr, &unset, true }, { &allow, &set, true }, { &allow, &unset, false }, { &veto, &set, false },
	};
	for ( const Case &c : cases )
	{
		COV3TransferSaveContext save;
		save.SetSaveFilter( c.m_pFilter );
		EXPECT_EQ( save.ShouldSaveObject( *c.m_pName ), c.m_bSave );
	}
}

// A chain of records nested in one another, for the depth limit.
struct CTestChain
{
	// The two pointers lead to the same next record. Saving needs it const, while loading writes
	// to it and so needs it mutable.
	int32_t m_nLevel = 0;
	const CTestChain *m_pNext = nullptr;
	CTestChain *m_pLoadNext = nullptr;

	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		COV3RecordSaver save( ctx );
		save.Int32( OV3_MEMBER_NAME( "m_nLevel" ), m_nLevel );
		// At the end of the chain m_pNext is null and the nested writer stores a null member, so
		// the last table still has an m_Next.
		save.Nested( OV3_MEMBER_NAME( "m_Next" ), m_pNext, OV3PrepareEmptyTable, &CTestChain::SaveToOV3 );
	}
	void LoadFromOV3( COV3TransferLoadContext &ctx )
	{
		COV3RecordLoader load( ctx, COV3ClassDefaults{} );
		load.Int32( OV3_MEMBER_NAME( "m_nLevel" ), m_nLevel );
		// Loading goes on as long as there are objects to fill, so the chain in memory must be as
		// long as the part of the document a test wants read.
		if ( m_pLoadNext )
			load.Nested( OV3_MEMBER_NAME( "m_Next" ), *m_pLoadNext, &CTestChain::LoadFromOV3 );
	}
};

std::vector<CTestChain> MakeChain( int nLength )
{
	// The records point to one another inside this vector, so it gets its full length at once:
	// growth would move them. Returning the vector keeps its buffer and the links stay valid,
	// whereas a copy's links would lead into the original.
	std::vector<CTestChain> chain( static_cast<size_t>( nLength ) );
	for ( int i = 0; i < nLength; ++i )
	{
		chain[ size_t( i ) ].m_nLevel = i;
		chain[ size_t( i ) ].m_pNext = i + 1 < nLength ? &chain[ size_t( i ) + 1 ] : nullptr;
		chain[ size_t( i ) ].m_pLoadNext = i + 1 < nLength ? &chain[ size_t( i ) + 1 ] : nullptr;
	}
	return chain;
}

// Counts the tables from the root down through m_Next. A null member, a missing one or a null
// pointer ends the walk, so a null root has depth 0.
int ChainDepth( const Orvane3 *pNode )
{
	int nDepth = 0;
	while ( pNode && pNode->IsTable() )
	{
		++nDepth;
		pNode = pNode->FindMember( OV3_MEMBER_NAME( "m_Next" ) );
	}
	return nDepth;
}

TEST( OV3MemberProtocol, NestingStopsAtDepthSixtyFour )
{
	// The root counts as depth 1: 63 records nest fine.
	{
		// Records 0 to 62 take the depths 1 to 63. The null m_Next of the last one is written
		// without an error, so it does not run into the limit.
		std::vector<CTestChain> chain = MakeChain( 63 );
		COV3Arena arena;
		COV3TransferSaveContext save;
		Save( save, chain[ 0 ], arena.Root() );
		EXPECT_TRUE( save.IsOk() ) << save.GetErrorString();
		EXPECT_EQ( ChainDepth( arena.Root() ), 63 );

		// The levels are wiped so that the 62 checked below must come from the document and not
		// from MakeChain.
		for ( CTestChain &c : chain )
			c.m_nLevel = -1;
		COV3TransferLoadContext load;
		Load( load, chain[ 0 ], arena.Root() );
		EXPECT_TRUE( load.IsOk() ) << load.GetErrorString();
		EXPECT_EQ( chain[ 62 ].m_nLevel, 62 );
	}
	// The 64th is refused, and the failed context turns every enclosing nested member null on the way out.
	{
		// Record 63 would be at depth 64 and is refused. Each enclosing writer then finds the
		// context failed on its way out and nulls its own node, up to and including the root, so
		// nothing of the partial document remains.
		std::vector<CTestChain> chain = MakeChain( 70 );
		COV3Arena arena;
		COV3TransferSaveContext save;
		Save( save, chain[ 0 ], arena.Root() );
		EXPECT_FALSE( save.IsOk() );
		EXPECT_STREQ( save.GetErrorString(), "Stack depth limit hit (64)" );
		// The refused level must not have pushed anything, and the levels around it still pop in
		// balance.
		EXPECT_EQ( save.GetDepth(), 0 );
		EXPECT_TRUE( arena.Root()->IsNull() );
	}
	// Loading a document nested 70 deep: the record at depth 64 keeps what it had; the path says where.
	{
		COV3Arena arena;
		Orvane3 *pNode = arena.Root();
		for ( int i = 0; i < 70; ++i )
		{
			// The document is built by hand because the save context would refuse to go this deep.
			// Each pass adds a level number and then steps down into a new empty table.
			pNode->InsertMember( OV3_MEMBER_NAME( "m_nLevel" ) )->SetInt32( i );
			pNode = pNode->InsertMember( OV3_MEMBER_NAME( "m_Next" ) );
			pNode->MakeEmptyTable();
		}
		std::vector<CTestChain> chain = MakeChain( 70 );
		for ( CTestChain &c : chain )
			c.m_nLevel = -1;
		COV3TransferLoadContext load;
		Load( load, chain[ 0 ], arena.Root() );
		EXPECT_FALSE( load.IsOk() );
		// chain[ 62 ] sits at depth 63 and is the last one read. chain[ 63 ] would be at depth 64
		// and keeps its -1, while the records loaded before it keep what they read.
		EXPECT_EQ( chain[ 62 ].m_nLevel, 62 );
		EXPECT_EQ( chain[ 63 ].m_nLevel, -1 );
		std::string expected;
		// Record 63 lies 63 steps below the root, so its path has 63 names joined by dots.
		for ( int i = 0; i < 63; ++i )
			expected += i ? ".m_Next" : "m_Next";
		expected += ": Stack depth limit hit (64)";
		EXPECT_EQ( load.GetErrorString(), expected );
		EXPECT_EQ( load.GetDepth(), 0 );
		EXPECT_EQ( load.GetPathDepth(), 0 );
	}
}

TEST( OV3MemberProtocol, NestedWritersNullObjectsAndEarlierErrors )
{
	CTestPoint point;
	// A null object makes the node null, whatever it held.
	{
		FreeNode node;
		// Giving the node a text first shows that the null object clears the old content and does
		// not just leave the node alone.
		node->SetString( "something" );
		COV3TransferSaveContext save;
		OV3SaveNested( save, static_cast<const CTestPoint *>( nullptr ), node.Get(), OV3PrepareEmptyTable, &CTestPoint::SaveToOV3 );
		EXPECT_TRUE( node->IsNull() );
		EXPECT_TRUE( save.IsOk() );
	}
	// After an earlier error of the same context the nested node stays null; other members are still written.
	{
		COV3Arena arena;
		COV3TransferSaveContext save;
		save.PushNode( arena.Root() );
		// The error comes before the nested write, so the point fails without any fault of its
		// own.
		save.ReportError( "earlier" );
		save.AddMemberInt32( OV3_MEMBER_NAME( "m_nA" ), 1 );
		OV3AddMemberNested( save, OV3_MEMBER_NAME( "m_Point" ), &point, OV3PrepareEmptyTable, &CTestPoint::SaveToOV3 );
		save.PopNode();
		// Type 1 with subtype 9 is the null node: the member exists, but its record was not
		// written. The int added after the error is there.
		EXPECT_EQ( Shape( arena.Root() ), "m_nA:3/20 m_Point:1/9" );
	}
	// The null preparation lets the writer give the node its shape (as a value writer does).
	{
		COV3Arena arena;
		COV3TransferSaveContext save;
		const int32_t nValue = 5;
		// The writer is a plain callable here and gets the object and the context. It writes to
		// the current node directly, so no table may be prepared for it.
		OV3SaveNested( save, &nValue, arena.Root(), OV3PrepareNull,
			[]( const int32_t &n, COV3TransferSaveContext &ctx ) { ctx.GetCurrentNode()->SetInt32( n ); } );
		EXPECT_EQ( arena.Root()->GetType(), OV3_TYPE_INT );
		EXPECT_EQ( arena.Root()->GetInt(), 5 );
	}
}

TEST( OV3MemberProtocol, NestedReadersOfArrayElementsCarryTheIndexInThePath )
{
	COV3Arena arena;
	Orvane3 *pArray = arena.Root()->InsertMember( OV3_MEMBER_NAME( "m_Points" ) );
	pArray->SetArrayCount( 2 );
	pArray->GetArrayElement( 0 )->InsertMember( OV3_MEMBER_NAME( "m_nX" ) )->SetInt32( 4 );
	pArray->GetArrayElement( 1 )->InsertMember( OV3_MEMBER_NAME( "m_nX" ) )->SetDouble( 0.5 );

	COV3TransferLoadContext load;
	load.PushNode( arena.Root() );
	// The array is walked by hand, so its name has to be put on the path by hand too and taken off
	// by PopPath after the loop. The element reader adds the index itself.
	load.PushMemberName( OV3_MEMBER_NAME( "m_Points" ) );
	CTestPoint points[ 3 ];
	// The array has two elements and the loop asks for three, so the last pass covers an index
	// past the end.
	for ( int i = 0; i < 3; ++i )
		OV3LoadNestedElement( load, pArray, i, points[ i ], &CTestPoint::LoadFromOV3 );
	load.PopPath();
	load.PopNode();
	EXPECT_EQ( points[ 0 ].m_nX, 4 );
	// The fraction 0.5 is cut to 0 and reported, which fails the load but does not stop the next
	// element from being read.
	EXPECT_EQ( points[ 1 ].m_nX, 0 );
	EXPECT_EQ( points[ 2 ].m_nX, -1 ) << "an element the array lacks reads as null: the class defaults";
	EXPECT_STREQ( load.GetErrorString(), "m_Points[1].m_nX: Cast of 0.5 loses value information (returning 0)" );
}

TEST( OV3MemberProtocol, GenericMembersConvertThroughTheGivenConversion )
{
	COV3Arena arena;
	// The highest and the lowest bit are both set, so the value would change if the conversion
	// passed through a double or cut it to 32 bits.
	arena.Root()->InsertMember( OV3_MEMBER_NAME( "m_nFlags" ) )->SetUInt64( 0x8000000000000001ull );
	COV3TransferLoadContext load;
	load.PushNode( arena.Root() );
	COV3RecordLoader reader( load, OV3GetClassDefaults<CTestRecord>() );
	std::string seen;
	// The conversion notes the path at the moment it is called, which shows where each of the
	// three nodes came from.
	auto convert = [ &seen ]( COV3TransferLoadContext &ctx, const Orvane3 &node, uint64_t &out ) {
		CBufferString path;
		ctx.AppendMemberPath( path );
		seen += std::string( path.Get() ) + ";";
		out = uint64_t( node.GetInt64() );
	};
	uint64_t nFlags = 0, nCount = 0, nMissing = 5;
	reader.Member( OV3_MEMBER_NAME( "m_nFlags" ), nFlags, convert );
	reader.Member( OV3_MEMBER_NAME( "m_nCount" ), nCount, convert );
	reader.Member( OV3_MEMBER_NAME( "m_nMissing" ), nMissing, convert );
	load.PopNode();
	EXPECT_EQ( nFlags, 0x8000000000000001ull );
	EXPECT_EQ( nCount, 7u ) << "from the class defaults";
	EXPECT_EQ( nMissing, 0u ) << "the global null node";
	// The three entries are "m_nFlags", an empty path for the class default and an empty path for
	// the null node. A message about a value that isn't in the document would thus not name a
	// place in it.
	EXPECT_EQ( seen, "m_nFlags;;;" ) << "only a member of the document is on the path";
}

// The cursor state of a test cell that waits: saved as a nested record, each member behind the filter.
struct CTestWaitCursorState
{
	float flWaitValue = 0.0f;
	bool bFailOnCancel = false;

	void SaveToOV3( COV3TransferSaveContext &ctx ) const
	{
		COV3RecordSaver save( ctx );
		save.Float( OV3_MEMBER_NAME( "flWaitValue" ), flWaitValue );
		save.Bool( OV3_MEMBER_NAME( "bFailOnCancel" ), bFailOnCancel );
	}
};
// A typed front for the generic writer: the caller supplies the node and may pass a null state,
// which OV3SaveNested turns into a null node.
void SaveTestWaitCursorState( COV3TransferSaveContext &ctx, const CTestWaitCursorState *pState, Orvane3 *pNode )
{
	OV3SaveNested( ctx, pState, pNode, OV3PrepareEmptyTable, &CTestWaitCursorState::SaveToOV3 );
}

TEST( OV3MemberProtocol, ATypedNestedWrapperOverTheGenericWriter )
{
	const CTestWaitCursorState state = { 2.25f, true };
	COV3Arena arena;
	COV3TransferSaveContext save;
	save.PushNode( arena.Root() );
	// AddMember returns a new null node, which the wrapper then fills. The member is thus in the
	// table before its content is known, and the null state below leaves a null member rather than
	// none.
	SaveTestWaitCursorState( save, &state, save.AddMember( OV3_MEMBER_NAME( "m_State" ) ) );
	SaveTestWaitCursorState( save, nullptr, save.AddMember( OV3_MEMBER_NAME( "m_NoState" ) ) );
	save.PopNode();
	EXPECT_TRUE( save.IsOk() );
	EXPECT_EQ( Shape( arena.Root() ), "m_State:9/12{flWaitValue:5/24 bFailOnCancel:2/13} m_NoState:1/9" );
	// 2.25 is exact as a float, so the widened value can be compared with the double literal
	// directly.
	EXPECT_EQ( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_State" ) )->FindMember( OV3_MEMBER_NAME( "flWaitValue" ) )->GetDouble(), 2.25 );

	CTestSaveFilter veto( true );
	COV3Arena vetoed;
	COV3TransferSaveContext save2;
	save2.SetSaveFilter( &veto );
	// The node is handed over directly and not added as a member, so the filter is first asked
	// inside the state. The result is a table without members.
	SaveTestWaitCursorState( save2, &state, vetoed.Root() );
	EXPECT_EQ( Shape( vetoed.Root() ), "" );
	EXPECT_TRUE( vetoed.Root()->IsTable() );
}

} // namespace
