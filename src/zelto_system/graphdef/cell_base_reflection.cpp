// The members of the cell base and its sub-bases (reflected: schema descriptions, class callbacks and documents).
// Their one member is the base's m_nEditorNodeID; each sub-base is described with its single base at offset 0.
#include "zelto_system/graphdef/cell_base.h"

#include "zelto_system/graphdef/cell_class_glue.h"

template <> struct ZeltoReflection<CZeltoCell_Base> : ZeltoCellReflection<CZeltoCell_Base, void>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nEditorNodeID ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_BaseFlow> : ZeltoCellReflection<CZeltoCell_BaseFlow, CZeltoCell_Base>
{
};

template <> struct ZeltoReflection<CZeltoCell_BaseValue> : ZeltoCellReflection<CZeltoCell_BaseValue, CZeltoCell_Base>
{
};

template <> struct ZeltoReflection<CZeltoCell_BaseRequirement> : ZeltoCellReflection<CZeltoCell_BaseRequirement, CZeltoCell_Base>
{
};

// Described, never created: no defaults document of its own (the getter gives the empty pair), so its members read
// the flow base's defaults.
template <> struct ZeltoReflection<CZeltoCell_BaseYieldingInflow> : ZeltoCellReflection<CZeltoCell_BaseYieldingInflow, CZeltoCell_BaseFlow>
{
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::EMPTY;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION | SCHEMA_CLASS_FLAG_ABSTRACT;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Base )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseFlow )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseValue )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseRequirement )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseYieldingInflow )
