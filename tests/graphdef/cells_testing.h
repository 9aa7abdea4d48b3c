// Helpers of the cell tests: the module with its schema data installed, cell tables built in an arena, cells made
// and destroyed through their class callbacks, and the member names of a table in order.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schema_service.h"
#include "foundation/documents/ov3.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/memalloc.h"
#include "module_schema.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/cell_resolution.h"
#include "zelto_system/graphdef/graphdef_cells.h"

#if __has_include( "kovo0/ov3_file.h" )
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
#define ZELTO_TEST_DOCUMENT_ENCODING 1
#endif

namespace celltest
{

inline COV3MemberName N( const char *pText ) { return COV3MemberName::FromText( pText ); }

inline int64_t LiveBlocks()
{
	MemAllocStats_t stats;
	MemAlloc_GetStats( &stats );
	return stats.m_nLiveBlocks;
}

// The module started and its schema data installed in the process's service.
class CellsTest : public ::testing::Test
{
protected:
	CSchemaService &m_Service = testkit::ModuleSchema();
};

// A table under construction: members are added in order.
class TableBuilder
{
public:
	explicit TableBuilder( Orvane3 *pNode ) : m_pNode( pNode ) { m_pNode->MakeEmptyTable(); }

	TableBuilder &Int( const char *pName, int32_t nValue )
	{
		Add( pName )->SetInt32( nValue );
		return *this;
	}
	TableBuilder &Bool( const char *pName, bool bValue )
	{
		Add( pName )->SetBool( bValue );
		return *this;
	}
	TableBuilder &Text( const char *pName, const char *pText )
	{
		Add( pName )->SetString( pText );
		return *this;
	}
	TableBuilder &Null( const char *pName )
	{
		Add( pName );
		return *this;
	}
	// A nested table, filled by the caller.
	TableBuilder Table( const char *pName ) { return TableBuilder( Add( pName ) ); }
	Orvane3 *Add( const char *pName ) { return m_pNode->InsertMember( N( pName ) ); }
	Orvane3 *Node() const { return m_pNode; }

private:
	Orvane3 *m_pNode;
};

// A document of its own: an arena and its root.
struct Document
{
	COV3Arena m_Arena;
	Orvane3 *Root() { return m_Arena.Root(); }
	TableBuilder Cell( const char *pClassName )
	{
		TableBuilder table( Root() );
		table.Text( "_class", pClassName );
		return table;
	}
};

// The member names of a table, in order.
inline std::vector<std::string> MemberNames( const Orvane3 &table )
{
	std::vector<std::string> names;
	for ( int i = 0; i < table.GetMemberCount(); ++i )
		names.push_back( table.GetMemberNameText( i ) );
	return names;
}

// A cell made by its class callback, destroyed the way a definition destroys its cells.
template <typename T> struct CellHolder
{
	T *m_pCell;
	explicit CellHolder( const SchemaClassInfo_t &description )
		: m_pCell( reinterpret_cast<T *>( description.m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) ) )
	{
	}
	~CellHolder() { ZeltoDeleteCell( m_pCell ); }
	CellHolder( const CellHolder & ) = delete;
	CellHolder &operator=( const CellHolder & ) = delete;
	T *operator->() const { return m_pCell; }
	T &operator*() const { return *m_pCell; }
};

// A cell loaded from a table by its class name; destroyed with the holder.
struct LoadedCell
{
	CZeltoCell_Base *m_pCell = nullptr;
	~LoadedCell() { ZeltoDeleteCell( m_pCell ); }
	CZeltoCell_Base *operator->() const { return m_pCell; }
};

// Loads the cell of pTable into cell with a fresh context; returns the context's error text ("" when none).
inline std::string LoadCell( LoadedCell &cell, const Orvane3 *pTable, bool bNoDefaults = false )
{
	COV3TransferLoadContext context;
	context.m_bNoDefaults = bNoDefaults ? 1 : 0;
	LoadPolymorphicCellFromOV3( context, &cell.m_pCell, pTable );
	return context.GetErrorString();
}

// The document pSource written in the document encoding and read back into target (a copy in memory where the
// encoding is not part of the build). False, with a test failure, when either step fails.
inline bool ThroughEncoding( Orvane3 *pSource, Document &target )
{
#if ZELTO_TEST_DOCUMENT_ENCODING
	CUtlBuffer encoded;
	CBufferStringN<64> error;
	if ( !SaveOV3Text( pSource, OV3_FORMAT_VZELTO_C2, &encoded, &error ) )
	{
		ADD_FAILURE() << error.Get();
		return false;
	}
	if ( !LoadOV3( &target.m_Arena, &error, encoded, &OV3_FORMAT_VZELTO_C2, "cell", 0 ) )
	{
		ADD_FAILURE() << error.Get();
		return false;
	}
#else
	target.Root()->CopyFrom( pSource );
#endif
	return true;
}

// Saves a cell by its class name into pNode; returns the error text.
inline std::string SaveCell( const CZeltoCell_Base *pCell, Orvane3 *pNode )
{
	COV3TransferSaveContext context;
	SavePolymorphicCellToOV3( context, pNode, pCell );
	return context.GetErrorString();
}

} // namespace celltest
