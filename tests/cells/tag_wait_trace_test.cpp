// The tag wait cells driven through the test domain on the stepped clock: cursor queues with one and with several
// places, cursors passing two queues in one frame, waits released by another cursor's tag, the kills on arrival,
// cancelled waiters, and instances saved and restored while cursors wait.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/cells_testing.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using Members = std::vector<std::pair<std::string, Doc>>;
using Frames = std::vector<std::vector<std::string>>;

Doc Map( Members inputs ) { return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } ); }

Doc At( int nChunk, int nInstruction ) { return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } ); }

// A tag wait cell entered at the end of the entry; cursors that go on continue with the entry's next step, or leave
// the entry's frame when bGoOnHere is false. inputs name the Wait's arguments.
void EnterTagCell( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszClass, Members members, Members inputs, bool bGoOnHere = true )
{
	const int nNode = entry.NewNode();
	const int i = entry.Chunk().InstructionCount();
	Members cell = { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( nNode ) },
		{ "m_WaitComplete", bGoOnHere ? At( entry.ChunkIndex(), i + 1 ) : At( -1, -1 ) } };
	cell.insert( cell.end(), members.begin(), members.end() );
	const int nCell = graph.Builder().AddCell( Table( cell ) );
	const std::string binding = std::string( pszClass ) + "::Wait";
	entry.Chunk()
		.Add( Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( binding.c_str(), nCell, entry.ChunkIndex(), i, Map( std::move( inputs ) ) ) )
		.Node( nNode );
}

void Queue( tdkit::TestGraph &graph, tdkit::Entry &entry, int nParallel, int nAllowedToWait = -1 )
{
	EnterTagCell( graph, entry, "CZeltoCell_CursorQueue", { { "m_nCursorsAllowedToWait", Int( nAllowedToWait ) }, { "m_nCursorsAllowedToRunParallel", Int( nParallel ) } },
		{} );
}

// Waits for the cursors tagged with the name (and the value of register nValue, when given).
void WaitForTag( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszName, int nValue, Members members, bool bGoOnHere = true )
{
	Members inputs = { { "pTagName", Int( entry.Text( pszName ) ) } };
	if ( nValue >= 0 )
		inputs.emplace_back( "tagValue", Int( nValue ) );
	EnterTagCell( graph, entry, "CZeltoCell_WaitForCursorsWithTag", std::move( members ), std::move( inputs ), bGoOnHere );
}

void Library( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, Members inputs )
{
	const int i = entry.Chunk().InstructionCount();
	entry.Chunk()
		.Add( Code::LIBRARY_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( pszBinding, -1, entry.ChunkIndex(), i, Map( std::move( inputs ) ) ) )
		.Node( entry.NewNode() );
}

void Tag( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszName, int nValue = -1 )
{
	Members inputs = { { "pTagName", Int( entry.Text( pszName ) ) } };
	if ( nValue >= 0 )
		inputs.emplace_back( "tagValue", Int( nValue ) );
	Library( graph, entry, "CZeltoCursorFuncs::TagCursor", std::move( inputs ) );
}

void Untag( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszName )
{
	Library( graph, entry, "CZeltoCursorFuncs::RemoveTagFromCursor", { { "pTagName", Int( entry.Text( pszName ) ) } } );
}

// A synchronous call of the callee's chunk from the end of the caller.
void CallSync( tdkit::TestGraph &graph, tdkit::Entry &caller, tdkit::Entry &callee )
{
	const int nNode = caller.NewNode();
	const int i = caller.Chunk().InstructionCount();
	caller.Chunk()
		.Add( Code::ZELTO_CALL_SYNC )
		.Chunk( callee.ChunkIndex() )
		.Dest( 0 )
		.CallInfo( graph.Builder().AddCallInfo( nNode, -1, caller.ChunkIndex(), i ) )
		.Node( nNode );
}

// "Run" with the name sName: the queue, then the name traced, then a hold of a second.
void QueueGraph( tdkit::TestGraph &graph, int nParallel, int nAllowedToWait = -1 )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int name = run.Param( "sName", "ZVAL_STRING" );
	Queue( graph, run, nParallel, nAllowedToWait );
	run.TraceValue( name );
	run.Wait( 1.0 );
}

