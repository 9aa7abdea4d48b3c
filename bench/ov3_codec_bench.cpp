// The document text codec against RapidJSON: decoding and encoding one 10 MB document of mixed tables, arrays,
// numbers and texts, and the same content as JSON parsed into and written from a RapidJSON DOM.
//
// Each iteration handles the whole document once, so the time per iteration compares the two directly; the byte
// rates are each side's own text (the JSON text is a little smaller: it carries no subtypes or packed kinds).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/documents/ov3.h"
#include "hash_collisions.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"

namespace
{

constexpr size_t kTargetBytes = 10u << 20;

const char *const kClasses[] = { "prop_physics", "info_target", "light_spot", "trigger_multiple", "func_door", "npc_generic", "path_track" };
const char *const kWords[] = { "alpha", "bravo", "delta", "echo", "lima", "oscar", "tango", "zulu", "quick", "brown", "fox", "over", "lazy", "dog" };

// One entity record: ints, doubles, a float vector, a colour, texts, a tag list, a property table and children.
void BuildEntity( Orvane3 *p, int nId, std::mt19937 &random )
{
	auto member = [ p ]( const char *pName ) { return p->InsertMember( COV3MemberName::FromText( pName ) ); };
	std::uniform_real_distribution<float> coord( -4096.0f, 4096.0f );
	member( "m_nId" )->SetInt64( nId );
	char szName[ 32 ];
	snprintf( szName, sizeof( szName ), "entity_%d", nId );
	member( "m_Name" )->SetString( szName );
	member( "m_ClassName" )->SetString( kClasses[ random() % 7 ] );
	const float position[ 3 ] = { coord( random ), coord( random ), coord( random ) };
	member( "m_vPosition" )->SetFloat32Array( 3, position );
	const float angles[ 3 ] = { float( random() % 360 ), float( random() % 360 ), 0.0f };
	member( "m_vAngles" )->SetFloat32Array( 3, angles );
	const uint8_t color[ 4 ] = { uint8_t( random() ), uint8_t( random() ), uint8_t( random() ), 255 };
	member( "m_Color" )->SetUInt8Array( 4, color, OV3_SUBTYPE_ARRAY_COLOR );
	member( "m_flHealth" )->SetDouble( double( random() % 100000 ) / 7.0 );
	member( "m_nFlags" )->SetUInt64( random() );
	member( "m_bEnabled" )->SetBool( random() & 1 );
	Orvane3 *pTags = member( "m_Tags" );
	pTags->SetArrayCount( 0 );
	for ( int i = int( random() % 5 ); i > 0; --i )
		pTags->ArrayAddToTail()->SetString( kWords[ random() % 14 ] );
	Orvane3 *pProperties = member( "m_Properties" );
	pProperties->MakeEmptyTable();
	for ( int i = 3 + int( random() % 6 ); i > 0; --i )
	{
		char szKey[ 24 ];
		snprintf( szKey, sizeof( szKey ), "property_%u", unsigned( random() % 40 ) );
		Orvane3 *pValue = pProperties->InsertMember( COV3MemberName::FromText( szKey ) );
		switch ( random() % 3 )
		{
		case 0:
			pValue->SetInt64( int64_t( random() % 2000000 ) - 1000000 );
			break;
		case 1:
			pValue->SetDouble( double( int( random() % 100000 ) ) / 1000.0 );
			break;
		default:
			pValue->SetString( kWords[ random() % 14 ] );
			break;
		}
	}
	Orvane3 *pChildren = member( "m_Children" );
	pChildren->SetArrayCount( 0 );
	for ( int i = int( random() % 4 ); i > 0; --i )
	{
		Orvane3 *pChild = pChildren->ArrayAddToTail();
		pChild->InsertMember( COV3MemberName::FromText( "m_nTarget" ) )->SetInt64( int64_t( random() % 100000 ) );
		pChild->InsertMember( COV3MemberName::FromText( "m_flWeight" ) )->SetDouble( double( random() % 1000 ) / 1000.0 );
		pChild->InsertMember( COV3MemberName::FromText( "m_Label" ) )->SetString( kWords[ random() % 14 ] );
	}
	std::string description;
	for ( int i = 4 + int( random() % 10 ); i > 0; --i )
	{
		description += kWords[ random() % 14 ];
		description += ' ';
	}
	member( "m_Description" )->SetString( description.c_str() );
}

void ToJson( const Orvane3 *p, rapidjson::Value &out, rapidjson::Document::AllocatorType &allocator )
{
	switch ( p->GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		out.SetBool( p->GetBool() );
		break;
	case OV3_BASIC_INT:
		out.SetInt64( p->GetInt64() );
		break;
	case OV3_BASIC_UINT:
		out.SetUint64( p->GetPayload() );
		break;
	case OV3_BASIC_DOUBLE:
		out.SetDouble( p->GetDouble() );
		break;
	case OV3_BASIC_STRING:
		out.SetString( p->GetString(), allocator );
		break;
	case OV3_BASIC_ARRAY:
		out.SetArray();
		if ( p->IsPackedArray() )
		{
			// Packed kinds as plain number lists (floats widened as element access would).
			uint32_t nSize = 0;
			uint8_t nSubtype = 0;
			const uint8_t *pValues = static_cast<const uint8_t *>( p->GetPackedArrayData( &nSize, &nSubtype ) );
			for ( uint32_t i = 0; i < p->GetPackedCount(); ++i )
			{
				rapidjson::Value v;
				if ( p->GetType() == OV3_TYPE_ARRAY_FLOAT32 )
				{
					float f;
					memcpy( &f, pValues + 4 * i, 4 );
					v.SetDouble( f );
				}
				else
				{
					v.SetUint( pValues[ i ] );
				}
				out.PushBack( v, allocator );
			}
		}
		else
		{
			for ( int i = 0; i < p->GetArrayCount(); ++i )
			{
				rapidjson::Value v;
				ToJson( p->GetArrayStorage()->Element( i ), v, allocator );
				out.PushBack( v, allocator );
			}
		}
		break;
	case OV3_BASIC_TABLE:
		out.SetObject();
		for ( int i = 0; i < p->GetMemberCount(); ++i )
		{
			rapidjson::Value name( p->GetMemberNameText( i ), allocator );
			rapidjson::Value v;
			ToJson( p->GetMemberNode( i ), v, allocator );
			out.AddMember( name, v, allocator );
		}
		break;
	default:
		out.SetNull();
		break;
	}
}

// The document, its text and its JSON, built once.
struct Corpus_t
{
	COV3Arena m_Arena;
	std::string m_Text;
	rapidjson::Document m_Json;
	std::string m_JsonText;

