// The observers a host hangs on the system: system listeners (editors and debuggers told about instances, reloads
// and breakpoints) and cursor-state listeners (components that keep state per cursor). The system does not own
// them; each removes itself before it goes away. The slot orders are fixed.
#pragma once

#include <cstdint>

class CBaseZeltoGraphInstance;
class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CStrongHandle;
class CZeltoExecCursor;

class IZeltoSystemListener
{
public:
	virtual void OnGraphInstanceCreated( const CStrongHandle &hDef, CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void OnGraphReloaded( const CStrongHandle &hDef, CBaseZeltoGraphInstance *const *ppInstances, int32_t nInstanceCount ) = 0;
	virtual void OnGraphInstanceDestroyed( const CStrongHandle &hDef, CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void OnBreakpointsChanged( const CStrongHandle &hResource ) = 0;
	virtual bool RequestsDebugging() = 0;

protected:
	~IZeltoSystemListener() = default;
};

class IZeltoCursorStateListener
{
public:
	virtual const char *GetName() = 0;
	virtual void SaveCursorState( CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) = 0;
	virtual void LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) = 0;
	virtual void OnCursorDestroyed( CZeltoExecCursor *pCursor ) = 0;

protected:
	~IZeltoCursorStateListener() = default;
};
