// Moves of interface entries (the default value is a node and moves through its own operation).
#include "zelto_system/graphdef/graph_interface_entry.h"

#include <utility>

// Moves interface entries member by member, because the default value is a document node that
// needs MoveFrom. Symbols, numbers and flags are simply copied, so the source keeps its kind and
// flags and is not reset to a fresh entry. A member added to the struct has to be added to both
// operations.
ZeltoGraphInterfaceEntry_t::ZeltoGraphInterfaceEntry_t( ZeltoGraphInterfaceEntry_t &&other ) noexcept
	: m_Name( other.m_Name ), m_Description( std::move( other.m_Description ) ), m_nKind( other.m_nKind ),
	  m_ValueType( std::move( other.m_ValueType ) ), m_nKeysSource( other.m_nKeysSource ),
	  m_bIsPublicBlackboardVariable( other.m_bIsPublicBlackboardVariable ), m_bIsObservable( other.m_bIsObservable ),
	  m_nEditorNodeID( other.m_nEditorNodeID ), m_Params( std::move( other.m_Params ) ), m_ReturnType( std::move( other.m_ReturnType ) ),
	  m_bIsPublic( other.m_bIsPublic ), m_SourceEntity( other.m_SourceEntity ), m_SourceOutput( other.m_SourceOutput ),
	  m_TargetEntity( other.m_TargetEntity ), m_TargetInput( other.m_TargetInput ), m_Param( other.m_Param )
{
	// The node is not in the initializer list, so it is made null before MoveFrom treats it as an
	// existing value.
	m_DefaultValue.InitNull();
	m_DefaultValue.MoveFrom( &other.m_DefaultValue );
}

ZeltoGraphInterfaceEntry_t &ZeltoGraphInterfaceEntry_t::operator=( ZeltoGraphInterfaceEntry_t &&other ) noexcept
{
	// Stops a self-assignment from moving texts, lists and the node onto themselves.
	if ( this == &other )
		return *this;
	m_Name = other.m_Name;
	m_Description = std::move( other.m_Description );
	m_nKind = other.m_nKind;
	m_ValueType = std::move( other.m_ValueType );
	// No InitNull here: the target already holds a live node, and resetting it would lose track of
	// that value.
	m_DefaultValue.MoveFrom( &other.m_DefaultValue );
	m_nKeysSource = other.m_nKeysSource;
	m_bIsPublicBlackboardVariable = other.m_bIsPublicBlackboardVariable;
	m_bIsObservable = other.m_bIsObservable;
	m_nEditorNodeID = other.m_nEditorNodeID;
	m_Params = std::move( other.m_Params );
	m_ReturnType = std::move( other.m_ReturnType );
	m_bIsPublic = other.m_bIsPublic;
	m_SourceEntity = other.m_SourceEntity;
	m_SourceOutput = other.m_SourceOutput;
	m_TargetEntity = other.m_TargetEntity;
	m_TargetInput = other.m_TargetInput;
	m_Param = other.m_Param;
	return *this;
}