	Corpus_t()
	{
		std::mt19937 random( 1234 );
		Orvane3 *pRoot = m_Arena.Root();
		pRoot->InsertMember( COV3MemberName::FromText( "m_Name" ) )->SetString( "benchmark level" );
		pRoot->InsertMember( COV3MemberName::FromText( "m_nVersion" ) )->SetInt64( 3 );
		Orvane3 *pEntities = pRoot->InsertMember( COV3MemberName::FromText( "m_Entities" ) );
		pEntities->SetArrayCount( 0 );
		for ( int nId = 0;; ++nId )
		{
			BuildEntity( pEntities->ArrayAddToTail(), nId, random );
			if ( nId % 1000 == 999 )
			{
				CUtlBuffer text;
				SaveOV3Text( pRoot, OV3_FORMAT_GENERIC, &text );
				if ( size_t( text.TellPut() ) >= kTargetBytes )
				{
					m_Text.assign( static_cast<const char *>( text.Base() ), size_t( text.TellPut() ) );
					break;
				}
			}
		}
		ToJson( pRoot, m_Json, m_Json.GetAllocator() );
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer( buffer );
		m_Json.Accept( writer );
		m_JsonText.assign( buffer.GetString(), buffer.GetSize() );
	}
};

Corpus_t &Corpus()
{
	static Corpus_t *s_pCorpus = new Corpus_t;
	return *s_pCorpus;
}

// Each iteration decodes the whole text into a fresh arena.
void DecodeEachIteration( benchmark::State &state, const std::string &text )
{
	CUtlBuffer buffer( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	for ( auto _ : state )
	{
		COV3Arena arena;
		CBufferString error;
		if ( !LoadOV3( &arena, &error, buffer, &OV3_FORMAT_GENERIC, "bench", 0 ) )
			state.SkipWithError( error.Get() );
		benchmark::DoNotOptimize( arena.Root() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( text.size() ) );
}

void BM_Decode_OV3Text( benchmark::State &state ) { DecodeEachIteration( state, Corpus().m_Text ); }
BENCHMARK( BM_Decode_OV3Text )->Unit( benchmark::kMillisecond );

// Documents crafted to collide in the hashes a document stores, each next to a random one of the same shape and size:
// 80,000 texts of 8 bytes, 80,000 one-member tables whose member names are such texts, and one table of 32,768
// members whose tokens share their low 16 bits. Arg: shape * 2 + crafted.
std::string CraftedShape( int64_t nArg )
{
	const bool bCrafted = nArg & 1;
	const int nShape = int( nArg / 2 );
	const size_t n = nShape == 2 ? 32768 : 80000;
	std::vector<std::string> texts;
	if ( bCrafted )
	{
		texts = nShape == 2 ? testkit::NamesSharingTokenBits( n, 16 ) : testkit::TextsOfOneHash( n );
	}
	else
	{
		std::mt19937 random( 3 );
		while ( texts.size() < n )
		{
			std::string text( 8, ' ' );
			for ( char &c : text )
				c = "abcdefghijklmnopqrstuvwxyz0123456789_"[ random() % 37 ];
			texts.push_back( text );
		}
	}
	std::string body = "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n";
	body += nShape == 2 ? "{\n" : "[\n";
	for ( size_t i = 0; i < n; ++i )
	{
		if ( nShape == 0 )
			body += "\"" + texts[ i ] + "\"\n";
		else if ( nShape == 1 )
			body += "{ \"" + texts[ i ] + "\" = 1 }\n";
		else
			body += "\"" + texts[ i ] + "\" = " + std::to_string( i % 10 ) + "\n";
	}
	body += nShape == 2 ? "}\n" : "]\n";
	return body;
}

void BM_Decode_CraftedShapes( benchmark::State &state )
{
	DecodeEachIteration( state, CraftedShape( state.range( 0 ) ) );
	static const char *const kLabels[] = { "texts random", "texts of one hash", "names random", "names of one hash", "large table random",
		"large table, tokens sharing low bits" };
	state.SetLabel( kLabels[ state.range( 0 ) ] );
}
BENCHMARK( BM_Decode_CraftedShapes )->DenseRange( 0, 5 )->Unit( benchmark::kMillisecond );

template <unsigned kFlags> void BM_Decode_RapidJSON( benchmark::State &state )
{
	const std::string &json = Corpus().m_JsonText;
	for ( auto _ : state )
	{
		rapidjson::Document document;
		document.Parse<kFlags>( json.data(), json.size() );
		if ( document.HasParseError() )
			state.SkipWithError( "JSON parse error" );
		benchmark::DoNotOptimize( document );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( json.size() ) );
}
BENCHMARK_TEMPLATE( BM_Decode_RapidJSON, rapidjson::kParseDefaultFlags )->Name( "BM_Decode_RapidJSON" )->Unit( benchmark::kMillisecond );
// Exact doubles, as the document reader always gives them.
BENCHMARK_TEMPLATE( BM_Decode_RapidJSON, rapidjson::kParseFullPrecisionFlag )->Name( "BM_Decode_RapidJSON_FullPrecision" )->Unit( benchmark::kMillisecond );

// What the reader cannot go below: the same document built through the node operations the reader uses (member
// insertion with a duplicate check and a name hint, interned texts, packed setters) from an already parsed
// document, without any text to read. The reader's own cost is the difference to BM_Decode_OV3Text.
void BuildLike( const Orvane3 *pSource, Orvane3 *pNode )
{
	switch ( pSource->GetType() )
	{
	case OV3_TYPE_TABLE:
	{
		pNode->SetTypeAndSubtype( OV3_TYPE_TABLE, pSource->GetSubtype() );
		COV3Table *pTable = pNode->GetTable();
		const COV3Table *pFrom = pSource->GetTable();
		for ( uint32_t i = 0; i < pFrom->Count(); ++i )
		{
			COV3MemberName name( pFrom->Tokens()[ i ], int32_t( pFrom->NameWords()[ i ] ), pSource->GetMemberNameText( int( i ) ) );
			uint32_t nHint = 0;
			benchmark::DoNotOptimize( pTable->FindTokenIndex( name.m_nToken, nHint ) );
			BuildLike( pFrom->Nodes()[ i ], pTable->Node( pTable->InsertMember( pNode, name, false ) ) );
		}
		break;
	}
	case OV3_TYPE_ARRAY:
		pNode->SetTypeAndSubtype( OV3_TYPE_ARRAY, pSource->GetSubtype() );
		for ( int i = 0; i < pSource->GetArrayCount(); ++i )
			BuildLike( pSource->GetArrayStorage()->Element( i ), pNode->ArrayAddToTail() );
		break;
	case OV3_TYPE_INT:
		pNode->SetInt64( int64_t( pSource->GetPayload() ), pSource->GetSubtype() );
		break;
	case OV3_TYPE_UINT:
		pNode->SetUInt64( pSource->GetPayload(), pSource->GetSubtype() );
		break;
	case OV3_TYPE_DOUBLE:
		pNode->SetDouble( pSource->GetDouble(), pSource->GetSubtype() );
		break;
	case OV3_TYPE_BOOL:
		pNode->SetBool( pSource->GetBool() );
		break;
	case OV3_TYPE_STRING_INLINE:
		pNode->SetStringWithSubtype( pSource->GetString(), pSource->GetSubtype() );
		break;
	case OV3_TYPE_STRING:
	case OV3_TYPE_STRING_INTERNED:
		pNode->SetStringInterned( pSource->GetString(), pSource->GetSubtype() );
		break;
	default:
		if ( pSource->IsPackedArray() )
		{
			uint32_t nSize = 0;
			uint8_t nSubtype = 0;
			pNode->SetPackedArray( pSource->GetType(), int32_t( pSource->GetPackedCount() ), pSource->GetPackedArrayData( &nSize, &nSubtype ), pSource->GetSubtype() );
		}
		break;
	}
}

void BM_Build_SameDocumentThroughTheNodeOperations( benchmark::State &state )
{
	const std::string &text = Corpus().m_Text;
	CUtlBuffer buffer( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	COV3Arena source;
	LoadOV3( &source, nullptr, buffer, &OV3_FORMAT_GENERIC, "bench", 0 );
	for ( auto _ : state )
	{
		COV3Arena arena;
		BuildLike( source.Root(), arena.Root() );
		benchmark::DoNotOptimize( arena.Root() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( text.size() ) );
}
BENCHMARK( BM_Build_SameDocumentThroughTheNodeOperations )->Unit( benchmark::kMillisecond );

void BM_Encode_OV3Text( benchmark::State &state )
{
	Corpus_t &corpus = Corpus();
	CUtlBuffer out;
	for ( auto _ : state )
	{
		out.Clear();
		SaveOV3Text_NoHeader( corpus.m_Arena.Root(), &out );
		benchmark::DoNotOptimize( out.Base() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( out.TellPut() ) );
}
BENCHMARK( BM_Encode_OV3Text )->Unit( benchmark::kMillisecond );

void BM_Encode_RapidJSON( benchmark::State &state )
{
	Corpus_t &corpus = Corpus();
	rapidjson::StringBuffer buffer;
	for ( auto _ : state )
	{
		buffer.Clear();
		rapidjson::Writer<rapidjson::StringBuffer> writer( buffer );
		corpus.m_Json.Accept( writer );
		benchmark::DoNotOptimize( buffer.GetString() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( buffer.GetSize() ) );
}
BENCHMARK( BM_Encode_RapidJSON )->Unit( benchmark::kMillisecond );

} // namespace

BENCHMARK_MAIN();
