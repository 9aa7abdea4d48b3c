// IZeltoSystem: the module's one service object as the host and every part of the module reach it. A host obtains it
// with CreateInterface( "IZeltoSystem_001" ) and drives it as an application system: Connect with its factory, Init,
// the per-frame work, Shutdown, Disconnect. The module calls it through g_pZeltoSystem, which its Connect binds (the
// host's factory answers "IZeltoSystem_001" with this module's object), so module code does not call it before.
//
// The operations come in one fixed order: the application-system ones first, then the system's own.
#pragma once

#include <cstdint>

#include "engine/app_system_interface.h"

class CZeltoDomainScopeLoader;
class CZeltoExecCursor;
class IZeltoHost_YieldingCursor;
struct CZelto_OutflowConnection;
struct CZeltoWeakHandleTable;
struct ZeltoCursorHandle_t;
struct ZeltoSymbol_t;

#define ZELTO_SYSTEM_INTERFACE_VERSION "IZeltoSystem_001"

class IZeltoSystem : public IAppSystem
{
public:
	// ---- Waiting cursors and the frame update ----
	// A yielded cursor wakes once its instance's clock reaches now + the delay (a delay not above 0, NaN included,
	// counts as 0); a cursor that is not yielded is not put on the list. Adding one twice gives two entries.
	virtual void AddCursorToAutoWakeList( IZeltoHost_YieldingCursor *pCursor, float flDelay ) = 0;
	// The wake time of the cursor's first entry; false when it has none.
	virtual bool GetCursorAutoWakeTime( IZeltoHost_YieldingCursor *pCursor, float &flWakeTime ) = 0;
	// Removes the cursor's first entry.
	virtual void RemoveCursorFromAutoWakeList( IZeltoHost_YieldingCursor *pCursor ) = 0;
	// The frame update of one clock scope: passes of its events, then its due cursors, while a pass does work (49 at
	// most). The total work: events that ran plus cursors woken.
	virtual int32_t RunFrame( const ZeltoSymbol_t &clockScope ) = 0;
	virtual uint32_t CountAutoWakeCursorsInClockScope( const ZeltoSymbol_t &clockScope ) = 0;
	// The second phase of a resume: the cursor goes on at the resume point in its clock scope's frame update.
	virtual void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &resumePoint ) = 0;
	// Tells the observer of the handle, in its own frame update, the subject's result (nothing when the handle no
	// longer names a yielded cursor).
	virtual void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) = 0;

	// The five loader slots of the domain scopes 0 to 4 (null where no loader entered itself).
	virtual CZeltoDomainScopeLoader **GetDomainScopeRegistry() = 0;
	// The weak handle table, null outside Init .. Shutdown.
	virtual CZeltoWeakHandleTable *GetWeakHandleTable() = 0;
	// Turns minimal definition loading on for good: a definition whose domain no loader knows is then loaded with
	// the module's first loader (for tools that read definitions of any domain).
	virtual void EnableMinimalDefinitionLoading() = 0;
	virtual bool IsMinimalDefinitionLoadingEnabled() = 0;

protected:
	~IZeltoSystem() = default;
};

// The system as the module reaches it: bound by Connect, null before.
extern IZeltoSystem *g_pZeltoSystem;

// The system object from the moment the system unit's initialiser builds it until it is destroyed (null outside that
// time, whether or not a host connected it): how the layers below the system reach it without naming its class.
IZeltoSystem *ZeltoGetInstalledSystem();
void ZeltoInstallSystem( IZeltoSystem *pSystem );
