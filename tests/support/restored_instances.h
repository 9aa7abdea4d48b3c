// Test-domain instances saved into documents, and restored from them on fresh instances of their domain, as a host
// saves and restores them: a test of a waiting cell saves mid-wait, restores, and steps the restored instances on.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace tdkit
{

// The instance's document (with the module's no-op transfer interfaces) into the document's root.
inline void SaveInstance( IZeltoGraphInstance_TestDomain &td, graphdef_testing::CDocument &document )
{
	COV3TransferSaveContext context;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	td.GetGraphInstance()->SaveInstanceState( context );
	context.PopNode();
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
}

// Instances saved, destroyed and restored from their documents on fresh instances of their domain, on the stepped
// clock at the time of the save (the wake times become delays against it).
class Restored
{
public:
	// Saves each instance (in order), destroys them all through the kit, then restores each in the same order.
	Restored( tdkit::TestDomainKit &kit, const std::vector<IZeltoGraphInstance_TestDomain *> &instances )
	{
		const double flSaveTime = ZeltoGetExplicitTestTime();
		std::vector<std::unique_ptr<graphdef_testing::CDocument>> documents;
		for ( IZeltoGraphInstance_TestDomain *pInstance : instances )
		{
			documents.push_back( std::make_unique<graphdef_testing::CDocument>() );
			SaveInstance( *pInstance, *documents.back() );
		}
		for ( IZeltoGraphInstance_TestDomain *pInstance : instances )
			kit.Destroy( *pInstance );
		for ( const auto &pDocument : documents )
		{
			m_Instances.emplace_back( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
			CBaseZeltoGraphInstance *pFresh = m_Instances.back().get();
			IZeltoGraphInstance_TestDomain &td = *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( pFresh );
			td.SetQuietTracepoints();
			td.SetExplicitTimeStepping( true );
			td.SetExplicitClockTime( flSaveTime );
			COV3TransferLoadContext context;
			CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
			context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
			context.PushNode( pDocument->Root() );
			pFresh->LoadInstanceState( context, false );
			context.PopNode();
			EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
			EXPECT_TRUE( pFresh->IsInitialized() );
			// Saved again before it moves, it gives the same document.
			graphdef_testing::CDocument again;
			SaveInstance( td, again );
			EXPECT_TRUE( pDocument->Root()->IsEqual( again.Root() ) ) << pDocument->Describe() << "\n---\n" << again.Describe();
		}
	}

	IZeltoGraphInstance_TestDomain &operator[]( size_t i ) { return *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( m_Instances[ i ].get() ); }

private:
	std::vector<std::unique_ptr<CBaseZeltoGraphInstance>> m_Instances;
};

} // namespace tdkit
