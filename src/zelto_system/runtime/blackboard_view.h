// Blackboards: graph instances whose variables other graphs read and write by reference. IZeltoBlackboardView is how
// a graph reaches one: its variables by editor node id or name, its listeners, and the instance that owns it (none
// for a copy that cannot be written through). CZeltoBlackboardViewFromGraphInstance is the live view a domain's
// instance class inherits beside the instance base, so that the view lives and dies with its instance.
//
// Rules to keep:
//  - a live view reads and writes its instance's own storage and finds every variable of it, public or not; its
//    listeners are the instance's observable listeners;
//  - a lookup that finds nothing answers false: callers report.
#pragma once

#include <cstdint>

#include "zelto_system/values/zelto_symbol.h"

class CBaseZeltoGraphInstance;
class CStrongHandle;
class CZeltoValueFullType;

class IZeltoBlackboardView
{
public:
	virtual ~IZeltoBlackboardView() = default;

	// The variable of that editor node id, else the first of that name (ignoring case; null: none): its full type and
	// the address of its value (null when it has no storage). False when there is none.
	virtual bool FindVariable( uint32_t nEditorNodeID, const char *pszName, CZeltoValueFullType *pType, void **ppValue ) = 0;
	// The blackboard's graph-definition resource.
	virtual const CStrongHandle &GetGraphDefResource() = 0;
	// The normalised name of that resource, as a symbol pair.
	virtual ZeltoSymbol_t GetBlackboardName() = 0;
	// Listening graph instances, each id once.
	virtual void AddListener( uint32_t nListenerID ) = 0;
	virtual void RemoveListener( uint32_t nListenerID ) = 0;
	// Rebuilds a copy for the current state of its definition resource; a live view has nothing to do.
	virtual void RefreshFromSource() = 0;
	// The instance whose variables the view shows, or null for a copy (which is never written through).
	virtual CBaseZeltoGraphInstance *GetOwningGraphInstance() = 0;
};

// The symbol pair of a definition resource's normalised name.
ZeltoSymbol_t ZeltoGetBlackboardNameOfResource( const CStrongHandle &resource );

class CZeltoBlackboardViewFromGraphInstance : public IZeltoBlackboardView
{
public:
	explicit CZeltoBlackboardViewFromGraphInstance( CBaseZeltoGraphInstance *pOwner ) : m_pOwningInstance( pOwner ) {}

	bool FindVariable( uint32_t nEditorNodeID, const char *pszName, CZeltoValueFullType *pType, void **ppValue ) override;
	const CStrongHandle &GetGraphDefResource() override;
	ZeltoSymbol_t GetBlackboardName() override;
	// Appends the id to the instance's observable listeners unless it is there.
	void AddListener( uint32_t nListenerID ) override;
	// Takes the last entry of that id out, the list's last entry taking its place.
	void RemoveListener( uint32_t nListenerID ) override;
	void RefreshFromSource() override {}
	CBaseZeltoGraphInstance *GetOwningGraphInstance() override { return m_pOwningInstance; }

private:
	CBaseZeltoGraphInstance *m_pOwningInstance;
};
