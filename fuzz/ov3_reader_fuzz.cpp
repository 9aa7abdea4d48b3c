// Feeds arbitrary bytes to the document reader. Inputs that do not start like a header get one, so that most of the
// effort goes into the body. Whatever loads must save, and its text must be a fixed point: save, load, save gives
// the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"

namespace
{

const char kHeader[] = "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n";

class CQuietLog : public ILoggingListener
{
public:
	void Log( const LoggingRecord_t & ) override {}
};

[[noreturn]] void Die( const char *pWhat, const std::string &detail )
{
	fprintf( stderr, "ov3_reader_fuzz: %s\n%s\n", pWhat, detail.c_str() );
	abort();
}

bool Load( COV3Arena &arena, const std::string &text, CBufferString *pError, uint32_t nFlags )
{
	CUtlBuffer buffer( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	return LoadOV3( &arena, pError, buffer, nullptr, "fuzz", nFlags );
}

std::string Save( const Orvane3 *pNode )
{
	CBufferString text, error;
	if ( !SaveOV3Text_NoHeader( pNode, &text, &error ) )
		Die( "a loaded document does not save", error.Get() );
	return std::string( text.Get(), size_t( text.Length() ) );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	std::string text( reinterpret_cast<const char *>( pData ), nSize );
	if ( nSize == 0 || pData[ 0 ] != '%' )
		text.insert( 0, kHeader );
	// The first byte also picks whether source locations are recorded.
	const uint32_t nFlags = nSize > 0 && ( pData[ 0 ] & 1 ) ? OV3_LOAD_SOURCE_LOCATIONS : 0;

	COV3Arena arena;
	CBufferString error;
	if ( !Load( arena, text, &error, nFlags ) )
	{
		if ( !arena.Root()->IsNull() )
			Die( "a failed load left a document behind", error.Get() );
		if ( error.Length() == 0 )
			Die( "a failed load gave no message", text );
		return 0;
	}
	const std::string first = Save( arena.Root() );
	COV3Arena again;
	if ( !Load( again, kHeader + first, &error, 0 ) )
		Die( "the saved text does not load", std::string( error.Get() ) + "\n" + first );
	const std::string second = Save( again.Root() );
	if ( first != second )
		Die( "save, load, save is not a fixed point", first + "\n----\n" + second );
	DebugPrintOV3( again.Root() );
	return 0;
}

// The debug print goes to the log, which a fuzzing run need not see.
extern "C" int LLVMFuzzerInitialize( int *, char *** )
{
	static CQuietLog s_Quiet;
	LoggingSystem_PushListener( &s_Quiet, false );
	return 0;
}
