// The document text codec against RapidJSON, on three documents: a 10 MB document of mixed tables, arrays, numbers
// and texts (arg 0), the generated graph resource's document (arg 1, bench_graph_document.h), and a saved instance
// with 1,000 waiting cursors (arg 2, bench_saved_instance.h). Each is decoded from and encoded to its text, and the
// same content as JSON is parsed into and written from a RapidJSON DOM.
//
// Fair by construction: every iteration handles one whole document on both sides, into a fresh arena and a fresh
// RapidJSON document (both from the same malloc, so neither side's pages are fresher); each side checks its result
// once, outside the timed part (a decode re-encodes to the same text or compares equal to the DOM it came from, an
// encode gives the expected bytes). Byte rates are each side's own text: the document text is larger than the JSON
// (it carries subtypes, packed kinds and indentation).
//
// The stages of a decode, measured apart: BM_Stage_Build replays the document through the node operations the reader
// calls (tables with the duplicate check and cached names, interned texts, packed setters, arena teardown) without
// any text; BM_Stage_Intern interns the names and texts the reader interns into a fresh symbol table; BM_Stage_Teardown
// frees a decoded document (RapidJSON: destroys its DOM). The text layer (scanning, numbers, escapes) is what the
// decode costs beyond the build.
//
// Run it on one core with the repetitions interleaved, e.g. taskset -c 3 ov3_codec_bench (the program repeats each
// benchmark 5 times in random interleaved order unless told otherwise); the summary at the end gives medians.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench_graph_document.h"
#include "bench_module.h"
#include "bench_saved_instance.h"
#include "foundation/documents/ov3.h"
#include "foundation/documents/ov3_table.h"
#include "foundation/documents/ov3_value_walk.h"
#include "foundation/utlsymboltablelarge.h"
#include "hash_collisions.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"

