// Cursor tags: names that ignore case, values that compare with conversion, removal from the end with a notice to the
// observers, the scoped tags a return takes away one at a time, and the copies children inherit.
#include <string>

#include "runtime/cursor_flow_testing.h"

namespace
{

using namespace flow_testing;
using graphkit::GraphBuilder;

// A value of type ZVAL_VARIANT holding the given one.
CZeltoVariant Wrapped( const CZeltoVariant &inner )
{
	CZeltoVariant outer;
	// The type has to be set first: it makes the outer variant's storage an inner CZeltoVariant,
	// and the next line assigns through that pointer.
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	*static_cast<CZeltoVariant *>( outer.GetDataPointer() ) = inner;
	return outer;
}

// "name[=int][ inherit][ scoped]@depth" per tag, in list order.
std::string Tags( const CZeltoExecCursor &cursor )
{
	std::string text;
	// An absent control storage reads differently from a storage whose tag list is empty, which
	// gives an empty text.
	if ( !cursor.GetControlStorage() )
		return "<no storage>";
	for ( const ZeltoCursorTag_t &tag : cursor.GetControlStorage()->m_Tags )
	{
		if ( !text.empty() )
			text += ", ";
		text += tag.m_Name.String();
		// Only int values are printed; a tag of another type shows its name without a value.
		if ( tag.m_Value.GetValueType() == ZVAL_INT )
			text += "=" + std::to_string( *static_cast<const int32_t *>( tag.m_Value.GetDataPointer() ) );
		if ( tag.m_bChildCursorsShouldInherit )
			text += " inherit";
		if ( tag.m_bRemoveWhenOutOfScope )
			text += " scoped";
		text += "@" + std::to_string( tag.m_nStackDepthWhenAdded );
	}
	return text;
}

class CursorTags : public FlowTest
{
protected:
	// Cursors of this instance are not run by the tests that use it. They tag a cursor at its
	// entry frame, so the expected texts there end in @0.
	TestInstance &Instance()
	{
		GraphBuilder graph;
		graph.AddChunk().Add( Code::RETURN_VOID );
		return Instantiate( graph );
	}
	// The cursor's observers hear of every change from now on (the services record what is queued for them).
	static void Observe( CZeltoExecCursor &cursor ) { cursor.EnsureControlStorage().m_ObserverHandles.AddToTail( { 7, 99, 5 } ); }
};

TEST_F( CursorTags, ANameAndValuePairIsKeptOnceWhateverTheCaseOfTheName )
{
	TestInstance &instance = Instance();
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	EXPECT_FALSE( pCursor->HasTag( "Team", IntValue( 1 ) ) );
	EXPECT_TRUE( pCursor->GetTagValue( "Team" ).IsEmpty() );
	// Removing a tag from a cursor without control storage has to be a quiet no-op, because the
	// next check expects the storage to be still absent.
	pCursor->RemoveTag( "Team", IntValue( 1 ) );
	EXPECT_EQ( pCursor->GetControlStorage(), nullptr ) << "asking and removing never make control storage";

	pCursor->AddTag( "Team", IntValue( 1 ), false, false );
	pCursor->AddTag( "Team", IntValue( 1 ), false, false );
	EXPECT_EQ( Tags( *pCursor ), "Team=1@0" );
	// The pair matches "Team" = 1 despite the case, so no tag is added. The existing tag keeps its
	// first spelling and depth and only gains the inherit flag.
	pCursor->AddTag( "TEAM", IntValue( 1 ), true, false );
	EXPECT_EQ( Tags( *pCursor ), "Team=1 inherit@0" ) << "a second add may ask for inheritance";
	pCursor->AddTag( "team", IntValue( 1 ), false, true );
	EXPECT_EQ( Tags( *pCursor ), "Team=1 inherit@0" ) << "and never takes it away or changes the scope";

	pCursor->AddTag( "team", IntValue( 2 ), false, false );
	// The name matches "team" and the wrapped 2 matches its value, so this is a repeat of the tag
	// just added and the list stays at two.
	pCursor->AddTag( "Team", Wrapped( IntValue( 2 ) ), false, false );
	EXPECT_EQ( Tags( *pCursor ), "Team=1 inherit@0, team=2@0" ) << "a variant holding 2 is the value 2";
	const CZeltoVariant first = pCursor->GetTagValue( "TEAM" );
	ASSERT_EQ( first.GetValueType(), ZVAL_INT );
	EXPECT_EQ( *static_cast<const int32_t *>( first.GetDataPointer() ), 1 ) << "the first tag of the name";
}

TEST_F( CursorTags, ValuesMatchAcrossConvertibleTypesAndTextsIgnoreCase )
{
	TestInstance &instance = Instance();
	CursorPtr pCursor( instance.CreateCursor( nullptr ) );
	pCursor->AddTag( "n", IntValue( 3 ), false, false );
	pCursor->AddTag( "colour", TextValue( "Red" ), false, false );
	pCursor->AddTag( "boxed", Wrapped( IntValue( 4 ) ), false, false );

	struct Case
	{
		const char *m_pszName;
		CZeltoVariant m_Value;
		bool m_bHas;
	};
	// The value asked for is converted to the type the tag holds before the two are compared. For
	// the tag n=3, 3.5 becomes 3 and matches, while 4.0 becomes 4 and does not. Both name and
	// value must match, so "m" with 3 finds nothing.
	const Case cases[] = {
		{ "N", IntValue( 3 ), true },
		{ "n", FloatValue( 3.0f ), true },
		{ "n", FloatValue( 3.5f ), true }, // compared as the tag's int: 3
		{ "n", FloatValue( 4.0f ), false },
		{ "n", Wrapped( IntValue( 3 ) ), true },
		{ "n", IntValue( 4 ), false },
		{ "colour", TextValue( "RED" ), true },
		{ "colour", TextValue( "Blue" ), false },
		{ "boxed", IntValue( 4 ), true },
		{ "m", IntValue( 3 ), false },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( pCursor->HasTag( c.m_pszName, c.m_Value ), c.m_bHas ) << c.m_pszName;
	EXPECT_EQ( pCursor->GetTagValue( "boxed" ).GetValueType(), ZVAL_INT ) << "a tag holds the inner value of a variant";
}

TEST_F( CursorTags, RemovingTakesTheLastMatchAndTellsTheObserversOnlyWhenSomethingWent )
{
	TestInstance &instance = Instance();
	CursorPtr pParent( instance.CreateCursor( nullptr ) );
	CursorPtr pCursor( instance.CreateCursor( pParent.get() ) );
	// Six tags: the list leaves its inline room.
	for ( int32_t n = 1; n <= 5; ++n )
		pCursor->AddTag( "t", IntValue( n ), false, true );
	// AddTag would merge a second t=2 into the one already there. Inheriting appends the parent's
	// copy without that merge, which gives the list two equal pairs, at positions 1 and 5, for the
	// removal below to choose between.
	pParent->AddTag( "t", IntValue( 2 ), true, false );
	CZeltoExecCursor::InheritTags( *pCursor, *pParent );
	EXPECT_EQ( Tags( *pCursor ), "t=1 scoped@0, t=2 scoped@0, t=3 scoped@0, t=4 scoped@0, t=5 scoped@0, t=2 inherit@0" );
	Observe( *pCursor );

	// Neither call finds a match: the first has a known name with an unknown value, the second an
	// unknown name with a known value. Neither may queue an event.
	pCursor->RemoveTag( "t", IntValue( 9 ) );
	pCursor->RemoveTag( "other", IntValue( 2 ) );
	EXPECT_TRUE( m_Services.m_ResultEvents.empty() );

	// Removal searches from the end, whereas GetTagValue returns the first tag of a name. The
	// inherited copy at position 5 goes and the scoped t=2 at position 1 stays.
	pCursor->RemoveTag( "T", IntValue( 2 ) );
	EXPECT_EQ( Tags( *pCursor ), "t=1 scoped@0, t=2 scoped@0, t=3 scoped@0, t=4 scoped@0, t=5 scoped@0" ) << "the later of the two went";
	pCursor->RemoveTag( "t", FloatValue( 4.0f ) );
	EXPECT_EQ( Tags( *pCursor ), "t=1 scoped@0, t=2 scoped@0, t=3 scoped@0, t=5 scoped@0" );
	// Each text is subject->observer:result. The subject is cursor 2, the second one created here,
	// 99 is the cursor id in the handle that Observe added, and 3 is OngoingNotify.
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ "2->99:3", "2->99:3" } ) ) << "OngoingNotify per removal";
	EXPECT_EQ( pCursor->GetControlStorage()->m_nLastResult, int32_t( ZeltoCursorExecResult_t::OngoingNotify ) );
	EXPECT_TRUE( pCursor->IsRunnable() ) << "the cursor goes on";
}

