// The side objects a cursor creates on first need: its control storage (tags, observers, last result, the link to
// the cursor it evaluates a condition for, its observable scope) and the observable scope itself.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/cursor_tag.h"
#include "zelto_system/runtime/host_interfaces.h"

// Collects the observable values read while a condition is evaluated. The base keeps nothing; domains derive their
// scopes and a domain cursor's CreateObservableScope makes one.
class CZeltoCursorBaseObservableScope
{
public:
	virtual ~CZeltoCursorBaseObservableScope() = default;
	// Tells the domain to watch what was collected, on behalf of the cursor of the handle.
	virtual void ReportObservables( const ZeltoCursorHandle_t &hCursor );
	virtual void Clear();
	virtual void AddObservable( const ZeltoObservableEntry_t &entry );
	virtual int32_t QueryDefault() { return 0; }
	virtual void Reserved0() {}
	virtual void Reserved1() {}
};

class CZeltoCursorControlStorage
{
public:
	CZeltoCursorControlStorage() = default;
	// Destroys every tag value, frees the observer handles and the scope.
	~CZeltoCursorControlStorage();
	CZeltoCursorControlStorage( const CZeltoCursorControlStorage & ) = delete;
	CZeltoCursorControlStorage &operator=( const CZeltoCursorControlStorage & ) = delete;

	CUtlLeanVectorFixedGrowable<ZeltoCursorTag_t, 4> m_Tags;
	CUtlVector<ZeltoCursorHandle_t> m_ObserverHandles;
	int32_t m_nLastResult = 0;                                   // ZeltoCursorExecResult_t
	CZeltoExecCursor *m_pParentLink = nullptr;                   // the cursor this one evaluates a condition for
	CZeltoCursorBaseObservableScope *m_pObservableScope = nullptr; // owned; null when no scope is open
	int32_t m_nLiveChildren = 0;                                 // condition-evaluating children alive for this cursor
};
