// The system's operations keep their fixed places in the interface table: a host built against the interface calls
// them by place, so a reordered declaration would call the wrong operation without a build error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/interfaces/zelto_system_interface.h"

namespace
{

// Under the Itanium C++ ABI (GCC and Clang on this platform) a pointer to a virtual member function holds 1 plus the
// byte offset of its entry in the interface table.
template <typename Fn> std::ptrdiff_t TableOffset( Fn pfn )
{
	static_assert( sizeof( Fn ) == 2 * sizeof( std::uintptr_t ) );
	std::uintptr_t words[ 2 ];
	std::memcpy( words, &pfn, sizeof( words ) );
	EXPECT_EQ( words[ 0 ] & 1u, 1u ) << "not a virtual member";
	return std::ptrdiff_t( words[ 0 ] - 1 );
}

} // namespace

TEST( SystemInterface, OperationsKeepTheirOrderInTheTable )
{
	// The system's own operations, in table order, after the application-system ones.
	const std::vector<std::ptrdiff_t> offsets = {
		TableOffset( &IZeltoSystem::AddSystemListener ),
		TableOffset( &IZeltoSystem::RemoveSystemListener ),
		TableOffset( &IZeltoSystem::SetGraphInstanceDebugger ),
		TableOffset( &IZeltoSystem::GetGraphInstanceByID ),
		TableOffset( &IZeltoSystem::AllocateGraphInstanceID ),
		TableOffset( &IZeltoSystem::AddCursorToAutoWakeList ),
		TableOffset( &IZeltoSystem::GetCursorAutoWakeTime ),
		TableOffset( &IZeltoSystem::RemoveCursorFromAutoWakeList ),
		TableOffset( &IZeltoSystem::RunFrame ),
		TableOffset( &IZeltoSystem::CountAutoWakeCursorsInClockScope ),
		TableOffset( &IZeltoSystem::QueueYieldResumeEvent ),
		TableOffset( &IZeltoSystem::QueueCursorResultEvent ),
		TableOffset( &IZeltoSystem::QueueObservableVariableSourceChangedEvent ),
		TableOffset( &IZeltoSystem::QueueObservableVariableListenerNotifyEvent ),
		TableOffset( &IZeltoSystem::GetDomainScopeRegistry ),
		TableOffset( &IZeltoSystem::GetWeakHandleTable ),
		TableOffset( &IZeltoSystem::ForEachGraphInstance ),
		TableOffset( &IZeltoSystem::GetGraphInstancesOfResource ),
		TableOffset( &IZeltoSystem::RemoveBreakpoint ),
		TableOffset( &IZeltoSystem::FindOrAddBreakpoint ),
		TableOffset( &IZeltoSystem::FindBreakpoint ),
		TableOffset( &IZeltoSystem::GetBreakpoints ),
		TableOffset( &IZeltoSystem::AddCursorStateListener ),
		TableOffset( &IZeltoSystem::RemoveCursorStateListener ),
		TableOffset( &IZeltoSystem::ClearAllExecutionHistory ),
		TableOffset( &IZeltoSystem::PrintExecutionHistory ),
		TableOffset( &IZeltoSystem::ClearExecutionHistory ),
		TableOffset( &IZeltoSystem::GetExecutionHistory ),
		TableOffset( &IZeltoSystem::SetResourceUserValue ),
		TableOffset( &IZeltoSystem::GetResourceUserValue ),
		TableOffset( &IZeltoSystem::GetCurrentExecutionContext ),
		TableOffset( &IZeltoSystem::PushExecutionContext ),
		TableOffset( &IZeltoSystem::PopExecutionContext ),
		TableOffset( &IZeltoSystem::ScheduleHook ),
		TableOffset( &IZeltoSystem::SetSystemFlag ),
		TableOffset( &IZeltoSystem::CreateTestGraphResource ),
		TableOffset( &IZeltoSystem::ReplaceGraphDefinition ),
		TableOffset( &IZeltoSystem::GetTestInt ),
		TableOffset( &IZeltoSystem::SetTestInt ),
		TableOffset( &IZeltoSystem::GetTestFloatPtr ),
		TableOffset( &IZeltoSystem::GetTestStringPtr ),
		TableOffset( &IZeltoSystem::RestoreTurtleGraphicsInstance ),
		TableOffset( &IZeltoSystem::RestoreTestDomainInstance ),
		TableOffset( &IZeltoSystem::SetExplicitTestClockTime ),
		TableOffset( &IZeltoSystem::RegisterBlackboard ),
		TableOffset( &IZeltoSystem::FindBlackboard ),
		TableOffset( &IZeltoSystem::ClearBlackboards ),
		TableOffset( &IZeltoSystem::RefreshReadOnlyBlackboardViews ),
		TableOffset( &IZeltoSystem::EnableMinimalDefinitionLoading ),
		TableOffset( &IZeltoSystem::IsMinimalDefinitionLoadingEnabled ),
		TableOffset( &IZeltoSystem::DispatchEventToDomainInstances ),
		TableOffset( &IZeltoSystem::Internal_InstanceCreated ),
		TableOffset( &IZeltoSystem::Internal_InstanceDestroyed ),
		TableOffset( &IZeltoSystem::RestoreGraphInstance ),
		TableOffset( &IZeltoSystem::LoadInstanceSystemState ),
		TableOffset( &IZeltoSystem::SaveInstanceSystemState ),
		TableOffset( &IZeltoSystem::IsDomainInScope ),
		TableOffset( &IZeltoSystem::CreateDomainInstance ),
		TableOffset( &IZeltoSystem::OnCursorDestroyed ),
		TableOffset( &IZeltoSystem::RecordExecutionHistory ),
		TableOffset( &IZeltoSystem::LoadCursorSystemState ),
		TableOffset( &IZeltoSystem::SaveCursorSystemState ),
		TableOffset( &IZeltoSystem::NotifyBreakpointsChanged ),
		TableOffset( &IZeltoSystem::AnyListenerRequestsDebugging ),
	};
	// Each operation sits in the entry right after the one before it: nothing in between, nothing swapped.
	for ( size_t i = 1; i < offsets.size(); ++i )
		EXPECT_EQ( offsets[ i ] - offsets[ i - 1 ], std::ptrdiff_t( sizeof( void * ) ) ) << "operation " << i;
}