CZeltoVariant Name( const char *pszName )
{
	CZeltoVariant value;
	value.SetString( pszName );
	return value;
}

void Arrive( IZeltoGraphInstance_TestDomain &td, const char *pszName )
{
	const CZeltoVariant name = Name( pszName );
	EXPECT_TRUE( td.CallMethodWithArgument( "Run", &name ) );
}

// Calls the methods one after another.
void CallMethods( IZeltoGraphInstance_TestDomain &td, std::initializer_list<const char *> methods )
{
	for ( const char *pszMethod : methods )
		EXPECT_TRUE( td.CallMethodByName( pszMethod, nullptr, nullptr, nullptr ) ) << pszMethod;
}

// What each of nFrames frames of a second traced.
Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames )
{
	Frames frames;
	size_t nSeen = tdkit::Trace( td ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		kit.Frames( td, 1, 1.0 );
		const std::vector<std::string> all = tdkit::Trace( td );
		frames.emplace_back( all.begin() + std::ptrdiff_t( nSeen ), all.end() );
		nSeen = all.size();
	}
	return frames;
}

std::vector<std::string> Texts( std::initializer_list<const char *> texts ) { return std::vector<std::string>( texts.begin(), texts.end() ); }

TEST( CursorQueueTrace, CursorsPassAsPlacesFreeInArrivalOrder )
{
	struct Case
	{
		const char *m_pszWhat;
		int m_nParallel;
		int m_nAllowedToWait;
		std::vector<std::string> m_AtArrival; // traced while the four arrive
		Frames m_Expected;                    // then per frame
		int m_nYielded;                       // yielded cursors once all arrived
	};
	const Case cases[] = {
		{ "one place", 1, -1, Texts( { "A" } ), { { "B" }, { "C" }, { "D" }, {} }, 4 },
		{ "two places", 2, -1, Texts( { "A", "B" } ), { { "C", "D" }, {}, {} }, 4 },
		{ "three places", 3, -1, Texts( { "A", "B", "C" } ), { { "D" }, {}, {} }, 4 },
		// No place at all: everybody waits for good, or is turned away once enough wait.
		{ "no place", 0, -1, {}, { {}, {} }, 4 },
		{ "no place, two may wait", 0, 2, {}, { {}, {} }, 2 },
		// One waiter kept: the later arrivals are turned away and never pass.
		{ "one may wait", 1, 1, Texts( { "A" } ), { { "B" }, {}, {} }, 2 },
		{ "none may wait", 1, 0, Texts( { "A" } ), { {}, {} }, 1 },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszWhat );
		tdkit::TestGraph graph;
		QueueGraph( graph, test.m_nParallel, test.m_nAllowedToWait );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		for ( const char *pszName : { "A", "B", "C", "D" } )
			Arrive( td, pszName );
		EXPECT_EQ( tdkit::Trace( td ), test.m_AtArrival );
		EXPECT_EQ( td.GetYieldedCursorCount(), test.m_nYielded );
		EXPECT_EQ( TracePerFrame( kit, td, int( test.m_Expected.size() ) ), test.m_Expected );
	}
}

// A cursor arriving while others wait goes after them.
TEST( CursorQueueTrace, ALateArrivalWaitsBehindTheCursorsAlreadyWaiting )
{
	tdkit::TestGraph graph;
	QueueGraph( graph, 1 );
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	Arrive( td, "A" );
	Arrive( td, "B" );
	kit.Frames( td, 1, 0.5 );
	Arrive( td, "C" );
	EXPECT_TRUE( tdkit::TraceIs( td, { "A" } ) );
	// B passes when A ends at 1 s, C when B ends at 2 s.
	EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "B" }, { "C" }, {} } ) );
}

