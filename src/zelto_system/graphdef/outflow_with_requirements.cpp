// The outflow record of the selector cells: its members (reflected: schema description, class defaults, documents).
#include "zelto_system/graphdef/outflow_with_requirements.h"

#include "zelto_system/values/integer_vector_kinds.h"
#include "zelto_system/values/reflected_class.h"

template <> struct ZeltoReflection<OutflowWithRequirements_t> : ZeltoRecordReflection<OutflowWithRequirements_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_Connection ), ZELTO_MEMBER( m_DestinationFlowNodeID ),
			ZELTO_MEMBER_AS( m_RequirementNodeIDs, ZeltoIntegerVectorKind ), ZELTO_MEMBER_AS( m_nCursorStateBlockIndex, ZeltoPackedIntegerVectorKind ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( OutflowWithRequirements_t )
