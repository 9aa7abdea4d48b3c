// The members of the entry-point cells (reflected: schema descriptions, class callbacks and documents), each class's
// after its bases' (the cell base's m_nEditorNodeID first).
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/graphdef/entry_cells.h"

// Lists, at compile time, the members that each entry cell class adds to its parent. Each
// specialization names the cell and its direct C++ base, then returns a tuple of member
// descriptors, and the macros at the end define the reflected cell for each class. A member added
// to a cell class has to be added to its tuple as well to be reflected.
template <> struct ZeltoReflection<CZeltoCell_Inflow_BaseEntrypoint> : ZeltoCellReflection<CZeltoCell_Inflow_BaseEntrypoint, CZeltoCell_BaseFlow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_EntryChunk ), ZELTO_MEMBER( m_RegisterMap ) }; }
};

// The parent is the entry-point base, so m_EntryChunk and m_RegisterMap are not repeated in this
// tuple.
template <> struct ZeltoReflection<CZeltoCell_Inflow_Method> : ZeltoCellReflection<CZeltoCell_Inflow_Method, CZeltoCell_Inflow_BaseEntrypoint>
{
	static constexpr auto Members()
	{
		// Same order as the method cell's document members; keep the two in step.
		return std::tuple{ ZELTO_MEMBER( m_MethodName ), ZELTO_MEMBER( m_Description ), ZELTO_MEMBER( m_bIsPublic ), ZELTO_MEMBER( m_ReturnType ),
			ZELTO_MEMBER( m_Args ) };
	}
};

template <>
struct ZeltoReflection<CZeltoCell_Inflow_EventHandler> : ZeltoCellReflection<CZeltoCell_Inflow_EventHandler, CZeltoCell_Inflow_BaseEntrypoint>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_EventName ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_Inflow_GraphHook> : ZeltoCellReflection<CZeltoCell_Inflow_GraphHook, CZeltoCell_Inflow_BaseEntrypoint>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_HookName ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_Inflow_EntOutputHandler> : ZeltoCellReflection<CZeltoCell_Inflow_EntOutputHandler, CZeltoCell_Inflow_BaseEntrypoint>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_SourceEntity ), ZELTO_MEMBER( m_SourceOutput ), ZELTO_MEMBER( m_ExpectedParamType ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_Inflow_ObservableVariableListener>
	: ZeltoCellReflection<CZeltoCell_Inflow_ObservableVariableListener, CZeltoCell_Inflow_BaseEntrypoint>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nBlackboardReference ), ZELTO_MEMBER( m_bSelfReference ) }; }
};

// These stay below the specializations: C++ requires an explicit specialization to be declared
// before a use that would instantiate the primary template.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_BaseEntrypoint )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_Method )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_EventHandler )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_GraphHook )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_EntOutputHandler )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Inflow_ObservableVariableListener )
