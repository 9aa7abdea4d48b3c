// CBaseZeltoGraphInstance: the run-time object of one running graph, one definition bound to one owner in one
// domain. Every domain subclasses it; the base is abstract.
//
// This is the part of the instance that cursors rely on: the definition, the yielded-cursor list, the ids, the
// debugger, the poisoned flag, cursor creation, the clock, the description and the two runaway reports.
//
// Rules to keep:
//  - the yielded list holds the instance's Yielded cursors in the order they yielded; a cursor enters it at its
//    yield and leaves it (the others keeping their order) when the yield ends;
//  - the poisoned flag is set once, by a runaway report, and never cleared: a poisoned instance's running cursors
//    complete Failed at their next instruction.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/values/zelto_symbol.h"

class CZeltoExecCursor;
class CZeltoGraphDef;
class IZeltoGraphInstanceDebugger;

// The scope index that stands for no domain scope.
constexpr int32_t ZELTO_INSTANCE_NO_SCOPE_INDEX = 5;

class CBaseZeltoGraphInstance : public IZeltoHost_Unknown
{
public:
	CBaseZeltoGraphInstance();
	virtual ~CBaseZeltoGraphInstance();
	CBaseZeltoGraphInstance( const CBaseZeltoGraphInstance & ) = delete;
	CBaseZeltoGraphInstance &operator=( const CBaseZeltoGraphInstance & ) = delete;

	virtual const char *GetDomainName() const = 0;
	// A new cursor of this instance (domains make their own cursor class); parent null for none.
	virtual CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent );
	// The instance's clock: the platform time and "DefaultTime".
	virtual void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const;
	// The thread refused a further nested run: reports it once and poisons the instance for good.
	virtual void ReportRunawayCursorCreation( CZeltoExecCursor *pCursor, uint32_t nCode );
	// A run used up its instruction budget (nCount is the count the report names).
	virtual void ReportProbableInfiniteLoop( CZeltoExecCursor *pCursor, int32_t nCount );
	// Appends "POISONED " when poisoned, then "<file name> (uid=<id>)".
	virtual void GetDescription( CBufferString &description ) const;
	virtual int32_t GetScopeIndex() const { return ZELTO_INSTANCE_NO_SCOPE_INDEX; }

	// The loaded definition, or null.
	const CZeltoGraphDef *GetGraphDef() const { return static_cast<const CZeltoGraphDef *>( m_hDef.GetResourceData() ); }
	uint32_t GetInstanceID() const { return m_nInstanceID; }
	IZeltoGraphInstanceDebugger *GetDebugger() const { return m_pDebugger; }
	bool IsPoisoned() const { return m_bPoisoned; }
	// The first yielded cursor of that id, or null.
	CZeltoExecCursor *FindYieldedCursor( int32_t nCursorID ) const;

	CStrongHandle m_hDef;                          // the definition resource
	CUtlVector<CZeltoExecCursor *> m_YieldedCursors; // in yield order; not owned by the vector
	bool m_bInitialized = false;
	bool m_bRegisteredWithSystem = false;
	uint32_t m_nInstanceID = 0;
	uint32_t m_nNextCursorID = 1;                  // the id of the next cursor created
	IZeltoGraphInstanceDebugger *m_pDebugger = nullptr; // not owned
	bool m_bPoisoned = false;
};
