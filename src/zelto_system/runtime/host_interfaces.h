// The host interfaces: what a cell or a bound function may do to the cursor that runs it, and to the domain that
// runs the cursor. A bound function asks for them through the host-interface set its invoke receives.
//
// Rules to keep:
//  - IZeltoHost_Unknown has seven queries, numbered 0 to 6 in slot order; a cursor answers 2 (IZeltoHost_Cursor),
//    3 (IZeltoHost_YieldingCursor) and 5 (IZeltoHost_BaseObservable); 0, 1, 4 and 6 belong to domains;
//  - a host-interface set is built once per cursor: the cursor's answers first, then the instance's, each non-null
//    answer replacing what was there; bits are never cleared.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/variant.h"

class CBaseZeltoGraphInstance;
class CZeltoArgumentFrame;
class CZeltoCell_BaseRequirement;
class CZeltoCell_BaseYieldingInflow;
class CZeltoExecCursor;
struct CZelto_OutflowConnection;
struct OutflowWithRequirements_t;
struct ZeltoCursorHandle_t;
template <typename T> class CUtlVector;

// ZeltoCursorExecResult_t: how a cursor ended (OngoingNotify tells observers of a change without an end).
enum class ZeltoCursorExecResult_t : int32_t
{
	Succeeded = 0,
	Canceled = 1,
	Failed = 2,
	OngoingNotify = 3,
};

class IZeltoHost_Unknown
{
public:
	// Query q answers the host interface of that number, or null.
	virtual void *QueryHostInterface0() { return nullptr; }
	virtual void *QueryHostInterface1() { return nullptr; }
	virtual void *QueryHostInterface2() { return nullptr; }
	virtual void *QueryHostInterface3() { return nullptr; }
	virtual void *QueryHostInterface4() { return nullptr; }
	virtual void *QueryHostInterface5() { return nullptr; }
	virtual void *QueryHostInterface6() { return nullptr; }

	// The query of number q (0 to 6).
	void *QueryHostInterface( int q );

protected:
	~IZeltoHost_Unknown() = default;
};

class IZeltoHost_Cursor
{
public:
	virtual CBaseZeltoGraphInstance *GetGraphInstance() const = 0;
	virtual CZeltoExecCursor *GetExecCursor() = 0;

protected:
	~IZeltoHost_Cursor() = default;
};

class IZeltoHost_YieldingCursor : public IZeltoHost_Cursor
{
public:
	// Leaves the active frame (the caller continues after its call; at the top the cursor completes Succeeded).
	virtual void Return() = 0;
	virtual void Complete( ZeltoCursorExecResult_t nResult ) = 0;
	virtual void AddTag( const char *pszName, const CZeltoVariant &value, bool bInherit, bool bRemoveWhenOutOfScope ) = 0;
	virtual bool HasTag( const char *pszName, const CZeltoVariant &value ) const = 0;
	virtual CZeltoVariant GetTagValue( const char *pszName ) const = 0;
	virtual void RemoveTag( const char *pszName, const CZeltoVariant &value ) = 0;
	virtual void JumpToOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload ) = 0;
	virtual ZeltoCursorHandle_t LaunchChildFromOutflow( const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload,
		int32_t *pnChildCursorID ) = 0;
	virtual void FindRequirementObjects( const OutflowWithRequirements_t &outflow, const char *pszStateClassName,
		CUtlVector<void *> &states ) = 0;
	virtual void *StoreRequirementObject( const CZeltoCell_BaseRequirement *pCell ) = 0;
	virtual void Yield( const CZeltoCell_BaseYieldingInflow *pCell ) = 0;
	virtual void ScheduleResume( ZeltoCursorExecResult_t nResult, const CZelto_OutflowConnection &target, CZeltoArgumentFrame *pPayload ) = 0;
	// After the sixteen above, so their order stays: what a selector does with the requirement states it looked at.
	// Hands every stored state back to its requirement cell and drops the store.
	virtual void ReleaseRequirementStates() = 0;
	// Tells an attached debugger whether the requirement of a node passed (nothing for node -1 or without one).
	virtual void ReportRequirementResult( int32_t nEditorNodeID, bool bPassed ) = 0;

protected:
	~IZeltoHost_YieldingCursor() = default;
};

// One observable value read while a condition was evaluated: its name and a key that tells two apart.
struct ZeltoObservableEntry_t
{
	const char *m_pszName;
	uint64_t m_nKey;
};

class IZeltoHost_BaseObservable
{
public:
	virtual void AddObservable( const ZeltoObservableEntry_t &entry ) = 0;

protected:
	~IZeltoHost_BaseObservable() = default;
};

// What an invoke receives about its caller: bit (1 << q) set when query q was answered, pointer q its answer.
struct ZeltoHostInterfaceSet_t
{
	uint64_t m_nMask = 0;
	void *m_pInterfaces[ ZELTO_HOST_QUERY_COUNT ] = {};

	bool Has( int q ) const { return ( m_nMask >> q ) & 1; }
	// The cursor's answers, for the inflows whose bindings require them (null when the cursor gave none).
	IZeltoHost_Cursor *Cursor() const { return static_cast<IZeltoHost_Cursor *>( m_pInterfaces[ ZELTO_HOST_QUERY_CURSOR ] ); }
	IZeltoHost_YieldingCursor *YieldingCursor() const
	{
		return static_cast<IZeltoHost_YieldingCursor *>( m_pInterfaces[ ZELTO_HOST_QUERY_YIELDING_CURSOR ] );
	}
};

static_assert( sizeof( ZeltoHostInterfaceSet_t ) == 64 );

// Asks the object each query in order 0 to 6; every non-null answer sets its bit and its pointer.
void BuildHostInterfaceSet( ZeltoHostInterfaceSet_t &set, IZeltoHost_Unknown &object );