TEST_F( CursorTags, ChildrenInheritCopiesThatTheirReturnsNeverRemove )
{
	TestInstance &instance = Instance();
	CursorPtr pParent( instance.CreateCursor( nullptr ) );
	// This tag is both inherited and scoped. The child's copy must lose the scoped flag, or a
	// return in the child could remove it.
	pParent->AddTag( "a", IntValue( 1 ), true, true );
	pParent->AddTag( "b", IntValue( 2 ), false, false );
	pParent->AddTag( "c", IntValue( 3 ), true, false );

	CursorPtr pChild( instance.CreateCursor( pParent.get() ) );
	pChild->AddTag( "own", IntValue( 4 ), false, true );
	// Creating the child with a parent does not copy tags; this call does. The copies therefore
	// follow the child's own tag, in the parent's order, and "b" is left out because it is not
	// marked for inheritance.
	CZeltoExecCursor::InheritTags( *pChild, *pParent );
	EXPECT_EQ( Tags( *pChild ), "own=4 scoped@0, a=1 inherit@0, c=3 inherit@0" );
	EXPECT_EQ( Tags( *pParent ), "a=1 inherit scoped@0, b=2@0, c=3 inherit@0" ) << "the parent keeps its own";

	// A parent with nothing to hand on gives the child no control storage.
	CursorPtr pPlain( instance.CreateCursor( nullptr ) );
	pPlain->AddTag( "b", IntValue( 2 ), false, false );
	CursorPtr pPlainChild( instance.CreateCursor( pPlain.get() ) );
	CZeltoExecCursor::InheritTags( *pPlainChild, *pPlain );
	EXPECT_EQ( pPlainChild->GetControlStorage(), nullptr );
}

