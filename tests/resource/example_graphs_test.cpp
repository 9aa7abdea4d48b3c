// The bundled example graphs: each document under examples/, packed into a graph resource, loads through the resource
// service and the type manager (minimal definition loading on, as `zelto dump` runs it) into a laid-out definition
// whose instructions are specialised as expected and whose debug dump is the text kept in tests/data/examples/, line
// for line.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/resource_service.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

using Code = ZeltoInstructionCode_t;

std::vector<std::string> Lines( const std::string &text )
{
	std::vector<std::string> lines;
	size_t nStart = 0;
	while ( nStart < text.size() )
	{
		const size_t nEnd = text.find( '\n', nStart );
		lines.push_back( text.substr( nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart ) );
		nStart = nEnd == std::string::npos ? text.size() : nEnd + 1;
	}
	return lines;
}

// Empty when the texts have the same lines; else the first line that differs, with its number.
std::string FirstDifference( const std::string &actual, const std::string &expected )
{
	const std::vector<std::string> a = Lines( actual ), e = Lines( expected );
	for ( size_t i = 0; i < a.size() || i < e.size(); ++i )
	{
		const std::string *pA = i < a.size() ? &a[ i ] : nullptr, *pE = i < e.size() ? &e[ i ] : nullptr;
		if ( !pA || !pE || *pA != *pE )
			return "line " + std::to_string( i + 1 ) + ":\n  dumped:   " + ( pA ? "\"" + *pA + "\"" : "(none)" ) + "\n  expected: "
				+ ( pE ? "\"" + *pE + "\"" : "(none)" );
	}
	return std::string();
}

const std::string kExamplesDir = std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/";
const std::string kDumpsDir = std::string( ZELTO_TEST_DATA_DIR ) + "/examples/";

// The instruction codes a loaded example is expected to run, chunk by chunk.
struct ExampleCase
{
	const char *m_pszName;
	std::vector<std::vector<Code>> m_Codes;
};

const ExampleCase kExamples[] = {
	{ "add_ints", { { Code::ADD_INT, Code::RETURN_VALUE } } },
	{ "accumulate",
		{ { Code::GET_CONST_INLINE_STORAGE, Code::ZELTO_CALL_SYNC, Code::GET_VAR, Code::ADD_FLOAT, Code::SET_VAR, Code::GET_VAR,
			  Code::GET_CONST_INLINE_STORAGE, Code::ADD_INT, Code::SET_VAR,
			  Code::LIBRARY_INVOKE, // CZeltoMathlib::Sqrt
			  Code::RETURN_VALUE },
			{ Code::MUL_FLOAT, Code::RETURN_VALUE } } },
};

// The module initialised with the resource service over a temporary root and its schema data installed.
class ExampleGraphs : public ::testing::Test
{
protected:
	ExampleGraphs()
	{
		ZeltoModuleStaticInit();
		m_pSystem = ZeltoGetSystemObject();
		g_pZeltoSystem = m_pSystem; // what Connect binds
		g_pResourceHandleUtils = &m_Handles;
		g_pResourceService = &m_Service;
		EXPECT_TRUE( m_Service.SetResourceRoot( m_Root.Path().c_str() ) );
		testkit::ModuleSchema();
		testkit::LogCapture quiet;
		m_pSystem->Init();
		// What Connect does for the module's loader: its bindings, the math library's among them, become known.
		ZeltoGetModuleDomainScopeLoader()->EnsureMapsBuilt();
	}
	~ExampleGraphs() override
	{
		m_pSystem->Shutdown();
		g_pResourceService = nullptr;
		g_pResourceHandleUtils = nullptr;
		g_pZeltoSystem = nullptr;
	}

	// The example's document packed as `zelto pack` packs it: one "DATA" block, resource version 0.
	void Pack( const char *pszName )
	{
		const std::string document = testkit::ReadFile( kExamplesDir + pszName + ".ov3" );
		ASSERT_FALSE( document.empty() ) << pszName;
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
		CUtlBuffer out;
		ASSERT_TRUE( ResourceFile_Write( &out, 0, &block, 1 ) );
		m_Root.Write( std::string( pszName ) + ".vzelto", std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) ) );
	}

	CZeltoSystem *m_pSystem = nullptr;
	testkit::TempDirectory m_Root;
	CResourceHandleUtils m_Handles;
	CResourceService m_Service{ m_Handles };
};

} // namespace

TEST_F( ExampleGraphs, EachLoadsSpecialisedAndDumpsItsText )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	{
		testkit::LogCapture quiet;
		m_pSystem->EnableMinimalDefinitionLoading();
	}
	for ( const ExampleCase &example : kExamples )
	{
		SCOPED_TRACE( example.m_pszName );
		Pack( example.m_pszName );
		const std::string name = std::string( example.m_pszName ) + ".vzelto";

		testkit::LogCapture log;
		std::string error;
		ResourceBinding_t *pBinding = m_Service.LoadResource( name.c_str(), &error );
		ASSERT_NE( pBinding, nullptr ) << error << "\n" << log.AllText();
		// Nothing has anything to say.
		EXPECT_EQ( log.AllText(), "" );
		const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( pBinding->m_pData );
		ASSERT_NE( pDef, nullptr );
		EXPECT_EQ( pDef->m_nLoaderScopeIndex, ZELTO_DOMAIN_SCOPE_MODULE ) << "the domain exists nowhere: the module's loader stands in";

		ASSERT_EQ( size_t( pDef->m_Chunks.Count() ), example.m_Codes.size() );
		for ( size_t c = 0; c < example.m_Codes.size(); ++c )
		{
			const CZelto_Chunk &chunk = *pDef->m_Chunks[ int( c ) ];
			ASSERT_EQ( size_t( chunk.m_Instructions.Count() ), example.m_Codes[ c ].size() ) << "chunk " << c;
			for ( size_t i = 0; i < example.m_Codes[ c ].size(); ++i )
				EXPECT_EQ( int( chunk.m_Instructions[ int( i ) ].m_nCode ), int( example.m_Codes[ c ][ i ] ) ) << "C" << c << ":I" << i;
		}

		log.Clear();
		pDef->DebugPrint();
		const std::string expected = testkit::ReadFile( kDumpsDir + example.m_pszName + ".dump" );
		ASSERT_FALSE( expected.empty() );
		const std::string dumped = log.AllText();
		EXPECT_EQ( FirstDifference( dumped, expected ), "" ) << dumped;
		EXPECT_EQ( dumped, expected ) << "the same lines, and the same line ends";

		m_Service.ReleaseResource( pBinding );
	}
}
