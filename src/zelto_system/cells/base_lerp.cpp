// The lerp base's members (reflected). Like the yielding base it is never created: its defaults getter gives no
// document and its callback answers the field types and the class binding.
#include "zelto_system/cells/base_lerp.h"

#include "zelto_system/graphdef/cell_class_glue.h"

template <> struct ZeltoReflection<CZeltoCell_BaseLerp> : ZeltoCellReflection<CZeltoCell_BaseLerp, CZeltoCell_BaseYieldingInflow>
{
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::EMPTY;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION | SCHEMA_CLASS_FLAG_ABSTRACT;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_WakeResume ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_BaseLerp::CursorState_t> : ZeltoRecordReflection<CZeltoCell_BaseLerp::CursorState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_StartTime ), ZELTO_MEMBER( m_EndTime ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_BaseLerp )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_BaseLerp::CursorState_t, CZeltoCell_BaseLerp_CursorState_t, "CZeltoCell_BaseLerp::CursorState_t" )
