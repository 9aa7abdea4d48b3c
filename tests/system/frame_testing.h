// Doubles for the frame-update tests: instances on an explicitly stepped clock, the runtime services of a system
// that keeps its pending work in one scheduler, and a waiting cell whose reactions a test sets.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/system/frame_scheduler.h"
#include "zelto_system/system/zelto_system.h"

namespace frame_testing
{

// An instance without a definition (the cursors here only wait and leave) whose clock the test steps.
class ClockInstance : public CBaseZeltoGraphInstance
{
public:
	explicit ClockInstance( uint32_t nInstanceID ) { m_nInstanceID = nInstanceID; }
	const char *GetDomainName() const override { return m_pszDomain; }
	// Its own domain, the one it derives from (when it names one), then the base one.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == GetDomainSymbol().m_Symbol || ( m_pszAncestor && domain.m_Symbol == ZeltoSymbol_t( m_pszAncestor ).m_Symbol ) ||
			   CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}
	const char *m_pszDomain = "TestDomain";
	const char *m_pszAncestor = nullptr;
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override
	{
		flTime = m_flTime;
		clockScope = m_ClockScope;
	}
	float m_flTime = 0.0f;
	ZeltoSymbol_t m_ClockScope{ "TestClock_ExplicitStepped" };
};

// The system's side of the runtime as far as the frame update needs it: a registry, and the system object's frame
// scheduler, which the system (g_pZeltoSystem, bound while this lives) and the runtime then share.
class SchedulerServices final : public IZeltoRuntimeServices
{
public:
	SchedulerServices() : m_Scheduler( ZeltoGetSystemObject()->GetFrameScheduler() )
	{
		m_pPrevious = ZeltoInstallRuntimeServices( this );
		m_pPreviousSystem = g_pZeltoSystem;
		g_pZeltoSystem = ZeltoGetSystemObject();
	}
	~SchedulerServices()
	{
		m_Scheduler.RemoveEverything();
		g_pZeltoSystem = m_pPreviousSystem;
		ZeltoInstallRuntimeServices( m_pPrevious );
	}

	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nID ) override
	{
		auto it = m_Instances.find( nID );
		return it == m_Instances.end() ? nullptr : it->second;
	}
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { m_Scheduler.OnCursorDestroyed( pCursor ); }
	void QueueCursorResultEvent( int32_t nSubject, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		m_Scheduler.QueueCursorResultEvent( nSubject, hObserver, nResult );
	}
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &target ) override
	{
		m_Scheduler.QueueYieldResumeEvent( pCursor, target );
	}

	std::map<uint32_t, CBaseZeltoGraphInstance *> m_Instances;
	CZeltoFrameScheduler &m_Scheduler;

private:
	IZeltoRuntimeServices *m_pPrevious;
	IZeltoSystem *m_pPreviousSystem;
};

// A cell cursors wait at. By default a wake resumes the cursor Succeeded at m_Resume and an observed result is
// only recorded; tests replace the reactions. Every call is logged as one line in m_pLog.
class TestWaitCell : public CZeltoCell_BaseYieldingInflow
{
public:
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override
	{
		Log( "wake " + std::to_string( pCursor->GetCursorID() ) );
		if ( m_OnWake )
			m_OnWake( pCursor );
		else
			pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, m_Resume, nullptr );
	}
	void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubject, ZeltoCursorExecResult_t nResult ) const override
	{
		Log( "observed " + std::to_string( pCursor->GetCursorID() ) + " <- " + std::to_string( nSubject ) + ":" + std::to_string( int( nResult ) ) );
		if ( m_OnObserved )
			m_OnObserved( pCursor );
	}
	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override
	{
		Log( "canceled " + std::to_string( pCursor->GetCursorID() ) + " at " + std::to_string( int( nPriority ) ) );
		if ( m_bWindsDown )
			return; // a cell with its own wind-down keeps the cursor waiting
		CZeltoCell_BaseYieldingInflow::OnCursorCanceled( pCursor, nPriority );
	}
	void Log( const std::string &line ) const
	{
		if ( m_pLog )
			m_pLog->push_back( line );
	}

	CZelto_OutflowConnection m_Resume; // leads nowhere unless a test sets it
	std::function<void( CZeltoExecCursor * )> m_OnWake;
	std::function<void( CZeltoExecCursor * )> m_OnObserved;
	bool m_bWindsDown = false;
	std::vector<std::string> *m_pLog = nullptr;
};

// An event that runs a function (true: it did its work).
struct FunctionEvent final : ZeltoSystemEventBase_t
{
	const char *GetEventClassName() const override { return "FunctionEvent"; }
	bool IsForCursor( const ZeltoCursorHandle_t & ) const override { return false; }
	bool IsForGraphInstance( uint32_t ) const override { return false; }
	bool Execute() override { return m_Fn(); }
	std::function<bool()> m_Fn;
};

// One instance on the stepped clock (id 7), a cell to wait at and the log of the cells.
class FrameTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_pInstance = AddInstance( 7 );
		m_Cell.m_pLog = &m_Log;
		m_Cell.m_nEditorNodeID = 40;
	}
	void TearDown() override { DeleteWaitingCursors(); }

	// Cursors still waiting go with the test, as an instance's shutdown deletes them (before the test's own cells).
	void DeleteWaitingCursors()
	{
		for ( auto &pInstance : m_Instances )
		{
			while ( !pInstance->m_YieldedCursors.IsEmpty() )
				delete pInstance->m_YieldedCursors.Tail();
		}
	}

	ClockInstance *AddInstance( uint32_t nID )
	{
		m_Instances.push_back( std::make_unique<ClockInstance>( nID ) );
		m_Services.m_Instances[ nID ] = m_Instances.back().get();
		return m_Instances.back().get();
	}
	// A new cursor of the instance waiting at the cell (for a time when flDelay is given).
	CZeltoExecCursor *Wait( const TestWaitCell &cell, ClockInstance *pInstance = nullptr, const float *pflDelay = nullptr,
		CZeltoExecCursor *pParent = nullptr )
	{
		CZeltoExecCursor *pCursor = ( pInstance ? pInstance : m_pInstance )->CreateCursor( pParent );
		pCursor->Yield( &cell );
		if ( pflDelay )
			Scheduler().AddCursorToAutoWakeList( pCursor, *pflDelay );
		return pCursor;
	}
	CZeltoExecCursor *WaitFor( float flDelay, ClockInstance *pInstance = nullptr ) { return Wait( m_Cell, pInstance, &flDelay ); }
	CZeltoFrameScheduler &Scheduler() { return m_Services.m_Scheduler; }
	ZeltoSymbol_t Scope() const { return m_pInstance->m_ClockScope; }
	int32_t RunFrame() { return Scheduler().RunFrame( Scope() ); }
	int32_t RunPass() { return Scheduler().RunFramePass( Scope() ); }
	std::vector<std::string> TakeLog() { return std::exchange( m_Log, {} ); }

	// The module started first: the system object, and the default cancel of yielding cells.
	struct ModuleStarted
	{
		ModuleStarted() { ZeltoModuleStaticInit(); }
	} m_ModuleStarted;
	SchedulerServices m_Services;
	std::vector<std::unique_ptr<ClockInstance>> m_Instances;
	ClockInstance *m_pInstance = nullptr;
	std::vector<std::string> m_Log;
	TestWaitCell m_Cell;
};

} // namespace frame_testing
