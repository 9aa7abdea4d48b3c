// Input made to collide in the hashes a document stores still loads in near-linear time, and every text and member is
// found again. The time checks compare a crafted document with a random one of the same size and leave a wide margin:
// before the index was keyed, the crafted ones took hundreds of times longer.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "foundation/utlsymboltablelarge.h"
#include "hash_collisions.h"
#include "ov3_codec_support.h"

using namespace ov3test;

namespace
{

// Random 8-byte texts of the same plain bytes as the crafted ones.
std::vector<std::string> RandomTexts( size_t nCount, uint32_t nSeed )
{
	std::mt19937 random( nSeed );
	std::vector<std::string> texts;
	while ( texts.size() < nCount )
	{
		std::string text( 8, ' ' );
		for ( char &c : text )
		{
			do
				c = char( 0x20 + random() % 0x5f );
			while ( !testkit::IsPlainCollisionByte( static_cast<unsigned char>( c ) ) );
		}
		texts.push_back( text );
	}
	return texts;
}

std::string ArrayOfTexts( const std::vector<std::string> &texts )
{
	std::string body = "[\n";
	for ( const std::string &text : texts )
		body += "\"" + text + "\"\n";
	return body + "]\n";
}

std::string TableOfNames( const std::vector<std::string> &names )
{
	std::string body = "{\n";
	for ( size_t i = 0; i < names.size(); ++i )
		body += "\"" + names[ i ] + "\" = " + std::to_string( i ) + "\n";
	return body + "}\n";
}

// Many one-member tables whose member names collide (the names are interned once each, in the arena).
std::string TablesOfNames( const std::vector<std::string> &names )
{
	std::string body = "[\n";
	for ( const std::string &name : names )
		body += "{ \"" + name + "\" = 1 }\n";
	return body + "]\n";
}

double SecondsToLoad( const std::string &body, COV3Arena &arena )
{
	const auto start = std::chrono::steady_clock::now();
	const std::string error = LoadText( arena, kGenericHeader + body );
	const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
	EXPECT_EQ( error, "" );
	return elapsed.count();
}

// The crafted body loads within a generous multiple of the time of the random one (same shape and size).
void ExpectNearLinear( const std::string &crafted, const std::string &random )
{
	ASSERT_EQ( crafted.size(), random.size() );
	COV3Arena warmup;
	SecondsToLoad( random, warmup );
	COV3Arena randomArena, craftedArena;
	const double flRandom = SecondsToLoad( random, randomArena );
	const double flCrafted = SecondsToLoad( crafted, craftedArena );
	EXPECT_LT( flCrafted, 20.0 * flRandom + 0.5 ) << "crafted " << flCrafted << " s, random " << flRandom << " s";
}

} // namespace

TEST( OV3HashCollisions, TextsOfOneHashAreInternedOnceEachAndFoundAgain )
{
	const std::vector<std::string> texts = testkit::TextsOfOneHash( 3000 );
	ASSERT_EQ( texts.size(), 3000u );
	for ( const std::string &text : texts )
		ASSERT_EQ( CUtlSymbolTableLarge::HashText( text.data(), text.size() ), 0x5eed1e55u ) << text;

	CUtlSymbolTableLarge symbols;
	std::vector<const char *> stored;
	for ( size_t i = 0; i < texts.size(); ++i )
	{
		int32_t nIndex = -1;
		stored.push_back( symbols.AddString( texts[ i ].c_str(), &nIndex ) );
		ASSERT_EQ( nIndex, int32_t( i ) );
	}
	EXPECT_EQ( symbols.GetNumStrings(), 3000 );
	for ( size_t i = 0; i < texts.size(); ++i )
	{
		int32_t nIndex = -1;
		EXPECT_EQ( symbols.AddString( texts[ i ].c_str(), &nIndex ), stored[ i ] );
		EXPECT_EQ( nIndex, int32_t( i ) );
		EXPECT_EQ( symbols.Find( texts[ i ].c_str() ), int32_t( i ) );
		EXPECT_STREQ( symbols.String( int32_t( i ) ), texts[ i ].c_str() );
	}
	EXPECT_EQ( symbols.GetNumStrings(), 3000 ) << "nothing was interned twice";
	// A text of the same hash that was never added, and one that differs only in its last byte.
	const std::vector<std::string> more = testkit::TextsOfOneHash( 3001 );
	EXPECT_EQ( symbols.Find( more.back().c_str() ), -1 );
	std::string near = texts[ 2999 ];
	near.back() ^= 1;
	EXPECT_EQ( symbols.Find( near.c_str() ), -1 );
}

TEST( OV3HashCollisions, ManyTextsOfOneHashLoadNearLinearly )
{
	const size_t n = 40000; // about 440 KB of text
	const std::vector<std::string> crafted = testkit::TextsOfOneHash( n );
	ASSERT_EQ( crafted.size(), n );
	ExpectNearLinear( ArrayOfTexts( crafted ), ArrayOfTexts( RandomTexts( n, 7 ) ) );

	COV3Arena arena;
	LoadBody( arena, ArrayOfTexts( crafted ) );
	ASSERT_EQ( arena.Root()->GetArrayCount(), int( n ) );
	for ( size_t i = 0; i < n; i += 997 )
		EXPECT_EQ( arena.Root()->GetArrayElement( int( i ) )->GetString(), crafted[ i ] );
	EXPECT_EQ( arena.GetSymbolTable().GetNumStrings(), int( n ) );
}

TEST( OV3HashCollisions, MemberNamesOfOneHashLoadNearLinearly )
{
	const size_t n = 30000;
	const std::vector<std::string> crafted = testkit::TextsOfOneHash( n );
	ExpectNearLinear( TablesOfNames( crafted ), TablesOfNames( RandomTexts( n, 11 ) ) );
}

TEST( OV3HashCollisions, LargeTableOfTokensSharingTheirLowBitsLoadsNearLinearly )
{
	const size_t n = 32768;
	const std::vector<std::string> crafted = testkit::NamesSharingTokenBits( n, 16 );
	ASSERT_EQ( crafted.size(), n );
	for ( const std::string &name : crafted )
		ASSERT_EQ( MakeStringToken( name.c_str() ) & 0xffffu, 0xf491u ) << name;
	ExpectNearLinear( TableOfNames( crafted ), TableOfNames( RandomTexts( n, 13 ) ) );

	COV3Arena arena;
	LoadBody( arena, TableOfNames( crafted ) );
	const Orvane3 *pRoot = arena.Root();
	ASSERT_EQ( pRoot->GetMemberCount(), int( n ) );
	ASSERT_NE( pRoot->GetTable()->HashIndex(), nullptr );
	for ( size_t i = 0; i < n; i += 331 )
	{
		const Orvane3 *pMember = pRoot->FindMember( COV3MemberName::FromText( crafted[ i ].c_str() ) );
		ASSERT_NE( pMember, nullptr ) << crafted[ i ];
		EXPECT_EQ( pMember->GetInt64(), int64_t( i ) );
	}
}
