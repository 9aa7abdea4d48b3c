// Variants written as their document form, for the runtime tests.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_transfer.h"
#include "graphdef/graphdef_documents.h"
#include "zelto_system/values/variant.h"

namespace runtime_testing
{

// A variant from its document form: MakeVariant( "ZVAL_INT", Int( 5 ) ).
inline CZeltoVariant MakeVariant( const char *pszType, const graphdef_testing::Doc &value )
{
	graphdef_testing::CDocument document( graphdef_testing::Array( { graphdef_testing::Text( pszType ), value } ) );
	COV3TransferLoadContext context;
	context.PushNode( document.Root() );
	CZeltoVariant variant;
	variant.LoadFromOV3( context );
	context.PopNode();
	EXPECT_EQ( variant.GetType().m_nType == ZVAL_VOID, std::string( pszType ) == "ZVAL_VOID" ) << pszType;
	return variant;
}

} // namespace runtime_testing
