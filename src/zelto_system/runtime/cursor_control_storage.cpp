// The control storage and the observable scope: collecting the observables a condition reads, up the chain of
// cursors that evaluate conditions for each other.
#include "zelto_system/runtime/cursor_control_storage.h"

#include "zelto_system/runtime/exec_cursor.h"

// Tags and observer handles are released by their own containers; the scope is a raw owning
// pointer and needs the delete. m_pParentLink names another cursor and is left alone.
CZeltoCursorControlStorage::~CZeltoCursorControlStorage()
{
	delete m_pObservableScope;
	m_pObservableScope = nullptr;
}

void CZeltoCursorBaseObservableScope::ReportObservables( const ZeltoCursorHandle_t & ) {}
void CZeltoCursorBaseObservableScope::Clear() {}
void CZeltoCursorBaseObservableScope::AddObservable( const ZeltoObservableEntry_t & ) {}

CZeltoCursorBaseObservableScope *CZeltoExecCursor::CreateObservableScope()
{
	return new CZeltoCursorBaseObservableScope;
}

// A storage holds at most one scope: beginning again empties the open one and does not nest.
void CZeltoExecCursor::BeginObservableScope()
{
	CZeltoCursorControlStorage &storage = EnsureControlStorage();
	if ( storage.m_pObservableScope )
		storage.m_pObservableScope->Clear();
	else
		storage.m_pObservableScope = CreateObservableScope();
}

// The nearest scope wins, starting with this cursor's own. A cursor without control storage ends
// the walk, since the parent link lives there too.
CZeltoCursorBaseObservableScope *CZeltoExecCursor::FindObservableScope() const
{
	for ( const CZeltoExecCursor *pCursor = this; pCursor; )
	{
		const CZeltoCursorControlStorage *pStorage = pCursor->m_pControlStorage;
		if ( !pStorage )
			return nullptr;
		if ( pStorage->m_pObservableScope )
			return pStorage->m_pObservableScope;
		pCursor = pStorage->m_pParentLink;
	}
	return nullptr;
}

// With no scope open along the chain, the entry is dropped.
void CZeltoExecCursor::AddObservable( const ZeltoObservableEntry_t &entry )
{
	if ( CZeltoCursorBaseObservableScope *pScope = FindObservableScope() )
		pScope->AddObservable( entry );
}
