/*
 * Checks the error listener interface and the reporting function that feeds it. A parse error is
 * formatted into a record and then goes to the listener's OnError, to its ignored notification
 * when the mask excludes the severity, or to the log when there is no listener. Other tests fix
 * the order of the virtual members, the default location prefix built from the record and the
 * listener's overrides, and the release of the extra object a record carries.
 */
#include <cstring>
#include <string>

#include "errorcapture.h"
#include "kovo0/errorlistener.h"
#include "testkit.h"

namespace
{

// The slot of a virtual member in the Itanium ABI: its member pointer holds 1 + the byte offset in the vtable.
template <typename M> ptrdiff_t VirtualSlot( M member )
{
	// A pointer to a member function occupies two words in this ABI: the function or vtable
	// offset, then the adjustment of the this pointer. Copying the bytes is the way to read them,
	// as no cast to an integer exists.
	struct
	{
		ptrdiff_t m_nPtr;
		ptrdiff_t m_nAdjust;
	} raw;
	static_assert( sizeof( member ) == sizeof( raw ) );
	memcpy( &raw, &member, sizeof( raw ) );
	// With 8-byte pointers the second slot is at offset 8 and is stored as 9, so ( 9 - 1 ) / 8
	// gives slot 1.
	return ( raw.m_nPtr - 1 ) / ptrdiff_t( sizeof( void * ) );
}

// Separately built code calls these members by slot number. Reordering the declarations would
// still compile, but such a call would then reach the wrong function.
TEST( ErrorListener, VirtualSlotsInContractOrder )
{
	EXPECT_EQ( VirtualSlot( &IErrorListener::OnError ), 0 );
	EXPECT_EQ( VirtualSlot( &IErrorListener::FormatErrorLocation ), 1 );
	EXPECT_EQ( VirtualSlot( &IErrorListener::GetSourceName ), 2 );
	EXPECT_EQ( VirtualSlot( &IErrorListener::AppendMemberPath ), 3 );
	EXPECT_EQ( VirtualSlot( &IErrorListener::GetListenerMask ), 4 );
	EXPECT_EQ( VirtualSlot( &IErrorListener::IgnoreNotification ), 5 );
}

// A listener with a source name and a member path, to drive the default location prefix.
class PathListener : public IErrorListener
{
public:
	void OnError( const OV3ErrorInfo_t & ) override {}
	const char *GetSourceName( const OV3ErrorInfo_t & ) override { return m_pSource; }
	bool AppendMemberPath( CBufferString &text ) override
	{
		text.Append( m_pPath );
		// The result tells the caller whether a path was added, which decides if a prefix is
		// needed at all when there is no source name.
		return m_pPath[ 0 ] != 0;
	}
	// The defaults are empty strings rather than null because AppendMemberPath reads the first
	// character.
	const char *m_pSource = "";
	const char *m_pPath = "";
};

TEST( ErrorListener, DefaultLocationPrefix )
{
	struct Case
	{
		const char *pRecordFile, *pSource, *pPath;
		int nLine, nColumn;
		const char *pExpected; // after "pre:", with the separator ": "
		bool bWritten;
	};
	// A line and column alone write nothing, and the call returns false. A line without a column
	// gives "(12)", but a column brings the line along even when it is 0, as in "(0,7)". The bar
	// appears just when both a name and a path are present.
	const Case cases[] = {
		{ "", "", "", 3, 4, "pre:", false },
		{ "", "", "m_a[2]", 0, 0, "pre:m_a[2]: ", true },
		{ "f.txt", "", "", 0, 0, "pre:f.txt: ", true },
		{ "f.txt", "", "", 12, 0, "pre:f.txt(12): ", true },
		{ "f.txt", "", "", 0, 7, "pre:f.txt(0,7): ", true },
		{ "f.txt", "", "m_b", 5, 6, "pre:f.txt(5,6)|m_b: ", true },
		{ "", "source.vzelto", "m_b", 0, 0, "pre:source.vzelto|m_b: ", true }, // no file: the listener's source
		{ "f.txt", "source.vzelto", "", 0, 0, "pre:f.txt: ", true },
	};
	for ( const Case &c : cases )
	{
		PathListener listener;
		listener.m_pSource = c.pSource;
		listener.m_pPath = c.pPath;
		OV3ErrorInfo_t info;
		info.m_SourceFile.Set( c.pRecordFile );
		info.m_nLine = c.nLine;
		info.m_nColumn = c.nColumn;
		// The text starts with "pre:" to show that the location is appended and existing content
		// survives.
		CBufferString text( "pre:" );
		EXPECT_EQ( listener.FormatErrorLocation( info, text, ": " ), c.bWritten ) << c.pExpected;
		EXPECT_STREQ( text.Get(), c.pExpected );
	}

	// Without a separator, and the defaults of the other slots.
	PathListener listener;
	OV3ErrorInfo_t info;
	info.m_SourceFile.Set( "f" );
	CBufferString text;
	EXPECT_TRUE( listener.FormatErrorLocation( info, text, nullptr ) );
	EXPECT_STREQ( text.Get(), "f" );
	testkit::ErrorCapture capture;
	EXPECT_STREQ( capture.GetSourceName( info ), "" );
	EXPECT_FALSE( capture.AppendMemberPath( text ) );
	EXPECT_STREQ( text.Get(), "f" );
}

TEST( ErrorListener, ParseErrorReachesTheListenerWithItsLevel )
{
	testkit::ErrorCapture capture;
	testkit::LogCapture log;
	V_StringParseError( V_PARSE_LEVEL_ERROR, &capture, "Cast of %s loses value information (returning %s)\n", "2.5", "2" );
	V_StringParseError( V_PARSE_LEVEL_WARNING, &capture, "Pointers cannot be used as numeric values" );
	ASSERT_EQ( capture.Errors().size(), 2u );
	EXPECT_EQ( capture.Errors()[ 0 ].m_Message, "Cast of 2.5 loses value information (returning 2)\n" );
	// The two level constants arrive at the listener as the numbers 2 for an error and 10 for a
	// warning.
	EXPECT_EQ( capture.Errors()[ 0 ].m_nSeverity, 2 );
	EXPECT_EQ( capture.Errors()[ 1 ].m_nSeverity, 10 );
	for ( const testkit::CapturedError &e : capture.Errors() )
	{
		EXPECT_EQ( e.m_SourceFile, "" );
		EXPECT_EQ( e.m_nLine, 0 );
		EXPECT_EQ( e.m_nColumn, 0 );
	}
	EXPECT_TRUE( log.Records().empty() ); // nothing goes to the console when there is a listener

	// The mask decides which severities the listener wants; the rest are notified as ignored.
	capture.Clear();
	// Bit n of the mask stands for severity n, so 1 << 2 accepts 2 and excludes 10. Severity 40
	// has no bit in a 32-bit mask and is delivered rather than ignored.
	capture.SetMask( 1u << 2 );
	V_StringParseError( 10, &capture, "warning" );
	V_StringParseError( 2, &capture, "error" );
	V_StringParseError( 40, &capture, "beyond the mask" );
	ASSERT_EQ( capture.Errors().size(), 2u );
	EXPECT_EQ( capture.Errors()[ 0 ].m_Message, "error" );
	EXPECT_EQ( capture.Errors()[ 1 ].m_Message, "beyond the mask" );
	ASSERT_EQ( capture.Ignored().size(), 1u );
	EXPECT_EQ( capture.Ignored()[ 0 ].m_Message, "warning" );
}

TEST( ErrorListener, WithoutAListenerTheReportIsAWarning )
{
	testkit::LogCapture log;
	V_StringParseError( 10, nullptr, "Unsupported OV3 basic type '%s' (%d)!", "table", 9 );
	V_StringParseError( 2, nullptr, "ends in a line break\n" );
	ASSERT_EQ( log.Records().size(), 2u );
	EXPECT_EQ( log.Records()[ 0 ].m_nSeverity, LS_WARNING );
	// A line break is added when the message lacks one, and the second message shows that an
	// existing one is not doubled.
	EXPECT_EQ( log.Records()[ 0 ].m_Text, "Unsupported OV3 basic type 'table' (9)!\n" );
	EXPECT_EQ( log.Records()[ 1 ].m_Text, "ends in a line break\n" );
}

TEST( ErrorListener, RecordReleasesItsExtraObject )
{
	struct Extra : IOV3ErrorInfoExtra
	{
		// The object lives on the stack, so Release counts its calls instead of deleting anything.
		void Release() override { ++*m_pReleases; }
		int *m_pReleases;
	};
	int nReleases = 0;
	Extra extra;
	extra.m_pReleases = &nReleases;
	{
		OV3ErrorInfo_t info;
		EXPECT_EQ( info.m_nSeverity, 2 );
		EXPECT_TRUE( info.m_SourceFile.IsEmpty() );
		// The record takes over the duty to call Release, which its destructor does once at the
		// end of this scope.
		info.m_pExtra = &extra;
	}
	EXPECT_EQ( nReleases, 1 );
}

} // namespace
