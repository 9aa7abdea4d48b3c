// The instance-state operations of a cell whose per-instance state is a reflected record, Derived::InstanceState_t:
// its layout is the record's size and alignment, it is constructed default and destroyed in place, and it moves to
// and from the instance's "_cells" document through the record's own writer and reader.
//
//   class CZeltoCell_Outflow_CycleOrdered : public ZeltoCellWithInstanceState<CZeltoCell_Outflow_CycleOrdered>
//   {
//   public:
//       struct InstanceState_t { ZELTO_RECORD_GLUE_DECLS(); int32_t m_nNextIndex = 0; };
//   };
//
// The template adds no members and no virtual operations of its own, so the cell's schema base stays Base.
#pragma once

#include <new>

#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/runtime/graph_instance.h"

template <typename Derived, typename Base = CZeltoCell_BaseFlow> class ZeltoCellWithInstanceState : public Base
{
public:
	// (Derived is complete only once these bodies are instantiated.)
	ZeltoCellStateLayout_t GetInstanceStateLayout() const override
	{
		typedef typename Derived::InstanceState_t State_t;
		return { sizeof( State_t ), alignof( State_t ) };
	}
	void ConstructInstanceState( void *pState ) const override { ::new ( pState ) typename Derived::InstanceState_t(); }
	void DestroyInstanceState( void *pState ) const override
	{
		typedef typename Derived::InstanceState_t State_t;
		static_cast<State_t *>( pState )->~State_t();
	}
	void LoadInstanceState( void *pState, COV3TransferLoadContext &context ) const override
	{
		static_cast<typename Derived::InstanceState_t *>( pState )->LoadFromOV3( context );
	}
	void SaveInstanceState( const void *pState, COV3TransferSaveContext &context ) const override
	{
		static_cast<const typename Derived::InstanceState_t *>( pState )->SaveToOV3( context );
	}
};

// A cell's state in an instance's storage, or null when its state was not laid out (offset 0xFFFF) or does not fit
// the storage: a cell without state in the instance touches no storage.
template <typename Cell> typename Cell::InstanceState_t *ZeltoCellInstanceState( const Cell &cell, CBaseZeltoGraphInstance *pInstance )
{
	const uint16_t nOffset = cell.m_nInstanceStateOffset.m_Value;
	if ( !pInstance || nOffset == ZELTO_STORAGE_OFFSET_NONE || int( nOffset + sizeof( typename Cell::InstanceState_t ) ) > pInstance->GetStorageSize() )
		return nullptr;
	return reinterpret_cast<typename Cell::InstanceState_t *>( pInstance->GetStorage() + nOffset );
}
