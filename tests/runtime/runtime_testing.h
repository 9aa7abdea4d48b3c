// Doubles for the runtime tests: an instance of a test domain over a loaded definition, the system's runtime services
// with a small instance registry and a breakpoint table, and a debugger that records what it is told and answers
// breaks from a script.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/variant_testing.h"
#include "support/graph_builder.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/runtime/runtime_breakpoint.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

namespace runtime_testing
{

using graphkit::Code;

// A graph instance over a loaded definition, initialised from it (its variables hold their defaults).
class TestInstance : public CBaseZeltoGraphInstance
{
public:
	TestInstance( ResourceBinding_t *pBinding, uint32_t nInstanceID )
	{
		CStrongHandle hDef( pBinding );
		Init( hDef, nullptr, nInstanceID );
	}
	const char *GetDomainName() const override { return "TestDomain"; }
	// Its own domain, then the base's.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == GetDomainSymbol().m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}
	void *QueryHostInterface0() override { return m_pHostInterface0; }
	void *QueryHostInterface3() override { return m_pHostInterface3; }

	void *m_pHostInterface0 = nullptr;
	void *m_pHostInterface3 = nullptr;
};

// The system's side of the runtime: the instances the test registers, the breakpoints it sets, and a record of
// history calls, dropped cursors and result events. Installed while it lives.
class TestServices final : public IZeltoRuntimeServices
{
public:
	TestServices() { m_pPrevious = ZeltoInstallRuntimeServices( this ); }
	~TestServices() { ZeltoInstallRuntimeServices( m_pPrevious ); }

	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nID ) override
	{
		auto it = m_Instances.find( nID );
		return it == m_Instances.end() ? nullptr : it->second;
	}
	void RecordExecutionHistory( CZeltoExecCursor *pCursor, ZeltoInstructionCode_t nCode, int32_t nFlowNodeID ) override
	{
		const char *pszCode = ZeltoInstructionCodeName( nCode );
		m_History.push_back( ( pszCode ? std::string( pszCode ) : std::to_string( int( nCode ) ) ) + "@" + std::to_string( nFlowNodeID ) );
	}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *pResource, int32_t nEditorNodeID ) override
	{
		auto it = m_Breakpoints.find( nEditorNodeID );
		return it != m_Breakpoints.end() && it->second.m_pResource == pResource ? &it->second : nullptr;
	}
	void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { m_DroppedCursorIDs.push_back( pCursor->GetCursorID() ); }
	void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		m_ResultEvents.push_back( std::to_string( nSubjectCursorID ) + "->" + std::to_string( hObserver.m_nCursorID ) + ":" + std::to_string( nResult ) );
	}
	void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		m_Changes.push_back( Change{ clockScope.String() ? clockScope.String() : "", pInstance, nVar, previous, current } );
	}
	// The history above records every instruction it is told of. Cleared, the services tell the run loop that they
	// record nothing without a debugger, as the system's do: the run loop then leaves the calls out for straight code,
	// which it runs as one stretch.
	bool RecordsHistoryWithoutDebugger() const override { return m_bHistoryWithoutDebugger; }

	void Register( CBaseZeltoGraphInstance &instance ) { m_Instances[ instance.GetInstanceID() ] = &instance; }
	void Unregister( CBaseZeltoGraphInstance &instance ) { m_Instances.erase( instance.GetInstanceID() ); }
	ZeltoBreakpoint_t &SetBreakpoint( const CBaseZeltoGraphInstance &instance, uint32_t nNodeID )
	{
		ZeltoBreakpoint_t &breakpoint = m_Breakpoints[ int32_t( nNodeID ) ];
		breakpoint.m_nEditorNodeID = nNodeID;
		breakpoint.m_pResource = instance.m_hDef.GetBinding();
		return breakpoint;
	}

	// A posted change of an observable variable.
	struct Change
	{
		std::string m_ClockScope;
		CBaseZeltoGraphInstance *m_pInstance;
		int32_t m_nVar;
		CZeltoVariant m_Previous, m_Current;
	};

	std::map<uint32_t, CBaseZeltoGraphInstance *> m_Instances;
	std::map<int32_t, ZeltoBreakpoint_t> m_Breakpoints;
	std::vector<Change> m_Changes;
	std::vector<std::string> m_History;
	std::vector<int32_t> m_DroppedCursorIDs;
	std::vector<std::string> m_ResultEvents;
	bool m_bHistoryWithoutDebugger = true;

private:
	IZeltoRuntimeServices *m_pPrevious;
};

