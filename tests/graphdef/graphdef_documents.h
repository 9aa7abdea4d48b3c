// Documents for the graph-definition tests: a compact builder of document trees, a one-line description of a node
// to compare against, a listener that collects reports, and saving and loading one record through fresh contexts.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/documents/ov3.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "testkit.h"

namespace graphdef_testing
{

// A document value to build: Null(), Bool( b ), Int( n ), Text( "x" ), Blob( "bytes" ), Array( { ... } ), Table( { { "name", v }, ... } ).
struct Doc
{
	enum Kind_t
	{
		NUL,
		BOOL,
		INT,
		UINT,
		DOUBLE,
		TEXT,
		BLOB,
		ARRAY,
		TABLE
	} m_nKind = NUL;
	int64_t m_nInt = 0;
	double m_flDouble = 0.0;
	uint8_t m_nSubtype = 0;
	std::string m_Text;
	std::vector<Doc> m_Elements;
	std::vector<std::pair<std::string, Doc>> m_Members;
};

inline Doc Null() { return Doc(); }
inline Doc Bool( bool b )
{
	Doc d;
	d.m_nKind = Doc::BOOL;
	d.m_nInt = b;
	return d;
}
inline Doc Int( int64_t n, uint8_t nSubtype = OV3_SUBTYPE_INT32 )
{
	Doc d;
	d.m_nKind = Doc::INT;
	d.m_nInt = n;
	d.m_nSubtype = nSubtype;
	return d;
}
inline Doc UInt( uint64_t n, uint8_t nSubtype = OV3_SUBTYPE_UINT64 )
{
	Doc d;
	d.m_nKind = Doc::UINT;
	d.m_nInt = int64_t( n );
	d.m_nSubtype = nSubtype;
	return d;
}
inline Doc Double( double f )
{
	Doc d;
	d.m_nKind = Doc::DOUBLE;
	d.m_flDouble = f;
	return d;
}
inline Doc Text( const std::string &text, uint8_t nSubtype = OV3_SUBTYPE_STRING )
{
	Doc d;
	d.m_nKind = Doc::TEXT;
	d.m_Text = text;
	d.m_nSubtype = nSubtype;
	return d;
}
inline Doc Blob( const std::string &bytes )
{
	Doc d;
	d.m_nKind = Doc::BLOB;
	d.m_Text = bytes;
	return d;
}
inline Doc Array( std::vector<Doc> elements )
{
	Doc d;
	d.m_nKind = Doc::ARRAY;
	d.m_Elements = std::move( elements );
	return d;
}
inline Doc Table( std::vector<std::pair<std::string, Doc>> members )
{
	Doc d;
	d.m_nKind = Doc::TABLE;
	d.m_Members = std::move( members );
	return d;
}

inline void Write( const Doc &doc, Orvane3 *pNode )
{
	switch ( doc.m_nKind )
	{
	case Doc::NUL:
		pNode->SetNull();
		break;
	case Doc::BOOL:
		pNode->SetBool( doc.m_nInt != 0 );
		break;
	case Doc::INT:
		pNode->SetInt64( doc.m_nInt, doc.m_nSubtype );
		break;
	case Doc::UINT:
		pNode->SetUInt64( uint64_t( doc.m_nInt ), doc.m_nSubtype );
		break;
	case Doc::DOUBLE:
		pNode->SetDouble( doc.m_flDouble );
		break;
	case Doc::TEXT:
		pNode->SetStringWithSubtype( doc.m_Text.c_str(), doc.m_nSubtype );
		break;
	case Doc::BLOB:
		pNode->SetBlob( doc.m_Text.data(), doc.m_Text.size() );
		break;
	case Doc::ARRAY:
		pNode->SetArrayCount( int32_t( doc.m_Elements.size() ) );
		for ( size_t i = 0; i < doc.m_Elements.size(); ++i )
			Write( doc.m_Elements[ i ], pNode->GetArrayElement( int( i ) ) );
		break;
	case Doc::TABLE:
		pNode->MakeEmptyTable();
		for ( const auto &member : doc.m_Members )
			Write( member.second, pNode->InsertMember( COV3MemberName::FromText( member.first.c_str() ) ) );
		break;
	}
}

// One line per node: null, true, 5 (an int of subtype 20; other subtypes as 5i22), 5u, 1.5, "text" (a subtype other
// than 26 as s1"text"), [a, b], {name: value, ...} in member order.
inline std::string Describe( Orvane3 *pNode )
{
	char szBuffer[ 64 ];
	switch ( pNode->GetBasicType() )
	{
	case OV3_BASIC_NULL:
		return "null";
	case OV3_BASIC_BOOL:
		return pNode->GetBool() ? "true" : "false";
	case OV3_BASIC_INT:
		if ( pNode->GetSubtype() == OV3_SUBTYPE_INT32 )
			snprintf( szBuffer, sizeof( szBuffer ), "%" PRId64, pNode->GetInt64() );
		else
			snprintf( szBuffer, sizeof( szBuffer ), "%" PRId64 "i%d", pNode->GetInt64(), int( pNode->GetSubtype() ) );
		return szBuffer;
	case OV3_BASIC_UINT:
		snprintf( szBuffer, sizeof( szBuffer ), "%" PRIu64 "u", pNode->GetPayload() );
		return szBuffer;
	case OV3_BASIC_DOUBLE:
		snprintf( szBuffer, sizeof( szBuffer ), "%g", pNode->GetDouble() );
		return szBuffer;
	case OV3_BASIC_STRING:
	{
		std::string prefix;
		if ( pNode->GetSubtype() != OV3_SUBTYPE_STRING )
			prefix = "s" + std::to_string( pNode->GetSubtype() );
		return prefix + "\"" + pNode->GetString() + "\"";
	}
	case OV3_BASIC_ARRAY:
	{
		std::string text = "[";
		for ( int i = 0; i < pNode->GetArrayCount(); ++i )
			text += ( i ? ", " : "" ) + Describe( pNode->GetArrayElement( i ) );
		return text + "]";
	}
	case OV3_BASIC_TABLE:
	{
		std::string text = "{";
		for ( int i = 0; i < pNode->GetMemberCount(); ++i )
			text += std::string( i ? ", " : "" ) + pNode->GetMemberNameText( i ) + ": " + Describe( pNode->GetMemberNode( i ) );
		return text + "}";
	}
	default:
		return "<" + std::string( Orvane3::GetBasicTypeName( pNode->GetBasicType() ) ) + ">";
	}
}

// A document of its own arena.
class CDocument
{
public:
	explicit CDocument( const Doc &doc ) { Write( doc, m_Arena.Root() ); }
	CDocument() = default;
	Orvane3 *Root() { return m_Arena.Root(); }
	COV3Arena *Arena() { return &m_Arena; }
	std::string Describe() { return graphdef_testing::Describe( Root() ); }

private:
	COV3Arena m_Arena;
};

// Saves a record into the root of a fresh document (made an empty table) through a fresh save context.
template <typename T> std::string SaveRecord( const T &record, CDocument &document, COV3TransferSaveContext &context )
{
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	record.SaveToOV3( context );
	context.PopNode();
	return document.Describe();
}

template <typename T> std::string SaveRecord( const T &record )
{
	CDocument document;
	COV3TransferSaveContext context;
	std::string text = SaveRecord( record, document, context );
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	return text;
}

// A host's save filter that vetoes every member or none, and counts the questions.
class CTestFilter : public COV3SaveFilter
{
public:
	explicit CTestFilter( bool bVeto ) : m_bVeto( bVeto ) {}
	bool VetoSave() override
	{
		++m_nQuestions;
		return m_bVeto;
	}
	bool m_bVeto;
	int m_nQuestions = 0;
};

// Saves a record through a context carrying such a filter; the number of questions asked into *pnQuestions.
template <typename T> std::string SaveFiltered( const T &record, bool bVeto, int *pnQuestions = nullptr )
{
	CTestFilter filter( bVeto );
	CDocument document;
	COV3TransferSaveContext context;
	context.SetSaveFilter( &filter );
	std::string text = SaveRecord( record, document, context );
	if ( pnQuestions )
		*pnQuestions = filter.m_nQuestions;
	return text;
}

// Loads a record from a node through the given load context, the node pushed as its root.
template <typename T> void LoadRecord( T &record, Orvane3 *pNode, COV3TransferLoadContext &context )
{
	context.PushNode( pNode );
	record.LoadFromOV3( context );
	context.PopNode();
}

// The describing text of a record's class-defaults document.
template <typename T> std::string DescribeDefaults()
{
	const auto &defaults = T::GetOV3ClassDefaults();
	return defaults.m_pDefaults ? Describe( const_cast<Orvane3 *>( defaults.m_pDefaults ) ) : "(none)";
}

} // namespace graphdef_testing