namespace
{

constexpr size_t kTargetBytes = 10u << 20;
constexpr int kDocuments = 3;
const char *const kDocumentNames[ kDocuments ] = { "mixed 10 MB", "graph resource", "saved instance, 1000 cursors" };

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
		if ( const OV3PackedKind_t *pKind = OV3GetPackedKind( p->GetType() ) )
		{
			// Packed kinds as plain number lists (floats widened as element access would).
			const void *pValues = p->GetPackedArrayData( nullptr, nullptr );
			for ( uint32_t i = 0; i < p->GetPackedCount(); ++i )
			{
				rapidjson::Value v;
				OV3VisitPackedValue( *pKind, pValues, i, [ &v ]( auto value ) {
					if constexpr ( std::is_floating_point_v<decltype( value )> )
						v.SetDouble( double( value ) );
					else
						v.SetInt( int( value ) );
				} );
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

// ---- The stage replay: a document as the flat list of node operations the reader makes, in document order ----

struct BuildOp_t
{
	uint8_t m_nType;
	uint8_t m_nSubtype;
	uint8_t m_nValueFlags;
	int32_t m_nName = -1; // a member: index of its name in Replay_t::m_Names
	uint64_t m_nPayload = 0;
	const void *m_pData = nullptr; // texts, packed values, blob bytes (in the source document)
	uint64_t m_nLength = 0;        // text or blob bytes, packed values
	uint32_t m_nChildren = 0;      // members or elements that follow
};

struct ReplayName_t
{
	std::string m_Text;
	StringToken_t m_nToken;
};

struct Replay_t
{
	std::vector<BuildOp_t> m_Ops;
	std::vector<ReplayName_t> m_Names;
	std::map<std::string, int32_t> m_NameIndex;

	void Add( const Orvane3 *p, int32_t nName )
	{
		BuildOp_t op;
		op.m_nType = p->GetType();
		op.m_nSubtype = p->GetSubtype();
		op.m_nValueFlags = p->GetValueFlags();
		op.m_nName = nName;
		op.m_nPayload = p->GetPayload();
		const size_t nAt = m_Ops.size();
		m_Ops.push_back( op );
		if ( p->IsPackedArray() )
		{
			m_Ops[ nAt ].m_pData = p->GetPackedArrayData( nullptr, nullptr );
			m_Ops[ nAt ].m_nLength = p->GetPackedCount();
		}
		else if ( p->GetBasicType() == OV3_BASIC_STRING )
		{
			m_Ops[ nAt ].m_pData = p->GetString();
			m_Ops[ nAt ].m_nLength = strlen( p->GetString() );
		}
		else if ( p->GetBasicType() == OV3_BASIC_BLOB )
		{
			m_Ops[ nAt ].m_pData = p->GetBlob( &m_Ops[ nAt ].m_nLength );
		}
		else if ( p->GetType() == OV3_TYPE_ARRAY )
		{
			m_Ops[ nAt ].m_nChildren = uint32_t( p->GetArrayCount() );
			for ( int i = 0; i < p->GetArrayCount(); ++i )
				Add( p->GetArrayStorage()->Element( i ), -1 );
		}
		else if ( p->GetType() == OV3_TYPE_TABLE )
		{
			m_Ops[ nAt ].m_nChildren = uint32_t( p->GetMemberCount() );
			for ( int i = 0; i < p->GetMemberCount(); ++i )
			{
				const std::string name = p->GetMemberNameText( i );
				auto it = m_NameIndex.find( name );
				if ( it == m_NameIndex.end() )
				{
					it = m_NameIndex.emplace( name, int32_t( m_Names.size() ) ).first;
					m_Names.push_back( { name, p->GetTable()->Token( i ) } );
				}
				Add( p->GetMemberNode( i ), it->second );
			}
		}
	}
};

// Interned names seen in this build: what the reader's name cache gives it.
struct SeenName_t
{
	int32_t m_nSymbol = -1;
	const char *m_pText = nullptr;
};

// What the reader does to store op's value in pNode; returns the next op.
size_t ReplayValue( const Replay_t &replay, size_t i, Orvane3 *pNode, std::vector<SeenName_t> &seen )
{
	const BuildOp_t &op = replay.m_Ops[ i++ ];
	switch ( op.m_nType )
	{
	case OV3_TYPE_TABLE:
	{
		pNode->SetTypeAndSubtype( OV3_TYPE_TABLE, op.m_nSubtype );
		COV3Table *pTable = pNode->GetTable();
		for ( uint32_t k = 0; k < op.m_nChildren; ++k )
		{
			const ReplayName_t &name = replay.m_Names[ size_t( replay.m_Ops[ i ].m_nName ) ];
			SeenName_t &cached = seen[ size_t( replay.m_Ops[ i ].m_nName ) ];
			if ( pTable->Count() > 0 )
			{
				uint32_t nHint = 0;
				if ( pTable->FindTokenIndex( name.m_nToken, nHint ) >= 0 )
					return replay.m_Ops.size(); // a duplicate: cannot happen in a saved document
			}
			COV3MemberName member( name.m_nToken, cached.m_nSymbol, cached.m_pText ? cached.m_pText : name.m_Text.c_str() );
			const int32_t nMember = pTable->InsertMember( pNode, member, false );
			if ( !cached.m_pText && ( pTable->NameFlags()[ nMember ] & COV3Table::NAME_INTERNED ) )
				cached = { int32_t( uint32_t( pTable->NameWords()[ nMember ] ) ), pTable->GetMemberName( pNode, nMember ) };
			i = ReplayValue( replay, i, pTable->Node( nMember ), seen );
		}
		break;
	}
	case OV3_TYPE_ARRAY:
		pNode->SetTypeAndSubtype( OV3_TYPE_ARRAY, op.m_nSubtype );
		for ( uint32_t k = 0; k < op.m_nChildren; ++k )
			i = ReplayValue( replay, i, pNode->ArrayAddToTail(), seen );
		break;
	case OV3_TYPE_INT:
		pNode->SetInt64( int64_t( op.m_nPayload ), op.m_nSubtype );
		break;
	case OV3_TYPE_UINT:
		pNode->SetUInt64( op.m_nPayload, op.m_nSubtype );
		break;
	case OV3_TYPE_DOUBLE:
		pNode->SetDouble( std::bit_cast<double>( op.m_nPayload ), op.m_nSubtype );
		break;
	case OV3_TYPE_BOOL:
		pNode->SetBool( op.m_nPayload != 0 );
		pNode->SetSubtype( op.m_nSubtype );
		break;
	case OV3_TYPE_STRING:
	case OV3_TYPE_STRING_INLINE:
	case OV3_TYPE_STRING_BORROWED:
	case OV3_TYPE_STRING_INTERNED:
		if ( op.m_nLength > 7 && op.m_nLength <= 4096 )
			pNode->SetStringInterned( static_cast<const char *>( op.m_pData ), size_t( op.m_nLength ), op.m_nSubtype );
		else
			pNode->SetStringWithSubtype( static_cast<const char *>( op.m_pData ), size_t( op.m_nLength ), op.m_nSubtype );
		break;
	case OV3_TYPE_BLOB:
	case OV3_TYPE_BLOB_EXTERNAL:
		pNode->SetBlob( op.m_pData, op.m_nLength, op.m_nSubtype );
		break;
	default:
		if ( OV3GetPackedKind( op.m_nType ) )
			pNode->SetPackedArray( op.m_nType, int32_t( op.m_nLength ), op.m_pData, op.m_nSubtype );
		else
			pNode->SetTypeAndSubtype( op.m_nType, op.m_nSubtype );
		break;
	}
	if ( op.m_nValueFlags )
		pNode->SetValueFlags( op.m_nValueFlags );
	return i;
}

// ---- The documents ----

// A document, its text, its canonical body (what an encode writes), its JSON and the replay, made once.
struct Corpus_t
{
	COV3Arena m_Arena;
	std::string m_Text;
	std::string m_Body;
	rapidjson::Document m_Json;
	std::string m_JsonText;
	Replay_t m_Replay;
	bool m_bReady = false;

	// From the source document in m_Arena (m_Text set when the document comes as a text).
	void Finish()
	{
		if ( m_Text.empty() )
		{
			CUtlBuffer text;
			SaveOV3Text( m_Arena.Root(), OV3_FORMAT_GENERIC, &text );
			m_Text.assign( static_cast<const char *>( text.Base() ), size_t( text.TellPut() ) );
		}
		CUtlBuffer body;
		m_bReady = SaveOV3Text_NoHeader( m_Arena.Root(), &body );
		m_Body.assign( static_cast<const char *>( body.Base() ), size_t( body.TellPut() ) );
		ToJson( m_Arena.Root(), m_Json, m_Json.GetAllocator() );
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer( buffer );
		m_Json.Accept( writer );
		m_JsonText.assign( buffer.GetString(), buffer.GetSize() );
		m_Replay.Add( m_Arena.Root(), -1 );
	}
};

void MakeMixed( Corpus_t &corpus )
{
	std::mt19937 random( 1234 );
	Orvane3 *pRoot = corpus.m_Arena.Root();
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
				break;
		}
	}
}

Corpus_t *g_pCorpora[ kDocuments ] = {};

Corpus_t &Corpus( int64_t nDocument ) { return *g_pCorpora[ nDocument ]; }

void MakeCorpora( COV3Arena &savedInstance )
{
	for ( Corpus_t *&pCorpus : g_pCorpora )
		pCorpus = new Corpus_t;
	MakeMixed( *g_pCorpora[ 0 ] );
	// The graph document as the tool chain writes it (records on one line each) is what a resource holds.
	g_pCorpora[ 1 ]->m_Text = bench::GraphDocument();
	CUtlBuffer graph( g_pCorpora[ 1 ]->m_Text.data(), int( g_pCorpora[ 1 ]->m_Text.size() ), CUtlBuffer::READ_ONLY );
	LoadOV3( &g_pCorpora[ 1 ]->m_Arena, nullptr, graph, nullptr, "graph", 0 );
	g_pCorpora[ 2 ]->m_Arena.Root()->CopyFrom( savedInstance.Root() );
	for ( Corpus_t *pCorpus : g_pCorpora )
		pCorpus->Finish();
}

// ---- Decode ----

std::string Encoded( const Orvane3 *pRoot )
{
	CUtlBuffer out;
	SaveOV3Text_NoHeader( pRoot, &out );
	return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
}

// Each iteration decodes the whole text into a fresh arena; the first result must encode to the source's body.
void DecodeEachIteration( benchmark::State &state, const std::string &text, const std::string *pBody )
{
	CUtlBuffer buffer( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	bool bChecked = pBody == nullptr;
	for ( auto _ : state )
	{
		COV3Arena arena;
		CBufferString error;
		if ( !LoadOV3( &arena, &error, buffer, nullptr, "bench", 0 ) )
			state.SkipWithError( error.Get() );
		benchmark::DoNotOptimize( arena.Root() );
		if ( !bChecked )
		{
			state.PauseTiming();
			if ( Encoded( arena.Root() ) != *pBody )
				state.SkipWithError( "the decoded document differs from its source" );
			bChecked = true;
			state.ResumeTiming();
		}
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( text.size() ) );
}

void BM_Decode_OV3Text( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	DecodeEachIteration( state, corpus.m_Text, &corpus.m_Body );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Decode_OV3Text )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );

template <unsigned kFlags> void BM_Decode_RapidJSON( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	const std::string &json = corpus.m_JsonText;
	bool bChecked = false;
	for ( auto _ : state )
	{
		rapidjson::Document document;
		document.Parse<kFlags>( json.c_str() );
		if ( document.HasParseError() )
			state.SkipWithError( "JSON parse error" );
		benchmark::DoNotOptimize( document );
		if ( !bChecked )
		{
			state.PauseTiming();
			// Default precision may round a double a bit off: that variant is checked for its shape only.
			const bool bSame = kFlags & rapidjson::kParseFullPrecisionFlag
								   ? document == corpus.m_Json
								   : document.IsObject() && corpus.m_Json.IsObject() && document.MemberCount() == corpus.m_Json.MemberCount();
			if ( !bSame )
				state.SkipWithError( "the parsed JSON differs from its source" );
			bChecked = true;
			state.ResumeTiming();
		}
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( json.size() ) );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK_TEMPLATE( BM_Decode_RapidJSON, rapidjson::kParseDefaultFlags )->Name( "BM_Decode_RapidJSON" )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );
// Exact doubles, as the document reader always gives them.
BENCHMARK_TEMPLATE( BM_Decode_RapidJSON, rapidjson::kParseFullPrecisionFlag )
	->Name( "BM_Decode_RapidJSON_FullPrecision" )
	->DenseRange( 0, kDocuments - 1 )
	->Unit( benchmark::kMillisecond );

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
	DecodeEachIteration( state, CraftedShape( state.range( 0 ) ), nullptr );
	static const char *const kLabels[] = { "texts random", "texts of one hash", "names random", "names of one hash", "large table random",
		"large table, tokens sharing low bits" };
	state.SetLabel( kLabels[ state.range( 0 ) ] );
}
BENCHMARK( BM_Decode_CraftedShapes )->DenseRange( 0, 5 )->Unit( benchmark::kMillisecond );