// Records every call as one line; OnBreak answers from m_Answers in order (then -1).
class RecordingDebugger final : public IZeltoGraphInstanceDebugger
{
public:
	void OnGraphInstanceDestroyed( CBaseZeltoGraphInstance * ) override { m_Calls.push_back( "destroyed" ); }
	void OnGraphInstanceReloaded( CBaseZeltoGraphInstance * ) override { m_Calls.push_back( "reloaded" ); }
	void OnAttached( CBaseZeltoGraphInstance * ) override { m_Calls.push_back( "attached" ); }
	void OnDetached( CBaseZeltoGraphInstance *, IZeltoGraphInstanceDebugger * ) override { m_Calls.push_back( "detached" ); }
	void OnInstruction( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) override
	{
		if ( m_bRecordInstructions )
			m_Calls.push_back( "instruction " + std::to_string( debug.m_nFlowNodeID ) );
		if ( m_OnInstruction )
			m_OnInstruction( pCursor, debug );
	}
	void OnRequirementResult( CZeltoExecCursor *, int32_t nNodeID, bool bPassed ) override
	{
		m_Calls.push_back( "requirement " + std::to_string( nNodeID ) + ( bPassed ? " passed" : " failed" ) );
	}
	void OnRunEnd( CZeltoExecCursor *pCursor ) override { m_Calls.push_back( "run end " + std::to_string( pCursor->GetCursorID() ) ); }
	int32_t OnBreak( CZeltoExecCursor *pCursor, int32_t nFlowNodeID, bool bHasMessage, const char *pszMessage ) override
	{
		std::string call = "break " + std::to_string( nFlowNodeID ) + " depth " + std::to_string( pCursor->GetCallerFrameCount() );
		if ( bHasMessage )
			call += std::string( " \"" ) + pszMessage + "\"";
		m_Calls.push_back( call );
		if ( m_nNextAnswer < m_Answers.size() )
			return m_Answers[ m_nNextAnswer++ ];
		return -1;
	}
	bool ShouldBreakOnError() override
	{
		m_Calls.push_back( "should break on error" );
		return m_bBreakOnError;
	}
	void OnLogWarning( CZeltoExecCursor *, const char *pszText ) override { m_Calls.push_back( std::string( "warning \"" ) + pszText + "\"" ); }
	void OnLogError( CZeltoExecCursor *, const char *pszText ) override { m_Calls.push_back( std::string( "error \"" ) + pszText + "\"" ); }

	// The calls whose text starts with the prefix.
	std::vector<std::string> CallsStartingWith( const std::string &prefix ) const
	{
		std::vector<std::string> calls;
		for ( const std::string &call : m_Calls )
		{
			if ( call.compare( 0, prefix.size(), prefix ) == 0 )
				calls.push_back( call );
		}
		return calls;
	}

	std::vector<std::string> m_Calls;
	std::vector<int32_t> m_Answers;
	size_t m_nNextAnswer = 0;
	bool m_bBreakOnError = false;
	bool m_bRecordInstructions = false;
	std::function<void( CZeltoExecCursor *, const CZelto_InstructionDebug & )> m_OnInstruction;
};

// A loaded graph with an instance over it, registered with the test services.
class RuntimeTest : public ::testing::Test
{
protected:
	// Loads the graph and makes the instance (id 7) over it.
	TestInstance &Instantiate( const graphkit::GraphBuilder &graph )
	{
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &m_LoadError );
		EXPECT_NE( pBinding, nullptr ) << m_LoadError;
		m_Instances.push_back( std::make_unique<TestInstance>( pBinding, 7u + uint32_t( m_Instances.size() ) ) );
		m_Services.Register( *m_Instances.back() );
		return *m_Instances.back();
	}
	// A new cursor of the instance, run from instruction i of chunk c (the caller deletes it).
	CZeltoExecCursor *RunNew( TestInstance &instance, int c = 0, int i = 0, CZeltoVariant *pResult = nullptr )
	{
		CZeltoExecCursor *pCursor = instance.CreateCursor( nullptr );
		ZeltoCursorRunArgs_t args;
		args.m_pResult = pResult;
		pCursor->Run( c, i, pResult ? &args : nullptr );
		return pCursor;
	}

	graphkit::GraphKit m_Kit;
	TestServices m_Services;
	std::string m_LoadError;
	std::vector<std::unique_ptr<TestInstance>> m_Instances;
};

// Variants of a value, for arguments and registers.
inline CZeltoVariant IntValue( int32_t n )
{
	CZeltoVariant value;
	value.SetInt( n );
	return value;
}
inline CZeltoVariant FloatValue( float fl )
{
	CZeltoVariant value;
	value.SetFloat( fl );
	return value;
}
inline CZeltoVariant TextValue( const char *pszText )
{
	CZeltoVariant value;
	value.SetString( pszText );
	return value;
}

// Deletes a cursor when the scope ends (unless it was handed on).
struct CursorDeleter
{
	void operator()( CZeltoExecCursor *pCursor ) const { delete pCursor; }
};
using CursorPtr = std::unique_ptr<CZeltoExecCursor, CursorDeleter>;

} // namespace runtime_testing