// Two queues are passed in a called chunk and both tags go with the return from it, although the cursor goes on
// waiting in its entry: the cursor behind it passes both queues as soon as it returned.
TEST( CursorQueueTrace, AReturnFreesEveryQueuePassedInTheFrameLeft )
{
	tdkit::TestGraph graph;
	tdkit::Entry &run = graph.Method( "Run" );
	tdkit::Entry &section = graph.Method( "Section" );
	CallSync( graph, run, section );
	run.Trace( "back" );
	run.Wait( 5.0 );
	run.Trace( "end" );
	Queue( graph, section, 1 );
	Queue( graph, section, 1 );
	section.Trace( "in section" );
	section.Wait( 1.0 );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CallMethods( td, { "Run", "Run" } );
	EXPECT_TRUE( tdkit::TraceIs( td, { "in section" } ) );
	EXPECT_EQ( TracePerFrame( kit, td, 7 ), ( Frames{ { "back", "in section" }, { "back" }, {}, {}, {}, { "end" }, { "end" } } ) );
}

// "Holder" carries the tag "door" until it removes it (or ends); "Waiter" waits for the tag.
void DoorGraph( tdkit::TestGraph &graph, Members waitMembers = {}, bool bUntag = true )
{
	tdkit::Entry &holder = graph.Method( "Holder" );
	Tag( graph, holder, "Door" );
	holder.Wait( 1.0 );
	if ( bUntag )
		Untag( graph, holder, "door" );
	holder.Trace( "holder untagged" );
	holder.Wait( 2.0 );
	holder.Trace( "holder end" );
	tdkit::Entry &waiter = graph.Method( "Waiter" );
	waiter.Trace( "waiter arrives" );
	WaitForTag( graph, waiter, "door", -1, std::move( waitMembers ) );
	waiter.Trace( "waiter through" );
	waiter.Wait( 10.0 );
}

// The wait ends when the tagged cursor gives its tag up (names compare ignoring case), although that cursor goes on;
// or when it ends; with no tagged cursor the waiter goes on in the same run.
TEST( TagWaitTrace, AWaitIsReleasedByTheTagGoingOrItsCursorEnding )
{
	{
		SCOPED_TRACE( "the tag removed" );
		tdkit::TestGraph graph;
		DoorGraph( graph );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Holder", "Waiter" } );
		EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "holder untagged", "waiter through" }, {}, { "holder end" } } ) );
	}
	{
		SCOPED_TRACE( "the tagged cursor ending" );
		tdkit::TestGraph graph;
		DoorGraph( graph, {}, false );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Holder", "Waiter" } );
		EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "holder untagged" }, {}, { "holder end", "waiter through" } } ) );
	}
	{
		SCOPED_TRACE( "no tagged cursor" );
		tdkit::TestGraph graph;
		DoorGraph( graph );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Waiter" } );
		EXPECT_TRUE( tdkit::TraceIs( td, { "waiter arrives", "waiter through" } ) );
	}
}

// The tag is its name and its value: a tag of another value holds nobody up, an equal value (an int given where the
// tag holds a float, here) does.
TEST( TagWaitTrace, TagsOfOtherValuesHoldNobodyUp )
{
	struct Case
	{
		int m_nHeld, m_nWaited;
		bool m_bWaits;
	};
	for ( const Case &test : { Case{ 5, 5, true }, Case{ 5, 6, false } } )
	{
		SCOPED_TRACE( std::to_string( test.m_nHeld ) + " held, " + std::to_string( test.m_nWaited ) + " waited for" );
		tdkit::TestGraph graph;
		tdkit::Entry &holder = graph.Method( "Holder" );
		Tag( graph, holder, "door", holder.Float( test.m_nHeld ) );
		holder.Wait( 1.0 );
		tdkit::Entry &waiter = graph.Method( "Waiter" );
		WaitForTag( graph, waiter, "DOOR", waiter.Int( test.m_nWaited ), {} );
		waiter.Trace( "through" );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Holder", "Waiter" } );
		EXPECT_EQ( TracePerFrame( kit, td, 1 ), test.m_bWaits ? Frames{ { "through" } } : Frames{ {} } );
		EXPECT_EQ( tdkit::Trace( td ), Texts( { "through" } ) );
	}
}