// ---- Stages ----

void BM_Stage_Build( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	const Replay_t &replay = corpus.m_Replay;
	std::vector<SeenName_t> seen( replay.m_Names.size() );
	for ( auto _ : state )
	{
		std::fill( seen.begin(), seen.end(), SeenName_t() );
		COV3Arena arena;
		if ( ReplayValue( replay, 0, arena.Root(), seen ) != replay.m_Ops.size() )
			state.SkipWithError( "the replay went wrong" );
		benchmark::DoNotOptimize( arena.Root() );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( corpus.m_Text.size() ) );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Stage_Build )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );

void BM_Stage_Intern( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	const Replay_t &replay = corpus.m_Replay;
	for ( auto _ : state )
	{
		CUtlSymbolTableLarge symbols;
		int32_t nIndex = -1;
		for ( const ReplayName_t &name : replay.m_Names )
			symbols.AddString( name.m_Text.data(), name.m_Text.size(), &nIndex );
		for ( const BuildOp_t &op : replay.m_Ops )
		{
			if ( ( op.m_nType & 0xf ) == OV3_BASIC_STRING && op.m_nLength > 7 && op.m_nLength <= 4096 )
				symbols.AddString( static_cast<const char *>( op.m_pData ), size_t( op.m_nLength ), &nIndex );
		}
		benchmark::DoNotOptimize( nIndex );
	}
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( corpus.m_Text.size() ) );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Stage_Intern )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );

void BM_Stage_Teardown_OV3( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	CUtlBuffer buffer( corpus.m_Text.data(), int( corpus.m_Text.size() ), CUtlBuffer::READ_ONLY );
	for ( auto _ : state )
	{
		state.PauseTiming();
		auto pArena = std::make_unique<COV3Arena>();
		if ( !LoadOV3( pArena.get(), nullptr, buffer, nullptr, "bench", 0 ) )
			state.SkipWithError( "the document did not decode" );
		state.ResumeTiming();
		pArena.reset();
	}
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
// Each iteration decodes untimed before the timed teardown; a fixed count keeps the untimed work bounded (the peer's
// timed part is a fraction of a millisecond, so a minimum time would take thousands of untimed parses).
constexpr int kTeardownIterations = 20;
BENCHMARK( BM_Stage_Teardown_OV3 )->DenseRange( 0, kDocuments - 1 )->Iterations( kTeardownIterations )->Unit( benchmark::kMillisecond );

void BM_Stage_Teardown_RapidJSON( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	for ( auto _ : state )
	{
		state.PauseTiming();
		auto pDocument = std::make_unique<rapidjson::Document>();
		pDocument->Parse<rapidjson::kParseFullPrecisionFlag>( corpus.m_JsonText.c_str() );
		if ( pDocument->HasParseError() )
			state.SkipWithError( "JSON parse error" );
		state.ResumeTiming();
		pDocument.reset();
	}
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Stage_Teardown_RapidJSON )->DenseRange( 0, kDocuments - 1 )->Iterations( kTeardownIterations )->Unit( benchmark::kMillisecond );

// ---- Encode ----

void BM_Encode_OV3Text( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	CUtlBuffer out;
	for ( auto _ : state )
	{
		out.Clear();
		SaveOV3Text_NoHeader( corpus.m_Arena.Root(), &out );
		benchmark::DoNotOptimize( out.Base() );
	}
	if ( size_t( out.TellPut() ) != corpus.m_Body.size() || memcmp( out.Base(), corpus.m_Body.data(), corpus.m_Body.size() ) != 0 )
		state.SkipWithError( "the encoded text differs" );
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( out.TellPut() ) );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Encode_OV3Text )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );

void BM_Encode_RapidJSON( benchmark::State &state )
{
	Corpus_t &corpus = Corpus( state.range( 0 ) );
	rapidjson::StringBuffer buffer;
	for ( auto _ : state )
	{
		buffer.Clear();
		rapidjson::Writer<rapidjson::StringBuffer> writer( buffer );
		corpus.m_Json.Accept( writer );
		benchmark::DoNotOptimize( buffer.GetString() );
	}
	if ( std::string( buffer.GetString(), buffer.GetSize() ) != corpus.m_JsonText )
		state.SkipWithError( "the written JSON differs" );
	state.SetBytesProcessed( int64_t( state.iterations() ) * int64_t( buffer.GetSize() ) );
	state.SetLabel( kDocumentNames[ state.range( 0 ) ] );
}
BENCHMARK( BM_Encode_RapidJSON )->DenseRange( 0, kDocuments - 1 )->Unit( benchmark::kMillisecond );

// ---- The summary ----

// The console output, and each benchmark's median time (or its one run's time) and byte rate for the summary.
class CSummaryReporter : public benchmark::ConsoleReporter
{
public:
	explicit CSummaryReporter( OutputOptions options ) : benchmark::ConsoleReporter( options ) {}

	struct Result_t
	{
		double m_flTime = 0.0; // per iteration, in the benchmark's unit
		double m_flBytesPerSecond = 0.0;
	};

	void ReportRuns( const std::vector<Run> &runs ) override
	{
		for ( const Run &run : runs )
		{
			if ( run.error_occurred )
				continue;
			const bool bMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
			if ( !bMedian && run.run_type != Run::RT_Iteration )
				continue;
			const std::string name = run.run_name.function_name + "/" + run.run_name.args;
			// A median replaces the single runs it sums up.
			if ( !bMedian && m_Medians.count( name ) )
				continue;
			Result_t &result = m_Results[ name ];
			result.m_flTime = run.GetAdjustedRealTime();
			const auto rate = run.counters.find( "bytes_per_second" );
			result.m_flBytesPerSecond = rate != run.counters.end() ? double( rate->second ) : 0.0;
			if ( bMedian )
				m_Medians[ name ] = true;
		}
		benchmark::ConsoleReporter::ReportRuns( runs );
	}

	const Result_t *Find( const char *pName, int nDocument ) const
	{
		const auto it = m_Results.find( std::string( pName ) + "/" + std::to_string( nDocument ) );
		return it != m_Results.end() && it->second.m_flTime > 0.0 ? &it->second : nullptr;
	}