// C0: I0 "entry" (scoped, depth 0), I1 CALL C1, I2 look, I3 RETURN_VOID
// C1: I0 "mid" (scoped, depth 1), I1 CALL C2, I2 look, I3 RETURN_VOID
// C2: I0 "a" and "b" (scoped, depth 2) and "keep" (not scoped), I1 RETURN_VOID
TEST_F( CursorTags, AReturnRemovesEveryScopedTagAddedDeeperThanItsCaller )
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &c0 = graph.AddChunk();
	graphkit::ChunkBuilder &c1 = graph.AddChunk();
	graphkit::ChunkBuilder &c2 = graph.AddChunk();
	c0.Add( Code::NOP ).Node( 1 );
	c0.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 2, 99, 0, 1 ) ).Node( 2 );
	c0.Add( Code::NOP ).Node( 3 );
	c0.Add( Code::RETURN_VOID ).Node( 4 );
	c1.Add( Code::NOP ).Node( 9 );
	c1.Add( Code::ZELTO_CALL_SYNC ).Chunk( 2 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 10, 99, 1, 1 ) ).Node( 10 );
	c1.Add( Code::NOP ).Node( 11 );
	c1.Add( Code::RETURN_VOID ).Node( 12 );
	c2.Add( Code::NOP ).Node( 20 );
	c2.Add( Code::RETURN_VOID ).Node( 21 );
	TestInstance &instance = Instantiate( graph );

	// The actions run before the NOP of their node executes. Nodes 11 and 3 come right after the
	// two calls, so they see the tags as each return left them.
	NodeActions actions( instance );
	std::vector<std::string> seen;
	actions.At( 1, []( CZeltoExecCursor &cursor ) {
		cursor.AddTag( "entry", IntValue( 0 ), false, true );
		// Observing starts at the entry node, ahead of the later adds. Those adds queue no events;
		// only removals and the completion do.
		Observe( cursor );
	} );
	actions.At( 9, []( CZeltoExecCursor &cursor ) { cursor.AddTag( "mid", IntValue( 1 ), false, true ); } );
	actions.At( 20, []( CZeltoExecCursor &cursor ) {
		cursor.AddTag( "a", IntValue( 1 ), false, true );
		cursor.AddTag( "b", IntValue( 1 ), false, true );
		cursor.AddTag( "keep", IntValue( 1 ), false, false );
	} );
	actions.At( 11, [ &seen ]( CZeltoExecCursor &cursor ) { seen.push_back( Tags( cursor ) ); } );
	actions.At( 3, [ &seen ]( CZeltoExecCursor &cursor ) { seen.push_back( Tags( cursor ) ); } );

	CursorPtr pCursor( RunNew( instance ) );
	EXPECT_EQ( pCursor->GetState(), ZELTO_CURSOR_COMPLETED );
	// The return from C2 goes back to depth 1 and takes the scoped tags added deeper, "a" and "b"
	// at 2, but not "mid" at 1. The return from C1 goes back to depth 0 and takes "mid". "keep"
	// was also added at depth 2 but survives both returns because it is not scoped.
	EXPECT_EQ( seen, ( std::vector<std::string>{ "entry=0 scoped@0, mid=1 scoped@1, keep=1@2", "entry=0 scoped@0, keep=1@2" } ) );
	EXPECT_EQ( Tags( *pCursor ), "entry=0 scoped@0, keep=1@2" ) << "a tag of the entry level stays to the end";
	// Two notices come from the return out of C2 and one from the return out of C1, each with
	// result 3. The last, with result 0, is the completion.
	EXPECT_EQ( m_Services.m_ResultEvents, ( std::vector<std::string>{ "1->99:3", "1->99:3", "1->99:3", "1->99:0" } ) )
		<< "each removal told the observers, then the completion";
}

} // namespace