// A waiter that takes the tag when it goes on holds up the next waiter for as long as it carries it (not only for the
// frame it took it in: the tag is not scoped).
TEST( TagWaitTrace, AWaiterThatTagsItselfHoldsUpTheNextOne )
{
	tdkit::TestGraph graph;
	tdkit::Entry &holder = graph.Method( "Holder" );
	Tag( graph, holder, "door" );
	holder.Wait( 1.0 );
	tdkit::Entry &section = graph.Method( "Section" );
	WaitForTag( graph, section, "door", -1, { { "m_bTagSelfWhenComplete", graphkit::Bool( true ) } }, false );
	tdkit::Entry &waiter = graph.Method( "Waiter" );
	CallSync( graph, waiter, section );
	waiter.Trace( "through" );
	waiter.Wait( 2.0 );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	CallMethods( td, { "Holder", "Waiter", "Waiter" } );
	// The first waiter goes on when the holder ends at 1 s, the second when the first ends at 3 s.
	EXPECT_EQ( TracePerFrame( kit, td, 4 ), ( Frames{ { "through" }, {}, { "through" }, {} } ) );
}

// "Holder" carries "door" and waits 2 s; "Tagged" carries "door" too and enters the kill cell; "Plain" enters it
// untagged. The kill cell's waiters go on by leaving the called chunk.
void KillGraph( tdkit::TestGraph &graph, const char *pszPriority )
{
	tdkit::Entry &holder = graph.Method( "Holder" );
	Tag( graph, holder, "door" );
	holder.Wait( 2.0 );
	holder.Trace( "holder end" );
	tdkit::Entry &kill = graph.Method( "Kill" );
	WaitForTag( graph, kill, "door", -1, { { "m_nDesiredKillPriority", Text( pszPriority ) } }, false );
	tdkit::Entry &tagged = graph.Method( "Tagged" );
	Tag( graph, tagged, "door" );
	CallSync( graph, tagged, kill );
	tagged.Trace( "tagged through" );
	tdkit::Entry &plain = graph.Method( "Plain" );
	CallSync( graph, plain, kill );
	plain.Trace( "plain through" );
}

// A hard kill ends the tagged waiting cursors inside the Wait, so the arriving cursor goes on at once; a kill on
// success lets them finish their wait and end Canceled, and the arriving cursor waits for that. Cursors already
// waiting at the same node are spared.
TEST( TagWaitTrace, KillsOnArrivalAtEachPriority )
{
	{
		SCOPED_TRACE( "HardCancel" );
		tdkit::TestGraph graph;
		KillGraph( graph, "HardCancel" );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Holder", "Plain" } );
		EXPECT_TRUE( tdkit::TraceIs( td, { "plain through" } ) );
		EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
		EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ {}, {}, {} } ) );
	}
	{
		SCOPED_TRACE( "CancelOnSucceeded" );
		tdkit::TestGraph graph;
		KillGraph( graph, "CancelOnSucceeded" );
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		CallMethods( td, { "Holder", "Tagged" } );
		// The second arrival spares the tagged cursor waiting at the node (a kill on success would end it when it
		// goes on) and waits for it and the holder.
		CallMethods( td, { "Plain" } );
		EXPECT_EQ( td.GetYieldedCursorCount(), 3 );
		EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ {}, { "tagged through", "plain through" }, {} } ) );
	}
}

// The queue graph whose arrivals carry their name as a tag, by which "Kill" (sName) cancels them.
void NamedQueueGraph( tdkit::TestGraph &graph )
{
	tdkit::Entry &run = graph.Method( "Run" );
	const int name = run.Param( "sName", "ZVAL_STRING" );
	Library( graph, run, "CZeltoCursorFuncs::TagCursor", { { "pTagName", Int( name ) } } );
	Queue( graph, run, 1 );
	run.TraceValue( name );
	run.Wait( 1.0 );
	tdkit::Entry &kill = graph.Method( "Kill" );
	Library( graph, kill, "CZeltoCursorFuncs::KillCursorsWithTag", { { "pTagName", Int( kill.Param( "sName", "ZVAL_STRING" ) ) } } );
}

// Cancelling a waiter ends it (Canceled) and touches neither the tagged cursors nor the other waiters.
TEST( TagWaitTrace, ACanceledWaiterEndsAndTheOthersGoOn )
{
	tdkit::TestGraph graph;
	NamedQueueGraph( graph );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	for ( const char *pszName : { "A", "B", "C" } )
		Arrive( td, pszName );
	const CZeltoVariant b = Name( "B" );
	EXPECT_TRUE( td.CallMethodWithArgument( "Kill", &b ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 2 );
	EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "C" }, {}, {} } ) );
	EXPECT_EQ( tdkit::Trace( td ), Texts( { "A", "C" } ) );
}