	void PrintSummary() const
	{
		const bool bMedians = !m_Medians.empty();
		printf( "\nSummary (%s; ratios are ours / RapidJSON, time per document):\n", bMedians ? "medians of the repetitions" : "single runs" );
		for ( int d = 0; d < kDocuments; ++d )
		{
			printf( "%s:\n", kDocumentNames[ d ] );
			auto pair = [ & ]( const char *pLabel, const char *pOurs, const char *pPeer ) {
				const Result_t *pA = Find( pOurs, d );
				const Result_t *pB = Find( pPeer, d );
				if ( pA && pB )
					printf( "  %-36s %5.2fx  (%.2f ms at %.0f MB/s against %.2f ms at %.0f MB/s)\n", pLabel, pA->m_flTime / pB->m_flTime, pA->m_flTime,
						pA->m_flBytesPerSecond / 1e6, pB->m_flTime, pB->m_flBytesPerSecond / 1e6 );
			};
			pair( "decode / full-precision parse", "BM_Decode_OV3Text", "BM_Decode_RapidJSON_FullPrecision" );
			pair( "decode / default parse", "BM_Decode_OV3Text", "BM_Decode_RapidJSON" );
			pair( "encode / Writer", "BM_Encode_OV3Text", "BM_Encode_RapidJSON" );
			const Result_t *pDecode = Find( "BM_Decode_OV3Text", d );
			const Result_t *pBuild = Find( "BM_Stage_Build", d );
			const Result_t *pIntern = Find( "BM_Stage_Intern", d );
			const Result_t *pTeardown = Find( "BM_Stage_Teardown_OV3", d );
			const Result_t *pPeerTeardown = Find( "BM_Stage_Teardown_RapidJSON", d );
			if ( pDecode && pBuild && pIntern && pTeardown )
			{
				const double t = pDecode->m_flTime;
				printf( "  decode stages: text layer (scan, numbers) %.2f ms (%.0f%%), build %.2f ms (%.0f%%), of the build: intern %.2f ms (%.0f%%), "
						"teardown %.2f ms (%.0f%%; RapidJSON's %.3f ms)\n",
					t - pBuild->m_flTime, 100.0 * ( t - pBuild->m_flTime ) / t, pBuild->m_flTime, 100.0 * pBuild->m_flTime / t, pIntern->m_flTime,
					100.0 * pIntern->m_flTime / t, pTeardown->m_flTime, 100.0 * pTeardown->m_flTime / t, pPeerTeardown ? pPeerTeardown->m_flTime : 0.0 );
			}
		}
	}

private:
	std::map<std::string, Result_t> m_Results;
	std::map<std::string, bool> m_Medians;
};

bool HasFlag( int argc, char **argv, const char *pFlag )
{
	for ( int i = 1; i < argc; ++i )
	{
		if ( strncmp( argv[ i ], pFlag, strlen( pFlag ) ) == 0 )
			return true;
	}
	return false;
}

} // namespace

int main( int argc, char **argv )
{
	CBenchModule module;
	bench::SavedInstanceWorld_t world( *module.System() );
	if ( !world.m_bReady )
	{
		fprintf( stderr, "ov3_codec_bench: the saved instance did not start\n" );
		return 1;
	}
	MakeCorpora( world.m_Document );

	// Repetitions in random interleaved order unless the command line says otherwise.
	std::vector<char *> args( argv, argv + argc );
	static char szRepetitions[] = "--benchmark_repetitions=5";
	static char szInterleave[] = "--benchmark_enable_random_interleaving=true";
	if ( !HasFlag( argc, argv, "--benchmark_repetitions" ) )
		args.push_back( szRepetitions );
	if ( !HasFlag( argc, argv, "--benchmark_enable_random_interleaving" ) )
		args.push_back( szInterleave );
	int nArgs = int( args.size() );
	args.push_back( nullptr );
	benchmark::Initialize( &nArgs, args.data() );

	cpu_set_t cpus;
	if ( sched_getaffinity( 0, sizeof( cpus ), &cpus ) == 0 && CPU_COUNT( &cpus ) > 1 )
		printf( "note: not pinned to one core (run it under taskset -c N for comparable times)\n" );
	for ( int d = 0; d < kDocuments; ++d )
		printf( "document %d (%s): text %zu bytes, JSON %zu bytes\n", d, kDocumentNames[ d ], Corpus( d ).m_Text.size(), Corpus( d ).m_JsonText.size() );

	// A reporter of one's own takes its output options from here, not from the flags: colour only on a terminal.
	const bool bColor = isatty( fileno( stdout ) ) && !HasFlag( argc, argv, "--benchmark_color=false" );
	CSummaryReporter reporter( bColor ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular );
	fflush( stdout ); // the reporter writes through std::cout, the lines above and the summary through stdio
	benchmark::RunSpecifiedBenchmarks( &reporter );
	std::cout.flush();
	reporter.PrintSummary();
	benchmark::Shutdown();
	return 0;
}
