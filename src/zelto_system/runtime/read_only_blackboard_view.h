// CReadOnlyBlackboardView: a copy of a blackboard's public variables, kept by the system's blackboard registry for
// domains that read blackboards as of the last refresh rather than live. Graphs read through it like through a live
// view; it has no owning instance, so writes through it are ignored.
//
// Rules to keep:
//  - two stores laid out alike: lookups see the current one, a refresh loads into the scratch one and then swaps;
//  - while it has storage the view is its resource's user value (so a domain finds it by the resource), and a view
//    that lets its storage go gives the slot up only while the slot still holds it;
//  - the view holds a reference on its resource: the record and the slot it clears outlive it.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/resource/resource_user_object.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/typed_value_store.h"

class Orvane3;

class CReadOnlyBlackboardView final : public IZeltoBlackboardView, public IZeltoResourceUserObject
{
public:
	CReadOnlyBlackboardView() = default;
	~CReadOnlyBlackboardView() override;
	CReadOnlyBlackboardView( const CReadOnlyBlackboardView & ) = delete;
	CReadOnlyBlackboardView &operator=( const CReadOnlyBlackboardView & ) = delete;

	// ---- IZeltoBlackboardView ----
	// In the layout: by editor node id, else by name ignoring case; the address is in the current store. False
	// without a layout.
	bool FindVariable( uint32_t nEditorNodeID, const char *pszName, CZeltoValueFullType *pType, void **ppValue ) override;
	const CStrongHandle &GetGraphDefResource() override { return m_hGraphDefResource; }
	ZeltoSymbol_t GetBlackboardName() override { return ZeltoGetBlackboardNameOfResource( m_hGraphDefResource ); }
	// Appends the id unless it is there; removal takes the first entry of the id out, the others keeping their order.
	void AddListener( uint32_t nListenerID ) override;
	void RemoveListener( uint32_t nListenerID ) override;
	// Rebuilds the view for its resource's current definition, keeping the values of the variables still there (by
	// name); new variables take their defaults.
	void RefreshFromSource() override;
	CBaseZeltoGraphInstance *GetOwningGraphInstance() override { return nullptr; }

	// ---- IZeltoResourceUserObject: the resource was reloaded, so the view follows its new definition ----
	void OnResourceReloaded() override { RefreshFromSource(); }

	// Lays the view out for the resource's definition: its public blackboard variables, in definition order, both
	// stores at the definition's defaults; the view becomes the resource's user value. (No definition: an empty
	// layout.) Storage held before is released first.
	void BuildLayout( const CStrongHandle &resource );
	// Destroys both stores and the layout and gives the resource's user value up; the view then shows nothing.
	void ReleaseStorage();

	// ---- What the registry's refresh works with ----
	const ZeltoTypedValueLayout_t *GetLayout() const { return m_pLayout; }
	ZeltoTypedValueStore_t *GetScratchValues() { return m_pScratchValues; }
	ZeltoTypedValueStore_t *GetCurrentValues() { return m_pCurrentValues; }
	// Reads the members of a table into the scratch values by name (ignoring case); values without a member keep
	// theirs.
	void LoadScratchValues( const Orvane3 &values );
	// The scratch values become the current ones and the current ones the scratch of the next refresh.
	void SwapStores();
	const CUtlVector<uint32_t> &GetListenerIds() const { return m_ListenerIds; }

	// The view a resource's user value holds, when the blackboard registry set it; null for 0 or a host's object.
	static CReadOnlyBlackboardView *FromResourceUserValue( uint64_t nUserValue );
	uint64_t AsResourceUserValue() { return uint64_t( uintptr_t( static_cast<IZeltoResourceUserObject *>( this ) ) ); }

private:
	CStrongHandle m_hGraphDefResource;
	ZeltoTypedValueLayout_t *m_pLayout = nullptr;
	ZeltoTypedValueStore_t *m_pScratchValues = nullptr;
	ZeltoTypedValueStore_t *m_pCurrentValues = nullptr;
	CUtlVector<uint32_t> m_ListenerIds;
};