// A place freed by a cursor ending from another flow goes to whoever checks first: a cursor arriving before the
// waiters' notifications have run passes ahead of them.
TEST( CursorQueueTrace, AnArrivalBeforeTheWaitersAreToldPassesAhead )
{
	tdkit::TestGraph graph;
	NamedQueueGraph( graph );

	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
	Arrive( td, "A" );
	Arrive( td, "B" );
	const CZeltoVariant a = Name( "A" );
	EXPECT_TRUE( td.CallMethodWithArgument( "Kill", &a ) );
	Arrive( td, "C" );
	EXPECT_TRUE( tdkit::TraceIs( td, { "A", "C" } ) );
	EXPECT_EQ( TracePerFrame( kit, td, 3 ), ( Frames{ { "B" }, {}, {} } ) );
}

// ---- Saved and restored mid-wait ----

using ToSavePoint = std::function<void( tdkit::TestDomainKit &, IZeltoGraphInstance_TestDomain & )>;

CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td ) { return *dynamic_cast<CBaseZeltoGraphInstance *>( &td ); }

// A fresh test-domain instance restored from the document on the stepped clock at flClockTime (the wake times
// become delays against it).
std::unique_ptr<CBaseZeltoGraphInstance> Restore( graphdef_testing::CDocument &document, double flClockTime )
{
	std::unique_ptr<CBaseZeltoGraphInstance> pFresh( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
	IZeltoGraphInstance_TestDomain &td = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh.get() );
	td.SetQuietTracepoints();
	td.SetExplicitTimeStepping( true );
	td.SetExplicitClockTime( flClockTime );
	EXPECT_EQ( tdkit::RestoreInstance( *pFresh, document.Root() ), "" );
	EXPECT_TRUE( pFresh->IsInitialized() );
	return pFresh;
}

// Runs the scenario to its save point on an instance, then steps nFrames frames of a second: what each frame traced.
// With bRestore, the instance is saved at the save point and destroyed, and a fresh one restored from the document
// steps on.
Frames TraceAfterSavePoint( tdkit::TestGraph &graph, const ToSavePoint &toSavePoint, int nFrames, bool bRestore )
{
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain *pInstance = &kit.Create( graph );
	toSavePoint( kit, *pInstance );
	std::unique_ptr<CBaseZeltoGraphInstance> pRestored;
	if ( bRestore )
	{
		EXPECT_GT( pInstance->GetYieldedCursorCount(), 0 ) << "the save point must have cursors waiting";
		graphdef_testing::CDocument document;
		tdkit::SaveInstance( Base( *pInstance ), document );
		const double flSaveTime = ZeltoGetExplicitTestTime();
		kit.Destroy( *pInstance );
		pRestored = Restore( document, flSaveTime );
		pInstance = ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pRestored.get() );
		// Saved again before it moves, it gives the same document.
		graphdef_testing::CDocument again;
		tdkit::SaveInstance( Base( *pInstance ), again );
		EXPECT_TRUE( document.Root()->IsEqual( again.Root() ) ) << document.Describe() << "\n---\n" << again.Describe();
	}
	return TracePerFrame( kit, *pInstance, nFrames );
}

// The first table below the node (itself included) that has the member.
const Orvane3 *FindTableWith( const Orvane3 *pNode, const char *pszMember )
{
	if ( pNode->IsTable() && pNode->FindMember( COV3MemberName::FromText( pszMember ) ) )
		return pNode;
	const int nCount = pNode->IsTable() ? pNode->GetMemberCount() : pNode->IsArray() ? pNode->GetArrayCount() : 0;
	for ( int i = 0; i < nCount; ++i )
	{
		const Orvane3 *pChild = pNode->IsTable() ? pNode->GetMemberNode( i ) : const_cast<Orvane3 *>( pNode )->GetArrayElement( i );
		if ( const Orvane3 *pFound = pChild ? FindTableWith( pChild, pszMember ) : nullptr )
			return pFound;
	}
	return nullptr;
}

void ExpectTheSameTraceWhenRestored( tdkit::TestGraph &graph, const ToSavePoint &toSavePoint, const Frames &expected )
{
	EXPECT_EQ( TraceAfterSavePoint( graph, toSavePoint, int( expected.size() ), false ), expected ) << "uninterrupted";
	EXPECT_EQ( TraceAfterSavePoint( graph, toSavePoint, int( expected.size() ), true ), expected ) << "restored";
}

TEST( TagWaitTrace, QueuesSavedAndRestoredWhileCursorsWaitGoOnAsBefore )
{
	for ( int nParallel : { 1, 2 } )
	{
		SCOPED_TRACE( std::to_string( nParallel ) + " places" );
		tdkit::TestGraph graph;
		QueueGraph( graph, nParallel );
		const auto toSavePoint = []( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td ) {
			for ( const char *pszName : { "A", "B", "C", "D" } )
				Arrive( td, pszName );
			kit.Frames( td, 1, 0.5 );
		};
		ExpectTheSameTraceWhenRestored( graph, toSavePoint, nParallel == 1 ? Frames{ { "B" }, { "C" }, { "D" }, {} } : Frames{ { "C", "D" }, {} } );
	}
}

TEST( TagWaitTrace, TagWaitsSavedAndRestoredWhileCursorsWaitGoOnAsBefore )
{
	{
		SCOPED_TRACE( "released by the tag going" );
		tdkit::TestGraph graph;
		DoorGraph( graph );
		const auto toSavePoint = []( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td ) {
			CallMethods( td, { "Holder", "Waiter", "Waiter" } );
			kit.Frames( td, 1, 0.5 );
		};
		ExpectTheSameTraceWhenRestored( graph, toSavePoint, { { "holder untagged", "waiter through", "waiter through" }, {}, { "holder end" } } );
	}
	{
		SCOPED_TRACE( "a waiter that tags itself, and a tag with a value" );
		tdkit::TestGraph graph;
		tdkit::Entry &holder = graph.Method( "Holder" );
		Tag( graph, holder, "door", holder.Int( 7 ) );
		holder.Wait( 1.0 );
		// The same name without the value: no waiter waits for it.
		tdkit::Entry &other = graph.Method( "Other" );
		Tag( graph, other, "door" );
		other.Wait( 3.0 );
		other.Trace( "other end" );
		tdkit::Entry &waiter = graph.Method( "Waiter" );
		WaitForTag( graph, waiter, "door", waiter.Int( 7 ), { { "m_bTagSelfWhenComplete", graphkit::Bool( true ) } } );
		waiter.Trace( "through" );
		waiter.Wait( 1.0 );
		const auto toSavePoint = []( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td ) {
			CallMethods( td, { "Holder", "Other", "Waiter", "Waiter" } );
			kit.Frames( td, 1, 0.5 );
		};
		ExpectTheSameTraceWhenRestored( graph, toSavePoint, { { "through" }, { "through" }, { "other end" } } );

		// A waiter's state in the document: the name, and the value in its typed form.
		tdkit::TestDomainKit kit;
		IZeltoGraphInstance_TestDomain &td = kit.Create( graph );
		toSavePoint( kit, td );
		graphdef_testing::CDocument document;
		tdkit::SaveInstance( Base( td ), document );
		const Orvane3 *pState = FindTableWith( document.Root(), "m_TagName" );
		ASSERT_NE( pState, nullptr ) << document.Describe();
		EXPECT_EQ( celltest::MemberNames( *pState ), Texts( { "m_TagName", "m_TagValue" } ) );
		EXPECT_STREQ( pState->FindMember( COV3MemberName::FromText( "m_TagName" ) )->GetString(), "door" );
		Orvane3 *pValue = pState->FindMember( COV3MemberName::FromText( "m_TagValue" ) );
		ASSERT_TRUE( pValue->IsArray() && pValue->GetArrayCount() == 2 ) << document.Describe();
		EXPECT_STREQ( pValue->GetArrayElement( 0 )->GetString(), "ZVAL_INT" );
		EXPECT_EQ( pValue->GetArrayElement( 1 )->GetInt(), 7 );
	}
}

} // namespace
